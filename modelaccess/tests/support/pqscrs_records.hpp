// Statement records of read, write and display statements for the pqscrs
// tests, made from the one record layout (tables/statementrecords.hpp),
// and a fixture that calls pqscrs with the kit's model.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "modelaccess/pqscrs.hpp"
#include "modelaccess/writer.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "tables/statementrecords.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace modelaccess::testing {

// One statement: the head, for "wm" the mapping record, the argument
// record, for a write the long name, and for ACTP 'c' or 'S' the
// fixed-element or subset record.
struct StatementRecords {
    tables::WriteKindRecord head;
    tables::WriteMappingRecord mapping;
    tables::WriteObjectRecord object;
    std::string longName;
    tables::WriteIndexRecord index;

    // Adds the records to the builder, in file order.
    void addTo(tables::testing::StatementFileBuilder& b) const;
};

// A statement of kind "rd", "wr", "ds" or "wm" numbered ig, of coefficient
// csno (its arguments, name and type from the tables), every argument over
// its whole set, on file `file` (the terminal: -1).
StatementRecords coefficientStatement(const std::string& kind, std::int32_t ig, std::int32_t csno,
                                      std::int32_t file = 1, char fileKind = 'h');
// Arguments fixed to elements (0: the whole set), ACTP 'c'.
void fixElements(StatementRecords& s, const std::vector<std::int32_t>& elements);
// ACTP 'S': per argument its ranging set, its map count and the list.
void mapSubsets(StatementRecords& s, const std::vector<std::int32_t>& elements,
                const std::vector<std::int32_t>& ranging, const std::vector<std::int32_t>& counts,
                const std::vector<std::int32_t>& list);

// The kit's model, a statement file, and pqscrs called with the pass
// settings of `args()` (pass 1 of subinterval 1, first pass, writes due).
class PqscrsFixture : public ModelKitFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every statement carried out (DOIG "y"), statement types blank.
    void doAll(char letter = 'y');
    // The records in a file opened for reading; the unit is kept.
    int open(const std::vector<StatementRecords>& statements, std::int32_t sentinel = 0);
    // Calls pqscrs for `n` statements of the open file.
    void run(ErrMsg& err, std::int32_t n = 1);
    // The next head record's statement number (-1 when none is left).
    std::int32_t nextHead();
    // Logical file lf names `path` in every column, of form `form`.
    void nameFile(std::int32_t lf, const std::string& path, char form);
    // A new, empty Header Array file in the temporary directory, as the
    // start-up leaves a file the run writes; returns its path.
    std::string emptyHarFile(const std::string& name);
    // Closes the read unit, so that the next read attaches its file anew.
    void closeReadFile();
    // Closes the write unit so that its file can be read.
    void closeWriteFile();

    PqscrsArgs& args() { return args_; }

    std::int32_t readFile = 0;
    std::int32_t writeFile = 0;
    char writeKind = ' ';
    bool wrote = false;
    std::int32_t wroteIg = 0;
    int statementUnit = 0;
    // The lines written to the Display file since the last clearDisplay().
    services::testing::Lines displayLines();
    void clearDisplay();

private:
    std::size_t displaySeen_ = 0;
    PqscrsArgs args_{readFile, writeFile, writeKind, wrote, wroteIg};
};

}  // namespace modelaccess::testing
