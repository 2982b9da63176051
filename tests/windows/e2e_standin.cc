// Stands in for e2e.exe when run-cases.cmd's own paths are tested: what it
// lists and how each case ends come from standin.txt beside it.
//   list STATUS              --list prints the cases, then ends with STATUS
//   case NAME STATUS TEXT    running NAME prints TEXT and ends with STATUS;
//                            --list names it as e2e.exe does, with the
//                            needs "nothing"
//   needs NAME NEED          --list gives the case NAME the needs NEED
//   shows NAME FILE          running NAME first prints what FILE holds (a
//                            file that its caller writes as it runs it)
//   exit STATUS              run without arguments, it ends with STATUS (in
//                            the place of another program, as one that
//                            crashes does with a negative status)
//   sleep MS                 run without arguments, it first waits MS ms (a
//                            program still at work when its run is ended)
// Without standin.txt it ends with status 1 at once.
// Named fsutil.exe, it stands in for fsutil instead: it adds its arguments
// as a line to fsutil.log beside it, prints them after "fsutil: ", answers
// "dirty ..." (which only an administrator may ask) with 0 where the file
// "elevated" is beside it and 1 where not, and ends every other command
// with 3.
#include <cstdio>
#include <cstring>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

static int Fsutil(const std::string& folder, int argc, char** argv) {
  if (std::FILE* log = std::fopen((folder + "fsutil.log").c_str(), "ab")) {
    for (int i = 1; i < argc; ++i)
      std::fprintf(log, i > 1 ? " %s" : "%s", argv[i]);
    std::fputs("\n", log);
    std::fclose(log);
  }
  std::fputs("fsutil:", stdout);
  for (int i = 1; i < argc; ++i)
    std::printf(" %s", argv[i]);
  std::puts("");
  if (argc > 1 && std::strcmp(argv[1], "dirty") == 0)
    return GetFileAttributesA((folder + "elevated").c_str()) ==
                   INVALID_FILE_ATTRIBUTES
               ? 1
               : 0;
  return 3;
}

int main(int argc, char** argv) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file(path, length);
  const std::string folder = file.substr(0, file.rfind('\\') + 1);
  if (lstrcmpiA(file.c_str() + folder.size(), "fsutil.exe") == 0)
    return Fsutil(folder, argc, argv);
  file = folder + "standin.txt";
  std::FILE* table = std::fopen(file.c_str(), "r");
  if (!table)
    return 1;
  const bool listing = argc == 2 && std::strcmp(argv[1], "--list") == 0;
  int list_status = 0, exit_status = 2;
  unsigned long sleep_ms = 0;
  char line[512];
  std::string needs_lines;
  while (std::fgets(line, sizeof line, table)) {
    char name[128] = "";
    int status = 0, text_at = 0;
    if (std::strncmp(line, "needs ", 6) == 0)
      needs_lines += line + 6;
    if (argc == 3 && std::sscanf(line, "shows %127s %n", name, &text_at) == 1 &&
        text_at > 0 && std::strcmp(argv[2], name) == 0) {
      std::string shown = line + text_at;
      shown.erase(shown.find_last_not_of("\r\n") + 1);
      if (std::FILE* file = std::fopen(shown.c_str(), "r")) {
        for (int c; (c = std::fgetc(file)) != EOF;)
          std::fputc(c, stdout);
        std::fclose(file);
      }
    }
    if (std::sscanf(line, "list %d", &list_status) == 1 ||
        std::sscanf(line, "exit %d", &exit_status) == 1 ||
        std::sscanf(line, "sleep %lu", &sleep_ms) == 1)
      continue;
    if (std::sscanf(line, "case %127s %d %n", name, &status, &text_at) < 2)
      continue;
    if (listing) {
      // The needs that a "needs" line before it gave it.
      std::string needs = "nothing";
      const std::string key = std::string(name) + ' ';
      const std::size_t at = needs_lines.find(key);
      if (at != std::string::npos && (at == 0 || needs_lines[at - 1] == '\n'))
        needs = needs_lines.substr(at + key.size(),
                                   needs_lines.find('\n', at) - at - key.size());
      std::printf("%s standin %s once\n", name, needs.c_str());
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
