// Fixed-width, blank-padded texts.
//
// A text of declared width N is a std::string of size N.  Assignment between
// texts follows the Fortran rule: the source is cut or blank-padded to the
// destination's width (assign).  The significant length is the position of
// the last non-blank character, 1 for an all-blank text and 0 for a text of
// width 0 (sigLen).  Case folding touches the 26 ASCII letters only; every
// comparison names the rule it uses in its name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace services {

inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The text cut or blank-padded to width n.
std::string padded(std::string_view s, std::size_t n);

// Fortran assignment: dst keeps its width.
void assign(std::string& dst, std::string_view src);

// Position (1-based) of the last non-blank; 1 when all blank; 0 when empty.
std::size_t sigLen(std::string_view s);

// The significant part, s.substr(0, sigLen(s)): an all-blank text gives one
// blank, an empty text stays empty.
std::string_view trimmedView(std::string_view s);
inline std::string trimmed(std::string_view s) { return std::string(trimmedView(s)); }

[[nodiscard]] bool isBlank(std::string_view s);

// The text without its trailing blanks: an all-blank text gives an empty one.
std::string_view stripTrailing(std::string_view s);
// Length without trailing blanks: 0 for an all-blank or empty text.
inline std::size_t nblen(std::string_view s) { return stripTrailing(s).size(); }

inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);

// Equal after removing trailing blanks (case-sensitive).
[[nodiscard]] bool equalTrimmed(std::string_view a, std::string_view b);
// Equal after removing trailing blanks, ignoring the case of ASCII letters.
[[nodiscard]] bool equalTrimmedNoCase(std::string_view a, std::string_view b);

}  // namespace services
