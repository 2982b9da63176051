// In-memory clipboard: one data block per format. A failing step ends the
// run through EndRun, as the Windows backend does.
#include <map>

#include "platform/failure_report.h"
#include "platform/host_world.h"

namespace tornquil {

namespace {

struct Clipboard {
  std::map<UINT, std::string> data;
  int opens = 0;
  int failing_open = 0;
  DWORD open_error = 0;
  DWORD set_error = 0;
};

Clipboard& clipboard() {
  static Clipboard instance;
  return instance;
}

[[noreturn]] void FailRun(const char* what, DWORD error) {
  EndRun(FailureReport(what, error).c_str());
}

void OpenClipboard() {
  Clipboard& c = clipboard();
  if (++c.opens == c.failing_open)
    FailRun("open the clipboard", c.open_error);
}

}  // namespace

void ClipboardClear() {
  OpenClipboard();
  clipboard().data.clear();
}

void ClipboardSetText(const char* text, UINT format) {
  OpenClipboard();
  Clipboard& c = clipboard();
  c.data.clear();
  if (c.set_error != 0)
    FailRun("put the text on the clipboard", c.set_error);
  c.data[format] = std::string(text) + '\0';
}

namespace host {

void ResetClipboard() { clipboard() = Clipboard(); }

void PutOnClipboard(UINT format, const std::string& data) {
  clipboard().data[format] = data;
}

std::map<UINT, std::string> ClipboardData() { return clipboard().data; }

void FailClipboardOpen(int nth, DWORD error) {
  clipboard().failing_open = nth;
  clipboard().open_error = error;
}

void FailClipboardSet(DWORD error) { clipboard().set_error = error; }

}  // namespace host
}  // namespace tornquil
