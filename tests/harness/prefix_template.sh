#!/bin/sh
# tests/e2e/wine-prefix with stand-ins for Wine: a prefix is a copy of the
# template when the template's stamp names the same layout, the same Wine
# and the same wine-prefix, whole where links cannot be made, made by
# wineboot where no template is named; the copy holds no template stamp and the template is left as it was. "template" makes a template
# (by wineboot, its service manager not started) only where there is none of
# that stamp. "watch" takes a prefix down once the process it watches has
# ended, killed or not, and notes it; a shell check's own prefix is taken
# down by the check as it ends, leaving the watcher nothing.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
checkout tests/e2e/wine-prefix tests/after-exit
log=$work/log
fake wineserver <<'EOF2'
[ "$1" = --version ] && echo "Wine ${WINE_VERSION:-8.0}"
exit 0
EOF2
# Wine: wineboot makes what a prefix holds; every call is logged.
fake wine <<EOF2
printf "%s\n" "\$*" >> "$log"
[ "\$1" = wineboot ] && mkdir -p "\$WINEPREFIX/drive_c/windows"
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
stamp=$(cat "$template/.tornquil-template")
before=$(cd "$template" && find . -type f -exec sha256sum {} + | sort)

# row NAME LAYOUT WINE_VERSION TEMPLATE WANT(copy|wineboot|refused)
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
row other_layout win64 8.0 "$template" refused
row other_wine win32 9.0 "$template" refused
row no_template win32 8.0 "" wineboot
cp -a "$template" "$work/changed"
echo "${stamp}1" > "$work/changed/.tornquil-template"
row changed_script win32 8.0 "$work/changed" refused
row missing_template win32 8.0 "$work/nowhere" refused
ok "the template is as it was" \
  test "$(cd "$template" && find . -type f -exec sha256sum {} + | sort)" = "$before"

# Where links cannot be made (the template on one filesystem, the prefix
# on another), the template is copied whole; where it cannot be copied
# either, the reason is told and no prefix is left.
fake cp <<'EOF2'
case $1 in -al) echo "cp: cannot create hard link: Invalid cross-device link" >&2
                exit 1 ;;
           -a) [ -z "${COPY_FAILS:-}" ] ||
                 { echo "cp: error writing: No space left on device" >&2; exit 1; } ;;
esac
exec /bin/cp "$@"
EOF2
row across_filesystems win32 8.0 "$template" copy
COPY_FAILS=1 TORNQUIL_PREFIX_TEMPLATE=$template WINE_VERSION=8.0 \
  "$work/checkout/tests/e2e/wine-prefix" cases "$work/prefixes/full" win32 \
  wine > "$work/out" 2>&1
status=$?
ok "a copy that fails: status $status" test "$status" -eq 1
ok "a copy that fails: says why: $(cat "$work/out")" \
  grep -q 'cannot copy the template.*No space left on device' "$work/out"
ok "a copy that fails: no half prefix, nothing beside it: $(ls "$work/prefixes")" \
  test ! -e "$work/prefixes/full" -a ! -e "$work/prefixes/full.error"
rm "$work/bin/cp"

# A watcher: once the process it watches ends, however it ends (KILL, which
# no trap sees), the prefix and its home folder go; it is not of the
# watched process's tree, so a kill of that tree spares it.
watched=$work/watched
mkdir -p "$watched" "$watched.home"
sleep 300 &
sleeper=$!
"$work/checkout/tests/e2e/wine-prefix" watch "$watched" win32 "$sleeper" wine \
  > "$work/out" 2>&1
ok "watch: started, status $?: $(cat "$work/out")" test $? -eq 0
watcher=$(pgrep -o -f "wine-prefix watching $watched ")
ok "watch: a watcher runs" test -n "$watcher"
ok "watch: outside the caller's tree (its parent $(ps -o ppid= -p "$watcher"))" \
  test "$(ps -o ppid= -p "$watcher" | tr -d ' ')" != $$
sleep 2
ok "watch: nothing taken down while the process lives" test -d "$watched"
kill -KILL "$sleeper"
for _ in $(seq 50); do [ -e "$watched" ] || break; sleep 0.2; done
ok "watch: the prefix taken down once the process was killed" test ! -e "$watched"
ok "watch: its home folder too" test ! -e "$watched.home"
for _ in $(seq 25); do kill -0 "$watcher" 2> /dev/null || break; sleep 0.2; done
ok "watch: the watcher has ended" sh -c '! kill -0 "$1" 2> /dev/null' - "$watcher"
ok "watch: what it took down is noted: $(cat "$work/watched.log" 2>&1)" \
  grep -qF "$watched: taken down by the watcher, since process $sleeper ended" \
    "$work/watched.log"

# A shell check's own prefix (own_prefix) is taken down by the check
# itself as it ends, leaving the watcher nothing to do.
checkout tests/harness.sh
mkdir -p "$work/checkout/tests/x" "$work/own"
cat > "$work/checkout/tests/x/check" <<'EOF2'
#!/bin/sh
. "$(dirname "$0")/../harness.sh"
own_prefix "$1/p" win32 wine
echo "$prefix" > "$1/made"
ok "the prefix is there" test -d "$prefix/drive_c"
finish
EOF2
sh "$work/checkout/tests/x/check" "$work/own" > "$work/out" 2>&1
status=$?
own=$(cat "$work/own/made")
ok "own_prefix: the check passed, status $status: $(cat "$work/out")" \
  test "$status" -eq 0
for _ in $(seq 50); do
  pgrep -f "wine-prefix watching $own " > /dev/null || break
  sleep 0.2
done
ok "own_prefix: its watcher has ended" \
  sh -c '! pgrep -f "wine-prefix watching $1 " > /dev/null' - "$own"
ok "own_prefix: the prefix is gone" test ! -e "$own"
ok "own_prefix: taken down by the check, not the watcher: $(cat "$work/own/watched.log" 2>&1)" \
  test ! -e "$work/own/watched.log"
"$work/checkout/tests/e2e/wine-prefix" watch "$watched" win32 "$sleeper" wine \
  > "$work/out" 2>&1
ok "watch: a process that is gone is refused, status $?" test $? -ne 0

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
