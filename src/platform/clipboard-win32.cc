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

// A movable block holding |size| bytes from |data|. Windows 3.x and 95
// want data for the clipboard marked shared; later versions ignore it.
HGLOBAL BlockOf(const void* data, std::size_t size, const char* what) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  void* bytes = block ? GlobalLock(block) : nullptr;
  if (!bytes)
    FailRun(what, GetLastError());
  std::memcpy(bytes, data, size);
  GlobalUnlock(block);
  return block;
}

// Places |block| on the opened clipboard, or ends the run; the clipboard
// is left empty then, never holding part of what was meant.
void Place(UINT format, HGLOBAL block, const char* what) {
  if (!SetClipboardData(format, block)) {
    const ::DWORD error = GetLastError();
    GlobalFree(block);
    EmptyClipboard();
    CloseClipboard();
    FailRun(what, error);
  }
}

}  // namespace

void ClipboardClear() {
  OpenAndEmpty();
  Close();
}

void ClipboardSetText(const char* text, UINT format) {
  // Exactly the text and its terminating zero byte.
  const HGLOBAL text_block = BlockOf(text, std::strlen(text) + 1,
                                     "get memory for the clipboard text");
  // Windows NT reads 8-bit text into Unicode for the programs that ask for
  // it in the code page of the locale placed beside it, or, when there is
  // none, of the user's input language, which need not be the code page
  // that the text is in. So the system's locale, whose ANSI code page the
  // text is in, is placed with it.
  const LCID locale = GetSystemDefaultLCID();
  const HGLOBAL locale_block =
      BlockOf(&locale, sizeof locale, "get memory for the clipboard text");

  // Emptied again: whatever another program put there since the clearing
  // must not stay beside the line.
  OpenAndEmpty();
  Place(CF_LOCALE, locale_block, "put the text's locale on the clipboard");
  Place(format, text_block, "put the text on the clipboard");
  Close();
}

}  // namespace tornquil
