// In-memory registry: the two roots, keys with the access the user holds on
// them, and values as a type number and raw bytes.
#include <cstring>
#include <map>
#include <utility>

#include "platform/host_world.h"

namespace tornquil {

namespace {

constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_MORE_DATA = 234;

struct StoredValue {
  DWORD type = 0;
  std::string bytes;
  bool changes_after_probe = false;
  std::string changed;
};

struct Key {
  REGSAM allowed = host::KEY_ALL_ACCESS;
  std::map<std::string, StoredValue> values;  // by folded name
};

typedef std::pair<HKEY, std::string> KeyName;  // root, folded path

struct Registry {
  std::map<KeyName, Key> keys;
  std::map<HKEY, KeyName> open_handles;
  std::map<HKEY, std::vector<std::string>> opened_paths;
  std::uintptr_t next_handle = 0x1000;
  int stray_closes = 0;
  bool windows9x_probes = false;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

StoredValue& ValueAt(HKEY root, const std::string& key_path,
                     const std::string& name) {
  return registry().keys[KeyName(root, host::FoldCase(key_path))]
      .values[host::FoldCase(name)];
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* sub_key, DWORD options,
                   REGSAM access, HKEY* result) {
  Registry& r = registry();
  r.opened_paths[key].push_back(sub_key);
  auto found = r.keys.find(KeyName(key, host::FoldCase(sub_key)));
  if (options != 0 || found == r.keys.end())
    return ERROR_FILE_NOT_FOUND;
  if ((access & ~found->second.allowed) != 0)
    return ERROR_ACCESS_DENIED;
  *result = reinterpret_cast<HKEY>(r.next_handle++);
  r.open_handles[*result] = found->first;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD* reserved,
                      DWORD* type, BYTE* data, DWORD* size) {
  Registry& r = registry();
  auto handle = r.open_handles.find(key);
  if (handle == r.open_handles.end() || reserved != nullptr)
    return ERROR_INVALID_HANDLE;
  Key& open_key = r.keys[handle->second];
  auto found = open_key.values.find(host::FoldCase(value_name));
  if (found == open_key.values.end())
    return ERROR_FILE_NOT_FOUND;
  StoredValue& value = found->second;
  if (type)
    *type = value.type;
  const DWORD stored = static_cast<DWORD>(value.bytes.size());
  if (!data) {
    // Windows NT keeps strings in UTF-16 and may answer the "A" probe with
    // that size: more than the read then stores. Windows 9x answers with
    // the size stored.
    if (size)
      *size = value.type == REG_SZ && !r.windows9x_probes ? 2 * stored
                                                          : stored;
    if (value.changes_after_probe)
      value.bytes = value.changed;
    return ERROR_SUCCESS;
  }
  if (!size)
    return ERROR_INVALID_HANDLE;
  const DWORD room = *size;
  *size = stored;
  if (room < stored)
    return ERROR_MORE_DATA;
  std::memcpy(data, value.bytes.data(), stored);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  Registry& r = registry();
  if (r.open_handles.erase(key))
    return ERROR_SUCCESS;
  ++r.stray_closes;
  return ERROR_INVALID_HANDLE;
}

namespace host {

void ResetRegistry() { registry() = Registry(); }

void AddKey(HKEY root, const std::string& key_path, REGSAM allowed) {
  registry().keys[KeyName(root, FoldCase(key_path))].allowed = allowed;
}

void SetValue(HKEY root, const std::string& key_path, const std::string& name,
              DWORD type, const std::string& bytes) {
  StoredValue& value = ValueAt(root, key_path, name);
  value.type = type;
  value.bytes = bytes;
}

void ChangeValueAfterProbe(HKEY root, const std::string& key_path,
                           const std::string& name,
                           const std::string& changed) {
  StoredValue& value = ValueAt(root, key_path, name);
  value.changes_after_probe = true;
  value.changed = changed;
}

void AnswerProbesAsWindows9x(bool windows9x) {
  registry().windows9x_probes = windows9x;
}

std::vector<std::string> OpenedKeys(HKEY root) {
  return registry().opened_paths[root];
}

int OpenKeyCount() {
  return static_cast<int>(registry().open_handles.size());
}

int StrayCloseCount() { return registry().stray_closes; }

}  // namespace host
}  // namespace tornquil
