#!/bin/sh
# scripts/test over a stand-in CMake and CTest that fail where told: every
# preset runs even after one failed, the summary names each outcome, and
# the exit status is 0 only when every preset configured, built and passed;
# the figures and notes that the tests printed are shown; the tests of a
# preset run side by side, one more than the cores; a failed install step
# ends it before anything is built.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
checkout scripts/test
# fails STEP PRESET: whether the row makes STEP of PRESET fail.
fake cmake <<'EOF2'
preset=$(echo "$*" | sed -n 's/.*--preset \([^ ]*\).*/\1/p')
case " $* " in *" --build "*) step=build ;; *) step=configure ;; esac
[ "$FAIL" != "$step $preset" ]
EOF2
# The stand-in CTest leaves a log with a figure, a note and another line,
# as ctest does, in the preset's build folder.
fake ctest <<EOF2
echo "\$*" >> "$work/ctest-calls"
EOF2
cat >> "$work/bin/ctest" <<'EOF2'
mkdir -p "build/$2/Testing/Temporary"
printf 'figures: %s counted\nnote: %s noted\nsomething else\n' "$2" "$2" \
  > "build/$2/Testing/Temporary/LastTest.log"
[ "$FAIL" != "test $2" ]
EOF2

# row FAIL STATUS OUTCOME: with FAIL (a step and a preset, or none),
# scripts/test ends with STATUS and its summary has OUTCOME for that
# preset, "passed" for every other.
row() {
  out=$work/out
  FAIL=$1 TORNQUIL_SKIP_INSTALL=1 "$work/checkout/scripts/test" \
    > "$out" 2>&1
  status=$?
  ok "$1: exit status $status, expected $2" test "$status" -eq "$2"
  ok "$1: the summary last, under its heading" \
    test "$(sed -n '/^=== summary$/,$p' "$out" | wc -l)" -eq 6
  for preset in host host-sanitize fuzz win32 win64; do
    want=passed
    [ "${1#* }" = "$preset" ] && want=$3
    ok "$1: $preset $want" contains "$out" "$(printf '%-14s %s' "$preset" "$want")"
    ok "$1: $preset's heading" contains "$out" "=== $preset"
    case $want in
      passed|"tests failed")
        for line in "figures: $preset counted" "note: $preset noted"; do
          ok "$1: $preset shows '$line'" contains "$out" "$line"
        done ;;
    esac
  done
}
# A machine of seven cores.
fake nproc <<'EOF2'
echo 7
EOF2
row "none" 0 passed
for preset in host host-sanitize fuzz win32 win64; do
  ok "ctest for $preset runs 8 at a time" \
    contains "$work/ctest-calls" "--preset $preset -j 8"
done
row "configure win32" 1 "configuring failed"
row "build host" 1 "building failed"
row "test fuzz" 1 "tests failed"
row "build win64" 1 "building failed"

# The install step failed: nothing is built or tested on what it left.
cat > "$work/checkout/scripts/install-deps" <<'EOF2'
#!/bin/sh
echo "install-deps: apt-get failed" >&2
exit 100
EOF2
chmod +x "$work/checkout/scripts/install-deps"
rm -f "$work/ctest-calls"
# Whatever the caller has set: this row is about the install step.
env -u TORNQUIL_SKIP_INSTALL FAIL=none "$work/checkout/scripts/test" \
  > "$work/out" 2>&1
status=$?
ok "install-deps failed: exit status $status, not 1" test "$status" -eq 1
ok "install-deps failed: its reason shown" \
  contains "$work/out" "install-deps: apt-get failed"
ok "install-deps failed: no test ran" test ! -e "$work/ctest-calls"
finish
