// Names and values as the sample drivers show them: UTF-8 in which nothing can move the
// terminal's cursor, change its colours or hide what follows.
#pragma once

#include <string>
#include <string_view>

namespace sample {

// The text with every byte of a C0 control (U+0000 to U+001F), DEL, a C1 control (U+0080
// to U+009F) and of anything that is not valid UTF-8 written as \xNN (two lowercase hex
// digits); everything else as it is.
std::string Shown(std::string_view utf8);

// Wide text (a setting of the library, a name the companion answered) shown the same way.
// On Linux a character U+DC80 to U+DCFF stands for a command-line byte that was not
// UTF-8 and is shown as that byte, \xNN; on Windows a lone surrogate is not valid either.
std::string Shown(const wchar_t* text);

}  // namespace sample
