// Benchmark driver: writes the benchmark archives with libzip, and runs one extraction
// through the library's C entry point, printing how long it took.
//   companion_bench make-large <archive> <MiB>     one member of pseudo-random data
//   companion_bench make-many <archive> <members>  small text members in 20 folders
//   companion_bench extract <archive>              extracts into TMPDIR, prints seconds
#include <zip.h>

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
constexpr std::size_t kFolders = 20;
constexpr std::size_t kMemberBytes = 8 * 1024;

int Fail(const std::string& what) {
  std::fprintf(stderr, "companion_bench: %s\n", what.c_str());
  return 2;
}

// Incompressible bytes without a seed from outside: the figures repeat run to run.
void FillPseudoRandom(std::vector<char>& block, std::uint64_t& state) {
  for (char& c : block) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    c = static_cast<char>(state & 0xFFU);
  }
}

int MakeLarge(const char* archivePath, std::size_t mebibytes) {
  const std::string dataPath = std::string(archivePath) + ".data";
  std::FILE* data = std::fopen(dataPath.c_str(), "wb");
  if (data == nullptr) return Fail("cannot write " + dataPath);
  std::vector<char> block(kBytesPerMiB);
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (std::size_t i = 0; i < mebibytes; ++i) {
    FillPseudoRandom(block, state);
    std::fwrite(block.data(), 1, block.size(), data);
  }
  std::fclose(data);
  int error = 0;
  zip_t* archive = zip_open(archivePath, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return Fail("cannot create the archive");
  zip_source_t* source = zip_source_file(archive, dataPath.c_str(), 0, -1);
  const zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, "large.bxt", source, 0);
  if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) != 0 ||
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
  std::vector<std::string> contents;  // libzip reads the buffers at zip_close
  contents.reserve(members);
  for (std::size_t i = 0; i < members; ++i) {
    std::string text;
    while (text.size() < kMemberBytes) text += "part " + std::to_string(i) + " line " + std::to_string(text.size()) + "\n";
    contents.push_back(std::move(text));
    const std::string name = i == 0 ? "many.bxt" : "d" + std::to_string(i % kFolders) + "/part" + std::to_string(i) + ".txt";
    zip_source_t* source = zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, 0) < 0) return Fail("cannot add " + name);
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
