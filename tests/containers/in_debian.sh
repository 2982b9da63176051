#!/bin/sh
# containers/in-debian in a checkout of the test's own: a name that is not a
# codename removes nothing and installs nothing; a debootstrap that fails
# part way leaves no half-made root and says why. (in_debian_root.sh runs
# it for real.)
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
# shellcheck source=in_debian_checkout.sh
. "$(dirname "$0")/in_debian_checkout.sh"

# Before debootstrap is there: nothing is installed for a wrong name.
for name in ../../.. '' testrel/.. TESTREL nosuch '-rf'; do
  [ "$name" = nosuch ] && fake debootstrap < /dev/null
  "$checkout/containers/in-debian" "$name" sh -c 'exit 0' > "$work/out" 2>&1
  status=$?
  ok "'$name': exit status $status, expected 2" test "$status" -eq 2
  ok "'$name': the checkout is still there" test -e "$checkout/marker"
  ok "'$name': nothing installed, no root made" test ! -s "$log"
done

# No release named, or not root: how to call it, and nothing done.
for who in 0 1000; do
  fake id <<EOF2
echo $who
EOF2
  if [ "$who" = 0 ]; then set --; else set -- testrel true; fi
  "$checkout/containers/in-debian" "$@" > "$work/out" 2>&1
  status=$?
  ok "id $who, $# arguments: exit status $status, expected 2" test "$status" -eq 2
  ok "id $who, $# arguments: its usage" grep -q '^usage (as root): ' "$work/out"
  ok "id $who, $# arguments: nothing installed, no root made" test ! -s "$log"
done
fake id <<'EOF2'
echo 0
EOF2

# debootstrap fails after writing part of the root.
fake debootstrap <<'EOF2'
mkdir -p "$3/etc" && echo half > "$3/etc/half"
echo "E: Couldn't download packages: half of them"
exit 1
EOF2
fake chown < /dev/null  # the roots' owner, which only root may set
"$checkout/containers/in-debian" testrel sh -c 'exit 0' > "$work/out" 2>&1
status=$?
ok "debootstrap failed: exit status $status, not 1" test "$status" -eq 1
ok "debootstrap failed: its reason shown: $(cat "$work/out")" \
  contains "$work/out" "E: Couldn't download packages: half of them"
ok "debootstrap failed: no half-made root: $(find "$TORNQUIL_ROOTS" 2>&1)" \
  test ! -e "$TORNQUIL_ROOTS/testrel"
finish
