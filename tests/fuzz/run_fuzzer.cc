// libFuzzer target: builds the stand-in's whole world from the input, runs
// Main and checks the line it leaves against the rules of the lookup.
//
// A run that fails ends through EndRun; here it throws, so that the check
// below sees what the failing run left and fuzzing goes on.
//
// Input, read from the front; whatever is missing reads as zero bytes:
//   for the per-user and then the machine-wide location:
//     flags      1 byte: bit 0 key present, bit 1 value present, bit 2 the
//                value grows after its size is probed; bits 3-4 the access
//                the user holds on the key (all, read, none, write only)
//     type       1 byte: below 0xF0 one of REG_SZ, REG_DWORD, 2, 3, 7 by its
//                value modulo 5; else the next 4 bytes, any type number
//     data       a blob; and when the value grows, a second blob
//   for the per-user and then the machine-wide candidate path:
//     kind       1 byte modulo 4: nothing there, a file, a directory, or a
//                file whose search ends in an error
//     short form a blob, zero bytes made '~' (Windows never returns them)
//   earlier clipboard content: a count (1 byte, modulo 4), then for each a
//     format (2 bytes) and a blob
//   clipboard faults, 1 byte: bits 0-1 which opening of the clipboard fails
//     (1 or 2; 0 and 3 none), bit 2 placing the data fails
//   the ANSI code page, 1 byte modulo 5: 1252, 932, 936, 949 or 950
//   size probes, 1 byte: bit 0 answered as Windows 9x answers them (the
//     size stored), else as Windows NT does (a string's UTF-16 size)
// Beside the candidates, decoy files wait wherever a lookup that reads the
// values too leniently would look (other types read as text, integers of
// other sizes, a string's last byte dropped, blanks kept, the separator
// judged by bytes), each with a short form of its own, so that such a
// lookup shows on the line.
// A blob is a length (2 bytes, little-endian), a chunk length (1 byte) and
// the chunk, repeated or cut to the length, so that a few input bytes can
// make a value of 60,000 characters or a short form past 1024.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/failure_report.h"
#include "platform/host_world.h"
#include "run/run.h"

namespace tornquil {

struct RunEnded {
  std::string report;
};

void EndRun(const char* report) { throw RunEnded{report}; }

namespace {

const char kUserKey[] = "Software\\Adobe\\Acrobat Reader\\4.0\\InstallPath";
const char kMachineKey[] =
    "SOFTWARE\\Classes\\Software\\Adobe\\AcrobatReader\\InstallPath";
const char kHead[] = "tornquil = ";

struct Input {
  const std::uint8_t* at;
  const std::uint8_t* end;

  std::uint8_t Byte() { return at < end ? *at++ : 0; }
  std::uint32_t Number(int bytes) {
    std::uint32_t number = 0;
    for (int i = 0; i < bytes; ++i)
      number |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return number;
  }
  std::string Blob() {
    const std::size_t length = Number(2);
    std::string chunk;
    for (std::size_t i = Byte(); i > 0; --i)
      chunk += static_cast<char>(Byte());
    std::string blob;
    while (!chunk.empty() && blob.size() < length)
      blob += chunk;
    return blob.substr(0, length);
  }
};

// Reports the first bytes only: a line can be tens of thousands long.
[[noreturn]] void Fail(const char* what, const std::string& line,
                       const std::string& expected = std::string()) {
  std::fprintf(stderr,
               "%s\n  line (%zu bytes): %.200s\n  expected path (%zu bytes): "
               "%.200s\n",
               what, line.size(), line.c_str(), expected.size(),
               expected.c_str());
  std::abort();
}

// What the lookup must make of a stored value: the folder before trimming.
// Strings end at their first zero byte; an integer of exactly four bytes
// gives its decimal digits; anything else, or a value that grew past the
// room its probe gave, is no folder.
struct Location {
  bool key = false;
  bool value = false;
  REGSAM allowed = 0;
  DWORD type = 0;
  std::string bytes;
  bool grows = false;
  std::string grown;
};

// The decimal digits of the signed integer in the first four bytes of
// |data|, little-endian; missing bytes count as zero.
std::string DigitsOf(const std::string& data) {
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < 4 && i < data.size(); ++i)
    number |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[i]))
              << (8 * i);
  return std::to_string(static_cast<std::int32_t>(number));
}

// Whether the stand-in answers size probes as Windows 9x does.
bool windows9x_probes = false;

std::string ExpectedFolder(const Location& l) {
  if (!l.key || !l.value || (KEY_READ & ~l.allowed) != 0)
    return std::string();
  std::string data = l.bytes;
  if (l.grows) {
    const std::size_t room = l.type == REG_SZ && !windows9x_probes
                                 ? 2 * l.bytes.size()
                                 : l.bytes.size();
    if (l.grown.size() > room)
      return std::string();
    data = l.grown;
  }
  if (l.type == REG_SZ)
    return data.substr(0, data.find('\0'));
  if (l.type == REG_DWORD && l.bytes.size() == 4 && data.size() == 4)
    return DigitsOf(data);
  return std::string();
}

std::string Trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] == ' ')
    ++first;
  while (last > first && text[last - 1] == ' ')
    --last;
  return text.substr(first, last - first);
}

Location ReadLocation(Input& in) {
  static const REGSAM kAccess[] = {host::KEY_ALL_ACCESS, KEY_READ, 0, 0x2};
  static const DWORD kTypes[] = {REG_SZ, REG_DWORD, host::REG_EXPAND_SZ,
                                 host::REG_BINARY, host::REG_MULTI_SZ};
  Location l;
  const std::uint8_t flags = in.Byte();
  l.key = flags & 1;
  l.value = flags & 2;
  l.grows = flags & 4;
  l.allowed = kAccess[(flags >> 3) & 3];
  const std::uint8_t type = in.Byte();
  l.type = type < 0xF0 ? kTypes[type % 5] : in.Number(4);
  l.bytes = in.Blob();
  if (l.grows)
    l.grown = in.Blob();
  return l;
}

void Arrange(HKEY root, const char* key_path, const Location& l) {
  if (!l.key)
    return;
  host::AddKey(root, key_path, l.allowed);
  if (!l.value)
    return;
  host::SetValue(root, key_path, "", l.type, l.bytes);
  if (l.grows)
    host::ChangeValueAfterProbe(root, key_path, "", l.grown);
}

struct Entry {
  int kind = 0;  // 0 nothing, 1 file, 2 directory, 3 search fails
  std::string short_path;
};

Entry ReadEntry(Input& in) {
  Entry entry;
  entry.kind = in.Byte() % 4;
  entry.short_path = in.Blob();
  for (char& c : entry.short_path)
    c = c == '\0' ? '~' : c;
  return entry;
}

void Place(const Entry& entry, const std::string& path,
           std::map<std::string, Entry>& entries) {
  if (path.empty())
    return;
  if (entry.kind == 1 || entry.kind == 3)
    host::AddFile(path, entry.short_path);
  if (entry.kind == 2)
    host::AddDirectory(path, entry.short_path);
  if (entry.kind == 3)
    host::FailFileSearch(path, 21);
  if (entry.kind != 0)
    entries[host::FoldCase(path)] = entry;
}

// Whether |folder|'s last character, read in the code page's characters
// from the start, is the separator.
bool EndsInSeparator(const std::string& folder) {
  std::size_t last = 0;
  for (std::size_t at = 0; at < folder.size();
       at += IsDBCSLeadByte(static_cast<BYTE>(folder[at])) ? 2 : 1)
    last = at;
  return folder.compare(last, std::string::npos, "\\") == 0;
}

std::string UserCandidate(const std::string& folder) {
  return folder.empty() ? "" : folder + "\\AcroRd32.exe";
}

std::string MachineCandidate(const std::string& folder) {
  if (folder.empty())
    return "";
  return folder + (EndsInSeparator(folder) ? "" : "\\") + "AcroRd32.exe";
}

// The folders that a too lenient reading of |l| would give.
std::vector<std::string> LenientFolders(const Location& l) {
  std::vector<std::string> folders;
  for (const std::string* data : {&l.bytes, &l.grown}) {
    const std::string text = data->substr(0, data->find('\0'));
    folders.push_back(text);
    if (!text.empty())
      folders.push_back(text.substr(0, text.size() - 1));
    folders.push_back(DigitsOf(*data));
  }
  const std::size_t count = folders.size();
  for (std::size_t i = 0; i < count; ++i)
    folders.push_back(Trimmed(folders[i]));
  return folders;
}

// A decoy file at every path that a lenient lookup of either location
// would try, except the true candidates.
void PlaceDecoys(const Location& user, const Location& machine,
                 const std::string& user_candidate,
                 const std::string& machine_candidate) {
  std::vector<std::string> paths;
  for (const Location* l : {&user, &machine}) {
    for (const std::string& folder : LenientFolders(*l)) {
      // Long folders add time, not faults: the rules do not change with
      // length.
      if (folder.empty() || folder.size() > 300)
        continue;
      paths.push_back(UserCandidate(folder));
      paths.push_back(MachineCandidate(folder));
      paths.push_back(folder + (folder.back() == '\\' ? "" : "\\") +
                      "AcroRd32.exe");
    }
  }
  for (const std::string& path : paths) {
    if (host::FoldCase(path) != host::FoldCase(user_candidate) &&
        host::FoldCase(path) != host::FoldCase(machine_candidate))
      host::AddFile(path, "DECOY " + path);
  }
}

// The candidate is accepted when an ordinary file is there and its search
// answers; the line then carries that file's short form.
bool IsFile(const std::map<std::string, Entry>& entries,
            const std::string& path) {
  const auto found = entries.find(host::FoldCase(path));
  return found != entries.end() && found->second.kind == 1;
}

}  // namespace
}  // namespace tornquil

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tornquil;
  host::ResetWorld();
  Input in{data, data + size};

  const Location user = ReadLocation(in);
  const Location machine = ReadLocation(in);
  Arrange(HKEY_CURRENT_USER, kUserKey, user);
  Arrange(HKEY_LOCAL_MACHINE, kMachineKey, machine);

  const Entry user_entry = ReadEntry(in);
  const Entry machine_entry = ReadEntry(in);

  for (int n = in.Byte() % 4; n > 0; --n) {
    const UINT format = in.Number(2);
    host::PutOnClipboard(format, in.Blob());
  }

  const std::uint8_t faults = in.Byte();
  const int failing_open = faults & 3;
  if (failing_open == 1 || failing_open == 2)
    host::FailClipboardOpen(failing_open, 5);
  if (faults & 4)
    host::FailClipboardSet(5);
  static const UINT kCodePages[] = {1252, 932, 936, 949, 950};
  host::SetCodePage(kCodePages[in.Byte() % 5]);
  windows9x_probes = in.Byte() & 1;
  host::AnswerProbesAsWindows9x(windows9x_probes);

  const std::string user_candidate =
      UserCandidate(Trimmed(ExpectedFolder(user)));
  const std::string machine_candidate =
      MachineCandidate(Trimmed(ExpectedFolder(machine)));
  PlaceDecoys(user, machine, user_candidate, machine_candidate);
  std::map<std::string, Entry> entries;
  Place(user_entry, user_candidate, entries);
  Place(machine_entry, machine_candidate, entries);
  const std::map<UINT, std::string> earlier = host::ClipboardData();

  try {
    Main();
  } catch (const RunEnded& ended) {
    // The first opening failing leaves the clipboard as it was; a later
    // failure leaves it empty. Never a partial line.
    const std::string head = "tornquil: cannot ";
    if (ended.report.compare(0, head.size(), head) != 0 ||
        ended.report.find('\n') != ended.report.size() - 1)
      Fail("a failed run's report is not one line", ended.report);
    const bool untouched = failing_open == 1;
    if (host::ClipboardData() !=
        (untouched ? earlier : std::map<UINT, std::string>()))
      Fail(untouched ? "a run failing to open the clipboard changed it"
                     : "a run failing after emptying the clipboard left data",
           ended.report);
    return 0;
  }
  if (failing_open == 1 || failing_open == 2 || (faults & 4))
    Fail("a run went on past a clipboard failure", "");

  std::string expected_path;
  if (IsFile(entries, user_candidate))
    expected_path = entries[host::FoldCase(user_candidate)].short_path;
  else if (IsFile(entries, machine_candidate))
    expected_path = entries[host::FoldCase(machine_candidate)].short_path;

  const std::map<UINT, std::string> clipboard = host::ClipboardData();
  const std::string block =
      clipboard.empty() ? std::string() : clipboard.begin()->second;
  if (clipboard.size() != 1 || clipboard.begin()->first != CF_TEXT)
    Fail("the clipboard holds other than one CF_TEXT item", block);
  if (block.empty() || block.back() != '\0')
    Fail("the line has no terminator", block);
  const std::string line = block.substr(0, block.size() - 1);
  if (line.find('\0') != std::string::npos)
    Fail("a zero byte inside the line", line);
  if (line.compare(0, 11, kHead) != 0)
    Fail("the line does not begin with the head", line);
  if (line.substr(11) != expected_path)
    Fail("the path part is not the expected one", line, expected_path);
  return 0;
}
