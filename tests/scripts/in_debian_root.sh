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
# shellcheck source=in_debian_checkout.sh
. "$(dirname "$0")/in_debian_checkout.sh"

[ "$(/usr/bin/id -u)" -eq 0 ] || skip_allowed "making a root needs root"
[ -x /usr/bin/bwrap ] || skip "no bubblewrap"
/usr/bin/bwrap --dev-bind / / --unshare-pid true 2> "$work/bwrap" ||
  skip_allowed "bubblewrap cannot run here: $(cat "$work/bwrap")"
fake debootstrap <<EOF2
echo "debootstrap \$*" >> "$log"
[ "\${http_proxy:-}" = 'http://user:secret@proxy.invalid:3128' ] &&
  echo "debootstrap given the proxy" >> "$log"
root=\$3
mkdir -p "\$root/usr/bin" "\$root/usr/lib" "\$root/usr/lib64" \
  "\$root/etc/apt/apt.conf.d" "\$root/proc" "\$root/dev" "\$root/tmp" \
  "\$root/root"
ln -s usr/bin "\$root/bin"
ln -s usr/lib "\$root/lib"
ln -s usr/lib64 "\$root/lib64"
for program in /bin/dash /usr/bin/setpriv /usr/bin/id /bin/chown /usr/bin/env /bin/mkdir; do
  cp -L "\$program" "\$root/usr/bin/"
  for lib in \$(ldd "\$program" | grep -o '/[^ ]*'); do
    mkdir -p "\$root\$(dirname "\$lib")"
    cp -L "\$lib" "\$root\$lib"
  done
done
ln -s dash "\$root/usr/bin/sh"
# What --user needs of a root: useradd, and the group file it fills.
printf 'root:x:0:0::/root:/bin/sh\n' > "\$root/etc/passwd"
printf 'root:x:0:\n' > "\$root/etc/group"
cat > "\$root/usr/bin/useradd" <<'EOF3'
#!/bin/sh
eval name=\\\${\$#}
echo "\$name:x:1000:1000::/home/\$name:/bin/sh" >> /etc/passwd
echo "\$name:x:1000:" >> /etc/group
mkdir -p "/home/\$name"
EOF3
chmod +x "\$root/usr/bin/useradd"
EOF2
[ -e "$work/bin/bwrap" ] || ln -s /usr/bin/bwrap "$work/bin/bwrap"

# CHOWN DAC_OVERRIDE FOWNER FSETID KILL SETGID SETUID SETPCAP SYS_CHROOT
# SETFCAP: Podman's default set but NET_BIND_SERVICE; no NET_RAW, MKNOD or
# AUDIT_WRITE.
container_set=00000000800401fb
# Descriptors 7, 9 and 12 of the caller's open (bash, as dash opens only
# those below 10).
( exec 7> "$work/seven" 9< "$log"
  CI=tornquil-check TORNQUIL_TEST_CALLER=1 bash -c 'exec 12> "$1"; shift; exec "$@"' \
    - "$work/twelve" "$checkout/scripts/in-debian" testrel sh -c '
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
ok "inside a root: CI as the caller set it" \
  grep -q "^export CI='tornquil-check'" "$work/out"
for fd in 7 9 12; do
  ok "inside a root: the caller's descriptor $fd is closed" \
    sh -c '! grep -qx "descriptor $2" "$1"' - "$work/out" "$fd"
done
ok "apt's proxy is in no output" sh -c '! grep -q secret "$1"' - "$work/out"
ok "debootstrap is given apt's proxy" contains "$log" "debootstrap given the proxy"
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

# --user: installing as root (a stand-in install-deps), then the command
# as builder, with builder's groups alone, none of the caller's.
mkdir -p "$checkout/scripts"
printf '#!/bin/sh\necho installed\n' > "$checkout/scripts/install-deps"
chmod +x "$checkout/scripts/install-deps"
# The caller holds supplementary groups 0 and 4, as a root login may.
setpriv --groups=0,4 -- "$checkout/scripts/in-debian" --user testrel \
  sh -c 'id -u; id -G' \
  > "$work/out" 2>&1
status=$?
ok "--user: exit status $status" test "$status" -eq 0
ok "--user: installed first, as root" contains "$work/out" installed
ok "--user: the command runs as builder" contains "$work/out" 1000
ok "--user: builder's groups alone: $(tail -n 1 "$work/out")" \
  test "$(tail -n 1 "$work/out")" = 1000
[ "$failed" -eq 0 ] || cat "$work/out"
finish
