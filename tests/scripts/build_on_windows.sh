#!/bin/sh
# scripts/build-on-windows in a checkout of the test's own, with stand-ins
# for MSYS2's GCC, CMake and Ninja: it builds only in the MINGW32 shell
# (another shell's GCC makes another image), refusing every other before
# anything runs; it prints the compiler's version first, then configures
# for Ninja (CMake on Windows would otherwise pick another generator, and
# with it another compiler) and builds into the folder named.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
checkout scripts/build-on-windows
cd "$work/checkout" || exit 1
log=$work/log
fake g++ <<EOF2
echo "g++ \$*" >> "$log"
echo "g++.exe (Rev1, Built by MSYS2 project) 16.1.0"
EOF2
fake cmake <<EOF2
echo "cmake \$*" >> "$log"
[ "\$1" != -S ] || echo "configured in \$PWD, PATH \$PATH" >> "$work/where"
[ "\$1" != --version ] || echo "cmake version 4.2.0"
EOF2
fake ninja < /dev/null

for shell in '' MSYS MINGW64 UCRT64 CLANG32 CLANG64 mingw32; do
  : > "$log"
  MSYSTEM=$shell scripts/build-on-windows > "$work/out" 2>&1
  status=$?
  ok "MSYSTEM '$shell': refused, exit status $status, not 2" test "$status" -eq 2
  ok "MSYSTEM '$shell': says which shell: $(cat "$work/out")" \
    grep -q "MINGW32 shell, not '${shell:-none}'" "$work/out"
  ok "MSYSTEM '$shell': nothing run: $(cat "$log")" test ! -s "$log"
done

: > "$log"
MSYSTEM=MINGW32 scripts/build-on-windows "out dir" > "$work/out" 2>&1
status=$?
ok "MINGW32: exit status $status, not 0" test "$status" -eq 0
ok "MINGW32: the compiler's version first: $(head -n 1 "$work/out")" \
  test "$(head -n 1 "$work/out")" = "g++.exe (Rev1, Built by MSYS2 project) 16.1.0"
ok "MINGW32: configured for Ninja, then built: $(cat "$log")" \
  test "$(grep -v -e --version "$log")" = "cmake -S . -B out dir -G Ninja
cmake --build out dir"
# Started from another folder: the checkout is configured all the same;
# UCRT64's tools come after MINGW32's own.
rm -f "$work/where"
(cd "$work" && MSYSTEM=MINGW32 checkout/scripts/build-on-windows > /dev/null 2>&1)
ok "from another folder: configured in the checkout: $(cat "$work/where")" \
  grep -q "^configured in $work/checkout, " "$work/where"
ok "UCRT64's tools last on PATH: $(cat "$work/where")" \
  grep -q "^configured in .*, PATH $work/bin:.*:/ucrt64/bin$" "$work/where"
# A tool missing (no other on PATH): refused, naming it, nothing run.
mkdir "$work/tools"
for tool in dirname head; do ln -s "$(command -v "$tool")" "$work/tools/"; done
mv "$work/bin/ninja" "$work/ninja"
: > "$log"
MSYSTEM=MINGW32 PATH="$work/bin:$work/tools" /bin/sh scripts/build-on-windows \
  > "$work/out" 2>&1
status=$?
mv "$work/ninja" "$work/bin/ninja"
ok "no ninja: refused, exit status $status, not 2" test "$status" -eq 2
ok "no ninja: says so: $(cat "$work/out")" grep -q "^build-on-windows: no ninja;" "$work/out"
ok "no ninja: nothing run: $(cat "$log")" test ! -s "$log"
finish
