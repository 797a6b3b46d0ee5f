#pragma once
// The one error type that file and control operations raise. Nothing in the program stops it (what
// tidies up on its way throws it on): it ends the command where it arose and the application's
// error box shows its text.

#include <stdexcept>
#include <string>

class EPlatformError : public std::runtime_error {
public:
    explicit EPlatformError(const std::string& message) : std::runtime_error(message) {}
};

// "Cannot open file %s" and friends: the text with the file name put in place of %s.
// Kept out of line, as the rare path it is, even where its callers are flattened into theirs.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseError(const char* format, const std::string& fileName = {});
