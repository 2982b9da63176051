// What the end-to-end cases change on the machine they run on, and how it
// is put back: the keys that tornquil reads and the cases' own key, each
// whole (every value and subkey, as stored, and its permissions), the
// names of their paths that exist, every clipboard format that is a block
// of memory, and the cases' own folder. Read and written through the
// Unicode calls, so nothing passes through a code page.
#ifndef TORNQUIL_TESTS_E2E_MACHINE_STATE_H_
#define TORNQUIL_TESTS_E2E_MACHINE_STATE_H_

#include <string>
#include <utility>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

const char kUserKey[] = "Software\\Adobe\\Acrobat Reader\\4.0\\InstallPath";
const char kMachineKey[] =
    "SOFTWARE\\Classes\\Software\\Adobe\\AcrobatReader\\InstallPath";
// The cases' own folder, and their key (in both registry views).
const char kRoot[] = "C:\\tornquil e2e";
const wchar_t kWideRoot[] = L"C:\\tornquil e2e";
const char kOwnKey[] = "SOFTWARE\\tornquil e2e";
// Made by the test harness in each Wine prefix it makes for the cases.
const char kHarnessMarker[] = "C:\\tornquil-e2e.prefix";

struct KeyCopy {
  std::string security;  // the key's DACL, a self-relative descriptor
  struct Value {
    std::wstring name;
    DWORD type = 0;
    std::string bytes;
  };
  std::vector<Value> values;
  std::vector<std::pair<std::wstring, KeyCopy>> subkeys;
};

struct KeyState {
  int existing_names = 0;  // how many names of the key path exist
  KeyCopy key;             // the key itself, when all of them do
};

struct MachineState {
  std::vector<KeyState> keys;  // one for each key that the cases change
  std::vector<std::pair<UINT, std::string>> clipboard;  // by format
  bool root_exists = false;
};

// Reads the state; false, with |why|, when some part of it cannot be read
// (another program holds the clipboard, a key may not be read, a format is
// no block of memory), since it could not be put back then.
bool TakeState(MachineState* state, std::string* why);
// Puts |state| back; false when some part could not be.
bool PutBack(const MachineState& state);
// One line per part that differs; "" when none does.
std::string Differences(const MachineState& before, const MachineState& after);

// The file, in the user's temporary folder, that keeps the state a run
// will put back until it has, so that it outlives a run that is killed.
std::wstring StateFile();
// Writes |state| there, whole or not at all.
bool SaveState(const MachineState& state);
// What the file holds: none when there is no file, damaged when it holds
// no state that SaveState wrote.
enum class Saved { kNone, kFound, kDamaged };
Saved LoadState(MachineState* state);

// Removes |path| and everything below it, whatever the names' code page.
void RemoveTree(const std::wstring& path);

bool InHarnessPrefix();

#endif  // TORNQUIL_TESTS_E2E_MACHINE_STATE_H_
