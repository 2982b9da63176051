// Stands in for e2e.exe when run-cases.cmd's own paths are tested: what it
// lists and how each case ends come from standin.txt beside it.
//   list STATUS              --list prints the cases, then ends with STATUS
//   case NAME STATUS TEXT    running NAME prints TEXT and ends with STATUS
//   exit STATUS              run without arguments, it ends with STATUS (in
//                            the place of another program, as one that
//                            crashes does with a negative status)
//   sleep MS                 run without arguments, it first waits MS ms (a
//                            program still at work when its run is ended)
// Without standin.txt it ends with status 1 at once.
#include <cstdio>
#include <cstring>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int main(int argc, char** argv) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file(path, length);
  file = file.substr(0, file.rfind('\\') + 1) + "standin.txt";
  std::FILE* table = std::fopen(file.c_str(), "r");
  if (!table)
    return 1;
  const bool listing = argc == 2 && std::strcmp(argv[1], "--list") == 0;
  int list_status = 0, exit_status = 2;
  unsigned long sleep_ms = 0;
  char line[512];
  while (std::fgets(line, sizeof line, table)) {
    char name[128] = "";
    int status = 0, text_at = 0;
    if (std::sscanf(line, "list %d", &list_status) == 1 ||
        std::sscanf(line, "exit %d", &exit_status) == 1 ||
        std::sscanf(line, "sleep %lu", &sleep_ms) == 1)
      continue;
    if (std::sscanf(line, "case %127s %d %n", name, &status, &text_at) < 2)
      continue;
    if (listing) {
      std::printf("%s\n", name);
    } else if (argc == 3 && std::strcmp(argv[2], name) == 0) {
      std::fputs(line + text_at, stdout);
      return status;
    }
  }
  if (listing)
    return list_status;
  if (argc != 1)
    return 2;
  Sleep(sleep_ms);
  return exit_status;
}
