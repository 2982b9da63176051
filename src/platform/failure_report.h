// The report that ends a run when a step fails, and how it is shown.
#ifndef TORNQUIL_PLATFORM_FAILURE_REPORT_H_
#define TORNQUIL_PLATFORM_FAILURE_REPORT_H_

#include <string>

#include "platform/platform.h"

namespace tornquil {

// "tornquil: cannot <what> (Windows error <error>)", one line.
std::string FailureReport(const char* what, DWORD error);

// Shows |report| where the user can see it and ends the process with exit
// status 1. Each backend has its own.
[[noreturn]] void EndRun(const char* report);

}  // namespace tornquil

#endif  // TORNQUIL_PLATFORM_FAILURE_REPORT_H_
