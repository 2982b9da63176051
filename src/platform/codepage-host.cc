// The stand-in's ANSI code page: the lead-byte ranges of the double-byte
// code pages of Windows, so that tests can run the logic as on a Japanese,
// Chinese or Korean system.
#include "platform/host_world.h"

namespace tornquil {

namespace {

UINT& code_page() {
  static UINT instance = 1252;
  return instance;
}

}  // namespace

bool IsDBCSLeadByte(BYTE test_char) {
  switch (code_page()) {
    case 932:  // Japanese (Shift JIS)
      return (test_char >= 0x81 && test_char <= 0x9F) ||
             (test_char >= 0xE0 && test_char <= 0xFC);
    case 936:  // Simplified Chinese (GBK)
    case 949:  // Korean
    case 950:  // Traditional Chinese (Big5)
      return test_char >= 0x81 && test_char <= 0xFE;
    default:
      return false;
  }
}

namespace host {

void SetCodePage(UINT page) { code_page() = page; }

void ResetCodePage() { code_page() = 1252; }

}  // namespace host
}  // namespace tornquil
