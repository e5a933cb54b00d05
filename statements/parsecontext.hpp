// What every parser of an extra statement does with a token: read the
// next one, register a syntax or semantic error at it and explain it.
#pragma once

#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"
#include "statements/diagnostics.hpp"
#include "statements/lexer.hpp"

namespace statements {

inline constexpr std::string_view kNoSegment = R"(\x)";

class ParseContext {
public:
    ParseContext(const StatementText& st, std::string_view routine) : st_(st), routine_(routine) {}

    const StatementText& text() const { return st_; }
    // The next token into tok; false when a service failed (traced).
    [[nodiscard]] bool next(LexToken& tok, ErrMsg& err)
    {
        qbsnt2(0, tok, st_, err);
        return !traced(err);
    }
    // A syntax error at column, then its explanation; false on a failure.
    [[nodiscard]] bool syntax(std::int32_t column, std::string_view fmt1, std::string_view fmt2, std::string_view text,
                std::int32_t value, ErrMsg& err)
    {
        qbsse2(placeAt(column, st_.statement), err);
        if (traced(err)) return false;
        return explain(routine_, fmt1, fmt2, text, value, err);
    }
    // A syntax error registered at column; the caller explains it.
    [[nodiscard]] bool syntaxAt(std::int32_t column, ErrMsg& err)
    {
        qbsse2(placeAt(column, st_.statement), err);
        return !traced(err);
    }
    // A semantic error at column, then its explanation.
    [[nodiscard]] bool semantic(std::int32_t column, std::string_view fmt1, std::string_view fmt2, std::string_view text,
                  std::int32_t value, ErrMsg& err)
    {
        qbsme2(placeAt(column, st_.statement), err);
        if (traced(err)) return false;
        return explain(routine_, fmt1, fmt2, text, value, err);
    }
    // A semantic error at column explained by three segments and texts.
    [[nodiscard]] bool semantic3(std::int32_t column, std::string_view fmt1, std::string_view fmt2, std::string_view fmt3,
                   std::string_view text1, std::string_view text2, std::string_view text3, ErrMsg& err)
    {
        qbsme2(placeAt(column, st_.statement), err);
        if (traced(err)) return false;
        return explain3(routine_, fmt1, fmt2, fmt3, text1, text2, text3, err);
    }
    // An explanation line alone.
    [[nodiscard]] bool say(std::string_view fmt1, std::string_view fmt2, std::string_view text, std::int32_t value, ErrMsg& err)
    {
        return explain(routine_, fmt1, fmt2, text, value, err);
    }
    std::string_view routine() const { return routine_; }

private:
    [[nodiscard]] bool traced(ErrMsg& err) const
    {
        if (!err.isError()) return false;
        services::RoutineTrace{routine_}.trace();
        return true;
    }
    StatementText st_;
    std::string_view routine_;
};

}  // namespace statements
