#!/bin/sh
# scripts/run in a checkout of the test's own, with stand-ins for the build,
# Wine and the program that starts tornquil.exe and reads the clipboard
# (clipview, which writes CR LF as Windows programs do): the exit status is
# tornquil.exe's, its report and the failure reach standard error alone
# (the line and the status standard output), the hint shows when the line
# is the head alone, Wine runs without TMPDIR (Debian 13's aborts with it),
# and no temporary file stays behind, also when the run is ended by a
# signal.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
checkout scripts/run tests/isolate tests/isolate-start tests/isolate-inside \
  tests/isolated.sh
# As a user starts it: isolated by itself, not by this check; on a machine
# whose kernel hands 32-bit code to QEMU, which only namespaces made for
# 32-bit code (tests/isolate --32bit) can reach.
unset TORNQUIL_ISOLATED
TORNQUIL_32BIT=qemu
export TORNQUIL_32BIT
cd "$work/checkout" || exit 1
mkdir -p tests/e2e build/win32 build/run-prefix-win32 "$work/tmp"
: > build/run-prefix-win32/system.reg
fake cmake <<EOF2
echo "cmake \$*" >> "$work/cmake.log"
EOF2
fake wineserver < /dev/null
# The 32-bit route: says it works, then runs the program without a loader;
# outside namespaces made for 32-bit code (TORNQUIL_32BIT empty), it fails
# as Wine's loader does there.
cat > tests/e2e/wine32 <<'EOF2'
#!/bin/sh
if [ -z "${TORNQUIL_32BIT:-}" ]; then
  echo "exec: /usr/lib/wine/wine: Exec format error" >&2
  exit 126
fi
shift
exec sh "$@"
EOF2
chmod +x tests/e2e/wine32
cat > build/win32/clipview.exe <<EOF2
# Debian 13's Wine aborts where TMPDIR is set: the program must not get it.
[ -z "\${TMPDIR+set}" ] || { echo "Wine got TMPDIR=\$TMPDIR" >&2; exit 9; }
case \$CLIPVIEW in
  failing)
    printf 'exit status: 1\r\n'
    printf 'tornquil: cannot open the clipboard (Windows error 5)\r\n' >&2
    exit 1 ;;
  head) printf 'exit status: 0\r\nclipboard: tornquil = \r\n' ;;
  path) printf 'exit status: 0\r\nclipboard: tornquil = C:\\\\READER\\\\ACRORD32.EXE\r\n' ;;
  slow) : > "$work/started"
        while [ ! -e "$work/stop" ]; do sleep 0.1; done ;;
esac
EOF2

# row CLIPVIEW STATUS STREAM:LINE...: scripts/run ends with STATUS and
# prints each LINE on STREAM (out or err) and not on the other.
row() {
  clipview=$1 want=$2
  shift 2
  CLIPVIEW=$clipview TMPDIR=$work/tmp TORNQUIL_SKIP_INSTALL=1 scripts/run \
    > "$work/out" 2> "$work/err"
  status=$?
  ok "$clipview: exit status $status, expected $want" test "$status" -eq "$want"
  for line in "$@"; do
    stream=${line%%:*} line=${line#*:} other=err
    [ "$stream" = out ] || other=out
    ok "$clipview: prints '$line' on standard $stream" \
      contains "$work/$stream" "$line"
    ok "$clipview: not '$line' on standard $other" \
      sh -c '! grep -qxF -- "$1" "$2"' - "$line" "$work/$other"
  done
  cat "$work/err" >> "$work/out"
  hint=$(grep -c '^(no reader is registered' "$work/out")
  ok "$clipview: the hint shown $hint times" \
    test "$hint" -eq "$([ "$clipview" = head ] && echo 1 || echo 0)"
  ok "$clipview: no temporary file left" test -z "$(ls -A "$work/tmp")"
}
row failing 1 "out:exit status: 1" \
  "err:tornquil: cannot open the clipboard (Windows error 5)" \
  "err:run: tornquil.exe did not leave its line (status 1)"
ok "the win32 preset configured, then built: $(cat "$work/cmake.log")" \
  test "$(cat "$work/cmake.log")" = "cmake --preset win32
cmake --build --preset win32"
row head 0 "out:exit status: 0" "out:clipboard: tornquil = "
row path 0 "out:clipboard: tornquil = C:\\READER\\ACRORD32.EXE"
# Started by a relative name from another folder: it finds itself again
# once isolated.
(cd "$work" && CLIPVIEW=path TORNQUIL_SKIP_INSTALL=1 checkout/scripts/run \
   > "$work/out" 2>&1)
ok "from another folder: exit status $?: $(cat "$work/out")" test $? -eq 0
# Not skipped: the install step once, before the run isolates itself.
cat > scripts/install-deps <<EOF2
#!/bin/sh
echo installed >> "$work/installed"
EOF2
chmod +x scripts/install-deps
env -u TORNQUIL_SKIP_INSTALL CLIPVIEW=path scripts/run > "$work/out" 2>&1
ok "the install step run once: $(cat "$work/installed")" \
  test "$(cat "$work/installed")" = installed

# A prefix of another user's: refused before Wine is started. Any user
# can show it: the stand-in id names somebody else as the caller.
fake id <<'EOF2'
[ "$1" = -u ] && echo 4000000 || exec /usr/bin/id "$@"
EOF2
CLIPVIEW=path TMPDIR=$work/tmp TORNQUIL_SKIP_INSTALL=1 scripts/run \
  > "$work/out" 2>&1
status=$?
rm "$work/bin/id"
ok "another user's prefix: exit status $status, not 0" test "$status" -ne 0
ok "another user's prefix: says so" grep -q "belongs to another user" "$work/out"
ok "another user's prefix: the program not started" \
  sh -c '! grep -q "clipboard:" "$1"' - "$work/out"

# Ended by TERM while the program runs.
CLIPVIEW=slow TMPDIR=$work/tmp TORNQUIL_SKIP_INSTALL=1 scripts/run \
  > /dev/null 2>&1 &
pid=$!
for _ in $(seq 300); do [ -e "$work/started" ] && break; sleep 0.1; done
kill -TERM "$pid"
: > "$work/stop"
wait "$pid"
status=$?
ok "ended by TERM: exit status $status, not 0" test "$status" -ne 0
ok "ended by TERM: no temporary file left" test -z "$(ls -A "$work/tmp")"
# Where the kernel runs no 32-bit code and QEMU cannot either: the 64-bit
# build, in a 64-bit prefix that wine64 can run (the stand-in prefix maker
# records what it was asked for, and ends the run there).
mv tests/isolate tests/isolate.real
cat > tests/isolate <<EOF2
#!/bin/sh
[ "\$1" != --how ] || { echo "no 32-bit route here"; exit 1; }
exec "$work/checkout/tests/isolate.real" "\$@"
EOF2
chmod +x tests/isolate
cat > tests/e2e/wine-prefix <<EOF2
#!/bin/sh
echo "\$*" >> "$work/prefix-made"
exit 1
EOF2
chmod +x tests/e2e/wine-prefix
TORNQUIL_SKIP_INSTALL=1 TMPDIR=$work/tmp scripts/run > "$work/out" 2>&1
ok "no 32-bit route: the 64-bit build runs in a 64-bit prefix" \
  contains "$work/prefix-made" \
  "setup $work/checkout/build/run-prefix-win64 win64 /usr/lib/wine/wine64"
ok "no 32-bit route: says so" grep -q "running the 64-bit build" "$work/out"

finish
