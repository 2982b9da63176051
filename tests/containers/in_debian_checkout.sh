# What the tests of containers/in-debian share, sourced after the harness: a
# checkout of the script one folder deeper than the test's own, with a
# marker file, and its roots beside it (so that a name that climbs out of
# the roots' folder stays inside the test's); debootstrap's scripts for a
# release "testrel"; stand-ins for id (root), apt-config (a proxy with a
# password), apt-get and debian-archive; their calls in $log.
# shellcheck shell=sh disable=SC2154 # work, archive: from tests/harness.sh
need_archive
checkout containers/in-debian containers/contain containers/fixed-layout-profile \
  containers/copy-sources
mkdir "$work/x"
mv "$work/checkout" "$work/x/checkout"
checkout=$work/x/checkout
export TORNQUIL_ROOTS="$work/x/roots"
: > "$checkout/marker"
mkdir -p "$checkout/scripts"
cat > "$checkout/scripts/debian-archive" <<EOF2
#!/bin/sh
echo $archive
EOF2
chmod +x "$checkout/scripts/debian-archive"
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

