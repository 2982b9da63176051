#!/bin/sh
# containers/fixed-layout-profile on a small profile of Podman's form: the
# same profile with one rule more, which allows personality with its first
# argument 0x40000 alone, and nothing else changed; without a profile, or
# with one it cannot read, a failure that says why and prints nothing; the
# wrong number of arguments, its usage.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
make=$here/containers/fixed-layout-profile
cat > "$work/default.json" <<'EOF2'
{"defaultAction": "SCMP_ACT_ERRNO", "defaultErrnoRet": 38,
 "syscalls": [
  {"names": ["read", "write"], "action": "SCMP_ACT_ALLOW", "args": []},
  {"names": ["personality"], "action": "SCMP_ACT_ALLOW",
   "args": [{"index": 0, "value": 8, "valueTwo": 0, "op": "SCMP_CMP_EQ"}]}]}
EOF2
"$make" "$work/default.json" > "$work/made.json" 2> "$work/err"
ok "made: status $?: $(cat "$work/err")" test $? -eq 0
# What was added, and what the rest is: the profile read back.
/usr/bin/python3 -c 'import json, sys
made, default = (json.load(open(f)) for f in sys.argv[1:])
added = made["syscalls"].pop()
print("rest", "same" if made == default else "changed")
print("added", added["names"], added["action"],
      [(a["index"], a["value"], a["op"]) for a in added["args"]])' \
  "$work/made.json" "$work/default.json" > "$work/read" 2>&1
ok "the rest as it was: $(cat "$work/read")" contains "$work/read" "rest same"
ok "one rule more: personality 0x40000 alone" contains "$work/read" \
  "added ['personality'] SCMP_ACT_ALLOW [(0, 262144, 'SCMP_CMP_EQ')]"
for bad in missing not-json; do
  [ "$bad" = missing ] || echo '{"syscalls": ' > "$work/$bad"
  "$make" "$work/$bad" > "$work/made.json" 2> "$work/err"
  ok "a profile $bad: status $?, not 1" test $? -eq 1
  ok "a profile $bad: says so, in one line: $(cat "$work/err")" sh -c \
    '[ "$(wc -l < "$1")" -eq 1 ] && grep -q "^fixed-layout-profile: $2: no seccomp profile" "$1"' \
    - "$work/err" "$work/$bad"
  ok "a profile $bad: prints nothing" test ! -s "$work/made.json"
done
"$make" > "$work/out" 2>&1
ok "no profile named: status $?, not 2" test $? -eq 2
ok "no profile named: its usage: $(cat "$work/out")" \
  contains "$work/out" "usage: fixed-layout-profile DEFAULT"
finish
