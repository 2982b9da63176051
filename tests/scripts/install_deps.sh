#!/bin/sh
# scripts/install-deps against stand-ins for apt and dpkg that record what
# they are given, over sample sources of the test's own: where the
# release's QEMU is older than 10, the one update and the one QEMU install
# get a parts folder that holds the backports entry and the machine's own
# parts beside it (without them apt would drop every other source's
# lists), also under a temporary folder whose name has a blank; otherwise
# no parts folder at all; when all is installed, nothing, and as a user
# who is not root, sudo or a refusal. Nothing of the machine is read or
# changed but /etc/os-release, which is only read.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
need_archive
checkout scripts/install-deps tests/workflow/package.json \
  tests/workflow/package-lock.json
script=$work/checkout/scripts/install-deps
. /etc/os-release
release=$VERSION_CODENAME
mirror=$archive
# The machine's Debian entry, as apt reads it (its own test: apt_sources).
cat > "$work/checkout/scripts/debian-archive" <<EOF
#!/bin/sh
[ "\$1" = "$release" ] && echo "$mirror"
EOF
chmod +x "$work/checkout/scripts/debian-archive"
log=$work/log
mkdir -p "$work/etc/sources.list.d"
echo "deb $mirror $release main" > "$work/etc/sources.list"
echo "deb $mirror-vendor stable main" \
  > "$work/etc/sources.list.d/vendor.list"
printf 'Types: deb\nURIs: %s-other\nSuites: stable\nComponents: main\n' "$mirror" \
  > "$work/etc/sources.list.d/other.sources"

fake id <<'EOF'
echo "${FAKE_UID:-0}"
EOF
# Installed: every package when INSTALLED is "all", but MISSING; none
# else; QEMU of the version QEMU_INSTALLED.
fake dpkg-query <<'EOF'
for package; do :; done
case $* in
  *Version*) echo "${QEMU_INSTALLED:-}" ;;
  *) [ "${INSTALLED:-}" = all ] && [ "$package" != "${MISSING:-}" ] &&
       echo installed || echo not-installed ;;
esac
EOF
fake sudo <<EOF
echo "sudo \$*" >> "$log"
EOF
fake dpkg <<EOF
[ "\$1" = --compare-versions ] && exec /usr/bin/dpkg "\$@"
echo "dpkg \$*" >> "$log"
EOF
fake localedef <<EOF
echo "localedef \$*" >> "$log"
EOF
fake locale <<'EOF'
[ -n "${NO_JAPANESE:-}" ] || echo ja_JP.utf8
[ -n "${NO_CHINESE:-}" ] || echo zh_CN.utf8
EOF
# npm: records an install, and makes the linter's program as npm ci would.
fake npm <<EOF
echo "npm \$*" >> "$log"
dir=\$(echo "\$*" | sed -n 's/.*--prefix \([^ ]*\).*/\1/p')
[ -z "\$dir" ] || { mkdir -p "\$dir/node_modules/.bin"; : > "\$dir/node_modules/.bin/action-validator"; chmod +x "\$dir/node_modules/.bin/action-validator"; }
EOF
fake apt-config <<EOF
echo "list_d='$work/etc/sources.list.d/'"
EOF
# The parts folder that an apt call names, or nothing.
cat > "$work/parts-of" <<'EOF'
for a in "$@"; do
  case $a in Dir::Etc::SourceParts=*) echo "${a#*=}" ;; esac
done
EOF
fake apt-cache <<EOF
case " \$* " in
  *" policy qemu-user "*) echo "  Candidate: \$QEMU_CANDIDATE" ;;
esac
EOF
# Each call, and for one that names a parts folder, what the folder holds:
# each entry, and where a link leads.
fake apt-get <<EOF
parts=\$(. "$work/parts-of")
echo "apt-get \$*" >> "$log"
# A TERM to install-deps while apt reads the backports' lists, where asked.
[ -z "\${APT_TERM:-}" ] || [ -z "\$parts" ] || kill -TERM \$PPID
[ -n "\$parts" ] || exit 0
for f in "\$parts"/*; do
  if [ -L "\$f" ]; then echo "part \${f##*/} -> \$(readlink "\$f")"
  else echo "part \${f##*/}: \$(cat "\$f")"; fi
done >> "$log"
EOF

# run QEMU_CANDIDATE TMPDIR [VARIABLE=VALUE...]: install-deps's exit
# status, its output in $work/out and what it called in $log.
run() {
  candidate=$1 tmp=$2
  shift 2
  rm -rf "$log" "$tmp"
  mkdir -p "$tmp"
  env "$@" QEMU_CANDIDATE="$candidate" TMPDIR="$tmp" \
    "$script" > "$work/out" 2>&1
}

for tmp in "$work/tmp" "$work/tmp dir"; do
  rm -rf "$work/checkout/build/tools"
  run 1:7.2+dfsg-7 "$tmp"
  status=$?
  ok "old QEMU, TMPDIR '$tmp': exit status $status, not 0: $(cat "$work/out")" \
    test "$status" -eq 0
  ok "the update is given the backports entry" contains "$log" \
    "part tornquil-$release-backports.list: deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $release-backports main"
  for own in vendor.list other.sources; do
    ok "the update is given the machine's own $own beside it" contains "$log" \
      "part $own -> $work/etc/sources.list.d/$own"
  done
  ok "QEMU comes from the backports suite" \
    grep -Eq "^apt-get -o Dir::Etc::SourceParts=.* install .*-t $release-backports qemu-user$" "$log"
  ok "the parts folder is removed" test -z "$(ls -A "$tmp")"
  ok "the linter installed after the packages: $(cat "$log")" grep -q '^npm ci ' "$log"
done

# Ended by TERM while apt reads the backports' lists: a failure, and the
# parts folder removed.
run 1:7.2+dfsg-7 "$work/tmp" APT_TERM=1
status=$?
ok "TERM during the update: exit status $status, not 0" test "$status" -ne 0
ok "TERM during the update: the parts folder removed" test -z "$(ls -A "$work/tmp")"
ok "TERM during the update: nothing installed after it" \
  sh -c '! grep -q "^apt-get install" "$1"' - "$log"
# Run by sudo (--system): the packages alone; the user's linter is left to
# the user, or build/tools would be root's.
rm -rf "$work/checkout/build/tools" "$log"
env QEMU_CANDIDATE=1:10.0.2+ds-1 "$script" --system > "$work/out" 2>&1
ok "--system: exit status $?" test $? -eq 0
ok "--system: the packages, no linter: $(cat "$log")" \
  sh -c 'grep -q "^apt-get install" "$1" && ! grep -q "^npm" "$1"' - "$log"

# As a user who is not root: nothing at all when all is there, else sudo
# is asked to run it, or, where there is no sudo, a clear refusal.
rm -rf "$work/checkout/build/tools"
ok "all installed, not root: exit status 0" run 1:10.0.2+ds-1 "$work/tmp" \
  FAKE_UID=1000 INSTALLED=all QEMU_INSTALLED=1:10.0.2+ds-1
ok "all installed: neither apt nor sudo" \
  sh -c '! grep -q "^apt\|^sudo" "$1"' - "$log"
ok "all installed: the linter from its lock file, as the user" \
  contains "$log" "npm ci --prefix $work/checkout/build/tools --cache $work/checkout/build/tools/npm-cache --no-audit --no-fund"
run 1:10.0.2+ds-1 "$work/tmp" FAKE_UID=1000 INSTALLED=all \
  QEMU_INSTALLED=1:10.0.2+ds-1
ok "all installed, the linter too: nothing at all" test ! -s "$log"
# npm failing: said, and nothing else stops for it.
rm -rf "$work/checkout/build/tools"
mv "$work/bin/npm" "$work/npm"
fake npm <<'EOF'
echo "npm: no registry here" >&2
exit 1
EOF
ok "npm failing: exit status 0" run 1:10.0.2+ds-1 "$work/tmp" FAKE_UID=1000 \
  INSTALLED=all QEMU_INSTALLED=1:10.0.2+ds-1
ok "npm failing: said" grep -q "could not install the workflow's linter" "$work/out"
mv "$work/npm" "$work/bin/npm"
ok "QEMU 7.2 installed, not root: exit status 0" run 1:10.0.2+ds-1 "$work/tmp" \
  FAKE_UID=1000 INSTALLED=all QEMU_INSTALLED=1:7.2+dfsg-7
ok "QEMU 7.2 installed: sudo runs it, nothing else" \
  contains "$log" "sudo -- $script --system"
ok "QEMU 7.2 installed: apt not called" sh -c '! grep -q apt "$1"' - "$log"
# No sudo: a PATH of the stand-ins and a few plain tools alone.
mkdir "$work/tools"
for tool in dirname grep cat sed awk; do
  ln -s "$(command -v "$tool")" "$work/tools/"
done
mv "$work/bin/sudo" "$work/sudo"
run 1:10.0.2+ds-1 "$work/tmp" FAKE_UID=1000 PATH="$work/bin:$work/tools"
status=$?
ok "no sudo: exit status $status, not 0" test "$status" -ne 0
ok "no sudo: says that root is needed" grep -q "needs root" "$work/out"
ok "no sudo: apt not called" test ! -s "$log"

# Each thing that the nothing-to-do check counts beside the packages,
# missing alone, as a user who is not root: sudo is asked to install it.
mv "$work/sudo" "$work/bin/sudo"
mv "$work/bin/npm" "$work/npm"
run 1:10.0.2+ds-1 "$work/tmp" FAKE_UID=1000 INSTALLED=all \
  QEMU_INSTALLED=1:10.0.2+ds-1 PATH="$work/bin:$work/tools"
ok "no npm: sudo asked to install it" \
  contains "$log" "sudo -- $script --system"
mv "$work/npm" "$work/bin/npm"
run 1:10.0.2+ds-1 "$work/tmp" FAKE_UID=1000 INSTALLED=all \
  QEMU_INSTALLED=1:10.0.2+ds-1 NO_JAPANESE=1
ok "no Japanese locale: sudo asked to install it" \
  contains "$log" "sudo -- $script --system"
run 1:10.0.2+ds-1 "$work/tmp" FAKE_UID=1000 INSTALLED=all \
  QEMU_INSTALLED=1:10.0.2+ds-1 NO_CHINESE=1
ok "no Chinese locale: sudo asked to install it" \
  contains "$log" "sudo -- $script --system"

# What the tests of the release road and the workflow's checks run
# (unzip, git), and the namespaces every Wine test runs in (util-linux's
# unshare and setpriv), each missing alone: counted, and installed.
for package in unzip git util-linux; do
  run 1:10.0.2+ds-1 "$work/tmp" INSTALLED=all QEMU_INSTALLED=1:10.0.2+ds-1 \
    MISSING=$package
  ok "no $package: installed: $(grep '^apt-get install' "$log")" \
    grep -Eq "^apt-get install .* $package( |$)" "$log"
done

# The compilers that the Windows builds' toolchain files name come from
# packages that it installs (as this machine's dpkg knows them).
run 1:10.0.2+ds-1 "$work/tmp"
installs=" $(sed -n 's/^apt-get install -y -q --no-install-recommends \(cmake .*\)/\1/p' "$log") "
for toolchain in "$here"/cmake/mingw-*.cmake; do
  for tool in $(sed -n 's/^set(CMAKE_\(CXX\|RC\)_COMPILER \(.*\))$/\2/p' "$toolchain"); do
    path=$(command -v "$tool") || skip "$tool, which ${toolchain##*/} names, is not installed"
    package=$(/usr/bin/dpkg-query -S "$path" | cut -d: -f1)
    ok "${toolchain##*/}'s $tool, of $package, is installed" \
      sh -c 'case $1 in *" $2 "*) ;; *) exit 1 ;; esac' - "$installs" "$package"
  done
done
ok "QEMU 10: exit status 0" run 1:10.0.2+ds-1 "$work/tmp"
ok "QEMU 10: no parts folder, no backports" \
  sh -c '! grep -q "SourceParts\|backports" "$1"' - "$log"
ok "QEMU 10: QEMU installed from the release" \
  grep -Eq "^apt-get install .* qemu-user$" "$log"
# wine32 is an i386 package: the architecture is added before the package
# lists are read.
ok "i386 added before apt reads the lists: $(tr '\n' ';' < "$log")" \
  test "$(grep -m 1 -e '^dpkg --add-architecture' -e '^apt-get update' "$log")" = \
    "dpkg --add-architecture i386"

# locales MISSING MADE: with the locales MISSING (NO_JAPANESE, NO_CHINESE)
# not there, those made are MADE, each once, no other.
locales() {
  run 1:10.0.2+ds-1 "$work/tmp" "$@" > /dev/null
  made=$(sed -n 's/^localedef -i \([^ ]*\) -f UTF-8 \1[.]UTF-8$/\1/p' "$log" |
         tr '\n' ' ')
}
locales NO_JAPANESE=1
ok "no Japanese locale, as root: ja_JP made: $made" test "$made" = "ja_JP "
locales NO_CHINESE=1
ok "no Chinese locale, as root: zh_CN made: $made" test "$made" = "zh_CN "
locales NO_JAPANESE=1 NO_CHINESE=1
ok "neither locale, as root: both made: $made" test "$made" = "ja_JP zh_CN "
finish
