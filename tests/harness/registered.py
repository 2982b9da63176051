"""registered.py LISTED REGISTERED IMAGE: the end-to-end tests that a build
registers (ctest's JSON list, REGISTERED) against the cases e2e.exe lists
(LISTED: NAME SUBJECT NEEDS GROUP SECONDS a line), for a build of IMAGE
(win32 or win64): each case as e2e.CASE in a prefix of the image's layout,
over its template, and a 32-bit image's wow64 and also_wow64 cases as
wow64.CASE in a win64 prefix, each with its case's time and a minute. Prints
each difference, then "checked N"."""
import json, sys
listed, registered, image = sys.argv[1:]
want = {}
for line in open(listed):
    name, subject, needs, group, seconds = line.split()
    # A test's own limit, a minute beyond its case's, for its prefix.
    limit = float(seconds) + 60
    if needs != "wow64":
        want["e2e." + name] = (image, name, limit)
    if image == "win32" and (needs == "wow64" or group == "also_wow64"):
        want["wow64." + name] = ("win64", name, limit)
got = {}
for test in json.load(open(registered))["tests"]:
    if not test["name"].startswith(("e2e.", "wow64.")):
        continue
    env = [v for p in test.get("properties", []) if p["name"] == "ENVIRONMENT"
           for v in p["value"]]
    # isolate --32bit run-case LAYOUT NEEDS E2E CASE WINE...
    layout, case = test["command"][3], test["command"][6]
    template = [v for v in env if v.startswith("TORNQUIL_PREFIX_TEMPLATE=")]
    if len(template) != 1 or not template[0].endswith("/wine-template-" + layout):
        layout = "%s with %s" % (layout, template)
    timeout = [p["value"] for p in test.get("properties", [])
               if p["name"] == "TIMEOUT"]
    got[test["name"]] = (layout, case, float(timeout[0]) if timeout else None)
for name in sorted(set(want) | set(got)):
    if want.get(name) != got.get(name):
        print("%s: registered as %s, not %s" % (name, got.get(name), want.get(name)))
print("checked %d" % len(want))
