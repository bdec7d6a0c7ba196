// The inflater on deflate streams that libzip's writer made and on broken ones, fed and
// drained in steps of every size, and the CRC-32 beside zip's own.
#include "inflate_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "sandbox.h"
#include "zip_build.h"
#include "zip_bytes.h"

namespace qorx {
namespace {

using test::Sandbox;

// Lines that deflate shortens but does not collapse: matches, literals and several blocks.
std::string SampleText(std::size_t sizeBytes) {
  std::string text;
  std::uint32_t state = 12345;
  while (text.size() < sizeBytes) {
    state = state * 1103515245U + 12345U;
    text += "line " + std::to_string(state % 5000) + " of the model " + std::to_string(text.size() % 977) + "\n";
  }
  text.resize(sizeBytes);
  return text;
}

enum class End { kEnded, kDamaged, kStopsShort };

struct DecodeResult {
  End end = End::kStopsShort;
  std::string output;
  std::size_t largestStepBytes = 0;
  std::uint32_t crc = 0;
};

// Feeds input feedBytes at a time and drains roomBytes at a time, as the entry reader does.
DecodeResult DecodeAll(const std::string& input, std::size_t feedBytes, std::size_t roomBytes) {
  InflateStream stream;
  EXPECT_TRUE(stream.Ready());
  DecodeResult result;
  std::vector<std::uint8_t> room(roomBytes);
  std::size_t fed = 0;
  for (;;) {
    const bool inputLeft = fed < input.size();
    if (stream.NeedsInput() && inputLeft) {
      const std::size_t n = std::min(feedBytes, input.size() - fed);
      stream.Feed(reinterpret_cast<const std::uint8_t*>(input.data()) + fed, n);
      fed += n;
    }
    const std::size_t before = stream.InputLeftBytes();
    std::size_t produced = 0;
    const InflateStream::Result step = stream.Decode(room.data(), room.size(), produced);
    result.output.append(reinterpret_cast<const char*>(room.data()), produced);
    result.largestStepBytes = std::max(result.largestStepBytes, produced);
    if (step == InflateStream::Result::kDamaged) {
      result.end = End::kDamaged;
      return result;
    }
    if (step == InflateStream::Result::kEnded) {
      result.end = End::kEnded;
      result.crc = stream.Crc();
      return result;
    }
    if (produced == 0 && stream.InputLeftBytes() == before && !inputLeft) return result;  // kStopsShort
  }
}

TEST(Crc32Test, MatchesZipsChecksum) {
  EXPECT_EQ(Crc32(0, "", 0), 0U);
  EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926U);
  const std::string text = SampleText(100'003);
  EXPECT_EQ(Crc32(0, text.data(), text.size()), test::Crc32(text));
  // Continued over pieces, as the stored road computes it chunk by chunk.
  std::uint32_t pieces = 0;
  for (std::size_t at = 0; at < text.size(); at += 4099) {
    pieces = Crc32(pieces, text.data() + at, std::min<std::size_t>(4099, text.size() - at));
  }
  EXPECT_EQ(pieces, test::Crc32(text));
}

struct SoundCase {
  const char* label;
  std::size_t textBytes;
  std::size_t feedBytes;
  std::size_t roomBytes;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.label; }

class InflateSoundTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(InflateSoundTest, GivesTheTextBackInBoundedStepsWithItsCrc) {
  const SoundCase& c = GetParam();
  Sandbox box;
  const std::string text = SampleText(c.textBytes);
  const test::Payload payload = test::Compress(test::kMethodDeflate, text, box.InputPath("scratch.zip"));
  const DecodeResult result = DecodeAll(payload.bytes, c.feedBytes, c.roomBytes);
  ASSERT_EQ(result.end, End::kEnded);
  EXPECT_EQ(result.output.size(), text.size());
  EXPECT_TRUE(result.output == text);
  EXPECT_LE(result.largestStepBytes, c.roomBytes);
  EXPECT_EQ(result.crc, payload.crc);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, InflateSoundTest,
    ::testing::Values(SoundCase{"empty", 0, 4096, 4096}, SoundCase{"one_byte", 1, 1, 1},
                      SoundCase{"byte_by_byte_in_and_out", 70'000, 1, 1},
                      SoundCase{"small_input_large_room", 300'000, 7, 1 << 20},
                      SoundCase{"large_input_small_room", 300'000, 1 << 20, 13},
                      SoundCase{"several_megabytes", 5'000'000, 256 * 1024, 256 * 1024}),
    [](const ::testing::TestParamInfo<SoundCase>& p) { return std::string(p.param.label); });

struct BrokenCase {
  const char* label;
  std::string stream;
  End end;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.label; }

class InflateBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(InflateBrokenTest, NeverEndsAsSound) {
  const BrokenCase& c = GetParam();
  for (const std::size_t step : {std::size_t{1}, std::size_t{1} << 16}) {
    EXPECT_EQ(DecodeAll(c.stream, step, step).end, c.end) << "steps of " << step;
  }
}

// A final stored block of "hello" (LEN 5, NLEN its complement).
const std::string kStoredHello = std::string("\x01\x05\x00\xFA\xFF", 5) + "hello";

INSTANTIATE_TEST_SUITE_P(
    Streams, InflateBrokenTest,
    ::testing::Values(
        BrokenCase{"sound_stored_block", kStoredHello, End::kEnded},
        BrokenCase{"reserved_block_type", std::string("\x07\x00", 2), End::kDamaged},
        BrokenCase{"stored_length_not_complemented", std::string("\x01\x05\x00\x00\x00", 5) + "hello", End::kDamaged},
        BrokenCase{"stored_block_cut_short", kStoredHello.substr(0, 8), End::kStopsShort},
        BrokenCase{"header_only", std::string("\x01", 1), End::kStopsShort},
        BrokenCase{"no_final_block", std::string("\x00\x05\x00\xFA\xFF", 5) + "hello", End::kStopsShort},
        BrokenCase{"nothing", std::string(), End::kStopsShort}),
    [](const ::testing::TestParamInfo<BrokenCase>& p) { return std::string(p.param.label); });

TEST(InflateBrokenTest, DistanceBeforeTheStartIsDamage) {
  // A fixed-Huffman block whose first symbol is a match (length 3, distance 1) with
  // nothing before it to copy from.
  // Bits, first to last: BFINAL 1, BTYPE 01, length code 257 (0000001), distance code 0
  // (00000), end of block (0000000).
  const std::string stream("\x03\x02\x00\x00", 4);
  EXPECT_EQ(DecodeAll(stream, 4, 64).end, End::kDamaged);
}

}  // namespace
}  // namespace qorx
