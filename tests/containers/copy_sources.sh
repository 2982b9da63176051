#!/bin/sh
# containers/copy-sources from a git checkout of the test's own: the files git
# lists (tracked, and new ones not ignored), as they stand, names with
# blanks and line ends kept, a tracked file that was removed left out, the
# ignored ones and .git left behind, every copy the caller's, also from a
# checkout of another user's, and nothing said; outside a checkout,
# everything but build/ and .git.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
src=$work/src
mkdir -p "$src/sub" "$src/build"
cd "$src" || exit 1
git init -q .
printf 'build/\n*.log\n' > .gitignore
echo tracked > tracked
echo spaced > "sub/a name"
echo lined > "sub/two
lines"
echo gone > gone
git add -A && git -c user.name=t -c user.email=t@t commit -qm t
echo changed >> tracked
rm gone
echo new > new
echo ignored > ignored.log
echo built > build/out
cd "$work" || exit 1
# listing DIR: its files, one name a line, line ends in names shown as |.
listing() { (cd "$1" && find . -type f -print0 | tr '\n\0' '|\n' | sort); }
want="./.gitignore
./new
./sub/a name
./sub/two|lines
./tracked"

# copy OWNER: a copy of the checkout, owned by OWNER, into $work/dest.
copy() {
  rm -rf "$work/dest"
  chown -R "$1" "$src" || return 1
  "$here/containers/copy-sources" "$src" "$work/dest" > "$work/out" 2>&1
}
for owner in "$(id -u)" 4242; do
  if [ "$owner" = 4242 ] && ! chown 4242 "$src/tracked" 2> /dev/null; then
    echo "note: this user cannot give the checkout to another: that row is not run"
    continue
  fi
  copy "$owner"
  ok "owner $owner: exit status $?: $(cat "$work/out")" test $? -eq 0
  ok "owner $owner: nothing said" test ! -s "$work/out"
  ok "owner $owner: the files git lists: $(listing "$work/dest" | tr '\n' ' ')" \
    test "$(listing "$work/dest")" = "$want"
  ok "owner $owner: as they stand" grep -qx changed "$work/dest/tracked"
  ok "owner $owner: each copy the caller's" \
    test -z "$(find "$work/dest" ! -user "$(id -u)")"
done
chown -R "$(id -u)" "$src"
# Outside a checkout: all but build/ and .git.
rm -rf "$src/.git" "$work/dest"
"$here/containers/copy-sources" "$src" "$work/dest" > "$work/out" 2>&1
ok "no checkout: exit status $?" test $? -eq 0
ok "no checkout: nothing said: $(cat "$work/out")" test ! -s "$work/out"
ok "no checkout: all but build/ and .git: $(listing "$work/dest" | tr '\n' ' ')" \
  test "$(listing "$work/dest")" = "./.gitignore
./ignored.log
./new
./sub/a name
./sub/two|lines
./tracked"
finish
