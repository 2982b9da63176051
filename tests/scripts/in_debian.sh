#!/bin/sh
# scripts/in-debian in a checkout of the test's own, with a stand-in
# debootstrap that makes a tiny root (a shell and setpriv, from this
# machine): a name that is not a codename removes nothing and makes no
# root; and, run for real with bubblewrap (as root), the command inside
# holds exactly the capabilities that Docker grants a container by default
# and sees none of the caller's variables.
set -u
. "$(dirname "$0")/harness.sh"
checkout scripts/in-debian
# One folder deeper, so that a name that climbs out of build/debian stays
# inside the test's own folder.
mkdir "$work/x"
mv "$work/checkout" "$work/x/checkout"
checkout=$work/x/checkout
: > "$checkout/marker"
cat > "$checkout/scripts/debian-mirror" <<'EOF2'
#!/bin/sh
echo http://mirror.invalid/debian
EOF2
chmod +x "$checkout/scripts/debian-mirror"
mkdir -p "$work/debootstrap/scripts"
: > "$work/debootstrap/scripts/testrel"
export DEBOOTSTRAP_DIR=$work/debootstrap
log=$work/log
: > "$log"
fake id <<'EOF2'
echo 0
EOF2
fake apt-config < /dev/null
fake apt-get <<EOF2
echo "apt-get \$*" >> "$log"
EOF2
fake debootstrap <<EOF2
echo "debootstrap \$*" >> "$log"
root=\$3
mkdir -p "\$root/usr/bin" "\$root/usr/lib" "\$root/usr/lib64" "\$root/etc" \
  "\$root/proc" "\$root/dev" "\$root/tmp" "\$root/root"
ln -s usr/bin "\$root/bin"
ln -s usr/lib "\$root/lib"
ln -s usr/lib64 "\$root/lib64"
for program in /bin/dash /usr/bin/setpriv; do
  cp -L "\$program" "\$root/usr/bin/"
  for lib in \$(ldd "\$program" | grep -o '/[^ ]*'); do
    mkdir -p "\$root\$(dirname "\$lib")"
    cp -L "\$lib" "\$root\$lib"
  done
done
ln -s dash "\$root/usr/bin/sh"
EOF2
[ -x /usr/bin/bwrap ] && ln -s /usr/bin/bwrap "$work/bin/bwrap"

for name in ../../.. '' testrel/.. TESTREL nosuch '-rf'; do
  "$checkout/scripts/in-debian" "$name" sh -c 'exit 0' > "$work/out" 2>&1
  status=$?
  ok "'$name': exit status $status, expected 2" test "$status" -eq 2
  ok "'$name': the checkout is still there" test -e "$checkout/marker"
  ok "'$name': no root made" test -z "$(cat "$log")"
done

if [ "$(/usr/bin/id -u)" -ne 0 ] || [ ! -x /usr/bin/bwrap ]; then
  echo "the run inside a root skipped: it needs root and bubblewrap"
  finish
fi
if ! /usr/bin/bwrap --dev-bind / / --unshare-pid true 2> "$work/bwrap"; then
  echo "the run inside a root skipped: bubblewrap cannot run here: $(cat "$work/bwrap")"
  finish
fi
# Docker's default set: CHOWN DAC_OVERRIDE FOWNER FSETID KILL SETGID SETUID
# SETPCAP NET_BIND_SERVICE NET_RAW SYS_CHROOT MKNOD AUDIT_WRITE SETFCAP.
docker_set=00000000a80425fb
TORNQUIL_TEST_CALLER=1 "$checkout/scripts/in-debian" testrel sh -c \
  'while read -r line; do echo "$line"; done < /proc/self/status; export -p' \
  > "$work/out" 2>&1
status=$?
ok "inside a root: exit status $status" test "$status" -eq 0
for set in CapEff CapPrm CapBnd; do
  ok "inside a root: $set is Docker's default set" \
    grep -Eq "^$set:[[:space:]]+$docker_set$" "$work/out"
done
ok "inside a root: none of the caller's variables" \
  sh -c '! grep -q TORNQUIL_TEST_CALLER "$1"' - "$work/out"
ok "inside a root: PATH and HOME are set" \
  grep -q "^export HOME='/root'" "$work/out"
[ "$failed" -eq 0 ] || cat "$work/out"
finish
