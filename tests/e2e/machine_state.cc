#include "machine_state.h"

#include <vector>

namespace {

// The first |depth| names of |key_path|.
std::string Prefix(const char* key_path, int depth) {
  const std::string path = key_path;
  std::size_t end = 0;
  for (int i = 0; i < depth; ++i) {
    end = path.find('\\', end + (i > 0));
    if (end == std::string::npos)
      return path;
  }
  return path.substr(0, end);
}

int Depth(const char* key_path) {
  int depth = 1;
  for (const char* at = key_path; *at; ++at)
    depth += *at == '\\';
  return depth;
}

bool KeyExists(HKEY root, const std::string& path, REGSAM view = 0) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

ValueState TakeValue(HKEY root, const char* key_path) {
  ValueState state;
  while (state.existing_keys < Depth(key_path) &&
         KeyExists(root, Prefix(key_path, state.existing_keys + 1)))
    ++state.existing_keys;
  HKEY key;
  if (RegOpenKeyExA(root, key_path, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return state;
  DWORD size = 0;
  if (RegQueryValueExA(key, "", nullptr, &state.type, nullptr, &size) ==
      ERROR_SUCCESS) {
    state.bytes.resize(size);
    state.present =
        RegQueryValueExA(key, "", nullptr, &state.type,
                         reinterpret_cast<BYTE*>(&state.bytes[0]),
                         &size) == ERROR_SUCCESS;
    state.bytes.resize(size);
  }
  RegCloseKey(key);
  return state;
}

// Keys the cases made go, keys they deleted come back, and the value is as
// it was.
void PutBackValue(HKEY root, const char* key_path, const ValueState& state) {
  HKEY key;
  if (state.existing_keys > 0 &&
      RegCreateKeyExA(root, Prefix(key_path, state.existing_keys).c_str(), 0,
                      nullptr, 0, KEY_READ, nullptr, &key,
                      nullptr) == ERROR_SUCCESS)
    RegCloseKey(key);
  for (int depth = Depth(key_path); depth > state.existing_keys; --depth)
    RegDeleteKeyA(root, Prefix(key_path, depth).c_str());
  if (state.existing_keys < Depth(key_path) ||
      RegOpenKeyExA(root, key_path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  if (state.present)
    RegSetValueExA(key, "", 0, state.type,
                   reinterpret_cast<const BYTE*>(state.bytes.data()),
                   static_cast<DWORD>(state.bytes.size()));
  else
    RegDeleteValueA(key, "");
  RegCloseKey(key);
}

bool OpenClipboardPatiently(HWND owner) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (OpenClipboard(owner))
      return true;
    Sleep(5);
  }
  return false;
}

std::string DescribeValue(const ValueState& v) {
  return std::to_string(v.existing_keys) + " names of the key path exist, " +
         (v.present ? "value of type " + std::to_string(v.type) + " and " +
                          std::to_string(v.bytes.size()) + " bytes"
                    : std::string("no value"));
}

}  // namespace

MachineState TakeState() {
  MachineState state;
  state.user = TakeValue(HKEY_CURRENT_USER, kUserKey);
  state.machine = TakeValue(HKEY_LOCAL_MACHINE, kMachineKey);
  if (OpenClipboardPatiently(nullptr)) {
    const HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data ? static_cast<const char*>(GlobalLock(data))
                            : nullptr;
    state.has_text = text != nullptr;
    if (text) {
      state.text = text;
      GlobalUnlock(data);
    }
    CloseClipboard();
  }
  state.root_exists = GetFileAttributesA(kRoot) != INVALID_FILE_ATTRIBUTES;
  state.own_key_exists =
      KeyExists(HKEY_LOCAL_MACHINE, kOwnKey, KEY_WOW64_64KEY);
  return state;
}

void PutBack(const MachineState& state) {
  PutBackValue(HKEY_CURRENT_USER, kUserKey, state.user);
  PutBackValue(HKEY_LOCAL_MACHINE, kMachineKey, state.machine);
  if (!state.own_key_exists)
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kOwnKey, KEY_WOW64_64KEY, 0);
  if (!state.root_exists)
    RemoveTree(kWideRoot);
  const HWND owner =
      CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                      GetModuleHandleA(nullptr), nullptr);
  if (OpenClipboardPatiently(owner)) {
    EmptyClipboard();
    if (state.has_text) {
      const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, state.text.size() + 1);
      if (block) {
        lstrcpyA(static_cast<char*>(GlobalLock(block)), state.text.c_str());
        GlobalUnlock(block);
        if (!SetClipboardData(CF_TEXT, block))
          GlobalFree(block);
      }
    }
    CloseClipboard();
  }
  DestroyWindow(owner);
}

std::string Differences(const MachineState& before,
                        const MachineState& after) {
  std::string differences;
  const auto differ = [&](bool same, const std::string& what) {
    if (!same)
      differences += what + '\n';
  };
  for (const auto& v : {std::make_pair(&before.user, &after.user),
                        std::make_pair(&before.machine, &after.machine)}) {
    differ(v.first->existing_keys == v.second->existing_keys &&
               v.first->present == v.second->present &&
               (!v.first->present || (v.first->type == v.second->type &&
                                      v.first->bytes == v.second->bytes)),
           (v.first == &before.user ? "per-user: " : "machine-wide: ") +
               DescribeValue(*v.first) + " before, " +
               DescribeValue(*v.second) + " after");
  }
  differ(before.has_text == after.has_text && before.text == after.text,
         "clipboard text \"" + before.text + "\" before, \"" + after.text +
             "\" after");
  differ(before.root_exists == after.root_exists,
         std::string(kRoot) + (before.root_exists ? " was there" : " was not there") +
             (after.root_exists ? ", is there" : ", is gone"));
  differ(before.own_key_exists == after.own_key_exists,
         std::string("HKEY_LOCAL_MACHINE\\") + kOwnKey + " changed");
  return differences;
}

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..")
        continue;
      const std::wstring inside = path + L'\\' + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(inside);
      } else {
        SetFileAttributesW(inside.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(inside.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

bool InHarnessPrefix() {
  return GetFileAttributesA(kHarnessMarker) != INVALID_FILE_ATTRIBUTES;
}
