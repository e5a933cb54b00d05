// The text form of Header Array data: the "how much data" statement that
// stands before each array of a text data file (its reader, its writer with
// the comment lines before the values), the question about the order of
// values typed at the terminal, and the comment line before each matrix of
// an array of more than two dimensions.
//
// Statement grammar: 1 to 7 sizes (digits only; a spreadsheet's sizes may
// each be followed directly by its separator, "7|5|"), then in any order at most
// one type word ("real", "integer"; or "strings length n" after exactly one
// size), at most one order word ("row_order", "col_order", "spreadsheet"),
// header "...", longname "...", coefficient NAME(args); ended by ";".
// Keywords in full, any case; "," ignored; "!" starts a comment ("!!" is one
// "!"); text outside a comment may not pass column 500.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "harray/arraytext.hpp"
#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// What one statement says.  The caller sizes header, longName and
// coefficient to their fields (txphmd: 4, 70, 12; txhmd2: 80 each).
struct HowMuchData {
    Sizes7 sizes = kOnes7;
    std::int32_t nsizes = 0;
    // Data type: "r", "i", "c"; "x" after a statement that could not be read
    // (only when the type is not checked).  With checkType it is the type
    // expected, and stays so.
    std::string type = "r";
    // Order: "row", "col", "sso"; "xxx" after a statement that could not be read.
    std::string order = "row";
    std::int32_t first = 1;   // 1: the file ended before any word of a statement
    std::int32_t ok = 1;      // 0: the statement could not be read
    std::int32_t haveHeader = 0;
    std::string header = std::string(4, ' ');
    std::int32_t haveLong = 0;
    std::string longName = std::string(70, ' ');
    std::int32_t haveCoef = 0;
    std::string coefficient = std::string(12, ' ');
    // The character written directly after each size, the separator of the
    // values of a spreadsheet; blank when the sizes stand alone.
    char separator = ' ';
};

// A character that can be part of a number as the text readers take one
// (digits, ".", signs, exponent letters): a separator made of one would be
// read back as part of the values, so the FILE statement refuses it.
[[nodiscard]] bool numberCharacter(char c);

// What a spreadsheet's statement writes after each size for the separator
// of its values: the separator itself wherever the statement reader takes
// it back as such; a blank for a tab (no control character in the
// statement) and for ";" (which ends the statement; the values' reader
// takes ";" between values in any case); "!!" for "!" (a lone "!" starts a
// comment).
std::string separatorAfterSizes(char separator);

// Reads one statement from the text file on unit (not 0).  A statement that
// cannot be read prints the syntax help and the problem; outside recovery
// mode that is "E-Unexpected input in non-recovery mode", in recovery mode
// ok = 0 with the message as it was.  The end of the file before any word
// gives first = 1, ok = 1.  Control characters leave the warning
// "W-Is this really a text file?".
void txhmdf(int unit, std::int32_t checkType, HowMuchData& hmd, ErrMsg& err);

// For the closure and shock readers: 80-character fields, and no statement
// is "E-Error reading how much data is on text file".
void txhmd2(int unit, std::int32_t checkType, std::string& type, std::int32_t& nsizes, Sizes7& sizes,
            ErrMsg& err);

// The results of txphmd.
struct TextArrayShape {
    bool read = false;
    bool write = false;
    bool terminal = false;
    Sizes7 newSizes = kOnes7;          // the effective sizes
    std::int32_t ndim = 1;             // how many of them
    Sizes7 dimmap{};                   // position in the caller's sizes of each (0 beyond ndim)
    bool exact = false;                // read with known sizes: equal position by position
    char separator = ' ';              // read: the statement's separator (HowMuchData)
};

// Prepares the read (acttp "r") or write ("w") of one array on unit (0 the
// terminal): the effective shape, the shape line, the comment lines and the
// statement.  order is read from the file on a file read, given on a write
// ("row", "col", "sso", "sse").  ok becomes 0 when a read finds no further
// statement, one it cannot read, or other sizes than known: callers test ok,
// the message stays blank in those cases.  On a file read header, longName
// and haveHeader receive the statement's.
void txphmd(std::string_view acttp, int unit, std::string_view rqdtp, std::int32_t knowsz, std::int32_t keepones,
            std::string& order, char separator, std::int32_t solution, std::int32_t showshape, Sizes7& sizes,
            std::int32_t labels, TextArrayShape& shape, std::int32_t& ok, std::int32_t& haveHeader,
            std::string& header, std::string& longName, ErrMsg& err);

// Asks at the terminal whether values come in row or column order.
void txortr(std::int32_t ndim, std::string& order, ErrMsg& err);

// The set tables a matrix comment names (sets, their element states and
// first positions, the element store).
using MatrixSetTables = SetNameTables;

// The comment line before one matrix (doHead), and with haveNames the text
// naming the coefficient's component (csexp, its size the room; length
// used).  free are the two argument positions (1-based) that vary within
// the matrix, freeSizes their sizes; elts are the element positions of the
// acdim arguments, changed as described in the header.
void txsmhd(std::int32_t doHead, int unit, std::int32_t acdim, std::int32_t haveNames, std::string_view coefficient,
            char sep, std::span<const std::int32_t> sets, std::span<std::int32_t> elts,
            const std::array<std::int32_t, 2>& free, const std::array<std::int32_t, 2>& freeSizes,
            const MatrixSetTables& tables, std::string& csexp, std::int32_t& length, ErrMsg& err);

}  // namespace harray
