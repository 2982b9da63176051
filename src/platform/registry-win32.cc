// The registry calls, passed through to advapi32.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tornquil {

namespace {

::HKEY ToWindows(HKEY key) { return reinterpret_cast<::HKEY>(key); }

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* sub_key, DWORD options,
                   REGSAM access, HKEY* result) {
  ::HKEY opened = nullptr;
  const LONG status =
      ::RegOpenKeyExA(ToWindows(key), sub_key, options, access, &opened);
  *result = reinterpret_cast<HKEY>(opened);
  return status;
}

LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD* reserved,
                      DWORD* type, BYTE* data, DWORD* size) {
  // Windows' DWORD is an unsigned long, ours a 32-bit unsigned int: go
  // through Windows' own type rather than alias one as the other.
  ::DWORD windows_type = 0;
  ::DWORD windows_size = size ? *size : 0;
  const LONG status = ::RegQueryValueExA(
      ToWindows(key), value_name, reinterpret_cast<::LPDWORD>(reserved),
      type ? &windows_type : nullptr, data, size ? &windows_size : nullptr);
  if (type)
    *type = windows_type;
  if (size)
    *size = windows_size;
  return status;
}

LONG RegCloseKey(HKEY key) { return ::RegCloseKey(ToWindows(key)); }

}  // namespace tornquil
