// The tables computed from a manifest, never typed into it: statement
// numbers and kinds, the coefficients each statement touches, the read and
// write tables and the element tables of the sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "standin/manifest.hpp"

namespace standin {

// One entry of the statement table (IG order).
struct StatementEntry {
    std::string igtp;                   // two letters; "cd" for a filler
    std::int32_t igln = 0;
    std::vector<std::int32_t> csri;     // NCSR is its size
    std::int32_t igtn = 0;              // ordinal within the kind
    std::string igps = "n";
    int row = -1;                       // index into Manifest::statements, -1 for a filler
};

// One read or write of the data tables.
struct DataTransfer {
    std::int32_t ig = 0;
    std::int32_t csno = 0, flno = 0;
    std::string header, longName;
    int dataRow = -1;                   // index into Manifest::data
    std::int32_t readno = 0;            // READNO of its statement record
};

// I6: a read from the terminal (flno -1) is the read-back of data a
// first-pass-guarded formula sets: never carried out in the first pass,
// later subintervals take the values the update-mode write left on the
// extra-data file (file NUMFL + 1) under its HDUPD.
[[nodiscard]] inline bool isReadBack(const DataRow& row) { return row.role == DataRole::Read && row.flno == -1; }

// The header under which the updated values of a read are found: its
// `hdupd`, else (a read-back) its own header.
inline std::string updatedHeader(const DataRow& row) { return row.hdupd.empty() ? row.header : row.hdupd; }

struct SetTables {
    // "f" fixed, "r" read, "F" condition, "=" equal, "p" product, "E"
    // expression, "R" ranked, "i" intertemporal, "u" size only
    std::vector<std::string> elst;
    std::vector<std::int32_t> elad, szub, szub0;
    std::vector<std::string> sttp, stps;
    std::vector<std::string> stel;      // names of the fixed sets, in set order
    std::vector<std::int32_t> stsi, stei;   // first and last index of an intertemporal set
    std::vector<std::string> sttm;          // its stem
    // Set expressions: per set the number of codes and of singletons, all
    // codes set after set, the singletons' names in order of appearance.
    std::vector<std::int32_t> ntse, sxpa, nssg;
    std::vector<std::string> ssga;
};

// The codes of a set expression: an earlier set by its name, "(" -1, ")"
// -2, "u" -3, "i" -4, "+" -5, "-" -6, "\" -7, and a quoted element name
// ('r01') a singleton, -20 - k for the k-th of the expression.
void encodeSetExpression(const Manifest& m, const SetRow& set, std::vector<std::int32_t>& codes,
                         std::vector<std::string>& singletons, services::ErrMsg& err);

struct Derived {
    std::vector<std::int32_t> igOfRow;  // per BCBC row; 0 for a row without records
    std::vector<StatementEntry> statements;
    std::vector<std::int32_t> cnin, cstn;
    std::vector<DataTransfer> reads, writes;
    std::vector<std::int32_t> readnoOfRow;   // per BCBC row: READNO of a read, else 0
    SetTables sets;
    std::int32_t numfm = 0;
    std::vector<std::string> csrc;      // per coefficient: "y" under a range check of initial values
    std::vector<std::string> innm;      // index names (INNM)
};

// Statement numbers (D1): the known numbers of formulas, assertions and set
// formulas kept; every other statement with records and every zero-divide
// default takes the lowest free numbers between its neighbouring known
// numbers, in file order; a gap too small is an error naming it; numbers
// left over up to the largest (or the program's floor) become fillers.
// IGLN: known lines kept, others interpolated.
void numberStatements(const Manifest& m, Derived& d, services::ErrMsg& err);

// Coefficient entries (D3), ordinals within kind (D4).  Needs the numbers.
void statementEntries(const Manifest& m, Derived& d, services::ErrMsg& err);

// Argument sets (D2).
void coefficientArguments(const Manifest& m, Derived& d);

// Read and write tables (D5), in statement order.
void transferTables(const Manifest& m, Derived& d, services::ErrMsg& err);

// Element tables of the sets (D10).
void setTables(const Manifest& m, Derived& d, services::ErrMsg& err);

// Coefficients under a range check of initial values (D8).
void rangeChecked(const Manifest& m, Derived& d, services::ErrMsg& err);

// Index names (D9): the names the token builder gives a statement's loop
// indices by position, "i" to "o" for the first seven, then "XX01",
// "XX02", ...; as many as the largest argument list of a coefficient;
// then the index names of the formula texts not among them.
std::string indexName(std::int32_t position);
void indexNames(const Manifest& m, Derived& d, services::ErrMsg& err);

// The coefficient a range-check row names (by name or number), 0 if none.
std::int32_t restrictedCoefficient(const Manifest& m, const StatementRow& s);

// The data row of a data statement (its ref is the slot), or -1.
int dataRowOf(const Manifest& m, const StatementRow& s);

// I5: every data coefficient (read by some statement, written by no
// formula, with no read yet) gets one Header Array read in a free data slot
// (a data statement of bcbc.tsv whose slot data.tsv does not fill) after
// its declaration and its argument sets' statements and before its first
// use, earliest deadline first.  The reads come from the data file, or in
// a simulating program the parameters of the parameter file.  Coefficients
// that find no slot are listed in the error.  Before them (I6) a free slot
// right after the first-pass formula of a coefficient that an UPDATE
// updates becomes its read-back from the terminal (flno -1).
void assignDataReads(const Manifest& m, std::vector<DataRow>& reads, services::ErrMsg& err);

// D13, the extrapolation data ("BUDX"): per data file (each has an
// updated version, "FLUS" "y") a block of every read from it in read order,
// then the extra-data file's block (file 0, text form) of the read-backs.
// A read whose coefficient an UPDATE range-checks is preceded by "cv".
struct ExtrapolationItem {
    std::size_t read = 0;               // index into Derived::reads
    bool rangeChecked = false;
};
struct ExtrapolationBlock {
    std::int32_t file = 0;              // 0: the extra-data file
    char form = 'h';
    std::vector<ExtrapolationItem> items;
};
std::vector<ExtrapolationBlock> extrapolationBlocks(const Manifest& m, const Derived& d);

// All of the above, in order.
void deriveAll(const Manifest& m, Derived& d, services::ErrMsg& err);

}  // namespace standin
