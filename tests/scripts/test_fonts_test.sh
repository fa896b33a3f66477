#!/usr/bin/env bash
# The tests' font configuration (cmake/TestFonts.cmake) keeps its cache where another user cannot
# open it: fontconfig write-locks a cache file it renews and waits for the lock, so a user who
# could hold a read lock on one would stall the tests' fonts. Once fc-list has read the fonts
# under that configuration (the cache then holds at least one file), the other user (nobody)
# opens none of the cache's files, and so locks none; the user's own fc-list still reads them all.
# As root, to play the other user (skipped, saying so, without it).
#   test_fonts_test.sh BUILD
set -uo pipefail
build=$1
if (($(id -u) != 0)); then
    echo "SKIPPED: playing another user (nobody) needs root" >&2
    exit 77
fi
export FONTCONFIG_FILE=$build/test-fonts/fonts.conf
cache=$build/test-fonts/cache
families=$(fc-list : family | sort -u | wc -l)
((families > 0)) || { echo "FAILED: fc-list found no font under $FONTCONFIG_FILE" >&2 && exit 1; }
mapfile -t files < <(find "$cache" -type f)
((${#files[@]} > 0)) || { echo "FAILED: fontconfig left no cache in $cache" >&2 && exit 1; }
# The other user reaches the fonts beside the cache, as a build that others may read lets them;
# a build they cannot reach shows nothing.
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
if ! as_nobody test -r "$build/test-fonts/files"; then
    echo "SKIPPED: the other user cannot reach this build's test fonts" >&2
    exit 77
fi
# The other user tries a shared lock on every cache file, without waiting; it counts the ones it
# got.
locked=$(as_nobody bash -c '
    locked=0
    for file; do flock -s -n "$file" true 2>/dev/null && locked=$((locked + 1)); done
    echo "$locked"' nobody "${files[@]}")
echo "${#files[@]} cache files, $families font families; the other user locked $locked of them"
if ((locked != 0)); then
    echo "FAILED: another user could open and lock $locked of the tests' font cache files" >&2
    exit 1
fi
