#!/bin/sh
# tests/e2e/wine-prefix with stand-ins for Wine: a prefix is a copy of the
# template when the template's stamp names the same layout, the same Wine
# and the same wine-prefix, made by wineboot otherwise (another layout,
# another Wine, a changed script, no template); the copy holds no template
# stamp and the template is left as it was. "template" makes a template
# (by wineboot, its service manager not started) only where there is none of
# that stamp.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
checkout tests/e2e/wine-prefix
log=$work/log
fake wineserver <<'EOF2'
[ "$1" = --version ] && echo "Wine ${WINE_VERSION:-8.0}"
exit 0
EOF2
# Wine: wineboot makes what a prefix holds; every call is logged.
fake wine <<EOF2
printf "%s\n" "\$*" >> "$log"
[ "\$1" = wineboot ] && mkdir -p "\$WINEPREFIX/drive_c/windows"
exit 0
EOF2
template=$work/template
mkdir -p "$template/drive_c/windows" "$work/changed/drive_c/windows"
echo kept > "$work/changed/drive_c/from-template"
echo kept > "$template/drive_c/from-template"
script_sum=$(cksum < "$work/checkout/tests/e2e/wine-prefix" | cut -d' ' -f1)
echo "win32 Wine 8.0 $script_sum" > "$template/.tornquil-template"
before=$(cd "$template" && find . -type f -exec sha256sum {} + | sort)

# row NAME LAYOUT WINE_VERSION TEMPLATE WANT(copy|wineboot)
row() {
  : > "$log"
  prefix=$work/prefixes/$1
  TORNQUIL_PREFIX_TEMPLATE=$4 WINE_VERSION=$3 \
    "$work/checkout/tests/e2e/wine-prefix" cases "$prefix" "$2" wine \
    > "$work/out" 2>&1
  status=$?
  ok "$1: exit status $status: $(cat "$work/out")" test "$status" -eq 0
  if [ "$5" = copy ]; then
    ok "$1: a copy of the template" test -f "$prefix/drive_c/from-template"
    # Written in the copy, as Wine writes its registry and .ini files: the
    # template must not change with it.
    echo changed >> "$prefix/drive_c/from-template"
    ok "$1: no wineboot" sh -c '! grep -q wineboot "$1"' - "$log"
  else
    ok "$1: made by wineboot" grep -q '^wineboot' "$log"
    ok "$1: nothing of the template" test ! -e "$prefix/drive_c/from-template"
  fi
  ok "$1: no template stamp in the prefix" test ! -e "$prefix/.tornquil-template"
  ok "$1: the harness's marker" test -f "$prefix/drive_c/tornquil-e2e.prefix"
}
row same win32 8.0 "$template" copy
row other_layout win64 8.0 "$template" wineboot
row other_wine win32 9.0 "$template" wineboot
row no_template win32 8.0 "" wineboot
echo "win32 Wine 8.0 1$script_sum" > "$work/changed/.tornquil-template"
row changed_script win32 8.0 "$work/changed" wineboot
row missing_template win32 8.0 "$work/nowhere" wineboot
ok "the template is as it was" \
  test "$(cd "$template" && find . -type f -exec sha256sum {} + | sort)" = "$before"

# The template action: made where stale, its services trimmed; kept where
# current.
: > "$log"
WINE_VERSION=9.0 "$work/checkout/tests/e2e/wine-prefix" template \
  "$work/made" win32 wine > "$work/out" 2>&1
ok "template: made, status $?" test $? -eq 0
ok "template: by wineboot" grep -q '^wineboot' "$log"
ok "template: Wine's service manager not started" contains "$log" \
  "reg add HKCU\\Software\\Wine\\DllOverrides /v services.exe /d  /f"
ok "template: stamped" test "$(cat "$work/made/.tornquil-template")" = \
  "win32 Wine 9.0 $script_sum"
ok "template: no marker" test ! -e "$work/made/drive_c/tornquil-e2e.prefix"
: > "$log"
WINE_VERSION=9.0 "$work/checkout/tests/e2e/wine-prefix" template \
  "$work/made" win32 wine > "$work/out" 2>&1
ok "template: a current one kept, status $?" test $? -eq 0
ok "template: a current one kept, no Wine started" test ! -s "$log"
finish
