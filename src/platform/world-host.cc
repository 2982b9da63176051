#include "platform/host_world.h"

namespace tornquil {
namespace host {

std::string FoldCase(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) {
    // Bytes outside A to Z, accented letters included, pass unchanged.
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

void ResetWorld() {
  ResetRegistry();
  ResetFiles();
  ResetClipboard();
  ResetCodePage();
}

}  // namespace host
}  // namespace tornquil
