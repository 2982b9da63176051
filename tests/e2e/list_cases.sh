#!/bin/sh
# tests/e2e/list-cases with a stand-in for the prefix maker and Wine: the
# list is written when e2e.exe --list ends well and prints only cases;
# a --list that fails, prints a line that is no case, or prints nothing is
# refused, leaving the old list as it was; and the throwaway prefix is
# taken down however the run ends, a TERM included, or, asked to, kept
# stopped as the template of later prefixes when the list was written.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
checkout tests/e2e/list-cases tests/e2e/wine-run
log=$work/log
cat > "$work/checkout/tests/e2e/wine-prefix" <<EOF2
#!/bin/sh
echo "\$1" >> "$log"
[ "\$1" = setup ] && echo made > "\$2/made"
[ "\$1" = teardown ] && rm -rf "\$2"
exit 0
EOF2
fake wineserver <<'EOF2'
echo "Wine 8.0"
EOF2
chmod +x "$work/checkout/tests/e2e/wine-prefix"
# Wine: prints what LISTING says, then ends with STATUS; SLOW waits.
fake wine <<'EOF2'
[ -n "${SLOW:-}" ] && { echo $$ > "$SLOW"; exec sleep 60; }
printf '%b' "$LISTING"
exit "${STATUS:-0}"
EOF2
out=$work/cases.txt

# row STATUS LISTING WANT: list-cases ends with WANT and the list is then
# LISTING (written) or the old one (refused).
row() {
  printf 'old_case\n' > "$out"
  : > "$log"
  STATUS=$1 LISTING=$2 TMPDIR=$work/tmp \
    "$work/checkout/tests/e2e/list-cases" "$out" win64 /e2e.exe wine \
    > "$work/said" 2>&1
  got=$?
  ok "'$2' (status $1): list-cases ends with $got, expected $3" \
    test "$got" -eq "$3"
  if [ "$3" -eq 0 ]; then
    ok "'$2': the list written" test "$(cat "$out")" = "$(printf '%b' "$2" | tr -d '\r')"
  else
    ok "'$2': the old list kept" test "$(cat "$out")" = old_case
  fi
  ok "'$2': the prefix made and taken down" \
    test "$(tr '\n' ' ' < "$log")" = "setup teardown "
  ok "'$2': nothing left in the temporary folder" test -z "$(ls -A "$work/tmp")"
}
mkdir "$work/tmp"
row 0 'found_per_user also=wow64\r\ncp932_x needs=cp932\r\nplain\r\n' 0
row 3 'found_per_user\r\n' 1
row 0 'found_per_user\r\nwine: something went wrong\r\n' 1
row 0 '' 1

# Asked to keep the prefix: kept, stopped, as the template, only when the
# list was written.
template=$work/template
for status in 0 3; do
  rm -rf "$template"
  : > "$log"
  STATUS=$status LISTING='plain\r\n' TMPDIR=$work/tmp \
    TORNQUIL_PREFIX_TEMPLATE=$template \
    "$work/checkout/tests/e2e/list-cases" "$out" win64 /e2e.exe wine \
    > "$work/said" 2>&1
  if [ "$status" -eq 0 ]; then
    ok "template: the prefix stopped and kept" \
      test "$(tr '\n' ' ' < "$log")" = "setup stop teardown "
    ok "template: the prefix that listed" test -f "$template/made"
    ok "template: stamped with its layout and Wine" \
      test "$(cat "$template/.tornquil-template")" = "win64 Wine 8.0"
  else
    ok "template: none where the list failed" test ! -e "$template"
  fi
  ok "template (status $status): nothing left in the temporary folder" \
    test -z "$(ls -A "$work/tmp")"
done

# Ended by TERM while Wine runs.
: > "$log"
SLOW=$work/started TMPDIR=$work/tmp \
  "$work/checkout/tests/e2e/list-cases" "$out" win64 /e2e.exe wine \
  > /dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do [ -s "$work/started" ] && break; sleep 0.1; done
kill -TERM "$pid"
began=$(date +%s)
wait "$pid"
got=$?
ok "ended by TERM: status $got, not 0" test "$got" -ne 0
ok "ended by TERM: at once, not when Wine ended" \
  test $(($(date +%s) - began)) -lt 10
ok "ended by TERM: the prefix taken down" contains "$log" teardown
kill "$(cat "$work/started")" 2>/dev/null
finish
