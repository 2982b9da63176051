// Program start: a GUI-subsystem program, so no console ever appears. The
// command line is not read.
#include "run/run.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  tornquil::Main();
  return 0;
}
