/*
 * Records the tracked registry keys, the clipboard and whether the root folder exists, then later
 * restores them or tells how two records differ. TakeState fills a MachineState, and SaveState and
 * LoadState carry it through a file in the temporary folder, so another process can restore what
 * an ended run left behind. PutBack does not patch: it deletes each key and builds it again from
 * the record, and does the same with the clipboard. Entries of MachineState::keys are matched to
 * kTracked by position alone, in memory and in the file.
 */
#include "machine_state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The keys the cases may create, change, narrow or delete, in the order of
// MachineState::keys. The view flags are ignored where there is one view.
struct Tracked {
  HKEY root;
  const char* path;
  // Joined to the access rights when a key is opened or created, but passed alone to
  // RegDeleteKeyExW.
  REGSAM view;
  const char* label;
};

// Deserialize compares only the number of entries. After a change of order, a state file written
// earlier would be put back under the wrong keys unless kMagic changes too.
const Tracked kTracked[] = {
    {HKEY_CURRENT_USER, kUserKey, 0, "per-user key"},
    {HKEY_LOCAL_MACHINE, kMachineKey, 0, "machine-wide key"},
    {HKEY_LOCAL_MACHINE, kOwnKey, KEY_WOW64_64KEY, "own key, 64-bit view"},
    {HKEY_LOCAL_MACHINE, kOwnKey, KEY_WOW64_32KEY, "own key, 32-bit view"},
};

// The key paths are ASCII.
std::wstring Wide(const std::string& ascii) {
  // Widens each char by value, which is right only below 0x80.
  return std::wstring(ascii.begin(), ascii.end());
}

// The first |depth| names of |key_path|, and how many it has.
std::wstring Prefix(const char* key_path, int depth) {
  const std::wstring path = Wide(key_path);
  std::size_t end = 0;
  for (int i = 0; i < depth; ++i) {
    // From the second round on, the search starts one past the separator just found. For "A\B\C"
    // and depth 2 it finds 1, then searches from 2 and finds 3, which gives "A\B". Depth 3 finds
    // no further separator and returns the whole path.
    end = path.find(L'\\', end + (i > 0));
    if (end == std::wstring::npos)
      return path;
  }
  return path.substr(0, end);
}

// Counts the separators and adds one, so "A\B\C" has depth 3.
int Depth(const char* key_path) {
  int depth = 1;
  for (const char* at = key_path; *at; ++at)
    depth += *at == '\\';
  return depth;
}

// --- reading -----------------------------------------------------------------

bool CopyKey(HKEY key, KeyCopy* copy, std::string* why) {
  DWORD size = 0;
  // Called without a buffer to learn the size, so ERROR_INSUFFICIENT_BUFFER is the answer that
  // lets the copy go on.
  if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size) !=
      ERROR_INSUFFICIENT_BUFFER) {
    *why = "cannot read a key's permissions";
    return false;
  }
  copy->security.resize(size);
  if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, &copy->security[0],
                        &size) != ERROR_SUCCESS) {
    *why = "cannot read a key's permissions";
    return false;
  }
  DWORD subkeys = 0, longest_subkey = 0, values = 0, longest_name = 0,
        longest_data = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys,
                       &longest_subkey, nullptr, &values, &longest_name,
                       &longest_data, nullptr, nullptr) != ERROR_SUCCESS) {
    *why = "cannot read what a key holds";
    return false;
  }
  for (DWORD i = 0; i < values; ++i) {
    // The longest name is reported in characters without its terminator, hence the one added; the
    // longest data is in bytes.
    std::wstring name(longest_name + 1, L'\0');
    std::string data(longest_data, '\0');
    // Both are capacities going in and actual lengths coming out, so they must be set again for
    // each value.
    DWORD name_length = longest_name + 1, data_size = longest_data;
    KeyCopy::Value value;
    if (RegEnumValueW(key, i, &name[0], &name_length, nullptr, &value.type,
                      reinterpret_cast<BYTE*>(&data[0]), &data_size) !=
        ERROR_SUCCESS) {
      *why = "cannot read a value of a key";
      return false;
    }
    value.name = name.substr(0, name_length);
    value.bytes = data.substr(0, data_size);
    copy->values.push_back(value);
  }
  for (DWORD i = 0; i < subkeys; ++i) {
    std::wstring name(longest_subkey + 1, L'\0');
    DWORD name_length = longest_subkey + 1;
    HKEY subkey;
    if (RegEnumKeyExW(key, i, &name[0], &name_length, nullptr, nullptr,
                      nullptr, nullptr) != ERROR_SUCCESS ||
        RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &subkey) !=
            ERROR_SUCCESS) {
      *why = "cannot read a subkey";
      return false;
    }
    // Added first and filled in place. The reference to back() stays good because the recursion
    // adds only to the child's own vectors.
    copy->subkeys.emplace_back(name.substr(0, name_length), KeyCopy());
    const bool copied = CopyKey(subkey, &copy->subkeys.back().second, why);
    RegCloseKey(subkey);
    if (!copied)
      return false;
  }
  return true;
}

// Opens ever longer prefixes of the path and counts those that exist, so existing_names must be 0
// on entry. If only two of three names exist, it ends at 2 with an empty key and still succeeds:
// absence is a state to be restored as well.
bool TakeKey(const Tracked& t, KeyState* state, std::string* why) {
  const int depth = Depth(t.path);
  for (; state->existing_names < depth; ++state->existing_names) {
    HKEY key;
    const LONG opened =
        RegOpenKeyExW(t.root, Prefix(t.path, state->existing_names + 1).c_str(),
                      0, KEY_READ | t.view, &key);
    if (opened == ERROR_FILE_NOT_FOUND)
      return true;
    if (opened != ERROR_SUCCESS) {
      *why = std::string("cannot read the ") + t.label + " (error " +
             std::to_string(opened) + ")";
      return false;
    }
    // Only the last name's key is copied. Of its parents, the record holds no more than that they
    // exist.
    if (state->existing_names + 1 == depth) {
      const bool copied = CopyKey(key, &state->key, why);
      RegCloseKey(key);
      if (!copied) {
        *why = std::string("the ") + t.label + ": " + *why;
        return false;
      }
    } else {
      RegCloseKey(key);
    }
  }
  return true;
}

// Opening fails while another window has the clipboard open, so it is tried again every 5 ms: 200
// attempts wait about one second, 1000 about five.
bool OpenClipboardPatiently(HWND owner, int attempts) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (OpenClipboard(owner))
      return true;
    Sleep(5);
  }
  return false;
}

// Formats whose data is a handle of another kind than a memory block; of
// these only a bitmap is let pass, when the system makes it again from a
// device-independent one that is saved.
bool IsMemoryBlock(UINT format) {
  switch (format) {
    case CF_BITMAP:
    case CF_METAFILEPICT:
    case CF_PALETTE:
    case CF_ENHMETAFILE:
    case CF_OWNERDISPLAY:
    case CF_DSPBITMAP:
    case CF_DSPMETAFILEPICT:
    case CF_DSPENHMETAFILE:
      return false;
  }
  // One range covers both the private formats and the GDI object formats, which follow directly
  // after them.
  return !(format >= CF_PRIVATEFIRST && format <= CF_GDIOBJLAST);
}

bool TakeClipboard(MachineState* state, std::string* why) {
  if (!OpenClipboardPatiently(nullptr, 200)) {
    *why = "another program holds the clipboard, so what it holds cannot "
           "be saved";
    return false;
  }
  bool ok = true;
  const bool has_dib = IsClipboardFormatAvailable(CF_DIB) ||
                       IsClipboardFormatAvailable(CF_DIBV5);
  // Formats that the system derives from others, such as CF_UNICODETEXT beside CF_TEXT, are
  // enumerated too and so are saved as well.
  for (UINT format = EnumClipboardFormats(0); ok && format != 0;
       format = EnumClipboardFormats(format)) {
    if (!IsMemoryBlock(format)) {
      if (format == CF_BITMAP && has_dib)
        continue;
      *why = "the clipboard holds format " + std::to_string(format) +
             ", which is no block of memory and cannot be put back";
      // Leaves the loop instead of returning, so that the clipboard is closed below.
      ok = false;
      break;
    }
    // The handle stays the clipboard's property: it is locked, copied and unlocked, but must not
    // be freed.
    const HANDLE data = GetClipboardData(format);
    const void* bytes = data ? GlobalLock(data) : nullptr;
    if (!bytes) {
      *why = "cannot read clipboard format " + std::to_string(format);
      ok = false;
      break;
    }
    state->clipboard.emplace_back(
        format, std::string(static_cast<const char*>(bytes), GlobalSize(data)));
    GlobalUnlock(data);
  }
  CloseClipboard();
  // Sorted by format number, so that Differences does not depend on the order of enumeration.
  std::sort(state->clipboard.begin(), state->clipboard.end());
  return ok;
}

// --- putting back --------------------------------------------------------

// Removes |path| of |root| in |view| with all its subkeys.
void DeleteKeyTree(HKEY root, const std::wstring& path, REGSAM view) {
  HKEY key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) ==
      ERROR_SUCCESS) {
    // The names are gathered before anything is deleted, since deleting during the enumeration
    // would shift the indexes and skip subkeys.
    std::vector<std::wstring> names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
      DWORD length = 256;
      if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr,
                        nullptr) != ERROR_SUCCESS)
        break;
      names.push_back(name);
    }
    // Closed before the deletion, because a deleted key lingers until its last handle is closed
    // and could not be created again meanwhile.
    RegCloseKey(key);
    for (const std::wstring& n : names)
      DeleteKeyTree(root, path + L'\\' + n, view);
  }
  // Comes after the subkeys, as a key that still has some is not deleted. It also runs when the
  // key could not be opened for reading.
  RegDeleteKeyExW(root, path.c_str(), view, 0);
}

// Expects a newly created key, since it removes nothing that is already there. A failure is
// remembered in the result, but the remaining values and subkeys are still written.
bool WriteKey(HKEY key, const KeyCopy& copy, REGSAM view) {
  bool ok = true;
  for (const KeyCopy::Value& v : copy.values)
    ok &= RegSetValueExW(key, v.name.c_str(), 0, v.type,
                         reinterpret_cast<const BYTE*>(v.bytes.data()),
                         static_cast<DWORD>(v.bytes.size())) == ERROR_SUCCESS;
  for (const auto& sub : copy.subkeys) {
    HKEY subkey;
    if (RegCreateKeyExW(key, sub.first.c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS | view, nullptr, &subkey,
                        nullptr) != ERROR_SUCCESS) {
      ok = false;
      continue;
    }
    ok &= WriteKey(subkey, sub.second, view);
    RegCloseKey(subkey);
  }
  // Last: the permissions may not let the values be written.
  ok &= RegSetKeySecurity(key, DACL_SECURITY_INFORMATION,
                          const_cast<char*>(copy.security.data())) ==
        ERROR_SUCCESS;
  return ok;
}

bool PutBackKey(const Tracked& t, const KeyState& state) {
  const int depth = Depth(t.path);
  const std::wstring path = Wide(t.path);
  // A run that ended while the key's permissions were narrowed: the owner
  // may still change them, so that the key can go.
  HKEY key;
  if (RegOpenKeyExW(t.root, path.c_str(), 0, WRITE_DAC | t.view, &key) ==
      ERROR_SUCCESS) {
    SECURITY_DESCRIPTOR open_to_all;
    InitializeSecurityDescriptor(&open_to_all, SECURITY_DESCRIPTOR_REVISION);
    // A DACL that is present but null grants everyone full access, which DeleteKeyTree needs to
    // list and delete.
    SetSecurityDescriptorDacl(&open_to_all, TRUE, nullptr, FALSE);
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &open_to_all);
    RegCloseKey(key);
  }
  // Deleted even if the key is to exist afterwards, so that values and subkeys added since the
  // record was taken do not survive.
  DeleteKeyTree(t.root, path, t.view);
  // Removes parents that did not exist before, deepest first. With depth 3 and one name existing,
  // the key itself is already gone, the two-name prefix is deleted, and the first name stays. A
  // parent that has gained other subkeys is refused by the call and remains.
  for (int names = depth - 1; names > state.existing_names; --names)
    RegDeleteKeyExW(t.root, Prefix(t.path, names).c_str(), t.view, 0);
  if (state.existing_names < depth)
    return true;
  if (RegCreateKeyExW(t.root, path.c_str(), 0, nullptr, 0,
                      KEY_ALL_ACCESS | t.view, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const bool written = WriteKey(key, state.key, t.view);
  RegCloseKey(key);
  return written;
}

bool PutBackClipboard(const MachineState& state) {
  // EmptyClipboard gives ownership to the window that opened the clipboard; without such a window
  // SetClipboardData would fail.
  const HWND owner =
      CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                      GetModuleHandleA(nullptr), nullptr);
  // Patient: a companion of a run that was ended may hold it a moment.
  bool ok = OpenClipboardPatiently(owner, 1000) && EmptyClipboard();
  for (const auto& format : state.clipboard) {
    if (!ok)
      break;
    // SetClipboardData requires movable memory.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, format.second.size());
    void* bytes = block ? GlobalLock(block) : nullptr;
    ok = bytes != nullptr;
    if (!ok)
      break;
    std::memcpy(bytes, format.second.data(), format.second.size());
    GlobalUnlock(block);
    // On success the system owns the block and it must not be freed; after a failure it is still
    // ours.
    ok = SetClipboardData(format.first, block) != nullptr;
    if (!ok)
      GlobalFree(block);
  }
  CloseClipboard();
  DestroyWindow(owner);
  return ok;
}

// --- bytes -----------------------------------------------------------------

void PutNumber(std::string& out, std::uint32_t number) {
  // Lowest byte first: 42 becomes 2A 00 00 00. Reader::Number relies on this order.
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>(number >> (8 * i));
}

// The length goes in front, so the bytes may contain zeros or anything else without needing an end
// mark.
void PutBytes(std::string& out, const std::string& bytes) {
  PutNumber(out, static_cast<std::uint32_t>(bytes.size()));
  out += bytes;
}

void PutName(std::string& out, const std::wstring& name) {
  // The length written is in bytes, not characters: a name of two characters is stored as 4 and
  // then four bytes.
  PutBytes(out, std::string(reinterpret_cast<const char*>(name.data()),
                            name.size() * sizeof(wchar_t)));
}

// The order of the fields is the file format, and Reader::Key must read them in the same order.
void PutKey(std::string& out, const KeyCopy& key) {
  PutBytes(out, key.security);
  PutNumber(out, static_cast<std::uint32_t>(key.values.size()));
  for (const KeyCopy::Value& v : key.values) {
    PutName(out, v.name);
    PutNumber(out, v.type);
    PutBytes(out, v.bytes);
  }
  PutNumber(out, static_cast<std::uint32_t>(key.subkeys.size()));
  for (const auto& sub : key.subkeys) {
    PutName(out, sub.first);
    PutKey(out, sub.second);
  }
}

// Used for the file and also by Differences, where two keys count as equal if these bytes are
// equal.
std::string KeyStateBytes(const KeyState& k) {
  std::string out;
  PutNumber(out, k.existing_names);
  PutKey(out, k.key);
  return out;
}

// Reads what the Put functions wrote. Once ok is false it never becomes true again, so callers can
// read several fields and test it afterwards. The position never passes the end, which keeps
// in.size() - at from wrapping around.
struct Reader {
  // Only a reference: the string must outlive the Reader.
  const std::string& in;
  std::size_t at = 0;
  bool ok = true;

  std::uint32_t Number() {
    if (in.size() - at < 4) {
      ok = false;
      return 0;
    }
    std::uint32_t number = 0;
    // The step through unsigned char prevents sign extension; a byte FF would otherwise set all
    // the higher bits as well.
    for (int i = 0; i < 4; ++i)
      number |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at++]))
                << (8 * i);
    return number;
  }
  std::string Bytes() {
    const std::uint32_t size = Number();
    if (!ok || in.size() - at < size) {
      ok = false;
      return std::string();
    }
    at += size;
    return in.substr(at - size, size);
  }
  std::wstring Name() {
    const std::string bytes = Bytes();
    std::wstring name(bytes.size() / sizeof(wchar_t), L'\0');
    // Copied rather than cast, since the bytes need not be aligned for wchar_t. The division above
    // drops an odd last byte.
    std::memcpy(&name[0], bytes.data(), name.size() * sizeof(wchar_t));
    return name;
  }
  // Counts are checked against what is left, so a damaged file cannot ask
  // for more than it holds.
  std::uint32_t Count() {
    const std::uint32_t count = Number();
    // Each counted item takes at least one byte, so with 10 bytes left a count of 11 must be
    // wrong.
    ok = ok && count <= in.size() - at;
    return ok ? count : 0;
  }
  void Key(KeyCopy* key, int depth) {
    // Limits the recursion, so that a damaged file cannot exhaust the stack. At level 64 ok turns
    // false, the reads below yield nothing, and both loops are skipped.
    ok = ok && depth < 64;
    key->security = Bytes();
    for (std::uint32_t n = Count(); ok && n > 0; --n) {
      KeyCopy::Value v;
      v.name = Name();
      v.type = Number();
      v.bytes = Bytes();
      key->values.push_back(v);
    }
    for (std::uint32_t n = Count(); ok && n > 0; --n) {
      key->subkeys.emplace_back(Name(), KeyCopy());
      Key(&key->subkeys.back().second, depth + 1);
    }
  }
};

// Deserialize refuses a file that starts differently, so a change to the layout should change the
// number in this text.
const char kMagic[] = "tornquil e2e machine state 1\n";

// Gives counts, types and sizes but no contents, so two keys that differ only in their bytes are
// described alike.
std::string DescribeKey(const KeyState& k, int depth) {
  if (k.existing_names < depth)
    return std::to_string(k.existing_names) + " of " + std::to_string(depth) +
           " names of its path";
  std::string text = std::to_string(k.key.values.size()) + " values (";
  for (const KeyCopy::Value& v : k.key.values)
    text += "type " + std::to_string(v.type) + " " +
            std::to_string(v.bytes.size()) + " bytes; ";
  return text + std::to_string(k.key.subkeys.size()) + " subkeys, " +
         std::to_string(k.key.security.size()) + " bytes of permissions)";
}

std::string Serialize(const MachineState& state) {
  std::string out = kMagic;
  PutNumber(out, state.root_exists);
  PutNumber(out, static_cast<std::uint32_t>(state.keys.size()));
  for (const KeyState& k : state.keys)
    out += KeyStateBytes(k);
  PutNumber(out, static_cast<std::uint32_t>(state.clipboard.size()));
  for (const auto& format : state.clipboard) {
    PutNumber(out, format.first);
    PutBytes(out, format.second);
  }
  return out;
}

bool Deserialize(const std::string& bytes, MachineState* state) {
  *state = MachineState();
  // A file shorter than the heading compares unequal too, so the Reader never starts beyond the
  // end.
  if (bytes.compare(0, sizeof kMagic - 1, kMagic) != 0)
    return false;
  Reader in{bytes, sizeof kMagic - 1};
  state->root_exists = in.Number() != 0;
  for (std::uint32_t n = in.Count(); in.ok && n > 0; --n) {
    state->keys.emplace_back();
    state->keys.back().existing_names = static_cast<int>(in.Number());
    in.Key(&state->keys.back().key, 0);
  }
  for (std::uint32_t n = in.Count(); in.ok && n > 0; --n) {
    // Read in a statement of its own, because the order in which function arguments are evaluated
    // is not fixed and the number precedes the bytes.
    const UINT format = in.Number();
    state->clipboard.emplace_back(format, in.Bytes());
  }
  // Bytes left over mean damage as much as missing ones do. The number of keys must fit because
  // PutBack uses the same index for kTracked.
  return in.ok && in.at == bytes.size() &&
         state->keys.size() == sizeof kTracked / sizeof kTracked[0];
}

}  // namespace

// If this returns false, the state may be partly filled and must not be passed to PutBack.
bool TakeState(MachineState* state, std::string* why) {
  *state = MachineState();
  state->keys.resize(sizeof kTracked / sizeof kTracked[0]);
  for (std::size_t i = 0; i < state->keys.size(); ++i)
    if (!TakeKey(kTracked[i], &state->keys[i], why))
      return false;
  state->root_exists = GetFileAttributesW(kWideRoot) != INVALID_FILE_ATTRIBUTES;
  return TakeClipboard(state, why);
}

bool PutBack(const MachineState& state) {
  bool ok = state.keys.size() == sizeof kTracked / sizeof kTracked[0];
  // The first key that fails ends this loop, but the folder and the clipboard are still dealt
  // with.
  for (std::size_t i = 0; ok && i < state.keys.size(); ++i)
    ok &= PutBackKey(kTracked[i], state.keys[i]);
  if (!state.root_exists)
    RemoveTree(kWideRoot);
  // The clipboard comes first in the condition, so that an earlier failure does not skip it.
  return PutBackClipboard(state) && ok;
}

// Returns an empty string when nothing differs.
std::string Differences(const MachineState& before,
                        const MachineState& after) {
  std::string differences;
  for (std::size_t i = 0;
       i < before.keys.size() && i < after.keys.size(); ++i) {
    if (KeyStateBytes(before.keys[i]) != KeyStateBytes(after.keys[i]))
      differences += std::string(kTracked[i].label) + ": " +
                     DescribeKey(before.keys[i], Depth(kTracked[i].path)) +
                     " before, " +
                     DescribeKey(after.keys[i], Depth(kTracked[i].path)) +
                     " after (or the same sizes, other bytes)\n";
  }
  if (before.clipboard != after.clipboard) {
    std::string text = "clipboard: formats";
    // The address of each record tells the loop which of the two it is describing.
    for (const auto* state : {&before, &after}) {
      for (const auto& format : state->clipboard)
        text += ' ' + std::to_string(format.first) + " (" +
                std::to_string(format.second.size()) + " bytes)";
      text += state == &before ? " before, formats" : " after\n";
    }
    differences += text;
  }
  if (before.root_exists != after.root_exists)
    differences += std::string(kRoot) +
                   (before.root_exists ? " was there" : " was not there") +
                   (after.root_exists ? ", is there\n" : ", is gone\n");
  return differences;
}

std::wstring StateFile() {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  // The temporary path already ends in a separator. If the call fails or the path does not fit,
  // the name stands alone and refers to the working directory.
  return std::wstring(folder, length < MAX_PATH ? length : 0) +
         L"tornquil-e2e-state";
}

// Written beside and moved into place, so that the file is either whole or
// not there, whenever the run ends.
bool SaveState(const MachineState& state) {
  const std::string bytes = Serialize(state);
  const std::wstring path = StateFile();
  // In the same folder as the final file, so that the move is a mere rename.
  const std::wstring written = path + L".new";
  const HANDLE file = CreateFileW(written.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD done = 0;
  // Flushed before the move, so that the final name never stands for data that has not reached the
  // disk.
  const bool ok = file != INVALID_HANDLE_VALUE &&
                  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                            &done, nullptr) &&
                  done == bytes.size() && FlushFileBuffers(file);
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
  if (ok && MoveFileExW(written.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  // Only the new file is removed; a state saved earlier stays in place.
  DeleteFileW(written.c_str());
  return false;
}

Saved LoadState(MachineState* state) {
  const HANDLE file = CreateFileW(StateFile().c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return Saved::kNone;
  std::string bytes;
  char chunk[65536];
  DWORD got = 0;
  // A read error ends the loop just as the end of the file does; Deserialize then rejects the
  // shortened bytes.
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
    bytes.append(chunk, got);
  CloseHandle(file);
  return Deserialize(bytes, state) ? Saved::kFound : Saved::kDamaged;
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
        // DeleteFileW refuses a read-only file, so its attributes are reset first.
        SetFileAttributesW(inside.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(inside.c_str());
      }
    } while (FindNextFileW(search, &found));
    // An open search keeps the folder in use, so it is closed before the folder is removed.
    FindClose(search);
  }
  // Succeeds only on an empty folder, so anything that could not be deleted inside keeps the
  // folders above it.
  RemoveDirectoryW(path.c_str());
}

bool InHarnessPrefix() {
  return GetFileAttributesA(kHarnessMarker) != INVALID_FILE_ATTRIBUTES;
}
