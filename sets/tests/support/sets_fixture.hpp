// Fixture of the set and subset tests: a fresh run in a preliminary pass
// of a generated program (the switches the main program sets at start-up),
// set and subset tables of a few entries, small stores, and helpers to give
// sets their names, write statement files and Header Array data files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "tables/tests/support/modelaccess_double.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace sets::testing {

using Names = std::vector<std::string>;

class SetsFixture : public services::testing::RunFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Set table entry i: name, type ('n'/'i'), element state, room SZUB,
    // post-simulation flag; NUMST grows to cover it.
    void defineSet(std::int32_t i, const std::string& name, char type = 'n', char state = 'k', std::int32_t room = 0,
                   char postsim = 'n');
    // Set i gets these names at the store's top (size, room and state "k").
    void giveNames(std::int32_t i, const Names& names);
    // Set i's names, trimmed.
    Names namesOf(std::int32_t i) const;
    // Subset table entry ss: small and big set; NUMSS grows to cover it.
    void defineSubset(std::int32_t ss, std::int32_t small, std::int32_t big, char postsim = 'n');
    // The entries of subset ss's mapping.
    std::vector<std::int32_t> mappingOf(std::int32_t ss) const;

    // Writes the records to a new file and opens it on a unit for reading.
    int openStatements(const tables::testing::StatementFileBuilder& b, const std::string& name = "stmts.axs");
    // The type of the next record on the unit ("" at the end of the file).
    std::string nextType(int unit);
    // Carries out the extra statements on unit as the main program does,
    // until "dn" or an error; returns the message.
    services::ErrMsg runExtraStatements(int unit);

    // A Header Array file of character arrays (header, strings of width)
    // and integer vectors (header, rows, columns, values); returns its path.
    struct CharArray {
        std::string header;
        Names strings;
        std::int32_t width = 12;
    };
    struct IntArray {
        std::string header;
        std::int32_t rows = 0;
        std::int32_t cols = 0;
        std::vector<std::int32_t> values;
    };
    std::string writeDataFile(const std::string& name, const std::vector<CharArray>& chars,
                              const std::vector<IntArray>& ints = {});
    // Logical file f of the file table gets actual name path (version 1).
    void nameDataFile(std::int32_t f, const std::string& path);

    tables::testing::ModelAccessDouble access;
};

}  // namespace sets::testing
