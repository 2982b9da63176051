// The system's ANSI code page, from kernel32.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tornquil {

bool IsDBCSLeadByte(BYTE test_char) {
  return ::IsDBCSLeadByte(test_char) != FALSE;
}

}  // namespace tornquil
