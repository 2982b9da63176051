// The program's run: locate the reader, shorten its path, and leave the
// line "tornquil = <short path>" on the clipboard.
#ifndef TORNQUIL_RUN_RUN_H_
#define TORNQUIL_RUN_RUN_H_

#include <string>

namespace tornquil {

// The whole run; called once by the program start.
void Main();

// The short (8.3) form of |path| as the system gives it, or "" when it
// gives none.
std::string ToShortPath(const std::string& path);

}  // namespace tornquil

#endif  // TORNQUIL_RUN_RUN_H_
