// A program built as tornquil.exe is, on the same runtime, clipboard and
// registry backends, that drives them where tornquil.exe itself does not.
// A mode that checks something prints "runtime_check MODE: passed" when
// all held, so that a process that ended with 0 for another reason does not
// pass for it.
//   runtime_check length        asks the string class for more than it can
//                               hold: must end with tornquil's report, 1
//   runtime_check memory        asks for more memory than there is: the same
//   runtime_check clipboard     puts text on the clipboard in a format that
//                               the system refuses: report, exit status 1
//   runtime_check fail STEP     clears the clipboard and puts a line on it
//                               as tornquil.exe does, with one step made to
//                               fail (open, empty, memory, locale, text,
//                               close, last_close) through this program's
//                               own import table, one call only: the
//                               step's report, exit status 1
//   runtime_check placed        clears the clipboard, lets another window
//                               put a format on it (as another program may
//                               between the two steps), puts the line on
//                               it, then looks: the program's own window
//                               owns the clipboard, is top-level and is
//                               not shown, the other format is gone, the
//                               text's memory is movable, shared and, as
//                               the locale's, unlocked
//   runtime_check text          puts a line with a letter beyond ASCII,
//                               "tornquil = C:\<0xDC>", on the clipboard
//                               as tornquil.exe puts its line
//   runtime_check view          prints "view: " and the text of the unnamed
//                               value of HKLM\SOFTWARE\tornquil e2e,
//                               read as tornquil.exe reads its values
//   runtime_check constructors  whether objects at namespace scope were
//                               constructed before WinMain
//   runtime_check memory_functions
//                               the runtime's memory and string functions
//                               against a table of cases; prints each
//                               failure
//   runtime_check status        returns 7 from WinMain: the exit status
// Built with -fno-builtin, so that every call below reaches the runtime's
// own function rather than the compiler's idea of it.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "lookup/registry_value.h"
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Dynamic initialization: GetVersion() is never 0, and the second object is
// made from the first.
const ::DWORD kVersion = GetVersion();
const bool kConstructed = kVersion != 0;

int failures = 0;

// A line as tornquil.exe puts it on the clipboard.
const char kLine[] = "tornquil = C:\\x";

void Print(const char* text) {
  ::DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, lstrlenA(text), &written,
            nullptr);
}

void Expect(bool ok, const char* what) {
  if (!ok) {
    char line[160];
    wsprintfA(line, "FAILED: %s\n", what);
    Print(line);
    ++failures;
  }
}

// The closing line of a mode that checks: "passed" only when all held.
int Verdict(const char* mode) {
  if (failures)
    return 1;
  char line[80];
  wsprintfA(line, "runtime_check %s: passed\n", mode);
  Print(line);
  return 0;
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

// --- one clipboard step made to fail -------------------------------------
// Each stand-in fails as the system would, with an error code of its own
// so that the report shows which code it passed on; it fails one call
// only (the first, or for the last close the second) and hands the others
// to the system, so that a step tried again would succeed and the run
// would not fail.

void* real_function = nullptr;  // what the replaced import pointed at
UINT failing_format = 0;
int failing_call = 1;  // which call fails, counted from 1
int calls = 0;

// True for the call that is to fail.
bool FailNow() { return ++calls == failing_call; }

template <typename Function>
Function Real(Function) {
  return reinterpret_cast<Function>(real_function);
}

BOOL WINAPI FailOpenClipboard(HWND owner) {
  if (!FailNow())
    return Real(&FailOpenClipboard)(owner);
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}
BOOL WINAPI FailEmptyClipboard() {
  if (!FailNow())
    return Real(&FailEmptyClipboard)();
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return FALSE;
}
BOOL WINAPI FailCloseClipboard() {
  if (!FailNow())
    return Real(&FailCloseClipboard)();
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}
HGLOBAL WINAPI FailGlobalAlloc(UINT flags, SIZE_T size) {
  if (!FailNow())
    return Real(&FailGlobalAlloc)(flags, size);
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}
HANDLE WINAPI FailSetClipboardData(UINT format, HANDLE data) {
  if (format != failing_format || !FailNow())
    return Real(&FailSetClipboardData)(format, data);
  SetLastError(format == CF_LOCALE ? ERROR_INVALID_PARAMETER
                                   : ERROR_INVALID_HANDLE);
  return nullptr;
}

// The clean-up calls after a failed step succeed, but leave an error code
// of their own behind, as a system's calls may: a report must carry the
// code of the step that failed, read before them.
void* real_global_free = nullptr;
void* real_empty = nullptr;
void* real_close = nullptr;
const ::DWORD kCleanUpError = ERROR_GEN_FAILURE;

HGLOBAL WINAPI CleanUpGlobalFree(HGLOBAL block) {
  const HGLOBAL result =
      reinterpret_cast<decltype(&GlobalFree)>(real_global_free)(block);
  SetLastError(kCleanUpError);
  return result;
}
BOOL WINAPI CleanUpEmptyClipboard() {
  const BOOL result =
      reinterpret_cast<decltype(&EmptyClipboard)>(real_empty)();
  SetLastError(kCleanUpError);
  return result;
}
BOOL WINAPI CleanUpCloseClipboard() {
  const BOOL result =
      reinterpret_cast<decltype(&CloseClipboard)>(real_close)();
  SetLastError(kCleanUpError);
  return result;
}

// Points this program's import of |dll|!|name| at |stand_in|; returns what
// it pointed at, or null when there is no such import.
void* ReplaceImport(const char* dll, const char* name, void* stand_in) {
  BYTE* const base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (const IMAGE_IMPORT_DESCRIPTOR* d =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
               base + imports.VirtualAddress);
       d->Name; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0)
      continue;
    const IMAGE_THUNK_DATA* names =
        reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    IMAGE_THUNK_DATA* slot =
        reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
        continue;
      const IMAGE_IMPORT_BY_NAME* by_name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
              base + names->u1.AddressOfData);
      if (lstrcmpA(reinterpret_cast<const char*>(by_name->Name), name) != 0)
        continue;
      ::DWORD protection;
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function,
                     PAGE_READWRITE, &protection);
      void* const earlier = reinterpret_cast<void*>(slot->u1.Function);
      slot->u1.Function = reinterpret_cast<ULONG_PTR>(stand_in);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function,
                     protection, &protection);
      return earlier;
    }
  }
  return nullptr;
}

// Makes |step| fail; false when there is no such step. The clean-up calls
// that are not the failing step's own leave an error code behind.
bool MakeFail(const char* step) {
  real_global_free = ReplaceImport("kernel32.dll", "GlobalFree",
                                   reinterpret_cast<void*>(CleanUpGlobalFree));
  if (lstrcmpA(step, "empty") != 0)
    real_empty = ReplaceImport("user32.dll", "EmptyClipboard",
                               reinterpret_cast<void*>(CleanUpEmptyClipboard));
  if (lstrcmpA(step, "close") != 0 && lstrcmpA(step, "last_close") != 0)
    real_close = ReplaceImport("user32.dll", "CloseClipboard",
                               reinterpret_cast<void*>(CleanUpCloseClipboard));
  if (lstrcmpA(step, "open") == 0) {
    real_function = ReplaceImport("user32.dll", "OpenClipboard",
                                  reinterpret_cast<void*>(FailOpenClipboard));
  } else if (lstrcmpA(step, "empty") == 0) {
    real_function = ReplaceImport("user32.dll", "EmptyClipboard",
                                  reinterpret_cast<void*>(FailEmptyClipboard));
  } else if (lstrcmpA(step, "close") == 0 ||
             lstrcmpA(step, "last_close") == 0) {
    // The clearing closes the clipboard first, the writing last.
    failing_call = lstrcmpA(step, "close") == 0 ? 1 : 2;
    real_function = ReplaceImport("user32.dll", "CloseClipboard",
                                  reinterpret_cast<void*>(FailCloseClipboard));
  } else if (lstrcmpA(step, "memory") == 0) {
    real_function = ReplaceImport("kernel32.dll", "GlobalAlloc",
                                  reinterpret_cast<void*>(FailGlobalAlloc));
  } else if (lstrcmpA(step, "locale") == 0 || lstrcmpA(step, "text") == 0) {
    failing_format = lstrcmpA(step, "locale") == 0 ? CF_LOCALE : CF_TEXT;
    real_function =
        ReplaceImport("user32.dll", "SetClipboardData",
                      reinterpret_cast<void*>(FailSetClipboardData));
  }
  return real_function != nullptr;
}

// --- what the clipboard holds once the line is placed ---------------------

// For EnumThreadWindows: sets the window that |sought| points at to null
// when it is among those enumerated.
BOOL CALLBACK CrossOff(HWND window, LPARAM sought) {
  HWND* const found = reinterpret_cast<HWND*>(sought);
  if (window != *found)
    return TRUE;
  *found = nullptr;
  return FALSE;
}

void CheckPlaced() {
  tornquil::ClipboardClear();
  // Another program's window puts a format of its own on the clipboard
  // between the clearing and the writing.
  const HWND other = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr,
                                     nullptr, GetModuleHandleA(nullptr),
                                     nullptr);
  const UINT between = RegisterClipboardFormatA("tornquil e2e between");
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  Expect(other && OpenClipboard(other) && EmptyClipboard() &&
             SetClipboardData(between, block) && CloseClipboard(),
         "another window puts a format on the clipboard");
  tornquil::ClipboardSetText(kLine, CF_TEXT);

  Expect(OpenClipboard(nullptr), "the clipboard opens to look");
  const HWND owner = GetClipboardOwner();
  ::DWORD owner_process = 0;
  GetWindowThreadProcessId(owner, &owner_process);
  Expect(owner && owner != other && owner_process == GetCurrentProcessId(),
         "a window of the program's own owns the clipboard");
  Expect(owner && !IsWindowVisible(owner),
         "the owner window is not shown");
  // Windows 95 and NT 4.0 have top-level windows alone: a message-only
  // window (Windows 2000) is not among the thread's top-level ones.
  HWND top_level = owner;
  EnumThreadWindows(GetCurrentThreadId(), CrossOff,
                    reinterpret_cast<LPARAM>(&top_level));
  Expect(owner && top_level == nullptr,
         "the owner window is a top-level window, as Windows 95 makes them");
  Expect(!IsClipboardFormatAvailable(between),
         "what another window put between the steps is gone");
  const HANDLE text = GetClipboardData(CF_TEXT);
  Expect(text && (GlobalFlags(text) & GMEM_DDESHARE),
         "the text's memory is marked shared (GMEM_DDESHARE)");
  // Handed over unlocked: the system may move or free a block it owns.
  const HANDLE locale = GetClipboardData(CF_LOCALE);
  Expect(text && (GlobalFlags(text) & GMEM_LOCKCOUNT) == 0,
         "the text's memory is handed over unlocked");
  Expect(locale && (GlobalFlags(locale) & GMEM_LOCKCOUNT) == 0,
         "the locale's memory is handed over unlocked");
  void* const bytes = text ? GlobalLock(text) : nullptr;
  Expect(bytes && bytes != text,
         "the text's memory is movable (its handle is not its address)");
  if (bytes)
    GlobalUnlock(text);
  CloseClipboard();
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
  // First: "fail memory" ends as "memory" does.
  if (command_line.find(" fail ") != std::string::npos) {
    if (!MakeFail(command_line.c_str() + command_line.rfind(' ') + 1))
      return 3;
    tornquil::ClipboardClear();
    tornquil::ClipboardSetText(kLine, CF_TEXT);
    return 0;
  } else if (asked(" length")) {
    std::string text;
    text.reserve(text.max_size() + too_much);
  } else if (asked(" memory")) {
    // Called directly: a new-expression's allocation may be left out.
    ::operator delete(::operator new(too_much));
  } else if (asked(" clipboard")) {
    tornquil::ClipboardSetText("tornquil = partial", 0);
  } else if (asked(" placed")) {
    CheckPlaced();
    return Verdict("placed");
  } else if (asked(" text")) {
    tornquil::ClipboardSetText("tornquil = C:\\\xDC", CF_TEXT);
    return 0;
  } else if (asked(" view")) {
    Print(("view: " + tornquil::ToText(tornquil::ReadMachineValue(
                          "SOFTWARE\\tornquil e2e", "")) +
           "\n").c_str());
    return 0;
  } else if (asked(" constructors")) {
    Expect(kConstructed, "constructed before WinMain");
    return Verdict("constructors");
  } else if (asked(" memory_functions")) {
    CheckMemoryFunctions();
    return Verdict("memory_functions");
  } else if (asked(" status")) {
    return 7;
  }
  return 3;
}
