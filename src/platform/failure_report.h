// The wording of the report that ends a run when a clipboard step fails.
#ifndef TORNQUIL_PLATFORM_FAILURE_REPORT_H_
#define TORNQUIL_PLATFORM_FAILURE_REPORT_H_

#include <string>

#include "platform/platform.h"

namespace tornquil {

// "tornquil: cannot <what> (Windows error <error>)", one line.
std::string FailureReport(const char* what, DWORD error);

}  // namespace tornquil

#endif  // TORNQUIL_PLATFORM_FAILURE_REPORT_H_
