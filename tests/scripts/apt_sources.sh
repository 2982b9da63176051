#!/bin/sh
# Runs scripts/apt-suite-sources over a table of sample apt sources, in a
# folder of its own (never the machine's): the Debian installer's one-line
# file, deb822 with and without trailing slashes, options, several URIs,
# disabled entries, key blocks, vendors' files; each case twice, checking
# the file written and that no sample file changed (bytes, mode, symlink).
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
script=$here/scripts/apt-suite-sources
# The samples name the archive by an address of this machine's own apt
# sources, and addresses made from it; none is written here.
need_archive
M=$archive

# The Debian installer's sources.list, as it writes it.
installer() {
  cat <<EOF
#deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 DVD Binary-1 with firmware 20240210-11:28]/ bookworm contrib main non-free-firmware

deb ${M}/ bookworm main non-free-firmware
deb-src ${M}/ bookworm main non-free-firmware

deb ${M}-security bookworm-security main non-free-firmware
deb-src ${M}-security bookworm-security main non-free-firmware

# bookworm-updates, to get updates before a point release is made;
deb ${M}/ bookworm-updates main non-free-firmware
EOF
}

# A vendor's deb822 file of mode 0600 ending in blank lines, which no
# Debian entry is in.
vendor() {
  printf 'Types: deb\nURIs: %s-vendor\nSuites: bookworm\n' "$M"
  printf 'Components: main\n\n\n# old\n\nTypes: deb\n'
  printf 'URIs: %s-vendor-old\nSuites: bookworm\nComponents: main\n\n\n' "$M"
}

# case NAME URI EXPECTED(file name, or "fail") then sample files as
# name=content pairs through the functions above or printf.
check() {
  name=$1 uri=$2 expect=$3
  dir=$work/$name
  before=$(cd "$dir/etc" && find . -exec stat -c '%n %F %a %s' {} + | sort;
           find . -type f -exec sha256sum {} + | sort)
  for run in 1 2; do
    rm -rf "$dir/out"
    # shellcheck disable=SC2046 # one argument for each sample file
    "$script" bookworm bookworm-backports "$uri" "$dir/out" $(
      find "$dir/etc" \( -type f -o -type l \) | sort) \
      > "$dir/stdout" 2> "$dir/stderr"
    status=$?
    got=$(ls "$dir/out" 2>/dev/null)
    if [ "$expect" = fail ]; then
      if [ $status -eq 0 ] || [ -n "$got" ] ||
         ! grep -q "found no enabled deb entry for $uri bookworm" "$dir/stderr"; then
        fail "$name (run $run): expected a refusal, got status $status, files: $got"
        cat "$dir/stderr"; return
      fi
    elif [ $status -ne 0 ] || [ "$got" != "$expect" ] ||
         ! cmp -s "$dir/out/$got" "$dir/want"; then
      fail "$name (run $run): status $status, file '$got', expected '$expect':"
      cat "$dir/stderr" "$dir/out/$got" 2>/dev/null
      echo "--- expected:"; cat "$dir/want"
      return
    fi
  done
  after=$(cd "$dir/etc" && find . -exec stat -c '%n %F %a %s' {} + | sort;
          find . -type f -exec sha256sum {} + | sort)
  if [ "$before" != "$after" ]; then
    fail "$name: a sample file changed"; return
  fi
  passed=$((passed + 1))
}

setup() { rm -rf "${work:?}/$1"; mkdir -p "$work/$1/etc"; cd "$work/$1" || exit 1; }

# The installer's file; apt reports the address without the slash.
setup installer_slash_in_file
installer > etc/sources.list
vendor > etc/vendor.sources; chmod 600 etc/vendor.sources
echo "deb ${M} bookworm-updates main" > etc/target.real
ln -s target.real etc/linked.list
echo "deb ${M} bookworm-backports main" > want
check installer_slash_in_file "${M}" tornquil-bookworm-backports.list

# The slash on the other side.
setup slash_in_address
sed "s|${M}/ |${M} |" > etc/sources.list <<EOF
$(installer)
EOF
echo "deb ${M}/ bookworm-backports main" > want
check slash_in_address "${M}/" tornquil-bookworm-backports.list

# One-line options are kept as they stand, and a commented entry is no entry.
setup one_line_options
cat > etc/sources.list <<EOF
# deb [signed-by=/wrong.gpg] ${M} bookworm main
deb-src [signed-by=/wrong.gpg] ${M} bookworm main
  deb [ arch=amd64,i386 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] ${M} bookworm contrib main # trailing
EOF
echo "deb [ arch=amd64,i386 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] ${M} bookworm-backports main" > want
check one_line_options "${M}" tornquil-bookworm-backports.list

# deb822 as Debian 12's images have it, with a slash, beside an entry
# disabled with a capital (apt reads the value without regard to case) and
# a vendor's file; the options of the enabled entry go along.
setup deb822
vendor > etc/vendor.sources; chmod 600 etc/vendor.sources
cat > etc/debian.sources <<EOF
Types: deb
URIs: ${M}/
Suites: bookworm
Components: main
Enabled: No
Signed-By: /wrong.gpg


# Debian's archive
Types: deb deb-src
# a comment inside
URIs: ${M}-other ${M}/
Suites: bookworm bookworm-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
Architectures: amd64 i386

EOF
cat > want <<EOF
Types: deb
URIs: ${M}
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
Architectures: amd64 i386
EOF
check deb822 "${M}" tornquil-bookworm-backports.sources

# A key block inside Signed-By goes along whole.
setup deb822_key_block
cat > etc/debian.sources <<EOF
Types: deb
URIs: ${M}
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NlOo
 -----END PGP PUBLIC KEY BLOCK-----
EOF
cat > want <<EOF
Types: deb
URIs: ${M}/
Suites: bookworm-backports
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NlOo
 -----END PGP PUBLIC KEY BLOCK-----
EOF
check deb822_key_block "${M}/" tornquil-bookworm-backports.sources

# The entry in a list that is a link to a file elsewhere.
setup symlinked_list
mkdir elsewhere
echo "deb ${M} bookworm main" > elsewhere/debian.list
ln -s ../elsewhere/debian.list etc/linked.list
echo "deb ${M} bookworm-backports main" > want
check symlinked_list "${M}" tornquil-bookworm-backports.list

# Nothing to take the suite from: only sources, only disabled, another
# release, no main, another address.
setup no_entry
vendor > etc/vendor.sources
cat > etc/sources.list <<EOF
deb-src ${M} bookworm main
deb ${M} trixie main
deb ${M} bookworm contrib
deb ${M}-extra bookworm main
#deb ${M} bookworm main
EOF
printf 'Types: deb\nURIs: %s\nSuites: bookworm\nComponents: main\nEnabled: no\n' "$M" \
  > etc/off.sources
check no_entry "${M}" fail

finish
