#include "lookup/locate_reader.h"

#include "lookup/registry_value.h"
#include "platform/platform.h"

namespace tornquil {

namespace {

const char kUserKeyPath[] = "Software\\Adobe\\Acrobat Reader\\4.0\\InstallPath";
const char kMachineKeyPath[] =
    "SOFTWARE\\Classes\\Software\\Adobe\\AcrobatReader\\InstallPath";
const char kFileName[] = "AcroRd32.exe";

// Only the blank itself is trimmed; tabs and other white space stay. Byte by
// byte is right in every code page: no double-byte code page of Windows
// uses 0x20 as the second byte of a character.
std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string FolderOf(const RegistryValue& value) {
  return TrimBlanks(ToText(value));
}

// Whether the last character of |folder| is the separator. In a double-byte
// code page the second byte of a character can be 0x5C, the separator's
// byte, and only a walk from the start tells where characters begin.
bool EndsInSeparator(const std::string& folder) {
  std::size_t last = 0;
  for (std::size_t at = 0; at < folder.size();) {
    last = at;
    const bool lead = IsDBCSLeadByte(static_cast<BYTE>(folder[at]));
    at += lead && at + 1 < folder.size() ? 2 : 1;
  }
  return !folder.empty() && last == folder.size() - 1 && folder[last] == '\\';
}

}  // namespace

std::string LocateReader() {
  const std::string user_folder = FolderOf(ReadUserValue(kUserKeyPath, ""));
  if (!user_folder.empty()) {
    // The per-user folder always gets its own separator, even when it ends
    // in one already.
    const std::string candidate = user_folder + "\\" + kFileName;
    if (FileExists(candidate.c_str()))
      return candidate;
  }

  std::string machine_folder = FolderOf(ReadMachineValue(kMachineKeyPath, ""));
  if (machine_folder.empty())
    return std::string();
  if (!EndsInSeparator(machine_folder))
    machine_folder += '\\';
  const std::string candidate = machine_folder + kFileName;
  return FileExists(candidate.c_str()) ? candidate : std::string();
}

}  // namespace tornquil
