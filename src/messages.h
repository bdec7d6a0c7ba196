// Every fixed text the library prints, defined once. Wide texts are formats for the
// console layer (values inserted by %ls, counts by %zd and %d); narrow ones are formats
// for its narrow entry.
#pragma once

namespace qora::messages {

// Help fallbacks.
inline constexpr const wchar_t* kRegisterHelpTranslator = L"Please register your help message with QORAArgParser \n";
// Help() prints this when no callback was given, and then returns false.
inline constexpr const wchar_t* kRegisterHelpNamed = L"Please register your help message with QORAopArgParser \n";

// Argument acquisition.
inline constexpr const wchar_t* kUnableToConvert = L"Unable to convert one or more arguments to wide character form";
// Ends its own line, unlike the text above, after which the next output continues on the same
// line.
inline constexpr const wchar_t* kTargetNotNull = L"Target of conversion not NULL\n";

// The option loop.
inline constexpr const wchar_t* kInvalidArgument = L"*** Error : invalid argument (Arguments are case sensitive ) - %ls\n";
// Takes exactly one wide string; Print declares no format check, so a wrong argument list compiles
// unnoticed.
inline constexpr const wchar_t* kFilenameTooLong =
    L"Length of filename (%ls) at (%zd) characters exceeds maximum allowable of (%zd)\n";
// Arguments go in the order text, length, limit. The limit here is %d and must be passed as an
// int, whereas the filename text above reads its limit with %zd, so the two argument lists are not
// interchangeable.
inline constexpr const wchar_t* kViewnameTooLong =
    L"Length of viewname (%ls) at (%zd) characters exceeds maximum allowable of (%d)\n";
// The bounds 2 and 13 are part of the text, not arguments, so a change to the accepted range has
// to be repeated here. The only argument is the value as typed.
inline constexpr const wchar_t* kOptUnitOutOfRange =
    L"\n-optUnit value provided %ls is wrong, it should be between 2 to 13 as given in the help.\n";
inline constexpr const wchar_t* kBoolTooLong = L"Length of bool (%ls) at (%zd) characters exceeds maximum allowable of (%d)\n";

// The forms of the bounded narrow conversion.
inline constexpr const wchar_t* kInputFormatTooLong =
    L"Length of input format (%ls) at (%zd) characters exceeds maximum allowable of (%d)\n";
// The "invalid characters" texts take the value alone, while their "too long" partners take value,
// length and limit.
inline constexpr const wchar_t* kInputFormatInvalid = L"Input format (%ls) contained invalid characters\n";
inline constexpr const wchar_t* kOutputFormatInvalid = L"Output format (%ls) contained invalid characters\n";
inline constexpr const wchar_t* kTargetUnitTooLong =
    L"Length of target unit (%ls) at (%zd) characters exceeds maximum allowable of (%d)\n";
inline constexpr const wchar_t* kTargetUnitInvalid = L"Target unit (%ls) contained invalid characters\n";
inline constexpr const wchar_t* kSourceUnitTooLong =
    L"Length of source unit (%ls) at (%zd) characters exceeds maximum allowable of (%d)\n";
inline constexpr const wchar_t* kSourceUnitInvalid = L"Source unit (%ls) contained invalid characters\n";
inline constexpr const wchar_t* kRepresentationTooLong =
    L"Length of representation type/s (%ls) at (%zd) characters exceeds maximum allowable of (%d)\n";
inline constexpr const wchar_t* kRepresentationInvalid = L"Representation type/s (%ls) contained invalid characters\n";
inline constexpr const wchar_t* kInputSchemaTooLong =
    L"Length of Input schema (%ls) at (%zd) characters exceeds maximum allowable of (%d)\n";
inline constexpr const wchar_t* kInputSchemaInvalid = L"Input schema path (%ls) contained invalid characters\n";

// The companion bridge (narrow formats).
inline constexpr const char* kLoadFailed = "\nQORAOP CAUTION : QORXLibrary::Load failed for %s with error";
// Completes the line that kLoadFailed leaves open, which is why it starts without a newline. The
// string comes first, then the int: an empty string and 2 end the line as "with error code = 2".
inline constexpr const char* kLoadFailedCode = "%s code = %d \n";
// Narrow like the two above, so its %s takes a char string and it goes through PrintNarrow.
inline constexpr const char* kNoFunction = "No %s function in library.\n";

}  // namespace qora::messages
