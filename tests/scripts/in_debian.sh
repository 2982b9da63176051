#!/bin/sh
# scripts/in-debian in a checkout of the test's own: a name that is not a
# codename removes nothing and installs nothing. (in_debian_root.sh runs it
# for real.)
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

# Before debootstrap is there: nothing is installed for a wrong name.
for name in ../../.. '' testrel/.. TESTREL nosuch '-rf'; do
  [ "$name" = nosuch ] && fake debootstrap < /dev/null
  "$checkout/scripts/in-debian" "$name" sh -c 'exit 0' > "$work/out" 2>&1
  status=$?
  ok "'$name': exit status $status, expected 2" test "$status" -eq 2
  ok "'$name': the checkout is still there" test -e "$checkout/marker"
  ok "'$name': nothing installed, no root made" test ! -s "$log"
done

finish
