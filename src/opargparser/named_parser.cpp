// The public face of the named-argument parser: it owns the registry, parses once at
// construction and hands the typed reads to the registry.
#include <memory>

#include "QORAopUtilities.h"
#include "named_parser_impl.h"

QORAopArgParser::QORAopArgParser(int nameCount, const char* const* names, int argc, char** argv,
                                 QORAHelpCallback help, bool setUserLocale)
    : impl_(nullptr), success_(false) {
  // Owned locally until the parse is over, so that an allocation failure inside it
  // still releases the registry and any directory already extracted.
  auto impl = std::make_unique<QORAopArgParserImpl>(nameCount, names, help, setUserLocale);
  success_ = impl->Parse(argc, argv);
  impl_ = impl.release();
}

QORAopArgParser::~QORAopArgParser() {
  if (impl_ != nullptr) {
    impl_->ReleaseTemporaryDirectories();
    delete impl_;
  }
  impl_ = nullptr;
  success_ = false;
}

bool QORAopArgParser::IsSuccess() const { return success_; }

bool QORAopArgParser::PrintHelpMessage() const { return impl_ != nullptr && impl_->Help(); }

bool QORAopArgParser::GetStringValueFor(const char* name, const char*& value) const {
  return impl_ != nullptr && impl_->GetString(name, value);
}

bool QORAopArgParser::GetWStringValueFor(const char* name, const wchar_t*& value) const {
  return impl_ != nullptr && impl_->GetWString(name, value);
}

bool QORAopArgParser::GetIntegerValueFor(const char* name, int& value) const {
  return impl_ != nullptr && impl_->GetInteger(name, value);
}

bool QORAopArgParser::GetDoubleValueFor(const char* name, double& value) const {
  return impl_ != nullptr && impl_->GetDouble(name, value);
}

bool QORAopArgParser::GetBooleanValueFor(const char* name, bool& value) const {
  return impl_ != nullptr && impl_->GetBoolean(name, value);
}

bool QORAopArgParser::GetArrayValueFor(const char* name, std::vector<int>& values) const {
  return impl_ != nullptr && impl_->GetArray(name, values);
}
