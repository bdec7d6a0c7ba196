// The directories that extractions of this process made and not yet released: the only
// mutable state of the library, guarded by a mutex.
#pragma once

#include <string>

#include "messages.h"
#include "platform.h"

namespace qorx::made_directories {

// Records an answered directory (its exact text) with the identity it had when made.
void Add(const std::wstring& answer, const platform::DirIdentity& identity);

// Releases a recorded directory: kOk once removed; kNotOurs for a text never answered,
// already released, or whose path no longer names that directory; kRemoveFailed when the
// removal stopped part way (it stays recorded, so a later call may finish it). Prints the
// reason of a failure.
Status Release(const std::wstring& answer);

}  // namespace qorx::made_directories
