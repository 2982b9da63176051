#!/bin/sh
# scripts/in-debian in a checkout of the test's own: a name that is not a
# codename removes nothing and installs nothing. (in_debian_root.sh runs it
# for real.)
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
# shellcheck source=in_debian_checkout.sh
. "$(dirname "$0")/in_debian_checkout.sh"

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
