// A copy of the whole settings record, for the library's own tests: save it before a
// case, put it back after, or go back to the values it had when the library was loaded.
#pragma once

#include "QORAopUtilities.h"
#include "settings_members.h"

namespace qora::settings {

struct Snapshot {
#define QORA_SNAPSHOT_FIELD(name) decltype(QORAArgParser::name) name;
  QORA_SETTINGS_MEMBERS(QORA_SNAPSHOT_FIELD)
#undef QORA_SNAPSHOT_FIELD
};

Snapshot Capture();
void Restore(const Snapshot& snapshot);
// The values of the record when the library was loaded.
const Snapshot& Initial();

}  // namespace qora::settings
