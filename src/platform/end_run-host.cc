// How a run that cannot go on ends in the native test build: the report on
// standard error and exit status 1, as the Windows program does. The fuzzer
// links its own instead, so that one input's failure does not end the
// fuzzing.
#include <cstdio>
#include <cstdlib>

#include "platform/failure_report.h"

namespace tornquil {

void EndRun(const char* report) {
  std::fputs(report, stderr);
  std::exit(1);
}

}  // namespace tornquil
