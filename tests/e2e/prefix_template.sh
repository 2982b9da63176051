#!/bin/sh
# tests/e2e/wine-prefix with stand-ins for Wine: a prefix is a copy of the
# template that list-cases kept when the template names the same layout and
# the same Wine, made by wineboot otherwise (another layout, another Wine,
# no template); the copy holds no template stamp and the template is left
# as it was.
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
echo "\$*" >> "$log"
[ "\$1" = wineboot ] && mkdir -p "\$WINEPREFIX/drive_c/windows"
exit 0
EOF2
template=$work/template
mkdir -p "$template/drive_c/windows"
echo kept > "$template/drive_c/from-template"
echo "win32 Wine 8.0" > "$template/.tornquil-template"
before=$(cd "$template" && find . -type f -exec sha256sum {} + | sort)

# row NAME LAYOUT WINE_VERSION TEMPLATE WANT(copy|wineboot)
row() {
  : > "$log"
  prefix=$work/prefixes/$1
  TORNQUIL_PREFIX_TEMPLATE=$4 WINE_VERSION=$3 \
    "$work/checkout/tests/e2e/wine-prefix" cases "$prefix" "$2" wine \
    > "$work/out" 2>&1
  ok "$1: exit status $?" test $? -eq 0 || cat "$work/out"
  if [ "$5" = copy ]; then
    ok "$1: a copy of the template" test -f "$prefix/drive_c/from-template"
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
row missing_template win32 8.0 "$work/nowhere" wineboot
ok "the template is as it was" \
  test "$(cd "$template" && find . -type f -exec sha256sum {} + | sort)" = "$before"
finish
