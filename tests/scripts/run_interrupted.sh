#!/bin/sh
# run_interrupted.sh BUILD
# scripts/run with the real Wine and the program already built in BUILD
# (the win32 build), in a checkout of the test's own, ended by TERM:
# - while it makes its Wine prefix: it ends at once with a failure, and
#   leaves no temporary file, no half-made prefix, no Wine program or
#   wineserver of that prefix and none of Wine's own folders for it;
# - while the program runs (a stand-in that waits, in a prefix made whole):
#   it ends at once with a failure, leaves no temporary file and no Wine
#   program or wineserver of the prefix, and keeps the prefix.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
build=$1
checkout scripts/run tests/e2e/wine32 tests/e2e/wine-prefix tests/e2e/wine-run
cd "$work/checkout" || exit 1
mkdir -p build "$work/tmp"
ln -s "$build" build/win32
fake cmake < /dev/null  # built already
prefix=$work/checkout/build/run-prefix-win32

# The programs of the prefix that still run, as " PID:NAME".
programs() {
  for proc in /proc/[0-9]*; do
    grep -qzxF "WINEPREFIX=$prefix" "$proc/environ" 2>/dev/null &&
      printf ' %s:%s' "${proc#/proc/}" "$(cat "$proc/comm" 2>/dev/null)"
  done
}
# end_run WHEN TMP: sends TERM to scripts/run ($pid, its TMPDIR TMP); it
# ends at once with a failure, and leaves no temporary file and no program
# of the prefix.
end_run() {
  kill -TERM "$pid"
  began=$(date +%s)
  wait "$pid"
  status=$?
  ok "ended by TERM $1: status $status, not 0" test "$status" -ne 0
  ok "ended by TERM $1: at once" test $(($(date +%s) - began)) -lt 30
  ok "$1: no temporary file left: $(cd "$2" && find . | tr "\n" " ")" \
    test -z "$(ls -A "$2")"
  running=$(programs)
  ok "$1: no program of the prefix still runs:$running" test -z "$running"
}

# The first prefix made by wineboot, not copied, so that there is time to
# end the run while it is made.
env -u TORNQUIL_PREFIX_TEMPLATE TORNQUIL_SKIP_INSTALL=1 TMPDIR=$work/tmp \
  scripts/run > "$work/out" 2>&1 &
pid=$!
# Once Wine is at work in the new prefix (its system registry begun).
for _ in $(seq 600); do [ -e "$prefix/drive_c" ] && break; sleep 0.1; done
ok "the prefix is under way" test -e "$prefix/drive_c"
id=server-$(stat -c %D "$prefix")-$(printf '%x' "$(stat -c %i "$prefix")")
end_run "while it made its prefix" "$work/tmp"
ok "the half-made prefix taken away" test ! -e "$prefix"
left=$(ls -d /tmp/wine-*/"$id" "/tmp/.wine-$(id -u)/$id" 2>/dev/null)
ok "none of Wine's folders for the prefix left: $left" test -z "$left"
[ "$failed" -eq 0 ] || cat "$work/out"

# In tornquil.exe's place a stand-in that waits ten minutes; the prefix, a
# copy of the build's template where there is one, is made whole first.
rm build/win32
mkdir build/win32 "$work/tmp2"
cp "$build/clipview.exe" build/win32/
cp "$build/e2e_standin.exe" build/win32/tornquil.exe
printf 'sleep 600000\nexit 0\n' > build/win32/standin.txt
TORNQUIL_SKIP_INSTALL=1 \
  TMPDIR=$work/tmp2 scripts/run > "$work/out" 2>&1 &
pid=$!
for _ in $(seq 600); do
  programs | grep -q ':tornquil.exe' && break
  sleep 0.1
done
ok "the program is under way:$(programs)" eval 'programs | grep -q ":tornquil.exe"'
end_run "while the program ran" "$work/tmp2"
ok "the prefix, made whole, kept" test -f "$prefix/system.reg"
[ "$failed" -eq 0 ] || cat "$work/out"
finish
