// Running a piece of test code with little stack, to show that it needs little. Test code
// only.
#pragma once

#include <cstddef>
#include <functional>

namespace qora::testing {

// Runs body on a thread of its own with about stackBytes of stack left to it, and waits
// for it; false when no thread could be started. Wine gives no thread less than 1 MiB, so
// on Windows the thread first takes all but stackBytes of its stack for itself.
bool RunOnStackOf(std::size_t stackBytes, const std::function<void()>& body);

}  // namespace qora::testing
