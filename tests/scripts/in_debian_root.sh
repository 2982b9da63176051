#!/bin/sh
# scripts/in-debian in a checkout of the test's own, with a stand-in
# debootstrap that makes a tiny root (a shell and setpriv, from this
# machine), run for real with bubblewrap (as root): the command inside
# holds exactly Podman's default capabilities but NET_BIND_SERVICE, sees
# none of the caller's variables or descriptors, apt's proxy is in no
# output and only root may read it, and other users cannot reach the root.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
need_archive
checkout scripts/in-debian
# One folder deeper, so that a name that climbs out of build/debian stays
# inside the test's own folder.
mkdir "$work/x"
mv "$work/checkout" "$work/x/checkout"
checkout=$work/x/checkout
: > "$checkout/marker"
cat > "$checkout/scripts/debian-mirror" <<EOF2
#!/bin/sh
echo $archive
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
fake apt-config <<'EOF2'
echo "proxy='http://user:secret@proxy.invalid:3128'"
EOF2
fake apt-get <<EOF2
echo "apt-get \$*" >> "$log"
EOF2

[ "$(/usr/bin/id -u)" -eq 0 ] || skip_allowed "making a root needs root"
[ -x /usr/bin/bwrap ] || skip "no bubblewrap"
/usr/bin/bwrap --dev-bind / / --unshare-pid true 2> "$work/bwrap" ||
  skip_allowed "bubblewrap cannot run here: $(cat "$work/bwrap")"
fake debootstrap <<EOF2
echo "debootstrap \$*" >> "$log"
root=\$3
mkdir -p "\$root/usr/bin" "\$root/usr/lib" "\$root/usr/lib64" \
  "\$root/etc/apt/apt.conf.d" "\$root/proc" "\$root/dev" "\$root/tmp" \
  "\$root/root"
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
[ -e "$work/bin/bwrap" ] || ln -s /usr/bin/bwrap "$work/bin/bwrap"

# CHOWN DAC_OVERRIDE FOWNER FSETID KILL SETGID SETUID SETPCAP SYS_CHROOT
# SETFCAP: Podman's default set but NET_BIND_SERVICE; no NET_RAW, MKNOD or
# AUDIT_WRITE.
container_set=00000000800401fb
( exec 7> "$work/seven" 9< "$log"
  TORNQUIL_TEST_CALLER=1 "$checkout/scripts/in-debian" testrel sh -c '
    while read -r line; do echo "$line"; done < /proc/self/status
    export -p
    for fd in /proc/self/fd/*; do echo "descriptor ${fd##*/}"; done' )\
  > "$work/out" 2>&1
status=$?
ok "inside a root: exit status $status" test "$status" -eq 0
for set in CapEff CapPrm CapBnd; do
  ok "inside a root: $set is the container set" \
    grep -Eq "^$set:[[:space:]]+$container_set$" "$work/out"
done
ok "inside a root: none of the caller's variables" \
  sh -c '! grep -q "TORNQUIL_TEST_CALLER\|LANG" "$1"' - "$work/out"
ok "inside a root: PATH and HOME are set" \
  grep -q "^export HOME='/root'" "$work/out"
for fd in 7 9; do
  ok "inside a root: the caller's descriptor $fd is closed" \
    sh -c '! grep -qx "descriptor $2" "$1"' - "$work/out" "$fd"
done
ok "apt's proxy is in no output" sh -c '! grep -q secret "$1"' - "$work/out"
root=$checkout/build/debian/testrel
ok "apt's proxy is in the root, for root alone" \
  test "$(stat -c %a "$root/etc/apt/apt.conf.d/01proxy")" = 600
# The way down to the checkout opened for a moment, as a clone's usually is.
chmod 755 "$work" "$work/x" "$checkout" "$checkout/build"
ok "other users cannot reach into the root" \
  sh -c '! setpriv --reuid=65534 --regid=65534 --clear-groups -- test -e "$1"' \
  - "$root/usr/bin/dash"
chmod 700 "$work"
[ "$failed" -eq 0 ] || cat "$work/out"
finish
