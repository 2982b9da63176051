#include "lookup/locate_reader.h"

#include "lookup/registry_value.h"
#include "platform/platform.h"

namespace tornquil {

namespace {

const char kUserKeyPath[] = "Software\\Adobe\\Acrobat Reader\\4.0\\InstallPath";
const char kMachineKeyPath[] =
    "SOFTWARE\\Classes\\Software\\Adobe\\AcrobatReader\\InstallPath";
const char kFileName[] = "AcroRd32.exe";

// Only the blank itself is trimmed; tabs and other white space stay.
std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string FolderOf(const RegistryValue& value) {
  return TrimBlanks(ToText(value));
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
  if (machine_folder.back() != '\\')
    machine_folder += '\\';
  const std::string candidate = machine_folder + kFileName;
  return FileExists(candidate.c_str()) ? candidate : std::string();
}

}  // namespace tornquil
