// Test-only builder of token lists: writes tokens one after another
// through the token writer into a record array that grows as needed, so
// tests can write the lists the model compiler writes (formulas, updates,
// backsolves, submatrices) without spelling out records.
//
//     TokenListBuilder b;
//     b.op("BFM").cs(1, {I(1)}).op(":=").sum(1, 2).cs(2, {I(1), I(2)}).op("ESUM").op("EFM");
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "statements/tokens.hpp"

namespace statements::testing {

// One argument of a coefficient or variable: an index (with an offset), an
// index pointer, or an element of a set; mappings applied before it.
struct Arg {
    char kind = 'i';               // 'i' index, '*' index pointer, 'e' element
    std::int32_t value = 0;
    std::int32_t offset = 0;
    std::int32_t set = 0;          // elements
    std::vector<std::pair<std::int32_t, std::int32_t>> mappings;   // (mapping, offset)
};
inline Arg I(std::int32_t index, std::int32_t offset = 0) { return {'i', index, offset, 0, {}}; }
inline Arg P(std::int32_t index, std::int32_t offset = 0) { return {'*', index, offset, 0, {}}; }
inline Arg E(std::int32_t element, std::int32_t set) { return {'e', element, 0, set, {}}; }
inline Arg M(std::int32_t mapping, Arg inner, std::int32_t offset = 0)
{
    inner.mappings.insert(inner.mappings.begin(), {mapping, offset});
    return inner;
}

class TokenListBuilder {
public:
    // Any single token, as the writer takes it.
    TokenListBuilder& token(std::string_view tktp, std::int32_t tkint = 0, std::string_view text = {});
    TokenListBuilder& op(std::string_view word) { return token("op", 0, word); }
    TokenListBuilder& rc(std::string_view constant) { return token("rc", 0, constant); }
    TokenListBuilder& cs(std::int32_t coefficient, std::initializer_list<Arg> args = {});
    TokenListBuilder& vc(std::int32_t variable, std::initializer_list<Arg> args = {});
    TokenListBuilder& arg(const Arg& a);
    // "RSUM" (or another aggregate word), the index and the set.
    TokenListBuilder& sum(std::int32_t index, std::int32_t set, std::string_view word = "RSUM");
    TokenListBuilder& all(std::int32_t index, std::int32_t set) { return sum(index, set, "ALL"); }
    // A function name and its opening bracket; close with op(")").
    TokenListBuilder& fn(std::string_view name) { return token("fn", 0, name).op("("); }
    TokenListBuilder& pos(const Arg& a, std::int32_t set);   // $POS(a, set)

    // The records, 1 to size().
    const TokenRecords& records() const { return recs_; }
    std::int32_t size() const { return top_; }
    std::vector<std::string> texts() const;

private:
    TokenRecords recs_;
    std::int32_t top_ = 0;
};

}  // namespace statements::testing
