// How a failed run reports itself and how scripts wait for the program: a
// message box without standard handles, a file with standard error
// redirected, the README's batch file, and start /wait at a prompt.
#include "harness.h"

#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

namespace e2e {

// Started without standard handles, as from Explorer, a run that fails
// shows its report in a message box titled "tornquil" rather than nowhere.
// The box is a dialog (class "#32770") of that very process: a window of
// another program's with the same title is none of ours.
namespace {
struct BoxSearch {
  DWORD process;
  HWND box;
};
}  // namespace

// A window's text, read as another process's window must be: by
// WM_GETTEXT, which the system carries across processes (GetWindowText
// reads another process's control text only from the system's copy).
static std::string TextOf(HWND window) {
  char text[512] = "";
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text,
                           reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                           5000, &ignored))
    return "";
  text[sizeof text - 1] = '\0';
  return text;
}

static BOOL CALLBACK FindBox(HWND window, LPARAM search_address) {
  BoxSearch& search = *reinterpret_cast<BoxSearch*>(search_address);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char class_name[16] = "";
  GetClassNameA(window, class_name, sizeof class_name);
  if (process != search.process || std::strcmp(class_name, "#32770") != 0 ||
      TextOf(window) != "tornquil")
    return TRUE;
  search.box = window;
  return FALSE;
}

static BOOL CALLBACK CollectText(HWND window, LPARAM texts_address) {
  *reinterpret_cast<std::string*>(texts_address) += TextOf(window) + '|';
  return TRUE;
}

// The message box titled "tornquil" that the process |process_id| shows,
// looked for until it shows or |process| ends (30 s at most); null when
// none showed.
static HWND FindBoxOf(HANDLE process, DWORD process_id) {
  BoxSearch search{process_id, nullptr};
  for (int wait = 0; wait < 600 && !search.box; ++wait) {
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    if (!search.box && WaitForSingleObject(process, 50) == WAIT_OBJECT_0)
      break;
  }
  return search.box;
}

// Waits for |process| (30 s at most); one that outlives that is ended, and
// that is a failed check. Its exit status.
static DWORD AwaitEnd(HANDLE process, Where at) {
  if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process, 99);
    WaitForSingleObject(process, 5000);
    Check(false, "tornquil.exe ended within 30 s", at);
  }
  DWORD status = 0;
  GetExitCodeProcess(process, &status);
  return status;
}

// A tornquil.exe that the process |ancestor| started, directly or through
// a program of its own (Windows' start is part of cmd, Wine's a program),
// looked for until it shows or |ancestor| ends (30 s at most), opened to
// be waited for and ended; null when none showed.
static HANDLE DescendantTornquil(HANDLE ancestor, DWORD ancestor_id,
                                 DWORD& id) {
  for (int wait = 0; wait < 600; ++wait) {
    std::vector<PROCESSENTRY32> processes;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry))
      processes.push_back(entry);
    CloseHandle(snapshot);
    for (const PROCESSENTRY32& p : processes) {
      if (lstrcmpiA(p.szExeFile, "tornquil.exe") != 0)
        continue;
      // Up its line of parents, a few steps at most.
      DWORD parent = p.th32ParentProcessID;
      for (int step = 0; step < 4 && parent != ancestor_id; ++step) {
        DWORD next = 0;
        for (const PROCESSENTRY32& q : processes)
          next = q.th32ProcessID == parent ? q.th32ParentProcessID : next;
        parent = next;
      }
      if (parent == ancestor_id) {
        id = p.th32ProcessID;
        return OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
      }
    }
    if (WaitForSingleObject(ancestor, 50) == WAIT_OBJECT_0)
      break;
  }
  return nullptr;
}

// A run of tornquil.exe with |error| as its standard error and no other
// standard handle (null: none at all, as from Explorer), while the
// clipboard is held, so that it fails: whether it showed its message box
// (dismissed at once), what the box said, and its exit status.
namespace {
struct HeldRun {
  bool box = false;
  std::string texts;
  DWORD exit_code = 0;
};
}  // namespace

static HeldRun RunWhileHeld(HANDLE error, Where at = Where::current()) {
  Child holder = StartCompanion("--hold", "held", at);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = error;
  std::string line = '"' + Beside("tornquil.exe") + '"';
  PROCESS_INFORMATION run{};
  HeldRun held;
  Check(CreateProcessA(nullptr, &line[0], nullptr, nullptr, error != nullptr,
                       0, nullptr, nullptr, &startup, &run),
        "tornquil.exe starts", at);
  const HWND box = run.hProcess ? FindBoxOf(run.hProcess, run.dwProcessId)
                                : nullptr;
  if (box) {
    held.box = true;
    EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&held.texts));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
  if (run.hProcess) {
    held.exit_code = AwaitEnd(run.hProcess, at);
    CloseHandle(run.hProcess);
    CloseHandle(run.hThread);
  }
  StopCompanion(holder);
  return held;
}

// Without a standard error that takes the report (none at all, or one
// that refuses to be written: a file opened for reading alone), the report
// shows in a message box titled "tornquil" rather than nowhere.
static void CheckReportInABox(HANDLE error, Where at = Where::current()) {
  const HeldRun held = RunWhileHeld(error, at);
  Check(held.box, "a message box titled \"tornquil\"", at);
  Check(held.texts.find(
            "tornquil: cannot open the clipboard (Windows error ") !=
            std::string::npos,
        "the report in the box, whose texts were " + Printable(held.texts),
        at);
  Check(held.exit_code == 1, "exit status " + std::to_string(held.exit_code),
        at);
}

void cases::report_in_message_box() {
  SetUserFolder(ReaderFolder("message box"));
  CheckReportInABox(nullptr);
}

void cases::report_when_standard_error_refuses() {
  SetUserFolder(ReaderFolder("refusing"));
  const std::string path = std::string(kRoot) + "\\read only.txt";
  WriteFileText(path, "");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "a file opened for reading");
  CheckReportInABox(file);
  CloseHandle(file);
}

// Started with standard error redirected to a file and nothing else (as
// "2> file" from an unattended script does), a run that fails leaves its
// report in the file and shows no message box, which would wait for a
// click.
void cases::report_to_a_redirected_file() {
  SetUserFolder(ReaderFolder("redirected"));
  const std::string path = std::string(kRoot) + "\\report.txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                  &inherit, CREATE_ALWAYS, 0, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "a file for the report");
  const HeldRun held = RunWhileHeld(file);
  CloseHandle(file);
  Check(!held.box, "no message box");
  Check(held.exit_code == 1, "exit status " + std::to_string(held.exit_code));
  CheckEqual(ReadFileText(path),
             "tornquil: cannot open the clipboard (Windows error 5)\n",
             "the file");
}

// The README's batch file (examples\tornquil.cmd), run by cmd as a script
// is: it waits for tornquil.exe and stops with its report when it fails,
// without a message box.
void cases::batch_example() {
  // Wine's desktop process starts with the standard error of the first
  // program that makes a window, and keeps it open. Were that the batch
  // file's error file, cmd could not open it again ("Sharing violation")
  // and, unlike Windows' cmd, would go on without running tornquil.exe,
  // as if it had passed. So a program of the tests' own makes the first
  // window, with a pipe for its standard error.
  ViewClipboard();
  const std::string folder = ReaderFolder("batch example");
  SetUserFolder(folder);
  // Run from its own folder, as at a prompt there: no path to quote, so a
  // folder name with "&" or ")" cannot break the command line.
  const std::string command = "cmd /c tornquil.cmd";
  Outcome found = Run(command, Beside("").c_str());
  Check(found.exit_code == 0, "found: exit status " +
                                  std::to_string(found.exit_code) + "; " +
                                  found.holder);
  CheckEqual(found.output,
             "tornquil.exe has left its line on the clipboard\r\n",
             "found: output");
  CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));

  Child holder = StartCompanion("--hold", "held");
  Outcome held = Run(command, Beside("").c_str());
  const std::string during = ClipboardHolder();
  const Outcome stopped = StopCompanion(holder);
  Check(held.exit_code == 1, "clipboard held: exit status " +
                                 std::to_string(held.exit_code) +
                                 "; after the run " + during +
                                 "; the companion ended with " +
                                 std::to_string(stopped.exit_code));
  CheckEqual(held.output,
             "tornquil: cannot open the clipboard (Windows error 5)\n",
             "clipboard held: output");

  // A program in tornquil.exe's place that ends with a negative status,
  // as one that crashes does (0xC0000005): the batch file stops too.
  const std::string crashing = std::string(kRoot) + "\\crashing";
  MakeDirectories(crashing);
  Check(CopyFileA(Beside("e2e_standin.exe").c_str(),
                  (crashing + "\\tornquil.exe").c_str(), FALSE) &&
            CopyFileA(Beside("tornquil.cmd").c_str(),
                      (crashing + "\\tornquil.cmd").c_str(), FALSE),
        "a folder with a crashing tornquil.exe");
  WriteFileText(crashing + "\\standin.txt", "exit -1073741819\n");
  const Outcome crashed = Run(command, crashing.c_str());
  Check(crashed.exit_code == 1, "negative status: exit status " +
                                    std::to_string(crashed.exit_code));
  Check(crashed.output.find("has left its line") == std::string::npos,
        "negative status: the batch file went on: " +
            Printable(crashed.output));
}

// At a prompt, "start /wait" waits for tornquil.exe and sets ERRORLEVEL
// from its exit status: the clipboard holds the line at once after it,
// and a run that failed leaves ERRORLEVEL 1. Its report goes wherever the
// platform has start put it: Wine's start passes no standard handles, so
// a message box (dismissed here); what Windows' start passes is not
// documented, so standard error will do as well.
void cases::start_wait_sets_errorlevel() {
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
  // The tornquil.exe that this cmd started, and no other program's.
  DWORD run_id = 0;
  const HANDLE run = DescendantTornquil(failing.process.hProcess,
                                        failing.process.dwProcessId, run_id);
  Check(run != nullptr, "start /wait started tornquil.exe");
  const HWND box = run ? FindBoxOf(run, run_id) : nullptr;
  if (box)
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  if (run) {
    AwaitEnd(run, Where::current());
    CloseHandle(run);
  }
  const Outcome failed = Collect(failing);
  StopCompanion(holder);
  Check(box != nullptr ||
            failed.error.find("tornquil: cannot open the clipboard") !=
                std::string::npos,
        "clipboard held: the report in a message box or on standard error, "
        "got " + Printable(failed.error));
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

}  // namespace e2e
