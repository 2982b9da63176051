// Reading the clipboard whole (clipread.h).
#include "clipread.h"

HWND ClipboardWindow() {
  return CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

bool OpenClipboardPatiently(HWND window) {
  // Fifty tries with 20 ms after each make about one second of waiting (50 x 20 = 1000 ms).
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (OpenClipboard(window))
      return true;
    Sleep(20);
  }
  return false;
}

ClipboardView ReadClipboard() {
  ClipboardView view;
  const HWND window = ClipboardWindow();
  view.opened = OpenClipboardPatiently(window);
  if (!view.opened) {
    view.error = GetLastError();
    DestroyWindow(window);
    return view;
  }
  // Passing 0 starts the walk and getting 0 ends it, so an empty clipboard leaves the list empty.
  for (UINT format = EnumClipboardFormats(0); format != 0;
       format = EnumClipboardFormats(format))
    view.formats.push_back(format);
  // The clipboard owns the handle, so the block is copied and unlocked here but not freed.
  if (const HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      // The block's size sets the length, so zero bytes are kept, unlike the Unicode copy below.
      view.text.assign(bytes, GlobalSize(data));
      GlobalUnlock(data);
    }
  }
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* units = static_cast<const wchar_t*>(GlobalLock(data))) {
      view.unicode = units;
      GlobalUnlock(data);
    }
  }
  if (const HANDLE data = GetClipboardData(CF_LOCALE)) {
    if (const DWORD* lcid = static_cast<const DWORD*>(GlobalLock(data))) {
      view.locale = *lcid;
      GlobalUnlock(data);
    }
  }
  // The handles must not be used once the clipboard is closed, so all copying comes before this.
  CloseClipboard();
  DestroyWindow(window);
  return view;
}
