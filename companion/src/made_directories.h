// The directories that extractions of this process made and not yet released: the only
// mutable state of the library, guarded by a mutex.
#pragma once

#include <cstdint>
#include <string>

#include "messages.h"
#include "platform.h"

namespace qorx::made_directories {

// Records an answered directory (its exact text) with the identity it had when made, and
// keeps its lock until it is released. files and bytes are what the extraction wrote: its
// release takes as many threads as that work is worth.
void Add(const std::wstring& answer, const platform::DirIdentity& identity, platform::DirLock lock,
         std::uint64_t files, std::uint64_t bytes);

// Releases a recorded directory: kOk once removed (only then is it forgotten); kNotOurs
// for a text never answered, already released or being released by another thread, or
// whose path no longer names that directory (it stays recorded: put back, a later call
// removes it); kRemoveFailed when the removal stopped part way and kNoDescriptors when it
// found no descriptor (both stay recorded, so a later call may finish it). Prints the
// reason of a failure.
Status Release(const std::wstring& answer);

// True the first time it is asked for a root in this process: the directories that killed
// processes left in a root are looked for once per process, not at every extraction (a
// look reads the whole root, where this process's own directories pile up too).
bool ClaimStaleSweep(const platform::TempDirPlan& plan);

}  // namespace qorx::made_directories
