// What every subject of the end-to-end cases shares: the check vocabulary
// (Check, CheckEqual, Context; a case passes when checks ran and none
// failed, and a failure names its file and line), starting
// processes and reading what they said, arranging the registry, files and
// clipboard, and the cases that the subject files define.
#ifndef TORNQUIL_TESTS_E2E_HARNESS_H_
#define TORNQUIL_TESTS_E2E_HARNESS_H_

#include <cstddef>
#include <cstring>
#include <source_location>
#include <string>

#include "clipread.h"

namespace e2e {

const char kHead[] = "tornquil = ";
const char kUserKey[] = "Software\\Adobe\\Acrobat Reader\\4.0\\InstallPath";
const char kMachineKey[] =
    "SOFTWARE\\Classes\\Software\\Adobe\\AcrobatReader\\InstallPath";
// The cases' own folder, and their key (in both registry views).
const char kRoot[] = "C:\\tornquil e2e";
const char kOwnKey[] = "SOFTWARE\\tornquil e2e";
// Made by the test harness in each Wine prefix it makes for the cases.
const char kHarnessMarker[] = "C:\\tornquil-e2e.prefix";

// --- checks ----------------------------------------------------------------
// Each check records where it stands: a helper that checks for its caller
// takes |at| and hands it on, so a failure names the case's line.
using Where = std::source_location;
extern int checks;    // checks run so far
extern int failures;  // checks failed so far
void Check(bool ok, const std::string& what, Where at = Where::current());
void CheckEqual(const std::string& actual, const std::string& expected,
                const std::string& what, Where at = Where::current());
// What a case needs to go on at all (a file written, a companion ready):
// not a check of the program, so it counts as none; when it fails, the
// case ends there, failed, naming its file and line.
void Require(bool ok, const std::string& what, Where at = Where::current());
// Ends e2e.exe with |status|, the only way it ends once a case runs: its
// time watch is ended first.
[[noreturn]] void EndCase(int status);
// Names a stretch of checks ("run 3"): every failure while it lives says
// so, after the contexts around it.
class Context {
 public:
  explicit Context(const std::string& name);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};
// |bytes| in quotes, with anything but printable ASCII as \xNN.
std::string Printable(const std::string& bytes);
// |text| from |at| on; empty, rather than an exception, when it is shorter.
std::string From(const std::string& text, std::size_t at);

// --- newer Windows ---------------------------------------------------------
// e2e.exe starts on Windows 2000: what only newer Windows has (XP and
// later: activation contexts; XP SP2, XP x64 and Vista: WoW64's calls) is
// looked up when a case needs it, never imported; null where it is not.
template <typename Function>
Function Newer(const char* dll, const char* name) {
  const HMODULE module = GetModuleHandleA(dll);
  return module ? reinterpret_cast<Function>(
                      reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}
bool IsWow64();
LONG DeleteKeyInView(HKEY root, const char* path, REGSAM view);

// --- processes -------------------------------------------------------------
// |name| in the folder of e2e.exe, where the build puts every program.
std::string Beside(const char* name);

struct Child {
  PROCESS_INFORMATION process{};
  HANDLE input = nullptr;   // our end of its standard input
  HANDLE output = nullptr;  // our end of its standard output
  HANDLE error = nullptr;   // our end of its standard error
};

struct Outcome {
  DWORD exit_code = 0;
  std::string output;
  std::string error;
  // For a run that failed: who held the clipboard as it ended, so that a
  // run that lost to another program is told from a fault.
  std::string holder;
};

// Without |standard_handles| the child gets none, as a program started from
// Explorer or a shortcut.
Child Start(const std::string& command_line, const char* directory = nullptr,
            bool standard_handles = true, Where at = Where::current());
std::string ReadLine(HANDLE pipe);
// The child's output and status once it has ended (30 s at the most: then
// it is ended, and that is a failed check).
Outcome Collect(Child& child, Where at = Where::current());
Outcome Run(const std::string& command_line, const char* directory = nullptr,
            Where at = Where::current());
// tornquil.exe, run on a clipboard that the case arranged since the last
// run, or else on one that holds a text of e2e.exe's own.
Outcome RunTornquil(const char* directory = nullptr,
                    Where at = Where::current());
Outcome RunRuntimeCheck(const char* what, Where at = Where::current());
// A clipboard viewer in MODE (--hold or --cycle) that has said |ready|.
Child StartCompanion(const char* mode, const char* ready,
                     Where at = Where::current());
Outcome StopCompanion(Child& companion, Where at = Where::current());

// --- registry --------------------------------------------------------------
// |view| is 0 for the program's own registry view, or KEY_WOW64_64KEY.
void SetValue(HKEY root, const char* key_path, DWORD type,
              const std::string& bytes, REGSAM view = 0,
              Where at = Where::current());
std::string Sz(const std::string& text);
void SetUserFolder(const std::string& folder, Where at = Where::current());
void SetMachineFolder(const std::string& folder, Where at = Where::current());

// --- files -----------------------------------------------------------------
void MakeDirectories(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text,
                   Where at = Where::current());
std::string ReadFileText(const std::string& path);
// A folder of this case's own, holding AcroRd32.exe.
std::string ReaderFolder(const std::string& name);
std::string ShortOf(const std::string& path, Where at = Where::current());
bool SameFile(const std::string& a, const std::string& b);

// --- clipboard -------------------------------------------------------------
// What the clipboard holds, read here: e2e.exe is a process other than the
// program's, as any reader is. Not opening it is a failed check.
ClipboardView ViewClipboard(Where at = Where::current());
// The window that has the clipboard open now, by class and process.
std::string ClipboardHolder();
// Formats that Windows derives from CF_TEXT by itself.
bool DerivedFromText(UINT format);
void CheckLine(const std::string& expected_line, Where at = Where::current());
void PutOnClipboard(UINT format, const std::string& bytes,
                    Where at = Where::current());
void CheckRanClean(const Outcome& outcome, Where at = Where::current());
// Exit status 1, nothing on standard output and one report on standard
// error that begins with |report|.
void CheckFailedRun(const Outcome& outcome, const std::string& report,
                    Where at = Where::current());

// --- cases ---------------------------------------------------------------
// What a case needs of the machine beyond Win32 itself, by the names of the
// table of cases (cases.h): 8.3 names made on drive C: (hosted runners and
// Windows Sandbox come with them off), the Japanese ANSI code page 932, the
// Simplified Chinese one 936, a Japanese input language on a Western code
// page, or a 32-bit program on 64-bit Windows.
enum class Needs { nothing, short_names, cp932, cp936, japanese_input, wow64 };

// Each case is the function of its name, defined in its subject's file.
namespace cases {
#define CASE(name, subject, needs, group, seconds) void name();
#include "cases.h"
#undef CASE
}  // namespace cases

}  // namespace e2e

#endif  // TORNQUIL_TESTS_E2E_HARNESS_H_
