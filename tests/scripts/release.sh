#!/bin/sh
# scripts/release in a checkout of the test's own, with stand-ins for CMake
# and CPack: it prints the zip that CPack's own variables name; a failed
# configure, build or pack ends it with a failure, packs nothing after a
# failed build, and never prints a zip (not even one left from before),
# nor one that CPack did not make; from any folder.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
checkout scripts/release cmake/zip-name.cmake
cd "$work/checkout" || exit 1
log=$work/log
real_cmake=$(command -v cmake)
# The stand-in CMake configures by writing CPackConfig.cmake as CPack would,
# and runs scripts (-P) with the real CMake.
fake cmake <<EOF2
# The preset names the toolchain: a call without it builds something else.
case " \$* " in
  *" -P "*|*" --preset win32 "*) ;;
  *) echo "not the win32 preset: cmake \$*" >> "$log"; exit 1 ;;
esac
case " \$* " in
  *" -P "*) exec "$real_cmake" "\$@" ;;
  *" --build "*) echo build >> "$log"; [ "\$FAIL" != build ] ;;
  *) echo configure >> "$log"
     mkdir -p build/win32
     printf 'set(CPACK_PACKAGE_DIRECTORY "%s")\nset(CPACK_PACKAGE_FILE_NAME "tornquil-9.99-win32")\n' \
       "\$(pwd)/build/win32" > build/win32/CPackConfig.cmake
     [ "\$FAIL" != configure ] ;;
esac
EOF2
fake cpack <<EOF2
[ "\$*" = "--preset win32" ] || { echo "not the win32 preset: cpack \$*" >> "$log"; exit 1; }
echo pack >> "$log"
[ "\$FAIL" != pack ] || exit 1
[ "\$FAIL" = nozip ] || : > build/win32/tornquil-9.99-win32.zip
EOF2
zip=$work/checkout/build/win32/tornquil-9.99-win32.zip

# row FAIL STATUS STEPS: with FAIL (a step, or none) scripts/release ends
# with STATUS after running exactly STEPS.
row() {
  rm -f "$log" "$zip"
  [ "$1" = none ] || { mkdir -p build/win32; : > "$zip"; }  # an old zip
  # From another folder: the checkout's own build all the same.
  (cd / && FAIL=$1 TORNQUIL_SKIP_INSTALL=1 "$work/checkout/scripts/release") \
    > "$work/out" 2>&1
  status=$?
  ok "$1: exit status $status" test "$status" -eq "$2"
  ok "$1: steps $(tr '\n' ' ' < "$log")" test "$(tr '\n' ' ' < "$log")" = "$3"
  if [ "$2" -eq 0 ]; then
    ok "$1: prints the zip" contains "$work/out" "release: $zip"
  else
    ok "$1: prints no zip" sh -c '! grep -q "^release: /" "$1"' - "$work/out"
  fi
}
row none 0 "configure build pack "
row configure 1 "configure "
row build 1 "configure build "
row pack 1 "configure build pack "
# Not skipped: the install step first.
mkdir -p scripts
printf '#!/bin/sh\necho install >> "%s"\n' "$log" > scripts/install-deps
chmod +x scripts/install-deps
rm -f "$log"
(cd / && env -u TORNQUIL_SKIP_INSTALL FAIL=none "$work/checkout/scripts/release") \
  > "$work/out" 2>&1
ok "not skipped: the install step first: $(tr '\n' ' ' < "$log")" \
  test "$(tr '\n' ' ' < "$log")" = "install configure build pack "
rm scripts/install-deps
# CPack ended well but made no zip: said.
row nozip 1 "configure build pack "
ok "no zip made: said: $(cat "$work/out")" grep -q "CPack made no $zip" "$work/out"
finish
