#!/bin/sh
# tests/e2e/wine32 on a machine whose kernel runs no 32-bit code: Wine's
# loader fails there (here a stand-in bound over it, in this check's own
# namespaces), so a command started from outside any namespace runs in
# namespaces of its own made for 32-bit code, and the Wine server it left
# is asked to end as the command ends, writing the prefix's registry out
# (a "reg add" kept); the command's status is wine32's. Inside such
# namespaces already, the command runs as it is.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
loader=/usr/lib/wine/wine
[ -f "$loader" ] || skip "Wine's 32-bit loader $loader is not installed"
printf '#!/bin/sh\necho "exec: %s: Exec format error" >&2\nexit 126\n' \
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
finish
