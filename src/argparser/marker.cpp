// The library's marker function: an exported name that says this is the library; it
// returns 1 and does nothing else.
#include "QORAopUtilities.h"

extern "C" int HALVERN_ZEB2_INTERNAL_QORAopUtilities() { return 1; }
