// The floor for the benchmark: the least any program doing tornquil's job
// must do. It opens the clipboard, closes it and ends; built with the same
// flags as tornquil.exe.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (!OpenClipboard(nullptr))
    return 1;
  CloseClipboard();
  return 0;
}
