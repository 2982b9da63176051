// The program links no C or C++ runtime, and this file gives it the little
// it uses of one. A runtime would import from msvcrt.dll, which the first
// Windows 95 does not have and which a copy planted beside the program
// could replace, and its prebuilt code needs a later processor than the
// 386. Here: the entry point, which runs the constructors of
// namespace-scope objects, operator new and delete over the process
// heap, the error helpers that the string class calls (each ends the run as
// running out of memory does), the memory functions that the compiler may
// call, and the string class itself, compiled with the program's flags.
#include <cstddef>
#include <string>

#include "platform/failure_report.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

[[noreturn]] void CannotGoOn() {
  tornquil::EndRun("tornquil: cannot go on (out of memory or internal error)\n");
}

}  // namespace

// The library's headers declare both instantiations extern, expecting the
// library to hold them; without optimization the calls stay and must find
// them here.
template class std::allocator<char>;
template class std::basic_string<char>;

// The constructors of namespace-scope objects, as the linker lists them:
// -1, the constructors, 0. The compiler emits them in reverse order, so
// they are run from the end. (An object with a destructor would ask for
// atexit, which is not here: such a program does not link.)
extern "C" void (*__CTOR_LIST__[])();

namespace {

void RunConstructors() {
  std::size_t count = 0;
  while (__CTOR_LIST__[count + 1])
    ++count;
  for (; count > 0; --count)
    __CTOR_LIST__[count]();
}

}  // namespace

// The system's entry point; the command line is not read.
extern "C" void WinMainCRTStartup() {
  RunConstructors();
  ExitProcess(WinMain(GetModuleHandleA(nullptr), nullptr,
                      const_cast<char*>(""), SW_SHOWDEFAULT));
}

void* operator new(std::size_t size) {
  void* block = HeapAlloc(GetProcessHeap(), 0, size);
  if (!block)
    CannotGoOn();
  return block;
}

void operator delete(void* block) noexcept {
  if (block)
    HeapFree(GetProcessHeap(), 0, block);
}

void operator delete(void* block, std::size_t) noexcept {
  operator delete(block);
}

namespace std {

void __throw_bad_alloc() { CannotGoOn(); }
void __throw_bad_array_new_length() { CannotGoOn(); }
void __throw_length_error(const char*) { CannotGoOn(); }
void __throw_logic_error(const char*) { CannotGoOn(); }
void __throw_out_of_range(const char*) { CannotGoOn(); }
void __throw_out_of_range_fmt(const char*, ...) { CannotGoOn(); }

}  // namespace std

// Built with loop-to-call rewriting off, or these loops would become calls
// to themselves.
extern "C" {

void* memcpy(void* to, const void* from, std::size_t count) {
  unsigned char* out = static_cast<unsigned char*>(to);
  const unsigned char* in = static_cast<const unsigned char*>(from);
  while (count--)
    *out++ = *in++;
  return to;
}

void* memmove(void* to, const void* from, std::size_t count) {
  unsigned char* out = static_cast<unsigned char*>(to);
  const unsigned char* in = static_cast<const unsigned char*>(from);
  if (out < in) {
    while (count--)
      *out++ = *in++;
  } else {
    while (count--)
      out[count] = in[count];
  }
  return to;
}

void* memset(void* to, int byte, std::size_t count) {
  unsigned char* out = static_cast<unsigned char*>(to);
  while (count--)
    *out++ = static_cast<unsigned char>(byte);
  return to;
}

int memcmp(const void* a, const void* b, std::size_t count) {
  const unsigned char* left = static_cast<const unsigned char*>(a);
  const unsigned char* right = static_cast<const unsigned char*>(b);
  for (; count; --count, ++left, ++right) {
    if (*left != *right)
      return *left < *right ? -1 : 1;
  }
  return 0;
}

void* memchr(const void* bytes, int byte, std::size_t count) {
  const unsigned char* at = static_cast<const unsigned char*>(bytes);
  for (; count; --count, ++at) {
    if (*at == static_cast<unsigned char>(byte))
      return const_cast<unsigned char*>(at);
  }
  return nullptr;
}

std::size_t strlen(const char* text) {
  const char* end = text;
  while (*end)
    ++end;
  return static_cast<std::size_t>(end - text);
}

}  // extern "C"
