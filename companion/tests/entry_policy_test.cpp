// Tables of entry names, attributes, name sets and file lists against the extractor's
// rules.
#include "entry_policy.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qorx::policy {
namespace {

// Names each instance of a table after its label.
struct ByLabel {
  // A template, so that one functor serves each case type that has a label. GoogleTest makes the
  // result part of the test's name, so labels must be unique within a table and hold only letters,
  // digits and underscores.
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& p) const {
    return p.param.label;
  }
};

// ---- entry names ----------------------------------------------------------------------

struct NameCase {
  const char* label;
  std::string name;
  // Selects the rule set handed to ParseEntryName: "ab:c" and "a|b" pass without the Windows rules
  // and are refused as kWindowsName with them.
  bool windowsNames;
  // The exact reason is compared, so for a name that breaks two rules the table also fixes which
  // one is reported: "/" is absolute rather than empty, "..\b.bxt" a backslash rather than a dot
  // component, and "C:/x" under the Windows rules a drive letter rather than a Windows name.
  NameVerdict verdict;
  // The name in its normal form: a leading "./" and the slash that marks a folder are gone, so
  // "./a/" gives "a" with isFolder true.
  std::string joined;  // when kOk
  bool isFolder;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// TEST_P needs a fixture that carries the parameter type. It holds no state, so the cases do not
// depend on each other or on their order.
class EntryNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EntryNameTest, Verdict) {
  const NameCase& c = GetParam();
  EntryName parsed;
  // ASSERT ends the case on a wrong verdict, so the parsed name is looked at only when the parser
  // accepted it as expected. After an expected refusal its content is left unchecked.
  ASSERT_EQ(ParseEntryName(c.name, NamePolicy{c.windowsNames}, parsed), c.verdict);
  if (c.verdict == NameVerdict::kOk) {
    EXPECT_EQ(parsed.Joined(), c.joined);
    EXPECT_EQ(parsed.isFolder, c.isFolder);
  }
}

// The rule set is written into each case and not taken from the build's platform, so both sets are
// tested wherever the tests run. The archive stem table uses the same two constants.
constexpr bool kPosix = false;
constexpr bool kWindows = true;

// Many rows come in pairs around a limit. A drive needs a letter, so "c:x.bxt" is refused and
// "1:/x" passes. Only one leading "./" is dropped: "./a" becomes "a", but "././a" still starts
// with a dot component. Windows device names are compared without case and up to the first dot,
// spaces before it ignored: "sub/nul.tar.gz" and "aux .txt" are refused, while "com10", "console"
// and "icon.bxt" merely contain such a name. The overlong form of a slash, C0 AF, must fail as
// UTF-8 so that it cannot pass for a separator.
INSTANTIATE_TEST_SUITE_P(
    Names, EntryNameTest,
    ::testing::Values(
        NameCase{"plain", "m.bxt", kPosix, NameVerdict::kOk, "m.bxt", false},
        NameCase{"nested", "a/b/c.x_t", kPosix, NameVerdict::kOk, "a/b/c.x_t", false},
        NameCase{"folder", "a/b/", kPosix, NameVerdict::kOk, "a/b", true},
        NameCase{"three_dots", "...", kPosix, NameVerdict::kOk, "...", false},
        NameCase{"dot_inside", "a/.hidden/b..c", kPosix, NameVerdict::kOk, "a/.hidden/b..c", false},
        NameCase{"digit_colon", "1:/x", kPosix, NameVerdict::kOk, "1:/x", false},
        NameCase{"colon_posix", "ab:c", kPosix, NameVerdict::kOk, "ab:c", false},
        NameCase{"device_name_posix", "con.txt", kPosix, NameVerdict::kOk, "con.txt", false},
        NameCase{"utf8", "\xC3\xB1/\xE6\xA8\xA1\xE5\x9E\x8B.bxt", kPosix, NameVerdict::kOk,
                 "\xC3\xB1/\xE6\xA8\xA1\xE5\x9E\x8B.bxt", false},
        NameCase{"empty", "", kPosix, NameVerdict::kEmptyComponent, "", false},
        NameCase{"root", "/", kPosix, NameVerdict::kAbsolutePath, "", false},
        NameCase{"absolute", "/etc/passwd", kPosix, NameVerdict::kAbsolutePath, "", false},
        NameCase{"drive", "C:/x.bxt", kPosix, NameVerdict::kDriveLetter, "", false},
        NameCase{"drive_relative", "c:x.bxt", kPosix, NameVerdict::kDriveLetter, "", false},
        NameCase{"backslash", "a\\b.bxt", kPosix, NameVerdict::kBackslash, "", false},
        NameCase{"backslash_parent", "..\\b.bxt", kPosix, NameVerdict::kBackslash, "", false},
        NameCase{"parent", "..", kPosix, NameVerdict::kDotComponent, "", false},
        NameCase{"parent_first", "../x", kPosix, NameVerdict::kDotComponent, "", false},
        NameCase{"parent_inside", "a/../b", kPosix, NameVerdict::kDotComponent, "", false},
        NameCase{"parent_folder", "a/../", kPosix, NameVerdict::kDotComponent, "", false},
        // One leading "./" is dropped and the rest checked as any name.
        NameCase{"dot_first_dropped", "./a", kPosix, NameVerdict::kOk, "a", false},
        NameCase{"dot_first_nested", "./a/b.x_t", kPosix, NameVerdict::kOk, "a/b.x_t", false},
        NameCase{"dot_first_folder", "./a/", kPosix, NameVerdict::kOk, "a", true},
        NameCase{"dot_first_hidden", "./.a", kPosix, NameVerdict::kOk, ".a", false},
        NameCase{"dot_first_windows", "./a.bxt", kWindows, NameVerdict::kOk, "a.bxt", false},
        NameCase{"dot_first_alone", "./", kPosix, NameVerdict::kDotComponent, "", false},
        NameCase{"dot_alone", ".", kPosix, NameVerdict::kDotComponent, "", false},
        NameCase{"dot_first_twice", "././a", kPosix, NameVerdict::kDotComponent, "", false},
        NameCase{"dot_first_then_parent", "./../a", kPosix, NameVerdict::kDotComponent, "", false},
        NameCase{"dot_inside_component", "a/./b", kPosix, NameVerdict::kDotComponent, "", false},
        NameCase{"dot_first_then_absolute", ".//etc/a", kPosix, NameVerdict::kAbsolutePath, "", false},
        NameCase{"dot_first_then_drive", "./C:/a", kPosix, NameVerdict::kDriveLetter, "", false},
        NameCase{"dot_first_then_empty", "./a//b", kPosix, NameVerdict::kEmptyComponent, "", false},
        NameCase{"dot_first_then_windows_name", "./con.txt", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"dot_last", "a/.", kPosix, NameVerdict::kDotComponent, "", false},
        NameCase{"double_slash", "a//b", kPosix, NameVerdict::kEmptyComponent, "", false},
        NameCase{"double_slash_end", "a/b//", kPosix, NameVerdict::kEmptyComponent, "", false},
        NameCase{"newline", "a\nb", kPosix, NameVerdict::kControlCharacter, "", false},
        NameCase{"tab", "\t", kPosix, NameVerdict::kControlCharacter, "", false},
        NameCase{"delete", "a\x7F", kPosix, NameVerdict::kControlCharacter, "", false},
        NameCase{"stray_byte", "a\xFF.bxt", kPosix, NameVerdict::kInvalidUtf8, "", false},
        NameCase{"overlong_slash", "a\xC0\xAF..", kPosix, NameVerdict::kInvalidUtf8, "", false},
        NameCase{"surrogate", "\xED\xA0\x80", kPosix, NameVerdict::kInvalidUtf8, "", false},
        NameCase{"astral", "\xF0\x9F\x92\x80.bxt", kPosix, NameVerdict::kOk, "\xF0\x9F\x92\x80.bxt", false},
        NameCase{"astral_windows", "d/\xF0\x9F\x92\x80.bxt", kWindows, NameVerdict::kOk, "d/\xF0\x9F\x92\x80.bxt",
                 false},
        NameCase{"above_unicode", "\xF4\x90\x80\x80", kPosix, NameVerdict::kInvalidUtf8, "", false},
        NameCase{"truncated_sequence", "a\xE6\xA8", kPosix, NameVerdict::kInvalidUtf8, "", false},
        NameCase{"win_plain", "a/b.bxt", kWindows, NameVerdict::kOk, "a/b.bxt", false},
        NameCase{"win_com10", "com10", kWindows, NameVerdict::kOk, "com10", false},
        NameCase{"win_console", "console", kWindows, NameVerdict::kOk, "console", false},
        NameCase{"win_colon", "ab:c", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_con", "CON", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_con_ext", "d/con.txt", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_aux_space", "aux .txt", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_com1", "Com1.bxt", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_lpt9", "lpt9", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_nul_folder", "nul/", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_trailing_dot", "a./b", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_trailing_space", "b ", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_question", "a?b", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_drive", "C:/x", kWindows, NameVerdict::kDriveLetter, "", false},
        NameCase{"win_drive_relative", "c:x.bxt", kWindows, NameVerdict::kDriveLetter, "", false},
        NameCase{"win_backslash", "a\\b.bxt", kWindows, NameVerdict::kBackslash, "", false},
        NameCase{"win_stream", "m.bxt:evil", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_stream_type", "m.bxt::$DATA", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_stream_on_folder", "data:s/m.bxt", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_prn_upper_ext", "PRN.TXT", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_nul_two_ext", "sub/nul.tar.gz", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_com9_folder", "Com9/m.bxt", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_lpt1_mixed", "lPt1.x_t", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_com_superscript_1", "COM\xC2\xB9", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_lpt_superscript_3", "lpt\xC2\xB3.txt", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_com_superscript_4_allowed", "com\xE2\x81\xB4", kWindows, NameVerdict::kOk, "com\xE2\x81\xB4",
                 false},
        NameCase{"win_conin", "CONIN$", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_conout_ext", "conout$.txt", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_con_prefix_allowed", "conx.bxt", kWindows, NameVerdict::kOk, "conx.bxt", false},
        NameCase{"win_reserved_inside_allowed", "icon.bxt", kWindows, NameVerdict::kOk, "icon.bxt", false},
        NameCase{"win_com_alone_allowed", "com", kWindows, NameVerdict::kOk, "com", false},
        NameCase{"win_three_dots", "...", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_folder_trailing_space", "d /m.bxt", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_leading_space_allowed", " m.bxt", kWindows, NameVerdict::kOk, " m.bxt", false},
        NameCase{"win_less", "a<b", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_greater", "a>b", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_quote", "a\"b", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_pipe", "a|b", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"win_star", "*.bxt", kWindows, NameVerdict::kWindowsName, "", false},
        NameCase{"pipe_posix", "a|b", kPosix, NameVerdict::kOk, "a|b", false},
        NameCase{"trailing_dot_posix", "a.", kPosix, NameVerdict::kOk, "a.", false}),
    ByLabel());

// ---- entry types ----------------------------------------------------------------------

struct AttributeCase {
  const char* label;
  // Decides how the attributes are read: the same high bits mean a link for the Unix and OS X
  // hosts and nothing for kDos.
  std::uint8_t host;
  // The Unix mode sits in the upper 16 bits, hence the shifts in the table; the lower half holds
  // DOS bits. The link mode 0120777 is 0xA1FF, so the field is 0xA1FF0000, which needs the
  // unsigned suffix because it does not fit a signed 32-bit int.
  std::uint32_t attributes;
  EntryKind kind;
};

void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.label; }

class AttributeTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeTest, Kind) {
  const AttributeCase& c = GetParam();
  // Folders and plain files both count as kOrdinary here; whether an entry is a folder comes from
  // the closing slash of its name, as the name table shows.
  EXPECT_EQ(ClassifyExternalAttributes(c.host, c.attributes), c.kind);
}

constexpr std::uint8_t kDos = 0;

// The verdict hangs on the file type bits, 0170000 of the mode, and not on permissions: 0104777
// has setuid and full access and is still ordinary. A mode without type bits is ordinary too, but
// a type that is set and not known, such as 0030000, counts as special rather than being let
// through.
INSTANTIATE_TEST_SUITE_P(
    Attributes, AttributeTest,
    ::testing::Values(AttributeCase{"regular", kHostUnix, 0100644U << 16, EntryKind::kOrdinary},
                      AttributeCase{"setuid_regular", kHostUnix, 0104777U << 16, EntryKind::kOrdinary},
                      AttributeCase{"folder", kHostUnix, 040755U << 16, EntryKind::kOrdinary},
                      AttributeCase{"no_type_bits", kHostUnix, 0644U << 16, EntryKind::kOrdinary},
                      AttributeCase{"dos_bits_only", kHostUnix, 0x10, EntryKind::kOrdinary},
                      AttributeCase{"symlink", kHostUnix, 0120777U << 16, EntryKind::kLink},
                      AttributeCase{"symlink_osx", kHostOsX, 0120755U << 16, EntryKind::kLink},
                      AttributeCase{"char_device", kHostUnix, 0020644U << 16, EntryKind::kSpecial},
                      AttributeCase{"block_device", kHostUnix, 0060644U << 16, EntryKind::kSpecial},
                      AttributeCase{"fifo", kHostUnix, 0010644U << 16, EntryKind::kSpecial},
                      AttributeCase{"socket", kHostUnix, 0140755U << 16, EntryKind::kSpecial},
                      AttributeCase{"unknown_type", kHostUnix, 0030644U << 16, EntryKind::kSpecial},
                      AttributeCase{"dos_host_ignores_high_bits", kDos, 0120777U << 16, EntryKind::kOrdinary}),
    ByLabel());

struct ExtraCase {
  const char* label;
  std::uint16_t id;
  // The content of the field alone, without the id and length that stand before it in an archive;
  // its size takes part in the verdict.
  std::vector<std::uint8_t> data;
  EntryKind kind;
};

void PrintTo(const ExtraCase& c, std::ostream* os) { *os << c.label; }

class ExtraFieldTest : public ::testing::TestWithParam<ExtraCase> {};

TEST_P(ExtraFieldTest, Kind) {
  const ExtraCase& c = GetParam();
  EXPECT_EQ(ClassifyExtraField(c.id, c.data.data(), c.data.size()), c.kind);
}

// ASi Unix field: crc(4) mode(2) size-or-device(4) uid(2) gid(2) [link target].
std::vector<std::uint8_t> Asi(std::uint32_t mode, const std::string& target) {
  // The fixed part is 4 + 2 + 4 + 2 + 2 = 14 bytes, with the mode low byte first: 0120777 is
  // 0xA1FF and is stored as FF A1. The checksum stays zero, and the table expects the
  // classification to work all the same.
  std::vector<std::uint8_t> data{0, 0, 0, 0, static_cast<std::uint8_t>(mode & 0xFF),
                                 static_cast<std::uint8_t>(mode >> 8), 0, 0, 0, 0, 0, 0, 0, 0};
  // The target has no terminator; it is simply what follows the 14 fixed bytes, so an empty one
  // leaves the field at exactly that size.
  for (char c : target) data.push_back(static_cast<std::uint8_t>(c));
  return data;
}

// Either sign of a link is enough. The PKWARE field has 12 fixed bytes, so 12 are ordinary and a
// 13th is already a link target. In the ASi field a link mode without a target is a link, and so
// is a regular mode followed by one byte of target. A field of 3 bytes ends before its mode and
// counts as ordinary, as does one with another id, however long it is.
INSTANTIATE_TEST_SUITE_P(
    ExtraFields, ExtraFieldTest,
    ::testing::Values(ExtraCase{"pkware_times_only", kPkwareUnixExtraId, std::vector<std::uint8_t>(12),
                                EntryKind::kOrdinary},
                      ExtraCase{"pkware_link_target", kPkwareUnixExtraId, std::vector<std::uint8_t>(13),
                                EntryKind::kLink},
                      ExtraCase{"asi_regular", kAsiUnixExtraId, Asi(0100644, ""), EntryKind::kOrdinary},
                      ExtraCase{"asi_symlink_mode", kAsiUnixExtraId, Asi(0120777, ""), EntryKind::kLink},
                      ExtraCase{"asi_link_target", kAsiUnixExtraId, Asi(0100644, "x"), EntryKind::kLink},
                      ExtraCase{"asi_char_device", kAsiUnixExtraId, Asi(0020644, ""), EntryKind::kSpecial},
                      ExtraCase{"asi_too_short", kAsiUnixExtraId, std::vector<std::uint8_t>(3),
                                EntryKind::kOrdinary},
                      ExtraCase{"other_field", 0x5455, std::vector<std::uint8_t>(40), EntryKind::kOrdinary}),
    ByLabel());

// ---- name clashes ---------------------------------------------------------------------

struct ClashCase {
  const char* label;
  std::vector<std::string> names;  // added in order; all but the last must be accepted
  // The verdict on the last name only. Because the earlier ones must be accepted, a case proves
  // that it is the last name that meets the clash, and the order of the names matters.
  ClashVerdict last;
};

void PrintTo(const ClashCase& c, std::ostream* os) { *os << c.label; }

class NameSetTest : public ::testing::TestWithParam<ClashCase> {};

TEST_P(NameSetTest, LastAdd) {
  const ClashCase& c = GetParam();
  // A new set for each case, since it remembers the names it was given.
  NameSet set;
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    EntryName name;
    // The set takes parsed names, so a name the parser refuses would make the case meaningless and
    // ends it at once.
    ASSERT_EQ(ParseEntryName(c.names[i], NamePolicy{}, name), NameVerdict::kOk) << c.names[i];
    const ClashVerdict verdict = set.Add(name);
    // For {"x/a/b", "X/A"} the first pass has i + 1 = 1 and expects kOk; the second has i + 1 = 2,
    // the size, and expects the case's own verdict.
    EXPECT_EQ(verdict, i + 1 == c.names.size() ? c.last : ClashVerdict::kOk) << c.names[i];
  }
}

// A path also brings in its parent folders. After "a/b" the folder "a" is only implied, so one
// explicit "A/" is accepted, while "a/" given twice is a duplicate. A file cannot take the place
// of a folder that has children, or get children itself: both orders of "a" and "a/b" are
// kFileFolderClash. A file and an explicit folder of one name are a plain duplicate. Case is
// folded for ASCII only, so the two accented letters in the last row stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Clashes, NameSetTest,
    ::testing::Values(ClashCase{"distinct", {"a", "b", "c/d"}, ClashVerdict::kOk},
                      ClashCase{"same_name", {"m.bxt", "m.bxt"}, ClashVerdict::kDuplicate},
                      ClashCase{"case_only", {"M.bxt", "m.BXT"}, ClashVerdict::kDuplicate},
                      ClashCase{"folder_twice", {"a/", "a/"}, ClashVerdict::kDuplicate},
                      ClashCase{"folder_then_file_of_its_name", {"a/", "A"}, ClashVerdict::kDuplicate},
                      ClashCase{"file_then_folder_of_its_name", {"a", "a/"}, ClashVerdict::kDuplicate},
                      ClashCase{"file_then_child", {"a", "a/b"}, ClashVerdict::kFileFolderClash},
                      ClashCase{"child_then_file", {"a/b", "a"}, ClashVerdict::kFileFolderClash},
                      ClashCase{"child_then_file_case", {"x/a/b", "X/A"}, ClashVerdict::kFileFolderClash},
                      ClashCase{"implied_then_explicit", {"a/b", "A/"}, ClashVerdict::kOk},
                      ClashCase{"siblings_then_parent", {"a/b", "a/c", "a/"}, ClashVerdict::kOk},
                      ClashCase{"explicit_then_child", {"a/", "a/b"}, ClashVerdict::kOk},
                      ClashCase{"non_ascii_not_folded", {"\xC3\xA9", "\xC3\x89"}, ClashVerdict::kOk}),
    ByLabel());

// This set gets bare strings and answers with a bool instead of a verdict.
TEST(FlatNameSetTest, RefusesBaseNamesEqualBeyondAsciiCase) {
  FlatNameSet set;
  EXPECT_TRUE(set.Add("part.txt"));
  // The extension belongs to the compared name, so this differs from "part.txt", whereas the next
  // name differs from it in case alone and is refused.
  EXPECT_TRUE(set.Add("part.bxt"));
  EXPECT_FALSE(set.Add("PART.txt"));
  EXPECT_TRUE(set.Add("\xC3\x89.txt"));
  // The lower-case form of the letter added just before: it is accepted because folding stops at
  // ASCII.
  EXPECT_TRUE(set.Add("\xC3\xA9.txt"));
}

// ---- answer lengths -------------------------------------------------------------------

std::string Repeat(const std::string& unit, std::size_t times) {
  // Built from whole units because the fill constructor of std::string repeats a single char, and
  // the accented letter takes two. Zero times gives an empty string.
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// The first check tells the two ways of counting apart: ten accented letters make 500 + 1 + 10 =
// 511 wide characters and fit, while their 20 bytes would make 521 and be refused.
TEST(FitsAnswerTest, CountsWideCharactersUpTo511) {
  // directory (500) + separator + relative path must be at most 511 wide characters;
  // "\xC3\xA9" is two bytes but one wide character.
  EXPECT_TRUE(FitsAnswer(500, Repeat("\xC3\xA9", 10)));
  // One letter more gives 500 + 1 + 11 = 512, the first length that is too long.
  EXPECT_FALSE(FitsAnswer(500, Repeat("\xC3\xA9", 11)));
  // The separator is counted even for a directory of length 0: 0 + 1 + 510 = 511 just fits, and
  // 511 characters do not.
  EXPECT_TRUE(FitsAnswer(0, Repeat("a", 510)));
  EXPECT_FALSE(FitsAnswer(0, Repeat("a", 511)));
  // An empty path still costs the separator, so 511 + 1 + 0 = 512 is refused.
  EXPECT_FALSE(FitsAnswer(511, ""));
  // Here the directory alone is over the limit. Working out the room left as 511 - 600 in an
  // unsigned type would wrap to a huge number and accept the path.
  EXPECT_FALSE(FitsAnswer(600, "a"));
}

// ---- main file ------------------------------------------------------------------------

TEST(ModelExtensionTest, ExactSuffixOnly) {
  // A name that is nothing but the suffix, ".bxt", counts as well, and in "d.e.x_b" only the part
  // from the last dot matters.
  for (const char* yes : {"a.bxt", "a.bxb", "a.abxt", "a.abxb", "a.x_t", "a.x_b", ".bxt", "d.e.x_b"}) {
    EXPECT_TRUE(HasModelExtension(yes)) << yes;
  }
  // Case must match exactly, the dot is required ("bxt" and "a_bxt" fail), and a model suffix
  // followed by another one does not count.
  for (const char* no : {"a.BXT", "a.Bxt", "a.bxt.txt", "bxt", "a.xt", "a.x_T", "a_bxt"}) {
    EXPECT_FALSE(HasModelExtension(no)) << no;
  }
}

struct StemCase {
  std::string archivePath;  // UTF-8, as the platform layer gives it
  // Under the Windows rules a backslash separates folders just as a slash does; otherwise it is an
  // ordinary character of the name.
  bool windowsNames;
  std::string stem;
};

void PrintTo(const StemCase& c, std::ostream* os) { *os << c.stem; }

class ArchiveStemTest : public ::testing::TestWithParam<StemCase> {};

TEST_P(ArchiveStemTest, Stem) {
  const StemCase& c = GetParam();
  EXPECT_EQ(ArchiveStem(c.archivePath, NamePolicy{c.windowsNames}), c.stem);
}

// The stem is the last path component without its last extension: "x.tar.gz" gives "x.tar". A dot
// in a folder name is no extension, so "/a.b/c" gives "c", and a leading dot starts none, so
// ".zip" stays whole. "d\gear.zip" keeps its backslash under the POSIX rules. No name generator is
// passed: stems repeat and contain dots, so they could not serve as test names, and GoogleTest
// numbers the cases instead.
INSTANTIATE_TEST_SUITE_P(Stems, ArchiveStemTest,
                         ::testing::Values(StemCase{"/in/gear.zip", kPosix, "gear"},
                                           StemCase{"gear.zip", kPosix, "gear"},
                                           StemCase{"gear", kPosix, "gear"},
                                           StemCase{"/a.b/c", kPosix, "c"},
                                           StemCase{"x.tar.gz", kPosix, "x.tar"},
                                           StemCase{"/in/.zip", kPosix, ".zip"},
                                           StemCase{"/in/\xC3\xB1.zip", kPosix, "\xC3\xB1"},
                                           StemCase{"d\\gear.zip", kPosix, "d\\gear"},
                                           StemCase{"C:\\d\\gear.zip", kWindows, "gear"},
                                           StemCase{"C:/d.e\\gear.zip", kWindows, "gear"},
                                           StemCase{"\\\\server\\share\\g.v2.zip", kWindows, "g.v2"}));

struct MainCase {
  const char* label;
  // Views of string literals, which live as long as the program, so the cases can be copied
  // freely.
  std::vector<std::string_view> paths;
  // Compared with file names exactly as written: "gear" does not pick "Gear.bxt".
  std::string_view archiveStem;
  MainFileOutcome outcome;
  std::vector<std::string_view> expected;  // the chosen path, or the finalists
};

void PrintTo(const MainCase& c, std::ostream* os) { *os << c.label; }

class MainFileTest : public ::testing::TestWithParam<MainCase> {};

TEST_P(MainFileTest, Choice) {
  const MainCase& c = GetParam();
  const MainFileChoice choice = ChooseMainFile(c.paths, c.archiveStem);
  // ASSERT, because the chosen index is used below only on the strength of the outcome.
  ASSERT_EQ(choice.outcome, c.outcome);
  std::vector<std::string_view> got;
  // The choice holds indexes into the paths given; at() turns one that is out of range into a
  // failed test instead of an invalid read.
  if (choice.outcome == MainFileOutcome::kChosen) got.push_back(c.paths.at(choice.chosen));
  // Finalists are added whatever the outcome, so the comparison also demands that there are none
  // when a file was chosen or nothing was left. Their order counts too.
  for (std::size_t i : choice.finalists) got.push_back(c.paths.at(i));
  EXPECT_EQ(got, c.expected);
}

using MO = MainFileOutcome;

// The rows fix the order of the steps. Entries under a top-level "__MACOSX" and base names
// starting with "._" go first, so {"._m.bxt", "m.txt"} leaves "m.txt". Then model extensions win
// over other files, then the least depth, and only then the archive's name. For "gear",
// {"a/m.bxt", "b/n.bxt", "c/d/gear.bxt"} is cut to the two files at depth one before names are
// compared, so the match is already gone and the result is ambiguous. A name that matches twice
// decides nothing either.
INSTANTIATE_TEST_SUITE_P(
    MainFiles, MainFileTest,
    ::testing::Values(
        MainCase{"single_model", {"m.bxt"}, "x", MO::kChosen, {"m.bxt"}},
        MainCase{"single_other", {"notes.txt"}, "x", MO::kChosen, {"notes.txt"}},
        MainCase{"extension_before_depth", {"readme.txt", "sub/m.bxt"}, "x", MO::kChosen, {"sub/m.bxt"}},
        MainCase{"shallowest", {"a/deep.bxt", "top.x_t"}, "x", MO::kChosen, {"top.x_t"}},
        MainCase{"two_at_top", {"a.bxt", "b.bxt"}, "x", MO::kAmbiguous, {"a.bxt", "b.bxt"}},
        MainCase{"archive_name_decides", {"a.bxt", "gear.bxt"}, "gear", MO::kChosen, {"gear.bxt"}},
        MainCase{"archive_name_any_model_ext", {"a.bxt", "b.x_t", "c.abxb"}, "b", MO::kChosen, {"b.x_t"}},
        MainCase{"archive_name_twice", {"gear.bxt", "gear.x_t"}, "gear", MO::kAmbiguous, {"gear.bxt", "gear.x_t"}},
        MainCase{"archive_name_in_two_folders", {"a/gear.bxt", "b/gear.bxt"}, "gear", MO::kAmbiguous,
                 {"a/gear.bxt", "b/gear.bxt"}},
        MainCase{"archive_name_case_differs", {"Gear.bxt", "a.bxt"}, "gear", MO::kAmbiguous,
                 {"Gear.bxt", "a.bxt"}},
        MainCase{"deeper_name_match_loses", {"a/m.bxt", "b/n.bxt", "c/d/gear.bxt"}, "gear", MO::kAmbiguous,
                 {"a/m.bxt", "b/n.bxt"}},
        MainCase{"mac_resources_skipped", {"__MACOSX/._m.bxt", "__MACOSX/x.bxt", "m.bxt"}, "x", MO::kChosen,
                 {"m.bxt"}},
        MainCase{"dot_underscore_skipped_first", {"._m.bxt", "m.txt"}, "x", MO::kChosen, {"m.txt"}},
        MainCase{"dot_underscore_in_folder", {"d/._m.bxt", "d/n.bxt"}, "x", MO::kChosen, {"d/n.bxt"}},
        MainCase{"macosx_only_at_top", {"x/__MACOSX/y.bxt"}, "x", MO::kChosen, {"x/__MACOSX/y.bxt"}},
        MainCase{"only_mac_resources", {"__MACOSX/a.bxt", "._b.bxt"}, "x", MO::kNone, {}},
        MainCase{"nothing", {}, "x", MO::kNone, {}},
        MainCase{"extension_case_exact", {"M.BXT", "n.txt"}, "x", MO::kAmbiguous, {"M.BXT", "n.txt"}}),
    ByLabel());

}  // namespace
}  // namespace qorx::policy
