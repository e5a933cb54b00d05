// Test-only builder of small Auxiliary Statement and Table files, written
// field by field from the published layouts over the record layer and the
// Header Array writer, since the model compiler that writes the real ones
// is not part of this system.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"

namespace auxfiles::testing {

// The head of an Auxiliary Statement file.  Record numbers as in the
// layout: 1 (after tag "XSVN") the version, 2 to 6 after "BENF", 7 after
// "HSEN", 8 to 12 after "BPNF".
struct StatementHeadLayout {
    bool withVersion = true;
    std::int32_t version = 62;
    std::array<std::int32_t, 4> benf{0, 0, 0, 0};     // record 2
    std::array<std::int32_t, 3> statements{0, 0, 0};  // record 3
    std::int32_t numin = 0;                           // record 4
    std::int32_t numfm = 0;                           // record 5
    std::array<std::int32_t, 2> occurrences{0, 0};    // record 6
    std::array<std::int32_t, 8> stacks{1, 2, 3, 4, 5, 6, 7, 8};   // record 7
    std::array<bool, 17> switches{};                  // record 8
    std::array<std::int32_t, 15> counts{};            // record 9
    std::array<std::int32_t, 5> runCounts{1, 0, 0, 0, 0};   // record 10
    std::string infoFile = "model.inf";              // record 11
    std::string creation = "at 11:32:05 on 20-MAY-2014";   // record 12
    // The head ends before this record (0: the whole head is written).
    int endBefore = 0;
    // A record that no search looks for, written before each tag record.
    bool strayRecords = false;
    // A tag record left out ("BENF", "HSEN" or "BPNF").
    std::string missingTag;
};

// Writes the head on a sequential binary unit.
void writeStatementHead(int unit, const StatementHeadLayout& layout, services::ErrMsg& err);

// The identity headers of an Auxiliary Table file.
struct TableIdentityLayout {
    std::string creation = "at 11:32:05 on 20-MAY-2014";   // DTXT
    std::string codeKind = "y";                             // 90CD
    std::int32_t release = 110000;                          // XXPR(2)
    std::string compiler = "GF64";                          // XXCP
};
void writeTableIdentity(int unit, const TableIdentityLayout& layout, services::ErrMsg& err);

// The model tables of an Auxiliary Table file, in the order the readers
// find them.  Fields left empty are written with the counts the others
// imply (blanks, "n", 0); the head that goes with them comes from head().
struct ModelTablesSpec {
    std::vector<std::string> igtp;            // statement types
    std::vector<std::int32_t> ncsrig;         // coefficient entries of each statement
    std::vector<std::int32_t> csrig;
    std::vector<std::string> csnam;           // coefficients
    std::vector<std::int32_t> csnind;         // their argument counts
    std::vector<std::int32_t> csstn;          // their argument sets
    std::string csow;                         // one letter each, "y" when empty
    std::vector<std::string> stnm;            // sets
    std::int32_t numss = 0;                   // subsets (small set 1, big set 1)
    std::vector<std::string> fileNames;       // logical names of the model's files
    std::string flsm;                         // one letter each
    bool simulationPart = false;              // switch 2: variables and equations
    std::vector<std::string> vcnam;           // variables
    std::vector<std::int32_t> vcnind;
    std::vector<std::int32_t> vcstn;
    std::vector<std::string> eqnam;           // equations
    std::vector<std::int32_t> eqnind;
    std::vector<std::int32_t> eqstn;
    std::int32_t numcp = 0;
    std::string creation = "at 11:32:05 on 20-MAY-2014";
    // Headers left out, to damage the file.
    std::vector<std::string> missing;

    // The head that matches: every count as these tables imply.
    StatementHeadLayout head() const;
};
void writeModelTables(int unit, const ModelTablesSpec& layout, services::ErrMsg& err);

}  // namespace auxfiles::testing
