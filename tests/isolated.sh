# . "$project/tests/isolated.sh", with $project the project's folder: the
# script that sources it runs in namespaces of tests/isolate (--32bit,
# unless it set isolate_32bit=no first: Podman, which needs this machine's
# own user ids, wants no user namespace around it, where root runs it).
# Started outside them, it starts again inside, by sh, with the same
# arguments (as $isolated_script names it, where it has changed its working
# folder since it started; else $0); there $isolated_here is "yes".
# Started inside them already (by a test, or by a script that runs
# isolated), it runs on as it is, and $isolated_here is "no".
# shellcheck shell=sh disable=SC2154 # $project is the caller's
if [ "${TORNQUIL_ISOLATED:-}" != "$(readlink /proc/self/ns/mnt)" ]; then
  if [ "${isolate_32bit:-}" = no ]; then
    exec env TORNQUIL_ISOLATED_HERE=yes "$project/tests/isolate" \
      sh "${isolated_script:-$0}" "$@"
  fi
  exec env TORNQUIL_ISOLATED_HERE=yes "$project/tests/isolate" --32bit \
    sh "${isolated_script:-$0}" "$@"
fi
# Said to this script alone, not to what it starts.
# shellcheck disable=SC2034 # for the script that sourced this
isolated_here=${TORNQUIL_ISOLATED_HERE:-no}
unset TORNQUIL_ISOLATED_HERE
