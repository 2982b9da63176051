// bench-timer RUNS -- LABEL PROGRAM [ARGS...] [-- LABEL PROGRAM [ARGS...]]...
//
// Starts each command once to warm up, then RUNS more times each, in turn
// (A B C A B C ...), so that a change in the machine's load falls on all of
// them alike. Prints, per command, the median wall time and the median CPU
// time (user and system) of the whole process tree it starts, and how many
// runs ended with a status other than 0.
//
// The timer makes itself the reaper of orphaned descendants, so processes
// that a command's process starts and does not wait for (as Wine's loader
// does) are still counted. The CPU of daemons that were running before the
// timer started (such as a kept-alive wineserver) is not counted.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Command {
  std::string label;
  std::vector<char*> argv;
  std::vector<double> wall_ms;
  std::vector<double> cpu_ms;
  int failures = 0;
};

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double ChildrenCpuMs() {
  rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Reaps every descendant that has ended, for up to |linger_ms| after the
// last one, so that their CPU time lands in this run's figures.
void ReapEnded(double linger_ms) {
  double quiet_since = Now();
  while (Now() - quiet_since < linger_ms) {
    const pid_t pid = waitpid(-1, nullptr, WNOHANG);
    if (pid > 0)
      quiet_since = Now();
    else if (pid < 0 && errno == ECHILD)
      return;
    else
      usleep(1000);
  }
}

void RunOnce(Command& command, bool counted) {
  const double cpu_before = ChildrenCpuMs();
  const double start = Now();
  const pid_t child = fork();
  if (child == 0) {
    // The figures are the only output; the commands' own goes nowhere.
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(command.argv[0], command.argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double wall = Now() - start;
  ReapEnded(20);
  if (!counted)
    return;
  command.wall_ms.push_back(wall);
  command.cpu_ms.push_back(ChildrenCpuMs() - cpu_before);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ++command.failures;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  std::vector<Command> commands;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0 && i + 2 < argc) {
      commands.emplace_back();
      commands.back().label = argv[++i];
    } else if (!commands.empty()) {
      commands.back().argv.push_back(argv[i]);
    }
  }
  if (runs < 1 || commands.empty()) {
    std::fprintf(stderr,
                 "usage: bench-timer RUNS -- LABEL PROGRAM [ARGS...] ...\n");
    return 2;
  }
  for (Command& command : commands)
    command.argv.push_back(nullptr);
  prctl(PR_SET_CHILD_SUBREAPER, 1);

  for (Command& command : commands)
    RunOnce(command, false);
  for (int run = 0; run < runs; ++run) {
    for (Command& command : commands)
      RunOnce(command, true);
  }

  std::printf("%-16s %12s %12s %9s\n", "", "wall median", "CPU median",
              "failures");
  for (const Command& command : commands) {
    std::printf("%-16s %9.1f ms %9.1f ms %9d\n", command.label.c_str(),
                Median(command.wall_ms), Median(command.cpu_ms),
                command.failures);
  }
  return 0;
}
