// Fuzzes the companion extractor through the bridge: the first byte chooses the form
// (with or without path change), the rest is written to a file and extracted, and a
// successful extraction is released again. Afterwards nothing is left in the private
// temporary root, a failure has made no directory, every answered text fits its 512
// wide characters, and the input's own folder holds only the input. Both folders are made
// under TMPDIR (else /tmp) and removed when the run ends.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "QORAopUtilities.h"
#include "archive/companion_bridge.h"
#include "fuzz_support.h"
#include "lossless_utf8.h"
#include "platform/platform.h"

namespace {

using qora::fuzz::Require;

constexpr std::size_t kAnswerCharacters = 512;
// Archives bigger than this only slow the search: the extractor streams in chunks.
constexpr std::size_t kMaxArchiveBytes = 64 * 1024;

std::string g_root;   // TMPDIR of the extractions
std::string g_input;  // the folder of the input archive
constexpr char kInputName[] = "model.zip";

std::size_t Entries(const std::string& folder) {
  std::size_t count = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ++count;
    }
    closedir(dir);
  }
  return count;
}

bool Terminated(const wchar_t* buffer) { return wmemchr(buffer, L'\0', kAnswerCharacters) != nullptr; }

// The run's two private folders, made under TMPDIR (else /tmp) and removed at exit.
std::string MakeFolder(const std::string& base, const char* prefix) {
  std::string pattern = base + "/" + prefix + ".XXXXXX";
  Require(mkdtemp(pattern.data()) != nullptr, "private folders");
  return pattern;
}

void RemoveFolders() {
  std::remove((g_input + "/" + kInputName).c_str());
  rmdir(g_input.c_str());
  rmdir(g_root.c_str());  // empty after every input
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string base = (tmpdir != nullptr && tmpdir[0] == '/') ? tmpdir : "/tmp";
  g_root = MakeFolder(base, "qora-fuzz-root");
  g_input = MakeFolder(base, "qora-fuzz-input");
  std::atexit(RemoveFolders);
  setenv("TMPDIR", g_root.c_str(), 1);
  // Loaded before the first input, so that the fuzzer sees the extractor's coverage.
  int error = 0;
  const std::string file = qora::platform::LibraryFileName(qora::archive::kCompanionLibraryName);
  Require(qora::platform::LoadLibraryByName(file.c_str(), error) != nullptr, "the companion is reachable");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxArchiveBytes + 1) return -1;
  qora::fuzz::SilenceConsole();
  const bool withPathChange = (data[0] & 1) != 0;
  const std::string path = g_input + "/" + kInputName;
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
  }
  const std::wstring widePath = qora::text::DecodeUtf8Lossless(path);

  wchar_t word[kAnswerCharacters];
  wchar_t extracted[kAnswerCharacters];
  wchar_t directory[kAnswerCharacters];
  wmemset(word, L'#', kAnswerCharacters);
  wmemset(extracted, L'#', kAnswerCharacters);
  wmemset(directory, L'#', kAnswerCharacters);
  const int status = LoadZipUtilsLibrary(widePath.c_str(), word, extracted, directory, withPathChange);
  if (status == 0) {
    Require(Terminated(word) && Terminated(extracted) && Terminated(directory), "the answers fit 512 characters");
    Require(std::wcscmp(word, L"-i") == 0, "the answered word is -i");
    const std::string dir = qora::text::EncodeUtf8Lossless(directory);
    Require(dir.rfind(g_root + "/", 0) == 0, "the directory is under the temporary root");
    Require(qora::text::EncodeUtf8Lossless(extracted).rfind(dir + "/", 0) == 0, "the file is in the directory");
    Require(RemoveTempDirectory(directory) == 0, "the release succeeds");
  }
  Require(Entries(g_root) == 0, "nothing is left in the temporary root");
  Require(Entries(g_input) == 1, "the input's folder holds only the input");
  return 0;
}
