// Reading a model's written pair back as a program's start-up does, for the
// tests of the model programs' manifests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "auxfiles/auxhead.hpp"
#include "services/core/errmsg.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/statementrecords.hpp"

namespace standin::testing {

// The head and the model tables of <dir>/<program>.axs and .axt, read by
// pqraxs, pqrxt1 and pqrxt2 into the run's tables; nucs receives the
// coefficient count of the Table file.
void loadPairTables(const std::string& dir, const std::string& program, auxfiles::AuxStatementHead& head,
                    std::int32_t& nucs, services::ErrMsg& err);

// The set and subset records after "BCBC" and what its writes write, read
// along the record map with the library's record readers.
struct StatementRecords {
    std::map<std::int32_t, tables::SetRecord> sets;        // by set number
    std::map<std::int32_t, tables::SubsetRecord> subsets;  // by subset number
    std::vector<std::int32_t> writtenCoefficients;         // in statement order
    std::vector<std::int32_t> writtenFiles;
};
bool readStatementRecords(const std::string& dir, const std::string& program, StatementRecords& out,
                          services::ErrMsg& err);

// The names of the files of <dir> (pair, map, report) that differ from, or
// are missing in, the golden folder; empty when all four are equal.
std::string filesDifferingFromGolden(const std::string& dir, const std::string& golden, const std::string& program);

// Statements per kind ("st", "fm", ...) of the tables loaded.
std::map<std::string, std::int32_t> statementKinds(std::int32_t numig);

// A model program's pair written by axwrite from its manifest into the
// test's folder, the run started afresh after it as a program's would be;
// the tables and records are then read back as the program's start-up
// reads them.
class ModelPairTest : public services::testing::RunFixture {
protected:
    ModelPairTest(std::string program, std::string manifest)
        : program_(std::move(program)), manifest_(std::move(manifest))
    {
    }
    void SetUp() override;

    // The head and the model tables, as the program's start-up reads them.
    void loadTables(auxfiles::AuxStatementHead& head, std::int32_t& nucs);
    void loadStatementRecords(StatementRecords& r);

    std::string program_;
    std::string manifest_;
    std::string out_;
};

}  // namespace standin::testing
