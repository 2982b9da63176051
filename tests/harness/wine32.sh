#!/bin/sh
# tests/e2e/wine32 on a machine whose kernel runs no 32-bit code: Wine's
# loader fails there (here a stand-in bound over it, in this check's own
# namespaces), so a command started from outside any namespace runs in
# namespaces of its own made for 32-bit code, and the Wine server it left
# is asked to end as the command ends, writing the prefix's registry out
# (a "reg add" kept); the command's status is wine32's. Inside such
# namespaces already, the command runs as it is. tests/isolate --32bit,
# started afresh there, hands 32-bit programs to QEMU by an entry of its
# namespaces' own; isolate --how says so, or that QEMU's emulator or
# Wine's loader is missing.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
loader=/usr/lib/wine/wine
[ -f "$loader" ] || skip "Wine's 32-bit loader $loader is not installed"
# It runs only in namespaces made for 32-bit code through QEMU.
printf '#!/bin/sh\n[ "$TORNQUIL_32BIT $1" != "qemu --version" ] || exit 0\necho "exec: %s: Exec format error" >&2\nexit 126\n' \
  "$loader" > "$work/loader"
chmod +x "$work/loader"
mount --bind "$work/loader" "$loader" ||
  skip "a stand-in cannot be bound over $loader here"
log=$work/log
fake wineserver <<EOF2
echo "wineserver \$* \$WINEPREFIX \$(readlink /proc/self/ns/mnt)" >> "$log"
EOF2
# The command: says where it ran, ends with 3.
cat > "$work/command" <<EOF2
#!/bin/sh
echo "command \$WINEPREFIX \$(readlink /proc/self/ns/mnt)" >> "$log"
exit 3
EOF2
chmod +x "$work/command"

env -u TORNQUIL_ISOLATED WINEPREFIX=$work/prefix \
  "$here/tests/e2e/wine32" "$work/command" > "$work/out" 2>&1
status=$?
ok "outside: the command's status, $status: $(cat "$work/out")" test "$status" -eq 3
ok "outside: in namespaces of its own: $(cat "$log")" \
  sh -c '! grep -q "^command .* $(readlink /proc/self/ns/mnt)$" "$1"' - "$log"
env -u TORNQUIL_ISOLATED "$here/tests/e2e/wine32" true
ok "outside: a command that succeeds: status $?" test $? -eq 0
ok "outside: the server asked to end after the command, there" \
  test "$(sed -n 's/^command \(.*\)/wineserver -k \1/p' "$log")" = \
       "$(sed -n 2p "$log")"

: > "$log"
WINEPREFIX=$work/prefix "$here/tests/e2e/wine32" "$work/command" \
  > "$work/out" 2>&1
status=$?
ok "inside: the command's status, $status" test "$status" -eq 3
ok "inside: run as it is, the server left to the namespaces: $(cat "$log")" \
  test "$(cat "$log")" = "command $work/prefix $(readlink /proc/self/ns/mnt)"
: > "$log"
WINEPREFIX=$work/prefix "$here/tests/e2e/wine32" sh -c 'echo once >> "$1"' - "$log"
ok "inside: a command that succeeds, run once: $(cat "$log")" \
  test "$(cat "$log")" = once

# The QEMU route, where this kernel gives a user namespace a binfmt_misc
# instance of its own (Linux 6.7 and later).
unshare --user --map-root-user --mount \
  sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' \
  > /dev/null 2>&1 ||
  skip_allowed "this kernel gives a user namespace no binfmt_misc of its own"
env -u TORNQUIL_ISOLATED -u TORNQUIL_32BIT "$here/tests/isolate" --32bit \
  sh -c 'echo "route $TORNQUIL_32BIT"; cat /proc/sys/fs/binfmt_misc/qemu-i386' \
  > "$work/out" 2>&1
ok "afresh: the route is QEMU's: $(cat "$work/out")" contains "$work/out" "route qemu"
ok "afresh: QEMU's entry, in the namespaces' own binfmt_misc" \
  contains "$work/out" enabled
# How 32-bit code runs, as isolate says it afresh: through QEMU; where
# QEMU's emulator is not there, or Wine's loader, it says so and fails.
how() {
  env -u TORNQUIL_ISOLATED -u TORNQUIL_32BIT "$here/tests/isolate" --how \
    > "$work/out" 2>&1
}
how
ok "afresh: --how, status $?: $(cat "$work/out")" test $? -eq 0
ok "afresh: --how says QEMU" grep -q '^32-bit Wine runs through qemu-i386 ' "$work/out"
printf 'not a program\n' > "$work/nothing"
qemu=$(command -v qemu-i386)
mount --bind "$work/nothing" "$qemu" && how
ok "no qemu-i386: --how fails, status $?" test $? -eq 1
ok "no qemu-i386: says so: $(cat "$work/out")" contains "$work/out" \
  "this kernel runs no 32-bit code, and qemu-i386 is not installed"
umount "$qemu"
# A kernel that gives these namespaces no binfmt_misc of their own (a
# stand-in mount that refuses it): said, with what refused it.
fake mount <<'EOF2'
case $* in *binfmt_misc*) echo "mount: binfmt_misc: permission denied" >&2; exit 32 ;; esac
exec /usr/bin/mount "$@"
EOF2
how
ok "no binfmt_misc: --how fails, status $?" test $? -eq 1
ok "no binfmt_misc: says so: $(cat "$work/out")" \
  grep -q '^this kernel runs no 32-bit code, and .*mount: binfmt_misc: permission denied' "$work/out"
rm "$work/bin/mount"
# A loader that fails through QEMU too: said.
printf '#!/bin/sh\nexit 126\n' > "$work/loader"
how
ok "no loader that starts: --how fails, status $?" test $? -eq 1
ok "no loader that starts: says so: $(cat "$work/out")" grep -q \
  "^this kernel runs no 32-bit code, and Wine's 32-bit loader does not start through QEMU" \
  "$work/out"
mount --bind "$work/nothing" "$loader" && how
ok "no loader: --how fails, status $?" test $? -eq 1
ok "no loader: says so: $(cat "$work/out")" contains "$work/out" \
  "Wine's 32-bit loader $loader is not installed"
finish
