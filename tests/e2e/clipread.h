// Reading the clipboard whole: for the cases, in e2e.exe itself (a process
// other than the program's, as any reader is), and for clipview, which
// prints it for scripts.
#ifndef TORNQUIL_TESTS_E2E_CLIPREAD_H_
#define TORNQUIL_TESTS_E2E_CLIPREAD_H_

#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

struct ClipboardView {
  bool opened = false;     // false: another program kept it for a second
  DWORD error = 0;         // OpenClipboard's error when not opened
  std::vector<UINT> formats;
  std::string text;        // the CF_TEXT block, terminator included
  std::wstring unicode;    // CF_UNICODETEXT, up to its terminator
  DWORD locale = 0;        // CF_LOCALE, 0 when there is none
};

// A window of this process to open the clipboard with: Wine keys the
// clipboard lock on the owner window, as old Windows did.
HWND ClipboardWindow();
// Opens the clipboard for |window|, trying for a second while another
// program has it open.
bool OpenClipboardPatiently(HWND window);
ClipboardView ReadClipboard();

#endif  // TORNQUIL_TESTS_E2E_CLIPREAD_H_
