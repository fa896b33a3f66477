# Sourced by scripts/run and scripts/run-vlspeak4: the checks of their arguments, made before
# anything is installed, built or removed, and the machine root that a run holds while it goes on.
# Every usage error ends with status 2.

# The main program's run (scripts/run-vlspeak4), and the other modes of scripts/run.
vlspeak4_usage="[--page FILE] [--wav FILE | --realtime] [--png FILE] [--voice NAME] [--play]
        [--firefox SECONDS [--exit-on FILE]] [--update-server ADDRESS] [--exit-after MS]
        [--steps FILE] [--speech-server] [--patience SECONDS] [--root DIR [--restart]]"
vlrun_usage="[--text FILE] [--voice NAME] [--wav FILE | --realtime] [--speech-server] [--screen FILE]"
page_usage="[--page FILE] [--voice NAME] [--wav FILE | --realtime] [--screen FILE]"

# usage_error PROGRAM WHY: says why the arguments are refused (and where to read about them, when
# the caller has set usage_hint), and ends with status 2.
usage_error() {
    printf '%s: %s\n' "$1" "$2" >&2
    if [[ -n ${usage_hint:-} ]]; then printf '%s\n' "$usage_hint" >&2; fi
    exit 2
}

# absolute_path VARIABLE PATH: sets VARIABLE to PATH made absolute against the working folder,
# every character kept (a command substitution would drop a line end at its end).
absolute_path() {
    if [[ $2 == /* ]]; then printf -v "$1" '%s' "$2"; else printf -v "$1" '%s' "$PWD/$2"; fi
}

# What a run makes is writable by the user alone, whatever the user's umask: another user's file
# in a folder of the run's would be followed or read as the run's own.
umask "$(printf '%04o' $(($(umask) | 8#022)))"

# resolved_path VARIABLE PATH: sets VARIABLE to PATH with every symbolic link of the parts that
# are there resolved, every character kept.
resolved_path() {
    local resolved
    resolved=$(realpath -m -- "$2" && echo .)
    printf -v "$1" '%s' "${resolved%$'\n.'}"
}

# file_identity VARIABLE FILE: sets VARIABLE to what names FILE whatever its spelling: its device
# and inode when it is there (a link's target's), else its folder's and its name as a link to it
# resolves.
file_identity() {
    local file=$2
    if [[ ! -e $file ]]; then resolved_path file "$file"; fi
    local folder
    if [[ -e $file ]]; then
        printf -v "$1" '%s' "$(stat -L -c '%d:%i' -- "$file")"
    elif folder=$(stat -L -c '%d:%i' -- "$(dirname -- "$file")" 2>/dev/null); then
        printf -v "$1" '%s/%s' "$folder" "$(basename -- "$file")"
    else
        printf -v "$1" 'path:%s' "$file"
    fi
}

# check_distinct_files PROGRAM OPTION FILE OPTION FILE...: no two of the files, each given for its
# option's role, are one file (by identity, not by spelling), else the run would write one role's
# file over another's.
check_distinct_files() {
    local program=$1 i j
    shift
    local -a options=() files=() identities=()
    while (($#)); do
        options+=("$1") files+=("$2")
        file_identity "identities[${#identities[@]}]" "$2"
        shift 2
    done
    for ((i = 0; i < ${#files[@]}; i++)); do
        for ((j = i + 1; j < ${#files[@]}; j++)); do
            [[ ${identities[i]} != "${identities[j]}" ]] ||
                usage_error "$program" "${options[i]} and ${options[j]} name one file,\
 ${files[j]}; each takes a file of its own"
        done
    done
}

# check_input_file PROGRAM OPTION FILE: FILE is a file that can be read.
check_input_file() {
    local program=$1 option=$2 file=$3
    [[ -e $file ]] || usage_error "$program" "$option: there is no file $file"
    [[ ! -d $file ]] || usage_error "$program" "$option takes a file; $file is a folder"
    [[ -f $file && -r $file ]] || usage_error "$program" "$option: cannot read $file"
}

# The largest page the run reads, as the model browser reads a page from the disk.
page_limit_bytes=$((8 << 20))

# check_page_file PROGRAM FILE: FILE is a page that can be read, of at most page_limit_bytes.
check_page_file() {
    local program=$1 file=$2 size
    check_input_file "$program" --page "$file"
    size=$(stat -L -c %s -- "$file")
    ((size <= page_limit_bytes)) || usage_error "$program" "--page: $file holds $size bytes;\
 a page is at most 8 MB ($page_limit_bytes bytes)"
}

# check_output_file PROGRAM OPTION FILE: FILE can be written: not a folder, and a file can be made
# in its folder, or where the run would make that folder (the nearest folder above it that is
# there). Nothing is left made: the run makes the folder once every argument is checked.
check_output_file() {
    local program=$1 option=$2 file=$3 folder trial
    [[ ! -d $file ]] || usage_error "$program" "$option takes a file; $file is a folder"
    folder=$(dirname -- "$file")
    while [[ ! -e $folder && $folder != / ]]; do folder=$(dirname -- "$folder"); done
    if [[ ! -d $folder ]] || ! trial=$(mktemp -p "$folder" 2>/dev/null); then
        usage_error "$program" "$option: cannot write $file (no file can be made in $folder)"
    fi
    rm -f "$trial"
    [[ ! -e $file || -w $file ]] || usage_error "$program" "$option: cannot write $file"
}

# make_output_files PROGRAM OPTION FILE...: the folders the files go into, made once the arguments
# are checked, one at a time and each checked as it is made (vlfolders output); and what an
# earlier run left under each file's name goes, so that a run that fails leaves none of it. The
# programs write each file new and rename it over its name (platform/win/new_file.h).
make_output_files() {
    run_folders_of_outputs output "$@"
}

# check_output_folders PROGRAM OPTION FILE...: no folder above a file given lets another user put
# a folder of theirs in the place of the next one (vlfolders check-output), which would send the
# file where that user chooses.
check_output_folders() {
    run_folders_of_outputs check-output "$@"
}

# run_folders_of_outputs COMMAND PROGRAM OPTION FILE...: vlfolders COMMAND for every file, made
# absolute, in one run of it.
run_folders_of_outputs() {
    local command=$1 program=$2 file
    shift 2
    local -a pairs=()
    while (($#)); do
        absolute_path file "$2"
        pairs+=("$1" "$file")
        shift 2
    done
    run_folders "$program" "$command" "${pairs[@]}"
}

# check_number PROGRAM OPTION VALUE WHAT DIGITS: VALUE is a whole number of at most DIGITS digits.
check_number() {
    [[ $3 =~ ^[0-9]{1,$5}$ ]] ||
        usage_error "$1" "$2 takes $4 (a whole number of at most $5 digits), not \"$3\""
}

# parse_vlspeak4_arguments PROGRAM BUILD ARGUMENTS...: checks scripts/run-vlspeak4's arguments
# (the checkout is $here) and sets page, wav, png, voice, voiceGiven, listVoices, play, firefox,
# exit_on, update_server, exit_after, steps, speech_server, patience, restart, realtime, root
# (resolved),
# root_as_given and rootGiven from them (paths absolute); refuses them with status 2. The folders
# (check_vlspeak4_folders: here when check_folders_while_parsing is true) and what needs the build,
# the voice's name, are checked later, before anything is removed.
parse_vlspeak4_arguments() {
    local program=$1
    build=$2
    shift 2
    page=$here/data/Sample.html wav=$build/speech.wav png=$build/screen.png
    voice="American English" voiceGiven=false listVoices=false play=false
    firefox="" exit_on="" update_server="" exit_after="" patience=30 root=$build/run-machine
    rootGiven=false steps="" restart=false speech_server=false realtime=false
    local pageGiven=false wavGiven=false
    while (($#)); do
        case $1 in
        --page | --wav | --png | --voice | --firefox | --exit-on | --update-server | --exit-after | \
            --steps | --patience | --root)
            (($# >= 2)) || usage_error "$program" "$1 needs a value"
            case $1 in
            --page) absolute_path page "$2" && pageGiven=true ;;
            --wav) absolute_path wav "$2" && wavGiven=true ;;
            --png) absolute_path png "$2" ;;
            --root) absolute_path root "$2" && rootGiven=true ;;
            --exit-on) absolute_path exit_on "$2" ;;
            --steps) absolute_path steps "$2" && check_input_file "$program" --steps "$steps" ;;
            --voice)
                [[ -n $2 ]] ||
                    usage_error "$program" "--voice takes a voice's name (--voices lists them)"
                voice=$2 voiceGiven=true
                ;;
            --update-server)
                [[ $2 =~ ^https?://[A-Za-z0-9.:_-]+$ ]] ||
                    usage_error "$program" "--update-server takes http[s]://host[:port], not \"$2\""
                update_server=$2
                ;;
            --firefox)
                # As milliseconds, the desktop script's wait takes at most nine digits.
                check_number "$program" --firefox "$2" seconds 6
                firefox=$2
                ;;
            --exit-after)
                check_number "$program" --exit-after "$2" milliseconds 9
                exit_after=$2
                ;;
            --patience)
                # As milliseconds, the desktop script's steps take at most nine digits.
                check_number "$program" --patience "$2" seconds 6
                ((10#$2 > 0)) || usage_error "$program" "--patience takes seconds, more than 0"
                patience=$((10#$2))
                ;;
            esac
            shift 2
            ;;
        --play) play=true && shift ;;
        --realtime) realtime=true && shift ;;
        --restart) restart=true && shift ;;
        --speech-server) speech_server=true && shift ;;
        --voices) listVoices=true && shift ;;
        *) usage_error "$program" "unknown argument \"$1\"; the arguments: $vlspeak4_usage" ;;
        esac
    done
    if [[ -n $firefox ]]; then
        ! $pageGiven ||
            usage_error "$program" "--firefox shows a Firefox page, not the one --page names"
        [[ -z $exit_after ]] ||
            usage_error "$program" "--firefox and --exit-after each end the run their own way"
    elif [[ -n $exit_on ]]; then
        usage_error "$program" "--exit-on chooses when a --firefox run ends; give it with --firefox"
    fi
    if [[ -n $firefox || -n $exit_after ]] && $play; then
        local other=${firefox:+--firefox}${exit_after:+--exit-after}
        usage_error "$program" "--play selects a paragraph for Play to read; $other reads none"
    fi
    ! ($realtime && $wavGiven) ||
        usage_error "$program" "--realtime plays the speech: it takes no --wav"
    if [[ -n $steps ]]; then
        local others=${firefox:+ --firefox}${exit_after:+ --exit-after}
        if $play; then others+=" --play"; fi
        [[ -z $others ]] ||
            usage_error "$program" "--steps plays the user's own steps; it takes no$others"
    fi
    if $speech_server && $voiceGiven; then
        usage_error "$program" "--speech-server speaks with the test speech server's voice; it\
 takes no --voice"
    fi
    if $restart; then
        $rootGiven || usage_error "$program" "--restart starts the program again on a root that\
 an earlier run laid out: name it with --root"
        local changes=""
        if $voiceGiven; then changes+=" --voice"; fi
        if [[ -n $update_server ]]; then changes+=" --update-server"; fi
        if $play; then changes+=" --play"; fi
        [[ -z $changes ]] || usage_error "$program" "--restart keeps the settings the root holds;\
 it takes no$changes"
    fi
    check_page_file "$program" "$page"
    # --realtime writes no WAV file: its default name is neither checked nor kept from the others.
    if $realtime; then wav=""; else check_output_file "$program" --wav "$wav"; fi
    check_output_file "$program" --png "$png"
    root_as_given=$root
    resolved_path root "$root"
    # run-vlspeak4, which a build made earlier runs, checks the folders here, before the rest;
    # scripts/run once the packages are there (check_vlspeak4_folders).
    if ${check_folders_while_parsing:-false} && ! $listVoices; then
        check_vlspeak4_folders "$program"
    fi
    local -a roles=(--page "$page")
    if ! $realtime; then roles+=(--wav "$wav"); fi
    roles+=(--png "$png")
    if [[ -n $exit_on ]]; then roles+=(--exit-on "$exit_on"); fi
    if [[ -n $steps ]]; then roles+=(--steps "$steps"); fi
    check_distinct_files "$program" "${roles[@]}"
    check_outside_root "$program" "$root" "${roles[@]}"
}

# check_vlspeak4_folders PROGRAM: the folders of the main job's outputs and root, as
# parse_vlspeak4_arguments set them, checked by vlfolders (nothing is made), and those of
# --exit-on's file as an output's, its own folder as one that holds a file the run obeys (the rule
# of --steps: another user could otherwise rename a file of the user's to its name); and a root
# given is emptied only when a run laid it out (its marker), never a folder of other files (the
# build's own run-machine folder always is). The steps of --steps are read here, once, from the
# file checked (vlfolders read): steps_text holds them, what the run plays whatever becomes of the
# file later.
check_vlspeak4_folders() {
    local program=$1
    run_folders "$program" check-root "$root_as_given" >/dev/null
    local -a outputs=()
    if ! $realtime; then outputs+=(--wav "$wav"); fi
    check_output_folders "$program" "${outputs[@]}" --png "$png"
    if [[ -n $exit_on ]]; then run_folders "$program" check-awaited --exit-on "$exit_on"; fi
    steps_text=""
    if [[ -n $steps ]]; then steps_text=$(run_folders "$program" read --steps "$steps") || exit; fi
    if $rootGiven && [[ -e $root ]] &&
        ! [[ -d $root && (-e $root/.run-vlspeak4 ||
        -z $(find "$root" -mindepth 1 -maxdepth 1 ! -name .run-lock -print -quit)) ]]; then
        usage_error "$program" \
            "--root: $root is not a missing or empty folder, nor a root laid out before"
    fi
    if $restart && [[ ! -e $root/.run-vlspeak4 ]]; then
        usage_error "$program" "--restart: no earlier run laid out $root"
    fi
}

# parse_vlrun_arguments PROGRAM MODE ARGUMENTS...: checks the arguments of vlrun's speech scenario
# (MODE vlrun) or its page mode (MODE page), as vlrun itself does, before it is built (in $build,
# where its speech and screen go unless the arguments say otherwise); sets vlrun_outputs to the
# files it writes, each after its option.
parse_vlrun_arguments() {
    local program=$1 mode=$2 realtime=false wavGiven=false speechServer=false text=false
    local -a input=(--text "$here/data/Sample.txt") wavFile=(--wav "$build/speech.wav")
    local -a screen=(--screen "$build/screen.png")
    if [[ $mode == page ]]; then
        input=(--page "$here/data/Sample.html") screen=(--screen "$build/page.png")
    fi
    shift 2
    while (($#)); do
        case $1 in
        --realtime) realtime=true && shift && continue ;;
        --speech-server) speechServer=true && shift && continue ;;
        --voices) shift && continue ;;
        --text | --wav | --page | --screen | --voice)
            (($# >= 2)) || usage_error "$program" "$1 needs a value"
            case $1 in
            --text) check_input_file "$program" --text "$2" && text=true && input=(--text "$2") ;;
            --page) check_input_file "$program" --page "$2" && input=(--page "$2") ;;
            --wav) check_output_file "$program" --wav "$2" && wavGiven=true && wavFile=(--wav "$2") ;;
            --screen) check_output_file "$program" --screen "$2" && screen=(--screen "$2") ;;
            --voice) [[ -n $2 ]] || usage_error "$program" "--voice takes a voice's name" ;;
            esac
            shift 2
            ;;
        *)
            local usage=$vlrun_usage
            [[ $mode == vlrun ]] || usage=$page_usage
            usage_error "$program" "unknown argument \"$1\"; $mode takes $usage"
            ;;
        esac
    done
    if [[ $mode == page ]] && ($speechServer || $text); then
        usage_error "$program" "page reads a page: it takes no --text or --speech-server"
    fi
    ! ($realtime && $wavGiven) ||
        usage_error "$program" "--realtime plays the speech: it takes no --wav"
    if $realtime; then wavFile=(); fi
    check_distinct_files "$program" "${input[@]}" "${wavFile[@]}" "${screen[@]}"
    vlrun_outputs=("${wavFile[@]}" "${screen[@]}")
}

# run_folders PROGRAM COMMAND ARGUMENTS...: vlfolders (tools/RunFolders/main.cpp), which checks the
# machine root's folders and the outputs' as no script can: each folder from / down opened by its
# name in the one above, never through a link, checked and held open while the next one is made
# or opened. What it prints goes to standard output; a refusal is a usage error (status 2), with
# what it says. It is the build's own (folders_tool), run once the build is checked (check_build).
# The linker of a build moves the program it links away until it is written: vlfolders is looked
# for and run under a shared hold of the build lock that scripts/run's builds take whole, so that
# a check waits for such a build to end (an hour at most) and none starts while it runs.
folders_tool_path=""
run_folders() {
    local program=$1 said status=0 reading
    shift
    folders_tool "$program"
    hold_build reading -s "$program" "the build of $build, which another run holds"
    check_way_to_checker "$program"
    # The build's own check in the same run of the checker, the first time.
    local -a build_first=()
    if ! $build_checked; then build_first=(check-build "$build"); fi
    said=$("$folders_tool_path" "${build_first[@]}" "$@" 2>&1) || status=$?
    exec {reading}>&-
    ((status != 3)) || build_refused "$program" "$said"
    older_checker "$program" "$status" "$said"
    build_checked=true
    ((status == 0)) || usage_error "$program" "$said"
    [[ -z $said ]] || printf '%s\n' "$said"
}

# folders_tool PROGRAM [ANEW]: sets folders_tool_path to the build's vlfolders, a program of the
# build as every other the run starts, built where the rest is: nothing outside the build (no
# cache folder another user could put a program in) is run. scripts/run builds it before it checks
# anything (folders_tool_builds=true), and builds it again with ANEW (one older than the scripts);
# a run of a build made earlier finds it built (the run_vlspeak4 target).
folders_tool() {
    [[ -z ${folders_tool_path:-} || -n ${2:-} ]] || return 0
    local tool=$build/tools/RunFolders/vlfolders
    if [[ ! -x $tool || -n ${2:-} ]] && ${folders_tool_builds:-false}; then
        # Under the lock of scripts/run's build, which another run's build may hold.
        local building
        mkdir -p "$build"
        hold_build building -x "$1" "the build another run started in $build"
        VOCALINE_TARGETS=vlfolders "$here/scripts/build" >&2 ||
            { echo "$1: cannot build the checker of the run's folders (vlfolders)" >&2 && exit 1; }
        exec {building}>&-
    fi
    folders_tool_path=$tool checker_walked=false
}

# older_checker PROGRAM STATUS SAID: when the checker answered STATUS and SAID with its usage, it
# was built before the command asked of it was made: refused (status 1), saying so.
older_checker() {
    if (($2 == 2)) && [[ $3 == "usage: vlfolders"* ]]; then
        build_refused "$1" "the checker of the run's folders in the build $build is older than\
 these scripts; scripts/run builds it anew"
    fi
}

# The build holds what a run runs (its programs, the components and libraries they load) and
# obeys (the lists of them, the registry a run makes once for every root, and for scripts/run
# what the build tool reads): another user who could write there, or change a folder on its way,
# could put a program of theirs in the place of the run's, which would then run as the user. So
# the build is held to the machine root's rule: the user's own, and it, every folder on its way
# and all it holds the user's or root's and writable by no one else, by its mode bits, its group
# (when another user is in it) or an ACL entry as far as the mask lets it, no folder in it with a
# default ACL that hands others what is made there, a sticky folder others may write in only
# above it and before a folder of the user's own. A build that is not is refused before anything
# of it runs (status 1), saying which folder or file, whose it is and what lets others write. The
# script checks the build folder and the way to the checker, vlfolders, itself a program of the
# build, as vlfolders would (walk_way); then vlfolders checks the rest.

# build_refused PROGRAM WHY: says why the build is refused, and ends with status 1.
build_refused() {
    printf '%s: %s\n' "$1" "$2" >&2
    exit 1
}

# group_has_others GROUP: whether a user other than this one and root is in the group GROUP (a
# number), by its list of members or as their own group, or the system cannot say who is.
group_has_others() {
    local group=$1 entry name uid
    entry=$(getent group "$group") || return 0
    local -a names=()
    IFS=, read -r -a names <<<"${entry##*:}"
    for name in "${names[@]}"; do
        uid=$(id -u -- "$name" 2>/dev/null) || return 0
        [[ $uid == "$EUID" || $uid == 0 ]] || return 0
    done
    getent passwd | awk -F: -v group="$group" -v me="$EUID" \
        '$4 == group && $3 != me && $3 != 0 { found = 1 } END { exit !found }'
}

# others_who_write VARIABLE PATH MODE GROUP: sets VARIABLE to who besides the user and root may
# write in PATH (no link), of the mode MODE (octal, as stat's %a) and the group GROUP: by its mode
# bits, its group or an entry of its ACL as far as the mask lets it, said as vlfolders says it
# ("mode 777", "its ACL lets uid 65534 write"); to "" when no one else may.
others_who_write() {
    local variable=$1 path=$2 mode=$3 group=$4 listed line entry tag id perms said=""
    if ((8#$mode & 8#002)); then
        said="mode $mode"
    elif ((8#$mode & 8#020)); then
        # Under an ACL the group's bits are its mask, which bounds every entry it names: only
        # group's write lets anyone else in.
        listed=$(getfacl -pn -- "$path" 2>/dev/null) || said="its ACL cannot be read"
        while [[ -z $said ]] && IFS= read -r line; do
            [[ $line == user:* || $line == group:* ]] || continue
            entry=${line%%[[:space:]]*}
            IFS=: read -r tag id perms <<<"$entry"
            # The entry's own permissions, or what the mask leaves of them.
            [[ $line != *"#effective:"* ]] || perms=${line##*#effective:}
            [[ $perms == ?w? ]] || continue
            if [[ $tag == user && -n $id && $id != "$EUID" && $id != 0 ]]; then
                said="its ACL lets uid $id write"
            elif [[ $tag == group && -z $id ]] && group_has_others "$group"; then
                said="its group, gid $group, has other members; mode $mode"
            elif [[ $tag == group && -n $id ]] && group_has_others "$id"; then
                said="its ACL lets gid $id, which has other members, write"
            fi
        done <<<"$listed"
    fi
    printf -v "$variable" '%s' "$said"
}

# way_parts PATH: for walk_way, PATH's names (but "" and ".") put before those of its parts still to
# walk (from first on), first then 0.
way_parts() {
    local path=$1 part
    local -a names=()
    while [[ -n $path ]]; do
        part=${path%%/*}
        if [[ $path == */* ]]; then path=${path#*/}; else path=""; fi
        [[ -z $part || $part == . ]] || names+=("$part")
    done
    parts=("${names[@]}" "${parts[@]:first}") first=0
}

# walk_way VARIABLE PROGRAM SUBJECT ADVICE FOLDER PATH: walks PATH, relative to FOLDER (a folder
# with no link on its path, checked), as vlfolders walks a root's way: each folder on the way the
# user's or root's, writable by no one else but a sticky one whose next entry is the user's own;
# each link the user's or root's, followed as the system follows it (".." the folder above the one
# reached). Sets VARIABLE to the path it leads to, with no link in it, and walked to what stat says
# of it (owner, group, mode, kind); a refusal, which begins with SUBJECT and ends with ADVICE, ends
# the script (build_refused); status 1, nothing said, where a part of PATH is not there. The
# folder reached and the names after it are looked at together, as far as the next link or "..".
walk_way() {
    local variable=$1 program=$2 subject=$3 advice=$4 at=$5 next target others links=0
    local first=0 owner group mode kind i
    local -a parts=() paths=() facts=()
    way_parts "$6"
    while :; do
        paths=("$at")
        for ((i = first; i < ${#parts[@]}; i++)); do
            [[ ${parts[i]} != .. ]] || break
            paths+=("${paths[-1]%/}/${parts[i]}")
        done
        mapfile -t facts < <(stat -c '%u %g %a %F' -- "${paths[@]}" 2>/dev/null)
        read -r owner group mode kind <<<"${facts[0]:-}"
        [[ -n $owner ]] || return 1
        for ((i = 1; i < ${#paths[@]}; i++)); do
            next=${paths[i]} first=$((first + 1))
            [[ $kind == directory ]] || build_refused "$program" "$subject: $at is not a folder"
            [[ $owner == "$EUID" || $owner == 0 ]] ||
                build_refused "$program" "$subject lies in $at, another user's (uid\
 $owner); $advice"
            others_who_write others "$at" "$mode" "$group"
            if [[ -n $others ]] && ! ((8#$mode & 8#1000)); then
                build_refused "$program" "$subject lies in $at, where other users may write\
 ($others); $advice"
            fi
            [[ -n ${facts[i]:-} ]] || return 1
            read -r owner group mode kind <<<"${facts[i]}"
            if [[ -n $others && $owner != "$EUID" ]]; then
                build_refused "$program" "$subject lies in $next, another user's (uid $owner), in\
 $at, where other users may make folders; $advice"
            fi
            if [[ $kind == "symbolic link" ]]; then
                [[ $owner == "$EUID" || $owner == 0 ]] || build_refused "$program" "$subject:\
 $next is a link of another user's (uid $owner)"
                ((++links <= 40)) ||
                    build_refused "$program" "$subject: too many links on the way to it"
                target=$(readlink -- "$next" && echo .) && target=${target%$'\n.'}
                if [[ $target == /* ]]; then at=/; fi
                way_parts "$target"
                continue 2
            fi
            at=$next
        done
        ((first < ${#parts[@]})) || break
        # "..": the folder above the one reached.
        at=${at%/*} && at=${at:-/} && first=$((first + 1))
    done
    printf -v "$variable" '%s' "$at"
    walked="$owner $group $mode $kind"
}

# check_build_folder PROGRAM: the build folder and the folders on its way, checked by the script
# (once), before its lock or anything in it is used; sets build_folder to it, with no link on its
# path. A build folder whose lock is another user's is refused too: only the user (or root) could
# take it away, and another user who could once write in the build may have left more.
build_folder=""
check_build_folder() {
    [[ -z $build_folder ]] || return 0
    local program=$1 path owner group mode kind others fix walked lock=$build/.run-build-lock
    absolute_path path "$build"
    if [[ ! -d $build ]] || ! walk_way build_folder "$program" "the build $build" \
        "give a build in a folder of your own (VOCALINE_BUILD_DIR)" / "$path"; then
        build_refused "$program" "there is no build in $build; scripts/run builds it"
    fi
    read -r owner group mode kind <<<"$walked"
    [[ $owner == "$EUID" ]] || build_refused "$program" "the build $build is not yours (it is\
 uid $owner's): a run keeps its lock and what it makes for the runs in it; give a build of your\
 own (VOCALINE_BUILD_DIR), which scripts/run builds"
    others_who_write others "$build_folder" "$mode" "$group"
    if [[ -n $others ]]; then
        fix="chmod go-w" && [[ $others != *ACL* ]] || fix="setfacl -b"
        build_refused "$program" "the build $build may be written by other users ($others), who\
 could put their programs in the place of the run's; $fix makes it yours alone"
    fi
    if [[ -L $lock || (-e $lock && ! -O $lock) ]] && owner=$(stat -c %u -- "$lock") &&
        [[ $owner != "$EUID" && $owner != 0 ]]; then
        build_refused "$program" "the build $build holds its lock, $lock, as another user's (uid\
 $owner): another user could once write in the build, and may have left more of theirs; give a\
 build of your own (VOCALINE_BUILD_DIR), which scripts/run builds"
    fi
}

# check_build PROGRAM: the build, checked before anything of it runs, once a script: the build
# folder and the way to the checker by the script, then all the build holds by the checker
# (vlfolders check-build; run_folders has it done in its first run of the checker), under the
# build's shared lock.
build_checked=false
check_build() {
    local program=$1 reading said status try
    ! $build_checked || return 0
    for try in first again; do
        if [[ $try == first ]]; then folders_tool "$program"; else folders_tool "$program" anew; fi
        hold_build reading -s "$program" "the build of $build, which another run holds"
        check_way_to_checker "$program"
        status=0
        said=$("$folders_tool_path" check-build "$build" 2>&1) || status=$?
        exec {reading}>&-
        # scripts/run builds anew a checker older than the scripts, once.
        if [[ $try == first ]] && ${folders_tool_builds:-false} && ((status == 2)) &&
            [[ $said == "usage: vlfolders"* ]]; then
            continue
        fi
        older_checker "$program" "$status" "$said"
        ((status == 0)) || build_refused "$program" "$said"
        build_checked=true
        return 0
    done
}

# check_way_to_checker PROGRAM: the checker of the build, vlfolders, and the way to it from the
# build folder (checked), walked by the script before it runs (once a script): a file of the
# user's or root's that no one else may write. Sets folders_tool_path to it, with no link on its
# path.
checker_walked=false
check_way_to_checker() {
    local program=$1 checker owner group mode kind others walked
    ! $checker_walked || return 0
    if ! walk_way checker "$program" "the checker of the run's folders in the build $build" \
        "they could put their programs in the place of the run's" "$build_folder" \
        tools/RunFolders/vlfolders || [[ ! -x $checker ]]; then
        build_refused "$program" "the build $build has no checker of the run's folders,\
 $folders_tool_path; scripts/run builds it"
    fi
    read -r owner group mode kind <<<"$walked"
    [[ $kind == "regular file" && ($owner == "$EUID" || $owner == 0) ]] ||
        build_refused "$program" "the checker of the run's folders, $folders_tool_path, is not a\
 file of yours (a $kind of uid $owner's)"
    others_who_write others "$checker" "$mode" "$group"
    [[ -z $others ]] || build_refused "$program" "the checker of the run's folders,\
 $folders_tool_path, may be written by other users ($others)"
    folders_tool_path=$checker checker_walked=true
}

# hold_build VARIABLE HOW PROGRAM WHAT: holds the build's lock, .run-build-lock in the build
# folder, shared (HOW -s: a run's check of its folders) or whole (-x: a build), on a descriptor
# whose number VARIABLE is set to; while another process holds it, says that it waits for WHAT and
# which processes have the lock open, then waits an hour at most. The build folder is checked
# first (check_build_folder). The lock file is the user's alone (mode 600): another user who may
# read the build cannot open it, and so cannot stall a run by holding it. A lock file that is not
# (an earlier version's, mode 644) goes, and one is made where none is: new and private (mktemp),
# linked in at its name only where no other run has made one meanwhile.
hold_build() {
    local variable=$1 how=$2 program=$3 what=$4 lock=$build/.run-build-lock held made try
    check_build_folder "$program"
    for try in 1 2 3; do
        if [[ -L $lock ]] || { [[ -e $lock ]] && ! private_lock_file "$lock"; }; then
            rm -rf -- "$lock"
        fi
        if [[ ! -e $lock ]] && made=$(mktemp -p "$build" .run-build-lock.XXXXXX); then
            ln -T -- "$made" "$lock" 2>/dev/null || true
            rm -f -- "$made"
        fi
        # The file opened is the one judged: a process of the user's alone may have changed it.
        # (This shell may be a subshell, a command substitution's: its own descriptors.)
        if { exec {held}<"$lock"; } 2>/dev/null; then
            private_lock_file "/proc/$BASHPID/fd/$held" && break
            exec {held}<&-
        fi
        held=""
    done
    if [[ -z $held ]]; then
        echo "$program: cannot make the build's lock file, $lock, the user's alone" >&2
        exit 1
    fi
    if ! flock -n "$how" "$held"; then
        local me=$BASHPID
        echo "$program: waiting for $what ($(lock_openers "$lock" "$me"))" >&2
        if ! flock -w 3600 "$how" "$held"; then
            echo "$program: $what went on for an hour" >&2
            exit 1
        fi
    fi
    printf -v "$variable" '%s' "$held"
}

# private_lock_file FILE: FILE (or what a descriptor's /proc link names) is a file, the user's,
# that no one else may open (mode 600; under an ACL the group's bits are its mask, which bounds
# every entry it names).
private_lock_file() {
    [[ -f $1 && $(stat -L -c '%u %a' -- "$1") == "$(id -u) 600" ]]
}

# lock_openers FILE WAITER: the processes but WAITER (and this one) that have FILE open (the one
# holding its lock among them), as "process PID of uid UID: COMMAND", at most three of them.
lock_openers() {
    local file=$1 waiter=$2 opened pid last="" command
    local -a said=()
    for opened in /proc/[0-9]*/fd/*; do
        pid=${opened#/proc/} pid=${pid%%/*}
        [[ $pid != "$last" && $pid != "$waiter" && $pid != "$BASHPID" && $opened -ef $file ]] ||
            continue
        last=$pid
        command=$(tr '\0' ' ' </proc/"$pid"/cmdline 2>/dev/null | cut -c1-80)
        command=${command% }
        said+=("process $pid of uid $(stat -c %u /proc/"$pid" 2>/dev/null)${command:+: $command}")
        ((${#said[@]} < 3)) || break
    done
    if ((${#said[@]} == 0)); then
        echo "held by a process that is not yours to see"
    else
        local joined=${said[0]} one
        for one in "${said[@]:1}"; do joined+="; $one"; done
        echo "held or waited for by $joined"
    fi
}

# check_outside_root PROGRAM ROOT OPTION FILE...: no file given lies inside the machine root ROOT
# (resolved), which the run empties and lays out anew.
check_outside_root() {
    local program=$1 root=$2 file
    shift 2
    while (($#)); do
        resolved_path file "$2"
        [[ $file != "$root"/* ]] || usage_error "$program" "$1: $2 lies in the machine root $root,\
 which the run empties first; give a file outside it"
        shift 2
    done
}

# claim_machine_root PROGRAM ROOT [OTHERWISE]: holds the machine root ROOT (a resolved path, made
# when missing) for this run and every program it starts, or refuses with status 2 when another
# run holds it, leaving that run untouched, and saying OTHERWISE (what the user may do instead; by
# default, give a root of one's own). The root as the user gave it (root_as_given, else ROOT) and
# every folder on its way are checked, and the missing ones made, by vlfolders (run_folders): a
# root that is not the user's alone, or that another user could put in a folder of theirs, is
# refused. The folder held is the one checked, by its device and inode. The hold is a lock on
# the root's lock file, .run-lock, which only the user can open (the user's, mode 600, in a folder
# of the user's alone): another user, who may open the root itself, cannot take the hold. It ends
# when the last of the run's processes has ended; a script this one runs keeps the hold (it finds
# it in VOCALINE_ROOT_CLAIM).
claim_machine_root() {
    local program=$1 root=$2 folder held identity lock
    local otherwise=${3:-"to run two side by side, give this one a root of its own: --root DIR"}
    if [[ ${VOCALINE_ROOT_CLAIM:-} =~ ^([0-9]+):(.*)$ && ${BASH_REMATCH[2]} == "$root" &&
        /proc/$$/fd/${BASH_REMATCH[1]} -ef $root/.run-lock ]]; then
        return 0
    fi
    identity=$(run_folders "$program" root "${root_as_given:-$root}") || exit
    # Once checked, no other user can change what the path names; a change by anyone else is
    # refused all the same.
    if ! { exec {folder}<"$root"; } 2>/dev/null ||
        [[ $(stat -L -c '%d:%i' -- "/proc/$$/fd/$folder") != "$identity" ]]; then
        usage_error "$program" "the machine root $root changed while it was checked"
    fi
    # Reached through the folder held. A lock file that is not the user's alone (none made so)
    # goes: someone else might hold it open.
    lock=/proc/$$/fd/$folder/.run-lock
    if [[ -e $lock || -L $lock ]] &&
        ! [[ -f $lock && ! -L $lock && $(stat -c '%u %a' -- "$lock") == "$(id -u) 600" ]]; then
        rm -rf -- "$lock"
    fi
    if ! (umask 077 && : >>"$lock") || ! { exec {held}<"$lock"; } 2>/dev/null; then
        usage_error "$program" "the machine root $root: cannot make its lock file, $root/.run-lock"
    fi
    exec {folder}<&-
    flock -n "$held" || usage_error "$program" "the machine root $root is in use by another run,\
 which goes on untouched; $otherwise"
    export VOCALINE_ROOT_CLAIM="$held:$root"
}

# empty_machine_root ROOT: takes away what an earlier run left in the root this run holds, keeping
# the folder itself and its lock file, which the run holds.
empty_machine_root() {
    find "$1" -mindepth 1 -maxdepth 1 ! -name .run-lock -exec rm -rf {} +
}
