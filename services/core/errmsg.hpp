// The run-wide error message: a 70-character, blank-padded text handed back
// by nearly every operation as its last argument.  Blank means success, a
// first character 'E' an error ("E2" selects exit code 2 at the stop), "W-" a
// warning that callers treat as success.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace services {

class ErrMsg {
public:
    static constexpr std::size_t kLen = 70;

    ErrMsg() { clear(); }
    explicit ErrMsg(std::string_view text) { set(text); }

    // Fortran assignment: the text is cut or blank-padded to 70 characters.
    void set(std::string_view text);
    void clear() { buf_.fill(' '); }

    char first() const { return buf_[0]; }
    [[nodiscard]] bool isError() const { return buf_[0] == 'E'; }
    [[nodiscard]] bool isWarning() const { return buf_[0] == 'W' && buf_[1] == '-'; }
    [[nodiscard]] bool blank() const;
    [[nodiscard]] bool startsWith(std::string_view prefix) const { return text().starts_with(prefix); }

    // Character n, 1-based as the messages are described ("set only its
    // first character to 'E'").
    char& at(std::size_t n) { return buf_[n - 1]; }
    char at(std::size_t n) const { return buf_[n - 1]; }

    // All 70 characters, trailing blanks included.
    std::string_view text() const { return {buf_.data(), kLen}; }
    // Up to the last non-blank character; an all-blank message gives "".
    std::string trimmed() const;

    bool operator==(const ErrMsg&) const = default;
    bool operator==(std::string_view other) const;

private:
    std::array<char, kLen> buf_;
};

}  // namespace services
