// The named-argument parser (placeholder until the registry lands).
#include "QORAopUtilities.h"

QORAopArgParser::QORAopArgParser(int, const char* const*, int, char**, QORAHelpCallback, bool)
    : impl_(nullptr), success_(false) {}
QORAopArgParser::~QORAopArgParser() = default;
bool QORAopArgParser::IsSuccess() const { return success_; }
bool QORAopArgParser::PrintHelpMessage() const { return false; }
bool QORAopArgParser::GetStringValueFor(const char*, const char*&) const { return false; }
bool QORAopArgParser::GetWStringValueFor(const char*, const wchar_t*&) const { return false; }
bool QORAopArgParser::GetIntegerValueFor(const char*, int&) const { return false; }
bool QORAopArgParser::GetDoubleValueFor(const char*, double&) const { return false; }
bool QORAopArgParser::GetBooleanValueFor(const char*, bool&) const { return false; }
bool QORAopArgParser::GetArrayValueFor(const char*, std::vector<int>&) const { return false; }
