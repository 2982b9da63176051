#include "run/run.h"

#include "lookup/locate_reader.h"
#include "platform/platform.h"

namespace tornquil {

namespace {

const char kLineHead[] = "tornquil = ";
const DWORD kShortPathBufferLength = 1024;

}  // namespace

std::string ToShortPath(const std::string& path) {
  std::string buffer(kShortPathBufferLength, ' ');
  DWORD count = GetShortPathNameA(path.c_str(), &buffer[0], kShortPathBufferLength);
  if (count >= buffer.size()) {
    // Too long for the buffer: |count| is the size it needs, terminator
    // included. Ask once more with that size rather than publish a cut path.
    buffer.assign(count, ' ');
    count = GetShortPathNameA(path.c_str(), &buffer[0], count);
    if (count >= buffer.size())
      return std::string();
  }
  buffer.resize(count);
  return buffer;
}

void Main() {
  const std::string short_path = ToShortPath(LocateReader());
  ClipboardClear();
  ClipboardSetText((kLineHead + short_path).c_str(), CF_TEXT);
}

}  // namespace tornquil
