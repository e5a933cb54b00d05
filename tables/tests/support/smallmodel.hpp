// A small model in the model and run tables, for the tests of sizes, names,
// memory reports and levels results.  Objects are added one by one; the
// tables are allocated at fixed limits large enough for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tables::testing {

struct SmallModel {
    // Allocates the tables (room for 16 sets, 40 objects each, 400 names).
    SmallModel();

    // A set of `names` (names known) or, with no names, of `size`
    // elements whose names are not known.  Returns its number.
    std::int32_t set(const std::string& name, const std::vector<std::string>& names, std::int32_t size = -1);
    std::int32_t coefficient(const std::string& name, const std::vector<std::int32_t>& sets, char type = 'r',
                             char smch = 'y', char postsim = 'n');
    // A variable of status c, b, s, o or B; c and b ones join the lists
    // of condensed variables and of variables with results.
    std::int32_t variable(const std::string& name, const std::vector<std::int32_t>& sets, char status,
                          bool levels = false);
    std::int32_t equation(const std::string& name, const std::vector<std::int32_t>& sets, char status = 'c');
    // NCP of every variable (the product of its set sizes).
    void sizeVariables();
};

}  // namespace tables::testing
