# Sourced by the tests that run scripts/run-vlspeak4 on a machine root of their own, beside other
# such runs: the root, and their own program among those of the runs beside them.
# The sourcing script has set source and build to the source and build folders.

# The program measures and draws text in the tests' own fonts, whatever the machine has installed
# (cmake/TestFonts.cmake).
export FONTCONFIG_FILE=$build/test-fonts/fonts.conf

# own_machine_root FOLDER: sets root to a machine root of the test's own inside its temporary
# FOLDER, so that it runs beside the other runs of the program. The root goes with FOLDER, so its
# files need not be flushed to the disk (VOCALINE_NO_SYNC, exported).
own_machine_root() {
    root=$1/machine
    export VOCALINE_NO_SYNC=1
}

# vlspeak4_on ROOT: the process id of the VLspeak4 that runs on the machine root ROOT (the
# VOCALINE_ROOT it was started with); status 1 when none does. The programs of tests in other
# namespaces cannot be read, and are not this test's.
vlspeak4_on() {
    local pid
    for pid in $(pgrep -x VLspeak4); do
        if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qFx "VOCALINE_ROOT=$1"; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}

# in_own_network SCRIPT ARGUMENTS...: runs the test script again in a network namespace of its own,
# since the bridge's port is the fixed 4282 and tests beside it listen on it too; in that
# namespace, brings its loopback up. Exits 77 (skipped) where none can be made. As root the
# namespace is made without a user namespace of its own, so that other users (nobody) stay users.
in_own_network() {
    if [[ ${VOCALINE_OWN_NETWORK:-} == 1 ]]; then
        ip link set lo up || exit 1
        return 0
    fi
    local unshare=(unshare -rn)
    [[ $(id -u) -ne 0 ]] || unshare=(unshare -n)
    "${unshare[@]}" true 2>/dev/null || { echo "SKIPPED: no network namespace" >&2; exit 77; }
    VOCALINE_OWN_NETWORK=1 exec "${unshare[@]}" "$@"
}

# test_folder: sets out to a temporary folder that goes when the test ends and root to a machine
# root of the test's own inside it (own_machine_root); failed to 0, which fail MESSAGE... sets to
# 1, saying why on standard error.
test_folder() {
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
    own_machine_root "$out"
    failed=0
}
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

# Time in these tests. A machine kept busy by other work stretches every real-clock figure, so
# none is judged against a fixed number of seconds: an elapsed time is judged against a figure
# that the test measures beside it, on the same machine at the same moment (the same script
# refusing arguments that fail only its last check, the same page without what makes it costly),
# or by what the program did. A run lives until the test says it is done (scripts/run-vlspeak4
# --exit-on) or until it ends by itself; a fixed number of seconds only ends what hangs: the
# BACKSTOP that CMake gives each test (far beyond what a loaded machine takes) bounds each run
# (timeout) and each of its waits for the program (--patience), and the test's waits for it.

# now_ms: the system clock in milliseconds, for elapsed times.
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# timed_beside TOOK REFERENCE_MS REFERENCE COMMAND...: runs COMMAND and, at the same time, the
# function REFERENCE (the same machine's figure, under the same load), which answers whether it
# did what makes it that figure (else the test fails, saying so); sets TOOK and REFERENCE_MS to
# the milliseconds each took. COMMAND's status.
timed_beside() {
    # The caller's variables are set by name: these names are the function's own.
    local _took_=$1 _reference_=$2 _function_=$3 _from_ _status_=0 _figure_
    shift 3
    _figure_=$(mktemp)
    _from_=$(now_ms)
    {
        local _made_=0
        "$_function_" >/dev/null 2>"$_figure_.said" </dev/null || _made_=$?
        echo "$(($(now_ms) - _from_)) $_made_" >"$_figure_"
    } &
    local _beside_=$!
    "$@" || _status_=$?
    printf -v "$_took_" '%s' $(($(now_ms) - _from_))
    wait "$_beside_"
    local _ms_ _done_
    read -r _ms_ _done_ <"$_figure_"
    ((_done_ == 0)) || fail "the same machine's figure, $_function_, did not come (status\
 $_done_): $(tail -3 "$_figure_.said")"
    rm -f "$_figure_" "$_figure_.said"
    printf -v "$_reference_" '%s' "$_ms_"
    return $_status_
}

# at_most_times WHAT TOOK FACTOR REFERENCE_MS REFERENCE_WHAT: fails unless TOOK (ms) is at most
# FACTOR times REFERENCE_MS (ms, a figure measured beside it); says both.
at_most_times() {
    local what=$1 took=$2 factor=$3 reference=$4 reference_what=$5
    ((took <= factor * reference)) ||
        fail "$what took $took ms, more than $factor times the $reference ms of $reference_what"
}

# refusal_after_every_check: a figure for a refusal of scripts/run-vlspeak4 (for timed_beside),
# of the build BUILD in the checkout SOURCE, in the test's folder OUT (BACKSTOP bounds it, as any
# run): arguments that pass every check but the last, a root that holds other files, so that the
# script checks them all and refuses them (status 2). A refusal at once takes no longer; a run
# that laid the root out or started the program first would take many times as long.
refusal_after_every_check() {
    local beside=$out/every-check
    mkdir -p "$beside/root" && : >"$beside/root/kept.txt" && : >"$beside/page.html" || return 1
    local status=0
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" \
        --root "$beside/root" --page "$beside/page.html" --wav "$beside/speech.wav" \
        --png "$beside/screen.png" 2>"$beside/said" || status=$?
    ((status == 2)) && grep -q "is not a missing or empty folder" "$beside/said" && return 0
    echo "the refusal after every check ended with status $status: $(cat "$beside/said")" >&2
    return 1
}
