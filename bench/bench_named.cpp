// Figures for the named-argument parser: construction over N pairs (the time per pair must
// not grow with N), many registered names against many pairs, and one real process with
// a long command line. Prints figures; never passes or fails on time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "platform/platform.h"

#if defined(QORA_NAMED_HELPER)
#include "test_support.h"
#endif

namespace {

// A generated command line: prog, then pairs "-name<i % distinct>" "value<i>", held as
// narrow argv and as the process's wide argument vector (through the test seam).
class GeneratedCommandLine {
 public:
  GeneratedCommandLine(int pairs, int distinctNames) {
    arguments_.push_back("prog");
    for (int i = 0; i < pairs; ++i) {
      arguments_.push_back("-name" + std::to_string(i % distinctNames));
      arguments_.push_back("value" + std::to_string(i));
    }
    std::vector<std::wstring> wide;
    for (const auto& argument : arguments_) wide.emplace_back(argument.begin(), argument.end());
    qora::platform::testing::SetProcessArguments(std::move(wide));
    for (int i = 0; i < distinctNames; ++i) names_.push_back("name" + std::to_string(i));
    for (const auto& name : names_) namePointers_.push_back(name.c_str());
    for (auto& argument : arguments_) pristine_.push_back(argument.data());
  }
  ~GeneratedCommandLine() { qora::platform::testing::SetProcessArguments(std::nullopt); }
  GeneratedCommandLine(const GeneratedCommandLine&) = delete;
  GeneratedCommandLine& operator=(const GeneratedCommandLine&) = delete;

  // One construction on a fresh copy of argv (the parse advances the name entries).
  bool Parse() {
    argv_ = pristine_;
    QORAopArgParser parser(static_cast<int>(namePointers_.size()), namePointers_.data(),
                           static_cast<int>(argv_.size()), argv_.data(), nullptr, false);
    return parser.IsSuccess();
  }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> names_;
  std::vector<const char*> namePointers_;
  std::vector<char*> pristine_;
  std::vector<char*> argv_;
};

void SetPerPair(benchmark::State& state, int pairs) {
  state.counters["per_pair"] =
      benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// N pairs over a handful of names: the pair loop itself.
void BM_PairsOverFewNames(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  GeneratedCommandLine line(pairs, 8);
  for (auto _ : state) {
    if (!line.Parse()) state.SkipWithError("parse failed");
  }
  SetPerPair(state, pairs);
}
BENCHMARK(BM_PairsOverFewNames)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// N pairs over N names: every lookup must stay cheap however many names there are.
void BM_PairsOverDistinctNames(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  GeneratedCommandLine line(pairs, pairs);
  for (auto _ : state) {
    if (!line.Parse()) state.SkipWithError("parse failed");
  }
  SetPerPair(state, pairs);
}
BENCHMARK(BM_PairsOverDistinctNames)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// 1,000 registered names against 1,000 pairs.
void BM_ThousandNamesThousandPairs(benchmark::State& state) {
  GeneratedCommandLine line(1000, 1000);
  for (auto _ : state) {
    if (!line.Parse()) state.SkipWithError("parse failed");
  }
  SetPerPair(state, 1000);
}
BENCHMARK(BM_ThousandNamesThousandPairs)->Unit(benchmark::kMicrosecond);

#if defined(QORA_NAMED_HELPER)
// One real process: the helper driver with 16,000 arguments after its name (8,000
// pairs), every name registered, against the same helper with one pair.
std::vector<std::string> HelperArguments(int pairs) {
  std::vector<std::string> arguments;
  for (int i = 0; i < pairs; ++i) {
    arguments.push_back("-name" + std::to_string(i));
    arguments.push_back("value" + std::to_string(i));
  }
  return arguments;
}

void BM_RealProcess(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  const auto arguments = HelperArguments(pairs);
  const std::string expected = "success=1 found=" + std::to_string(pairs) + "\n";
  for (auto _ : state) {
    const auto result = qora::test::RunProcess(QORA_NAMED_HELPER, arguments, {{"QORA_SUMMARY", "1"}});
    if (result.status != 0 || result.out != expected) state.SkipWithError(("helper said: " + result.out).c_str());
  }
  state.counters["arguments"] = 2.0 * pairs;
}
BENCHMARK(BM_RealProcess)->Arg(1)->Arg(8000)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

// Keeps the per-pair figures to print the ratio of the largest N to the smallest.
class PerPairReporter : public benchmark::ConsoleReporter {
 public:
  PerPairReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto counter = run.counters.find("per_pair");
      if (counter == run.counters.end() || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.function_name;
      const std::string& args = run.run_name.args;
      perPair_[name][args.empty() ? 0 : std::stoi(args)] = counter->second.value;
    }
  }
  void PrintRatios() const {
    for (const auto& [name, byN] : perPair_) {
      if (byN.size() < 2) continue;
      const auto smallest = byN.begin();
      const auto largest = std::prev(byN.end());
      std::printf("%-28s per pair: N=%d %.1f ns, N=%d %.1f ns; ratio %.2f (linear: at most 1.5)\n", name.c_str(),
                  smallest->first, smallest->second * 1e9, largest->first, largest->second * 1e9,
                  largest->second / smallest->second);
    }
  }

 private:
  std::map<std::string, std::map<int, double>> perPair_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PerPairReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
