// The tests' window on the clipboard.
//   clipview          prints the formats present, the bytes of CF_TEXT in
//                     hex, terminator and all, the UTF-16 units of
//                     CF_UNICODETEXT up to its terminator, and CF_LOCALE
//   clipview --after PROGRAM
//                     starts PROGRAM (a name beside clipview.exe) with
//                     clipview's standard handles, waits for it to end,
//                     prints "exit status: N", then what the clipboard
//                     holds: "clipboard: " and its CF_TEXT line, "clipboard
//                     is empty", or "clipboard holds no text (formats: ...)";
//                     ends with PROGRAM's exit status. Gives up after 60 s,
//                     ending PROGRAM, with a message and status 124; 125
//                     when PROGRAM cannot start, or ended with 0 and the
//                     clipboard cannot be read.
//                     Wine keeps the clipboard only while some program of
//                     the session runs: this one does, from before PROGRAM
//                     starts until the line is read.
//   clipview --put TEXT
//                     puts TEXT on the clipboard as CF_TEXT, prints "put"
//                     and stays until a line or the end comes on standard
//                     input, so that the Wine session's clipboard lasts
//   clipview --hold   opens the clipboard, prints "held" and keeps it open
//                     until a line or the end comes on standard input
//   clipview --cycle  takes the clipboard for 3 ms and leaves it for 3 ms,
//                     again and again, until a line or the end comes on
//                     standard input; prints "cycling" once it has begun and
//                     how many times it held the clipboard when it stops
#include <cstdio>
#include <cstring>
#include <string>

#include "clipread.h"

namespace {

void CannotOpen(DWORD error) {
  std::fprintf(stderr, "clipview: cannot open the clipboard (error %lu)\n",
               error);
}

bool Open() {
  if (OpenClipboardPatiently(ClipboardWindow()))
    return true;
  CannotOpen(GetLastError());
  return false;
}

int Show() {
  const ClipboardView view = ReadClipboard();
  if (!view.opened) {
    CannotOpen(view.error);
    return 2;
  }
  std::printf("formats:");
  for (UINT format : view.formats)
    std::printf(" %u", format);
  std::printf("\ntext:");
  for (unsigned char byte : view.text)
    std::printf(" %02x", byte);
  std::printf("\nunicode:");
  for (wchar_t unit : view.unicode)
    std::printf(" %04x", static_cast<unsigned>(unit));
  std::printf("\nlocale:");
  if (view.locale != 0)
    std::printf(" %04lx", view.locale);
  std::printf("\n");
  return 0;
}

// What the clipboard holds, labelled, for a person or a script to read.
int Line() {
  const ClipboardView view = ReadClipboard();
  if (!view.opened) {
    CannotOpen(view.error);
    return 125;
  }
  std::string formats;
  for (UINT format : view.formats)
    formats += ' ' + std::to_string(format);
  if (formats.empty())
    std::printf("clipboard is empty\n");
  else if (view.text.empty())
    std::printf("clipboard holds no text (formats:%s)\n", formats.c_str());
  else
    std::printf("clipboard: %s\n", view.text.c_str());
  return 0;
}

int After(const char* program) {
  const DWORD kLimit = 60000;
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string command(path, length);
  command = '"' + command.substr(0, command.rfind('\\') + 1) + program + '"';
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "clipview: cannot start %s (error %lu)\n",
                 command.c_str(), GetLastError());
    return 125;
  }
  // Whether the time ran out is kept apart from the status: a program may
  // end with 124 itself.
  const bool timed_out =
      WaitForSingleObject(process.hProcess, kLimit) != WAIT_OBJECT_0;
  DWORD status = 0;
  if (timed_out) {
    TerminateProcess(process.hProcess, 124);
    std::fprintf(stderr, "clipview: %s did not end within %lu s; ended it\n",
                 program, kLimit / 1000);
  } else {
    GetExitCodeProcess(process.hProcess, &status);
    std::printf("exit status: %lu\n", status);
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (timed_out)
    return 124;
  std::fflush(stdout);
  const int shown = Line();
  return status != 0 ? static_cast<int>(status) : shown;
}

// Puts |text| on the clipboard as CF_TEXT and stays, so that the Wine
// session, and with it the clipboard, lasts until a line or the end comes
// on standard input.
int PutAndStay(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  void* bytes = block ? GlobalLock(block) : nullptr;
  if (!bytes || !Open())
    return 2;
  std::memcpy(bytes, text, size);
  GlobalUnlock(block);
  const bool put = EmptyClipboard() && SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  if (!put)
    return 2;
  std::printf("put\n");
  std::fflush(stdout);
  char line[16];
  std::fgets(line, sizeof line, stdin);
  return 0;
}

int Hold() {
  if (!Open())
    return 2;
  std::printf("held\n");
  std::fflush(stdout);
  char line[16];
  std::fgets(line, sizeof line, stdin);
  CloseClipboard();
  return 0;
}

volatile LONG stop_cycling = 0;
volatile LONG times_held = 0;

DWORD WINAPI Cycle(void*) {
  const HWND window = ClipboardWindow();
  while (!stop_cycling) {
    if (OpenClipboard(window)) {
      Sleep(3);
      CloseClipboard();
      InterlockedIncrement(&times_held);
    }
    Sleep(3);
  }
  return 0;
}

int CycleUntilTold() {
  const HANDLE cycler = CreateThread(nullptr, 0, Cycle, nullptr, 0, nullptr);
  if (!cycler)
    return 2;
  while (times_held == 0)
    Sleep(1);
  std::printf("cycling\n");
  std::fflush(stdout);
  char line[16];
  std::fgets(line, sizeof line, stdin);
  InterlockedExchange(&stop_cycling, 1);
  WaitForSingleObject(cycler, INFINITE);
  std::printf("held %ld times\n", static_cast<long>(times_held));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1)
    return Show();
  if (argc == 3 && std::strcmp(argv[1], "--after") == 0)
    return After(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "--hold") == 0)
    return Hold();
  if (argc == 2 && std::strcmp(argv[1], "--cycle") == 0)
    return CycleUntilTold();
  if (argc == 3 && std::strcmp(argv[1], "--put") == 0)
    return PutAndStay(argv[2]);
  std::fprintf(stderr,
               "usage: clipview [--after PROGRAM | --hold | --cycle | "
               "--put TEXT]\n");
  return 2;
}
