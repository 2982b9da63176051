// The clipboard: what the line replaces, another program holding it or
// taking it again and again, each step made to fail, and what the line
// looks like to programs that read Unicode.
#include "harness.h"

#include <cstdio>
#include <string>
#include <vector>

namespace e2e {

void cases::earlier_content_gone() {
  const UINT marker = RegisterClipboardFormatA("tornquil e2e marker");
  PutOnClipboard(marker, "earlier");
  const std::string folder = ReaderFolder("earlier content");
  SetUserFolder(folder);
  CheckRanClean(RunTornquil());
  CheckLine(kHead + ShortOf(folder + "\\AcroRd32.exe"));
}

void cases::clipboard_held_by_another() {
  const UINT marker = RegisterClipboardFormatA("tornquil e2e marker");
  PutOnClipboard(marker, "earlier");
  SetUserFolder(ReaderFolder("held"));
  Child holder = StartCompanion("--hold", "held");
  const Outcome run = RunTornquil();
  StopCompanion(holder);
  CheckFailedRun(run, "tornquil: cannot open the clipboard (Windows error ");
  const ClipboardView view = ViewClipboard();
  CheckEqual(view.text, "", "CF_TEXT after the failed run");
  Check(view.formats == std::vector<UINT>{marker},
        "earlier content left as it was");
}

// Runs while a companion takes and leaves the clipboard every few
// milliseconds, a hundred or as many as two minutes allow on a loaded
// machine. Each run either writes the whole line or fails cleanly, and
// some write it: a companion that held the clipboard for good would show
// nothing.
void cases::contention() {
  const std::string folder = ReaderFolder("contention");
  SetUserFolder(folder);
  const std::string line = kHead + ShortOf(folder + "\\AcroRd32.exe");
  Child companion = StartCompanion("--cycle", "cycling");
  const DWORD began = GetTickCount();
  int runs = 0, wrote = 0, left_empty = 0, left_earlier = 0;
  DWORD slowest = 0;
  while (runs < 100 && GetTickCount() - began < 120000) {
    Context run("run " + std::to_string(++runs));
    const std::string earlier = "earlier content " + std::to_string(runs);
    PutOnClipboard(CF_TEXT, Sz(earlier));
    const DWORD start = GetTickCount();
    const Outcome outcome = RunTornquil();
    const DWORD took = GetTickCount() - start;
    slowest = took > slowest ? took : slowest;
    Check(took < 10000, "took " + std::to_string(took) + " ms");
    const ClipboardView view = ViewClipboard();
    for (UINT format : view.formats)
      Check(DerivedFromText(format),
            "format " + std::to_string(format) + " present");
    if (outcome.exit_code == 0) {
      CheckEqual(outcome.output + outcome.error, "", "output");
      CheckEqual(view.text, line + '\0', "line");
      ++wrote;
      continue;
    }
    CheckFailedRun(outcome, "tornquil: cannot ");
    if (view.formats.empty())
      ++left_empty;
    else if (view.text == Sz(earlier))
      ++left_earlier;
    else
      Check(false, "failed and left " + Printable(view.text));
  }
  const Outcome cycled = StopCompanion(companion);
  Check(runs >= 10, std::to_string(runs) + " runs in two minutes");
  Check(wrote > 0, "no run of " + std::to_string(runs) + " wrote the line");
  std::printf("figures: contention: %d runs; %d wrote the line, %d failed "
              "and left the clipboard empty, %d failed and left the earlier "
              "content; slowest run %lu ms; the companion %s",
              runs, wrote, left_empty, left_earlier,
              static_cast<unsigned long>(slowest), cycled.output.c_str());
}

// The clipboard backend refusing to go on when the system refuses the data
// (format 0 here): the report names the step, and no line is left behind.
void cases::clipboard_refusal_ends_the_run() {
  PutOnClipboard(CF_TEXT, Sz("earlier"));
  const Outcome outcome = RunRuntimeCheck("clipboard");
  CheckFailedRun(outcome, "tornquil: cannot put the text on the clipboard "
                          "(Windows error ");
  const ClipboardView view = ViewClipboard();
  Check(view.formats.empty(), "the clipboard left empty, with " +
                                  std::to_string(view.formats.size()) +
                                  " formats");
}

// A line beyond ASCII (short names keep letters such as U+00DC on Windows,
// though Wine's never do, hence the line of runtime_check) where the input
// language is Japanese and the ANSI code page 1252: Unicode programs must
// read it in the code page it was written in, not in the input language's.
void cases::input_language_japanese() {
  PutOnClipboard(CF_TEXT, Sz("earlier"));
  CheckRanClean(RunRuntimeCheck("text"));
  const ClipboardView view = ViewClipboard();
  CheckEqual(view.text, Sz("tornquil = C:\\\xDC"), "CF_TEXT block");
  char last[16];
  std::snprintf(last, sizeof last, "U+%04X",
                view.unicode.empty() ? 0u : unsigned{view.unicode.back()});
  Check(view.unicode == L"tornquil = C:\\\u00DC",
        std::string("CF_UNICODETEXT ends in U+00DC, got ") + last);
  Check(view.locale == GetSystemDefaultLCID(),
        "CF_LOCALE " + std::to_string(view.locale) + ", the system's locale");
}

// Each step of clearing the clipboard and putting the line on it, made to
// fail in the real backend: the report names that step and the system's
// error code, and the clipboard holds what it held before (the clearing
// had not begun), nothing, or, when only the closing after the writing
// failed, the whole line.
void cases::clipboard_step_failures() {
  enum Left { kEarlier, kNothing, kLine };
  const struct {
    const char* step;
    const char* report;
    Left left;
  } steps[] = {
      {"open", "cannot open the clipboard (Windows error 5)", kEarlier},
      {"empty", "cannot empty the clipboard (Windows error 1418)", kEarlier},
      {"close", "cannot close the clipboard (Windows error 1400)", kNothing},
      {"memory", "cannot get memory for the clipboard text (Windows error 8)",
       kNothing},
      {"locale",
       "cannot put the text's locale on the clipboard (Windows error 87)",
       kNothing},
      {"text", "cannot put the text on the clipboard (Windows error 6)",
       kNothing},
      {"last_close", "cannot close the clipboard (Windows error 1400)",
       kLine},
  };
  for (const auto& s : steps) {
    PutOnClipboard(CF_TEXT, Sz("earlier"));
    const Outcome outcome = RunRuntimeCheck((std::string("fail ") + s.step).c_str());
    Context failing(std::string(s.step) + " failing");
    Check(outcome.exit_code == 1,
          "exit status " + std::to_string(outcome.exit_code));
    CheckEqual(outcome.error, std::string("tornquil: ") + s.report + "\n",
               "report");
    CheckEqual(outcome.output, "", "standard output");
    const ClipboardView view = ViewClipboard();
    if (s.left == kEarlier)
      CheckEqual(view.text, Sz("earlier"), "the earlier text");
    else if (s.left == kLine)
      CheckEqual(view.text, Sz("tornquil = C:\\x"), "the line");
    else
      Check(view.formats.empty(), "the clipboard left empty, with " +
                                      std::to_string(view.formats.size()) +
                                      " formats");
  }
}

// What Wine would accept but Windows 95 does not, seen from the process that
// placed the line: its own top-level window owns the clipboard, the memory is
// movable, shared and handed over unlocked; and what another program put
// there between the clearing and the writing is gone.
void cases::clipboard_owner_and_memory() {
  const Outcome outcome = RunRuntimeCheck("placed");
  Check(outcome.exit_code == 0, "exit status " +
                                    std::to_string(outcome.exit_code));
  CheckEqual(outcome.output, "runtime_check placed: passed\n", "placed");
}

}  // namespace e2e
