// The free functions: text or binary by extension, opening by wide name, the saved
// locale, the bounded file-name copy and the marker.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "QORAopUtilities.h"
#include "parser_peer.h"
#include "test_support.h"

namespace {

using qora::test::OutputCapture;
using qora::test::Repeat;
using qora::test::Utf8;

// Runs the free functions against real files, the process locale and caller-owned buffers. The
// file tests build a narrow path, widen it for OpenFile, and in the write test read the stored
// bytes back in binary mode, so that line ends show as they are on disk. The locale test works on
// process-wide state and on the slot in QORAArgParser, and expects to start from the "C" locale
// with nothing saved.
class FileUtils : public qora::test::SettingsTest {};

TEST_F(FileUtils, OnlyBxbAndAbxbAreBinary) {
  const wchar_t* binary[] = {L"model.bxb", L"model.abxb", L"dir.v/x.abxb"};
  // Text is the fallback. The near misses cover upper case, a longer extension, the extension in
  // the middle or before a final dot, a dot only in the directory, and an empty name.
  const wchar_t* text[] = {L"model.bxt", L"model.abxt", L"notes.txt", L"run.log", L"model.x_b", L"model.BXB",
                           L"README", L"archive.bxb.bak", L"dir.v/model", L"model.bxbx", L".bxb.", L""};
  for (const wchar_t* name : binary) EXPECT_FALSE(IsOutputFileText(name)) << Utf8(name);
  for (const wchar_t* name : text) EXPECT_TRUE(IsOutputFileText(name)) << Utf8(name);
}

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
#if defined(_WIN32)
  if (dir == nullptr) dir = std::getenv("TEMP");
#endif
  // With no variable set, open.bxt becomes /tmp/qora-file-utils-open.bxt.
  return std::string(dir != nullptr ? dir : "/tmp") + "/qora-file-utils-" + name;
}

// Widens byte by byte without decoding, so it is right only for ASCII input.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[256];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

TEST_F(FileUtils, OpenFileWritesTruncatesAndReadsInTheModeOfTheExtension) {
  for (const char* extension : {".bxt", ".bxb"}) {
    const std::string path = TempPath(std::string("open") + extension);
    const std::wstring name = Wide(path);
    FILE* out = OpenFile(name.c_str(), false);
    ASSERT_NE(out, nullptr) << path;
    // Longer than the later "a\n", so leftovers would show if the second open did not truncate.
    std::fputs("old contents that will be cut\n", out);
    std::fclose(out);
    out = OpenFile(name.c_str(), false);  // truncates, and is open for update
    ASSERT_NE(out, nullptr);
    std::fputs("a\n", out);
    // On an update stream, C requires a repositioning call or a flush between writing and reading.
    std::rewind(out);
    char back[8] = {};
    EXPECT_NE(std::fgets(back, sizeof back, out), nullptr);
    EXPECT_STREQ(back, "a\n");
    std::fclose(out);
#if defined(_WIN32)
    // Text mode writes a Windows line end; binary mode writes the byte as it is.
    EXPECT_EQ(ReadBytes(path), std::strcmp(extension, ".bxt") == 0 ? "a\r\n" : "a\n");
#else
    EXPECT_EQ(ReadBytes(path), "a\n");
#endif
    FILE* in = OpenFile(name.c_str(), true);
    ASSERT_NE(in, nullptr);
    std::fclose(in);
    std::remove(path.c_str());
  }
}

TEST_F(FileUtils, OpenFileGivesNullWithoutMessageForAMissingFile) {
  OutputCapture capture;
  EXPECT_EQ(OpenFile(Wide(TempPath("no-such-dir/none.bxt")).c_str(), true), nullptr);
  EXPECT_EQ(capture.Out(), "");
}

TEST_F(FileUtils, OpenFileReachesNamesThatAreNotAscii) {
  // The name has one Latin-1 letter and one Chinese character, so a conversion through a Western
  // single-byte code page would lose part of it.
  const std::wstring name = Wide(TempPath("")) + L"mod\u00E8le-\u4E2D.bxb";
  FILE* out = OpenFile(name.c_str(), false);
  ASSERT_NE(out, nullptr);
  std::fclose(out);
  FILE* in = OpenFile(name.c_str(), true);
  ASSERT_NE(in, nullptr);
  std::fclose(in);
#if defined(_WIN32)
  _wremove(name.c_str());
#else
  std::remove(Utf8(name).c_str());
#endif
}

TEST_F(FileUtils, SavedLocaleSlotHoldsOneNameAndRestoreSetsItAgain) {
  restoreSavedLocale();  // nothing saved yet: nothing happens
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  saveLocaleCTYPE();
  EXPECT_STREQ(QORAArgParser::pszSavedLocaleCTYPE, "C");
  ASSERT_NE(std::setlocale(LC_CTYPE, ""), nullptr);
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string user = std::setlocale(LC_CTYPE, nullptr);
  saveLocaleCTYPE();
  // Moves away from the saved locale, so that the restore has something to change back.
  std::setlocale(LC_CTYPE, "C");
  restoreSavedLocale();
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), user);
  std::setlocale(LC_CTYPE, "C");
  restoreSavedLocale();  // the slot is not cleared
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), user);
}

TEST_F(FileUtils, GetFilenameAcceptsCapacityLessOneAndRefusesCapacity) {
  wchar_t dest[512];
  std::wmemset(dest, L'#', 512);
  // 511 characters and the terminator fill the 512 places exactly.
  const std::wstring fits = Repeat(L'a', 511);
  EXPECT_EQ(getFilename(fits.c_str(), dest, 512), 0);
  EXPECT_EQ(std::wstring(dest), fits);

  const std::wstring tooLong = Repeat(L'b', 512);
  OutputCapture capture;
  EXPECT_EQ(getFilename(tooLong.c_str(), dest, 512), 1);
  EXPECT_EQ(capture.Out(), "Length of filename (" + Utf8(tooLong) +
                               ") at (512) characters exceeds maximum allowable of (512)\n");
  EXPECT_EQ(std::wstring(dest), fits);  // untouched

  // "ab" takes places 0 and 1 and its terminator place 2; place 3 loses its x only if the rest is
  // filled too.
  wchar_t small[4] = {L'x', L'x', L'x', L'x'};
  EXPECT_EQ(getFilename(L"ab", small, 4), 0);
  EXPECT_EQ(small[2], L'\0');
  EXPECT_EQ(small[3], L'\0');  // the whole capacity is zero-filled
}

TEST_F(FileUtils, MarkerReturnsOne) { EXPECT_EQ(HALVERN_ZEB2_INTERNAL_QORAopUtilities(), 1); }

}  // namespace
