// A program built as tornquil.exe is, on the same runtime and the same
// clipboard backend, that drives them where tornquil.exe itself does not:
//   runtime_check length        asks the string class for more than it can
//                               hold: must end with tornquil's report, 1
//   runtime_check memory        asks for more memory than there is: the same
//   runtime_check clipboard     puts text on the clipboard in a format that
//                               the system refuses: report, exit status 1
//   runtime_check text          puts a line with a letter beyond ASCII,
//                               "tornquil = C:\<0xDC>", on the clipboard
//                               as tornquil.exe puts its line
//   runtime_check constructors  exit status 0 when objects at namespace
//                               scope were constructed before WinMain
//   runtime_check memory_functions
//                               the runtime's memory and string functions
//                               against a table of cases; prints each
//                               failure, exit status 0 when there is none
// Built with -fno-builtin, so that every call below reaches the runtime's
// own function rather than the compiler's idea of it.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Dynamic initialization: GetVersion() is never 0, and the second object is
// made from the first.
const ::DWORD kVersion = GetVersion();
const bool kConstructed = kVersion != 0;

int failures = 0;

void Expect(bool ok, const char* what) {
  if (!ok) {
    char line[160];
    const int length = wsprintfA(line, "FAILED: %s\n", what);
    ::DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, length, &written,
              nullptr);
    ++failures;
  }
}

bool Holds(const char* bytes, const char* expected, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (bytes[i] != expected[i])
      return false;
  return true;
}

int Sign(int number) { return number < 0 ? -1 : number > 0 ? 1 : 0; }

void CheckMemoryFunctions() {
  struct Move {
    const char* what;
    std::size_t to, from, count;
    const char* expected;  // the 8 bytes after the move
  };
  const Move moves[] = {
      {"memmove to a lower overlapping place", 0, 2, 5, "cdefgfgh"},
      {"memmove to a higher overlapping place", 2, 0, 5, "ababcdeh"},
      {"memmove to a place one higher", 1, 0, 7, "aabcdefg"},
      {"memmove apart", 5, 0, 3, "abcdeabc"},
      {"memmove of nothing", 1, 0, 0, "abcdefgh"},
  };
  for (const Move& m : moves) {
    char bytes[9] = "abcdefgh";
    Expect(std::memmove(bytes + m.to, bytes + m.from, m.count) ==
               bytes + m.to && Holds(bytes, m.expected, 8),
           m.what);
  }

  char copy[9] = "........";
  Expect(std::memcpy(copy + 1, "abc", 3) == copy + 1 &&
             Holds(copy, ".abc....", 8),
         "memcpy");
  Expect(std::memset(copy + 2, 0x1FF, 4) == copy + 2 &&
             Holds(copy, ".a\xFF\xFF\xFF\xFF..", 8),
         "memset with the low byte of its value");
  Expect(std::memset(copy, 'x', 0) == copy && copy[0] == '.',
         "memset of nothing");

  struct Compare {
    const char* what;
    const char* a;
    const char* b;
    std::size_t count;
    int sign;
  };
  const Compare compares[] = {
      {"memcmp of equal bytes", "abc", "abc", 3, 0},
      {"memcmp, first lower", "abc", "abd", 3, -1},
      {"memcmp, first higher", "abd", "abc", 3, 1},
      {"memcmp, the first difference decides", "azc", "bac", 3, -1},
      {"memcmp of bytes as unsigned", "\x80", "\x7F", 1, 1},
      {"memcmp of bytes as unsigned, the other way", "\x7F", "\x80", 1, -1},
      {"memcmp stops at the count", "abX", "abY", 2, 0},
      {"memcmp of nothing", "a", "b", 0, 0},
  };
  for (const Compare& c : compares)
    Expect(Sign(std::memcmp(c.a, c.b, c.count)) == c.sign, c.what);

  const char text[] = "abcabc";
  Expect(std::memchr(text, 'a', 6) == text, "memchr at the start");
  Expect(std::memchr(text, 'c', 6) == text + 2, "memchr finds the first");
  Expect(std::memchr(text + 3, 'c', 3) == text + 5, "memchr at the last byte");
  Expect(std::memchr(text, 'c', 2) == nullptr, "memchr stops at the count");
  Expect(std::memchr(text, 'x', 6) == nullptr, "memchr of a missing byte");
  Expect(std::memchr(text, 0x100 + 'b', 6) == text + 1,
         "memchr with the low byte of its value");
  Expect(std::memchr("\xE9", 0xE9, 1) != nullptr, "memchr of a high byte");

  Expect(std::strlen("") == 0, "strlen of nothing");
  Expect(std::strlen("abc") == 3, "strlen");
  Expect(std::strlen("\xE9\x80z\0tail") == 3, "strlen stops at the zero");
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::string command_line = GetCommandLineA();
  const auto asked = [&](const char* what) {
    return command_line.size() >= std::strlen(what) &&
           command_line.compare(command_line.size() - std::strlen(what),
                                std::string::npos, what) == 0;
  };
  volatile std::size_t too_much = ~std::size_t{0} / 2;
  if (asked(" length")) {
    std::string text;
    text.reserve(text.max_size() + too_much);
  } else if (asked(" memory")) {
    // Called directly: a new-expression's allocation may be left out.
    ::operator delete(::operator new(too_much));
  } else if (asked(" clipboard")) {
    tornquil::ClipboardSetText("tornquil = partial", 0);
  } else if (asked(" text")) {
    tornquil::ClipboardSetText("tornquil = C:\\\xDC", CF_TEXT);
    return 0;
  } else if (asked(" constructors")) {
    return kConstructed ? 0 : 4;
  } else if (asked(" memory_functions")) {
    CheckMemoryFunctions();
    return failures ? 1 : 0;
  }
  return 3;
}
