#!/bin/sh
# tests/e2e/run-case with stand-ins for the prefix maker and Wine: a case
# runs in an environment made from nothing but its own short list (the
# caller's locale, proxy and Wine variables, and one no system has yet, do
# not reach it), in the locale its needs call for; its status is the
# program's; a prefix that cannot be made fails the case; and the prefix is
# taken down however the run ends, a TERM included.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
checkout tests/e2e/run-case tests/e2e/wine-run
log=$work/log
cat > "$work/checkout/tests/e2e/wine-prefix" <<EOF2
#!/bin/sh
echo "\$1 \$2" >> "$log"
[ "\$1" = cases ] && [ -f "$work/no-prefix" ] && { echo "wineboot broke"; exit 1; }
exit 0
EOF2
chmod +x "$work/checkout/tests/e2e/wine-prefix"
# Wine: what it was given and its environment, then STATUS from a file
# (the caller's variables cannot reach it); SLOW waits.
fake wine <<EOF2
echo "\$*" > "$work/args"
env | sort > "$work/env"
[ -f "$work/slow" ] && { echo \$\$ > "$work/slow"; exec sleep 60; }
echo "the case said this"
exit \$(cat "$work/status")
EOF2
prefix=$work/p
run() {  # run NEEDS STATUS: the case's run, its output in $work/said
  echo "$2" > "$work/status"
  : > "$log"
  env LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LC_TELEPHONE=de_DE.UTF-8 \
    LC_SOMETHING_NEW=x LANGUAGE=de http_proxy=http://proxy.invalid \
    WINEDLLOVERRIDES=ole32=n WINEARCH=win32 TORNQUIL_PREFIX_TEMPLATE=/t \
    "$work/checkout/tests/e2e/run-case" "$prefix" win64 "$1" /e2e.exe \
    found_per_user "$work/bin/wine" > "$work/said" 2>&1
}

# row NEEDS LOCALE...: the whole environment the program sees.
row() {
  needs=$1
  shift
  run "$needs" 0
  ok "$needs: passed" test $? -eq 0
  {
    printf '%s\n' "HOME=$prefix.home" PATH=/usr/local/bin:/usr/bin:/bin \
      TORNQUIL_PREFIX_TEMPLATE=/t WINEDEBUG=-all "WINEPREFIX=$prefix" "$@"
    # What the shell that runs the stand-in sets of its own.
    grep -E '^(PWD|SHLVL|_)=' "$work/env"
  } | sort > "$work/want"
  ok "$needs: the environment is $(tr '\n' ' ' < "$work/want"), not $(diff "$work/want" "$work/env" | grep '^>' | tr '\n' ' ')" \
    cmp -s "$work/want" "$work/env"
}
row nothing LANG=C.UTF-8
row short_names LANG=C.UTF-8
row cp932 LANG=ja_JP.UTF-8
row cp936 LANG=zh_CN.UTF-8
row japanese_input LANG=C.UTF-8 LC_MESSAGES=ja_JP.UTF-8
ok "the program is e2e.exe with the case" test "$(cat "$work/args")" = \
  "/e2e.exe found_per_user"
ok "what the case said is shown" grep -q 'the case said this' "$work/said"
ok "the prefix made, then taken down" \
  test "$(cat "$log")" = "cases $prefix
teardown $prefix"

for status in 1 77 124; do
  run nothing "$status"
  got=$?
  ok "the case's status $status is the test's, not $got" test "$got" -eq "$status"
done
: > "$work/no-prefix"
run nothing 0
got=$?
rm "$work/no-prefix"
ok "no prefix: failed, not $got" test "$got" -eq 1
ok "no prefix: says why" grep -q 'wineboot broke' "$work/said"
ok "no prefix: taken down all the same" grep -q "^teardown $prefix\$" "$log"

: > "$work/slow"
: > "$log"
"$work/checkout/tests/e2e/run-case" "$prefix" win64 nothing /e2e.exe \
  found_per_user "$work/bin/wine" > "$work/said" 2>&1 &
runner=$!
for _ in $(seq 100); do [ -s "$work/slow" ] && break; sleep 0.1; done
kill -TERM "$runner"
wait "$runner"
got=$?
ok "TERM ends the run: status $got" test "$got" -ne 0
ok "TERM: the prefix taken down" grep -q "^teardown $prefix\$" "$log"
ok "TERM: nothing of the case's left" test ! -e "$prefix.home"
kill "$(cat "$work/slow")" 2>/dev/null
finish
