#pragma once
// UTF-8 checks for text that comes from outside: stored values, script lines.
#include <cstddef>
#include <string>
#include <string_view>

namespace yw {

// Offset of the first byte that does not belong to well-formed UTF-8 (an
// overlong form, a surrogate or a code point past U+10FFFF included), or
// std::string_view::npos when the whole text is well formed.
size_t FirstInvalidUtf8(std::string_view text);
inline bool IsValidUtf8(std::string_view text) {
  return FirstInvalidUtf8(text) == std::string_view::npos;
}

// The text with every byte that is not well-formed UTF-8 written as "\xNN"
// (and a backslash before "x" doubled, so the result reads back unambiguously).
std::string EscapeInvalidUtf8(std::string_view text);

}  // namespace yw
