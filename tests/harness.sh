# Every shell check of the project shares this: namespaces of its own
# (tests/isolate), which the kernel takes down with every process in them
# and with its /tmp, where its folder is, however the check ends; stand-in commands put first on PATH where
# the real one would change the machine (apt, dpkg, debootstrap, the build,
# Wine); and the check vocabulary. A check sources it from its place two
# folders down (tests/GROUP/NAME), which gives the project's root as $here.
#   ok WHAT COMMAND...   passes when COMMAND succeeds
#   fail WHAT            a failed check
#   skip WHY             this check cannot do its work here: exit 77. In CI
#                        (CI set), where the install step gives everything,
#                        that is a failure unless allowed (skip_allowed)
#   finish               the closing line "N passed, N failed"; fails when
#                        a check failed or none ran. A check that ends
#                        well without finish or skip fails too
#   machine_uid          the user id the check runs as on this machine: in a
#                        user namespace of isolate's, root is the caller
#   at_exit COMMAND      COMMAND (shell text) when the check ends, however
#                        it ends, before its folder is removed
#   end_run SIGNAL PID WHAT [SECONDS]
#                        sends SIGNAL to PID, a run the check started in the
#                        background, and waits for it: it ended within
#                        SECONDS (5) with a failure, its status in
#                        $run_status; it left no process (tests/left.sh)
#                        and nothing in /tmp that $tmp_before did not list
# shellcheck shell=sh
here=$(cd "$(dirname "$0")/../.." && pwd)
# The check runs again inside (a check that starts Podman sets
# isolate_32bit=no first).
project=$here
# shellcheck source=isolated.sh
. "$here/tests/isolated.sh"
# shellcheck source=left.sh
. "$here/tests/left.sh"
# The tools' messages are read here, in the C locale's words, whatever the
# caller's locale (the Windows test presets give a Japanese one).
LC_ALL=C.UTF-8 LANGUAGE=''
export LC_ALL LANGUAGE
work=$(mktemp -d /tmp/check.XXXXXX) || exit 1
# A script the check runs isolated in namespaces of its own again (its
# stand-ins are here) binds this folder back into its own /tmp.
TORNQUIL_WORK=$work
export TORNQUIL_WORK
# One exit hook: the clean-ups that the check registered (at_exit), newest
# first (its folder goes with its /tmp); and a check that ended well
# without finish or skip fails, since what it checked was never counted.
cleanups='' ended_by=''
at_exit() {
  cleanups="$1
$cleanups"
}
on_exit() {
  status=$?
  eval "$cleanups"
  if [ -z "$ended_by" ] && [ "$status" -eq 0 ]; then
    echo "FAILED: the check ended without finish or skip"
    exit 1
  fi
  exit "$status"
}
trap on_exit EXIT
trap 'exit 130' INT TERM
mkdir "$work/bin"
PATH=$work/bin:$PATH
export PATH
passed=0 failed=0

ok() {
  what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    fail "$what"
  fi
}

fail() {
  printf 'FAILED: %s\n' "$1"
  failed=$((failed + 1))
}

# skip WHY: what the install step provides is never missing in CI; a tool
# that is there but cannot work in this kernel or container (say so in WHY
# and call skip_allowed) may skip anywhere; after a failed check, a skip
# fails.
skip() {
  if [ "$failed" -gt 0 ]; then
    echo "not skipped, a check having failed: $1"
    finish
  fi
  if [ -n "${CI:-}" ] && [ -z "${skip_is_allowed:-}" ]; then
    fail "in CI, where nothing may be missing: $1"
    finish
  fi
  echo "skipped: $1"
  exit 77
}
skip_allowed() { skip_is_allowed=1; skip "$1"; }

finish() {
  ended_by=finish
  echo "$passed passed, $failed failed"
  if [ $((passed + failed)) -eq 0 ]; then
    echo "FAILED: no check ran"
    exit 1
  fi
  [ "$failed" -eq 0 ]
  exit
}

machine_uid() {
  awk -v id="$(id -u)" '$1 <= id && id < $1 + $3 { print $2 + id - $1 }' \
    /proc/self/uid_map
}

end_run() {
  kill "-$1" "$2"
  began=$(date +%s)
  run_status=0
  wait "$2" || run_status=$?
  ok "$3: ended by $1, status $run_status" test "$run_status" -ne 0
  ok "$3: at once" test $(($(date +%s) - began)) -le "${4:-5}"
  looked=0
  running=$(left_gone) || looked=$?
  ok "$3: no process of it left:$running (looked: $looked)" \
    test -z "$running" -a "$looked" -eq 0
  ok "$3: nothing new in /tmp: $(ls -A /tmp | tr '\n' ' ')" \
    test "$(ls -A /tmp)" = "${tmp_before:?the check lists /tmp first}"
}

# need_archive: $archive, the address that sample apt sources name, this
# machine's own Debian entry's, so that none is written here; skips where
# there is none.
need_archive() {
  # shellcheck disable=SC2034 # for the check that asked for it
  archive=$(. /etc/os-release &&
            "$here/scripts/debian-archive" "$VERSION_CODENAME") ||
    skip "this machine's apt sources name no Debian archive"
  archive=${archive%/}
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

# contains FILE TEXT: FILE holds a line that is exactly TEXT.
contains() { grep -qxF -- "$2" "$1"; }

# copy_sources SOURCE DEST: the project's files, as containers/copy-sources
# copies them.
copy_sources() { "$here/containers/copy-sources" "$@"; }

# own_prefix [--cases] LAYOUT WINE...: a fresh Wine prefix of LAYOUT for
# this check, $prefix (in its folder, over the template where
# TORNQUIL_PREFIX_TEMPLATE names one), not one of the end-to-end harness's
# (no marker; with --cases, one that is, for e2e.exe's cases); Wine's
# variables are set for it, in the C locale. Its Wine ends with the
# check's namespaces. windows PATH: PATH as Wine names it, on drive Z:.
own_prefix() {
  prefix_kind=setup
  [ "$1" != --cases ] || { prefix_kind=cases; shift; }
  prefix=$work/prefix
  "$here/tests/e2e/wine-prefix" "$prefix_kind" "$prefix" "$@" \
    > "$work/prefix.log" 2>&1 ||
    { cat "$work/prefix.log"; fail "a Wine prefix"; finish; }
  export WINEPREFIX="$prefix" WINEDEBUG=-all LANGUAGE='' LC_ALL=C.UTF-8 \
         LANG=C.UTF-8
}
windows() { printf 'Z:%s' "$1" | tr / '\\'; }

# as_program NAME ARG...: the command ARG... as one program NAME on PATH,
# for checks that are handed a command (Wine and its loader) but need their
# own positional parameters.
as_program() {
  name=$1
  shift
  {
    echo '#!/bin/sh'
    printf 'exec'
    for arg in "$@"; do
      printf " '%s'" "$(printf '%s' "$arg" | sed "s/'/'\\\\''/g")"
    done
    echo ' "$@"'
  } > "$work/bin/$name"
  chmod +x "$work/bin/$name"
}
