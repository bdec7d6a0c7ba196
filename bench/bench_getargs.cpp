// The whole GetArgs road (acquisition through the test seam, the option loop, the
// required-file check, release) on a typical and a large command line, beside glibc's
// getopt_long_only with an equivalent table of 46 long options on the same lines.
// Prints the time per argument and, at the end, the ratios that matter:
//   typical GetArgs / typical getopt_long_only, and large / typical GetArgs per argument.
#include <benchmark/benchmark.h>
#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "QORAopUtilities.h"
#include "platform/platform.h"

namespace {

using Line = std::vector<std::wstring>;

void QuietHelp() {}

// A value that every value-taking option accepts without a message.
struct ValueOption {
  const wchar_t* option;
  const wchar_t* value;
};

const ValueOption kValueOptions[] = {
    {L"-i", L"models/in.bxt"},
    {L"-o", L"out/out.bxb"},
    {L"-oattribinfo", L"out/out.bxb"},
    {L"-oformat", L"STEP"},
    {L"-iformat", L"BXT"},
    {L"-iassemblyinfo", L"models/assembly.info"},
    {L"-log", L"logs/run.log"},
    {L"-iPschema", L"schema/part.xsd"},
    {L"-ounit", L"mm"},
    {L"-iunit", L"inch"},
    {L"-options", L"options.txt"},
    {L"-UDAFile", L"uda.txt"},
    {L"-r", L"BREP,TESS"},
    {L"-oinfo", L"out/info.txt"},
    {L"-opmiinfo", L"out/pmi.txt"},
    {L"-psread", L"in.ps"},
    {L"-optHoleFeatures", L"false"},
    {L"-optFlattenManufacturingFeatures", L"1"},
    {L"-optThreadFeatures", L"true"},
    {L"-optAssemblyFeatures", L"TRUE"},
    {L"-optUnit", L"4"},
    {L"-optAssemblyXML", L"1"},
    {L"-optInfoMode", L"displayonly"},
    {L"-optReadNonVisibleLayers", L"true"},
    {L"-optHiddenEntities", L"0"},
    {L"-collectionRemovalAlgo", L"0"},
    {L"-combinePMIAndManufacturing", L"1"},
    {L"-optDumpLeaderTailPoint", L"FALSE"},
    {L"-nb", L"250"},
    {L"-compareMode", L"1"},
    {L"-useFilePtrConst", L"True"},
    {L"-TranslateViewName", L"Front view"},
    {L"-CSharpMode", L"True"},
    {L"-partSaveVersion", L"30"},
    {L"-translateUsingVueGeometry", L"1"},
    {L"-translateOnlyProductStructure", L"0"},
    {L"-translateBrixGeometryByImport", L"true"},
    {L"-translateInstancingData", L"false"},
    {L"-doProductStructurePostProcess", L"TRUE"},
    {L"-report", L"out/report.html"},
    {L"-config", L"config"},
    {L"-L", L"list.txt"},
};
const wchar_t* const kFlags[] = {L"-ibrepinfo", L"-iinfo", L"-progress", L"-noprogress"};

Line TypicalLine() {
  return {L"translator", L"-i", L"models/in.bxt", L"-o", L"out/out.bxb", L"-iformat", L"BXT", L"-oformat", L"STEP",
          L"-ounit", L"mm", L"-iunit", L"inch", L"-log", L"logs/run.log", L"-r", L"BREP", L"-optUnit", L"4",
          L"-partSaveVersion", L"30"};
}

// 2,000 option/value pairs cycling over the value-taking rows of the table.
Line LargeLine() {
  Line line = {L"translator"};
  constexpr std::size_t kPairs = 2000;
  for (std::size_t k = 0; k < kPairs; ++k) {
    const ValueOption& row = kValueOptions[k % std::size(kValueOptions)];
    line.push_back(row.option);
    line.push_back(row.value);
  }
  return line;
}

void GetArgsRoad(benchmark::State& state, const Line& line) {
  qora::platform::testing::SetProcessArguments(line);
  QORAArgParser parser(QuietHelp);
  if (parser.GetArgs(0, nullptr) != 0) {
    state.SkipWithError("the command line was not accepted");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(parser.GetArgs(0, nullptr));
  qora::platform::testing::SetProcessArguments(std::nullopt);
  state.counters["per_argument"] = benchmark::Counter(static_cast<double>(line.size() - 1),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// --- getopt_long_only with the same 46 options (long names without their dash).

// Built once: the options point into the names, which never change afterwards.
const std::vector<option>& GetoptTable() {
  static const struct Table {
    std::vector<std::string> names;
    std::vector<option> options;
    Table() {
      const auto withoutDash = [](const wchar_t* text) { return std::string(text + 1, text + std::wcslen(text)); };
      for (const ValueOption& row : kValueOptions) names.push_back(withoutDash(row.option));
      for (const wchar_t* flag : kFlags) names.push_back(withoutDash(flag));
      int id = 256;
      for (std::size_t k = 0; k < names.size(); ++k) {
        const bool takesValue = k < std::size(kValueOptions);
        options.push_back({names[k].c_str(), takesValue ? required_argument : no_argument, nullptr, id++});
      }
      options.push_back({nullptr, 0, nullptr, 0});
    }
  } table;
  return table.options;
}

std::vector<std::string> Narrow(const Line& line) {
  std::vector<std::string> out;
  for (const auto& argument : line) out.emplace_back(argument.begin(), argument.end());
  return out;
}

void GetoptRoad(benchmark::State& state, const Line& line) {
  const std::vector<option>& table = GetoptTable();
  if (table.size() != 47) {
    state.SkipWithError("the getopt table must have 46 options");
    return;
  }
  std::vector<std::string> storage = Narrow(line);
  std::vector<char*> argv;
  for (auto& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());
  opterr = 0;
  for (auto _ : state) {
    optind = 0;
    int c = 0;
    while ((c = getopt_long_only(argc, argv.data(), ":", table.data(), nullptr)) != -1) {
      benchmark::DoNotOptimize(c);
      benchmark::DoNotOptimize(optarg);
    }
  }
  state.counters["per_argument"] = benchmark::Counter(static_cast<double>(line.size() - 1),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// Prints as the console reporter does, and keeps the time per argument of every run for
// the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto counter = run.counters.find("per_argument");
      if (counter != run.counters.end()) perArgument_[run.benchmark_name()] = counter->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double getArgsTypical = Find("GetArgs/typical");
    const double getArgsLarge = Find("GetArgs/large");
    const double getoptTypical = Find("getopt_long_only/typical");
    const double getoptLarge = Find("getopt_long_only/large");
    std::printf("\nper argument (ns, fastest repetition): GetArgs typical %.1f, large %.1f; "
                "getopt_long_only typical %.1f, large %.1f\n",
                getArgsTypical * 1e9, getArgsLarge * 1e9, getoptTypical * 1e9, getoptLarge * 1e9);
    if (getoptTypical > 0) {
      std::printf("GetArgs / getopt_long_only on the typical line: %.2fx (target <= 1.0x)\n",
                  getArgsTypical / getoptTypical);
    }
    if (getArgsTypical > 0) {
      std::printf("GetArgs large / typical, per argument:          %.2fx (target <= 1.5x)\n",
                  getArgsLarge / getArgsTypical);
    }
  }

 private:
  // The fastest of the repetitions when there are some (the least disturbed by other
  // work on the machine), else the single run.
  double Find(const std::string& name) const {
    for (const std::string& key : {name + "_min", name}) {
      const auto found = perArgument_.find(key);
      if (found != perArgument_.end()) return found->second;
    }
    return 0;
  }
  std::map<std::string, double> perArgument_;
};

}  // namespace

int main(int argc, char** argv) {
  const Line typical = TypicalLine();
  const Line large = LargeLine();
  const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  benchmark::RegisterBenchmark("GetArgs/typical", GetArgsRoad, typical)->ComputeStatistics("min", fastest);
  benchmark::RegisterBenchmark("getopt_long_only/typical", GetoptRoad, typical)->ComputeStatistics("min", fastest);
  benchmark::RegisterBenchmark("GetArgs/large", GetArgsRoad, large)->ComputeStatistics("min", fastest);
  benchmark::RegisterBenchmark("getopt_long_only/large", GetoptRoad, large)->ComputeStatistics("min", fastest);
  // By default: interleaved repetitions and their medians, which stay steady on a busy
  // machine. Any --benchmark_* argument given replaces these.
  std::vector<char*> arguments(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=20";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  char minTime[] = "--benchmark_min_time=0.05";
  if (argc == 1) arguments.insert(arguments.end(), {repetitions, interleave, aggregates, minTime});
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
