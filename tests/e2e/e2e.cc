// End-to-end cases for tornquil.exe on a real Win32 implementation. Each
// case arranges the registry, the files and the clipboard, starts
// tornquil.exe as a process of its own and checks what it left behind.
//   e2e CASE    runs one case; exit status 0 when it passed, 77 when this
//               machine lacks what the case needs (it says what)
//   e2e --disposable-machine CASE
//               the same on a machine that its user declares may be
//               changed and thrown away (Windows Sandbox, a CI runner, a
//               virtual machine)
//   e2e --list  every case, one a line, with what it needs of the machine
//               ("needs=wow64", "needs=cp932", "needs=japanese_input")
// Without the declaration, the cases run only in a Wine prefix that the
// test harness made (it holds kHarnessMarker); anywhere else the program
// changes nothing and ends with exit status 3. Nothing is put back: a
// machine the cases ran on is to be thrown away.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <sddl.h>

namespace {

const char kUserKey[] = "Software\\Adobe\\Acrobat Reader\\4.0\\InstallPath";
const char kMachineKey[] =
    "SOFTWARE\\Classes\\Software\\Adobe\\AcrobatReader\\InstallPath";
// The cases' own folder, and their key (in both registry views).
const char kRoot[] = "C:\\tornquil e2e";
const char kOwnKey[] = "SOFTWARE\\tornquil e2e";
// Made by the test harness in each Wine prefix it makes for the cases.
const char kHarnessMarker[] = "C:\\tornquil-e2e.prefix";

// Functions that only newer Windows has (XP x64 and Vista, XP SP2), looked
// up when a case needs them, so that e2e.exe starts on older Windows too.
template <typename Function>
Function Newer(const char* dll, const char* name) {
  const HMODULE module = GetModuleHandleA(dll);
  return module ? reinterpret_cast<Function>(
                      reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

bool IsWow64() {
  const auto is_wow64 = Newer<BOOL(WINAPI*)(HANDLE, PBOOL)>(
      "kernel32.dll", "IsWow64Process");
  BOOL wow64 = FALSE;
  return is_wow64 && is_wow64(GetCurrentProcess(), &wow64) && wow64;
}

LONG DeleteKeyInView(HKEY root, const char* path, REGSAM view) {
  const auto delete_key = Newer<LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD)>(
      "advapi32.dll", "RegDeleteKeyExA");
  return delete_key ? delete_key(root, path, view, 0) : ERROR_NOT_SUPPORTED;
}

const char kHead[] = "tornquil = ";

int failures = 0;

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char escaped[8];
    if (c >= 0x20 && c < 0x7F && c != '\\')
      out += static_cast<char>(c);
    else if (c == '\\')
      out += "\\\\";
    else
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c), out += escaped;
  }
  return '"' + out + '"';
}

// |text| from |at| on; empty, rather than an exception, when it is shorter.
std::string From(const std::string& text, std::size_t at) {
  return at < text.size() ? text.substr(at) : std::string();
}

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
  }
}

void CheckEqual(const std::string& actual, const std::string& expected,
                const std::string& what) {
  Check(actual == expected, what + ": got " + Printable(actual) +
                                ", expected " + Printable(expected));
}

// --- processes ---------------------------------------------------------

std::string Beside(const char* name) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.rfind('\\') + 1) + name;
}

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
};

// Without |standard_handles| the child gets none, as a program started from
// Explorer or a shortcut.
Child Start(const std::string& command_line, const char* directory = nullptr,
            bool standard_handles = true) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE child_in, child_out, child_err;
  Child child;
  CreatePipe(&child_in, &child.input, &inherit, 0);
  CreatePipe(&child.output, &child_out, &inherit, 0);
  CreatePipe(&child.error, &child_err, &inherit, 0);
  SetHandleInformation(child.input, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(child.output, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(child.error, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_in;
  startup.hStdOutput = child_out;
  startup.hStdError = child_err;
  if (!standard_handles)
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nullptr;
  // Wine answers ERROR_INTERNAL_ERROR when the new process died while Wine
  // itself was setting it up, before any of the program's code ran (seen
  // once, on a build machine, for the clipboard viewer). That says nothing
  // about the program, so such a start is tried again, and said.
  for (int attempt = 1;; ++attempt) {
    std::vector<char> line(command_line.begin(), command_line.end());
    line.push_back('\0');
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr,
                       standard_handles, 0, nullptr, directory, &startup,
                       &child.process))
      break;
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
      std::printf("cannot start %s (error %lu)\n", command_line.c_str(),
                  error);
      std::exit(1);
    }
    std::printf("note: Wine could not set up %s (error %lu); starting it "
                "again\n", command_line.c_str(), error);
  }
  CloseHandle(child_in);
  CloseHandle(child_out);
  CloseHandle(child_err);
  return child;
}

// Appends what |pipe| holds now, without waiting for more.
void Drain(HANDLE pipe, std::string& text) {
  char chunk[4096];
  DWORD available = 0, got = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) &&
         available > 0 &&
         ReadFile(pipe, chunk, available < sizeof chunk ? available : sizeof chunk,
                  &got, nullptr) &&
         got > 0)
    text.append(chunk, got);
}

std::string ReadLine(HANDLE pipe) {
  std::string line;
  char c;
  DWORD got = 0;
  while (ReadFile(pipe, &c, 1, &got, nullptr) && got == 1 && c != '\n')
    line += c;
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

// Reads the child's output until it has ended, then what it left in the
// pipes. Not until the pipes close: the first window on Wine's desktop
// starts the desktop's own process with the child's standard error, which
// it may keep long after the child is gone.
Outcome Finish(Child& child) {
  CloseHandle(child.input);
  Outcome outcome;
  const DWORD start = GetTickCount();
  for (bool ended = false; !ended;) {
    ended = WaitForSingleObject(child.process.hProcess, 1) == WAIT_OBJECT_0;
    Drain(child.output, outcome.output);
    Drain(child.error, outcome.error);
    if (!ended && GetTickCount() - start > 30000) {
      TerminateProcess(child.process.hProcess, 99);
      Check(false, "the process did not end within 30 s");
      break;
    }
  }
  GetExitCodeProcess(child.process.hProcess, &outcome.exit_code);
  CloseHandle(child.output);
  CloseHandle(child.error);
  CloseHandle(child.process.hProcess);
  CloseHandle(child.process.hThread);
  return outcome;
}

Outcome Run(const std::string& command_line, const char* directory = nullptr) {
  Child child = Start(command_line, directory);
  return Finish(child);
}

Outcome RunTornquil(const char* directory = nullptr) {
  return Run('"' + Beside("tornquil.exe") + '"', directory);
}

Outcome RunRuntimeCheck(const char* what) {
  return Run('"' + Beside("runtime_check.exe") + "\" " + what);
}

// A clipboard viewer in MODE (--hold or --cycle) that has said |ready|, so
// that it is at work before the caller goes on.
Child StartCompanion(const char* mode, const char* ready) {
  Child companion = Start('"' + Beside("clipview.exe") + "\" " + mode);
  CheckEqual(ReadLine(companion.output), ready, std::string("clipview ") + mode);
  return companion;
}

// Tells a companion to stop, with a line on its standard input.
Outcome StopCompanion(Child& companion) {
  DWORD written;
  WriteFile(companion.input, "\n", 1, &written, nullptr);
  return Finish(companion);
}

// --- registry ------------------------------------------------------------

// |view| is 0 for the program's own registry view, or KEY_WOW64_64KEY.
void SetValue(HKEY root, const char* key_path, DWORD type,
              const std::string& bytes, REGSAM view = 0) {
  HKEY key;
  if (RegCreateKeyExA(root, key_path, 0, nullptr, 0, KEY_ALL_ACCESS | view,
                      nullptr, &key, nullptr) != ERROR_SUCCESS ||
      RegSetValueExA(key, "", 0, type,
                     reinterpret_cast<const BYTE*>(bytes.data()),
                     static_cast<DWORD>(bytes.size())) != ERROR_SUCCESS) {
    std::printf("cannot write the registry value under %s\n", key_path);
    std::exit(1);
  }
  RegCloseKey(key);
}

std::string Sz(const std::string& text) { return text + '\0'; }

void SetUserFolder(const std::string& folder) {
  SetValue(HKEY_CURRENT_USER, kUserKey, REG_SZ, Sz(folder));
}

void SetMachineFolder(const std::string& folder) {
  SetValue(HKEY_LOCAL_MACHINE, kMachineKey, REG_SZ, Sz(folder));
}

// --- files -----------------------------------------------------------------

void MakeDirectories(const std::string& path) {
  for (std::size_t at = path.find('\\', 3); at != std::string::npos;
       at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(path.c_str(), nullptr);
}

void WriteFileText(const std::string& path, const std::string& text) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  Check(file != INVALID_HANDLE_VALUE &&
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()),
                      &written, nullptr) &&
            written == text.size(),
        "writing " + path);
  CloseHandle(file);
}

// The whole file, or nothing when it cannot be read.
std::string ReadFileText(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (file != INVALID_HANDLE_VALUE &&
         ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
    text.append(chunk, got);
  CloseHandle(file);
  return text;
}

// A folder of this case's own, holding AcroRd32.exe.
std::string ReaderFolder(const std::string& name) {
  const std::string folder = std::string(kRoot) + '\\' + name;
  MakeDirectories(folder);
  WriteFileText(folder + "\\AcroRd32.exe", "MZ");
  return folder;
}

std::string ShortOf(const std::string& path) {
  char buffer[4096];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  Check(length > 0 && length < sizeof buffer, "short form of " + path);
  return std::string(buffer, length < sizeof buffer ? length : 0);
}

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2];
  const std::string paths[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    const HANDLE file = CreateFileA(paths[i].c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE ||
        !GetFileInformationByHandle(file, &info[i]))
      return false;
    CloseHandle(file);
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// --- clipboard ---------------------------------------------------------------

struct ClipboardView {
  std::vector<UINT> formats;
  std::string text;        // the CF_TEXT block, terminator included
  std::wstring unicode;    // CF_UNICODETEXT, up to its terminator
  DWORD locale = 0;        // CF_LOCALE, 0 when there is none
};

ClipboardView ViewClipboard() {
  const Outcome shown = Run('"' + Beside("clipview.exe") + '"');
  ClipboardView view;
  const std::size_t text_at = shown.output.find("\ntext:");
  if (shown.exit_code != 0 || shown.output.compare(0, 8, "formats:") != 0 ||
      text_at == std::string::npos) {
    Check(false, "clipview answered " + Printable(shown.output + shown.error));
    return view;
  }
  unsigned value;
  int used;
  for (const char* at = shown.output.c_str() + 8;
       at < shown.output.c_str() + text_at &&
       std::sscanf(at, " %u%n", &value, &used) == 1;
       at += used)
    view.formats.push_back(value);
  for (const char* at = shown.output.c_str() + text_at + 6;
       std::sscanf(at, " %2x%n", &value, &used) == 1; at += used)
    view.text += static_cast<char>(value);
  const std::size_t unicode_at = shown.output.find("\nunicode:");
  for (const char* at = shown.output.c_str() + unicode_at + 9;
       unicode_at != std::string::npos &&
       std::sscanf(at, " %4x%n", &value, &used) == 1;
       at += used)
    view.unicode += static_cast<wchar_t>(value);
  const std::size_t locale_at = shown.output.find("\nlocale:");
  if (locale_at != std::string::npos)
    std::sscanf(shown.output.c_str() + locale_at + 8, " %lx", &view.locale);
  return view;
}

// Formats that Windows derives from CF_TEXT by itself.
bool DerivedFromText(UINT format) {
  return format == CF_TEXT || format == CF_OEMTEXT ||
         format == CF_UNICODETEXT || format == CF_LOCALE;
}

void CheckLine(const std::string& expected_line) {
  const ClipboardView view = ViewClipboard();
  CheckEqual(view.text, expected_line + '\0', "CF_TEXT block");
  for (UINT format : view.formats)
    Check(DerivedFromText(format),
          "format " + std::to_string(format) + " beside the line");
}

void PutOnClipboard(UINT format, const std::string& bytes) {
  const HWND window =
      CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                      GetModuleHandleA(nullptr), nullptr);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  // Patient, since a companion may hold the clipboard for a moment.
  bool opened = false;
  for (int attempt = 0; attempt < 200 && !opened; ++attempt) {
    opened = OpenClipboard(window);
    if (!opened)
      Sleep(5);
  }
  if (!opened || !EmptyClipboard() || !SetClipboardData(format, block)) {
    std::printf("cannot arrange the clipboard (error %lu)\n", GetLastError());
    std::exit(1);
  }
  CloseClipboard();
  DestroyWindow(window);
}

void CheckRanClean(const Outcome& outcome) {
  Check(outcome.exit_code == 0,
        "exit status " + std::to_string(outcome.exit_code));
  CheckEqual(outcome.output + outcome.error, "", "output of the run");
}

// Exit status 1, nothing on standard output and one report on standard
// error that begins with |report|.
void CheckFailedRun(const Outcome& outcome, const std::string& report) {
  Check(outcome.exit_code == 1,
        "exit status " + std::to_string(outcome.exit_code));
  Check(outcome.error.compare(0, report.size(), report) == 0 &&
            outcome.error.find('\n') == outcome.error.size() - 1,
        "one report on standard error, got " + Printable(outcome.error));
  CheckEqual(outcome.output, "", "standard output");
}

// --- cases ---------------------------------------------------------------

void FoundPerUser() {
  const std::string folder = ReaderFolder("found per user");
  SetUserFolder(folder);
  SetMachineFolder(ReaderFolder("machine too"));
  CheckRanClean(RunTornquil());
  CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));
}

void PerUserTrailingSeparator() {
  const std::string folder = ReaderFolder("per user separator");
  SetUserFolder(folder + "\\");
  CheckRanClean(RunTornquil());
  CheckLine(kHead + ShortOf(folder + "\\\\AcroRd32.exe"));
}

void FoundMachineWide() {
  MakeDirectories(std::string(kRoot) + "\\user without reader");
  SetUserFolder(std::string(kRoot) + "\\user without reader");
  const std::string folder = ReaderFolder("machine wide");
  for (const char* separator : {"", "\\"}) {
    SetMachineFolder(folder + separator);
    CheckRanClean(RunTornquil());
    CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));
  }
}

void FoundNowhere() {
  RegDeleteKeyA(HKEY_CURRENT_USER, kUserKey);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMachineKey);
  CheckRanClean(RunTornquil());
  CheckLine(kHead);
}

void DirectoryBearingTheName() {
  const std::string folder = std::string(kRoot) + "\\directory named";
  MakeDirectories(folder + "\\AcroRd32.exe");
  SetUserFolder(folder);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMachineKey);
  CheckRanClean(RunTornquil());
  CheckLine(kHead);
}

void IntegerIsARelativeFolder() {
  const std::string base = ReaderFolder("integer\\42");
  SetValue(HKEY_CURRENT_USER, kUserKey, REG_DWORD, std::string("\x2a\0\0\0", 4));
  const std::string directory = std::string(kRoot) + "\\integer";
  CheckRanClean(RunTornquil(directory.c_str()));
  SetCurrentDirectoryA(directory.c_str());
  CheckLine(kHead + ShortOf("42\\AcroRd32.exe"));
  Check(SameFile(directory + "\\42\\AcroRd32.exe", base + "\\AcroRd32.exe"),
        "relative folder resolved in the working directory");
}

bool IsShortName(const std::string& name) {
  const std::size_t dot = name.find('.');
  const std::string stem = name.substr(0, dot);
  const std::string extension =
      dot == std::string::npos ? std::string() : name.substr(dot + 1);
  return !stem.empty() && stem.size() <= 8 && extension.size() <= 3 &&
         extension.find('.') == std::string::npos &&
         name.find(' ') == std::string::npos;
}

void FolderNeedingShortening() {
  const std::string folder =
      ReaderFolder("Needs Shortening\\Adobe Acrobat Reader 4.0 Folder");
  SetUserFolder(folder);
  CheckRanClean(RunTornquil());
  const ClipboardView view = ViewClipboard();
  const std::string line = view.text.substr(0, view.text.find('\0'));
  Check(line.compare(0, 11, kHead) == 0, "line starts with the head");
  const std::string path = From(line, 11);
  Check(path.compare(0, 3, "C:\\") == 0, "short path " + path);
  Check(SameFile(path, folder + "\\AcroRd32.exe"),
        "short path " + path + " names the reader");
  std::size_t start = 3;
  for (std::size_t end; start <= path.size(); start = end + 1) {
    end = path.find('\\', start);
    if (end == std::string::npos)
      end = path.size();
    const std::string name = path.substr(start, end - start);
    Check(IsShortName(name), "component " + Printable(name) + " in 8.3 form");
  }
}

void EarlierContentGone() {
  const UINT marker = RegisterClipboardFormatA("tornquil e2e marker");
  PutOnClipboard(marker, "earlier");
  const std::string folder = ReaderFolder("earlier content");
  SetUserFolder(folder);
  CheckRanClean(RunTornquil());
  CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));
}

void ClipboardHeldByAnother() {
  const UINT marker = RegisterClipboardFormatA("tornquil e2e marker");
  PutOnClipboard(marker, "earlier");
  SetUserFolder(ReaderFolder("held"));
  Child holder = StartCompanion("--hold", "held");
  const Outcome run = RunTornquil();
  StopCompanion(holder);
  CheckFailedRun(run, "tornquil: cannot open the clipboard (Windows error ");
  const ClipboardView view = ViewClipboard();
  CheckEqual(view.text, "", "CF_TEXT after the failed run");
  Check(view.formats == std::vector<UINT>{marker},
        "earlier content left as it was");
}

// Started without standard handles, as from Explorer, a run that fails
// shows its report in a message box titled "tornquil" rather than nowhere.
struct BoxSearch {
  DWORD process;
  HWND box;
};

BOOL CALLBACK FindBox(HWND window, LPARAM search_address) {
  BoxSearch& search = *reinterpret_cast<BoxSearch*>(search_address);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char title[16] = "";
  GetWindowTextA(window, title, sizeof title);
  if ((search.process && process != search.process) ||
      std::strcmp(title, "tornquil") != 0)
    return TRUE;
  search.box = window;
  return FALSE;
}

BOOL CALLBACK CollectText(HWND window, LPARAM texts_address) {
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  *reinterpret_cast<std::string*>(texts_address) += std::string(text) + '|';
  return TRUE;
}

// The message box titled "tornquil" that |process_id| (0: any process)
// shows, looked for until it shows or |process| ends (30 s at most); null
// when none showed.
HWND FindBoxOf(HANDLE process, DWORD process_id) {
  BoxSearch search{process_id, nullptr};
  for (int wait = 0; wait < 600 && !search.box; ++wait) {
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    if (!search.box && WaitForSingleObject(process, 50) == WAIT_OBJECT_0)
      break;
  }
  return search.box;
}

void ReportInMessageBox() {
  SetUserFolder(ReaderFolder("message box"));
  Child holder = StartCompanion("--hold", "held");
  Child run = Start('"' + Beside("tornquil.exe") + '"', nullptr, false);
  BoxSearch search{run.process.dwProcessId,
                   FindBoxOf(run.process.hProcess, run.process.dwProcessId)};
  std::string texts;
  if (search.box) {
    EnumChildWindows(search.box, CollectText,
                     reinterpret_cast<LPARAM>(&texts));
    PostMessageA(search.box, WM_COMMAND, IDOK, 0);
  }
  const Outcome outcome = Finish(run);
  StopCompanion(holder);
  Check(search.box != nullptr, "a message box titled \"tornquil\"");
  Check(texts.find("tornquil: cannot open the clipboard (Windows error ") !=
            std::string::npos,
        "the report in the box, whose texts were " + Printable(texts));
  Check(outcome.exit_code == 1,
        "exit status " + std::to_string(outcome.exit_code));
}

// Started with standard error redirected to a file and nothing else (as
// "2> file" from an unattended script does), a run that fails leaves its
// report in the file and shows no message box, which would wait for a
// click.
void ReportToARedirectedFile() {
  SetUserFolder(ReaderFolder("redirected"));
  const std::string path = std::string(kRoot) + "\\report.txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                  &inherit, CREATE_ALWAYS, 0, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "a file for the report");
  Child holder = StartCompanion("--hold", "held");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = file;
  std::string line = '"' + Beside("tornquil.exe") + '"';
  PROCESS_INFORMATION run{};
  Check(CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &run),
        "tornquil.exe starts");
  CloseHandle(file);
  const HWND box = run.hProcess ? FindBoxOf(run.hProcess, run.dwProcessId)
                                : nullptr;
  if (box)
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  DWORD exit_code = 0;
  if (run.hProcess) {
    WaitForSingleObject(run.hProcess, 30000);
    GetExitCodeProcess(run.hProcess, &exit_code);
    CloseHandle(run.hProcess);
    CloseHandle(run.hThread);
  }
  StopCompanion(holder);
  Check(box == nullptr, "no message box");
  Check(exit_code == 1, "exit status " + std::to_string(exit_code));
  CheckEqual(ReadFileText(path),
             "tornquil: cannot open the clipboard (Windows error 5)\n",
             "the file");
}

// The README's batch file (examples\tornquil.cmd), run by cmd as a script
// is: it waits for tornquil.exe and stops with its report when it fails,
// without a message box.
void BatchExample() {
  const std::string folder = ReaderFolder("batch example");
  SetUserFolder(folder);
  const std::string command =
      "cmd /c \"" + Beside("tornquil.cmd") + '"';
  Outcome found = Run(command, Beside("").c_str());
  Check(found.exit_code == 0, "found: exit status " +
                                  std::to_string(found.exit_code));
  CheckEqual(found.output,
             "tornquil.exe has left its line on the clipboard\r\n",
             "found: output");
  CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));

  Child holder = StartCompanion("--hold", "held");
  Outcome held = Run(command, Beside("").c_str());
  StopCompanion(holder);
  Check(held.exit_code == 1, "clipboard held: exit status " +
                                 std::to_string(held.exit_code));
  CheckEqual(held.output,
             "tornquil: cannot open the clipboard (Windows error 5)\n",
             "clipboard held: output");
}

// At a prompt, "start /wait" waits for tornquil.exe and sets ERRORLEVEL
// from its exit status: the clipboard holds the line at once after it,
// and a run that failed (its report in a message box, as "start" gives it
// no standard error) leaves ERRORLEVEL 1.
void StartWaitAtAPrompt() {
  const std::string folder = ReaderFolder("start wait");
  SetUserFolder(folder);
  const std::string script = std::string(kRoot) + "\\start wait.cmd";
  WriteFileText(script,
                "@echo off\r\n"
                "cmd /c exit 7\r\n"
                "start /wait tornquil.exe\r\n"
                "echo ERRORLEVEL %ERRORLEVEL%\r\n"
                "clipview.exe\r\n");
  const std::string command = "cmd /c \"" + script + '"';

  Child holder = StartCompanion("--hold", "held");
  Child failing = Start(command, Beside("").c_str());
  const HWND box = FindBoxOf(failing.process.hProcess, 0);
  if (box)
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  const Outcome failed = Finish(failing);
  StopCompanion(holder);
  Check(box != nullptr, "clipboard held: the report in a message box");
  Check(failed.output.compare(0, 14, "ERRORLEVEL 1\r\n") == 0,
        "clipboard held: ERRORLEVEL 1, got " + Printable(failed.output));

  const Outcome outcome = Run(command, Beside("").c_str());
  std::string hex;
  for (unsigned char c : kHead + ShortOf(folder + "\\AcroRd32.exe")) {
    char byte[4];
    std::snprintf(byte, sizeof byte, " %02x", c);
    hex += byte;
  }
  Check(outcome.output.compare(0, 14, "ERRORLEVEL 0\r\n") == 0,
        "ERRORLEVEL from tornquil.exe's exit status, got " +
            Printable(outcome.output));
  Check(outcome.output.find("text:" + hex + " 00") != std::string::npos,
        "the line on the clipboard right after start /wait, got " +
            Printable(outcome.output));
}

// On 64-bit Windows, the registry view that the program reads as a 32-bit
// program, tried on a key that Wine does redirect: the 32-bit one. (On XP
// x64 and Vista that is the view in which a 32-bit installer wrote the
// machine-wide folder.)
void Wow64RegistryView() {
  SetValue(HKEY_LOCAL_MACHINE, kOwnKey, REG_SZ, Sz("32-bit view"),
           KEY_WOW64_32KEY);
  SetValue(HKEY_LOCAL_MACHINE, kOwnKey, REG_SZ, Sz("64-bit view"),
           KEY_WOW64_64KEY);
  const Outcome outcome = RunRuntimeCheck("view");
  DeleteKeyInView(HKEY_LOCAL_MACHINE, kOwnKey, KEY_WOW64_32KEY);
  CheckEqual(outcome.output, "view: 32-bit view\n", "the value read");
}

// The manifest that Windows XP and later read before the program starts:
// well-formed, in the namespaces Windows expects, version of four numbers
// (anything else is a side-by-side error), run as the user who starts it
// (anything higher brings a prompt, or error 740 from a script).
struct XmlElement {
  std::string path;  // the names from the root, "assembly/trustInfo/..."
  std::vector<std::pair<std::string, std::string>> attributes;
};

std::string Attribute(const XmlElement& element, const std::string& name) {
  for (const auto& a : element.attributes)
    if (a.first == name)
      return a.second;
  return "(none)";
}

// The elements of |xml| in document order; false when it is not well
// formed (as far as a manifest needs: a declaration, elements, attributes
// in quotes, blanks between elements, comments).
bool ParseXml(const std::string& xml, std::vector<XmlElement>& elements) {
  std::vector<std::string> open;
  std::size_t at = 0;
  // The character at |i|, or 0 past the end: no read past it, and a zero
  // byte is none of the characters looked for.
  const auto c = [&](std::size_t i) { return i < xml.size() ? xml[i] : '\0'; };
  const auto one_of = [&](std::size_t i, const char* set) {
    return c(i) != '\0' && std::strchr(set, c(i)) != nullptr;
  };
  const auto blank = [&](std::size_t i) { return one_of(i, " \t\r\n"); };
  const auto name = [&]() {
    const std::size_t start = at;
    while (std::isalnum(static_cast<unsigned char>(c(at))) || one_of(at, ":_-."))
      ++at;
    return xml.substr(start, at - start);
  };
  if (xml.compare(0, 3, "\xEF\xBB\xBF") == 0)
    at = 3;
  if (xml.compare(at, 5, "<?xml") == 0) {
    at = xml.find("?>", at);
    if (at == std::string::npos)
      return false;
    at += 2;
  }
  bool root_done = false;
  for (;;) {
    while (blank(at))
      ++at;
    if (at == xml.size())
      return open.empty() && root_done;
    if (c(at) != '<' || (open.empty() && root_done &&
                           xml.compare(at, 4, "<!--") != 0))
      return false;
    if (xml.compare(at, 4, "<!--") == 0) {
      at = xml.find("-->", at);
      if (at == std::string::npos)
        return false;
      at += 3;
      continue;
    }
    ++at;
    if (c(at) == '/') {
      ++at;
      if (open.empty() || name() != open.back() || c(at) != '>')
        return false;
      ++at;
      open.pop_back();
      root_done = open.empty();
      continue;
    }
    XmlElement element;
    const std::string element_name = name();
    if (element_name.empty())
      return false;
    for (const std::string& o : open)
      element.path += o + '/';
    element.path += element_name;
    for (;;) {
      while (blank(at))
        ++at;
      if (xml.compare(at, 2, "/>") == 0 || xml.compare(at, 1, ">") == 0)
        break;
      const std::string attribute = name();
      if (attribute.empty() || c(at) != '=' ||
          (c(at + 1) != '"' && c(at + 1) != '\''))
        return false;
      const std::size_t end = xml.find(c(at + 1), at + 2);
      if (end == std::string::npos)
        return false;
      element.attributes.emplace_back(attribute,
                                      xml.substr(at + 2, end - at - 2));
      at = end + 1;
    }
    elements.push_back(element);
    if (c(at) == '/') {
      at += 2;
      root_done = open.empty();
    } else {
      ++at;
      open.push_back(element_name);
    }
  }
}

void Manifest() {
  const HMODULE image = LoadLibraryExA(Beside("tornquil.exe").c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE);
  const HRSRC found =
      image ? FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))
            : nullptr;
  const void* bytes = found ? LockResource(LoadResource(image, found)) : nullptr;
  Check(bytes != nullptr, "manifest resource 1");
  if (!bytes)
    return;
  const std::string xml(static_cast<const char*>(bytes),
                        SizeofResource(image, found));
  std::vector<XmlElement> elements;
  Check(ParseXml(xml, elements), "well-formed manifest: " + Printable(xml));
  struct Expected {
    const char* path;
    const char* attribute;
    const char* value;
  } const expected[] = {
      {"assembly", "xmlns", "urn:schemas-microsoft-com:asm.v1"},
      {"assembly", "manifestVersion", "1.0"},
      {"assembly/assemblyIdentity", "type", "win32"},
      {"assembly/assemblyIdentity", "name", "tornquil"},
      {"assembly/assemblyIdentity", "version", "1.0.0.0"},
      {"assembly/trustInfo", "xmlns", "urn:schemas-microsoft-com:asm.v3"},
      {"assembly/trustInfo/security/requestedPrivileges/"
       "requestedExecutionLevel", "level", "asInvoker"},
      {"assembly/trustInfo/security/requestedPrivileges/"
       "requestedExecutionLevel", "uiAccess", "false"},
  };
  const auto attribute_of = [&](const std::string& path, const char* name) {
    std::string got = "(no element)";
    for (const XmlElement& element : elements)
      if (element.path == path)
        got = Attribute(element, name);
    return got;
  };
  for (const Expected& e : expected)
    CheckEqual(attribute_of(e.path, e.attribute), e.value,
               std::string(e.path) + " " + e.attribute);
  // A processor named there must be the image's own, or Windows refuses to
  // start the program with a side-by-side error (Wine ignores it).
  const std::string processor =
      attribute_of("assembly/assemblyIdentity", "processorArchitecture");
  const char* const own = sizeof(void*) == 4 ? "x86" : "amd64";
  Check(processor == "(none)" || processor == "*" || processor == own,
        "assemblyIdentity processorArchitecture: " + processor);
}

// On 64-bit Windows a 32-bit program sees most of HKEY_LOCAL_MACHINE\Software
// through a view of its own, but Software\Classes, which holds the
// machine-wide folder, is one key in both views (since Windows 7): a folder
// that a 64-bit installer wrote counts as well as one that a 32-bit installer
// wrote (found_machine_wide).
void Wow64MachineWideFromEitherView() {
  SetValue(HKEY_LOCAL_MACHINE, kOwnKey, REG_SZ, Sz("64-bit view"),
           KEY_WOW64_64KEY);
  HKEY key;
  const LONG opened =
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOwnKey, 0, KEY_READ, &key);
  if (opened == ERROR_SUCCESS)
    RegCloseKey(key);
  Check(opened == ERROR_FILE_NOT_FOUND,
        "the rest of HKEY_LOCAL_MACHINE\\Software seen through the 32-bit view");
  RegDeleteKeyA(HKEY_CURRENT_USER, kUserKey);
  const std::string folder = ReaderFolder("wow64 either view");
  SetValue(HKEY_LOCAL_MACHINE, kMachineKey, REG_SZ, Sz(folder),
           KEY_WOW64_64KEY);
  CheckRanClean(RunTornquil());
  CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));
}

// A machine-wide key that the user may read but not write: the program asks
// only for reading, so it still finds the reader there. The key's own
// permissions are put back afterwards, through the handle that changed
// them.
void ReadOnlyMachineKey() {
  RegDeleteKeyA(HKEY_CURRENT_USER, kUserKey);
  const std::string folder = ReaderFolder("read-only machine key");
  SetMachineFolder(folder);
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMachineKey, 0,
                    READ_CONTROL | WRITE_DAC, &key) != ERROR_SUCCESS) {
    std::printf("cannot open the machine-wide key's permissions\n");
    std::exit(1);
  }
  std::vector<BYTE> earlier(4096);
  DWORD size = static_cast<DWORD>(earlier.size());
  PSECURITY_DESCRIPTOR read_only = nullptr;
  // Protected, so that nothing is inherited: Everyone may read, no more.
  if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, earlier.data(),
                        &size) != ERROR_SUCCESS ||
      !ConvertStringSecurityDescriptorToSecurityDescriptorA(
          "D:P(A;;KR;;;WD)", SDDL_REVISION_1, &read_only, nullptr) ||
      RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, read_only) !=
          ERROR_SUCCESS) {
    std::printf("cannot make the machine-wide key read-only\n");
    std::exit(1);
  }
  LocalFree(read_only);
  HKEY probe;
  const LONG all = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMachineKey, 0,
                                 KEY_ALL_ACCESS, &probe);
  if (all == ERROR_SUCCESS)
    RegCloseKey(probe);
  Check(all == ERROR_ACCESS_DENIED,
        "opening the key for all access refused, got " + std::to_string(all));
  const Outcome outcome = RunTornquil();
  RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, earlier.data());
  RegCloseKey(key);
  CheckRanClean(outcome);
  CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));
}

// A hundred runs while a companion takes and leaves the clipboard every few
// milliseconds. Each run either writes the whole line or fails cleanly.
void Contention() {
  const std::string folder = ReaderFolder("contention");
  SetUserFolder(folder);
  const std::string line = kHead + ShortOf(folder + "\\AcroRd32.exe");
  Child companion = StartCompanion("--cycle", "cycling");
  const int runs = 100;
  int wrote = 0, left_empty = 0, left_earlier = 0;
  DWORD slowest = 0;
  for (int run = 1; run <= runs; ++run) {
    const std::string earlier = "earlier content " + std::to_string(run);
    PutOnClipboard(CF_TEXT, Sz(earlier));
    const DWORD start = GetTickCount();
    const Outcome outcome = RunTornquil();
    const DWORD took = GetTickCount() - start;
    slowest = took > slowest ? took : slowest;
    const std::string what = "run " + std::to_string(run);
    Check(took < 10000, what + " took " + std::to_string(took) + " ms");
    const ClipboardView view = ViewClipboard();
    for (UINT format : view.formats)
      Check(DerivedFromText(format), what + ": format " +
                                         std::to_string(format) + " present");
    if (outcome.exit_code == 0) {
      CheckEqual(outcome.output + outcome.error, "", what + ": output");
      CheckEqual(view.text, line + '\0', what + ": line");
      ++wrote;
      continue;
    }
    CheckFailedRun(outcome, "tornquil: cannot ");
    if (view.formats.empty())
      ++left_empty;
    else if (view.text == Sz(earlier))
      ++left_earlier;
    else
      Check(false, what + " failed and left " + Printable(view.text));
  }
  const Outcome cycled = StopCompanion(companion);
  std::printf("figures: contention: %d runs; %d wrote the line, %d failed "
              "and left the clipboard empty, %d failed and left the earlier "
              "content; slowest run %lu ms; the companion %s",
              runs, wrote, left_empty, left_earlier,
              static_cast<unsigned long>(slowest), cycled.output.c_str());
}

void VersionRecord() {
  const std::string exe = Beside("tornquil.exe");
  DWORD ignored = 0;
  std::vector<char> record(GetFileVersionInfoSizeA(exe.c_str(), &ignored));
  Check(!record.empty() && GetFileVersionInfoA(exe.c_str(), 0,
                                               record.size(), record.data()),
        "version record present");
  if (record.empty())
    return;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  Check(VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&fixed),
                       &size) && fixed &&
            fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0 &&
            fixed->dwProductVersionMS == 0x00010000 &&
            fixed->dwProductVersionLS == 0,
        "file and product version 1.0.0.0");
  Check(fixed && fixed->dwFileOS == VOS__WINDOWS32,
        "made for Win32 on Windows 95 and NT alike (VOS__WINDOWS32)");
  WORD* languages = nullptr;
  Check(VerQueryValueA(record.data(), "\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&languages), &size) &&
            size == 8 && languages[0] == 1031 && languages[1] == 1252 &&
            languages[2] == 1033 && languages[3] == 1252,
        "languages 1031, then 1033");
  for (const char* block : {"040704E4", "040904E4"}) {
    for (const char* name : {"FileVersion", "ProductVersion"}) {
      char* text = nullptr;
      const std::string query =
          std::string("\\StringFileInfo\\") + block + "\\" + name;
      const bool found = VerQueryValueA(record.data(), query.c_str(),
                                        reinterpret_cast<void**>(&text), &size);
      CheckEqual(found && text ? text : "", "1.00", query);
    }
  }
  const HMODULE image =
      LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(image && FindResourceExA(image, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1),
                                 MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)),
        "version resource in language 1031");
  Check(image && FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)),
        "icon present");
}

// Running out of memory, or a string asked to grow past its limit, inside
// the program's own runtime ends the run with the report and status 1.
void RuntimeFailuresEndTheRun() {
  for (const char* fault : {"length", "memory"})
    CheckFailedRun(RunRuntimeCheck(fault),
                   "tornquil: cannot go on (out of memory or internal error)");
}

// The clipboard backend refusing to go on when the system refuses the data
// (format 0 here): the report names the step, and no line is left behind.
void ClipboardRefusalEndsTheRun() {
  PutOnClipboard(CF_TEXT, Sz("earlier"));
  const Outcome outcome = RunRuntimeCheck("clipboard");
  CheckFailedRun(outcome, "tornquil: cannot put the text on the clipboard "
                          "(Windows error ");
  const ClipboardView view = ViewClipboard();
  Check(view.formats.empty(), "the clipboard left empty, with " +
                                  std::to_string(view.formats.size()) +
                                  " formats");
}

// A line beyond ASCII (short names keep letters such as U+00DC on Windows,
// though Wine's never do, hence the line of runtime_check) where the input
// language is Japanese and the ANSI code page 1252: Unicode programs must
// read it in the code page it was written in, not in the input language's.
void InputLanguageOtherThanTheCodePage() {
  PutOnClipboard(CF_TEXT, Sz("earlier"));
  CheckRanClean(RunRuntimeCheck("text"));
  const ClipboardView view = ViewClipboard();
  CheckEqual(view.text, Sz("tornquil = C:\\\xDC"), "CF_TEXT block");
  char last[16];
  std::snprintf(last, sizeof last, "U+%04X",
                view.unicode.empty() ? 0u : unsigned{view.unicode.back()});
  Check(view.unicode == L"tornquil = C:\\\u00DC",
        std::string("CF_UNICODETEXT ends in U+00DC, got ") + last);
  Check(view.locale == GetSystemDefaultLCID(),
        "CF_LOCALE " + std::to_string(view.locale) + ", the system's locale");
}

// Objects at namespace scope that need code to be made are made before the
// program runs, the runtime's memory functions hold to their contracts, and
// what WinMain returns is the exit status.
void RuntimeConstructorsAndMemory() {
  for (const char* check : {"constructors", "memory_functions"}) {
    const Outcome outcome = RunRuntimeCheck(check);
    Check(outcome.exit_code == 0 &&
              outcome.output ==
                  "runtime_check " + std::string(check) + ": passed\n",
          std::string(check) + ": exit status " +
              std::to_string(outcome.exit_code) + ", " +
              Printable(outcome.output));
  }
  const Outcome status = RunRuntimeCheck("status");
  Check(status.exit_code == 7 && status.output.empty(),
        "WinMain's 7 as the exit status, got " +
            std::to_string(status.exit_code));
}

// Each step of clearing the clipboard and putting the line on it, made to
// fail in the real backend: the report names that step and the system's
// error code, and the clipboard holds what it held before (the clearing
// had not begun), nothing, or, when only the closing after the writing
// failed, the whole line.
void ClipboardStepFailures() {
  enum Left { kEarlier, kNothing, kLine };
  const struct {
    const char* step;
    const char* report;
    Left left;
  } steps[] = {
      {"open", "cannot open the clipboard (Windows error 5)", kEarlier},
      {"empty", "cannot empty the clipboard (Windows error 1418)", kEarlier},
      {"close", "cannot close the clipboard (Windows error 1400)", kNothing},
      {"memory", "cannot get memory for the clipboard text (Windows error 8)",
       kNothing},
      {"locale",
       "cannot put the text's locale on the clipboard (Windows error 87)",
       kNothing},
      {"text", "cannot put the text on the clipboard (Windows error 6)",
       kNothing},
      {"last_close", "cannot close the clipboard (Windows error 1400)",
       kLine},
  };
  for (const auto& s : steps) {
    PutOnClipboard(CF_TEXT, Sz("earlier"));
    const Outcome outcome = RunRuntimeCheck((std::string("fail ") + s.step).c_str());
    const std::string what = std::string(s.step) + " failing";
    Check(outcome.exit_code == 1, what + ": exit status " +
                                      std::to_string(outcome.exit_code));
    CheckEqual(outcome.error, std::string("tornquil: ") + s.report + "\n",
               what + ": report");
    CheckEqual(outcome.output, "", what + ": standard output");
    const ClipboardView view = ViewClipboard();
    if (s.left == kEarlier)
      CheckEqual(view.text, Sz("earlier"), what + ": the earlier text");
    else if (s.left == kLine)
      CheckEqual(view.text, Sz("tornquil = C:\\x"), what + ": the line");
    else
      Check(view.formats.empty(), what + ": the clipboard left empty, with " +
                                      std::to_string(view.formats.size()) +
                                      " formats");
  }
}

// What Wine would accept but Windows 95 does not, seen from the process that
// placed the line: its own window owns the clipboard, the memory is movable
// and shared; and what another program put there between the clearing and
// the writing is gone.
void ClipboardOwnerAndMemory() {
  const Outcome outcome = RunRuntimeCheck("placed");
  Check(outcome.exit_code == 0, "exit status " +
                                    std::to_string(outcome.exit_code));
  CheckEqual(outcome.output, "runtime_check placed: passed\n", "placed");
}

// --- hostile registry data ------------------------------------------------
// The per-user value is written with exactly the type and bytes of each row;
// the machine-wide folder always holds a reader, so a per-user value that is
// passed over shows as the machine-wide path. Relative folders resolve in
// "hostile", the folder the run starts in.

const char kHostile[] = "C:\\tornquil e2e\\hostile";
const char kUserReader[] = "C:\\tornquil e2e\\hostile\\AcroRd32.exe";
const char kMachineReader[] = "C:\\tornquil e2e\\hostile machine\\AcroRd32.exe";

std::string Dword(std::int32_t number) {
  return std::string(reinterpret_cast<const char*>(&number), 4);
}

struct HostileCase {
  const char* name;
  DWORD type;
  std::string bytes;
  std::string expected;  // the path on the line, before shortening
};

using namespace std::string_literals;

const HostileCase kHostileCases[] = {
    {"string_without_terminator", REG_SZ, kHostile, kUserReader},
    {"string_of_1_byte", REG_SZ, "\0"s, kMachineReader},
    {"string_of_0_bytes", REG_SZ, "", kMachineReader},
    {"zero_byte_inside_the_folder", REG_SZ,
     "C:\\tornquil e2e\\hostile\0\\elsewhere\0"s, kUserReader},
    {"folder_of_60000_characters", REG_SZ,
     "C:\\tornquil e2e\\" + std::string(60000, 'x') + '\0', kMachineReader},
    {"folder_beyond_ascii", REG_SZ, "C:\\tornquil e2e\\\xDC" "bersicht\0"s,
     "C:\\tornquil e2e\\\xDC" "bersicht\\AcroRd32.exe"},
    {"star_in_the_folder", REG_SZ, "C:\\tornquil e2e\\hostil*\0"s,
     kMachineReader},
    {"question_mark_in_the_folder", REG_SZ, "C:\\tornquil e2e\\hostil?\0"s,
     kMachineReader},
    {"blanks_around_the_folder", REG_SZ,
     "   C:\\tornquil e2e\\hostile  \0"s, kUserReader},
    {"blanks_only", REG_SZ, "     \0"s, kMachineReader},
    {"expandable_string", 2, "C:\\tornquil e2e\\hostile\0"s, kMachineReader},
    {"multi_string", 7, "C:\\tornquil e2e\\hostile\0\0"s, kMachineReader},
    {"binary", 3, "C:\\tornquil e2e\\hostile\0"s, kMachineReader},
    {"negative_integer", REG_DWORD, Dword(-7), "-7\\AcroRd32.exe"},
    {"relative_folder", REG_SZ, "relative\\reader\0"s,
     "relative\\reader\\AcroRd32.exe"},
};

void RunHostileCase(const HostileCase& c) {
  ReaderFolder("hostile");
  ReaderFolder("hostile\\-7");
  ReaderFolder("hostile\\relative\\reader");
  ReaderFolder("\xDC" "bersicht");
  SetMachineFolder(ReaderFolder("hostile machine"));
  SetValue(HKEY_CURRENT_USER, kUserKey, c.type, c.bytes);
  CheckRanClean(RunTornquil(kHostile));
  SetCurrentDirectoryA(kHostile);
  CheckLine(kHead + ShortOf(c.expected));
}

// --- code page 932 --------------------------------------------------------
// Run with the Unix locale ja_JP.UTF-8, where Wine's ANSI code page is 932.
// The folders are made by their Unicode names, apart from any code page;
// the registry holds them in code page 932 bytes, as a Japanese installer
// writes them.

struct CodePage932Case {
  const char* name;
  bool per_user;
  std::wstring folder;     // below kRoot
  std::string bytes;       // the same name in code page 932
  const char* separator;   // after it in the registry value
};

const CodePage932Case kCodePage932Cases[] = {
    // U+8868 is 95 5C: its second byte is the separator's.
    {"cp932_machine_wide_folder_ending_in_0x5c", false, L"\u8868",
     "\x95\x5C", ""},
    {"cp932_machine_wide_folder_and_separator", false, L"\u8868", "\x95\x5C",
     "\\"},
    // U+3042 is 82 A0.
    {"cp932_machine_wide_folder_ending_in_82a0", false, L"\u3042",
     "\x82\xA0", ""},
    {"cp932_per_user_folder_ending_in_0x5c", true, L"\u8868", "\x95\x5C",
     ""},
};

void RunCodePage932Case(const CodePage932Case& c) {
  const std::wstring folder = L"C:\\tornquil e2e\\" + c.folder;
  CreateDirectoryW(L"C:\\tornquil e2e", nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  const HANDLE file =
      CreateFileW((folder + L"\\AcroRd32.exe").c_str(), GENERIC_WRITE, 0,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "reader made in its folder");
  CloseHandle(file);
  RegDeleteKeyA(HKEY_CURRENT_USER, kUserKey);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMachineKey);
  const std::string value = std::string(kRoot) + '\\' + c.bytes + c.separator;
  if (c.per_user)
    SetUserFolder(value);
  else
    SetMachineFolder(value);
  CheckRanClean(RunTornquil());
  const std::string reader =
      std::string(kRoot) + '\\' + c.bytes + "\\AcroRd32.exe";
  const ClipboardView view = ViewClipboard();
  CheckEqual(view.text, kHead + ShortOf(reader) + '\0', "CF_TEXT block");
  const std::string path = From(view.text.substr(0, view.text.find('\0')), 11);
  Check(SameFile(path, reader), "the line names the reader");
}

struct Case {
  const char* name;
  void (*run)();
};

const Case kCases[] = {
    {"found_per_user", FoundPerUser},
    {"per_user_trailing_separator", PerUserTrailingSeparator},
    {"found_machine_wide", FoundMachineWide},
    {"found_nowhere", FoundNowhere},
    {"directory_bearing_the_name", DirectoryBearingTheName},
    {"integer_is_a_relative_folder", IntegerIsARelativeFolder},
    {"folder_needing_shortening", FolderNeedingShortening},
    {"earlier_content_gone", EarlierContentGone},
    {"clipboard_held_by_another", ClipboardHeldByAnother},
    {"read_only_machine_key", ReadOnlyMachineKey},
    {"contention", Contention},
    {"version_record", VersionRecord},
    {"runtime_failures_end_the_run", RuntimeFailuresEndTheRun},
    {"clipboard_refusal_ends_the_run", ClipboardRefusalEndsTheRun},
    {"input_language_japanese", InputLanguageOtherThanTheCodePage},
    {"runtime_constructors_and_memory", RuntimeConstructorsAndMemory},
    {"clipboard_step_failures", ClipboardStepFailures},
    {"clipboard_owner_and_memory", ClipboardOwnerAndMemory},
    {"report_in_message_box", ReportInMessageBox},
    {"report_to_a_redirected_file", ReportToARedirectedFile},
    {"batch_example", BatchExample},
    {"start_wait_at_a_prompt", StartWaitAtAPrompt},
    {"manifest", Manifest},
    {"wow64_machine_wide_from_either_view", Wow64MachineWideFromEitherView},
    {"wow64_registry_view", Wow64RegistryView},
};

void RunCase(const Case& c) { c.run(); }

// Runs the row of |table| called |name|; false when there is none.
template <typename Row, std::size_t N>
bool RunRow(const Row (&table)[N], const char* name, void (*run)(const Row&)) {
  for (const Row& row : table) {
    if (std::strcmp(name, row.name) == 0) {
      run(row);
      return true;
    }
  }
  return false;
}

// What a case needs of the machine, by its name: a 32-bit program on
// 64-bit Windows, the Japanese ANSI code page, or a Japanese input
// language on a Western code page; "" for nothing.
const char* Needs(const char* name) {
  if (std::strncmp(name, "wow64_", 6) == 0)
    return "wow64";
  if (std::strncmp(name, "cp932_", 6) == 0)
    return "cp932";
  if (std::strncmp(name, "input_language_", 15) == 0)
    return "japanese_input";
  return "";
}

// Why this machine cannot run a case that needs |needs|; "" when it can.
std::string Lacks(const std::string& needs) {
  if (needs == "wow64" && !IsWow64())
    return "needs a 32-bit program on 64-bit Windows";
  if (needs == "cp932" && GetACP() != 932)
    return "needs the Japanese ANSI code page 932, not " +
           std::to_string(GetACP());
  if (needs == "japanese_input" &&
      (GetACP() != 1252 ||
       PRIMARYLANGID(LOWORD(GetKeyboardLayout(0))) != LANG_JAPANESE))
    return "needs ANSI code page 1252 with a Japanese input language, not " +
           std::to_string(GetACP()) + " with input " +
           std::to_string(LOWORD(GetKeyboardLayout(0)));
  return "";
}

template <typename Row, std::size_t N>
void List(const Row (&table)[N]) {
  for (const Row& row : table) {
    const char* needs = Needs(row.name);
    std::printf("%s%s%s\n", row.name, *needs ? " needs=" : "", needs);
  }
}

bool Known(const char* name) {
  const auto in = [name](const auto& table) {
    for (const auto& row : table)
      if (std::strcmp(row.name, name) == 0)
        return true;
    return false;
  };
  return in(kCases) || in(kHostileCases) || in(kCodePage932Cases);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    List(kCases);
    List(kHostileCases);
    List(kCodePage932Cases);
    return 0;
  }
  const bool disposable =
      argc == 3 && std::strcmp(argv[1], "--disposable-machine") == 0;
  if (argc != 2 && !disposable) {
    std::printf("usage: e2e [--disposable-machine] CASE | e2e --list\n");
    return 2;
  }
  const char* name = argv[argc - 1];
  if (!Known(name)) {
    std::printf("e2e: no case %s\n", name);
    return 2;
  }
  if (!disposable &&
      GetFileAttributesA(kHarnessMarker) == INVALID_FILE_ATTRIBUTES) {
    std::printf(
        "e2e: this is not a Wine prefix that the tests made (%s is missing), "
        "so nothing is changed here: the cases overwrite the reader's "
        "registry values and the clipboard and write to %s, and put nothing "
        "back. Run them on a machine that may be thrown away (Windows "
        "Sandbox, a CI runner, a virtual machine) with run-cases.cmd "
        "--disposable-machine BUILD RESULTS, which the build puts beside "
        "e2e.exe.\n",
        kHarnessMarker, kRoot);
    return 3;
  }
  const std::string lacks = Lacks(Needs(name));
  if (!lacks.empty()) {
    std::printf("%s: skipped: %s\n", name, lacks.c_str());
    return 77;
  }
  RunRow(kCases, name, RunCase) ||
      RunRow(kHostileCases, name, RunHostileCase) ||
      RunRow(kCodePage932Cases, name, RunCodePage932Case);
  std::printf("%s: %s\n", name, failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}
