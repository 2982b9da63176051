// The Windows services that the program calls, under their Windows names.
//
// The build links one backend behind this header: the real Win32 calls
// (*-win32.cc) for the program, or an in-memory stand-in (*-host.cc) for the
// native tests. Texts are bytes in the system's 8-bit code page, as the "A"
// functions take them.
#ifndef TORNQUIL_PLATFORM_PLATFORM_H_
#define TORNQUIL_PLATFORM_PLATFORM_H_

#include <cstdint>

namespace tornquil {

typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef unsigned int UINT;
typedef unsigned char BYTE;
typedef DWORD REGSAM;
typedef struct RegistryKey* HKEY;

// Predefined roots: 0x80000001 and 0x80000002 as signed 32-bit values,
// widened to a handle the way Windows widens them.
inline HKEY const HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::intptr_t>(LONG{-0x7FFFFFFF}));
inline HKEY const HKEY_LOCAL_MACHINE =
    reinterpret_cast<HKEY>(static_cast<std::intptr_t>(LONG{-0x7FFFFFFE}));

constexpr LONG ERROR_SUCCESS = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;
constexpr REGSAM KEY_READ = 0x20019;
constexpr UINT CF_TEXT = 1;

// Registry, read side only. Each returns ERROR_SUCCESS or a Windows error.
LONG RegOpenKeyExA(HKEY key, const char* sub_key, DWORD options,
                   REGSAM access, HKEY* result);
LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD* reserved,
                      DWORD* type, BYTE* data, DWORD* size);
LONG RegCloseKey(HKEY key);

// Writes the short form of |long_path| and returns its length without the
// terminator; returns the size needed, terminator included, when |buffer| is
// too small, and 0 on failure.
DWORD GetShortPathNameA(const char* long_path, char* buffer,
                        DWORD buffer_length);

// True when an ordinary file (not a directory) is at exactly |path|. Any
// failure to tell counts as not there.
bool FileExists(const char* path);

// True when |test_char| is the first byte of a two-byte character in the
// system's ANSI code page.
bool IsDBCSLeadByte(BYTE test_char);

// The clipboard. Each call either does its whole job or ends the process
// with a report of what failed and the Windows error code, exit status 1.
void ClipboardClear();
void ClipboardSetText(const char* text, UINT format);

}  // namespace tornquil

#endif  // TORNQUIL_PLATFORM_PLATFORM_H_
