// What the end-to-end cases change on the machine they run on, and how it
// is put back: the two registry values that tornquil reads, the
// clipboard's text, the cases' own folder and their own 64-bit key.
#ifndef TORNQUIL_TESTS_E2E_MACHINE_STATE_H_
#define TORNQUIL_TESTS_E2E_MACHINE_STATE_H_

#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

const char kUserKey[] = "Software\\Adobe\\Acrobat Reader\\4.0\\InstallPath";
const char kMachineKey[] =
    "SOFTWARE\\Classes\\Software\\Adobe\\AcrobatReader\\InstallPath";
// The cases' own folder, and their key in the 64-bit registry view.
const char kRoot[] = "C:\\tornquil e2e";
const wchar_t kWideRoot[] = L"C:\\tornquil e2e";
const char kOwnKey[] = "SOFTWARE\\tornquil e2e";
// Made by the test harness in each Wine prefix it makes for the cases.
const char kHarnessMarker[] = "C:\\tornquil-e2e.prefix";

struct ValueState {
  int existing_keys = 0;  // how many names of the key path exist, from the root
  bool present = false;   // the unnamed value
  DWORD type = 0;
  std::string bytes;
};

struct MachineState {
  ValueState user, machine;
  bool has_text = false;
  std::string text;  // the CF_TEXT block
  bool root_exists = false;
  bool own_key_exists = false;
};

MachineState TakeState();
void PutBack(const MachineState& state);
// One line per part that differs; "" when none does.
std::string Differences(const MachineState& before, const MachineState& after);

// Removes |path| and everything below it, whatever the names' code page.
void RemoveTree(const std::wstring& path);

bool InHarnessPrefix();

#endif  // TORNQUIL_TESTS_E2E_MACHINE_STATE_H_
