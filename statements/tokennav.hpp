// Walking a token list an item at a time: a coefficient or variable with
// its arguments, a sum or quantifier with its index and set, and a look
// ahead for a condition.  Nothing is skipped: an item ends right after its
// last argument, set or index token; the body of a sum, product, maximum,
// minimum or condition is read token by token by the caller.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "statements/tokens.hpp"

namespace statements {

// The reader's callers: the model compiler ("quendil") wants elements of
// sets with fixed elements, the generated programs ("pqhs") of sets with
// known elements and never meet an index pointer standing alone.
enum class TokenCaller { Quendil, Pqhs };

inline constexpr int kMaxItemArguments = 10;

// The model tables an item is read against, each entry k at [k - 1].
struct ItemTables {
    std::span<const std::int32_t> csnind;   // arguments of each coefficient
    std::span<const std::int32_t> vcnind;   // arguments of each variable
    std::int32_t numst = 0;
    std::span<const char> stelst;           // element state of each set
    std::span<const std::int32_t> ssz;      // set sizes
    std::span<const std::string> stnm;      // set names, 12 characters
};

// Where an item's set mappings go: their integers and offsets in order of
// appearance, at most ints.size() of them (the room named `name`).
struct MappingRoom {
    std::span<std::int32_t> ints;
    std::span<std::int32_t> offsets;
    std::string_view name;
};

// One item.  For an operand ("rv", "vv", "$p", or "ie" for an index,
// element or mapping met alone) its arguments; for a sum or quantifier its
// index (negative for an index pointer) and set; for "$p" the set; for a
// sum, quantifier or BCE the condition flag (the next token is "BCOND").
struct Item : Token {
    std::int32_t index = 0;
    std::int32_t set = 0;
    std::int32_t condition = 0;
    std::int32_t nargs = 0;
    std::array<char, kMaxItemArguments> argKind{};
    std::array<std::int32_t, kMaxItemArguments> argInt{};
    std::array<std::int32_t, kMaxItemArguments> argOffset{};
    std::array<std::int32_t, kMaxItemArguments> argSet{};
    std::array<std::int32_t, kMaxItemArguments> argMappings{};
    std::int32_t totalMappings = 0;
};

// The next token, with the integer forms of sums, products, maxima and
// minima folded into the real ones (ISUM to RSUM, BICE to BCE ...).
void qbnxpt(int unit, const TokenRecords& records, std::int32_t pos, std::int32_t maxpos, Token& tok,
            ErrMsg& err);

// The next item, words not folded.
void qbnxt4(TokenCaller caller, int unit, const TokenRecords& records, std::int32_t pos,
            std::int32_t maxpos, Item& item, const MappingRoom& maps, const ItemTables& tables,
            ErrMsg& err);
// The next item with the words folded as by qbnxpt.
void qbnxt3(TokenCaller caller, int unit, const TokenRecords& records, std::int32_t pos,
            std::int32_t maxpos, Item& item, const MappingRoom& maps, const ItemTables& tables,
            ErrMsg& err);
// qbnxt3 for the model compiler's caller code.
void qbnxt2(int unit, const TokenRecords& records, std::int32_t pos, std::int32_t maxpos, Item& item,
            const MappingRoom& maps, const ItemTables& tables, ErrMsg& err);

// For every token of type `tktp` from `start` to `maxpos`, puts `text` into
// table entry tkint (1 to `limit`, at [tkint - 1]).
void qbtoix(int unit, const TokenRecords& records, std::int32_t start, std::int32_t maxpos,
            std::string_view tktp, char text, std::int32_t limit, std::span<char> table, ErrMsg& err);

}  // namespace statements
