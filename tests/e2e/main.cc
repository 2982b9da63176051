// End-to-end cases for tornquil.exe on a real Win32 implementation. Each
// case arranges the registry, the files and the clipboard, starts
// tornquil.exe as a process of its own and checks what it left behind.
//   e2e CASE    runs one case; exit status 0 when it passed, 77 when this
//               machine lacks what the case needs (it says what)
//   e2e --disposable-machine CASE
//               the same on a machine that its user declares may be
//               changed and thrown away (Windows Sandbox, a CI runner, a
//               virtual machine)
//   e2e --list  every case, one a line, with what it needs of the machine
//               ("needs=wow64", "needs=cp932", "needs=japanese_input")
// Without the declaration, the cases run only in a Wine prefix that the
// test harness made (it holds kHarnessMarker); anywhere else the program
// changes nothing and ends with exit status 3. Nothing is put back: a
// machine the cases ran on is to be thrown away.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

// The subjects, one file of cases each, as the build lists them.
#define SUBJECT(name) extern const Subject name##_subject;
#include "subjects.inc"
#undef SUBJECT

namespace {

const Subject* const kSubjects[] = {
#define SUBJECT(name) &name##_subject,
#include "subjects.inc"
#undef SUBJECT
};

// What a case needs of the machine, by its name: a 32-bit program on
// 64-bit Windows, the Japanese ANSI code page, or a Japanese input
// language on a Western code page; "" for nothing.
const char* Needs(const char* name) {
  if (std::strncmp(name, "wow64_", 6) == 0)
    return "wow64";
  if (std::strncmp(name, "cp932_", 6) == 0)
    return "cp932";
  if (std::strncmp(name, "input_language_", 15) == 0)
    return "japanese_input";
  return "";
}

// Why this machine cannot run a case that needs |needs|; "" when it can.
std::string Lacks(const std::string& needs) {
  if (needs == "wow64" && !IsWow64())
    return "needs a 32-bit program on 64-bit Windows";
  if (needs == "cp932" && GetACP() != 932)
    return "needs the Japanese ANSI code page 932, not " +
           std::to_string(GetACP());
  if (needs == "japanese_input" &&
      (GetACP() != 1252 ||
       PRIMARYLANGID(LOWORD(GetKeyboardLayout(0))) != LANG_JAPANESE))
    return "needs ANSI code page 1252 with a Japanese input language, not " +
           std::to_string(GetACP()) + " with input " +
           std::to_string(LOWORD(GetKeyboardLayout(0)));
  return "";
}

// Every case of every subject, in order.
std::vector<std::string> AllCases() {
  std::vector<std::string> names;
  for (const Subject* subject : kSubjects) {
    for (std::size_t i = 0; i < subject->count; ++i)
      names.push_back(subject->cases[i].name);
    if (subject->list_rows)
      subject->list_rows(names);
  }
  return names;
}

void RunNamed(const char* name) {
  for (const Subject* subject : kSubjects) {
    for (std::size_t i = 0; i < subject->count; ++i) {
      if (std::strcmp(subject->cases[i].name, name) == 0) {
        subject->cases[i].run();
        return;
      }
    }
    if (subject->run_row && subject->run_row(name))
      return;
  }
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
  using namespace e2e;
  const std::vector<std::string> cases = AllCases();
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const std::string& name : cases) {
      const char* needs = Needs(name.c_str());
      std::printf("%s%s%s\n", name.c_str(), *needs ? " needs=" : "", needs);
    }
    return 0;
  }
  const bool disposable =
      argc == 3 && std::strcmp(argv[1], "--disposable-machine") == 0;
  if (argc != 2 && !disposable) {
    std::printf("usage: e2e [--disposable-machine] CASE | e2e --list\n");
    return 2;
  }
  const char* name = argv[argc - 1];
  bool known = false;
  for (const std::string& c : cases)
    known = known || c == name;
  if (!known) {
    std::printf("e2e: no case %s\n", name);
    return 2;
  }
  if (!disposable &&
      GetFileAttributesA(kHarnessMarker) == INVALID_FILE_ATTRIBUTES) {
    std::printf(
        "e2e: this is not a Wine prefix that the tests made (%s is missing), "
        "so nothing is changed here: the cases overwrite the reader's "
        "registry values and the clipboard and write to %s, and put nothing "
        "back. Run them on a machine that may be thrown away (Windows "
        "Sandbox, a CI runner, a virtual machine) with run-cases.cmd "
        "--disposable-machine BUILD RESULTS, which the build puts beside "
        "e2e.exe.\n",
        kHarnessMarker, kRoot);
    return 3;
  }
  const std::string lacks = Lacks(Needs(name));
  if (!lacks.empty()) {
    std::printf("%s: skipped: %s\n", name, lacks.c_str());
    return 77;
  }
  RunNamed(name);
  std::printf("%s: %s\n", name, failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}
