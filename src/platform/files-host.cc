// In-memory file system: files and directories, each with its short form.
#include <cstring>
#include <map>

#include "platform/host_world.h"

namespace tornquil {

namespace {

struct Entry {
  bool is_directory = false;
  std::string short_path;
  DWORD search_error = 0;  // 0: the search answers
  bool short_path_fails = false;
  bool changes_after_call = false;
  std::string changed_short_path;
};

std::map<std::string, Entry>& entries() {  // by folded path
  static std::map<std::string, Entry> instance;
  return instance;
}

Entry* EntryAt(const char* path) {
  auto found = entries().find(host::FoldCase(path));
  return found == entries().end() ? nullptr : &found->second;
}

}  // namespace

bool FileExists(const char* path) {
  const Entry* entry = EntryAt(path);
  return entry && entry->search_error == 0 && !entry->is_directory;
}

DWORD GetShortPathNameA(const char* long_path, char* buffer,
                        DWORD buffer_length) {
  Entry* entry = EntryAt(long_path);
  if (!entry || entry->search_error != 0 || entry->short_path_fails)
    return 0;
  const std::string short_path = entry->short_path;
  if (entry->changes_after_call) {
    entry->changes_after_call = false;
    entry->short_path = entry->changed_short_path;
  }
  const DWORD length = static_cast<DWORD>(short_path.size());
  if (buffer_length <= length)
    return length + 1;
  std::memcpy(buffer, short_path.c_str(), length + 1);
  return length;
}

namespace host {

void ResetFiles() { entries().clear(); }

// Either replaces whatever was at |path|, its fault included.
void AddFile(const std::string& path, const std::string& short_path) {
  entries()[FoldCase(path)] = Entry{false, short_path, 0, false, false, {}};
}

void AddDirectory(const std::string& path, const std::string& short_path) {
  entries()[FoldCase(path)] = Entry{true, short_path, 0, false, false, {}};
}

void FailFileSearch(const std::string& path, DWORD error) {
  entries()[FoldCase(path)].search_error = error;
}

void FailShortPath(const std::string& path) {
  entries()[FoldCase(path)].short_path_fails = true;
}

void ChangeShortPathAfterCall(const std::string& path,
                              const std::string& changed) {
  Entry& entry = entries()[FoldCase(path)];
  entry.changes_after_call = true;
  entry.changed_short_path = changed;
}

}  // namespace host
}  // namespace tornquil
