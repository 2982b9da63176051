// The same 32-bit image on 64-bit Windows: which registry view it reads.
#include "harness.h"

#include <string>

namespace e2e {

// On 64-bit Windows a 32-bit program sees most of HKEY_LOCAL_MACHINE\Software
// through a view of its own, but Software\Classes, which holds the
// machine-wide folder, is one key in both views (since Windows 7): a folder
// that a 64-bit installer wrote counts as well as one that a 32-bit installer
// wrote (found_machine_wide).
void cases::wow64_machine_wide_from_either_view() {
  SetValue(HKEY_LOCAL_MACHINE, kOwnKey, REG_SZ, Sz("64-bit view"),
           KEY_WOW64_64KEY);
  HKEY key;
  const LONG opened =
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOwnKey, 0, KEY_READ, &key);
  if (opened == ERROR_SUCCESS)
    RegCloseKey(key);
  Check(opened == ERROR_FILE_NOT_FOUND,
        "the rest of HKEY_LOCAL_MACHINE\\Software seen through the 32-bit view");
  RegDeleteKeyA(HKEY_CURRENT_USER, kUserKey);
  const std::string folder = ReaderFolder("wow64 either view");
  SetValue(HKEY_LOCAL_MACHINE, kMachineKey, REG_SZ, Sz(folder),
           KEY_WOW64_64KEY);
  CheckRanClean(RunTornquil());
  CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));
}

// On 64-bit Windows, the registry view that the program reads as a 32-bit
// program, tried on a key that Wine does redirect: the 32-bit one. (On XP
// x64 and Vista that is the view in which a 32-bit installer wrote the
// machine-wide folder.)
void cases::wow64_registry_view() {
  SetValue(HKEY_LOCAL_MACHINE, kOwnKey, REG_SZ, Sz("32-bit view"),
           KEY_WOW64_32KEY);
  SetValue(HKEY_LOCAL_MACHINE, kOwnKey, REG_SZ, Sz("64-bit view"),
           KEY_WOW64_64KEY);
  const Outcome outcome = RunRuntimeCheck("view");
  DeleteKeyInView(HKEY_LOCAL_MACHINE, kOwnKey, KEY_WOW64_32KEY);
  CheckEqual(outcome.output, "view: 32-bit view\n", "the value read");
}

}  // namespace e2e
