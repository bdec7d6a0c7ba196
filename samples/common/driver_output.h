// What both sample drivers do with their own output: errors on standard error after
// what standard output holds so far, and a standard output that fails is a failure.
#pragma once

namespace sample {

// Names the program in its messages, and closes standard output at exit, after
// everything else (the parser's destructor included) has written to it: a write or the
// close that failed (a full disk, a closed pipe) ends the program with outputFailedStatus
// and one line on standard error, never with success.
void SetUpOutput(const char* program, int outputFailedStatus);

// "program: " and the formatted text, on one line of standard error, after standard
// output is flushed (so that it comes after the help, say).
__attribute__((format(printf, 1, 2))) void Error(const char* format, ...);

}  // namespace sample
