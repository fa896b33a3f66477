#!/usr/bin/env bash
# Runs scripts/run-vlspeak4 on pages whose frames name what no frame may show, each beside a page of
# the same size that shows only the frames the browser's bounds allow: 2,000 frames naming the
# page itself (a page of 2 MB), and 2,000 frames naming one page of 6 MB (the bytes a page's frames
# may hold are two such pages) after a small frame the reader starts in. Read whole, each frame
# would cost what its page does: about a thousand times the page. Each page is read beside its
# counterpart, both at once on the same machine, to its end with at most twenty times the
# processor time of the counterpart (the frames the bounds allow cost two to three times as much
# on a quiet machine, six on one kept busy by a parallel build, where the longer run polls for
# longer; the wall-clock time, printed too, is mostly the program's own pauses on a quiet
# machine, mostly the processor time on a busy one), and, unless SANITIZED is ON, with a peak of resident memory at
# most 100 MB above it (the address sanitizer keeps freed memory in quarantine, so its figures say
# nothing about what the program holds).
# BACKSTOP (seconds) bounds each run, only so that a run that hangs ends.
#   frame_pages_test.sh SOURCE BUILD BACKSTOP [SANITIZED]
set -uo pipefail
source=$1 build=$2 backstop=$3 sanitized=${4:-OFF}
source "$source/tests/peers/program_on_root.sh"
test_folder
pages="$out/pages"
mkdir -p "$pages"

# repeat TEXT TIMES: TEXT that many times.
repeat() { printf "%$2s" "" | sed "s| |$1|g"; }
# padded FILE HEAD BYTES: HEAD, then a comment that makes FILE BYTES long.
padded() {
    local pad=$(($3 - ${#2} - 8))
    { printf '%s<!--' "$2" && head -c "$pad" /dev/zero | tr '\0' 'x' && printf -- '-->\n'; } >"$1"
}
# run NAME ARGUMENTS...: scripts/run-vlspeak4 on the test's root; its words in $out/NAME.words,
# what it says in $out/NAME.err, the peak resident kilobytes of its largest process in
# $out/NAME.kb; the run's status.
run() {
    local name=$1
    shift
    VOCALINE_BUILD_DIR=$build timeout "$backstop" python3 -c '
import resource, subprocess, sys
status = subprocess.call(sys.argv[2:])
with open(sys.argv[1], "w") as kb:
    print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, file=kb)
sys.exit(status)' "$out/$name.kb" "$source/scripts/run-vlspeak4" --root "$root" \
        --wav "$out/$name.wav" --png "$out/$name.png" --patience "$backstop" "$@" \
        >"$out/$name.words" 2>"$out/$name.err"
}
source "$source/tests/run_scenario/read_made.sh"
# compare HOSTILE PLAIN WHAT: the hostile page's run against its counterpart's.
compare() {
    local ms plain_ms cpu plain_cpu kb plain_kb
    ms=$(cat "$out/$1.ms") plain_ms=$(cat "$out/$2.ms")
    cpu=$(cat "$out/$1.cpu") plain_cpu=$(cat "$out/$2.cpu")
    kb=$(cat "$out/$1.kb") plain_kb=$(cat "$out/$2.kb")
    echo "$3: $ms ms ($cpu ms of processor time) and $((kb >> 10)) MiB at most;" \
        "$plain_ms ms ($plain_cpu ms) and $((plain_kb >> 10)) MiB without"
    at_most_times "$3, in processor time," "$cpu" 20 "$plain_cpu" "the page without them"
    if [[ $sanitized != ON ]]; then
        ((kb <= plain_kb + 102400)) || fail "$3 held $kb kB at most, $plain_kb kB without them"
    fi
}

# 2,000 frames naming the page itself, a page of 2 MB; the same bytes with none.
head='<p>Words before the frames.</p>'
padded "$pages/self-plain.html" "$head" $((2 * 1024 * 1024))
{ cat "$pages/self-plain.html" && repeat '<iframe src=self.html><\/iframe>' 2000; } >"$pages/self.html"
padded "$pages/self-plain.html" "$head" "$(stat -c %s "$pages/self.html")"
read_side_by_side self self-plain Words before the frames.
compare self self-plain "2,000 frames naming the page itself"

# A frame the reader starts in, then 2,000 frames naming one page of 6 MB, of which two show it
# (the bytes a page's frames may hold); the same bytes with only those two.
printf '<p>The first frame is read.</p>\n' >"$pages/first.html"
padded "$pages/large.html" '<p>The large page.</p>' $((6 * 1024 * 1024))
first='<iframe src=first.html></iframe>'
printf '%s%s\n' "$first" "$(repeat '<iframe src=large.html><\/iframe>' 2000)" \
    >"$pages/large-frames.html"
padded "$pages/large-plain.html" "$first$(repeat '<iframe src=large.html><\/iframe>' 2)" \
    "$(stat -c %s "$pages/large-frames.html")"
read_side_by_side large-frames large-plain The first frame is read.
compare large-frames large-plain "2,000 frames naming a page of 6 MB"
exit $failed
