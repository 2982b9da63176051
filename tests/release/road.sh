#!/bin/sh
# The scripts that the workflow runs from the release's build to its
# publishing, on a build of stand-in files and with a stand-in gh that
# records what it is asked and keeps the files it is given, as a release:
# - release/hand-on hands on the zip, the programs and scripts the cases
#   need, the release's sums (the zip and tornquil.exe) and the sums of
#   all it hands on; it refuses a tornquil.exe that is not the zip's;
# - check-handed finds any file changed, missing or not handed on;
# - release/tag and release/publish take tags of "v" and the build's
#   version alone, before gh is asked anything;
# - release/publish makes the release with the zip, its sums and the
#   cases' results, the notes linking the run, published once its files
#   are there; a re-run fills a draft left part way and publishes it,
#   leaves a published release of the same bytes as it is, and fails on
#   one of other bytes; it refuses sums that do not check the zip, missing
#   results, and a file named like one in the zip; a failing gh fails it;
# - with the release's files and the zip unpacked in one folder, both of
#   the README's checks verify every file they should;
# - the README's "Get it" names those files;
# - cases-summary says what was skipped, and that there are no results
#   where there are none.
set -u
# shellcheck source=../harness.sh
. "$(dirname "$0")/../harness.sh"
command -v unzip > /dev/null || skip "no unzip"
release=$here/release
build=$work/build
mkdir "$build"
cd "$build" || exit 1
printf 'MZ the program' > tornquil.exe
for file in e2e.exe clipview.exe runtime_check.exe run-cases.cmd \
    tornquil.cmd tornquil.manifest; do
  printf '%s\r\n' "$file" > "$file"
done
# zip NAME FILE...: a zip NAME holding tornquil.exe and the FILEs made
# afresh, with the zip's own SHA256SUMS of them all, as CPack packs it.
zip() {
  name=$1
  shift
  mkdir "$work/inside"
  cp tornquil.exe "$work/inside/"
  for file in "$@"; do echo "$file" > "$work/inside/$file"; done
  # Summed before SHA256SUMS exists, which would otherwise be summed too.
  (cd "$work/inside" && sha256sum ./* | sed 's|  \./|  |' > "$work/sums" &&
   mv "$work/sums" SHA256SUMS)
  /usr/bin/python3 - "$name" "$work/inside" <<'EOF2'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for f in sorted(os.listdir(sys.argv[2])):
        z.write(os.path.join(sys.argv[2], f), f)
EOF2
  rm -r "$work/inside"
}
zip tornquil-9.99-win32.zip README.txt LICENSE.txt BUILDINFO.txt

# Handing on.
"$release/hand-on" "$build" "$work/handed" > "$work/out" 2>&1
status=$?
ok "hand-on: exit status $status, not 0: $(cat "$work/out")" test "$status" -eq 0
ok "hand-on: what is handed on: $(ls "$work/handed" | tr '\n' ' ')" \
  test "$(ls "$work/handed" | tr '\n' ' ')" = "clipview.exe e2e.exe \
handed.sha256 run-cases.cmd runtime_check.exe tornquil-9.99-SHA256SUMS \
tornquil-9.99-win32.zip tornquil.cmd tornquil.exe tornquil.manifest "
"$release/check-handed" "$work/handed" > "$work/out" 2>&1
status=$?
ok "check-handed: what arrived as handed on: $(cat "$work/out")" \
  test "$status" -eq 0
ok "check-handed: says how many files" contains "$work/out" \
  "check-handed: $(($(ls "$work/handed" | wc -l) - 1)) files as handed on"
# arrived CHANGE FILE: what arrived, with FILE changed (CHANGE: changed,
# missing, extra), fails the check, which names FILE.
arrived() {
  rm -rf "$work/arrived"
  cp -r "$work/handed" "$work/arrived"
  case $1 in
    changed) printf x >> "$work/arrived/$2" ;;
    missing) rm "$work/arrived/$2" ;;
    extra) : > "$work/arrived/$2" ;;
  esac
  "$release/check-handed" "$work/arrived" > "$work/out" 2>&1
  status=$?
  ok "check-handed, $2 $1: exit status $status, not 1" test "$status" -eq 1
  ok "check-handed, $2 $1: names it: $(cat "$work/out")" grep -qF "$2" "$work/out"
}
for path in "$work/handed"/*; do
  [ "${path##*/}" = handed.sha256 ] || arrived changed "${path##*/}"
done
arrived missing tornquil.exe
arrived extra stray.dll
# A name that is part of a handed file's name is a name of its own.
arrived extra tornquil.ex
arrived missing handed.sha256
ok "check-handed, no handed.sha256: says that alone: $(cat "$work/out")" \
  test "$(cat "$work/out")" = "check-handed: $work/arrived has no handed.sha256"
# A line of handed.sha256 that is no sum line, its file changed: the file
# does not pass for handed on.
rm -rf "$work/arrived"
cp -r "$work/handed" "$work/arrived"
sed -i 's/^[0-9a-f]\{64\}\( [ *]tornquil[.]exe\)$/garbled\1/' \
  "$work/arrived/handed.sha256"
printf x >> "$work/arrived/tornquil.exe"
"$release/check-handed" "$work/arrived" > "$work/out" 2>&1
status=$?
ok "check-handed, a garbled line: exit status $status, not 1: $(cat "$work/out")" \
  test "$status" -eq 1
ok "check-handed, a garbled line: it was garbled" \
  grep -qx 'garbled  tornquil[.]exe' "$work/arrived/handed.sha256"

# Without unzip: said, not blamed on the program.
mkdir "$work/nounzip"
for tool in sh dirname cat sed cp mkdir sha256sum cmp ls wc; do
  ln -s "$(command -v "$tool")" "$work/nounzip/"
done
PATH=$work/nounzip "$release/hand-on" "$build" "$work/handed3" \
  > "$work/out" 2>&1
status=$?
ok "hand-on without unzip: fails, status $status" test "$status" -eq 1
ok "hand-on without unzip: says it needs it, hands on nothing: $(cat "$work/out")" \
  sh -c 'grep -q "needs unzip" "$1" && test ! -e "$2"' - "$work/out" \
    "$work/handed3"

# OUT there already: refused, and left as it was.
before=$(cd "$work/handed" && sha256sum ./*)
"$release/hand-on" "$build" "$work/handed" > "$work/out" 2>&1
ok "hand-on into an OUT that is there: fails, status $?" test $? -ne 0
ok "hand-on into an OUT that is there: left as it was" \
  test "$(cd "$work/handed" && sha256sum ./*)" = "$before"
# OUT named relative to where the step runs, not to BUILD.
mkdir "$work/step"
(cd "$work/step" && "$release/hand-on" "$build" handed) \
  > "$work/out" 2>&1
ok "hand-on into a relative OUT: in the step's folder: $(cat "$work/out")" \
  test -f "$work/step/handed/handed.sha256" -a ! -e "$build/handed"
# The version is the zip's, wherever the build is: a checkout in a folder
# named like a release is no release.
mkdir -p "$work/tornquil-main/build"
cp "$build/tornquil-9.99-win32.zip" "$work/tornquil-main/build/"
ok "the version of a build in a folder named tornquil-main: $("$release/version" "$work/tornquil-main/build" 2>&1)" \
  test "$("$release/version" "$work/tornquil-main/build")" = 9.99
# Not exactly one zip: no version, and what is there said.
for zips in none "a folder named like one" two; do
  rm -rf "$work/versions"
  mkdir "$work/versions"
  case $zips in
    two) : > "$work/versions/tornquil-1.00-win32.zip"
         : > "$work/versions/tornquil-2.00-win32.zip" ;;
    a*) mkdir "$work/versions/tornquil-2.00-win32.zip" ;;
  esac
  "$release/version" "$work/versions" > "$work/out" 2>&1
  status=$?
  ok "release/version, $zips: exit status $status, not 1: $(cat "$work/out")" \
    test "$status" -eq 1
  ok "release/version, $zips: says so, no version" \
    grep -qx "release/version: no single tornquil-VERSION-win32.zip: .*" "$work/out"
done
rm -rf "$work/versions"
mkdir "$work/versions"
# No zip, and a tag of no version: refused all the same.
GITHUB_REF_NAME=v "$release/tag" "$work/versions" > "$work/out" 2>&1
ok "release/tag with no zip, tag 'v': exit status $?, not 1" test $? -eq 1
# The steps given the wrong number of folders: how to call them.
for step in "release/hand-on $build" "release/publish $work/handed"; do
  set -- $step
  "$here/$1" "$2" > "$work/out" 2>&1
  status=$?
  ok "$1 with one folder: exit status $status, not 2" test "$status" -eq 2
  ok "$1 with one folder: its usage alone: $(cat "$work/out")" \
    sh -c '[ "$(wc -l < "$2")" -eq 1 ] && grep -q "^usage: $1 " "$2"' - "$1" "$work/out"
done

printf 'MZ another program' > "$work/other.exe"
mkdir "$work/build2"
cp -p "$build"/* "$work/build2/"
cp "$work/other.exe" "$work/build2/tornquil.exe"
"$release/hand-on" "$work/build2" "$work/handed2" > "$work/out" 2>&1
status=$?
ok "hand-on, tornquil.exe not the zip's: exit status $status, not 1" \
  test "$status" -eq 1
ok "hand-on, tornquil.exe not the zip's: says so, hands on nothing" \
  sh -c 'grep -q "is not the one in" "$1" && test ! -e "$2"' - \
    "$work/out" "$work/handed2"

# Publishing, with the results of the cases' run.
results=$work/results
mkdir "$results"
printf 'fine: passed\r\n1 passed, 0 failed, 0 skipped\r\n' > "$results/results.txt"
printf '\r\nMicrosoft Windows [Version 10.0.20348.1]\r\n' > "$results/windows.txt"
printf 'fsutil answered\r\n' > "$results/8dot3name.log"
# gh: the release's state in $work/state (none: not found; draft;
# published), as "gh release view --json isDraft" answers, with --jq
# .isDraft or without;
# its files in $work/release; a published release refuses uploads, as an
# immutable one does.
fake gh <<EOF2
echo "gh \$*" >> "$work/gh.log"
# Without --repo, gh would take the repository of the folder it runs in.
case " \$* " in
  *" --repo owner/tornquil "*) ;;
  *) echo "gh: no --repo owner/tornquil" >&2; exit 1 ;;
esac
state=\$(cat "$work/state" 2> /dev/null)
case "\$1 \$2" in
  "release view")
    case \$state in
      draft) answer=true ;;
      published) answer=false ;;
      *) echo "release not found" >&2; exit 1 ;;
    esac
    case " \$* " in
      *" --jq .isDraft "*) echo "\$answer" ;;
      *) echo "{\"isDraft\":\$answer}" ;;
    esac ;;
  "release create"|"release upload")
    [ -z "\${GH_FAILS:-}" ] || { echo "HTTP 502" >&2; exit 1; }
    [ "\$state" != published ] ||
      { echo "HTTP 422: Cannot upload assets to an immutable release" >&2; exit 1; }
    case " \$* " in *" --draft "*) echo draft > "$work/state" ;; esac
    mkdir -p "$work/release"
    for arg; do [ ! -f "\$arg" ] || cp "\$arg" "$work/release/"; done ;;
  "release edit")
    case " \$* " in *" --draft=false "*)
      [ -s "$work/release/tornquil-9.99-win32.zip" ] ||
        { echo "published without its files" >> "$work/gh.log"; }
      echo published > "$work/state" ;;
    esac ;;
  "release download")
    while [ \$# -gt 0 ]; do
      case \$1 in --pattern) pattern=\$2 ;; --dir) dir=\$2 ;; esac
      shift
    done
    cp "$work/release/\$pattern" "\$dir/" ;;
esac
EOF2
export GITHUB_REPOSITORY=owner/tornquil GITHUB_SERVER_URL=https://github.invalid \
  GITHUB_RUN_ID=4242
run=https://github.invalid/owner/tornquil/actions/runs/4242
assets="8dot3name.log results.txt tornquil-9.99-SHA256SUMS \
tornquil-9.99-win32.zip windows.txt "
# publish TAG HANDED: release/publish as the publishing job runs it, with
# a fresh record of gh's calls and of the release's files.
publish() {
  rm -rf "$work/gh.log" "$work/release" "$work/state"
  : > "$work/gh.log"
  GITHUB_REF_NAME=$1 "$release/publish" "$2" "$results" \
    > "$work/out" 2>&1
  status=$?
}
# refused TAG HANDED WHY TEXT: release/publish refuses, saying TEXT, and
# asks gh nothing.
refused() {
  publish "$1" "$2"
  ok "$3: exit status $status, not 1" test "$status" -eq 1
  ok "$3: says why: $(cat "$work/out")" grep -qF "$4" "$work/out"
  ok "$3: gh not asked: $(cat "$work/gh.log")" test ! -s "$work/gh.log"
}

publish v9.99 "$work/handed"
ok "a new release: exit status $status, not 0: $(cat "$work/out")" \
  test "$status" -eq 0
ok "a new release: created as a draft with its files, then published: $(cat "$work/gh.log")" \
  sh -c 'grep -q "^gh release create v9.99 --repo owner/tornquil --verify-tag --draft " "$1" &&
         grep -q "^gh release edit v9.99 --repo owner/tornquil --draft=false " "$1" &&
         ! grep -q "published without its files" "$1" &&
         [ "$(cat "$2")" = published ]' - "$work/gh.log" "$work/state"
ok "a new release: the notes link the run" grep -qF "$run" "$work/gh.log"
ok "a new release: says what it published: $(cat "$work/out")" contains "$work/out" \
  "release/publish: v9.99 published with tornquil-9.99-win32.zip tornquil-9.99-SHA256SUMS results.txt windows.txt 8dot3name.log"
ok "a new release: published under its title and notes" \
  grep -q "^gh release edit v9.99 .* --title tornquil v9.99 --notes " "$work/gh.log"
ok "a new release: its files: $(ls "$work/release" | tr '\n' ' ')" \
  test "$(ls "$work/release" | tr '\n' ' ')" = "$assets"
# The README's checks, with everything unpacked in one folder: no file of
# the zip meets one of the release's.
cd "$work/release" || exit 1
unzip -n -q tornquil-9.99-win32.zip
sha256sum -c --ignore-missing tornquil-9.99-SHA256SUMS > "$work/sums" 2>&1
ok "the release's sums: $(cat "$work/sums")" test "$(cat "$work/sums")" = \
  "tornquil-9.99-win32.zip: OK
tornquil.exe: OK"
sha256sum -c SHA256SUMS > "$work/sums" 2>&1
ok "the zip's sums, unpacked beside the release's files: $(cat "$work/sums")" \
  test "$(cut -d: -f1 "$work/sums" | tr '\n' ' ')" = \
    "BUILDINFO.txt LICENSE.txt README.txt tornquil.exe "
cd "$work" || exit 1
# The README's "Get it" names each of the release's files, and the check.
sed -n '/^## Get it/,/^## /p' "$here/README.md" > "$work/get-it"
for file in $assets; do
  file=$(echo "$file" | sed 's/9\.99/1.00/')
  ok "the README names the release's $file" grep -qF "\`$file\`" "$work/get-it"
done
ok "the README checks with the release's sums" grep -qxF \
  "    sha256sum -c --ignore-missing tornquil-1.00-SHA256SUMS   # on Linux: the zip's sum" \
  "$work/get-it"

# again STATE: release/publish once more, the release left as the last
# run left it, but for its state.
again() {
  rm -f "$work/gh.log"
  echo "$1" > "$work/state"
  GITHUB_REF_NAME=v9.99 "$release/publish" "$2" "$results" \
    > "$work/out" 2>&1
  status=$?
}
# A draft left part way (one file of it uploaded): filled, then published.
rm -rf "$work/release"
mkdir "$work/release"
cp "$work/handed/tornquil-9.99-SHA256SUMS" "$work/release/"
again draft "$work/handed"
ok "a re-run on a draft: exit status $status, not 0: $(cat "$work/out")" test "$status" -eq 0
ok "a re-run on a draft: says so" grep -q 'draft of v9.99 is there already' "$work/out"
ok "a re-run on a draft: files replaced, then published, none created: $(cat "$work/gh.log")" \
  sh -c 'grep -q "^gh release upload v9.99 --repo owner/tornquil --clobber " "$1" &&
         grep -q "^gh release edit v9.99 --repo owner/tornquil --draft=false " "$1" &&
         ! grep -q "release create\|published without its files" "$1"' - "$work/gh.log"
ok "a re-run on a draft: the notes link the run" grep -qF "$run" "$work/gh.log"
ok "a re-run on a draft: its files: $(ls "$work/release" | tr '\n' ' ')" \
  test "$(ls "$work/release" | tr '\n' ' ')" = "$assets"
# Published with these bytes: nothing changes, and that is success; the
# folder it compared in goes.
tmp_before=$(ls -A /tmp)
again published "$work/handed"
ok "a re-run on the published release: nothing left in /tmp" \
  test "$(ls -A /tmp)" = "$tmp_before"
ok "a re-run on the published release of these bytes: exit status $status, not 0: $(cat "$work/out")" \
  test "$status" -eq 0
ok "a re-run on the published release of these bytes: says so" \
  grep -q 'published already with these bytes' "$work/out"
ok "a re-run on the published release: nothing uploaded or edited: $(cat "$work/gh.log")" \
  sh -c '! grep -q "release upload\|release edit\|release create" "$1"' - "$work/gh.log"
# Published with other bytes: refused, saying what differs.
rm -rf "$work/other"
cp -r "$work/handed" "$work/other"
cp "$work/other.exe" "$work/other/tornquil.exe"
(cd "$work/other" && sha256sum tornquil-9.99-win32.zip tornquil.exe > tornquil-9.99-SHA256SUMS)
again published "$work/other"
ok "a re-run on a published release of other bytes: fails, status $status" \
  test "$status" -eq 1
ok "a re-run on a published release of other bytes: says it is not changed, and what differs: $(cat "$work/out")" \
  sh -c 'grep -q "a published release is not changed" "$1" &&
         grep -q "^> .*  tornquil.exe" "$1"' - "$work/out"
ok "a re-run on a published release of other bytes: nothing uploaded or edited" \
  sh -c '! grep -q "release upload\|release edit\|release create" "$1"' - "$work/gh.log"
GH_FAILS=1 publish v9.99 "$work/handed"
ok "gh fails: exit status $status, a failure" test "$status" -ne 0

for tag in v1.01 9.99 v9.99-rc1 v9.9 ''; do
  refused "$tag" "$work/handed" "tag '$tag'" "is not v9.99, the version built"
  GITHUB_REF_NAME=$tag "$release/tag" "$work/handed" > /dev/null 2>&1
  status=$?
  ok "release/tag '$tag': refused" test "$status" -eq 1
done
ok "release/tag v9.99: 9.99" \
  test "$(GITHUB_REF_NAME=v9.99 "$release/tag" "$work/handed")" = 9.99

# faulty: $work/faulty, a copy of what was handed on, to spoil.
faulty() {
  rm -rf "$work/faulty"
  cp -r "$work/handed" "$work/faulty"
}
faulty
(cd "$work/faulty" && sha256sum tornquil.exe > tornquil-9.99-SHA256SUMS)
refused v9.99 "$work/faulty" "sums without the zip" \
  "does not check tornquil-9.99-win32.zip"
faulty
(cd "$work/faulty" && sha256sum tornquil-9.99-win32.zip > tornquil-9.99-SHA256SUMS)
refused v9.99 "$work/faulty" "sums without the program" \
  "does not check tornquil.exe"
faulty
(cd "$work/faulty" && cp tornquil.exe copy-of-tornquil.exe &&
 sha256sum tornquil-9.99-win32.zip copy-of-tornquil.exe > tornquil-9.99-SHA256SUMS)
refused v9.99 "$work/faulty" "sums of a program named like it" \
  "does not check tornquil.exe"
faulty
(cd "$work/faulty" && printf x >> tornquil.exe)
refused v9.99 "$work/faulty" "the program changed" "does not check"
ok "the program changed: sha256sum's own words" \
  grep -q "WARNING: 1 computed checksum did NOT match" "$work/out"
faulty
cd "$work/faulty" || exit 1
zip tornquil-9.99-win32.zip README.txt Windows.txt
sha256sum tornquil-9.99-win32.zip tornquil.exe > tornquil-9.99-SHA256SUMS
cd "$work" || exit 1
refused v9.99 "$work/faulty" "a file named like one in the zip" \
  "windows.txt would meet the zip's own file"
# A zip's file whose name holds a result's name, whole, is another file.
faulty
cd "$work/faulty" || exit 1
zip tornquil-9.99-win32.zip README.txt old-windows.txt
sha256sum tornquil-9.99-win32.zip tornquil.exe > tornquil-9.99-SHA256SUMS
cd "$work" || exit 1
publish v9.99 "$work/faulty"
ok "a zip's file named old-windows.txt: published, status $status: $(cat "$work/out")" \
  test "$status" -eq 0
for file in results.txt windows.txt 8dot3name.log; do
  mv "$results/$file" "$work/kept"
  refused v9.99 "$work/handed" "no $file" "$file is missing"
  : > "$results/$file"
  refused v9.99 "$work/handed" "an empty $file" "$file is missing"
  mv "$work/kept" "$results/$file"
done

# The job summary.
"$release/cases-summary" "$work/none" > "$work/summary"
ok "no results: exit status $?, not 0" test $? -eq 0
ok "no results: said: $(cat "$work/summary")" grep -q '^No results' "$work/summary"
printf 'a: passed\r\nb: skipped: needs code page 932\r\nc: skipped: needs 936\r\n1 passed, 0 failed, 2 skipped\r\n' \
  > "$results/results.txt"
"$release/cases-summary" "$results" > "$work/summary"
ok "skips: listed: $(cat "$work/summary")" test "$(cat "$work/summary")" = \
  "### The cases on this runner
1 passed, 0 failed, 2 skipped

Skipped:
- b: skipped: needs code page 932
- c: skipped: needs 936"
ok "skips: the results folder as it was: $(ls "$results" | tr '\n' ' ')" \
  test "$(ls "$results" | tr '\n' ' ')" = "8dot3name.log results.txt windows.txt "
printf 'a: passed\r\n1 passed, 0 failed, 0 skipped\r\n' > "$results/results.txt"
"$release/cases-summary" "$results" > "$work/summary"
ok "no skips: said" contains "$work/summary" "Nothing was skipped."
# Ended part way: no closing line (a case's own words that look like one
# are none), and the case that ran named.
printf 'a: passed\r\nb: failed, exit status 1:\r\nb said 1 passed, 0 failed, 0 skipped so far\r\n' \
  > "$results/results.txt"
printf 'contention\r\n' > "$results/running.txt"
"$release/cases-summary" "$results" > "$work/summary"
status=$?
ok "ended part way: exit status $status, not 0" test "$status" -eq 0
ok "ended part way: the running case named: $(cat "$work/summary")" \
  grep -q 'ended part way.*while the case contention ran' "$work/summary"
ok "ended part way: the cases before it, and nothing else: $(cat "$work/summary")" \
  test "$(tail -n +3 "$work/summary")" = "- a: passed
- b: failed, exit status 1:"
rm "$results/running.txt"
# A variable of that name in the environment is no case that ran.
running=elsewhere "$release/cases-summary" "$results" > "$work/summary" 2> "$work/err"
ok "ended part way, no case named: said: $(cat "$work/summary")" \
  grep -q 'while the case (none named) ran' "$work/summary"
ok "ended part way, no case named: no complaint: $(cat "$work/err")" \
  test ! -s "$work/err"
# A closing line with nothing passed is a closing line all the same.
printf 'a: failed, exit status 1:\r\n0 passed, 1 failed, 0 skipped\r\n' > "$results/results.txt"
"$release/cases-summary" "$results" > "$work/summary"
ok "nothing passed: the closing line: $(cat "$work/summary")" \
  contains "$work/summary" "0 passed, 1 failed, 0 skipped"
finish
