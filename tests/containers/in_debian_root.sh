#!/bin/sh
# containers/in-debian in a checkout of the test's own, owned by a normal
# user, with a stand-in debootstrap that makes a tiny root (a shell and a
# few tools from this machine, and a static probe), run for real with
# Podman (as root). In the install step and in the command: root inside is
# not this machine's root, a seccomp filter holds, the capabilities are
# Podman's default set, and neither a listener on this machine's loopback
# nor an abstract socket of this machine's is in reach. The install step
# has a network, the command none at all (no interface but loopback). The
# command sees none of the caller's variables or descriptors, and the
# certificate authorities this machine adds; apt's proxy is in no output
# and only root inside may read it, other users cannot reach the root, and
# the checkout stays its user's, untouched; /tmp is a tmpfs of its own. A
# TERM while the command runs ends the container and all in it, and the
# root can go at once. A roots
# folder that was there before is refused and left as it was. Where
# Podman cannot start a container at all (tried first), this skips.
set -u
# Podman maps this machine's own ids: no user namespace around it.
# shellcheck disable=SC2034 # read by tests/isolated.sh
isolate_32bit=no
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
[ "$(machine_uid)" -eq 0 ] || skip_allowed "making a root needs root"
# shellcheck source=in_debian_checkout.sh
. "$(dirname "$0")/in_debian_checkout.sh"

for tool in podman runc slirp4netns; do
  command -v "$tool" > /dev/null || skip "no $tool"
done
# In one of its own containers (the suite run by in-debian), Podman can
# make no other.
[ ! -e /run/.containerenv ] ||
  skip_allowed "inside a container, which cannot hold another"
# The caller's choice of skipping the install step is not this test's.
unset TORNQUIL_SKIP_INSTALL
g++ -static -O2 -o "$work/reach" "$here/tests/containers/reach.cc" \
  2> "$work/reach.err" || skip "cannot build a static program: $(cat "$work/reach.err")"
# Whether Podman can start a container here at all (some sandboxes and
# kernels refuse it what it needs): one that does nothing, in a root of
# one static program, started as in-debian starts each of its own
# (containers/contain), with state of this test's own.
mkdir -p "$work/trial/root/proc" "$work/trial/root/dev" "$work/trial/root/tmp" \
  "$work/trial/root/etc"
printf 'int main() { return 0; }\n' > "$work/trial/nothing.cc"
g++ -static -o "$work/trial/root/nothing" "$work/trial/nothing.cc" 2> /dev/null
# Owned, as in-debian's roots are, by the ids that root inside maps to.
base=$("$checkout/containers/contain" --id-base)
# An id above any that useradd hands out (SUB_UID_MAX: 600100000).
ok "the containers' ids start above any user's: '$base'" \
  sh -c '[ "$1" -gt 600100000 ]' - "$base"
chown -R "$base:$base" "$work/trial/root"
chmod 711 "$work" "$work/trial"
if ! "$checkout/containers/contain" "$work/trial/store" "tornquil-trial-$$" none \
       --rootfs "$work/trial/root" /nothing > "$work/trial/said" 2>&1; then
  # Podman alone, with no more of contain's options than the limits that
  # root here may not raise: where that starts the container, the fault is
  # contain's, not this machine's.
  # shellcheck disable=SC3045 # Debian's sh (dash) and bash both know ulimit -n
  if podman --root "$work/trial/plain/vfs" --runroot "$work/trial/plain/run" \
       --tmpdir "$work/trial/plain/tmp" --storage-driver vfs \
       --cgroup-manager cgroupfs run --rm --runtime runc --network none \
       --ulimit "nofile=$(ulimit -n):$(ulimit -n)" --ulimit nproc=4096:4096 \
       --rootfs "$work/trial/root" /nothing > /dev/null 2>&1; then
    fail "Podman starts a container here, but not as contain starts it: $(tail -n 3 "$work/trial/said")"
    finish
  fi
  skip_allowed "Podman cannot start a container here: $(tail -n 3 "$work/trial/said")"
fi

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
for program in /bin/dash /usr/bin/id /bin/chown /bin/mkdir /bin/sed \
    /bin/sleep; do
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
# from here, so that "not reached" inside means the container. The
# socket's name is in the machine's one network namespace, where another
# run of this check, in a PID namespace of its own, has the same $$: the
# name is this check's folder's.
name=tornquil-in-debian-${work##*.}
"$work/reach" listen "$name" > "$work/port" &
# shellcheck disable=SC2034 # read by the clean-up
listener=$!
at_exit 'kill $listener 2> /dev/null'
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
# The interfaces it has, from the kernel's own list.
cat > "$checkout/scripts/probe" <<EOF2
#!/bin/sh
reach $port $name 127.0.0.1 10.0.2.2 | sed "s/^/\$1: /"
reach personality 0040000 0400000 | sed "s/^/\$1: /"
interfaces=
while read -r interface rest; do
  case \$interface in *:) interfaces="\$interfaces \${interface%:}" ;; esac
done < /proc/net/dev
echo "\$1: interfaces:\$interfaces"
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
# those below 10). A certificate authority that this machine adds, in a
# mount namespace of the run's own, so that the machine's own folder stays
# as it is.
mkdir "$work/cas"
echo "tornquil test authority" > "$work/cas/tornquil-test.crt"
( exec 7> "$work/seven" 9< "$log"
  CI=tornquil-check TORNQUIL_TEST_CALLER=1 unshare --mount --propagation private \
    bash -c 'mount -t tmpfs tornquil /usr/local/share &&
      mkdir /usr/local/share/ca-certificates &&
      mount --bind "$2" /usr/local/share/ca-certificates &&
      exec 12> "$1" && shift 2 && exec "$@"' \
    - "$work/twelve" "$work/cas" "$checkout/containers/in-debian" testrel sh -c '
    while read -r line; do echo "$line"; done < /proc/self/status
    while read -r line; do echo "mount: $line"; done < /proc/self/mounts
    while read -r line; do echo "uid_map: $line"; done < /proc/self/uid_map
    read -r line 2> /dev/null < /proc/self/attr/apparmor/current &&
      echo "apparmor: $line"
    export -p
    for fd in /proc/self/fd/*; do echo "descriptor ${fd##*/}"; done
    while read -r line; do echo "authority: $line"; done \
      < /usr/local/share/ca-certificates/tornquil-test.crt
    scripts/probe command' )\
  > "$work/out" 2>&1
status=$?
ok "inside a root: exit status $status" test "$status" -eq 0
ok "the install step ran first, as root" \
  contains "$work/out" "installed as 0 with "
ok "the install step ran once: $(grep '^installed as' "$work/out" | tr '\n' ' ')" \
  test "$(grep -c '^installed as' "$work/out")" -eq 1
for where in install command; do
  for what in "127.0.0.1 port $port" "10.0.2.2 port $port" "abstract socket"; do
    ok "$where: this machine's $what is out of reach" \
      grep -q "^$where: $what: not reached" "$work/out"
  done
done
ok "install: a network of its own" grep -q '^install: interfaces: .* tap0' "$work/out"
ok "command: no network at all: $(grep '^command: interfaces:' "$work/out")" \
  contains "$work/out" "command: interfaces: lo"
ok "command: the machine's added certificate authorities" \
  contains "$work/out" "authority: tornquil test authority"
ok "inside a root: root is another id on this machine" \
  grep -Eq '^uid_map: 0 +[1-9][0-9]* +[0-9]+$' "$work/out"
# Podman's AppArmor profile denies mount, which the tests' namespaces need
# (where the kernel runs AppArmor; elsewhere there is no line).
ok "inside a root: no AppArmor profile: $(grep '^apparmor:' "$work/out")" \
  sh -c '! grep "^apparmor:" "$1" | grep -qvx "apparmor: unconfined"' - "$work/out"
ok "inside a root: a seccomp filter" grep -Eq '^Seccomp:[[:space:]]+2$' "$work/out"
# The filter lets a process ask for the fixed layout (ADDR_NO_RANDOMIZE,
# setarch -R), which Podman's default refuses; and no more: READ_IMPLIES_EXEC
# is refused still.
for where in install command; do
  ok "$where: the fixed layout allowed" \
    contains "$work/out" "$where: personality 0040000: allowed"
  ok "$where: another personality refused" \
    grep -q "^$where: personality 0400000: refused" "$work/out"
done
# As Debian 13 mounts it: /tmp a tmpfs of its own, from which programs run.
ok "inside a root: /tmp a tmpfs that programs may run from: $(grep '^mount: [^ ]* /tmp ' "$work/out")" \
  sh -c 'grep "^mount: [^ ]* /tmp tmpfs " "$1" | grep -qv noexec' - "$work/out"
for set in CapEff CapPrm CapBnd; do
  ok "inside a root: $set is the container set" \
    grep -Eq "^$set:[[:space:]]+$container_set$" "$work/out"
done
ok "inside a root: the variables given, no others: $(grep '^export' "$work/out" | tr '\n' ' ')" \
  test "$(sed -n 's/^export \([A-Za-z_]*\)=.*/\1/p' "$work/out" | tr '\n' ' ')" = \
    "CI HOME HOSTNAME PATH PWD "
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
# Root inside owns its root and the sources in it, which it builds in.
inside=$(sed -n 's/^uid_map: 0 \{1,\}\([0-9]\{1,\}\) .*/\1/p' "$work/out")
ok "the sources in the root are root's inside ($inside): $(stat -c %u "$root/src/tornquil")" \
  test "$(stat -c '%u %g' "$root/src/tornquil")" = "$inside $inside"
ok "other users cannot reach into the root" \
  sh -c '! setpriv --reuid=65534 --regid=65534 --clear-groups -- test -e "$1"' \
  - "$root/usr/bin/dash"
[ "$failed" -eq 0 ] || cat "$work/out"

# --user: installing as root, then the user's tools as builder, then the
# command as builder, with builder's groups alone, none of the caller's.
# The caller holds supplementary groups 0 and 4, as a root login may.
setpriv --groups=0,4 -- "$checkout/containers/in-debian" --user testrel \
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

# A TERM while the command runs (the container's first process, which
# ignores it): the container goes, with Podman's processes and all in it,
# before in-debian ends, and the root can be removed at once.
# The command and Podman's processes are told from any other run's by a
# length of sleep and a roots folder of this run's own.
nap=3$$
"$checkout/containers/in-debian" testrel sleep "$nap" > "$work/out" 2>&1 &
runner=$!
for _ in $(seq 150); do
  pgrep -fx "sleep $nap" > /dev/null && break
  sleep 0.2
done
ok "TERM: the command runs" pgrep -fx "sleep $nap"
kill -TERM "$runner"
began=$(date +%s)
wait "$runner"
status=$?
ok "TERM: ended within 30 s, not when the command would have" \
  test $(($(date +%s) - began)) -le 30
ok "TERM: in-debian ended with status $status, not 130" test "$status" -eq 130
left=$(pgrep -fa "sleep $nap|$TORNQUIL_ROOTS" | tr '\n' ' ')
ok "TERM: nothing of the container is left: $left" test -z "$left"
ok "TERM: the root can go at once" rm -rf --one-file-system "$TORNQUIL_ROOTS/testrel"
[ "$failed" -eq 0 ] || cat "$work/out"

# A roots folder that was there before, anyone's: refused, left as it was.
shared=$work/x/shared
mkdir -m 1777 "$shared"
: > "$shared/somebody's"
chown 4242:4242 "$shared/somebody's"
before=$(stat -c '%a %u %g' "$shared")
TORNQUIL_ROOTS=$shared "$checkout/containers/in-debian" testrel true \
  > "$work/out" 2>&1
status=$?
ok "a roots folder of somebody's: refused, status $status" test "$status" -eq 2
ok "a roots folder of somebody's: says why: $(cat "$work/out")" \
  grep -q 'was not made by in-debian' "$work/out"
ok "a roots folder of somebody's: left as it was" \
  test "$(stat -c '%a %u %g' "$shared")" = "$before"
ok "a roots folder of somebody's: its files left" test -f "$shared/somebody's"
finish
