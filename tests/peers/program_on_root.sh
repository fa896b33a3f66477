# Sourced by the tests that run scripts/run-vlspeak4 on a machine root of their own, beside other
# such runs: the root, and their own program among those of the runs beside them.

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
