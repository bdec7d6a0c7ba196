// Benchmark driver: writes the benchmark archives with libzip, and runs one extraction
// through the library's C entry point, printing how long it took.
//   companion_bench make-large <archive> <MiB>     one member of that much text, and a
//                                                  small top-level model file
//   companion_bench make-many <archive> <members>  members of 16 to 246 KiB of text in 20
//                                                  folders, and a small top-level model file
//   companion_bench extract <archive>              extracts into TMPDIR, prints seconds
// The text is lines of words drawn from a fixed vocabulary of random letters: deflate at
// level 6 keeps about 52 % of it, as with real models (not the few percent of repeated
// lines), and the figures repeat run to run.
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QORXSampleZipUtilities.h"

namespace {

constexpr std::size_t kBytesPerMiB = std::size_t{1} << 20;
constexpr std::size_t kBytesPerKiB = 1024;
constexpr std::size_t kFolders = 20;
constexpr std::size_t kMinMemberKiB = 16;
constexpr std::size_t kMaxMemberKiB = 246;
constexpr std::size_t kVocabularyWords = 8000;
constexpr std::size_t kMinWordLetters = 2;
constexpr std::size_t kMaxWordLetters = 10;
constexpr std::size_t kMinLineWords = 4;
constexpr std::size_t kMaxLineWords = 14;
constexpr zip_uint32_t kDeflateLevel = 6;
constexpr char kModelName[] = "model.bxt";
constexpr char kModelText[] = "model\n";

int Fail(const std::string& what) {
  std::fprintf(stderr, "companion_bench: %s\n", what.c_str());
  return 2;
}

// Deterministic words and lines (xorshift, fixed seed).
class TextMaker {
 public:
  TextMaker() {
    for (std::size_t i = 0; i < kVocabularyWords; ++i) {
      std::string word;
      const std::size_t letters = Between(kMinWordLetters, kMaxWordLetters);
      for (std::size_t k = 0; k < letters; ++k) word.push_back(static_cast<char>('a' + Between(0, 25)));
      words_.push_back(std::move(word));
    }
  }

  // Whole lines, at least sizeBytes in all.
  std::string Make(std::size_t sizeBytes) {
    std::string text;
    text.reserve(sizeBytes + 256);
    while (text.size() < sizeBytes) {
      const std::size_t count = Between(kMinLineWords, kMaxLineWords);
      for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) text.push_back(' ');
        text.append(words_[Between(0, kVocabularyWords - 1)]);
      }
      text.push_back('\n');
    }
    return text;
  }

  std::size_t Between(std::size_t low, std::size_t high) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return low + static_cast<std::size_t>(state_ % (high - low + 1));
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
  std::vector<std::string> words_;
};

bool AddDeflated(zip_t* archive, const std::string& name, zip_source_t* source) {
  const zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, 0);
  if (index < 0) {
    if (source != nullptr) zip_source_free(source);
    return false;
  }
  return zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) == 0;
}

bool AddModelFile(zip_t* archive) {
  return AddDeflated(archive, kModelName, zip_source_buffer(archive, kModelText, std::strlen(kModelText), 0));
}

int MakeLarge(const char* archivePath, std::size_t mebibytes) {
  const std::string dataPath = std::string(archivePath) + ".data";
  std::FILE* data = std::fopen(dataPath.c_str(), "wb");
  if (data == nullptr) return Fail("cannot write " + dataPath);
  TextMaker maker;
  for (std::size_t written = 0; written < mebibytes * kBytesPerMiB;) {
    const std::string text = maker.Make(std::min(kBytesPerMiB, mebibytes * kBytesPerMiB - written));
    std::fwrite(text.data(), 1, text.size(), data);
    written += text.size();
  }
  std::fclose(data);
  int error = 0;
  zip_t* archive = zip_open(archivePath, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return Fail("cannot create the archive");
  if (!AddModelFile(archive) || !AddDeflated(archive, "data/large.txt", zip_source_file(archive, dataPath.c_str(), 0, -1)) ||
      zip_close(archive) != 0) {
    return Fail("cannot write the archive");
  }
  std::remove(dataPath.c_str());
  return 0;
}

int MakeMany(const char* archivePath, std::size_t members) {
  int error = 0;
  zip_t* archive = zip_open(archivePath, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return Fail("cannot create the archive");
  if (!AddModelFile(archive)) return Fail("cannot add the model file");
  TextMaker maker;
  std::vector<std::string> contents;  // libzip reads the buffers at zip_close
  contents.reserve(members);
  for (std::size_t i = 0; i < members; ++i) {
    contents.push_back(maker.Make(maker.Between(kMinMemberKiB, kMaxMemberKiB) * kBytesPerKiB));
    const std::string name = "d" + std::to_string(i % kFolders) + "/part" + std::to_string(i) + ".txt";
    if (!AddDeflated(archive, name, zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0))) {
      return Fail("cannot add " + name);
    }
  }
  return zip_close(archive) == 0 ? 0 : Fail("cannot write the archive");
}

int Extract(const char* archivePath) {
  std::vector<wchar_t> path(std::strlen(archivePath) + 1);
  if (std::mbstowcs(path.data(), archivePath, path.size()) == static_cast<std::size_t>(-1)) {
    return Fail("archive path must be ASCII");
  }
  wchar_t option[QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS];
  wchar_t file[QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS];
  wchar_t dir[QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS];
  const auto start = std::chrono::steady_clock::now();
  const int status = ExtractUtilFunction(path.data(), option, file, dir, false);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (status != 0) return Fail("extraction failed with status " + std::to_string(status));
  std::printf("extract %.3f s\n", elapsed.count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "make-large") == 0) {
    return MakeLarge(argv[2], std::strtoull(argv[3], nullptr, 10));
  }
  if (argc == 4 && std::strcmp(argv[1], "make-many") == 0) {
    return MakeMany(argv[2], std::strtoull(argv[3], nullptr, 10));
  }
  if (argc == 3 && std::strcmp(argv[1], "extract") == 0) return Extract(argv[2]);
  std::fprintf(stderr, "usage: companion_bench make-large <archive> <MiB> | make-many <archive> <members> | "
                       "extract <archive>\n");
  return 2;
}
