// A libzip source over positioned reads of the open archive: a position of its own over
// the one file the extraction opened, which the workers also read directly.
#pragma once

#include <zip.h>

#include "platform.h"

namespace qorx {

// A new read-only, seekable source over file, which must outlive it (and every archive
// opened from it). nullptr with error set when libzip cannot make one.
zip_source_t* NewPositionedSource(const platform::ArchiveFile& file, zip_error_t* error);

}  // namespace qorx
