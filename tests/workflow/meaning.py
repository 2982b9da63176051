"""What the hosted runner's workflow must do, beyond what a linter checks
(tests/workflow/meaning says what, and runs this): meaning.py WINDOWS-WORKFLOW
BUILD-ON-WINDOWS CONTRIBUTING DEBIAN-WORKFLOW CASES prints a line per
check, "ok: WHAT" or "FAILED: WHAT"."""
import re, sys, yaml
flow = yaml.safe_load(open(sys.argv[1]))
jobs = flow["jobs"]
def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + " ".join(what.split()))
def runs(step):
    return step.get("run", "") or ""
def uses(step):
    return step.get("uses", "") or ""

builders = [name for name, job in jobs.items()
            if str(job.get("container", "")).startswith("debian:12")
            and any("scripts/release" in runs(s).split() for s in job["steps"])]
check(len(builders) == 1, "one job builds the release in debian:12: %s" % builders)
handed = set()
for name in builders:
    steps = jobs[name]["steps"]
    hand = [runs(s).split() for s in steps
            if runs(s).strip().startswith("release/hand-on ")]
    folder = hand[0][-1] if hand and len(hand[0]) == 3 else None
    check(folder is not None, "%s hands on with release/hand-on BUILD OUT: %s"
          % (name, hand))
    for s in steps:
        if uses(s).startswith("actions/upload-artifact@"):
            handed.add(s["with"]["name"])
            check(str(s["with"].get("path", "")).strip() == folder,
                  "%s hands on what release/hand-on gathered (%s), no other: %s"
                  % (name, folder, s["with"].get("path")))
check(bool(handed), "the release build is handed on: %s" % sorted(handed))
takers = []
downloaded = {}
results = {}
for name, job in jobs.items():
    if "windows" not in str(job.get("runs-on")):
        continue
    steps = job["steps"]
    case_steps = [i for i, s in enumerate(steps)
                  if "run-cases.cmd --disposable-machine" in runs(s)]
    if not case_steps:
        continue
    first = case_steps[0]
    words = runs(steps[first]).split()
    check("--require short_names" in runs(steps[first]),
          "%s: the cases require 8.3 names: %s" % (name, runs(steps[first]).strip()))
    out = words[-1]
    after = steps[first + 1:]
    kept = [s for s in after if uses(s).startswith("actions/upload-artifact@")]
    check(bool(kept) and all(str(s.get("if", "")).strip() == "always()" and
                             str(s["with"].get("path", "")).strip() == out
                             for s in kept),
          "%s: the results (%s) kept with if: always()" % (name, out))
    if kept:
        results[name] = kept[0]["with"].get("name")
    summary = [s for s in after
               if runs(s).split()[:3] == ["sh", "release/cases-summary", out]]
    check(bool(summary) and all(str(s.get("if", "")).strip() == "always()"
                                and s.get("shell") == "bash"
                                and "$GITHUB_STEP_SUMMARY" in runs(s)
                                for s in summary),
          "%s: release/cases-summary %s in bash, with if: always(), into the "
          "job's summary" % (name, out))
    for i, s in enumerate(steps[:first]):
        text = runs(s).strip()
        allowed = (not text and (uses(s).startswith("actions/")
                                 or uses(s).startswith("msys2/setup-msys2@"))) \
            or text == "scripts/build-on-windows" \
            or text.startswith("sh release/check-handed ")
        check(allowed, "%s: step %d before the cases decides nothing but the "
              "build: %s" % (name, i + 1, text or uses(s)))
    check(not any("fsutil" in runs(s) for s in steps),
          "%s: no fsutil step (run-cases.cmd turns 8.3 names on)" % name)
    needs = job.get("needs", [])
    needs = [needs] if isinstance(needs, str) else needs
    took = [s.get("with", {}) for s in steps[:first]
            if uses(s).startswith("actions/download-artifact@") and
            s.get("with", {}).get("name") in handed and set(needs) & set(builders)]
    if took:
        takers.append(name)
        downloaded[name] = took[0].get("name")
        build = str(took[0].get("path", "")).strip()
        check(any(runs(s).split() == ["sh", "release/check-handed", build]
                  and s.get("shell") == "bash" for s in steps[:first]) and
              words[-2] == build,
              "%s: what arrived in %s checked with release/check-handed, in "
              "bash, and the cases run on it" % (name, build))
    else:
        built = [s for s in steps[:first] if runs(s).strip() == "scripts/build-on-windows"]
        check(bool(built), "%s: builds what it runs the cases on, with "
              "scripts/build-on-windows" % name)
check(bool(takers), "a Windows job runs the cases on the release build: %s" % takers)

for name, job in jobs.items():
    for s in job.get("steps", []):
        if uses(s).startswith("actions/upload-artifact@"):
            check(s.get("with", {}).get("overwrite") is True,
                  "%s: the upload %s may be made again (overwrite)"
                  % (name, s.get("with", {}).get("name")))

# What starts the workflow, as GitHub's workflow syntax has it: a push
# filtered by branches alone starts it for no tag, and one whose tags
# filter leaves out the release's tag starts it for no release.
import fnmatch
def pushed(on, ref_kind, name):
    if isinstance(on, (str, list)):
        return "push" in ([on] if isinstance(on, str) else on)
    if not isinstance(on, dict) or "push" not in on:
        return False
    push = on["push"] or {}
    kinds = {"branches": "branches", "tags": "tags"}
    if not any(k in push for k in ("branches", "branches-ignore", "tags", "tags-ignore")):
        return True
    want, ignore = kinds[ref_kind], kinds[ref_kind] + "-ignore"
    if want in push:
        return any(fnmatch.fnmatchcase(name, p) for p in push[want])
    if ignore in push:
        return not any(fnmatch.fnmatchcase(name, p) for p in push[ignore])
    return False
# PyYAML reads the key "on" as true.
on = flow.get("on", flow.get(True))
check(pushed(on, "tags", "v1.00"), "a push of the tag v1.00 starts the "
      "workflow, which publishes the release: %s" % on)
check(pushed(on, "branches", "main"), "a push to main starts the "
      "workflow: %s" % on)

# What the jobs install, against what their scripts need beyond a Debian
# image: scripts/release the build's tools, release/hand-on unzip (it
# compares the program with the zip's copy). Checked where a job runs
# the script in a Debian container.
needs_packages = {
    "scripts/release": {"cmake", "ninja-build", "g++-mingw-w64-i686-win32",
                        "binutils-mingw-w64-i686"},
    "release/hand-on": {"unzip"},
}
for name, job in jobs.items():
    if not str(job.get("container", "")).startswith("debian:"):
        continue
    installed = set()
    for s in job.get("steps", []):
        text = runs(s).replace("\\\n", " ")
        for line in text.splitlines():
            words = line.split()
            if "apt-get" in words and "install" in words:
                installed |= {w for w in words[words.index("install") + 1:]
                              if not w.startswith("-")}
        for script, packages in needs_packages.items():
            if any(line.split()[:1] == [script] or
                   script in line.split() for line in text.splitlines()):
                check(packages <= installed, "%s installs what %s needs before "
                      "it runs: %s" % (name, script, sorted(packages - installed)))

# A Windows job that runs the cases holds every case's limit (the rows of
# the table), one after another, and a quarter of an hour for its other
# steps (a build, MSYS2's packages): cases that hang end at their own
# limits, each named in the results, before GitHub cancels the job.
limits = [int(m.group(1)) for m in re.finditer(
    r"^CASE\(\w+, \w+, \w+, \w+, (\d+)\)$", open(sys.argv[5]).read(), re.M)]
check(len(limits) > 0, "the cases' limits are read: %d" % len(limits))
for name, job in jobs.items():
    if not any("run-cases.cmd" in runs(s) for s in job.get("steps", [])):
        continue
    # Not GitHub's six hours either, which a step that hangs outside the
    # cases would take up.
    minutes = job.get("timeout-minutes", 360)
    need = (sum(limits) + 15 * 60) / 60
    check(need <= minutes <= need + 30, "%s: its limit, %s minutes, holds "
          "every case's limit and its other steps, %.0f minutes, and not "
          "much more" % (name, minutes, need))

# Every job has a limit of its own, not GitHub's six hours, which a step
# that hangs would take up.
for name, job in jobs.items():
    check(0 < job.get("timeout-minutes", 360) <= 120,
          "%s: a time limit of its own (%s minutes)"
          % (name, job.get("timeout-minutes")))

# Publishing.
check(flow.get("permissions") == {"contents": "read"},
      "the workflow's own permissions: contents read alone, not %s"
      % flow.get("permissions"))
publishers = [name for name, job in jobs.items()
              if any("release/publish" in runs(s)
                     for s in job.get("steps", []))]
check(len(publishers) == 1, "one job publishes: %s" % publishers)
for name in publishers:
    job = jobs[name]
    check(str(job.get("if", "")).replace(" ", "") == "startsWith(github.ref,'refs/tags/v')",
          "%s: for tags v... alone: %s" % (name, job.get("if")))
    needs = job.get("needs", [])
    needs = [needs] if isinstance(needs, str) else needs
    check(bool(set(needs) & set(takers)),
          "%s: after the cases on the release's bytes: needs %s" % (name, needs))
    check(job.get("permissions") == {"contents": "write", "id-token": "write",
                                     "attestations": "write"},
          "%s: the least permissions: %s" % (name, job.get("permissions")))
    steps = job["steps"]
    got = {s.get("with", {}).get("name"): str(s.get("with", {}).get("path", "")).strip()
           for s in steps if uses(s).startswith("actions/download-artifact@")}
    tested = [t for t in takers if t in needs]
    build = got.get(downloaded[tested[0]]) if tested else None
    result = got.get(results.get(tested[0])) if tested else None
    check(build is not None and result is not None and len(got) == 2,
          "%s: takes the build the cases ran on and their results, nothing "
          "else: %s" % (name, got))
    def at(words):
        return [i for i, s in enumerate(steps) if runs(s).split() == words]
    check_at = at(["release/check-handed", str(build)])
    tag_at = at(["release/tag", str(build)])
    attest = [i for i, s in enumerate(steps)
              if uses(s).startswith("actions/attest-build-provenance@")]
    publish = at(["release/publish", str(build), str(result)])
    check(all([check_at, tag_at, attest, publish]) and
          check_at[0] < tag_at[0] < attest[0] < publish[0],
          "%s: the build checked, then the tag, then attested, then published "
          "with its results" % name)
    if attest:
        subjects = str(steps[attest[0]].get("with", {}).get("subject-path", "")).split()
        check(subjects == ["%s/tornquil-*-win32.zip" % build, "%s/tornquil.exe" % build],
              "%s: the zip and the .exe attested: %s" % (name, subjects))
for name, job in jobs.items():
    if name not in publishers:
        check("permissions" not in job,
              "%s: no permission beyond the workflow's" % name)

# Building on Windows: the script the workflow runs, from the packages it
# names, as CONTRIBUTING says.
script = open(sys.argv[2]).read()
check(re.search(r"^cmake -S ", script, re.M) and
      re.search(r"^cmake --build ", script, re.M),
      "scripts/build-on-windows configures and builds")
named = re.search(r"pacman -S --needed (.*)", script)
named = named.group(1).split() if named else []
contributing = open(sys.argv[3]).read()
section = contributing.split("## Building on Windows", 1)[-1].split("\n## ", 1)[0]
check("scripts/build-on-windows" in section,
      "CONTRIBUTING's Building on Windows runs scripts/build-on-windows")
check(all(p in section for p in named) and named,
      "CONTRIBUTING's Building on Windows names the packages: %s" % named)
for name, job in jobs.items():
    for s in job.get("steps", []):
        if uses(s).startswith("msys2/setup-msys2@"):
            check(sorted(s["with"].get("install", "").split()) == sorted(named),
                  "%s: MSYS2 installs what scripts/build-on-windows names: %s"
                  % (name, named))

prefixes = {"MINGW32": "mingw-w64-i686-", "MINGW64": "mingw-w64-x86_64-",
            "UCRT64": "mingw-w64-ucrt-x86_64-", "CLANG64": "mingw-w64-clang-x86_64-"}
for name, job in jobs.items():
    for s in job.get("steps", []):
        if uses(s).startswith("msys2/setup-msys2@"):
            env = s["with"]["msystem"]
            packages = s["with"].get("install", "").split()
            gcc = prefixes.get(env, "?") + "gcc"
            check(gcc in packages,
                  "%s: MSYS2 %s installs its own compiler %s (installs %s)"
                  % (name, env, gcc, " ".join(packages)))

least = {"actions/checkout": 5, "actions/upload-artifact": 6,
         "actions/download-artifact": 7}
for name, job in jobs.items():
    for s in job.get("steps", []):
        action, _, version = uses(s).partition("@")
        if action in least:
            major = int(re.match(r"v(\d+)", version).group(1))
            check(major >= least[action],
                  "%s: %s@%s runs on current Node.js (v%d or later)"
                  % (name, action, version, least[action]))

# The README's test command, as CI runs it, on Debian 12 and 13, each with
# a /tmp of its own that programs may run from.
debian = yaml.safe_load(open(sys.argv[4]))["jobs"]
tested = set()
for name, job in debian.items():
    container = job.get("container", {})
    releases = job.get("strategy", {}).get("matrix", {}).get("release", [])
    image = str(container.get("image", ""))
    images = [image.replace("${{ matrix.release }}", str(r)) for r in releases] or [image]
    ci = any(runs(s).strip() == "bash .ci/run" for s in job.get("steps", []))
    # A checkout without git is a tree without history, where the checks
    # that read it skip: git is installed before the checkout.
    steps = job.get("steps", [])
    checkout = [i for i, s in enumerate(steps)
                if uses(s).startswith("actions/checkout@")]
    # A fresh image has no package lists: they are read first.
    git = [i for i, s in enumerate(steps)
           if re.search(r"apt-get update\b.*\n(.*\n)*.*apt-get install .*\bgit\b",
                        runs(s).replace("\\\n", " "))]
    check(bool(checkout) and bool(git) and git[0] < checkout[0],
          "%s reads the package lists, then installs git, before its checkout"
          % name)
    check(0 < job.get("timeout-minutes", 360) <= 120,
          "%s: a time limit of its own (%s minutes)"
          % (name, job.get("timeout-minutes")))
    options = str(container.get("options", "")).split()
    tmp = "/tmp:exec" in options[options.index("--tmpfs") + 1:][:1] \
        if "--tmpfs" in options else False
    # What tests/isolate needs of Docker for its namespaces, as Docker
    # documents each: CAP_SYS_ADMIN, which its default seccomp profile
    # also reads to let mount, unshare and clone make namespaces; no
    # AppArmor profile (docker-default denies mount); /proc unmasked (the
    # kernel refuses a new proc where parts of /proc are covered). And
    # not --privileged, which would give every device and capability.
    # No seccomp filter: Docker's default refuses the fixed layout
    # (setarch -R) that isolate asks for, and reads no profile of the
    # repository's (it starts the container before the checkout).
    pairs = set(zip(options, options[1:]))
    isolating = {("--cap-add", "SYS_ADMIN"),
                 ("--security-opt", "apparmor=unconfined"),
                 ("--security-opt", "systempaths=unconfined"),
                 ("--security-opt", "seccomp=unconfined")} <= pairs \
        and "--privileged" not in options
    # One release failing would otherwise cancel the other's job, and with
    # it what that release alone would have shown.
    if len(releases) > 1:
        check(job.get("strategy", {}).get("fail-fast") is False,
              "%s: one release failing leaves the others running "
              "(fail-fast: false)" % name)
    for image in images:
        check(ci and tmp, "%s in %s runs bash .ci/run with /tmp a tmpfs that "
              "programs may run from" % (name, image))
        check(isolating, "%s in %s lets tests/isolate make its namespaces, "
              "and no more: %s" % (name, image, " ".join(options)))
        if ci and tmp and isolating:
            tested.add(image)
check(tested >= {"debian:12", "debian:13"},
      "the test command runs on Debian 12 and 13: %s" % sorted(tested))
