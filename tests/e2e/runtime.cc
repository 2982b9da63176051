// The program's own runtime, through runtime_check.exe: running out of
// memory, constructors before WinMain, the memory functions, the exit
// status.
#include "harness.h"

#include <string>

namespace e2e {

// Running out of memory, or a string asked to grow past its limit, inside
// the program's own runtime ends the run with the report and status 1.
void cases::runtime_failures_end_the_run() {
  for (const char* fault : {"length", "memory"})
    CheckFailedRun(RunRuntimeCheck(fault),
                   "tornquil: cannot go on (out of memory or internal error)");
}

// Objects at namespace scope that need code to be made are made before the
// program runs, the runtime's memory functions hold to their contracts, and
// what WinMain returns is the exit status.
void cases::runtime_constructors_and_memory() {
  for (const char* check : {"constructors", "memory_functions"}) {
    const Outcome outcome = RunRuntimeCheck(check);
    Check(outcome.exit_code == 0 &&
              outcome.output ==
                  "runtime_check " + std::string(check) + ": passed\n",
          std::string(check) + ": exit status " +
              std::to_string(outcome.exit_code) + ", " +
              Printable(outcome.output));
  }
  const Outcome status = RunRuntimeCheck("status");
  Check(status.exit_code == 7 && status.output.empty(),
        "WinMain's 7 as the exit status, got " +
            std::to_string(status.exit_code));
}

}  // namespace e2e
