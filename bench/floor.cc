// The floor for the benchmark: the least any program doing tornquil's job
// must do, built with the same flags as tornquil.exe. A window of its own
// to own the clipboard (as Windows 95 needs), the clipboard opened and
// emptied, a one-byte text (the empty line) put on it, closed again. What
// tornquil.exe costs beyond this is the lookup and the shortening.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr,
                                     nullptr, instance, nullptr);
  const HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 1);
  if (!text || !OpenClipboard(owner))
    return 1;
  *static_cast<char*>(GlobalLock(text)) = '\0';
  GlobalUnlock(text);
  const bool placed = EmptyClipboard() && SetClipboardData(CF_TEXT, text);
  CloseClipboard();
  return placed ? 0 : 1;
}
