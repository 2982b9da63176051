// A program built as tornquil.exe is, on the same runtime, that fails
// inside that runtime on purpose:
//   runtime_fault length   asks the string class for more than it can hold
//   runtime_fault memory   asks for more memory than there is
// Either must end with tornquil's report and exit status 1.
#include <cstddef>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::string command_line = GetCommandLineA();
  volatile std::size_t too_much = ~std::size_t{0} / 2;
  if (command_line.find(" length") != std::string::npos) {
    std::string text;
    text.reserve(text.max_size() + too_much);
  } else if (command_line.find(" memory") != std::string::npos) {
    // Called directly: a new-expression's allocation may be left out.
    ::operator delete(::operator new(too_much));
  }
  return 3;
}
