// End-to-end cases for tornquil.exe on a real Win32 implementation. Each
// case arranges the registry, the files and the clipboard, starts
// tornquil.exe as a process of its own and checks what it left behind.
//   e2e CASE    runs one case; exit status 0 when it passed: checks ran
//               and none failed. In a prefix of the harness, which gives
//               every case what it needs, a machine lacking it fails.
//   e2e --disposable-machine CASE
//               the same on a machine that its user declares may be
//               changed and thrown away (Windows Sandbox, a CI runner, a
//               virtual machine); exit status 77 when this machine
//               lacks what the case needs (it says what)
//   e2e --list  every case, a line each, as its row of cases.h: its name,
//               subject, needs, group and time limit, separated by blanks
//   e2e --self-test planted_failure | no_check | hangs | held_run |
//                   short_names_told | crashes_after_verdict
//               the harness's own proof: a case whose check fails, one
//               that checks nothing, a run failed while a companion holds
//               the clipboard (each must end with status 1), one that
//               outlives its time limit (status 124), the check of
//               8.3 names against a name that is its own short form
//               (status 0 where the volume makes them), and one that
//               says it passed and then crashes as it ends
// A case that runs past its time limit ends with status 124.
// Without the declaration, the cases run only under Wine in a prefix that
// the test harness made (it holds the file kHarnessMarker); anywhere else
// the program
// changes nothing and ends with exit status 3. Nothing is put back: a
// machine the cases ran on is to be thrown away.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "harness.h"

namespace e2e {

namespace {

struct Case {
  const char* name;
  const char* subject;
  void (*run)();
  Needs needs;
  const char* needs_name;
  const char* group;
  DWORD time_limit;  // seconds
};

const Case kCases[] = {
#define CASE(name, subject, needs, group, seconds) \
  {#name, #subject, cases::name, Needs::needs, #needs, #group, seconds},
#include "cases.h"
#undef CASE
};


// Whether this volume makes 8.3 names now: a new folder NAME below kRoot
// (a long name), and the last part of its short form, which must differ
// from NAME; "" when it does, else why not.
std::string LacksShortNames(const char* name) {
  const std::string folder = std::string(kRoot) + '\\' + name;
  MakeDirectories(folder);
  char short_form[MAX_PATH] = "";
  const DWORD length =
      GetShortPathNameA(folder.c_str(), short_form, sizeof short_form);
  RemoveDirectoryA(folder.c_str());
  const std::string got(short_form, length < sizeof short_form ? length : 0);
  if (length == 0 || length >= sizeof short_form ||
      got.substr(got.rfind('\\') + 1) == name)
    return "needs 8.3 names on drive C:, and this volume makes none "
           "(fsutil 8dot3name query C:)";
  return "";
}

// Why this machine cannot run a case that needs |needs|; "" when it can.
std::string Lacks(Needs needs) {
  if (needs == Needs::wow64 && !IsWow64())
    return "needs a 32-bit program on 64-bit Windows";
  if (needs == Needs::cp932 && GetACP() != 932)
    return "needs the Japanese ANSI code page 932, not " +
           std::to_string(GetACP());
  if (needs == Needs::cp936 && GetACP() != 936)
    return "needs the Simplified Chinese ANSI code page 936, not " +
           std::to_string(GetACP());
  if (needs == Needs::japanese_input &&
      (GetACP() != 1252 ||
       PRIMARYLANGID(LOWORD(GetKeyboardLayout(0))) != LANG_JAPANESE))
    return "needs ANSI code page 1252 with a Japanese input language, not " +
           std::to_string(GetACP()) + " with input " +
           std::to_string(LOWORD(GetKeyboardLayout(0)));
  if (needs == Needs::short_names)
    return LacksShortNames("Long Folder Name");
  return "";
}

// A case that runs past its time limit (its row's) is ended here, with
// status 124 and a line that says so, so that a run of many cases goes on
// after it.

HANDLE watch_stop = nullptr;
HANDLE watch_thread = nullptr;
const char* watched = nullptr;
DWORD watched_limit = 0;

// One wait for the whole limit: a thread that woke up again and again
// would cost the case's own process time on a loaded machine.
DWORD WINAPI Watch(void*) {
  if (WaitForSingleObject(watch_stop, watched_limit * 1000) != WAIT_TIMEOUT)
    return 0;
  std::printf("%s: FAILED: timed out after %lu s\n", watched,
              static_cast<unsigned long>(watched_limit));
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), 124);
  return 0;
}

void WatchTheTime(const char* name, DWORD limit) {
  watched = name;
  watched_limit = limit;
  watch_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  watch_thread = CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr);
}

// The harness's own cases. The first four must fail: they are what shows
// that a failed check, or a case that checked nothing, ends e2e.exe with
// status 1, one that hangs with status 124, and that a run that fails
// while another program holds the clipboard names that program. The last
// passes where the volume makes 8.3 names.
void PlantedFailure() {
  CheckEqual("got", "expected", "planted");
}

void NoCheck() {}

void Hangs() {
  Check(true, "started");
  Sleep(60000);
}

void HeldRun() {
  PutOnClipboard(CF_TEXT, Sz("earlier"));
  Child holder = StartCompanion("--hold", "held");
  CheckRanClean(RunTornquil());
  StopCompanion(holder);
}

// A name that is its own short form, as every name is on a volume that
// makes no 8.3 names, must count as none made.
void ShortNamesTold() {
  Check(LacksShortNames("Long Folder Name").empty(),
        "a long name has a short form of its own");
  Check(!LacksShortNames("SHORT").empty(),
        "a name that is its own short form tells of no 8.3 names");
}

// Says that it passed, then crashes as the process ends: the run must end
// at once all the same, with a status that is not 0 (no debugger waits).
void CrashesAfterVerdict() {
  std::atexit([] {
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0,
                   nullptr);
  });
  Check(true, "started");
}

struct SelfTest {
  const char* name;
  void (*run)();
  DWORD time_limit = 60;  // seconds
};

const SelfTest kSelfTests[] = {
    {"planted_failure", PlantedFailure},
    {"no_check", NoCheck},
    {"held_run", HeldRun},
    {"short_names_told", ShortNamesTold},
    {"hangs", Hangs, 2},
    {"crashes_after_verdict", CrashesAfterVerdict},
};

// The harness made this prefix: its marker is a file there, and this is
// Wine (whose ntdll alone has wine_get_version).
bool InHarnessPrefix() {
  const DWORD marker = GetFileAttributesA(kHarnessMarker);
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return marker != INVALID_FILE_ATTRIBUTES &&
         !(marker & FILE_ATTRIBUTE_DIRECTORY) && ntdll &&
         GetProcAddress(ntdll, "wine_get_version");
}

// The verdict on the checks of a case that ran.
int Verdict(const char* name) {
  if (checks == 0) {
    std::printf("%s: FAILED: no check ran\n", name);
    return 1;
  }
  std::printf("%s: %s\n", name, failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}

}  // namespace

// The watch ends before the process does: a thread still at work while the
// process ends can make Wine's client fail ("sendmsg: Socket operation on
// non-socket", seen under Wine 10) or crash the process after its verdict.
void EndCase(int status) {
  if (watch_thread) {
    SetEvent(watch_stop);
    WaitForSingleObject(watch_thread, INFINITE);
  }
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace e2e

int main(int argc, char** argv) {
  using namespace e2e;
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const Case& c : kCases)
      std::printf("%s %s %s %s %lu\n", c.name, c.subject, c.needs_name,
                  c.group, static_cast<unsigned long>(c.time_limit));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--self-test") == 0) {
    for (const SelfTest& c : kSelfTests) {
      if (std::strcmp(c.name, argv[2]) == 0) {
        WatchTheTime(c.name, c.time_limit);
        c.run();
        EndCase(Verdict(c.name));
      }
    }
    std::printf("e2e: no self-test %s\n", argv[2]);
    return 2;
  }
  const bool disposable =
      argc == 3 && std::strcmp(argv[1], "--disposable-machine") == 0;
  if (argc != 2 && !disposable) {
    std::printf("usage: e2e [--disposable-machine] CASE | e2e --list | "
                "e2e --self-test NAME\n");
    return 2;
  }
  const char* name = argv[argc - 1];
  const Case* found = nullptr;
  for (const Case& c : kCases)
    found = std::strcmp(c.name, name) == 0 ? &c : found;
  if (!found) {
    std::printf("e2e: no case %s\n", name);
    return 2;
  }
  if (!disposable && !InHarnessPrefix()) {
    std::printf(
        "e2e: this is not a Wine prefix that the tests made (no file %s), "
        "so nothing is changed here: the cases overwrite the reader's "
        "registry values and the clipboard and write to %s, and put nothing "
        "back. Run them on a machine that may be thrown away (Windows "
        "Sandbox, a CI runner, a virtual machine) with run-cases.cmd "
        "--disposable-machine BUILD RESULTS, which the build puts beside "
        "e2e.exe.\n",
        kHarnessMarker, kRoot);
    return 3;
  }
  const std::string lacks = Lacks(found->needs);
  if (!lacks.empty() && disposable) {
    std::printf("%s: skipped: %s\n", name, lacks.c_str());
    return 77;
  }
  if (!lacks.empty()) {
    std::printf("%s: FAILED: the harness did not give what the case %s\n",
                name, lacks.c_str());
    return 1;
  }
  WatchTheTime(name, found->time_limit);
  found->run();
  EndCase(Verdict(name));
}
