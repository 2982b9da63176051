// Control of the host stand-in behind platform.h, for tests only: arrange
// the registry, the files and the clipboard that the program will see, and
// make the calls fail on purpose.
#ifndef TORNQUIL_PLATFORM_HOST_WORLD_H_
#define TORNQUIL_PLATFORM_HOST_WORLD_H_

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tornquil {
namespace host {

constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_UNICODETEXT = 13;

// An empty registry, no files, an empty clipboard and no faults; or each
// of these alone.
void ResetWorld();
void ResetRegistry();
void ResetFiles();
void ResetClipboard();
void ResetCodePage();

// |text| with ASCII letters in lower case: how the stand-in matches names
// without regard to case, as Windows does.
std::string FoldCase(const std::string& text);

// Registry. Key paths and value names match without regard to ASCII case.
// |allowed| is the access the user holds on the key; asking for more fails
// with ERROR_ACCESS_DENIED.
void AddKey(HKEY root, const std::string& key_path,
            REGSAM allowed = KEY_ALL_ACCESS);
// Adds the key if needed. |bytes| is the stored data exactly, terminators
// and all.
void SetValue(HKEY root, const std::string& key_path, const std::string& name,
              DWORD type, const std::string& bytes);
// Fault: the value's data becomes |changed| right after its size is probed.
void ChangeValueAfterProbe(HKEY root, const std::string& key_path,
                           const std::string& name,
                           const std::string& changed);
// How a size probe (RegQueryValueExA without a buffer) of a string is
// answered: as Windows NT answers it, with the size of the string as it
// keeps it, in UTF-16, which is more than a read then stores; or, when
// |windows9x|, as Windows 95, 98 and Me do, with the size stored. NT's
// after a reset.
void AnswerProbesAsWindows9x(bool windows9x);
// The key paths opened so far under |root|, in order.
std::vector<std::string> OpenedKeys(HKEY root);
// How many keys are open now.
int OpenKeyCount();
// How many times RegCloseKey was given a handle that is not open.
int StrayCloseCount();

// Files. A path matches without regard to ASCII case; its short form is
// what GetShortPathNameA gives for it.
void AddFile(const std::string& path, const std::string& short_path);
void AddDirectory(const std::string& path, const std::string& short_path);
// Fault: the search for |path| ends in |error| instead of an answer.
void FailFileSearch(const std::string& path, DWORD error);
// Fault: |path| is there, but asking for its short form fails (the file
// removed in between, its drive gone).
void FailShortPath(const std::string& path);
// Fault: the short form of |path| becomes |changed| right after the first
// GetShortPathNameA call for it (a folder renamed in between, say).
void ChangeShortPathAfterCall(const std::string& path,
                              const std::string& changed);

// The ANSI code page whose lead bytes IsDBCSLeadByte knows: 932, 936, 949
// or 950, double-byte; anything else is single-byte. 1252 after a reset.
void SetCodePage(UINT code_page);

// Clipboard: each format's data block, exactly as placed.
void PutOnClipboard(UINT format, const std::string& data);
std::map<UINT, std::string> ClipboardData();
// Fault: the |nth| opening of the clipboard (from 1) fails with |error|.
void FailClipboardOpen(int nth, DWORD error);
// Fault: placing data on the clipboard fails with |error|.
void FailClipboardSet(DWORD error);

}  // namespace host
}  // namespace tornquil

#endif  // TORNQUIL_PLATFORM_HOST_WORLD_H_
