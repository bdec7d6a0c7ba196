// What the two platform files share: the test seam's state and the one-block layout of
// a wide argument vector (the pointers, a null, then the strings).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qora::platform::detail {

// One block from the platform's own allocator, released by ReleaseWideArgv.
void* AllocateArgvBlock(std::size_t bytes) noexcept;

// Lays arguments out as one block; null when the block cannot be obtained.
wchar_t** BuildArgvBlock(const std::vector<std::wstring>& arguments, int& count) noexcept;

// The test seam's state.
const std::optional<std::vector<std::wstring>>& TestArguments();
bool TestAcquisitionFails();

}  // namespace qora::platform::detail
