// The end-to-end cases' shared helpers (harness.h).
#include "harness.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {

namespace {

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

}  // namespace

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

int checks = 0;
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

std::string From(const std::string& text, std::size_t at) {
  return at < text.size() ? text.substr(at) : std::string();
}

namespace {

std::vector<std::string> contexts;

// "FILE:LINE: FAILED: CONTEXT: WHAT", the file by its own name (the build
// hands the compiler whole paths).
void PrintFailure(const std::string& what, Where at) {
  std::string file = at.file_name();
  file = file.substr(file.find_last_of("/\\") + 1);
  std::string context;
  for (const std::string& name : contexts)
    context += name + ": ";
  std::printf("%s:%u: FAILED: %s%s\n", file.c_str(),
              static_cast<unsigned>(at.line()), context.c_str(),
              what.c_str());
}

}  // namespace

Context::Context(const std::string& name) { contexts.push_back(name); }
Context::~Context() { contexts.pop_back(); }

void Check(bool ok, const std::string& what, Where at) {
  ++checks;
  if (ok)
    return;
  ++failures;
  PrintFailure(what, at);
}

void Require(bool ok, const std::string& what, Where at) {
  if (ok)
    return;
  PrintFailure(what, at);
  EndCase(1);
}

void CheckEqual(const std::string& actual, const std::string& expected,
                const std::string& what, Where at) {
  Check(actual == expected,
        what + ": got " + Printable(actual) + ", expected " +
            Printable(expected),
        at);
}

std::string Beside(const char* name) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.rfind('\\') + 1) + name;
}

Child Start(const std::string& command_line, const char* directory,
            bool standard_handles, Where at) {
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
    Require(error == ERROR_INTERNAL_ERROR && attempt < 3,
            "cannot start " + command_line + " (error " +
                std::to_string(error) + ")",
            at);
    std::printf("note: Wine could not set up %s (error %lu); starting it "
                "again\n", command_line.c_str(), error);
  }
  CloseHandle(child_in);
  CloseHandle(child_out);
  CloseHandle(child_err);
  return child;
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
Outcome Collect(Child& child, Where at) {
  CloseHandle(child.input);
  Outcome outcome;
  const DWORD start = GetTickCount();
  for (bool ended = false; !ended;) {
    ended = WaitForSingleObject(child.process.hProcess, 1) == WAIT_OBJECT_0;
    Drain(child.output, outcome.output);
    Drain(child.error, outcome.error);
    if (!ended && GetTickCount() - start > 30000) {
      TerminateProcess(child.process.hProcess, 99);
      Check(false, "the process did not end within 30 s", at);
      break;
    }
  }
  GetExitCodeProcess(child.process.hProcess, &outcome.exit_code);
  if (outcome.exit_code != 0)
    outcome.holder = ClipboardHolder();
  CloseHandle(child.output);
  CloseHandle(child.error);
  CloseHandle(child.process.hProcess);
  CloseHandle(child.process.hThread);
  return outcome;
}

Outcome Run(const std::string& command_line, const char* directory,
            Where at) {
  Child child = Start(command_line, directory, true, at);
  return Collect(child, at);
}

namespace {
// Whether the case put something on the clipboard since the last run.
bool arranged = false;
int runs = 0;
}  // namespace

Outcome RunTornquil(const char* directory, Where at) {
  // Every run is judged on its own line: unless the case arranged the
  // clipboard for it, it holds a text that no run of the program writes,
  // so that a run that wrote nothing cannot pass on an earlier one's line.
  if (!arranged)
    PutOnClipboard(CF_TEXT,
                   Sz("put by e2e.exe before run " + std::to_string(++runs)),
                   at);
  arranged = false;
  return Run('"' + Beside("tornquil.exe") + '"', directory, at);
}

Outcome RunRuntimeCheck(const char* what, Where at) {
  return Run('"' + Beside("runtime_check.exe") + "\" " + what, nullptr, at);
}

// A clipboard viewer in MODE (--hold or --cycle) that has said |ready|, so
// that it is at work before the caller goes on.
Child StartCompanion(const char* mode, const char* ready, Where at) {
  Child companion =
      Start('"' + Beside("clipview.exe") + "\" " + mode, nullptr, true, at);
  const std::string said = ReadLine(companion.output);
  Require(said == ready,
          std::string("clipview ") + mode + " said " + Printable(said), at);
  return companion;
}

// Tells a companion to stop, with a line on its standard input.
Outcome StopCompanion(Child& companion, Where at) {
  DWORD written;
  WriteFile(companion.input, "\n", 1, &written, nullptr);
  return Collect(companion, at);
}

void SetValue(HKEY root, const char* key_path, DWORD type,
              const std::string& bytes, REGSAM view, Where at) {
  HKEY key;
  Require(RegCreateKeyExA(root, key_path, 0, nullptr, 0,
                          KEY_ALL_ACCESS | view, nullptr, &key,
                          nullptr) == ERROR_SUCCESS,
          std::string("cannot open the registry key ") + key_path, at);
  const LONG set = RegSetValueExA(key, "", 0, type,
                                  reinterpret_cast<const BYTE*>(bytes.data()),
                                  static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
  Require(set == ERROR_SUCCESS,
          std::string("cannot write the registry value under ") + key_path,
          at);
}

std::string Sz(const std::string& text) { return text + '\0'; }

void SetUserFolder(const std::string& folder, Where at) {
  SetValue(HKEY_CURRENT_USER, kUserKey, REG_SZ, Sz(folder), 0, at);
}

void SetMachineFolder(const std::string& folder, Where at) {
  SetValue(HKEY_LOCAL_MACHINE, kMachineKey, REG_SZ, Sz(folder), 0, at);
}

void MakeDirectories(const std::string& path) {
  for (std::size_t at = path.find('\\', 3); at != std::string::npos;
       at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(path.c_str(), nullptr);
}

void WriteFileText(const std::string& path, const std::string& text,
                   Where at) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  Require(file != INVALID_HANDLE_VALUE &&
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()),
                      &written, nullptr) &&
            written == text.size(),
          "writing " + path, at);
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

std::string ReaderFolder(const std::string& name) {
  const std::string folder = std::string(kRoot) + '\\' + name;
  MakeDirectories(folder);
  WriteFileText(folder + "\\AcroRd32.exe", "MZ");
  return folder;
}

std::string ShortOf(const std::string& path, Where at) {
  char buffer[4096];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  Require(length > 0 && length < sizeof buffer, "short form of " + path, at);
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

ClipboardView ViewClipboard(Where at) {
  const ClipboardView view = ReadClipboard();
  if (!view.opened)
    Check(false, "cannot open the clipboard (Windows error " +
                     std::to_string(view.error) + "); " + ClipboardHolder(),
          at);
  return view;
}

std::string ClipboardHolder() {
  const HWND window = GetOpenClipboardWindow();
  if (!window)
    return "no window has the clipboard open";
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  // Vista and later; on older Windows the process is named by its number.
  const auto image_name =
      Newer<BOOL(WINAPI*)(HANDLE, DWORD, LPSTR, PDWORD)>(
          "kernel32.dll", "QueryFullProcessImageNameA");
  char image[MAX_PATH] = "";
  DWORD size = sizeof image;
  const HANDLE process =
      OpenProcess(0x1000 /* PROCESS_QUERY_LIMITED_INFORMATION */, FALSE,
                  process_id);
  if (!process || !image_name || !image_name(process, 0, image, &size))
    size = 0;
  if (process)
    CloseHandle(process);
  return "the clipboard is open in a window of class \"" + std::string(name) +
         "\" of process " + std::to_string(process_id) +
         (size ? " (" + std::string(image, size) + ")" : std::string());
}

bool DerivedFromText(UINT format) {
  return format == CF_TEXT || format == CF_OEMTEXT ||
         format == CF_UNICODETEXT || format == CF_LOCALE;
}

void CheckLine(const std::string& expected_line, Where at) {
  const ClipboardView view = ViewClipboard(at);
  CheckEqual(view.text, expected_line + '\0', "CF_TEXT block", at);
  for (UINT format : view.formats)
    Check(DerivedFromText(format),
          "format " + std::to_string(format) + " beside the line", at);
}

void PutOnClipboard(UINT format, const std::string& bytes, Where at) {
  const HWND window = ClipboardWindow();
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  // Patient, since a companion may hold the clipboard for a moment.
  const bool put = OpenClipboardPatiently(window) && EmptyClipboard() &&
                   SetClipboardData(format, block);
  Require(put, "cannot arrange the clipboard (error " +
                   std::to_string(GetLastError()) + ")",
          at);
  CloseClipboard();
  DestroyWindow(window);
  arranged = true;
}

void CheckRanClean(const Outcome& outcome, Where at) {
  Check(outcome.exit_code == 0,
        "exit status " + std::to_string(outcome.exit_code) + "; " +
            outcome.holder,
        at);
  CheckEqual(outcome.output + outcome.error, "", "output of the run", at);
}

void CheckFailedRun(const Outcome& outcome, const std::string& report,
                    Where at) {
  Check(outcome.exit_code == 1,
        "exit status " + std::to_string(outcome.exit_code), at);
  Check(outcome.error.compare(0, report.size(), report) == 0 &&
            outcome.error.find('\n') == outcome.error.size() - 1,
        "one report on standard error, got " + Printable(outcome.error), at);
  CheckEqual(outcome.output, "", "standard output", at);
}

}  // namespace e2e
