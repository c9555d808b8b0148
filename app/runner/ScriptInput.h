#pragma once
// Checks on what a runner script brings in from outside: the file itself, the
// bytes of each line and the numbers in it.
#include <cstddef>
#include <string>
#include <string_view>

namespace yw {

constexpr size_t kMaxScriptBytes = 4u << 20;  // a script file's size limit

// Reads a script: a regular file (not a folder, a device or a FIFO) of at most
// kMaxScriptBytes. False with the reason otherwise.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

// "" when a line's bytes can be a script line, else what is wrong and where
// (a NUL byte; bytes that are not UTF-8, shown as \xNN).
std::string CheckLineBytes(std::string_view line);

// A decimal number: an optional sign, digits with an optional fraction (or a
// fraction alone), an optional exponent; nothing else (no hex, "inf", "nan"
// or spaces). False for anything else, with `outOfRange` set when it is one
// but beyond the range of a double.
bool ParseDecimal(std::string_view text, double& out, bool* outOfRange = nullptr);

// Digits only, at most `max`.
bool ParseWholeNumber(std::string_view text, long long max, long long& out);

}  // namespace yw
