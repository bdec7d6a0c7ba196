// The extraction road: open the archive with libzip, check where its entries lie and every
// entry before anything is written, choose the main file, then stream the entries into the
// fresh directory on a pool of workers while counting what is written. What the caller
// sees does not depend on the number of workers: the earliest failing entry in archive
// order decides.
#include "extract.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive_layout.h"
#include "archive_source.h"
#include "entry_policy.h"
#include "entry_reader.h"
#include "extract_limits.h"
#include "made_directories.h"
#include "platform.h"
#include "progress.h"
#include "worker_pool.h"

namespace qorx {
namespace {

// The option under which the parsers take the extracted file: ordinary in both of them.
constexpr std::wstring_view kOptionWord = L"-i";
// Size of one read from an entry, per worker: memory stays the same whatever the archive
// holds.
constexpr std::size_t kChunkBytes = 256 * 1024;
// How libzip opens the archive for the checks.
constexpr int kOpenFlags = ZIP_CHECKCONS | ZIP_RDONLY;
// The most entries, and declared bytes, that a worker takes at once; and how many batches
// each worker should get at least of what is left.
constexpr std::size_t kMaxBatchEntries = 16;
constexpr std::uint64_t kMaxBatchBytes = 4 * 1024 * 1024;
constexpr std::size_t kBatchesPerWorker = 4;
// No entry (has failed).
constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();
// How many candidates an ambiguity message names before it says how many are left.
constexpr std::size_t kMaxNamedCandidates = 10;

constexpr std::uint16_t kTypeExtraFields[] = {policy::kPkwareUnixExtraId, policy::kAsiUnixExtraId};
constexpr zip_flags_t kExtraFieldPlaces[] = {ZIP_FL_CENTRAL, ZIP_FL_LOCAL};

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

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
  EntryData data;  // its index, method, CRC and where its bytes lie
  policy::EntryName name;
  std::string path;  // as in the archive, '/'-joined
  std::uint64_t declaredBytes = 0;
  std::uint64_t declaredBefore = 0;  // the declared bytes of the files before it
};

// A failure found while writing, reported once every worker has stopped.
struct Refusal {
  Reason reason = Reason::kInternal;
  std::string subject;
};
using Outcome = std::optional<Refusal>;  // nothing: the step succeeded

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
    if (!workers::ReadThreadCount(threads_, badSetting)) return Report(Reason::kBadSetting, badSetting);
    if (const Status s = OpenZip(); s != Status::kOk) return s;
    if (static_cast<std::uint64_t>(zip_get_num_entries(zip_.get(), 0)) > limits_.maxEntries) {
      return FailArchive(Reason::kTooManyEntries);
    }
    // libzip read the directory that the layout check read, or the check proved nothing.
    if (layout_.verdict != layout::LayoutVerdict::kOk || !layout::AgreesWith(layout_, zip_.get())) {
      return FailArchive(Reason::kDamaged);
    }
    heldCompressedBytes_ = layout_.heldCompressedBytes;
    plan_ = platform::PlanTempDir();
    plan_.sweepStale = made_directories::ClaimStaleSweep(plan_);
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

    if (const Status s = WriteAll(dir); s != Status::kOk) return s;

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
    made_directories::Add(dir.Answer(), dir.Identity(), dir.TakeLock(), FileCount(), declaredTotalBytes_);
    guard.Keep();
    out = std::move(answer);
    return Status::kOk;
  }

 private:
  Status FailArchive(Reason reason) { return Report(reason, archiveText_); }

  // A fresh count against the limits of this archive: for the declared sizes, for the
  // bytes all workers write, and for each entry in archive order.
  limits::WriteBudget NewBudget() const { return limits::WriteBudget(limits_, heldCompressedBytes_); }

  Status OpenZip() {
    if (archivePath_.empty()) return FailArchive(Reason::kCannotOpen);
    switch (platform::OpenArchive(std::wstring(archivePath_), archive_)) {
      case platform::IoStatus::kOk: break;
      case platform::IoStatus::kNotRegularFile: return FailArchive(Reason::kNotRegularFile);
      case platform::IoStatus::kNoDescriptors: return FailArchive(Reason::kNoDescriptors);
      default: return FailArchive(Reason::kCannotOpen);
    }
    archiveSizeBytes_ = archive_.SizeBytes();
    ZipError error;
    zip_source_t* source = NewPositionedSource(archive_, error.Get());
    if (source == nullptr) return FailArchive(ReasonForOpenError(error.Code()));
    if (archiveSizeBytes_ == 0) {
      zip_source_free(source);
      return FailArchive(Reason::kEmptyArchive);
    }
    // Before libzip loads a single local header: an overlap bomb costs it the square of
    // its size in reading and memory.
    layout_ = layout::ReadLayout(source, archiveSizeBytes_, limits_.maxEntries);
    if (layout_.verdict == layout::LayoutVerdict::kOverlapping) {
      zip_source_free(source);
      return FailArchive(Reason::kOverlappingEntries);
    }
    zip_.reset(zip_open_from_source(source, kOpenFlags, error.Get()));
    if (!zip_) {
      zip_source_free(source);
      return FailArchive(ReasonForOpenError(error.Code()));
    }
    return Status::kOk;
  }

  // Every check that needs no writing, on every entry, before anything is written.
  Status Inspect() {
    const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(zip_.get(), 0));
    entries_.reserve(static_cast<std::size_t>(count));
    limits::WriteBudget declared = NewBudget();
    for (zip_uint64_t i = 0; i < count; ++i) {
      Entry entry;
      entry.data.index = i;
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
      entry.data.method = stat.comp_method;
      entry.data.crcKnown = (stat.valid & ZIP_STAT_CRC) != 0;
      entry.data.crc = stat.crc;
      // The range the layout check found for this entry (libzip agrees on its size).
      entry.data.dataOffset = layout_.dataOffsets[static_cast<std::size_t>(i)];
      entry.data.compressedBytes = layout_.compressedBytes[static_cast<std::size_t>(i)];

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
        entry.declaredBefore = declared.WrittenBytes();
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
    if (zip_file_get_external_attributes(zip_.get(), entry.data.index, 0, &host, &attributes) != 0) {
      return FailArchive(Reason::kDamaged);
    }
    policy::EntryKind kind = policy::ClassifyExternalAttributes(host, attributes);
    for (const std::uint16_t id : kTypeExtraFields) {
      for (const zip_flags_t place : kExtraFieldPlaces) {
        const zip_int16_t fields = zip_file_extra_fields_count_by_id(zip_.get(), entry.data.index, id, place);
        for (zip_int16_t k = 0; k < fields && kind == policy::EntryKind::kOrdinary; ++k) {
          zip_uint16_t length = 0;
          const zip_uint8_t* data = zip_file_extra_field_get_by_id(
              zip_.get(), entry.data.index, id, static_cast<zip_uint16_t>(k), &length, place);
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

  // What the workers share while writing.
  struct WritePhase {
    WritePhase(const Extraction& extraction, platform::TempDir& directory, std::uint64_t files, std::uint64_t bytes)
        : dir(directory), written(extraction.NewBudget()), progress(extraction.archiveText_, files, bytes) {}
    platform::TempDir& dir;
    // Taking the next entry and making its folders and file happen under this lock, so in
    // archive order: a clash that only the file system finds is met by the later entry.
    std::mutex takeMutex;
    std::size_t nextEntry = 0;
    std::set<std::string> madeFolders;  // '/'-joined, made by an earlier entry
    // The entries read through libzip (methods other than stored and deflated) share its
    // one archive: one at a time, each from its opening to its end.
    std::mutex libzipMutex;
    // The earliest entry that failed, and why; entries after it are not started, and those
    // running stop at their next chunk.
    std::mutex failureMutex;
    std::atomic<std::size_t> failedEntry{kNoEntry};
    Refusal failure;
    // Every byte written, by all workers together.
    limits::WriteBudget written;
    progress::Line progress;
  };

  std::size_t FileCount() const {
    std::size_t files = 0;
    for (const Entry& entry : entries_) files += entry.name.isFolder ? 0 : 1;
    return files;
  }

  Status WriteAll(platform::TempDir& dir) {
    const std::size_t files = FileCount();
    WritePhase phase(*this, dir, files, declaredTotalBytes_);
    const std::size_t workerCount = workers::WorkersWorthFor(threads_, files, declaredTotalBytes_);
    workers::RunWorkers(workerCount, [this, &phase, workerCount](std::size_t) { Work(phase, workerCount); });
    phase.progress.Stop();
    if (phase.failedEntry.load() != kNoEntry) return Report(phase.failure.reason, phase.failure.subject);
    return Status::kOk;
  }

  static void Fail(WritePhase& phase, std::size_t index, Refusal refusal) {
    std::lock_guard<std::mutex> lock(phase.failureMutex);
    if (index < phase.failedEntry.load()) {
      phase.failure = std::move(refusal);
      phase.failedEntry.store(index);
    }
  }

  // How many entries a worker takes at once: a few, so that the take lock changes hands
  // less often, and fewer as the end nears, so that the workers finish together.
  static std::size_t BatchEntries(std::size_t workers, std::size_t entriesLeft) {
    return std::max<std::size_t>(1, std::min(kMaxBatchEntries, entriesLeft / (workers * kBatchesPerWorker)));
  }

  // One worker: takes entries in archive order, a batch at a time, making their folders
  // and files under the take lock, then writes them, until none is left or an earlier
  // entry failed.
  void Work(WritePhase& phase, std::size_t workers) noexcept {
    std::size_t current = 0;
    try {
      std::vector<char> chunk(kChunkBytes);
      std::vector<std::unique_ptr<platform::OutputFile>> outputs(kMaxBatchEntries);
      for (;;) {
        std::size_t first = 0;
        std::size_t prepared = 0;  // entries first.. first+prepared-1 are ready to write
        {
          std::lock_guard<std::mutex> lock(phase.takeMutex);
          if (phase.nextEntry >= entries_.size() || phase.nextEntry > phase.failedEntry.load()) return;
          first = phase.nextEntry;
          const std::size_t batch = BatchEntries(workers, entries_.size() - first);
          std::uint64_t batchBytes = 0;
          while (prepared < batch && phase.nextEntry < entries_.size() && batchBytes < kMaxBatchBytes) {
            current = phase.nextEntry++;
            outputs[prepared] = std::make_unique<platform::OutputFile>();
            if (Outcome refused = Prepare(phase, entries_[current], *outputs[prepared])) {
              Fail(phase, current, std::move(*refused));
              break;
            }
            batchBytes += entries_[current].declaredBytes;
            ++prepared;
          }
        }
        for (std::size_t k = 0; k < prepared; ++k) {
          current = first + k;
          if (entries_[current].name.isFolder) continue;
          if (Outcome refused = Stream(phase, current, *outputs[k], chunk)) {
            Fail(phase, current, std::move(*refused));
            break;
          }
        }
        for (std::size_t k = 0; k < prepared; ++k) outputs[k].reset();
      }
    } catch (...) {
      Fail(phase, current, Refusal{Reason::kInternal, archiveText_});
    }
  }

  // The folders of an entry (those an earlier entry made are there), and for a file the
  // new file itself. Called under the take lock.
  Outcome Prepare(WritePhase& phase, const Entry& entry, platform::OutputFile& output) const {
    if (entry.name.isFolder && withPathChange_) return std::nullopt;
    const std::vector<std::string> landing = LandingComponents(entry);
    const std::size_t folders = entry.name.isFolder ? landing.size() : landing.size() - 1;
    platform::IoStatus io = platform::IoStatus::kOk;
    std::string folderPath;
    for (std::size_t k = 0; k < folders; ++k) folderPath.append(landing[k]).push_back('/');
    if (folders > 0 && phase.madeFolders.count(folderPath) == 0) {
      io = phase.dir.MakeFolders(landing, folders);
      if (io == platform::IoStatus::kOk) phase.madeFolders.insert(folderPath);
    }
    if (io == platform::IoStatus::kOk && !entry.name.isFolder) io = phase.dir.CreateFile(landing, output);
    if (io != platform::IoStatus::kOk) return Refusal{ReasonForWrite(io), entry.path};
    return std::nullopt;
  }

  // Decodes one file's data into its new file, chunk by chunk.
  Outcome Stream(WritePhase& phase, std::size_t index, platform::OutputFile& output, std::vector<char>& chunk) const {
    const Entry& entry = entries_[index];
    std::unique_lock<std::mutex> libzipTurn(phase.libzipMutex, std::defer_lock);
    if (!EntryReader::ReadsDirectly(entry.data)) libzipTurn.lock();
    // Declared after the lock: a libzip entry is closed before the next one opens.
    EntryReader reader;
    int errorCode = ZIP_ER_OK;
    if (!reader.Open(archive_, zip_.get(), entry.data, errorCode)) {
      switch (errorCode) {
        case ZIP_ER_COMPNOTSUPP: return Refusal{Reason::kUnsupportedMethod, entry.path};
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD: return Refusal{Reason::kEncrypted, entry.path};
        default: return Refusal{Reason::kEntryUnreadable, entry.path};
      }
    }
    // The limits as the files before this one leave them when each writes exactly its
    // declared size (one that does not fails, and being earlier, decides): so one entry
    // passes a limit, or not, whatever the order in which the workers write.
    limits::WriteBudget inOrder = NewBudget();
    Reason exceeded = Reason::kInternal;
    if (!inOrder.Admit(entry.declaredBefore, exceeded)) return Refusal{exceeded, archiveText_};
    std::uint64_t writtenBytes = 0;
    for (;;) {
      // An earlier entry has failed and decides: this one's outcome no longer matters.
      if (phase.failedEntry.load(std::memory_order_relaxed) < index) return std::nullopt;
      const zip_int64_t got = reader.Read(chunk.data(), chunk.size(), errorCode);
      if (got < 0) return Refusal{ReasonForReadError(errorCode), entry.path};
      if (got == 0) break;
      const auto gotBytes = static_cast<std::uint64_t>(got);
      // The limits count what is really written, whatever the headers declared.
      if (!inOrder.Admit(gotBytes, exceeded)) return Refusal{exceeded, archiveText_};
      if (gotBytes > entry.declaredBytes - writtenBytes) return Refusal{Reason::kEntrySize, entry.path};
      if (!phase.written.Admit(gotBytes, exceeded)) return Refusal{exceeded, archiveText_};
      const platform::IoStatus io = output.Write(chunk.data(), static_cast<std::size_t>(got));
      if (io != platform::IoStatus::kOk) return Refusal{ReasonForWrite(io), entry.path};
      writtenBytes += gotBytes;
      phase.progress.AddBytes(gotBytes);
    }
    if (writtenBytes != entry.declaredBytes) return Refusal{Reason::kEntrySize, entry.path};
    const platform::IoStatus io = output.Close();
    if (io != platform::IoStatus::kOk) return Refusal{ReasonForWrite(io), entry.path};
    phase.progress.FileDone();
    return std::nullopt;
  }

  std::wstring_view archivePath_;
  std::string archiveText_;
  bool withPathChange_;
  policy::NamePolicy rules_;
  limits::Limits limits_;
  std::size_t threads_ = 1;
  platform::ArchiveFile archive_;  // outlives zip_, which reads it
  ZipArchive zip_;
  layout::Layout layout_;
  std::uint64_t archiveSizeBytes_ = 0;
  std::uint64_t heldCompressedBytes_ = 0;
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
