#!/usr/bin/env bash
# scripts/at-uptime as CI runs it (--or-own-clocks 120): the command sees the clocks stand at
# 120 s, as this user and (as root) as another user, nobody, who makes the time namespace in a user
# namespace of its own; the command's status is its own; and where no time namespace can be made
# (an unshare that refuses, first on the PATH) the command still runs, on the machine's own
# clocks, and the first line says so. Skipped (77) where this kernel makes no time namespaces.
#   at_uptime_test.sh SOURCE
set -uo pipefail
source=$1
if ! unshare --time --monotonic=0 true 2>/dev/null &&
    ! unshare --map-current-user --time --monotonic=0 true 2>/dev/null; then
    echo "SKIPPED: no time namespace can be made here" >&2
    exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# A copy another user can read, wherever the checkout is.
chmod 755 "$out"
install -m 755 "$source/scripts/at-uptime" "$out/at-uptime"
failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

# clocks_seen WHO [COMMAND PREFIX...]: the uptime the command read, and at-uptime's first line.
clocks_seen() {
    local who=$1
    shift
    local seen said
    seen=$("$@" "$out/at-uptime" --or-own-clocks 120 -- cut -d' ' -f1 /proc/uptime 2>"$out/said")
    said=$(head -1 "$out/said")
    echo "$who: the command read an uptime of $seen s; at-uptime said: $said"
    # Whole seconds are set: the reading is 120 and what starting the command took, far less
    # than a minute however loaded the machine.
    [[ -n $seen ]] && (($(echo "$seen >= 120 && $seen < 180" | bc))) ||
        fail "$who: the command read an uptime of ${seen:-nothing} s, not 120"
    [[ $said == "at-uptime: the clocks stand at 120 s"* ]] ||
        fail "$who: at-uptime did not say that the clocks stand at 120 s: $said"
}

clocks_seen "as $(id -un)"
if [[ $(id -u) -eq 0 ]]; then
    clocks_seen "as nobody" setpriv --reuid 65534 --regid 65534 --clear-groups
else
    echo "as another user: not tried (it needs root; this user is not root already)"
fi

"$out/at-uptime" --or-own-clocks 120 -- sh -c 'exit 7' 2>/dev/null
status=$?
[[ $status -eq 7 ]] || fail "the command's status 7 came back as $status"

# No time namespace: the command runs on the machine's own clocks, saying so.
mkdir "$out/refusing"
printf '#!/bin/sh\necho "unshare: unshare failed: Operation not permitted" >&2\nexit 1\n' \
    >"$out/refusing/unshare"
chmod 755 "$out/refusing/unshare"
ran=$(PATH=$out/refusing:$PATH "$out/at-uptime" --or-own-clocks 120 -- echo ran 2>"$out/said")
said=$(head -1 "$out/said")
echo "without time namespaces: the command said \"$ran\"; at-uptime said: $said"
[[ $ran == ran ]] || fail "without time namespaces the command did not run"
[[ $said == "at-uptime: the clocks are the machine's own"*"Operation not permitted)" ]] ||
    fail "without time namespaces at-uptime did not say which clocks: $said"
# Without --or-own-clocks it runs nothing, saying so.
ran=$(PATH=$out/refusing:$PATH "$out/at-uptime" 120 -- echo ran)
[[ $ran == "at-uptime: skipped, no time namespace can be made here:"* ]] ||
    fail "without --or-own-clocks and time namespaces: \"$ran\""
exit $failed
