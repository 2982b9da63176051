#include "platform/failure_report.h"

namespace tornquil {

std::string FailureReport(const char* what, DWORD error) {
  return std::string("tornquil: cannot ") + what + " (Windows error " +
         std::to_string(error) + ")\n";
}

}  // namespace tornquil
