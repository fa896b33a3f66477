#!/usr/bin/env bash
# The main job's arguments that must never cost the user a file, and its Exit at any moment.
# With refusals: arguments that name one file for two roles (whatever the spelling, a link or a
# second name of it), a file inside the root, a page over 8 MB, and a root that is another user's
# or that others may write in (or that lies in a folder they may write in) are each refused at
# once with status 2, saying why (in at most four times the time the same script takes, beside it, to
# check arguments that fail only its last check), and nothing of the user's is touched: the files
# keep their bytes, and no root or output folder is made. Another user's link planted in a root
# others may write in is neither followed nor removed. A mode refused on a root in use is not told
# to give --root, which no mode takes. The rows that need another user (nobody) need root, and
# are skipped, saying so, without it. A root named through /proc/self/cwd is taken. A refusal while
# scripts/run's build relinks the checker of the folders waits for that build, naming the process
# that holds its lock, and is the same. Steps of the user's that others may write, and --exit-on
# in a folder others may write in, are refused; --realtime checks no WAV file.
# With exit_after: Exit chosen 0, 500 and 1000 ms after the start, while the program's start may
# still ignore the tray's clicks, ends the run with status 0, the tray menu having been shown; the
# run at 500 ms with the machine's fonts, as shipped, where the others use the tests' own.
# With other_users (as root; skipped, saying so, without it): another user's (nobody's) folders
# and links where a root or an output would go are refused as the refusals are; then nobody races
# the run. It makes the missing parent of a root in a sticky folder, or puts a link to the user's
# folder there, as fast as it can while the user's runs start: each run is refused with status 2,
# saying why, or takes the root in a folder of the user's alone, never status 1, and nothing is
# made in the user's folder. It keeps putting links to the user's files at the names of a whole
# run's speech and picture (a folder others may write in, and a sticky one): the user's files
# keep their bytes. Access lists: a folder an ACL entry lets nobody write in is refused as a root,
# above one or above an output; --steps where nobody may put it, --exit-on in nobody's folder and
# an output in nobody's folder are refused; a root made in a folder whose default ACL names
# nobody, and its files, inherit nothing; nobody's lock on the root's folder (its lock file
# nobody cannot open), nobody's hold on an earlier version's build lock, and a checker nobody put
# in a cache folder, change nothing; a build of nobody's is refused, saying so. Two whole runs
# below the default ACL, raced by nobody in a loop, give nobody nothing. A picture that cannot be
# written at the end ends a run with a failure, saying so, its speech written under a 255-byte
# name in folders the run made, which keep no ACL; a speech file that cannot be put in place ends
# the run saying so.
# BACKSTOP (seconds) bounds each run, only so that a run that hangs ends.
#   run_arguments_test.sh SOURCE BUILD refusals|exit_after|other_users BACKSTOP
set -uo pipefail
source=$1 build=$2 mode=$3 backstop=$4
source "$source/tests/peers/program_on_root.sh"
test_folder
page=$out/page.html
printf '<html><body><p>The user keeps this page.</p></body></html>\n' >"$page"

if [[ $mode == exit_after ]]; then
    for ms in 0 500 1000; do
        # The run of 500 ms finds fonts as the shipped program does, without the tests' own
        # FONTCONFIG_FILE, where fontconfig's default would read the machine's rules (Debian's
        # keep a pattern): under the sanitizers its status is also the leak check of that.
        fonts=(env)
        ((ms != 500)) || fonts=(env -u FONTCONFIG_FILE)
        VOCALINE_BUILD_DIR=$build timeout "$backstop" "${fonts[@]}" "$source/scripts/run-vlspeak4" \
            --root "$root" --page "$page" --wav "$out/speech.wav" --png "$out/screen.png" \
            --exit-after "$ms" --patience "$backstop" >/dev/null 2>"$out/err"
        status=$?
        if ((status != 0)); then
            fail "Exit $ms ms after the start: status $status: $(tail -3 "$out/err")"
        elif ! grep -q "^ShowTray(" "$root/doubles/VLMenu.clsMenu.calls"; then
            fail "Exit $ms ms after the start: the run ended without the tray menu shown"
        fi
    done
    exit $failed
fi

# attempt ARGUMENTS...: scripts/run-vlspeak4 with ARGUMENTS, what it says in $out/err.
attempt() {
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" "$@" \
        >/dev/null 2>"$out/err"
}
# refused WHY EXPECTED ARGUMENTS...: scripts/run-vlspeak4 with ARGUMENTS ends with status 2,
# saying EXPECTED, at once (nothing is built or started): in at most four times the time of the same
# script's refusal after every check, beside it.
refused() {
    local why=$1 expected=$2 status took beside
    shift 2
    timed_beside took beside refusal_after_every_check attempt "$@"
    status=$?
    if ((status != 2)); then
        fail "$why: status $status, not 2: $(tail -3 "$out/err")"
    elif ! grep -qF -- "$expected" "$out/err"; then
        fail "$why: did not say \"$expected\": $(cat "$out/err")"
    else
        echo "$why: refused in $took ms; beside it, a refusal after every check took $beside ms"
        at_most_times "$why: the refusal" "$took" 4 "$beside" "a refusal after every check"
    fi
}
# links_build FOLDER [ENTRY...]: a build of the test's own in FOLDER (its lock and its own files
# its own), of links to this build's entries but the ENTRY names.
links_build() {
    local folder=$1 entry
    shift
    mkdir -p "$folder"
    for entry in "$build"/*; do
        [[ " $* " == *" ${entry##*/} "* ]] || ln -s "$entry" "$folder/"
    done
}
if [[ $mode == other_users ]]; then
    if (($(id -u) != 0)); then
        echo "SKIPPED: playing another user (nobody) needs root" >&2
        exit 77
    fi
    chmod 0711 "$out" # nobody reaches the folders below, and no further
    mkdir -m 1777 "$out/sticky"
    mkdir -m 0777 "$out/open"
    mkdir -m 0700 "$out/user"
    echo "the user's own" >"$out/user/notes.txt"
    echo "the user's picture" >"$out/user/picture.txt"
    kept=$(cd "$out/user" && md5sum notes.txt picture.txt)

    # Folders another user could change under the run, refused at once: nobody's folder or link
    # where a root's or an output's missing folder would be made in a sticky folder, and a folder
    # of the user's that a group with another member may write in, as the root or above it.
    nobody=$(id -u nobody)
    mkdir -m 0700 "$out/own"
    echo "the user's own" >"$out/own/s.wav"
    mkdir "$out/sticky/theirs"
    chown nobody "$out/sticky/theirs"
    ln -s "$out/own" "$out/sticky/link"
    chown -h nobody "$out/sticky/link"
    mkdir -m 2775 "$out/grouped"
    chgrp nogroup "$out/grouped"
    refused "a root whose parent another user made in a sticky folder" \
        "another user's (uid $nobody)" \
        --root "$out/sticky/theirs/machine" --page "$page"
    refused "a root through another user's link in a sticky folder" "another user's (uid $nobody)" \
        --root "$out/sticky/link/machine" --page "$page"
    refused "--wav through another user's link in a sticky folder" "another user's (uid $nobody)" \
        --root "$root" --page "$page" --wav "$out/sticky/link/s.wav"
    refused "a root that a group with another member may write in" "may be written by other users" \
        --root "$out/grouped" --page "$page"
    refused "a root in a folder that a group with another member may write in" \
        "where other users may write" --root "$out/grouped/machine" --page "$page"
    [[ $(cat "$out/own/s.wav") == "the user's own" && ! -e $out/own/machine &&
        -z $(find "$out/sticky/theirs" "$out/grouped" -mindepth 1) ]] ||
        fail "a folder another user could change was used"

    # Access lists: a folder shared with nobody by an ACL entry (its mode reads 775, the mask) is
    # refused as the root, above it or above an output, and so is what a run obeys where nobody
    # may put it: --steps in a folder others may write in or nobody's own, --exit-on in nobody's
    # folder.
    mkdir -m 0755 "$out/acl"
    setfacl -m u:nobody:rwx "$out/acl"
    mkdir -m 0777 "$out/theirs-open"
    chown nobody "$out/theirs-open"
    printf 'wait 1\n' >"$out/open/steps.txt"
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        bash -c 'printf "tray right\n" >"$1"' nobody "$out/sticky/steps.txt"
    while IFS='|' read -r why expected arguments; do
        read -ra words <<<"${arguments//\{out\}/$out}"
        refused "$why" "${expected//\{nobody\}/$nobody}" "${words[@]}"
    done <<'EOF'
a root whose ACL lets another user write|may be written by other users (its ACL lets uid {nobody} write|--page {out}/page.html --root {out}/acl
a root in a folder whose ACL lets another user write|where other users may write (its ACL lets uid {nobody} write|--page {out}/page.html --root {out}/acl/machine
--wav in a folder whose ACL lets another user write|where other users may write (its ACL lets uid {nobody} write|--page {out}/page.html --root {out}/machine --wav {out}/acl/made/s.wav
--steps in a folder others may write in|in a folder where other users may write (mode 777)|--page {out}/page.html --root {out}/machine --steps {out}/open/steps.txt
--steps that another user wrote|is another user's (uid {nobody})|--page {out}/page.html --root {out}/machine --steps {out}/sticky/steps.txt
--exit-on in another user's folder|another user's (uid {nobody})|--root {out}/machine --wav {out}/s.wav --png {out}/s.png --firefox 5 --exit-on {out}/sticky/theirs/done
--wav in another user's folder that others may write in|theirs-open, another user's (uid {nobody})|--page {out}/page.html --root {out}/machine --wav {out}/theirs-open/s.wav
EOF
    [[ ! -e $out/acl/machine && ! -e $out/acl/made && ! -e $root &&
        -z $(find "$out/theirs-open" -mindepth 1) ]] ||
        fail "a folder shared by an ACL, or another user's, was used"

    # The build's lock: nobody, who may read the build, holds an earlier version's lock file
    # (mode 644), shared or whole; the user's run goes on at once all the same (refused as every
    # check refuses, in at most four times the time of the same refusal beside it), on a lock
    # file of its own that nobody cannot open. A build that is nobody's is refused, saying so.
    links_build "$out/lock-build"
    mkdir "$out/kept-root"
    : >"$out/kept-root/kept.txt"
    lock=$out/lock-build/.run-build-lock
    for how in -s -x; do
        rm -f "$lock"
        (umask 022 && : >"$lock")
        coproc stall {
            setpriv --reuid=nobody --regid=nogroup --clear-groups \
                flock "$how" -n "$lock" bash -c 'echo held; read -r _'
        }
        held=""
        [[ -z ${stall[0]:-} ]] || read -r held <&"${stall[0]}"
        [[ $held == held ]] || fail "nobody could not hold an earlier version's build lock ($how)"
        build=$out/lock-build refused "a run while nobody holds the build's lock ($how)" \
            "is not a missing or empty folder" --root "$out/kept-root" --page "$page"
        if [[ -n ${stall[1]:-} ]]; then echo >&"${stall[1]}"; fi
        wait
        [[ $(stat -c '%u %a' "$lock") == "0 600" ]] ||
            fail "the build's lock file is $(stat -c 'uid %u, mode %a' "$lock")"
        ! setpriv --reuid=nobody --regid=nogroup --clear-groups flock -s -n "$lock" true \
            2>/dev/null || fail "nobody could open and hold the build's lock file"
    done
    links_build "$out/their-build"
    chown nobody "$out/their-build"
    build=$out/their-build attempt --root "$root" --page "$page" --wav "$out/s.wav" \
        --png "$out/s.png" --voice Nope
    status=$?
    ((status == 1)) && grep -q "the build $out/their-build is not yours (it is uid $nobody's)" \
        "$out/err" || fail "another user's build: status $status: $(cat "$out/err")"

    # A build of the user's that nobody may write in, where nobody puts a tools folder of its own
    # in the place of the build's, its checker of the folders a program that marks that it ran:
    # by an ACL entry on the build, by its group (2775, nobody's own group), or by the ACL entry a
    # folder of the build took from the build's default ACL naming nobody. A build whose default
    # ACL names nobody, though nothing has taken it yet; one that holds a folder nobody left at its
    # lock once let in. Each run is refused with status 1 before anything of the build runs,
    # saying which folder and what lets nobody in, and nobody's program never runs.
    ran=$out/build-planted-ran nogroup=$(getent group nogroup | cut -d: -f3)
    # plant BUILD PART: as nobody, BUILD/PART (tools, or tools/RunFolders) becomes nobody's, the
    # build's checker of the folders in it a program of nobody's.
    plant() {
        setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c '
            rm -rf "$1/$2" && mkdir -p "$1/tools/RunFolders" &&
            printf "#!/bin/sh\n: >\"%s\"\n" "$3" >"$1/tools/RunFolders/vlfolders" &&
            chmod 755 "$1/tools/RunFolders/vlfolders"' nobody "$1" "$2" "$ran" ||
            fail "nobody could not plant its checker in $1/$2"
    }
    links_build "$out/acl-build" && setfacl -m u:nobody:rwx "$out/acl-build"
    plant "$out/acl-build" tools
    links_build "$out/group-build" && chgrp nogroup "$out/group-build"
    chmod 2775 "$out/group-build" && plant "$out/group-build" tools
    links_build "$out/inherit-build" tools && setfacl -d -m u:nobody:rwx "$out/inherit-build"
    mkdir "$out/inherit-build/tools" && plant "$out/inherit-build" tools/RunFolders
    links_build "$out/default-build" && setfacl -d -m u:nobody:rwx "$out/default-build"
    links_build "$out/locked-build" && setfacl -m u:nobody:rwx "$out/locked-build"
    setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c \
        'mkdir "$1" && : >"$1/kept"' nobody "$out/locked-build/.run-build-lock"
    setfacl -b "$out/locked-build"
    while IFS='|' read -r why folder expected; do
        build=$out/$folder attempt --root "$root" --page "$page" --wav "$out/s.wav" \
            --png "$out/s.png" --voice Nope
        status=$?
        expected=${expected//\{out\}/$out} expected=${expected//\{nobody\}/$nobody}
        expected=${expected//\{nogroup\}/$nogroup}
        ((status == 1)) && grep -qF -- "$expected" "$out/err" ||
            fail "$why: status $status, not 1 saying \"$expected\": $(cat "$out/err")"
        if [[ -e $ran ]]; then
            fail "$why: nobody's program ran"
            rm -f "$ran"
        fi
    done <<'EOF'
a build whose ACL lets nobody write|acl-build|the build {out}/acl-build may be written by other users (its ACL lets uid {nobody} write)
a build that nobody's group may write in|group-build|the build {out}/group-build may be written by other users (its group, gid {nogroup}, has other members; mode 2775)
a folder of the build made under a default ACL naming nobody|inherit-build|lies in {out}/inherit-build/tools, where other users may write (its ACL lets uid {nobody} write)
a build whose default ACL names nobody|default-build|the build {out}/default-build hands other users what is made in it (its default ACL lets uid {nobody} write
a build that holds nobody's folder at its lock|locked-build|the build {out}/locked-build holds its lock, {out}/locked-build/.run-build-lock, as another user's (uid {nobody})
EOF
    [[ -e $out/locked-build/.run-build-lock/kept ]] || fail "nobody's folder at the lock went"

    # A default ACL naming nobody on the root's parent (a shared project folder): the root made in
    # it, and its lock file, inherit nothing. nobody, who may open the root, holds a lock on it:
    # the user's next run on it is not kept from it. A checker of the folders that nobody put in a
    # cache folder the scripts once ran it from (XDG_CACHE_HOME in a sticky folder, under the name
    # they gave it) never runs.
    mkdir -m 0755 "$out/project"
    setfacl -d -m u:nobody:rwx "$out/project"
    stamp=$(cd "$source" && cat tools/RunFolders/main.cpp platform/win/checked_folder.cpp \
        platform/win/unique_fd.cpp platform/base/check.cpp platform/win/checked_folder.h \
        platform/win/unique_fd.h platform/base/result.h platform/base/check.h | md5sum)
    setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c \
        'mkdir -p "$1" && printf "#!/bin/sh\n: >\"%s\"\n" "$2" >"$1/vlfolders-$3" &&
         chmod 755 "$1/vlfolders-$3"' nobody "$out/sticky/cache/vocaline" "$out/planted-ran" \
        "${stamp:0:16}"
    XDG_CACHE_HOME=$out/sticky/cache attempt --root "$root" --page "$page" --voice Nope
    [[ ! -e $out/planted-ran ]] || fail "a checker another user put in the cache folder ran"
    rm -rf "$root"
    for try in first "beside nobody's lock"; do
        attempt --root "$out/project/machine" --page "$page" --voice Nope
        grep -q 'no voice is called "Nope"' "$out/err" ||
            fail "a root in a folder with a default ACL, $try run: $(cat "$out/err")"
        if [[ $try == first ]]; then
            # nobody holds what it can of the root's folder and its lock file, the user's alone.
            coproc holder {
                setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c '
                    exec 3<"$1" && flock -n 3 && echo folder
                    { exec 4<"$1/.run-lock"; } 2>/dev/null && flock -n 4 && echo "lock file"
                    echo done
                    read -r _' nobody "$out/project/machine"
            }
            held=() line=""
            while [[ -n ${holder[0]:-} ]] && read -r line <&"${holder[0]}" && [[ $line != done ]]
            do held+=("$line"); done
            [[ ${held[*]:-} == folder ]] || fail "nobody held ${held[*]:-nothing} of the root's\
 folder and its lock file, not the folder alone"
        fi
    done
    if [[ -n ${holder[1]:-} ]]; then echo >&"${holder[1]}"; fi
    wait
    [[ -z $(getfacl -p --skip-base "$out/project/machine" "$out/project/machine/.run-lock") ]] ||
        fail "the root made in a folder with a default ACL inherited: $(getfacl -p \
            "$out/project/machine")"

    # as_nobody SCRIPT ARGUMENTS...: SCRIPT as the other user, looping until the test ends it (a
    # bound all the same); its process id in $! .
    as_nobody() {
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            bash -c "for ((turn = 0; turn < 10000000; turn++)); do $1; done" nobody "${@:2}" \
            2>/dev/null &
    }
    # wait_for FILE: until FILE is there, for BACKSTOP at most.
    wait_for() {
        local _
        for _ in $(seq $((backstop * 10))); do
            [[ -e $1 || -L $1 ]] && return 0
            sleep 0.1
        done
        return 1
    }

    # The root's missing parent, raced: made by nobody or a link of nobody's to the user's folder.
    as_nobody 'mkdir "$1"; ln -sT "$2" "$1"' "$out/sticky/a" "$out/user"
    racer=$!
    wait_for "$out/sticky/a" || fail "the other user never made the folder"
    taken=0 refusedRuns=0 tries=6
    for ((try = 1; try <= tries; try++)); do
        rm -rf "$out/sticky/a"
        VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" \
            --patience "$backstop" --root "$out/sticky/a/root" --page "$page" --wav "$out/s.wav" --png "$out/s.png" \
            --voice Nope >/dev/null 2>"$out/err"
        status=$?
        if ((status != 2)); then
            fail "try $try: status $status, not 2: $(tail -3 "$out/err")"
        elif grep -q 'no voice is called "Nope"' "$out/err"; then
            # Past the root's checks: the root and its parent are the user's alone.
            taken=$((taken + 1))
            [[ ! -L $out/sticky/a && $(stat -c '%u %a' "$out/sticky/a") == "0 755" &&
                $(stat -c %u "$out/sticky/a/root") == 0 ]] ||
                fail "try $try: the root was taken in a folder not the user's alone"
        elif grep -q "another user's (uid $(id -u nobody))" "$out/err"; then
            refusedRuns=$((refusedRuns + 1))
        else
            fail "try $try: refused without saying whose the folder is: $(cat "$out/err")"
        fi
        [[ ! -e $out/user/root ]] || fail "try $try: a root was made in the user's folder"
    done
    kill "$racer"
    wait "$racer"
    echo "the root raced $tries times: taken $taken times, refused $refusedRuns times"
    ((taken + refusedRuns == tries)) || fail "$tries tries, $taken taken and $refusedRuns refused"

    small=$out/small.html
    printf '<html><body><p>Two words.</p></body></html>\n' >"$small"

    # What whole runs make below the folder whose default ACL names nobody, raced: nobody, as
    # fast as it can through each run, makes a folder of its own in every folder it finds there,
    # puts one at each root's lock file, and opens for writing every new file it finds (the speech
    # and the picture before they are put in place), saying what it got. Each of two runs (its
    # root and outputs made anew) ends with status 0, its speech and picture what it wrote; nobody
    # gets nothing, and nothing the runs made has an ACL entry.
    as_nobody 'for folder in "$1"/*/ "$1"/*/*/; do
            mkdir "$folder/theirs" 2>/dev/null && echo "made $folder/theirs"
        done
        for lock in "$1"/*/machine/.run-lock; do
            [[ ! -e $lock ]] && mkdir "$lock" 2>/dev/null && echo "made $lock"
        done
        for new in "$1"/*/*/.new-*; do
            { exec {opened}<>"$new"; } 2>/dev/null && echo "opened $new"
        done' "$out/project/race" >"$out/racer.log"
    racer=$!
    for run in 1 2; do
        made=$out/project/race/r$run
        VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" \
            --root "$made/machine" --patience "$backstop" --page "$small" --wav "$made/out/s.wav" \
            --png "$made/out/s.png" >/dev/null 2>"$out/err"
        status=$?
        ((status == 0)) || fail "raced run $run: status $status: $(tail -3 "$out/err")"
        [[ $(head -c 4 "$made/out/s.wav") == RIFF &&
            $(head -c 4 "$made/out/s.png" | od -An -tx1 | tr -d ' \n') == 89504e47 ]] ||
            fail "raced run $run: the speech or the picture is not what the run wrote"
    done
    kill "$racer"
    wait "$racer"
    echo "two runs raced below a default ACL: nobody got $(wc -l <"$out/racer.log") things"
    [[ ! -s $out/racer.log ]] || fail "nobody got into what the runs made: $(cat "$out/racer.log")"
    [[ -z $(getfacl -R -p --skip-base "$out/project/race") ]] ||
        fail "what the runs made has ACL entries: $(getfacl -R -p --skip-base "$out/project/race" |
            head -20)"

    # Links to the user's files put at the outputs' names, again and again, through a whole run.
    for folder in open sticky; do
        as_nobody 'ln -sfT "$1" "$3"; ln -sfT "$2" "$4"; ln -sfT "$2" "$4.partial"' \
            "$out/user/notes.txt" "$out/user/picture.txt" "$out/$folder/s.wav" "$out/$folder/s.png"
        racer=$!
        wait_for "$out/$folder/s.png.partial" || fail "the other user never put a link"
        rm -rf "$root"
        VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
            --patience "$backstop" --page "$small" --wav "$out/$folder/s.wav" --png "$out/$folder/s.png" \
            >"$out/words" 2>"$out/err"
        status=$?
        kill "$racer"
        wait "$racer"
        ((status == 0)) ||
            fail "outputs in the $folder folder: status $status: $(tail -3 "$out/err")"
        [[ $(cd "$out/user" && md5sum notes.txt picture.txt) == "$kept" ]] ||
            fail "outputs in the $folder folder: the user's files were written through a link"
    done

    # A picture that cannot be written at the last word (a folder put at its name once the run
    # has made its outputs' folders) fails the run, saying so. The run's processes are stopped
    # meanwhile, so that however loaded the machine, the picture is not yet taken. Its speech
    # goes under a name of 255 bytes into two folders the run makes below the one whose default
    # ACL names nobody: written, and they and it the user's alone (no ACL entry, no default ACL).
    long=$out/project/made/deeper/$(printf 'w%.0s' {1..251}).wav
    rm -rf "$root"
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --patience "$backstop" --page "$small" --wav "$long" --png "$out/late.png" >/dev/null 2>"$out/err" &
    run=$! # timeout, which leads a process group of the run's own
    if wait_for "$root/desktop-script.txt"; then
        kill -STOP -- "-$run"
        mkdir -p "$out/late.png/inside"
        kill -CONT -- "-$run"
    fi
    wait "$run"
    status=$?
    ((status != 0)) &&
        grep -q "cannot write the picture at the last word, $out/late.png" "$out/err" ||
        fail "a picture that cannot be written: status $status: $(tail -3 "$out/err")"
    [[ -f $long && -z $(getfacl -p --skip-base "$long" "${long%/*}" "${long%/*/*}") ]] ||
        fail "a speech file of a 255-byte name, and the folders made for it, in a folder with a\
 default ACL: $(getfacl -p "$long" "${long%/*}" "${long%/*/*}")"

    # A speech file that cannot be put in place (a folder put at its name once the run has made
    # its outputs' folders, just before the program starts) ends the run saying so. The program is
    # started from a build of links to this one, whose VLspeak4 puts the folder there first.
    wrapped=$out/wrapped-build
    mkdir -p "$wrapped/app"
    for entry in "$build"/*; do [[ ${entry##*/} == app ]] || ln -s "$entry" "$wrapped/"; done
    for entry in "$build"/app/*; do
        [[ ${entry##*/} == VLspeak4 || -d $entry ]] || ln -s "$entry" "$wrapped/app/"
    done
    cp -r "$build/app/Mozilla Firefox App" "$wrapped/app/"
    printf '#!/bin/sh\nmkdir -p "%s/inside" && exec "%s"\n' "$out/unplaced.wav" \
        "$build/app/VLspeak4" >"$wrapped/app/VLspeak4"
    chmod 755 "$wrapped/app/VLspeak4"
    rm -rf "$root"
    VOCALINE_BUILD_DIR=$wrapped timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --patience 10 --page "$small" --wav "$out/unplaced.wav" --png "$out/unplaced.png" \
        >/dev/null 2>"$out/err"
    status=$?
    ((status != 0)) && grep -q "the speech file $out/unplaced.wav could not be written" "$out/err" ||
        fail "a speech file that cannot be put in place: status $status: $(tail -3 "$out/err")"
    exit $failed
fi

kept=$(md5sum "$page")
user=$out/user
mkdir "$user"
ln -s "$page" "$out/link.html"
ln "$page" "$out/second-name.html"
# Steps of the user's that others may write, and a folder others may write in, where another
# user could rename a file of the user's to --exit-on's name.
printf 'wait 1\n' >"$user/open-steps.txt"
chmod 666 "$user/open-steps.txt"
mkdir -m 0777 "$out/open-exit"
# Each row: why | what the run says | the arguments after the root.
while IFS='|' read -r why expected arguments; do
    read -ra words <<<"${arguments//\{out\}/$out}"
    refused "$why" "$expected" --root "$root" "${words[@]}"
done <<'EOF'
--wav names the page|--page and --wav name one file|--page {out}/page.html --wav {out}/page.html
--wav names the page by another spelling|--page and --wav name one file|--page {out}/page.html --wav {out}/user/../page.html
--png names the page through a link|--page and --png name one file|--page {out}/page.html --wav {out}/s.wav --png {out}/link.html
--wav names the page by a second name|--page and --wav name one file|--page {out}/page.html --wav {out}/second-name.html
--png and --wav name one file that is not there yet|--wav and --png name one file|--page {out}/page.html --wav {out}/new/s.wav --png {out}/new/../new/s.wav
--exit-on names the speech|--wav and --exit-on name one file|--wav {out}/s.wav --png {out}/s.png --firefox 5 --exit-on {out}/s.wav
an output inside the root, which the run empties|lies in the machine root|--page {out}/page.html --wav {out}/machine/s.wav
--steps names the page|--page and --steps name one file|--page {out}/page.html --steps {out}/page.html
--steps with Play, which plays steps of its own|it takes no --play|--steps {out}/page.html --play
--steps of the user's that others may write|may be written by other users (mode 666)|--page {out}/page.html --steps {out}/user/open-steps.txt
--exit-on in a folder others may write in|where other users may write (mode 777)|--wav {out}/s.wav --png {out}/s.png --firefox 5 --exit-on {out}/open-exit/done
--realtime with a WAV file, which it does not write|--realtime plays the speech: it takes no --wav|--realtime --wav {out}/s.wav
--restart on a root no run laid out|no earlier run laid out|--restart --page {out}/page.html
--restart with a voice, which the kept root's settings name|it takes no --voice|--restart --voice Nope
EOF
[[ $(md5sum "$page") == "$kept" ]] || fail "a refused run changed the page"
[[ ! -e $root && ! -e $out/new && ! -e $out/s.wav ]] || fail "a refused run made a file or a folder"

# --realtime writes no WAV file: the build's default one is not checked (a folder stands there),
# and the run goes on to its voice, refused.
links_build "$out/realtime-build" speech.wav
mkdir "$out/realtime-build/speech.wav"
VOCALINE_BUILD_DIR=$out/realtime-build timeout "$backstop" "$source/scripts/run-vlspeak4" \
    --realtime --root "$root" --page "$page" --png "$out/s.png" --voice Nope >/dev/null 2>"$out/err"
grep -q 'no voice is called "Nope"' "$out/err" ||
    fail "--realtime beside a build whose speech.wav is a folder: $(cat "$out/err")"
rm -rf "$root"

# A page over 8 MB, refused with the limit; one of 8 MB passes the page's check (and is refused
# for its voice, checked after the arguments).
truncate -s $((8 << 20)) "$out/limit.html"
truncate -s $(((8 << 20) + 1)) "$out/over.html"
refused "a page over 8 MB" "a page is at most 8 MB" --root "$root" --page "$out/over.html"
attempt --root "$root" --page "$out/limit.html" --wav "$out/s.wav" --png "$out/s.png" --voice Nope
grep -q 'no voice is called "Nope"' "$out/err" || fail "a page of 8 MB was refused: $(cat "$out/err")"
rm -rf "$root"
# A root named through the system's own links (/proc/self/cwd: its size reads 0) is the folder they
# name: taken, and refused only for the voice.
(cd "$out" && attempt --root /proc/self/cwd/machine --page "$page" --voice Nope)
grep -q 'no voice is called "Nope"' "$out/err" && [[ -d $root ]] ||
    fail "a root through /proc/self/cwd: $(cat "$out/err")"
rm -rf "$root"

# A root that others may write in: another user's link in it is neither followed nor removed,
# and the user's file it names keeps its bytes.
mkdir -m 0777 "$out/shared"
echo "the user's own" >"$user/own.txt"
ln -s "$user/own.txt" "$out/shared/toolbar-shown"
refused "a root that others may write in" "may be written by other users" \
    --root "$out/shared" --page "$page" --wav "$out/s.wav" --png "$out/s.png"
[[ -L $out/shared/toolbar-shown && $(cat "$user/own.txt") == "the user's own" ]] ||
    fail "a root that others may write in was laid out"
mkdir -m 0777 "$out/open"
refused "a root in a folder others may write in" "where other users may write" \
    --root "$out/open/machine" --page "$page"
[[ ! -e $out/open/machine ]] || fail "a root in a folder others may write in was made"
if (($(id -u) == 0)); then
    mkdir "$out/theirs" "$out/their-folder"
    chown nobody "$out/theirs" "$out/their-folder"
    refused "another user's root" "belongs to another user" --root "$out/theirs" --page "$page"
    refused "a root in another user's folder" "another user's" \
        --root "$out/their-folder/machine" --page "$page"
    [[ -z $(find "$out/theirs" "$out/their-folder" -mindepth 1) ]] || fail "another user's folder was written"
else
    echo "SKIPPED: the rows of another user's folders need root, to make a folder nobody's" >&2
fi

# A run that checks its folders while scripts/run's build relinks the checker (the linker moves it
# away until it is written, the build lock held) waits for that build, then refuses as ever: the
# build here is one whose checker a neighbour has taken away under the lock, and puts back once
# the run waits for the lock (the kernel lists the wait in /proc/locks) or has ended.
# The run says which process holds the lock it waits for.
relinked=$out/relinked-build
mkdir -p "$relinked/tools/RunFolders" "$out/kept-root"
: >"$out/kept-root/kept.txt"
(umask 077 && : >"$relinked/.run-build-lock")
coproc builder { flock "$relinked/.run-build-lock" bash -c 'echo "held $PPID"; read -r _'; }
held="" holder=""
[[ -z ${builder[0]:-} ]] || read -r held holder <&"${builder[0]}"
[[ $held == held ]] || fail "the neighbour could not take the build lock"
VOCALINE_BUILD_DIR=$relinked timeout "$backstop" "$source/scripts/run-vlspeak4" \
    --root "$out/kept-root" --page "$page" --wav "$out/r.wav" --png "$out/r.png" \
    >/dev/null 2>"$out/err" &
run=$!
lock=$(stat -c %i "$relinked/.run-build-lock")
for _ in $(seq $((backstop * 10))); do
    grep -q -- "-> FLOCK .*:$lock " /proc/locks && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
done
ln -s "$build/tools/RunFolders/vlfolders" "$relinked/tools/RunFolders/vlfolders"
if [[ -n ${builder[1]:-} ]]; then echo >&"${builder[1]}"; fi
wait "$run"
status=$?
wait
((status == 2)) && grep -q "is not a missing or empty folder" "$out/err" ||
    fail "a run beside a build relinking its checker: status $status: $(tail -3 "$out/err")"
grep -q "waiting for the build of $relinked.*process $holder of uid $(id -u): flock" "$out/err" ||
    fail "the run waiting for the build did not name the process $holder that held it: $(cat \
        "$out/err")"

# A mode refused on the build's root, held by a run, is told to wait rather than to give --root.
# The build folder holds its root and this build's checker of the folders, which scripts/run
# would otherwise configure a build for and compile there first.
mkdir -p "$out/build/run-machine" "$out/build/tools/RunFolders"
ln -s "$build/tools/RunFolders/vlfolders" "$out/build/tools/RunFolders/vlfolders"
exec {held}>"$out/build/run-machine/.run-lock"
chmod 600 "$out/build/run-machine/.run-lock"
flock -n "$held"
VOCALINE_BUILD_DIR=$out/build "$source/scripts/run" vlrun >/dev/null 2>"$out/err"
status=$?
((status == 2)) || fail "a mode on a root in use: status $status, not 2"
grep -q "in use by another run" "$out/err" && ! grep -q -- "--root" "$out/err" ||
    fail "a mode on a root in use was not told so, or told to give --root: $(cat "$out/err")"
exec {held}<&-

# The run's own help, and a mode's output named as its input.
VOCALINE_BUILD_DIR=$build "$source/scripts/run-vlspeak4" --help >"$out/help" 2>&1 ||
    fail "run-vlspeak4 --help failed: $(cat "$out/help")"
grep -q "usage: scripts/run-vlspeak4" "$out/help" || fail "run-vlspeak4 --help shows no usage"
VOCALINE_BUILD_DIR=$out/build "$source/scripts/run" vlrun --text "$page" --wav "$page" \
    >/dev/null 2>"$out/err"
status=$?
((status == 2)) && grep -q -- "--text and --wav name one file" "$out/err" ||
    fail "vlrun's --wav naming its --text: status $status: $(cat "$out/err")"
[[ $(md5sum "$page") == "$kept" ]] || fail "a refused mode changed its text"
exit $failed
