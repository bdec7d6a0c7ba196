// Writes docs/options.md, the reference of the translator parser's options, from the
// option table itself (argparser/option_table.h) and the switch rules it refers to.
//
// Usage: options_reference FILE           writes the reference to FILE
//        options_reference --check FILE   fails (status 1) when FILE differs from it
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "QORAopUtilities.h"
#include "argparser/option_table.h"
#include "argparser/settings_members.h"
#include "argparser/switch_rules.h"

namespace reference {

namespace ap = qora::argparser;
using ap::Extra;
using ap::kOptions;
using ap::kWideBufferCharacters;
using ap::OptionRow;
using ap::ValueKind;

// The settings record's members by address, so that a row's target can be named.
struct MemberName {
  const void* address;
  const char* name;
};
#define QORA_REFERENCE_MEMBER(member) {static_cast<const void*>(&QORAArgParser::member), #member},
constexpr MemberName kMembers[] = {QORA_SETTINGS_MEMBERS(QORA_REFERENCE_MEMBER)};
#undef QORA_REFERENCE_MEMBER

std::string Member(const void* address) {
  for (const MemberName& member : kMembers) {
    if (member.address == address) return std::string("`") + member.name + "`";
  }
  return "(unnamed)";
}

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text != L'\0'; ++text) out.push_back(static_cast<char>(*text));  // the table is ASCII
  return out;
}

std::string Code(const std::string& text) { return "`" + text + "`"; }

std::string InitialBool(const bool* member) { return *member ? "`true`" : "`false`"; }
std::string InitialInt(const int* member) { return Code(std::to_string(*member)); }
std::string InitialNarrow(const char* member) { return member[0] == '\0' ? "empty" : Code(member); }
std::string InitialWide(const wchar_t* member) { return member[0] == L'\0' ? "empty" : Code(Narrow(member)); }

// What a rule stores for a value: the member's new value.
std::string Stored(const ap::SwitchRule& rule, int value) {
  if (value == ap::kStoresNothing) return "leaves it unchanged";
  if (rule.flag != nullptr) return std::string("sets it to ") + (value != 0 ? "`true`" : "`false`");
  return "sets it to " + Code(std::to_string(value));
}

std::string Words(const ap::WordFamily& family) {
  std::string out;
  for (std::size_t i = 0; i < family.count; ++i) {
    if (i > 0) out += i + 1 == family.count ? " or " : ", ";
    out += Code(Narrow(family.words[i]));
  }
  return out;
}

// The vocabulary of a switch with a value, and what any other value does.
std::string Vocabulary(const ap::SwitchRule& rule) {
  std::string out;
  for (const ap::Choice& choice : rule.choices) {
    if (choice.family == nullptr) break;
    out += Words(*choice.family) + ": " + Stored(rule, choice.value) + "; ";
  }
  out += "any other value: " + Stored(rule, rule.otherwise);
  if (rule.ignoreCase) out += " (the words in any letter case)";
  return out;
}

std::string UnitTable() {
  std::string out;
  for (std::size_t i = 0; i < std::size(ap::kUnitNames); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(ap::kFirstUnit + static_cast<int>(i)) + " " + Code(ap::kUnitNames[i]);
  }
  return out;
}

struct Row {
  std::string option, member, value, effect, initial;
};

Row Describe(const OptionRow& row) {
  Row out;
  out.option = Code(Narrow(row.text));
  if (row.ignoreCase) out.option += " (any letter case)";
  switch (row.kind) {
    case ValueKind::Path:
    case ValueKind::WideName: {
      out.member = Member(row.wide);
      out.value = "wide text, at most " + std::to_string(kWideBufferCharacters - 1) + " characters";
      out.effect = "copied as given; longer is refused with a message";
      out.initial = InitialWide(row.wide);
      break;
    }
    case ValueKind::Text: {
      out.member = Member(row.narrow);
      const std::size_t limit = std::min(row.form->limitWideChars, row.narrowBytes);
      out.value = "text, at most " + std::to_string(limit - 1) + " characters";
      out.effect = std::string("stored in the \"C\" locale's single-byte form; longer is refused") +
                   (row.form->lengthMessage != nullptr ? " with a message" : " without a message") +
                   "; a character without that form is refused with a message (the member is cleared "
                   "first and may keep the characters before it)";
      if (row.form->setsInputSchemaFlag) out.effect += "; sets `isPSchemaSet` to `true`";
      out.initial = InitialNarrow(row.narrow);
      break;
    }
    case ValueKind::Integer:
      out.member = Member(row.integer);
      out.value = "a decimal integer";
      out.effect = "read as `_wtoi` reads it (0 without digits)";
      out.initial = InitialInt(row.integer);
      break;
    case ValueKind::Flag:
      out.member = Member(row.rule->flag);
      out.value = "none";
      out.effect = Stored(*row.rule, row.rule->otherwise);
      out.initial = InitialBool(row.rule->flag);
      break;
    case ValueKind::Switch: {
      const ap::SwitchRule& rule = *row.rule;
      if (&rule == &ap::switches::kUnit) {
        out.member = Member(QORAArgParser::outputFileUnitName);
        out.value = "a unit number, " + std::to_string(ap::kFirstUnit) + " to " + std::to_string(ap::kLastUnit);
        out.effect = "stores the unit's name: " + UnitTable() + "; any other number is refused with a message and the help";
        out.initial = InitialNarrow(QORAArgParser::outputFileUnitName);
        break;
      }
      out.member = rule.flag != nullptr ? Member(rule.flag) : Member(rule.number);
      out.value = "a word";
      out.effect = Vocabulary(rule);
      if (&rule == &ap::switches::kUseFilePtrConst) {
        out.value += ", at most " + std::to_string(ap::kBoolValueLimitWideChars - 1) + " characters";
        out.effect += "; longer is refused with a message";
      }
      out.initial = rule.flag != nullptr ? InitialBool(rule.flag) : InitialInt(rule.number);
      break;
    }
  }
  switch (row.extra) {
    case Extra::None:
      break;
    case Extra::Report:
      out.effect += "; sets `_reportGeneration` to `true`";
      break;
    case Extra::Config:
      out.effect += "; sets `_configOverride` to `true`";
      break;
    case Extra::ListFile:
      out.effect += "; then neither `-i` nor `-o` is required (`checkForInputFileArg` and "
                    "`checkForOutputFileArg` set to `false`)";
      break;
    case Extra::EventCount:
      out.effect += "; `nb_events` is set to the number the member's text begins with (as `atoi` reads "
                    "it), also after a refusal";
      break;
  }
  return out;
}

std::string Reference() {
  std::ostringstream out;
  out << "# The translator parser's options\n"
         "\n"
         "Generated from the option table by `docs/options_reference.cpp`; do not edit (the build's\n"
         "test `options_reference` fails when this file and the table differ; rebuild it with the\n"
         "target `update_options_reference`).\n"
         "\n"
         "`QORAArgParser::GetArgs` compares each argument with these options, case-sensitively\n"
         "unless marked, in this order; an option with a value takes the next argument, whatever\n"
         "it holds. A refused value makes the parse fail (status 1), and the parse goes on with\n"
         "the next option; a value refused for its length leaves the member as it was. Any other\n"
         "argument fails the parse at once, apart from the archive words `-iZip` and\n"
         "`-iZipWithPathChange`, which are replaced by `-i` and the file the companion extracts.\n"
         "The members are the settings record's public static members of `QORAArgParser`; the\n"
         "default is the member's value before any parse.\n"
         "\n"
         "| option | settings member | value | accepted values and effect | default |\n"
         "|---|---|---|---|---|\n";
  for (const OptionRow& row : kOptions) {
    const Row described = Describe(row);
    out << "| " << described.option << " | " << described.member << " | " << described.value << " | "
        << described.effect << " | " << described.initial << " |\n";
  }
  return out.str();
}

int Write(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) {
    std::fprintf(stderr, "options_reference: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

int Check(const char* path, const std::string& text) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream committed;
  committed << file.rdbuf();
  if (!file && !file.eof()) {
    std::fprintf(stderr, "options_reference: cannot read %s\n", path);
    return 1;
  }
  if (committed.str() == text) {
    std::printf("%s matches the option table\n", path);
    return 0;
  }
  // The first line that differs, to say where.
  std::istringstream a(committed.str()), b(text);
  std::string lineA, lineB;
  int number = 1;
  while (true) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) break;
    if (!moreA || !moreB || lineA != lineB) {
      std::fprintf(stderr, "%s differs from the option table at line %d:\n  committed: %s\n  generated: %s\n", path,
                   number, moreA ? lineA.c_str() : "(end of file)", moreB ? lineB.c_str() : "(end of file)");
      break;
    }
    ++number;
  }
  std::fprintf(stderr, "regenerate it with the build target update_options_reference\n");
  return 1;
}

}  // namespace reference

int main(int argc, char* argv[]) {
  if (argc == 2) return reference::Write(argv[1], reference::Reference());
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return reference::Check(argv[2], reference::Reference());
  std::fprintf(stderr, "usage: options_reference FILE | --check FILE\n");
  return 2;
}
