#include "lookup/locate_reader.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host_world.h"

namespace tornquil {
namespace {

const char kUserKey[] = "Software\\Adobe\\Acrobat Reader\\4.0\\InstallPath";
const char kMachineKey[] =
    "SOFTWARE\\Classes\\Software\\Adobe\\AcrobatReader\\InstallPath";

struct Stored {
  DWORD type;
  std::string bytes;
};

Stored Sz(const std::string& text) { return {REG_SZ, text + '\0'}; }

Stored Dword(std::int32_t number) {
  return {REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)};
}

struct LocateCase {
  const char* name;
  std::optional<Stored> user;
  std::optional<Stored> machine;
  std::vector<std::string> files;
  std::vector<std::string> directories;
  std::string expected;
};

void Arrange(const LocateCase& c) {
  host::ResetWorld();
  if (c.user)
    host::SetValue(HKEY_CURRENT_USER, kUserKey, "", c.user->type,
                   c.user->bytes);
  if (c.machine)
    host::SetValue(HKEY_LOCAL_MACHINE, kMachineKey, "", c.machine->type,
                   c.machine->bytes);
  for (const std::string& file : c.files)
    host::AddFile(file, file);
  for (const std::string& directory : c.directories)
    host::AddDirectory(directory, directory);
}

TEST(LocateReader, OrderSeparatorsBlanksAndKinds) {
  const LocateCase cases[] = {
      {"found per user", Sz("C:\\Reader"), Sz("D:\\Machine"),
       {"C:\\Reader\\AcroRd32.exe", "D:\\Machine\\AcroRd32.exe"}, {},
       "C:\\Reader\\AcroRd32.exe"},
      {"per-user folder without the file: machine-wide decides",
       Sz("C:\\Empty"), Sz("D:\\Machine"), {"D:\\Machine\\AcroRd32.exe"}, {},
       "D:\\Machine\\AcroRd32.exe"},
      {"per-user folder ending in a separator gets a second one",
       Sz("C:\\Reader\\"), std::nullopt, {"C:\\Reader\\\\AcroRd32.exe"}, {},
       "C:\\Reader\\\\AcroRd32.exe"},
      {"machine-wide folder without a separator", std::nullopt,
       Sz("D:\\Machine"), {"D:\\Machine\\AcroRd32.exe"}, {},
       "D:\\Machine\\AcroRd32.exe"},
      {"machine-wide folder with a separator", std::nullopt,
       Sz("D:\\Machine\\"), {"D:\\Machine\\AcroRd32.exe"}, {},
       "D:\\Machine\\AcroRd32.exe"},
      {"blanks around the folder are dropped", Sz("  C:\\Reader  "),
       std::nullopt, {"C:\\Reader\\AcroRd32.exe"}, {},
       "C:\\Reader\\AcroRd32.exe"},
      // A folder that counts as none is not tried: the decoys are where
      // an empty or blank folder would send the search, the root of the
      // current drive among them.
      {"blanks only count as no folder", Sz("   "), Sz("D:\\Machine"),
       {"D:\\Machine\\AcroRd32.exe", "   \\AcroRd32.exe", "\\AcroRd32.exe"},
       {}, "D:\\Machine\\AcroRd32.exe"},
      {"an empty per-user folder counts as none", Sz(""), Sz("D:\\Machine"),
       {"D:\\Machine\\AcroRd32.exe", "\\AcroRd32.exe"}, {},
       "D:\\Machine\\AcroRd32.exe"},
      {"an empty machine-wide folder counts as none", Sz("C:\\Empty"),
       Sz(""), {"\\AcroRd32.exe", "AcroRd32.exe"}, {}, ""},
      {"a blank machine-wide folder counts as none", std::nullopt,
       Sz("  "), {"\\AcroRd32.exe", "  \\AcroRd32.exe"}, {}, ""},
      {"a tab is not a blank", Sz("\tC:\\Reader"), std::nullopt,
       {"\tC:\\Reader\\AcroRd32.exe"}, {}, "\tC:\\Reader\\AcroRd32.exe"},
      {"integer gives a relative folder of its digits", Dword(42),
       std::nullopt, {"42\\AcroRd32.exe"}, {}, "42\\AcroRd32.exe"},
      {"negative integer", std::nullopt, Dword(-5), {"-5\\AcroRd32.exe"}, {},
       "-5\\AcroRd32.exe"},
      {"a directory bearing the file's name is no file", Sz("C:\\Reader"),
       Sz("D:\\Machine"), {},
       {"C:\\Reader\\AcroRd32.exe", "D:\\Machine\\AcroRd32.exe"}, ""},
      {"expandable string is not read", {{host::REG_EXPAND_SZ,
                                          std::string("C:\\Reader\0", 10)}},
       std::nullopt, {"C:\\Reader\\AcroRd32.exe"}, {}, ""},
      {"nothing registered", std::nullopt, std::nullopt,
       {"C:\\Reader\\AcroRd32.exe", "\\AcroRd32.exe", "AcroRd32.exe"}, {},
       ""},
      {"both registered, neither holds the file", Sz("C:\\Reader"),
       Sz("D:\\Machine"), {}, {}, ""},
  };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange(c);
    EXPECT_EQ(LocateReader(), c.expected);
    EXPECT_EQ(host::OpenKeyCount(), 0);
  }
}

// Whether a folder ends in a separator is a question about its last
// character, which in a double-byte code page may be two bytes ending in
// 0x5C. "\x95\x5C" is one character in 932, two in 1252.
TEST(LocateReader, SeparatorIsTheLastCharacterNotTheLastByte) {
  struct CodePageCase {
    UINT code_page;
    const char* name;
    bool per_user;
    std::string folder;
    std::string expected;
  };
  const CodePageCase cases[] = {
      {932, "ends in a character whose second byte is 0x5C", false,
       "D:\\\x95\x5C", "D:\\\x95\x5C\\AcroRd32.exe"},
      {932, "ends in that character and a separator", false,
       "D:\\\x95\x5C\\", "D:\\\x95\x5C\\AcroRd32.exe"},
      {932, "ends in another double-byte character", false,
       "D:\\\x82\xA0", "D:\\\x82\xA0\\AcroRd32.exe"},
      {932, "separator after a character whose second byte is a lead byte",
       false, "D:\\\x81\x81\\", "D:\\\x81\x81\\AcroRd32.exe"},
      {932, "single-byte katakana, then a separator", false, "D:\\\xB1\\",
       "D:\\\xB1\\AcroRd32.exe"},
      {932, "a lead byte cut off at the end", false, "D:\\\x95",
       "D:\\\x95\\AcroRd32.exe"},
      {932, "per-user folder: always its own separator", true,
       "D:\\\x95\x5C", "D:\\\x95\x5C\\AcroRd32.exe"},
      {936, "ends in a character whose second byte is 0x5C", false,
       "D:\\\x81\x5C", "D:\\\x81\x5C\\AcroRd32.exe"},
      {950, "ends in a character whose second byte is 0x5C", false,
       "D:\\\xA5\x5C", "D:\\\xA5\x5C\\AcroRd32.exe"},
      {1252, "the same bytes end in a separator", false, "D:\\\x95\x5C",
       "D:\\\x95\\AcroRd32.exe"},
      {1252, "plain folder", false, "D:\\Machine",
       "D:\\Machine\\AcroRd32.exe"},
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.code_page) + ": " + c.name);
    Arrange({"", c.per_user ? std::optional<Stored>(Sz(c.folder)) : std::nullopt,
             c.per_user ? std::nullopt : std::optional<Stored>(Sz(c.folder)),
             {c.expected}, {}, ""});
    host::SetCodePage(c.code_page);
    EXPECT_EQ(LocateReader(), c.expected);
  }
}

TEST(LocateReader, FoundPerUserLeavesTheMachineKeyUnread) {
  Arrange({"", Sz("C:\\Reader"), Sz("D:\\Machine"),
           {"C:\\Reader\\AcroRd32.exe", "D:\\Machine\\AcroRd32.exe"}, {}, ""});
  EXPECT_EQ(LocateReader(), "C:\\Reader\\AcroRd32.exe");
  EXPECT_EQ(host::OpenedKeys(HKEY_CURRENT_USER),
            std::vector<std::string>{kUserKey});
  EXPECT_TRUE(host::OpenedKeys(HKEY_LOCAL_MACHINE).empty());
}

TEST(LocateReader, FileSearchErrorCountsAsNotFound) {
  // A drive that is not ready must not pass for a found reader.
  Arrange({"", Sz("A:\\Reader"), Sz("D:\\Machine"),
           {"D:\\Machine\\AcroRd32.exe"}, {}, ""});
  host::FailFileSearch("A:\\Reader\\AcroRd32.exe", 21 /* not ready */);
  EXPECT_EQ(LocateReader(), "D:\\Machine\\AcroRd32.exe");
}

TEST(LocateReader, ReadOnlyMachineKeyIsRead) {
  Arrange({"", std::nullopt, Sz("D:\\Machine"),
           {"D:\\Machine\\AcroRd32.exe"}, {}, ""});
  host::AddKey(HKEY_LOCAL_MACHINE, kMachineKey, KEY_READ);
  EXPECT_EQ(LocateReader(), "D:\\Machine\\AcroRd32.exe");
  EXPECT_EQ(host::OpenedKeys(HKEY_LOCAL_MACHINE),
            std::vector<std::string>{kMachineKey});
}

}  // namespace
}  // namespace tornquil
