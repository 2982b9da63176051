"""skips.py TESTS: each test of ctest's JSON list TESTS (--show-only=json-v1)
as "NAME STATUS", STATUS the exit status it takes for a skip, or "-"."""
import json
import sys

for t in json.load(open(sys.argv[1]))["tests"]:
    skip = [p["value"] for p in t.get("properties", [])
            if p["name"] == "SKIP_RETURN_CODE"]
    print(t["name"], skip[0] if skip else "-")
