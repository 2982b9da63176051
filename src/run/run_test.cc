#include "run/run.h"

#include <map>

#include <gtest/gtest.h>

#include "platform/host_world.h"

namespace tornquil {
namespace {

const char kUserKey[] = "Software\\Adobe\\Acrobat Reader\\4.0\\InstallPath";
const char kReader[] = "C:\\Program Files\\Adobe\\Acrobat 4.0\\Reader\\AcroRd32.exe";
const char kShortReader[] = "C:\\PROGRA~1\\ADOBE\\ACROBA~1.0\\READER\\ACRORD32.EXE";

typedef std::map<UINT, std::string> Clipboard;

// The clipboard after a run: the line in CF_TEXT with its one terminator.
Clipboard Holding(const std::string& line) {
  return {{CF_TEXT, line + '\0'}};
}

class RunTest : public testing::Test {
 protected:
  void SetUp() override { host::ResetWorld(); }

  void InstallReader() {
    host::SetValue(HKEY_CURRENT_USER, kUserKey, "", REG_SZ,
                   std::string("C:\\Program Files\\Adobe\\Acrobat 4.0\\Reader") +
                       '\0');
    host::AddFile(kReader, kShortReader);
  }
};

TEST_F(RunTest, FoundLeavesTheHeadAndTheShortPath) {
  InstallReader();
  Main();
  EXPECT_EQ(host::ClipboardData(),
            Holding(std::string("tornquil = ") + kShortReader));
}

TEST_F(RunTest, NotFoundLeavesTheHeadAlone) {
  Main();
  EXPECT_EQ(host::ClipboardData(), Holding("tornquil = "));
}

TEST_F(RunTest, EarlierContentOfAnyFormatIsGone) {
  host::PutOnClipboard(CF_TEXT, std::string("old text\0", 9));
  host::PutOnClipboard(host::CF_BITMAP, "bitmap bits");
  host::PutOnClipboard(host::CF_UNICODETEXT, std::string("o\0l\0d\0\0\0", 8));
  InstallReader();
  Main();
  EXPECT_EQ(host::ClipboardData(),
            Holding(std::string("tornquil = ") + kShortReader));
}

TEST_F(RunTest, SecondRunLeavesTheSameLine) {
  InstallReader();
  Main();
  const Clipboard first = host::ClipboardData();
  Main();
  EXPECT_EQ(host::ClipboardData(), first);
}

TEST_F(RunTest, ShortPathFailingLeavesTheHeadAlone) {
  // Located, then gone before it could be shortened.
  InstallReader();
  host::FailShortPath(kReader);
  ASSERT_TRUE(FileExists(kReader));
  Main();
  EXPECT_EQ(host::ClipboardData(), Holding("tornquil = "));
}

TEST_F(RunTest, ShortPathOfAnyLengthComesWhole) {
  // 1023 bytes and its terminator just fill the 1024-byte buffer; longer
  // forms need a second call with the size the first one asked for.
  for (std::size_t length : {1u, 1023u, 1024u, 1500u, 40000u}) {
    SCOPED_TRACE(length);
    const std::string short_form = "C:\\" + std::string(length - 1, 'S');
    host::AddFile("C:\\long", short_form);
    EXPECT_EQ(ToShortPath("C:\\long"), short_form);
  }
  EXPECT_EQ(ToShortPath(""), "");
  EXPECT_EQ(ToShortPath("C:\\absent"), "");
}

TEST_F(RunTest, ShortPathChangingBetweenTheTwoCalls) {
  // The second call decides: a form that shrank comes as it now is, one
  // that grew past the size asked for gives nothing rather than a buffer
  // of blanks.
  const std::string first = "C:\\" + std::string(1499, 'S');
  const struct {
    const char* name;
    std::size_t length;
    bool whole;
  } cases[] = {{"shrunk", 1200, true}, {"grown", 2000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string changed = "C:\\" + std::string(c.length - 3, 'T');
    host::AddFile("C:\\long", first);
    host::ChangeShortPathAfterCall("C:\\long", changed);
    EXPECT_EQ(ToShortPath("C:\\long"), c.whole ? changed : "");
  }
}

struct ClipboardFault {
  const char* name;
  int failing_open;
  DWORD set_error;
  const char* report;
};

TEST_F(RunTest, ClipboardFailureEndsTheRunWithStatus1AndAReport) {
  const ClipboardFault faults[] = {
      {"held while emptying", 1, 0,
       "^tornquil: cannot open the clipboard \\(Windows error 5\\)\n$"},
      {"held while writing", 2, 0,
       "^tornquil: cannot open the clipboard \\(Windows error 5\\)\n$"},
      {"refusing the data", 0, 1418,
       "^tornquil: cannot put the text on the clipboard \\(Windows error "
       "1418\\)\n$"},
  };
  for (const ClipboardFault& f : faults) {
    SCOPED_TRACE(f.name);
    host::ResetWorld();
    InstallReader();
    host::FailClipboardOpen(f.failing_open, 5);
    host::FailClipboardSet(f.set_error);
    EXPECT_EXIT(Main(), testing::ExitedWithCode(1), f.report);
  }
}

}  // namespace
}  // namespace tornquil
