// Finding the installed reader executable from its registry locations.
#ifndef TORNQUIL_LOOKUP_LOCATE_READER_H_
#define TORNQUIL_LOOKUP_LOCATE_READER_H_

#include <string>

namespace tornquil {

// The full path of AcroRd32.exe, per-user location first, then the
// machine-wide one; "" when neither folder holds the file.
std::string LocateReader();

}  // namespace tornquil

#endif  // TORNQUIL_LOOKUP_LOCATE_READER_H_
