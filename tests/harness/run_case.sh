#!/bin/sh
# tests/e2e/run-case with stand-ins for the prefix maker and Wine, each run
# isolated as its test runs it: a case runs in an environment made from
# nothing but its own short list (the caller's locale, proxy and Wine
# variables, and one no system has yet, do not reach it), in the locale
# its needs call for; it passes only when the program ended with 0 and
# said "CASE: passed", and otherwise has the program's status; a prefix
# that cannot be made fails the case; started outside the namespaces of
# tests/isolate, it runs in namespaces of its own.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
checkout tests/e2e/run-case tests/e2e/wine-run tests/isolate tests/isolate-start \
  tests/isolate-inside tests/isolated.sh
log=$work/log
cat > "$work/checkout/tests/e2e/wine-prefix" <<EOF2
#!/bin/sh
echo "\$1 \$2" >> "$log"
# Its complaint on standard error, as wine-prefix's own are.
[ "\$1" = cases ] && [ -f "$work/no-prefix" ] && { echo "wineboot broke" >&2; exit 1; }
exit 0
EOF2
chmod +x "$work/checkout/tests/e2e/wine-prefix"
# Wine: what it was given and its environment, then STATUS and what the
# case says from files (the caller's variables cannot reach them), in CR LF
# as e2e.exe writes them.
fake wine <<EOF2
echo "\$*" > "$work/args"
env | grep -v '^TORNQUIL_ISOLATED=' | sort > "$work/env"
echo "\$TORNQUIL_ISOLATED" > "$work/isolated"
printf 'the case said this\r\n'
sed 's/\$/\r/' "$work/verdict"
exit \$(cat "$work/status")
EOF2
echo "found_per_user: passed" > "$work/verdict"
run() {  # run NEEDS STATUS: the case's run, its output in $work/said
  echo "$2" > "$work/status"
  : > "$log"
  env LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LC_TELEPHONE=de_DE.UTF-8 \
    LC_SOMETHING_NEW=x LANGUAGE=de http_proxy=http://proxy.invalid \
    WINEDLLOVERRIDES=ole32=n WINEARCH=win32 TORNQUIL_PREFIX_TEMPLATE=/t \
    "$work/checkout/tests/isolate" "$work/checkout/tests/e2e/run-case" \
    win64 "$1" /e2e.exe found_per_user "$work/bin/wine" > "$work/said" 2>&1
}

# row NEEDS LOCALE...: the whole environment the program sees.
row() {
  needs=$1
  shift
  run "$needs" 0
  ok "$needs: passed" test $? -eq 0
  {
    printf '%s\n' "HOME=/tmp/home" WINEPREFIX=/tmp/prefix \
      PATH=/usr/local/bin:/usr/bin:/bin TORNQUIL_PREFIX_TEMPLATE=/t \
      WINEDEBUG=-all "$@"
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
ok "the prefix made for the case: $(tr '\n' ' ' < "$log")" \
  test "$(cat "$log")" = "cases /tmp/prefix"
ok "the program ran in the run's own namespaces, not the check's" \
  sh -c '[ -s "$1" ] && [ "$(cat "$1")" != "$TORNQUIL_ISOLATED" ]' - \
  "$work/isolated"

# What e2e.exe says decides as much as its status.
for verdict in "" "found_per_user: FAILED" "e2e: no case found_per_user" \
    "found_per_user: passed and more" "other_case: passed"; do
  echo "$verdict" > "$work/verdict"
  run nothing 0
  got=$?
  ok "status 0 saying '$verdict': failed, not $got" test "$got" -eq 1
  ok "status 0 saying '$verdict': says why" \
    grep -q 'did not say "found_per_user: passed"' "$work/said"
done
echo "found_per_user: passed" > "$work/verdict"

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
ok "no prefix: says why, after the failure: $(cat "$work/said")" \
  test "$(sed -n '/FAILED: no prefix for the case:$/{n;p;}' "$work/said")" = \
    "wineboot broke"

# wine-run, which starts the case's program: its output and complaints
# passed on once it ends, its status kept, and its file in /tmp removed,
# also when it is ended by TERM.
wine_run=$work/checkout/tests/e2e/wine-run
tmp_before=$(ls -A /tmp)
said=$("$wine_run" sh -c 'echo said; echo complained >&2; exit 5')
ok "wine-run: the program's status, $?" test $? -eq 5
ok "wine-run: what the program said: $said" test "$said" = "said
complained"
ok "wine-run: its file removed" test "$(ls -A /tmp)" = "$tmp_before"
"$wine_run" sh -c ': > "$1"; sleep 2' - "$work/started" > /dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do [ -e "$work/started" ] && break; sleep 0.1; done
kill -TERM "$pid"
wait "$pid"
ok "wine-run ended by TERM: status $?, not 0" test $? -ne 0
ok "wine-run ended by TERM: its file removed: $(ls -A /tmp)" \
  test "$(ls -A /tmp)" = "$tmp_before"

# Outside the namespaces that take its Wine down: run in namespaces of
# its own.
rm -f "$work/isolated"
echo 0 > "$work/status"
TORNQUIL_ISOLATED=elsewhere "$work/checkout/tests/e2e/run-case" win64 \
  nothing /e2e.exe found_per_user "$work/bin/wine" > "$work/said" 2>&1
got=$?
ok "not isolated: passed, status $got: $(cat "$work/said")" test "$got" -eq 0
ok "not isolated: Wine in namespaces of its own: $(cat "$work/isolated")" \
  sh -c '[ -s "$1" ] && [ "$(cat "$1")" != elsewhere ] &&
         [ "$(cat "$1")" != "$(readlink /proc/self/ns/mnt)" ]' - "$work/isolated"
finish
