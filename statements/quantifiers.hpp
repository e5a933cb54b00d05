// The quantifiers "(ALL, index, set)" that begin an extra write or display
// statement: the test whether one follows, its parser, and the activation
// of its index for the rest of the statement.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "statements/lexer.hpp"
#include "statements/tokens.hpp"

namespace statements {

// The token list of one statement, held in memory.  Room for the largest
// statement the grammar allows (a 4-argument object under four quantifiers
// with a header and a 70-character long name takes 52 records); the room
// check names it "MMREC".
struct StatementTokens {
    static constexpr std::int32_t kRoom = 128;
    TokenRecords records;
    std::int32_t count = 0;
    // Appends one token while no extra statement has had an error.
    [[nodiscard]] bool append(std::string_view type, std::int32_t value, std::string_view text, ErrMsg& err);
};

// The indices made active by the statement's quantifiers (at most 7).
struct ActiveIndices {
    static constexpr std::int32_t kRoom = 7;   // MMINSK
    std::int32_t count = 0;
    std::array<std::string, kRoom> names{};     // 12 characters
    std::array<std::int32_t, kRoom> numbers{};  // in INNAM
    std::array<std::int32_t, kRoom> sets{};     // -1 when the set is unknown
};

// Whether the next tokens are "(", "ALL" and "," (the first `required` of
// them); the read position is left after the tokens read.  lexicalError 1
// when the lexer gave an error token on the way.
void qbsiq(int required, int& lexicalError, int& quantifierNext, const StatementText& st, ErrMsg& err);

// One quantifier as parsed.
struct Quantifier {
    bool endOfText = false;
    bool error = false;                // a syntax error (reported unless testOnly)
    bool conditionFollows = false;     // it ended with ":"
    std::string index;                 // as written
    std::int32_t indexNumber = 0;
    std::string set;
    std::int32_t setNumber = 0;
};

// Parses one quantifier of a statement of kind `kind` ("wr", "ds" ...),
// activates its index and appends its three tokens to `tokens`.
void qbsgq(std::string_view kind, bool testOnly, ActiveIndices& active, StatementTokens& tokens, Quantifier& q,
           const StatementText& st, ErrMsg& err);

// Activates index `name` (written at `column`) and gives its number in INNAM.
void qbsmix(std::string_view name, std::int32_t column, ActiveIndices& active, std::int32_t& number,
            const StatementText& st, ErrMsg& err);

}  // namespace statements
