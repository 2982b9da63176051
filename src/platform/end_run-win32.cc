// How a run that cannot go on ends: a report on standard error when the
// process was given one, else in a message box, and exit status 1.
#include "platform/failure_report.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tornquil {

void EndRun(const char* report) {
  const HANDLE standard_error = GetStdHandle(STD_ERROR_HANDLE);
  ::DWORD written = 0;
  if (standard_error == nullptr || standard_error == INVALID_HANDLE_VALUE ||
      !WriteFile(standard_error, report, lstrlenA(report), &written,
                 nullptr)) {
    MessageBoxA(nullptr, report, "tornquil", MB_OK | MB_ICONERROR);
  }
  ExitProcess(1);
}

}  // namespace tornquil

// The runtime's default handler for an exception that nobody catches (here
// only running out of memory) prints the exception's demangled type. The
// demangler and the printf behind it were a third of the program's size;
// this handler, linked in its place, ends the run like any other
// failure instead, without needing memory of its own.
namespace __gnu_cxx {

void __verbose_terminate_handler() {
  tornquil::EndRun("tornquil: cannot go on (out of memory or internal error)\n");
}

}  // namespace __gnu_cxx
