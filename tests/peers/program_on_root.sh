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
