// Token records: the 4-character records in which formulas, equations,
// updates and the extra statements' expressions are held as token lists.
// The model compiler writes them into the Auxiliary Statement file and the
// lists are read back unchanged, so the layout below is fixed:
//
//   - the first record of a token holds its type letter, then 3 characters
//     of payload; further records of the same token follow directly;
//   - an integer is its decimal text: up to 3 characters in one record
//     ("C12 "), 4 to 6 characters in two ("C12*", "345 "); longer does not fit;
//   - a text takes 3 characters a record, continuation records begin "*";
//   - an operator takes one record: "O" and a word of up to 3 characters,
//     or "X" and the first 3 letters of a long word (restored from the table
//     of long words on reading);
//   - the offset of "jn", "j*" and "np" is the "os" token that follows.
//
// A list lives in an array of records indexed from 1 (unit 0) or in a
// direct-access file open on a unit (record p is record number p).  This
// unit needs no model table, so that a writer of Auxiliary files can use
// it alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace statements {

using services::ErrMsg;
using services::FArray;

using TokenRecords = FArray<std::string>;   // 4-character records, from 1

inline constexpr int kTokenRecordLength = 4;
inline constexpr int kMaxTokenText = 128;    // longest text of one token
inline constexpr int kOperatorWordLength = 6;

// Writes one token at `stpos` and returns the records it took in `nrec`.
// With `countOnly` and unit 0 it only counts; with a non-zero unit a
// count-only call returns nrec 0.  `room` is the number of records the
// array holds, named `roomName` in the room check.
void qbttk0(int unit, std::int32_t room, std::string_view roomName, TokenRecords& records,
            std::int32_t stpos, std::string_view tktp, std::int32_t tkint, std::string_view tkcha,
            std::int32_t& nrec, bool countOnly, ErrMsg& err);

// Front end with room handling by the room's name: "MMREC" a fixed array
// (refused when too small), "MMVESK" and "MMOESK" the value and operator
// record stacks of module qbstack, which grow as needed (the stack itself is
// written, whatever array is passed, since growing replaces it).  Any other
// name reaches qbttk9, which must not be called in these programs.
void qbttk(int unit, std::int32_t room, std::string_view roomName, TokenRecords& records,
           std::int32_t stpos, std::string_view tktp, std::int32_t tkint, std::string_view tkcha,
           std::int32_t& nrec, ErrMsg& err);

// One token as read back.  `tkcha` is the operator word (6 characters,
// blank for other types); `tkcha2` the assembled text of a text token, its
// length 3 times its records; `offset` that of "jn", "j*" and "np".
struct Token {
    std::int32_t next = 0;
    std::string tktp = "  ";
    std::int32_t tkint = 0;
    std::string tkcha = std::string(kOperatorWordLength, ' ');
    std::int32_t offset = 0;
    std::string tkcha2 = std::string(kMaxTokenText, ' ');   // receiving field: its size is the room
    std::int32_t length = 0;
};

// Reads the token at `pos` of a list whose last record is `maxpos`.
void qbnxpt2(int unit, const TokenRecords& records, std::int32_t pos, std::int32_t maxpos,
             Token& tok, ErrMsg& err);
// The integer of a token whose first record `first` stands at `pos`.
void qbnxti(int unit, const TokenRecords& records, std::int32_t pos, std::int32_t maxpos,
            std::string_view first, std::int32_t& tkint, std::int32_t& nrec, ErrMsg& err);
// The text of a token whose first record stands at `pos`, into `text`
// (its size is the receiving field).
void qbnxtc(int unit, const TokenRecords& records, std::int32_t pos, std::int32_t maxpos,
            std::string_view first, std::string& text, std::int32_t& length, std::int32_t& nrec,
            ErrMsg& err);

// The placeholder of a statement-compiler token writer: reports that it
// must not be called here.
void qbttk9(ErrMsg& err);

// The reporter of every routine that must not be called in these programs.
void zvncal(std::string_view routine, ErrMsg& err);

}  // namespace statements
