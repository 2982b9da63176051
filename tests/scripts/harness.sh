# The scripts' tests share this: a folder of their own, removed however the
# test ends; stand-in commands put first on PATH where the real one would
# change the machine (apt, dpkg, debootstrap, the build); and the check
# vocabulary. Sourced, with the project's root in $here.
# shellcheck shell=sh
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
mkdir "$work/bin"
PATH=$work/bin:$PATH
export PATH
passed=0 failed=0

# need_archive: $archive, the address that sample apt sources name, this
# machine's own, so that none is written here; skips where there is none.
need_archive() {
  archive=$("$here/tests/scripts/machine-archive") || {
    echo "skipped: this machine's apt sources name no archive"
    exit 77
  }
}

# fake NAME < BODY: a stand-in command NAME, a shell script.
fake() {
  { echo '#!/bin/sh'; cat; } > "$work/bin/$1"
  chmod +x "$work/bin/$1"
}

# checkout FILE...: a copy of these project files in a folder of the test's
# own ($work/checkout), for scripts that find their companions beside them
# or change the folder they are in.
checkout() {
  for f in "$@"; do
    mkdir -p "$work/checkout/$(dirname "$f")"
    cp -p "$here/$f" "$work/checkout/$f"
  done
}

ok() {  # ok WHAT COMMAND...: passes when COMMAND succeeds
  what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $what"
    failed=$((failed + 1))
  fi
}

# contains FILE TEXT: FILE holds a line that is exactly TEXT.
contains() { grep -qxF -- "$2" "$1"; }

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}
