// The file system calls, from kernel32.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tornquil {

DWORD GetShortPathNameA(const char* long_path, char* buffer,
                        DWORD buffer_length) {
  return ::GetShortPathNameA(long_path, buffer, buffer_length);
}

bool FileExists(const char* path) {
  // GetFileAttributesA takes the path literally: no wildcard expansion, so
  // a folder named with '*' or '?' cannot match some other file.
  const ::DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace tornquil
