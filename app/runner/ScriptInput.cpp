/*
 * Turns outside text into checked values or a refusal. None of the functions keeps state or calls
 * another, so each can be used alone. Refusals from the file and line checks come back as a phrase
 * without the path or line number, which the caller has to add; the number parsers only return
 * false.
 */
#include "app/runner/ScriptInput.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/core/Utf8.h"

namespace yw {

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    error = "cannot be read (" + std::generic_category().message(errno) + ")";
    return false;
  }
  // Tested before opening, because opening a FIFO for reading would block until something writes
  // to it. stat follows links, so a link to a regular file passes.
  if (!S_ISREG(st.st_mode)) {
    error = "is not a regular file";
    return false;
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes) {
    error = "is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  // Read at most one byte past the limit: the file may grow meanwhile.
  text.clear();
  char chunk[1 << 16];
  // A short last read puts the stream in a failed state but still delivers bytes, so the loop
  // tests gcount and not the stream; the next read then yields 0 and ends it.
  while (text.size() <= kMaxScriptBytes && in.read(chunk, sizeof chunk).gcount() > 0)
    text.append(chunk, static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxScriptBytes) {
    error = "is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
    return false;
  }
  return true;
}

std::string CheckLineBytes(std::string_view line) {
  // NUL is valid UTF-8, so it needs its own test. Columns count bytes from 1.
  if (const size_t nul = line.find('\0'); nul != std::string_view::npos)
    return "a NUL byte at column " + std::to_string(nul + 1);
  if (const size_t bad = FirstInvalidUtf8(line); bad != std::string_view::npos)
    return "bytes that are not UTF-8 at column " + std::to_string(bad + 1) + " (\"" +
           EscapeInvalidUtf8(line.substr(bad, 8)) + "\")";
  return {};
}

bool ParseDecimal(std::string_view s, double& out, bool* outOfRange) {
  if (outOfRange) *outOfRange = false;
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // "5." and ".5" each count one digit and pass; "." or a lone sign counts none.
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  if (i != s.size()) return false;
  // from_chars reads no leading '+' and is the same in every locale.
  const size_t from = s[0] == '+' ? 1 : 0;
  const auto r = std::from_chars(s.data() + from, s.data() + s.size(), out);
  if (r.ec == std::errc::result_out_of_range) {
    // Below the smallest double reads as zero; beyond the largest is refused.
    const double v = std::strtod(std::string(s).c_str(), nullptr);
    // "1e-400" becomes 0 and is accepted, while "1e400" becomes infinity and sets outOfRange.
    if (!std::isinf(v)) {
      out = v;
      return true;
    }
    if (outOfRange) *outOfRange = true;
    return false;
  }
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool ParseWholeNumber(std::string_view s, long long max, long long& out) {
  // Eighteen digits always fit a long long, so stoll cannot throw; leading zeros count towards the
  // limit.
  if (s.empty() || s.size() > 18) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  out = std::stoll(std::string(s));
  return out <= max;
}

}  // namespace yw
