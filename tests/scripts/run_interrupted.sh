#!/bin/sh
# run_interrupted.sh BUILD
# scripts/run with the real Wine and the program already built in BUILD
# (the win32 build), in a checkout of the test's own, ended by TERM:
# - while it makes its Wine prefix: it ends at once with a failure, and
#   leaves no Wine program or wineserver, nothing in /tmp, and no
#   half-made prefix in the prefix's place; the next run makes it whole;
# - while the program runs (a stand-in that waits, in a prefix made whole):
#   it ends at once with a failure, leaves no Wine program or wineserver
#   and nothing in /tmp, and keeps the prefix.
# This check runs in a PID namespace of its own: every process it lists is
# of this check, whatever its name.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
build=$1
checkout scripts/run tests/isolate tests/isolate-start tests/isolate-inside \
  tests/isolated.sh tests/e2e/wine32 tests/e2e/wine-prefix \
  tests/e2e/wine-run
cd "$work/checkout" || exit 1
mkdir -p build
ln -s "$build" build/win32
fake cmake < /dev/null  # built already
prefix=$work/checkout/build/run-prefix-win32
tmp_before=$(ls -A /tmp)


# As a user starts it: isolated by itself, not by this check; its prefix
# made by wineboot, over no template, even where the tests have one.
env -u TORNQUIL_ISOLATED TORNQUIL_SKIP_INSTALL=1 scripts/run \
  > "$work/out" 2>&1 &
pid=$!
# Once Wine is at work in the new prefix.
for _ in $(seq 600); do [ -e "$prefix.new/drive_c" ] && break; sleep 0.1; done
ok "the prefix is under way" test -e "$prefix.new/drive_c"
end_run TERM "$pid" "while it made its prefix" 30
ok "no half-made prefix in the prefix's place" test ! -e "$prefix"
[ "$failed" -eq 0 ] || cat "$work/out"

# In tornquil.exe's place a stand-in that waits ten minutes; the prefix is
# made whole first, by this run.
rm build/win32
mkdir build/win32
cp "$build/clipview.exe" build/win32/
cp "$build/e2e_standin.exe" build/win32/tornquil.exe
printf 'sleep 600000\nexit 0\n' > build/win32/standin.txt
env -u TORNQUIL_ISOLATED TORNQUIL_SKIP_INSTALL=1 scripts/run > "$work/out" 2>&1 &
pid=$!
for _ in $(seq 1200); do
  left | grep -q ':tornquil.exe' && break
  sleep 0.1
done
ok "the program is under way:$(left)" eval 'left | grep -q ":tornquil.exe"'
end_run TERM "$pid" "while the program ran" 30
ok "the prefix, made whole, kept" test -f "$prefix/system.reg"
[ "$failed" -eq 0 ] || cat "$work/out"
finish
