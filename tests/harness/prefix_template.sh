#!/bin/sh
# tests/e2e/wine-prefix with stand-ins for Wine, in this check's own
# namespaces: a prefix lies over the template when the template's stamp
# names the same layout, the same Wine and the same wine-prefix, and
# nothing written or removed in it reaches the template; it is made by
# wineboot where no template is named, beside its place and put there
# whole; the prefix holds no template stamp. "template" makes a template
# (by wineboot, its service manager not started) only where there is none
# of that stamp. Started outside the namespaces of tests/isolate, it runs
# in namespaces of its own.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
checkout tests/e2e/wine-prefix tests/isolate tests/isolate-start \
  tests/isolate-inside tests/isolated.sh
log=$work/log
fake wineserver <<'EOF2'
[ "$1" = --version ] && echo "Wine ${WINE_VERSION:-8.0}"
exit 0
EOF2
# Wine: wineboot makes what a prefix holds; every call is logged.
fake wine <<EOF2
printf "%s\n" "\$*" >> "$log"
readlink /proc/self/ns/mnt > "$work/wine-ns"
if [ "\$1" = wineboot ]; then
  mkdir -p "\$WINEPREFIX/drive_c/windows"
  echo "wineboot: what it said"
  [ ! -e "$work/wineboot-fails" ] || exit 1
fi
[ "\$1" != cmd ] || [ ! -e "$work/cmd-fails" ] || exit 1
[ "\$1 \$2" = "reg import" ] && tr -d '\r' < "\$WINEPREFIX/drive_c/overrides.reg" \
  > "$work/imported"
exit 0
EOF2
# The template that the cases' prefixes copy, made by the template action
# under Wine 8.0, and a file of its own in it.
template=$work/template
WINE_VERSION=8.0 "$work/checkout/tests/e2e/wine-prefix" template \
  "$template" win32 wine > "$work/out" 2>&1 || fail "a template: $(cat "$work/out")"
echo kept > "$template/drive_c/from-template"
echo kept > "$template/drive_c/removed"
stamp=$(cat "$template/.tornquil-template")
before=$(cd "$template" && find . -type f -exec sha256sum {} + | sort)

# row NAME LAYOUT WINE_VERSION TEMPLATE WANT(over|wineboot|refused)
row() {
  : > "$log"
  prefix=$work/prefixes/$1
  TORNQUIL_PREFIX_TEMPLATE=$4 WINE_VERSION=$3 \
    "$work/checkout/tests/e2e/wine-prefix" cases "$prefix" "$2" wine \
    > "$work/out" 2>&1
  status=$?
  if [ "$5" = refused ]; then
    # A template of another Wine would be brought up to date in place;
    # one that nothing made again is no reason for a quiet wineboot.
    ok "$1: refused, status $status: $(cat "$work/out")" test "$status" -eq 1
    ok "$1: says the template is stale" grep -q 'is missing or not one of this Wine' "$work/out"
    ok "$1: no wineboot" sh -c '! grep -q wineboot "$1"' - "$log"
    ok "$1: no prefix" test ! -e "$prefix"
    return
  fi
  ok "$1: exit status $status: $(cat "$work/out")" test "$status" -eq 0
  if [ "$5" = over ]; then
    ok "$1: over the template" test -f "$prefix/drive_c/from-template"
    # Written and removed in the prefix, as Wine writes its registry and
    # .ini files, and as a case may do to any file: the template must not
    # change with it.
    echo changed >> "$prefix/drive_c/from-template"
    rm "$prefix/drive_c/removed"
    ok "$1: no wineboot" sh -c '! grep -q wineboot "$1"' - "$log"
  else
    ok "$1: made by wineboot" grep -q '^wineboot' "$log"
    ok "$1: nothing of the template" test ! -e "$prefix/drive_c/from-template"
  fi
  ok "$1: no template stamp in the prefix" test ! -e "$prefix/.tornquil-template"
  ok "$1: the harness's marker" test -f "$prefix/drive_c/tornquil-e2e.prefix"
}
row same win32 8.0 "$template" over
row other_layout win64 8.0 "$template" refused
row other_wine win32 9.0 "$template" refused
row no_template win32 8.0 "" wineboot
cp -a "$template" "$work/changed"
echo "${stamp}1" > "$work/changed/.tornquil-template"
row changed_script win32 8.0 "$work/changed" refused
row missing_template win32 8.0 "$work/nowhere" refused
# Wine updated: its wine.inf newer than the template's (a stand-in stat
# gives it another time), which Wine would bring the prefix up to date
# for, in every case.
fake stat <<EOF2
for last; do :; done
if [ "\$last" = /usr/share/wine/wine.inf ] && [ -f "$work/inf-time" ]; then
  cat "$work/inf-time"
else
  exec /usr/bin/stat "\$@"
fi
EOF2
echo 4102444800 > "$work/inf-time"
row newer_wine_inf win32 8.0 "$template" refused
rm "$work/inf-time"
# A template made by another wine-prefix (this one, changed since) is
# refused, as one of another Wine is.
cp "$work/checkout/tests/e2e/wine-prefix" "$work/wine-prefix.kept"
echo '# changed since the template was made' \
  >> "$work/checkout/tests/e2e/wine-prefix"
row other_script win32 8.0 "$template" refused
cp "$work/wine-prefix.kept" "$work/checkout/tests/e2e/wine-prefix"
ok "the template is as it was" \
  test "$(cd "$template" && find . -type f -exec sha256sum {} + | sort)" = "$before"

# A wineboot that fails leaves no prefix in the prefix's place; the next
# setup makes it whole.
: > "$work/wineboot-fails"
WINE_VERSION=8.0 "$work/checkout/tests/e2e/wine-prefix" setup \
  "$work/prefixes/booted" win32 wine > "$work/out" 2>&1
status=$?
rm "$work/wineboot-fails"
ok "a wineboot that fails: status $status, not 0" test "$status" -ne 0
ok "a wineboot that fails: no prefix in its place" \
  test ! -e "$work/prefixes/booted"
WINE_VERSION=8.0 "$work/checkout/tests/e2e/wine-prefix" setup \
  "$work/prefixes/booted" win32 wine > "$work/out" 2>&1
ok "then made whole, status $?: $(cat "$work/out")" \
  test -d "$work/prefixes/booted/drive_c/windows"
ok "nothing beside it: $(ls "$work/prefixes" | tr '\n' ' ')" \
  test ! -e "$work/prefixes/booted.new"

# wineboot ended well, but nothing starts in the prefix: said, with what
# wineboot said.
: > "$work/cmd-fails"
WINE_VERSION=8.0 "$work/checkout/tests/e2e/wine-prefix" setup \
  "$work/prefixes/dead" win32 wine > "$work/out" 2>&1
status=$?
rm "$work/cmd-fails"
ok "a prefix that starts nothing: status $status, not 1" test "$status" -eq 1
ok "a prefix that starts nothing: says so, with wineboot's words: $(cat "$work/out")" \
  sh -c 'grep -q "starts no program" "$1" && grep -qx "wineboot: what it said" "$1"' - "$work/out"

# An action it does not know: refused, saying so.
"$work/checkout/tests/e2e/wine-prefix" watch "$work/prefixes/w" win32 wine \
  > "$work/out" 2>&1
ok "an action it does not know: status $?" test $? -eq 2
ok "an action it does not know: says so: $(cat "$work/out")" \
  grep -q 'no action watch' "$work/out"

# Outside the namespaces that end its Wine: made in namespaces of its own.
: > "$log"
TORNQUIL_ISOLATED=elsewhere WINE_VERSION=8.0 \
  "$work/checkout/tests/e2e/wine-prefix" setup "$work/prefixes/outside" \
  win32 wine > "$work/out" 2>&1
ok "not isolated: made, status $?: $(cat "$work/out")" test $? -eq 0
ok "not isolated: its Wine in namespaces of its own" \
  sh -c '[ -s "$1" ] && [ "$(cat "$1")" != "$(readlink /proc/self/ns/mnt)" ]' \
  - "$work/wine-ns"
ok "not isolated: the prefix made" test -d "$work/prefixes/outside/drive_c"

# The template action: made where stale, its services trimmed; kept where
# current.
: > "$log"
WINE_VERSION=9.0 "$work/checkout/tests/e2e/wine-prefix" template \
  "$work/made" win32 wine > "$work/out" 2>&1
ok "template: made, status $?" test $? -eq 0
ok "template: by wineboot" grep -q '^wineboot' "$log"
ok "template: registry settings imported" contains "$log" 'reg import C:\overrides.reg'
ok "template: Wine's service manager not started" \
  grep -qxF '"services.exe"=""' "$work/imported"
ok "template: Wine's debugger, which would wait, not started" \
  grep -qxF '"winedbg.exe"=""' "$work/imported"
ok "template: in DllOverrides" \
  grep -qxF '[HKEY_CURRENT_USER\Software\Wine\DllOverrides]' "$work/imported"
ok "template: stamped with its Wine and this script" \
  test "$(cat "$work/made/.tornquil-template")" = \
  "$(echo "$stamp" | sed 's/Wine 8\.0/Wine 9.0/')"
ok "template: no marker" test ! -e "$work/made/drive_c/tornquil-e2e.prefix"
: > "$log"
WINE_VERSION=9.0 "$work/checkout/tests/e2e/wine-prefix" template \
  "$work/made" win32 wine > "$work/out" 2>&1
ok "template: a current one kept, status $?" test $? -eq 0
ok "template: a current one kept, no Wine started" test ! -s "$log"
finish
