// The clipboard, through user32. A step that fails ends the run with a
// report.
#include <cstring>

#include "platform/failure_report.h"
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tornquil {

namespace {

// Windows 3.1 and 95 refuse SetClipboardData after OpenClipboard(NULL)
// (Q92530), so a window of our own owns the clipboard. It is never shown.
// A message-only window would need Windows 2000; if not even this window
// can be made, the clipboard is opened without an owner.
HWND OwnerWindow() {
  static const HWND window =
      CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                      GetModuleHandleA(nullptr), nullptr);
  return window;
}

[[noreturn]] void FailRun(const char* what, ::DWORD error) {
  EndRun(FailureReport(what, error).c_str());
}

void OpenAndEmpty() {
  if (!OpenClipboard(OwnerWindow()))
    FailRun("open the clipboard", GetLastError());
  if (!EmptyClipboard()) {
    const ::DWORD error = GetLastError();
    CloseClipboard();
    FailRun("empty the clipboard", error);
  }
}

void Close() {
  if (!CloseClipboard())
    FailRun("close the clipboard", GetLastError());
}

}  // namespace

void ClipboardClear() {
  OpenAndEmpty();
  Close();
}

void ClipboardSetText(const char* text, UINT format) {
  // Exactly the text and its terminating zero byte. Windows 3.x and 95
  // want data for the clipboard marked shared; later versions ignore it.
  const std::size_t size = std::strlen(text) + 1;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  void* bytes = block ? GlobalLock(block) : nullptr;
  if (!bytes)
    FailRun("get memory for the clipboard text", GetLastError());
  std::memcpy(bytes, text, size);
  GlobalUnlock(block);

  // Emptied again: whatever another program put there since the clearing
  // must not stay beside the line.
  OpenAndEmpty();
  if (!SetClipboardData(format, block)) {
    const ::DWORD error = GetLastError();
    CloseClipboard();
    GlobalFree(block);
    FailRun("put the text on the clipboard", error);
  }
  Close();
}

}  // namespace tornquil
