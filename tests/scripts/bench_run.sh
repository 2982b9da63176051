#!/bin/sh
# bench/run in a checkout of the test's own, with stand-ins for the build,
# the timer and Wine: it makes its prefix of the layout that the machine's
# Wine can run (64-bit where the kernel runs no 32-bit code), and, ended by
# TERM while it times, ends at once with a failure, its timer ended; its
# prefix is in its own /tmp, which goes with it.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
checkout bench/run bench/reader-path.cmd tests/isolate tests/isolate-start \
  tests/isolate-inside tests/isolated.sh
cd "$work/checkout" || exit 1
log=$work/log
: > "$log"
mkdir -p tests/e2e bench
fake cmake <<EOF2
echo "cmake \$*" >> "$work/cmake.log"
EOF2
# The install step: recorded, where it is not skipped.
mkdir -p scripts
cat > scripts/install-deps <<EOF2
#!/bin/sh
echo installed >> "$work/installed"
EOF2
chmod +x scripts/install-deps
# The timer: says it started, and runs until it is ended; or, where
# $work/medians is there, prints those medians and ends.
fake c++ <<EOF2
out=\$(echo "\$*" | sed -n 's/.*-o \([^ ]*\).*/\1/p')
printf '#!/bin/sh\necho "\$1" > "$work/runs"\n[ ! -f "$work/medians" ] || exec cat "$work/medians"\necho started > "$work/timer"\nexec sleep 601\n' > "\$out"
chmod +x "\$out"
EOF2
mkdir -p build/win32 build/win64
for build in win32 win64; do
  printf 'MZ' > "build/$build/tornquil.exe"
  printf 'MZ floor' > "build/$build/floor.exe"
done
cat > tests/e2e/wine-prefix <<EOF2
#!/bin/sh
echo "\$*" >> "$log"
mkdir -p "\$2/drive_c"
EOF2
# Wine: the reader found by both ways of finding it; where $work/wine says
# "failing", tornquil.exe fails, and where "disagreeing", the batch file
# finds another reader.
cat > tests/e2e/wine-run <<EOF2
#!/bin/sh
# Wine in the benchmark's own prefix, never the user's.
echo "\$WINEPREFIX" >> "$work/prefixes"
# Debian 13's Wine aborts where TMPDIR is set.
[ -z "\${TMPDIR+set}" ] || { echo "Wine got TMPDIR=\$TMPDIR" >&2; exit 9; }
said=\$(cat "$work/wine" 2> /dev/null)
case "\$*" in
  *"clipview.exe --after floor.exe"*)
    if [ "\$said" = "floor failing" ]; then
      printf 'exit status: 1\r\nclipboard is empty\r\n'
    else
      printf 'exit status: 0\r\nclipboard: \r\n'
    fi ;;
  *clipview.exe*)
    if [ "\$said" = failing ]; then
      printf 'exit status: 1\r\nclipboard: (no text)\r\n'
    elif [ "\$said" = "no reader" ] ||
         [ ! -f "\$WINEPREFIX/drive_c/Program Files/Adobe/Acrobat 4.0/Reader/AcroRd32.exe" ]; then
      printf 'exit status: 0\r\nclipboard: tornquil = \r\n'
    else
      printf 'exit status: 0\r\nclipboard: tornquil = C:\\\\READER\r\n'
    fi ;;
  *cmd.exe*)
    [ "\$said" = "no reader" ] && printf 'tornquil = \r\n' && exit
    [ "\$said" = disagreeing ] && printf 'tornquil = C:\\\\OTHER\r\n' ||
      printf 'tornquil = C:\\\\READER\r\n' ;;
esac
EOF2
chmod +x tests/e2e/wine-prefix tests/e2e/wine-run

# As a user starts it: isolated by itself, not by this check.
env -u TORNQUIL_ISOLATED TORNQUIL_SKIP_INSTALL=1 bench/run 3 > "$work/out" 2>&1 &
bench=$!
for _ in $(seq 100); do [ -s "$work/timer" ] && break; sleep 0.1; done
ok "the timer started" test -s "$work/timer"
[ -s "$work/timer" ] || { cat "$work/out"; finish; }
kill -TERM "$bench"
# Bounded: a run that waits on (for its timer, say) fails here, not hangs.
for _ in $(seq 100); do kill -0 "$bench" 2> /dev/null || break; sleep 0.1; done
ok "ended by TERM: within 10 s" sh -c '! kill -0 "$1" 2> /dev/null' - "$bench"
kill -KILL "$bench" 2> /dev/null
wait "$bench"
status=$?
ok "ended by TERM: exit status $status, not 0" test "$status" -ne 0
# This check's own PID namespace holds the run's.
ok "ended by TERM: the timer ended too" sh -c '! pgrep -f "[s]leep 601"'
if "$here/tests/isolate" --how | grep -q natively; then
  layout="win32 /usr/lib/wine/wine"
else
  layout="win64 /usr/lib/wine/wine64"
fi
# The figures: each ratio as its line names it.
printf 'tornquil.exe 0.40\nfloor.exe 0.20\nreader-path.cmd 1.00\n' > "$work/medians"
mkdir "$work/tmp"
env -u TORNQUIL_ISOLATED TORNQUIL_SKIP_INSTALL=1 TMPDIR=$work/tmp bench/run 3 \
  > "$work/out" 2>&1
status=$?
ok "timed, with TMPDIR set: exit status $status, not 0: $(cat "$work/out")" test "$status" -eq 0
ok "timed: the runs asked for: $(cat "$work/runs")" test "$(cat "$work/runs")" = 3
for line in "tornquil.exe / floor.exe, median wall:      2.00" \
    "reader-path.cmd / tornquil.exe, median wall: 2.50" \
    "reader-path.cmd / floor.exe, median wall:    5.00"; do
  ok "timed: $line" grep -qF "$line (" "$work/out"
done
# tornquil.exe failing, or the two finding different readers: nothing is
# timed, and what was seen is said.
# Each row: what Wine does, and the two lines that say so (what was seen,
# and why nothing is timed).
while IFS='|' read -r wine seen why; do
  echo "$wine" > "$work/wine"
  rm -f "$work/runs"
  env -u TORNQUIL_ISOLATED TORNQUIL_SKIP_INSTALL=1 bench/run 3 > "$work/out" 2>&1
  status=$?
  ok "$wine: exit status $status, not 1" test "$status" -eq 1
  ok "$wine: nothing timed" test ! -e "$work/runs"
  ok "$wine: said, and why nothing is timed: $(cat "$work/out")" \
    sh -c 'grep -qxF -- "$2" "$1" && grep -qF -- "$3" "$1"' - "$work/out" "$seen" "$why"
done <<'EOF2'
failing|clipboard: (no text)|tornquil.exe failed; not timing it
disagreeing|reader-path.cmd said: tornquil = C:\OTHER|the two disagree; not timing them
floor failing|clipboard is empty|floor.exe did not leave the empty line
no reader|bench: tornquil.exe found no reader (tornquil = ); not timing it|found no reader
EOF2
rm "$work/wine"
ok "Wine only in the benchmark's own prefix: $(sort -u "$work/prefixes" | tr '\n' ' ')" \
  test "$(sort -u "$work/prefixes")" = /tmp/bench-prefix
# The builds it times, by their presets: win32, and win64 where 32-bit code
# runs through QEMU.
want="cmake --preset win32
cmake --build --preset win32"
if [ "$layout" != "win32 /usr/lib/wine/wine" ]; then
  want="$want
cmake --preset win64
cmake --build --preset win64"
fi
: > "$work/cmake.log"
env -u TORNQUIL_ISOLATED TORNQUIL_SKIP_INSTALL=1 bench/run 3 > /dev/null 2>&1
ok "the builds by their presets: $(cat "$work/cmake.log")" \
  test "$(cat "$work/cmake.log")" = "$want"
# Not skipped: the install step first.
env -u TORNQUIL_ISOLATED -u TORNQUIL_SKIP_INSTALL bench/run 3 > /dev/null 2>&1
ok "the install step run first" test "$(cat "$work/installed")" = installed
# Where 32-bit code runs through QEMU: the 64-bit build, said, in a 64-bit
# prefix.
: > "$work/cmake.log" && : > "$log"
env -u TORNQUIL_ISOLATED TORNQUIL_SKIP_INSTALL=1 TORNQUIL_32BIT=qemu bench/run 3 \
  > "$work/out" 2>&1
ok "through QEMU: said: $(head -n 1 "$work/out")" \
  grep -q '^note: this kernel runs no 32-bit code' "$work/out"
ok "through QEMU: the 64-bit build: $(cat "$work/cmake.log")" \
  test "$(cat "$work/cmake.log")" = "cmake --preset win32
cmake --build --preset win32
cmake --preset win64
cmake --build --preset win64"
ok "through QEMU: a 64-bit prefix: $(cat "$log")" \
  contains "$log" "setup /tmp/bench-prefix win64 /usr/lib/wine/wine64"
# Without RUNS: 20 runs, said and given to the timer.
env -u TORNQUIL_ISOLATED TORNQUIL_SKIP_INSTALL=1 bench/run > "$work/out" 2>&1
ok "no RUNS: exit status $?" test $? -eq 0
ok "no RUNS: 20 said: $(cat "$work/out")" \
  grep -q '^20 runs each after one warm-up' "$work/out"
ok "no RUNS: 20 timed: $(cat "$work/runs")" test "$(cat "$work/runs")" = 20
ok "the prefix made in the run's own /tmp, for the layout that Wine runs natively here ($layout): $(cat "$log")" \
  contains "$log" "setup /tmp/bench-prefix $layout"
finish
