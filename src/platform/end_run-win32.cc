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
