#!/bin/sh
# scripts/debian-archive over a table of sample apt sources, handed to apt
# in a configuration of the test's own (never the machine's): the Debian
# installer's one-line file, the images' deb822 file, options, disabled
# and commented entries, key blocks, links, vendors' files; and a refusal
# where no entry is Debian's release with main.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
script=$here/scripts/debian-archive
# The samples name the archive by this machine's own address, and
# addresses made from it; none is written here.
need_archive
M=$archive

# The Debian installer's sources.list, as it writes it.
installer() {
  cat <<EOF2
#deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 DVD Binary-1 with firmware 20240210-11:28]/ bookworm contrib main non-free-firmware

deb ${M}/ bookworm main non-free-firmware
deb-src ${M}/ bookworm main non-free-firmware

deb ${M}-security bookworm-security main non-free-firmware
deb-src ${M}-security bookworm-security main non-free-firmware

# bookworm-updates, to get updates before a point release is made;
deb ${M}/ bookworm-updates main non-free-firmware
EOF2
}

# A vendor's deb822 file of mode 0600 ending in blank lines, which no
# Debian entry is in.
vendor() {
  printf 'Types: deb\nURIs: %s-vendor\nSuites: stable\n' "$M"
  printf 'Components: main\n\n\n# old\n\n'
}

# setup NAME: an empty apt configuration in $work/NAME, apt's sources in
# its etc/ (sources.list, sources.list.d/).
setup() {
  dir=$work/$1
  rm -rf "$dir"
  mkdir -p "$dir/etc/sources.list.d" "$dir/lists"
  printf 'Dir::Etc "%s/etc/";\nDir::State::Lists "%s/lists/";\n' \
    "$dir" "$dir" > "$dir/apt.conf"
  cd "$dir/etc" || exit 1
}

# check NAME EXPECTED: the address printed for bookworm, or "fail".
check() {
  APT_CONFIG=$work/$1/apt.conf "$script" bookworm \
    > "$work/$1/stdout" 2> "$work/$1/stderr"
  status=$?
  got=$(cat "$work/$1/stdout")
  if [ "$2" = fail ]; then
    ok "$1: refused (status $status, printed '$got')" sh -c \
      '[ "$1" -ne 0 ] && [ -z "$2" ] &&
       grep -q "no entry for Debian bookworm main" "$3"' \
      - "$status" "$got" "$work/$1/stderr"
  else
    ok "$1: '$got', expected '$2' (status $status)" \
      test "$status" -eq 0 -a "$got" = "$2"
  fi
  [ "$status" -eq 0 ] || [ "$2" = fail ] || cat "$work/$1/stderr"
}

setup installer
installer > sources.list
vendor > sources.list.d/vendor.sources; chmod 600 sources.list.d/vendor.sources
check installer "${M}/"

# Options, a commented entry and a source entry before the one to take.
setup one_line_options
cat > sources.list <<EOF2
# deb [signed-by=/wrong.gpg] ${M}-commented bookworm main
deb-src [signed-by=/wrong.gpg] ${M}-sources bookworm main
  deb [ arch=amd64,i386 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] ${M} bookworm contrib main # trailing
EOF2
check one_line_options "${M}/"

# deb822 as the images have it, after an entry disabled with a capital
# (apt reads the value without regard to case), beside a vendor's file.
setup deb822
vendor > sources.list.d/vendor.sources
cat > sources.list.d/debian.sources <<EOF2
Types: deb
URIs: ${M}-disabled/
Suites: bookworm
Components: main
Enabled: No
Signed-By: /wrong.gpg


# Debian's archive
Types: deb deb-src
# a comment inside
URIs: ${M}/
Suites: bookworm bookworm-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
Architectures: amd64 i386

EOF2
check deb822 "${M}/"

# A key block inside Signed-By.
setup deb822_key_block
cat > sources.list.d/debian.sources <<EOF2
Types: deb
URIs: ${M}
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NlOo
 -----END PGP PUBLIC KEY BLOCK-----
EOF2
check deb822_key_block "${M}/"

# The entry in a list that is a link to a file elsewhere.
setup symlinked_list
mkdir ../elsewhere
echo "deb ${M} bookworm main" > ../elsewhere/debian.list
ln -s ../../elsewhere/debian.list sources.list.d/linked.list
check symlinked_list "${M}/"

# Nothing to take: only sources, only disabled or commented, another
# release, no main.
setup no_entry
vendor > sources.list.d/vendor.sources
cat > sources.list <<EOF2
deb-src ${M} bookworm main
deb ${M} trixie main
deb ${M} bookworm contrib
#deb ${M} bookworm main
EOF2
printf 'Types: deb\nURIs: %s\nSuites: bookworm\nComponents: main\nEnabled: no\n' "$M" \
  > sources.list.d/off.sources
check no_entry fail

# Not one release named: how to call it.
for args in "" "bookworm trixie"; do
  # shellcheck disable=SC2086 # none, one or two words
  "$script" $args > "$work/said" 2>&1
  status=$?
  ok "'$args': exit status $status, not 2" test "$status" -eq 2
  ok "'$args': its usage: $(cat "$work/said")" \
    contains "$work/said" "usage: debian-archive RELEASE"
done
finish
