// Where the program looks, and what it makes of what it finds there: the
// per-user and machine-wide folders, files and directories, short names,
// a key it may only read, a table of hostile registry data, and folders in
// code page 932 whose last character's second byte is the byte of "\".
#include "harness.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <sddl.h>

namespace e2e {

void cases::found_per_user() {
  const std::string folder = ReaderFolder("found per user");
  SetUserFolder(folder);
  SetMachineFolder(ReaderFolder("machine too"));
  CheckRanClean(RunTornquil());
  CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));
}

void cases::per_user_trailing_separator() {
  const std::string folder = ReaderFolder("per user separator");
  SetUserFolder(folder + "\\");
  CheckRanClean(RunTornquil());
  CheckLine(kHead + ShortOf(folder + "\\\\AcroRd32.exe"));
}

void cases::found_machine_wide() {
  MakeDirectories(std::string(kRoot) + "\\user without reader");
  SetUserFolder(std::string(kRoot) + "\\user without reader");
  const std::string folder = ReaderFolder("machine wide");
  for (const char* separator : {"", "\\"}) {
    SetMachineFolder(folder + separator);
    CheckRanClean(RunTornquil());
    CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));
  }
}

// A reader at the root of drive C:, where a folder that counts as none
// ("", or blanks) would send the search from a working folder on C:. No
// case's line may name it; it goes when the case ends.
namespace {
class DecoyAtTheRoot {
 public:
  DecoyAtTheRoot() { WriteFileText(kDecoy, "MZ"); }
  ~DecoyAtTheRoot() { DeleteFileA(kDecoy); }
  DecoyAtTheRoot(const DecoyAtTheRoot&) = delete;
  DecoyAtTheRoot& operator=(const DecoyAtTheRoot&) = delete;

 private:
  static constexpr char kDecoy[] = "C:\\AcroRd32.exe";
};
}  // namespace

void cases::found_nowhere() {
  RegDeleteKeyA(HKEY_CURRENT_USER, kUserKey);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMachineKey);
  MakeDirectories(kRoot);
  const DecoyAtTheRoot decoy;
  CheckRanClean(RunTornquil(kRoot));
  CheckLine(kHead);
}

void cases::directory_bearing_the_name() {
  const std::string folder = std::string(kRoot) + "\\directory named";
  MakeDirectories(folder + "\\AcroRd32.exe");
  SetUserFolder(folder);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMachineKey);
  CheckRanClean(RunTornquil());
  CheckLine(kHead);
}

void cases::integer_is_a_relative_folder() {
  const std::string base = ReaderFolder("integer\\42");
  SetValue(HKEY_CURRENT_USER, kUserKey, REG_DWORD, std::string("\x2a\0\0\0", 4));
  const std::string directory = std::string(kRoot) + "\\integer";
  CheckRanClean(RunTornquil(directory.c_str()));
  SetCurrentDirectoryA(directory.c_str());
  CheckLine(kHead + ShortOf("42\\AcroRd32.exe"));
  Check(SameFile(directory + "\\42\\AcroRd32.exe", base + "\\AcroRd32.exe"),
        "relative folder resolved in the working directory");
}

static bool IsShortName(const std::string& name) {
  const std::size_t dot = name.find('.');
  const std::string stem = name.substr(0, dot);
  const std::string extension =
      dot == std::string::npos ? std::string() : name.substr(dot + 1);
  return !stem.empty() && stem.size() <= 8 && extension.size() <= 3 &&
         extension.find('.') == std::string::npos &&
         name.find(' ') == std::string::npos;
}

void cases::folder_needing_shortening() {
  const std::string folder =
      ReaderFolder("Needs Shortening\\Adobe Acrobat Reader 4.0 Folder");
  SetUserFolder(folder);
  CheckRanClean(RunTornquil());
  const ClipboardView view = ViewClipboard();
  const std::string line = view.text.substr(0, view.text.find('\0'));
  Check(line.compare(0, 11, kHead) == 0, "line starts with the head");
  const std::string path = From(line, 11);
  Check(path.compare(0, 3, "C:\\") == 0, "short path " + path);
  Check(SameFile(path, folder + "\\AcroRd32.exe"),
        "short path " + path + " names the reader");
  std::size_t start = 3;
  for (std::size_t end; start <= path.size(); start = end + 1) {
    end = path.find('\\', start);
    if (end == std::string::npos)
      end = path.size();
    const std::string name = path.substr(start, end - start);
    Check(IsShortName(name), "component " + Printable(name) + " in 8.3 form");
  }
}

// A machine-wide key that the user may read but not write: the program asks
// only for reading, so it still finds the reader there. The key's own
// permissions are put back afterwards, through the handle that changed
// them.
void cases::read_only_machine_key() {
  RegDeleteKeyA(HKEY_CURRENT_USER, kUserKey);
  const std::string folder = ReaderFolder("read-only machine key");
  SetMachineFolder(folder);
  HKEY key;
  Require(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMachineKey, 0,
                        READ_CONTROL | WRITE_DAC, &key) == ERROR_SUCCESS,
          "cannot open the machine-wide key's permissions");
  std::vector<BYTE> earlier(4096);
  DWORD size = static_cast<DWORD>(earlier.size());
  PSECURITY_DESCRIPTOR read_only = nullptr;
  // Protected, so that nothing is inherited: Everyone may read, no more.
  Require(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, earlier.data(),
                            &size) == ERROR_SUCCESS &&
              ConvertStringSecurityDescriptorToSecurityDescriptorA(
                  "D:P(A;;KR;;;WD)", SDDL_REVISION_1, &read_only, nullptr) &&
              RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, read_only) ==
                  ERROR_SUCCESS,
          "cannot make the machine-wide key read-only");
  LocalFree(read_only);
  HKEY probe;
  const LONG all = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMachineKey, 0,
                                 KEY_ALL_ACCESS, &probe);
  if (all == ERROR_SUCCESS)
    RegCloseKey(probe);
  Check(all == ERROR_ACCESS_DENIED,
        "opening the key for all access refused, got " + std::to_string(all));
  const Outcome outcome = RunTornquil();
  RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, earlier.data());
  RegCloseKey(key);
  CheckRanClean(outcome);
  CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));
}

const char kHostile[] = "C:\\tornquil e2e\\hostile";
const char kUserReader[] = "C:\\tornquil e2e\\hostile\\AcroRd32.exe";
const char kMachineReader[] = "C:\\tornquil e2e\\hostile machine\\AcroRd32.exe";

static std::string Dword(std::int32_t number) {
  return std::string(reinterpret_cast<const char*>(&number), 4);
}

namespace {
// A value of TYPE and BYTES in the per-user key, the machine-wide folder
// holding a reader: the line names EXPECTED.
struct HostileCase {
  DWORD type;
  std::string bytes;
  std::string expected;  // the path on the line, before shortening
};
}  // namespace

using namespace std::string_literals;

static void RunHostileCase(const HostileCase& c) {
  ReaderFolder("hostile");
  ReaderFolder("hostile\\-7");
  ReaderFolder("hostile\\relative\\reader");
  ReaderFolder("\xDC" "bersicht");
  SetMachineFolder(ReaderFolder("hostile machine"));
  SetValue(HKEY_CURRENT_USER, kUserKey, c.type, c.bytes);
  const DecoyAtTheRoot decoy;
  CheckRanClean(RunTornquil(kHostile));
  SetCurrentDirectoryA(kHostile);
  CheckLine(kHead + ShortOf(c.expected));
}

void cases::string_without_terminator() {
  RunHostileCase({REG_SZ, kHostile, kUserReader});
}

void cases::string_of_1_byte() {
  RunHostileCase({REG_SZ, "\0"s, kMachineReader});
}

void cases::string_of_0_bytes() {
  RunHostileCase({REG_SZ, "", kMachineReader});
}

void cases::zero_byte_inside_the_folder() {
  RunHostileCase(
      {REG_SZ, "C:\\tornquil e2e\\hostile\0\\elsewhere\0"s, kUserReader});
}

void cases::folder_of_60000_characters() {
  RunHostileCase({REG_SZ, "C:\\tornquil e2e\\" + std::string(60000, 'x') + '\0',
                  kMachineReader});
}

void cases::folder_beyond_ascii() {
  RunHostileCase({REG_SZ, "C:\\tornquil e2e\\\xDC" "bersicht\0"s,
                  "C:\\tornquil e2e\\\xDC" "bersicht\\AcroRd32.exe"});
}

void cases::star_in_the_folder() {
  RunHostileCase({REG_SZ, "C:\\tornquil e2e\\hostil*\0"s, kMachineReader});
}

void cases::question_mark_in_the_folder() {
  RunHostileCase({REG_SZ, "C:\\tornquil e2e\\hostil?\0"s, kMachineReader});
}

void cases::blanks_around_the_folder() {
  RunHostileCase(
      {REG_SZ, "   C:\\tornquil e2e\\hostile  \0"s, kUserReader});
}

void cases::blanks_only() {
  RunHostileCase({REG_SZ, "     \0"s, kMachineReader});
}

void cases::expandable_string() {
  RunHostileCase({2, "C:\\tornquil e2e\\hostile\0"s, kMachineReader});
}

void cases::multi_string() {
  RunHostileCase({7, "C:\\tornquil e2e\\hostile\0\0"s, kMachineReader});
}

void cases::binary() {
  RunHostileCase({3, "C:\\tornquil e2e\\hostile\0"s, kMachineReader});
}

void cases::negative_integer() {
  RunHostileCase({REG_DWORD, Dword(-7), "-7\\AcroRd32.exe"});
}

void cases::relative_folder() {
  RunHostileCase(
      {REG_SZ, "relative\\reader\0"s, "relative\\reader\\AcroRd32.exe"});
}

namespace {
// A reader in FOLDER below kRoot, whose name is BYTES in the system's
// double-byte code page, named with SEPARATOR after it in the per-user or
// the machine-wide value.
struct DoubleByteCase {
  bool per_user;
  std::wstring folder;
  std::string bytes;
  const char* separator;
};
}  // namespace

static void RunDoubleByteCase(const DoubleByteCase& c) {
  const std::wstring folder = L"C:\\tornquil e2e\\" + c.folder;
  CreateDirectoryW(L"C:\\tornquil e2e", nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  const HANDLE file =
      CreateFileW((folder + L"\\AcroRd32.exe").c_str(), GENERIC_WRITE, 0,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "reader made in its folder");
  CloseHandle(file);
  RegDeleteKeyA(HKEY_CURRENT_USER, kUserKey);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMachineKey);
  const std::string value = std::string(kRoot) + '\\' + c.bytes + c.separator;
  if (c.per_user)
    SetUserFolder(value);
  else
    SetMachineFolder(value);
  CheckRanClean(RunTornquil());
  const std::string reader =
      std::string(kRoot) + '\\' + c.bytes + "\\AcroRd32.exe";
  const ClipboardView view = ViewClipboard();
  CheckEqual(view.text, kHead + ShortOf(reader) + '\0', "CF_TEXT block");
  const std::string path = From(view.text.substr(0, view.text.find('\0')), 11);
  Check(SameFile(path, reader), "the line names the reader");
}

// U+8868 is 95 5C: its second byte is the separator's.
void cases::cp932_machine_wide_folder_ending_in_0x5c() {
  RunDoubleByteCase({false, L"\u8868", "\x95\x5C", ""});
}

void cases::cp932_machine_wide_folder_and_separator() {
  RunDoubleByteCase({false, L"\u8868", "\x95\x5C", "\\"});
}

// U+3042 is 82 A0.
void cases::cp932_machine_wide_folder_ending_in_82a0() {
  RunDoubleByteCase({false, L"\u3042", "\x82\xA0", ""});
}

void cases::cp932_per_user_folder_ending_in_0x5c() {
  RunDoubleByteCase({true, L"\u8868", "\x95\x5C", ""});
}

// U+71F6 is A0 5C in code page 936; 0xA0 leads no character in 932.
void cases::cp936_machine_wide_folder_ending_in_0x5c() {
  RunDoubleByteCase({false, L"\u71F6", "\xA0\x5C", ""});
}

}  // namespace e2e
