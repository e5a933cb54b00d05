// Writers of the statement records of the extra-statement (EXS) file: set
// ("st"), subset ("ss"), transfer ("tr") and the end record ("dn").  Their
// layouts are the ones in tables/statementrecords.hpp, which every reader
// of the file uses.  Generated code lines, which the model compiler's use
// of these writers would also produce, are never asked for here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace statements {

using services::ErrMsg;

// What the SET parser leaves for a set record, beside the set table.
struct SetStatementFacts {
    char szst = 'f';                  // 'f' fixed, 'c' size coefficient, 'e' elements, 'i', '?'
    std::int32_t elementFile = 0;     // logical file of the names, 0 none
    std::string elementHeader = "    ";
    std::int32_t szcn = 0;
    std::int32_t iscn = -1;           // or a definition code (-100 ... -210)
    std::int32_t iecn = -1;
    std::int32_t isin = 0;
    std::int32_t iein = 0;
    std::string istem = "      ";
};

// Set record of set setno of the run tables.
void qbcdst(int exsUnit, std::int32_t setno, char postsim, const SetStatementFacts& facts, ErrMsg& err);

// What the subset's statement gives, beside the subset and set tables: the
// kind ('e' by elements, 'n' by numbers, 'C' complement), the file and
// header of the numbers (kind 'n'), and the small set's intertemporal
// values (the complement's codes and sets).
struct SubsetStatementFacts {
    char kind = 'e';
    std::int32_t elementFile = 0;
    std::string elementHeader = "    ";
    std::int32_t iscn = -1;
    std::int32_t iecn = -1;
    std::int32_t isin = 0;
    std::int32_t iein = 0;
};

// Subset record of subset q: the head record, then the form its kind and
// its sets' types choose.  A complement searches its chain among the
// subsets that existed before the statement (block nssbfi).
void qbcdss(int exsUnit, std::int32_t q, char postsim, const SubsetStatementFacts& facts, ErrMsg& err);

// Transfer record of entry `entry` of the transfer table.
void qbcdtr(int exsUnit, std::int32_t entry, ErrMsg& err);

// The end record "dn", last record of a non-empty file.
void qbcddn(int exsUnit, ErrMsg& err);

}  // namespace statements
