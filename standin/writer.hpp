// Writes the Auxiliary Statement file (head and the statement records of
// the reads-and-formulas phase) and the Auxiliary Table file of a manifest,
// from its derived tables, and lists every record written in a map.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "statements/tokens.hpp"
#include "tables/statementrecords.hpp"

namespace standin {

// A damaged pair for the negative tests of the readers: "version61",
// "version63", "nobenf" (the tag left out), "creation-axt" (another
// creation text in DTXT only), "creation-axs" (in the Statement file head
// only), "90cd-n" (older code form), "cnin" (the first argument count one
// too many).  Blank: the true pair.
[[nodiscard]] bool knownVariant(std::string_view variant);

// The counts of records 2 to 10 of the head, as the derived tables imply.
struct HeadCounts {
    std::array<std::int32_t, 4> benf{};
    std::array<std::int32_t, 3> statements{};
    std::int32_t numin = 0, numfm = 0;
    std::array<std::int32_t, 2> occurrences{};
    std::array<std::int32_t, 15> counts{};
};
HeadCounts headCounts(const Manifest& m, const Derived& d);

// The Table file's per-variable coefficient lists (NCSV, CSMV: the
// coefficients a variable's submatrices use, in increasing order) and the
// occurrence tables: EOIN per equation, per submatrix (variable,
// occurrences, start in VOIN); VOIN and VOSI per occurrence and variable
// argument its index number and set.
struct SimulationTables {
    std::vector<std::int32_t> ncsmvc, csmvc, eoin, voin, vosi;
};
SimulationTables simulationTables(const Manifest& m);

// One record of the Statement file: where it stands, what wrote it.
struct MapEntry {
    std::int64_t offset = 0;    // byte position of the record in the file
    std::int64_t length = 0;    // length of its body
    std::string phase;          // "head" or "BCBC"
    std::string driver;
    std::int32_t ordinal = 0;   // the statement's ordinal within its driver
    std::string kind;           // "tag", or the statement's kind letters
    std::string what;           // the tag, or the statement number
    std::int32_t left = 0;      // a token record: records left in its group (N..1), else 0
};
using RecordMap = std::vector<MapEntry>;

// The map as text: a header line, then one tab-separated line a record.
std::string recordMapText(const RecordMap& map);

// Head records 1 to 12 with their tags, on a sequential binary unit.
void writeStatementHead(int unit, const Manifest& m, const Derived& d, std::string_view variant, RecordMap& map,
                        services::ErrMsg& err);

// The tag "BCBC" and the records of every statement in file order: none
// for declarations and zero-divide defaults; "st" and the set record;
// "ss" and the subset record; a data statement's head, argument, long-name
// and element records; one token group per formula, set formula and
// assertion; "cv" and the range-check record.
void writeStatementRecords(int unit, const Manifest& m, const Derived& d, RecordMap& map, services::ErrMsg& err);

// The phases of a simulating model after "BCBC", in pass order: "BEQS"
// (per submatrix a token group, or "sf" and its description), "BBSL" (a
// token group per backsolve routine), "BUPD" (per UPDATE statement a token
// group, its update-mode write and, when the driver tests the updated
// values, "cv" and the restriction) and "BUDX" ("st", per data file and
// then the extra-data file an "sf" block of its reads, "cv" directly
// before a tested one, closed by "ef"; "dn" last).  Nothing for a model
// without equations.
void writeSimulationPhases(int unit, const Manifest& m, const Derived& d, RecordMap& map, services::ErrMsg& err);

// The row sets of a simple submatrix on an equation over (a1..ak): the
// loops advance the row with the last-listed row index fastest while the
// equation's components number the first argument fastest, so (ak..a1).
std::vector<std::int32_t> simpleRowSets(const std::vector<std::int32_t>& equationArgs);

// The description record of a simple submatrix.
tables::SimpleSubmatrixRecord simpleSubmatrixRecordOf(const Manifest& m, const SimpleRow& f);

// Most token records one record of a token group holds.
inline constexpr std::int32_t kTokensPerRecord = 7499;

// The token records of a formula, set formula or assertion (the list of
// tokenlist.hpp).  Never empty.
void statementTokens(const Manifest& m, const Derived& d, const StatementRow& s, statements::TokenRecords& records,
                     std::int32_t& count, services::ErrMsg& err);

// Writes records 1..count as one token group (records left N..1, at most
// kTokensPerRecord tokens a record), adding its records to the map.
void writeTokenGroup(int unit, const statements::TokenRecords& records, std::int32_t count, MapEntry entry,
                     RecordMap& map, services::ErrMsg& err);

// The set record of a set (0-based), and the argument record of a data
// statement.
tables::SetRecord setRecordOf(const Manifest& m, const Derived& d, std::size_t set);
tables::WriteObjectRecord argumentRecordOf(const Manifest& m, const Derived& d, const DataRow& row,
                                           std::int32_t readno);
// The object record of the update-mode write after the UPDATE of the
// coefficient of a read (I7).
tables::WriteObjectRecord updateModeRecordOf(const Manifest& m, const Derived& d, const DataTransfer& read);

// The set-expression headers ("NTSE", "SXPA", "NSSG", "SSGA") of the
// derived set tables, through the run-time store and its writer.
void writeSetExpressions(int unit, const SetTables& t, services::ErrMsg& err);

// The identity headers and model tables, on a Header Array unit, in the
// order the readers find them.
void writeTableFile(int unit, const Manifest& m, const Derived& d, std::string_view variant, services::ErrMsg& err);

}  // namespace standin
