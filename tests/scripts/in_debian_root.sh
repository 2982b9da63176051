#!/bin/sh
# scripts/in-debian in a checkout of the test's own, owned by a normal
# user, with a stand-in debootstrap that makes a tiny root (a shell and a
# few tools from this machine, and a static probe), run for real with
# Podman (as root). In the install step and in the command: root inside is
# not this machine's root, a seccomp filter holds, the capabilities are
# Podman's default set, and neither a listener on this machine's loopback
# nor an abstract socket of this machine's is in reach. The command sees
# none of the caller's variables or descriptors, apt's proxy is in no
# output and only root inside may read it, other users cannot reach the
# root, and the checkout stays its user's, untouched.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
# shellcheck source=in_debian_checkout.sh
. "$(dirname "$0")/in_debian_checkout.sh"

[ "$(/usr/bin/id -u)" -eq 0 ] || skip_allowed "making a root needs root"
for tool in podman runc slirp4netns; do
  command -v "$tool" > /dev/null || skip "no $tool"
done
# In one of its own containers (the suite run by in-debian), Podman can
# make no other.
[ ! -e /run/.containerenv ] ||
  skip_allowed "inside a container, which cannot hold another"
g++ -static -O2 -o "$work/reach" "$here/tests/scripts/reach.cc" \
  2> "$work/reach.err" || skip "cannot build a static program: $(cat "$work/reach.err")"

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
cp "$work/reach" "\$root/usr/bin/"
for program in /bin/dash /usr/bin/id /bin/chown /bin/mkdir /bin/sed; do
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

# A listener on this machine's loopback and an abstract socket, reached
# from here, so that "not reached" inside means the container.
name=tornquil-in-debian-$$
"$work/reach" listen "$name" > "$work/port" &
listener=$!
# This replaces the harness's EXIT trap, so it removes the test's folder too.
trap 'kill $listener 2> /dev/null; rm -rf "$work"' EXIT
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ -s "$work/port" ] && break
  sleep 0.2
done
port=$(cat "$work/port")
"$work/reach" "$port" "$name" 127.0.0.1 > "$work/here"
ok "from here, the probe reaches the loopback listener" \
  contains "$work/here" "127.0.0.1 port $port: reached"
ok "from here, the probe reaches the abstract socket" \
  contains "$work/here" "abstract socket: reached"
# What the probe says inside, each line after WHERE; 10.0.2.2 is where
# slirp4netns would lead to this machine's loopback.
cat > "$checkout/scripts/probe" <<EOF2
#!/bin/sh
reach $port $name 127.0.0.1 10.0.2.2 | sed "s/^/\$1: /"
EOF2
# The install step, a stand-in: who runs it, and what it reaches.
cat > "$checkout/scripts/install-deps" <<'EOF2'
#!/bin/sh
echo "installed as $(id -u) with $*"
scripts/probe install
EOF2
chmod +x "$checkout/scripts/install-deps" "$checkout/scripts/probe"
# The checkout is a normal user's, as a clone usually is; the container's
# root must find its way down to the roots.
chown -R 4242:4242 "$checkout"
chmod 711 "$work" "$work/x"

# CHOWN DAC_OVERRIDE FOWNER FSETID KILL SETGID SETUID SETPCAP
# NET_BIND_SERVICE SYS_CHROOT SETFCAP: Podman's default set, no NET_RAW,
# MKNOD or AUDIT_WRITE.
container_set=00000000800405fb
# Descriptors 7, 9 and 12 of the caller's open (bash, as dash opens only
# those below 10).
( exec 7> "$work/seven" 9< "$log"
  CI=tornquil-check TORNQUIL_TEST_CALLER=1 bash -c 'exec 12> "$1"; shift; exec "$@"' \
    - "$work/twelve" "$checkout/scripts/in-debian" testrel sh -c '
    while read -r line; do echo "$line"; done < /proc/self/status
    while read -r line; do echo "uid_map: $line"; done < /proc/self/uid_map
    export -p
    for fd in /proc/self/fd/*; do echo "descriptor ${fd##*/}"; done
    scripts/probe command' )\
  > "$work/out" 2>&1
status=$?
ok "inside a root: exit status $status" test "$status" -eq 0
ok "the install step ran first, as root" \
  contains "$work/out" "installed as 0 with "
for where in install command; do
  for what in "127.0.0.1 port $port" "10.0.2.2 port $port" "abstract socket"; do
    ok "$where: this machine's $what is out of reach" \
      grep -q "^$where: $what: not reached" "$work/out"
  done
done
ok "inside a root: root is another id on this machine" \
  grep -Eq '^uid_map: 0 +[1-9][0-9]* +[0-9]+$' "$work/out"
ok "inside a root: a seccomp filter" grep -Eq '^Seccomp:[[:space:]]+2$' "$work/out"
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
root=$TORNQUIL_ROOTS/testrel/root
ok "apt's proxy is in the root, for the root's root alone" \
  test "$(stat -c '%a %u' "$root/etc/apt/apt.conf.d/01proxy")" = \
       "600 $(stat -c %u "$root")"
ok "the checkout is still its user's alone, and nothing was added" \
  test -z "$(find "$checkout" ! -uid 4242 -o -name build)"
ok "other users cannot reach into the root" \
  sh -c '! setpriv --reuid=65534 --regid=65534 --clear-groups -- test -e "$1"' \
  - "$root/usr/bin/dash"
[ "$failed" -eq 0 ] || cat "$work/out"

# --user: installing as root, then the user's tools as builder, then the
# command as builder, with builder's groups alone, none of the caller's.
# The caller holds supplementary groups 0 and 4, as a root login may.
setpriv --groups=0,4 -- "$checkout/scripts/in-debian" --user testrel \
  sh -c 'id -u; id -G' \
  > "$work/out" 2>&1
status=$?
ok "--user: exit status $status" test "$status" -eq 0
ok "--user: the packages installed first, as root" \
  contains "$work/out" "installed as 0 with --system"
ok "--user: then the user's tools, as builder" \
  contains "$work/out" "installed as 1000 with "
ok "--user: the command runs as builder" contains "$work/out" 1000
ok "--user: builder's groups alone: $(tail -n 1 "$work/out")" \
  test "$(tail -n 1 "$work/out")" = 1000
[ "$failed" -eq 0 ] || cat "$work/out"
finish
