// The extraction road: open the archive with libzip, check every entry before anything
// is written, choose the main file, then stream each entry into the fresh directory while
// counting what is written.
#include "extract.h"

#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "entry_policy.h"
#include "entry_reader.h"
#include "extract_limits.h"
#include "made_directories.h"
#include "platform.h"

namespace qorx {
namespace {

// The option under which the parsers take the extracted file: ordinary in both of them.
constexpr std::wstring_view kOptionWord = L"-i";
// Size of one read from an entry: memory stays the same whatever the archive holds.
constexpr std::size_t kChunkBytes = 256 * 1024;
// How many candidates an ambiguity message names before it says how many are left.
constexpr std::size_t kMaxNamedCandidates = 10;

constexpr std::uint16_t kTypeExtraFields[] = {policy::kPkwareUnixExtraId, policy::kAsiUnixExtraId};
constexpr zip_flags_t kExtraFieldPlaces[] = {ZIP_FL_CENTRAL, ZIP_FL_LOCAL};

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;
using ZipEntryStream = std::unique_ptr<zip_file_t, ZipFileClose>;

// zip_error_t owns memory once a message has been asked for.
class ZipError {
 public:
  ZipError() { zip_error_init(&error_); }
  ~ZipError() { zip_error_fini(&error_); }
  ZipError(const ZipError&) = delete;
  ZipError& operator=(const ZipError&) = delete;
  zip_error_t* Get() { return &error_; }
  int Code() { return zip_error_code_zip(&error_); }

 private:
  zip_error_t error_;
};

// Removes the directory unless the extraction keeps it.
class TempDirGuard {
 public:
  explicit TempDirGuard(platform::TempDir& dir) : dir_(dir) {}
  ~TempDirGuard() {
    if (!keep_) dir_.Remove();
  }
  TempDirGuard(const TempDirGuard&) = delete;
  TempDirGuard& operator=(const TempDirGuard&) = delete;
  void Keep() { keep_ = true; }

 private:
  platform::TempDir& dir_;
  bool keep_ = false;
};

struct Entry {
  zip_uint64_t index = 0;
  policy::EntryName name;
  std::string path;  // as in the archive, '/'-joined
  std::uint64_t declaredBytes = 0;
};

Reason ReasonForOpenError(int code) {
  switch (code) {
    case ZIP_ER_NOZIP: return Reason::kNotZip;
    // Two entries of exactly one name: libzip refuses them while reading the directory.
    case ZIP_ER_EXISTS: return Reason::kDuplicateName;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_OPEN: return Reason::kCannotRead;
    case ZIP_ER_MEMORY: return Reason::kInternal;
    default: return Reason::kDamaged;
  }
}

// libzip checks the CRC, and for some methods the size, when an entry's data ends.
Reason ReasonForReadError(int code) {
  switch (code) {
    case ZIP_ER_CRC: return Reason::kEntryCrc;
    case ZIP_ER_INCONS: return Reason::kEntrySize;
    default: return Reason::kEntryUnreadable;
  }
}

Reason ReasonForTempDir(platform::IoStatus status) {
  switch (status) {
    case platform::IoStatus::kNoDescriptors: return Reason::kNoDescriptors;
    case platform::IoStatus::kUnsafeRoot: return Reason::kUnsafeTempRoot;
    default: return Reason::kTempDirFailed;
  }
}

Reason ReasonForWrite(platform::IoStatus status) {
  switch (status) {
    case platform::IoStatus::kNoSpace: return Reason::kNoSpace;
    case platform::IoStatus::kNoDescriptors: return Reason::kNoDescriptors;
    case platform::IoStatus::kNameTooLong: return Reason::kNameTooLong;
    // The file system found a clash that ASCII folding did not (case-insensitive letters
    // beyond ASCII): the name is taken.
    case platform::IoStatus::kExists: return Reason::kDuplicateName;
    default: return Reason::kWriteFailed;
  }
}

class Extraction {
 public:
  Extraction(std::wstring_view archivePath, bool withPathChange)
      : archivePath_(archivePath),
        archiveText_(platform::Utf8Text(archivePath)),
        withPathChange_(withPathChange),
        rules_{platform::UsesWindowsNames()} {}

  Status Run(Answer& out) {
    std::string badSetting;
    if (!limits::ReadLimits(limits_, badSetting)) return Report(Reason::kBadSetting, badSetting);
    if (const Status s = OpenZip(); s != Status::kOk) return s;
    if (static_cast<std::uint64_t>(zip_get_num_entries(zip_.get(), 0)) > limits_.maxEntries) {
      return FailArchive(Reason::kTooManyEntries);
    }
    plan_ = platform::PlanTempDir();
    if (plan_.answerWideChars > policy::kMaxAnswerWideChars) {
      return Report(Reason::kTempRootTooLong, plan_.nativeRoot);
    }
    if (const Status s = Inspect(); s != Status::kOk) return s;
    std::size_t mainEntry = 0;
    if (const Status s = ChooseMain(mainEntry); s != Status::kOk) return s;

    platform::TempDir dir;
    if (const platform::IoStatus made = dir.Create(plan_); made != platform::IoStatus::kOk) {
      return Report(ReasonForTempDir(made), plan_.nativeRoot);
    }
    TempDirGuard guard(dir);
    std::uint64_t freeBytes = 0;
    if (dir.FreeBytes(freeBytes) != platform::IoStatus::kOk) return FailArchive(Reason::kWriteFailed);
    if (freeBytes < declaredTotalBytes_) return FailArchive(Reason::kNoSpace);

    std::vector<char> chunk(kChunkBytes);
    limits::WriteBudget budget(limits_, archiveSizeBytes_);
    for (const Entry& entry : entries_) {
      if (const Status s = WriteEntry(dir, entry, budget, chunk); s != Status::kOk) return s;
    }

    Answer answer;
    answer.optionWord = kOptionWord;
    answer.directory = dir.Answer();
    if (!AnswerPath(dir.Answer(), LandingComponents(entries_[mainEntry]), answer.filePath)) {
      return Report(Reason::kInvalidUtf8, entries_[mainEntry].path);
    }
    if (answer.directory.size() > policy::kMaxAnswerWideChars ||
        answer.filePath.size() > policy::kMaxAnswerWideChars) {
      return Report(Reason::kNameTooLong, entries_[mainEntry].path);
    }
    made_directories::Add(dir.Answer(), dir.Identity(), dir.TakeLock());
    guard.Keep();
    out = std::move(answer);
    return Status::kOk;
  }

 private:
  Status FailArchive(Reason reason) { return Report(reason, archiveText_); }

  Status OpenZip() {
    if (archivePath_.empty()) return FailArchive(Reason::kCannotOpen);
    platform::ArchiveFile file;
    switch (platform::OpenArchive(std::wstring(archivePath_), file)) {
      case platform::IoStatus::kOk: break;
      case platform::IoStatus::kNotRegularFile: return FailArchive(Reason::kNotRegularFile);
      case platform::IoStatus::kNoDescriptors: return FailArchive(Reason::kNoDescriptors);
      default: return FailArchive(Reason::kCannotOpen);
    }
    archiveSizeBytes_ = file.SizeBytes();
    ZipError error;
    zip_source_t* source = file.TakeZipSource(error.Get());
    if (source == nullptr) return FailArchive(ReasonForOpenError(error.Code()));
    if (archiveSizeBytes_ == 0) {
      zip_source_free(source);
      return FailArchive(Reason::kEmptyArchive);
    }
    zip_.reset(zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, error.Get()));
    if (!zip_) {
      zip_source_free(source);  // closes the file
      return FailArchive(ReasonForOpenError(error.Code()));
    }
    return Status::kOk;
  }

  // Every check that needs no writing, on every entry, before anything is written.
  Status Inspect() {
    const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(zip_.get(), 0));
    entries_.reserve(static_cast<std::size_t>(count));
    limits::WriteBudget declared(limits_, archiveSizeBytes_);
    for (zip_uint64_t i = 0; i < count; ++i) {
      Entry entry;
      entry.index = i;
      const char* rawName = zip_get_name(zip_.get(), i, ZIP_FL_ENC_GUESS);
      if (rawName == nullptr) return FailArchive(Reason::kDamaged);
      const policy::NameVerdict verdict = policy::ParseEntryName(rawName, rules_, entry.name);
      if (verdict != policy::NameVerdict::kOk) return Report(policy::ReasonFor(verdict), rawName);
      entry.path = entry.name.Joined();

      if (const Status s = CheckType(entry); s != Status::kOk) return s;

      zip_stat_t stat;
      zip_stat_init(&stat);
      if (zip_stat_index(zip_.get(), i, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
          (stat.valid & ZIP_STAT_COMP_METHOD) == 0) {
        return FailArchive(Reason::kDamaged);
      }
      if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
        return Report(Reason::kEncrypted, entry.path);
      }
      if (zip_compression_method_supported(stat.comp_method, 0) == 0) {
        return Report(Reason::kUnsupportedMethod, entry.path);
      }

      const bool lands = !entry.name.isFolder || !withPathChange_;
      if (lands && !policy::FitsAnswer(plan_.answerWideChars, LandingPath(entry))) {
        return Report(Reason::kNameTooLong, entry.path);
      }
      if (const policy::ClashVerdict clash = names_.Add(entry.name); clash != policy::ClashVerdict::kOk) {
        return Report(policy::ReasonFor(clash), entry.path);
      }
      if (!entry.name.isFolder) {
        if (withPathChange_ && !flatNames_.Add(entry.name.BaseName())) {
          return Report(Reason::kFlatDuplicate, entry.path);
        }
        entry.declaredBytes = stat.size;
        Reason exceeded = Reason::kInternal;
        if (!declared.Admit(stat.size, exceeded)) return FailArchive(exceeded);
      }
      entries_.push_back(std::move(entry));
    }
    declaredTotalBytes_ = declared.WrittenBytes();
    return Status::kOk;
  }

  Status CheckType(const Entry& entry) {
    zip_uint8_t host = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip_.get(), entry.index, 0, &host, &attributes) != 0) {
      return FailArchive(Reason::kDamaged);
    }
    policy::EntryKind kind = policy::ClassifyExternalAttributes(host, attributes);
    for (const std::uint16_t id : kTypeExtraFields) {
      for (const zip_flags_t place : kExtraFieldPlaces) {
        const zip_int16_t fields = zip_file_extra_fields_count_by_id(zip_.get(), entry.index, id, place);
        for (zip_int16_t k = 0; k < fields && kind == policy::EntryKind::kOrdinary; ++k) {
          zip_uint16_t length = 0;
          const zip_uint8_t* data = zip_file_extra_field_get_by_id(
              zip_.get(), entry.index, id, static_cast<zip_uint16_t>(k), &length, place);
          if (data != nullptr) kind = policy::ClassifyExtraField(id, data, length);
        }
      }
    }
    switch (kind) {
      case policy::EntryKind::kLink: return Report(Reason::kLinkEntry, entry.path);
      case policy::EntryKind::kSpecial: return Report(Reason::kSpecialEntry, entry.path);
      case policy::EntryKind::kOrdinary: break;
    }
    return Status::kOk;
  }

  Status ChooseMain(std::size_t& mainEntry) {
    std::vector<std::string_view> filePaths;
    std::vector<std::size_t> fileEntries;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].name.isFolder) continue;
      filePaths.push_back(entries_[i].path);
      fileEntries.push_back(i);
    }
    const policy::MainFileChoice choice =
        policy::ChooseMainFile(filePaths, policy::ArchiveStem(archiveText_, rules_));
    switch (choice.outcome) {
      case policy::MainFileOutcome::kChosen:
        mainEntry = fileEntries[choice.chosen];
        return Status::kOk;
      case policy::MainFileOutcome::kNone:
        return FailArchive(Reason::kNoMainFile);
      case policy::MainFileOutcome::kAmbiguous:
        break;
    }
    std::string named;
    for (std::size_t k = 0; k < choice.finalists.size() && k < kMaxNamedCandidates; ++k) {
      if (k > 0) named.append(", ");
      named.append(filePaths[choice.finalists[k]]);
    }
    if (choice.finalists.size() > kMaxNamedCandidates) {
      named.append(", and ").append(std::to_string(choice.finalists.size() - kMaxNamedCandidates)).append(" more");
    }
    return Report(Reason::kAmbiguousMainFile, named);
  }

  // Where an entry lands below the directory: its archive path, or only its base name
  // with path change.
  std::vector<std::string> LandingComponents(const Entry& entry) const {
    if (withPathChange_) return {entry.name.BaseName()};
    return entry.name.components;
  }

  std::string LandingPath(const Entry& entry) const {
    return withPathChange_ ? entry.name.BaseName() : entry.path;
  }

  static bool AnswerPath(const std::wstring& directory, const std::vector<std::string>& components,
                         std::wstring& out) {
    std::wstring path = directory;
    std::wstring wide;
    for (const std::string& component : components) {
      if (!platform::WideName(component, wide)) return false;
      path.push_back(platform::Separator());
      path.append(wide);
    }
    out = std::move(path);
    return true;
  }

  Status WriteEntry(platform::TempDir& dir, const Entry& entry, limits::WriteBudget& budget,
                    std::vector<char>& chunk) {
    if (entry.name.isFolder) {
      if (withPathChange_) return Status::kOk;
      const platform::IoStatus made = dir.MakeFolders(entry.name.components, entry.name.components.size());
      return made == platform::IoStatus::kOk ? Status::kOk : Report(ReasonForWrite(made), entry.path);
    }
    const std::vector<std::string> landing = LandingComponents(entry);
    platform::IoStatus io = dir.MakeFolders(landing, landing.size() - 1);
    platform::OutputFile output;
    if (io == platform::IoStatus::kOk) io = dir.CreateFile(landing, output);
    if (io != platform::IoStatus::kOk) return Report(ReasonForWrite(io), entry.path);

    EntryReader reader;
    int errorCode = ZIP_ER_OK;
    if (!reader.Open(zip_.get(), entry.index, errorCode)) {
      switch (errorCode) {
        case ZIP_ER_COMPNOTSUPP: return Report(Reason::kUnsupportedMethod, entry.path);
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD: return Report(Reason::kEncrypted, entry.path);
        default: return Report(Reason::kEntryUnreadable, entry.path);
      }
    }
    std::uint64_t writtenBytes = 0;
    for (;;) {
      const zip_int64_t got = reader.Read(chunk.data(), chunk.size(), errorCode);
      if (got < 0) return Report(ReasonForReadError(errorCode), entry.path);
      if (got == 0) break;
      const auto gotBytes = static_cast<std::uint64_t>(got);
      // The limits count what is really written, whatever the headers declared.
      Reason exceeded = Reason::kInternal;
      if (!budget.Admit(gotBytes, exceeded)) return FailArchive(exceeded);
      if (gotBytes > entry.declaredBytes - writtenBytes) return Report(Reason::kEntrySize, entry.path);
      io = output.Write(chunk.data(), static_cast<std::size_t>(got));
      if (io != platform::IoStatus::kOk) return Report(ReasonForWrite(io), entry.path);
      writtenBytes += gotBytes;
    }
    if (writtenBytes != entry.declaredBytes) return Report(Reason::kEntrySize, entry.path);
    io = output.Close();
    return io == platform::IoStatus::kOk ? Status::kOk : Report(ReasonForWrite(io), entry.path);
  }

  std::wstring_view archivePath_;
  std::string archiveText_;
  bool withPathChange_;
  policy::NamePolicy rules_;
  limits::Limits limits_;
  ZipArchive zip_;
  std::uint64_t archiveSizeBytes_ = 0;
  platform::TempDirPlan plan_;
  std::vector<Entry> entries_;
  policy::NameSet names_;
  policy::FlatNameSet flatNames_;
  std::uint64_t declaredTotalBytes_ = 0;
};

}  // namespace

Status Extract(std::wstring_view archivePath, bool withPathChange, Answer& out) {
  Extraction extraction(archivePath, withPathChange);
  return extraction.Run(out);
}

}  // namespace qorx
