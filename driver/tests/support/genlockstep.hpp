// Lockstep of generated code with its Auxiliary Statement file: the records
// each statement read (from the record probe's marks) against those the
// record map assigns to it.
//
//     services::startRecordProbe(axsUnit);      // after the positioning at "BCBC"
//     ... run the drivers of one pass ...
//     const auto map = readRecordMap(dir + "/darnish.axs.map");
//     EXPECT_EQ(compareLockstep(map, probedStatements()), "");
//     EXPECT_TRUE(atEndOfFile(axsUnit));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace driver::testing {

// One statement of the record map's statement part ("BCBC" phase, the
// group's own tag record left out): its records' offsets in file order.
struct MappedStatement {
    std::string driver;
    std::int32_t ordinal = 0;
    std::string kind;
    std::vector<std::int64_t> offsets;
};

// The statements of a record map in file order; throws on a line that
// does not read.
std::vector<MappedStatement> readRecordMap(const std::string& path);

// The records read between each pair of statement marks so far, an offset
// read again within one statement (a step back) counted once.  A record
// read outside the marks is reported as a statement of its own with a
// negative first entry, so that it cannot pass unnoticed.
std::vector<std::vector<std::int64_t>> probedStatements();

// "" when the probed statements read exactly the mapped statements' records,
// in order; else the first difference, in words.
std::string compareLockstep(const std::vector<MappedStatement>& map,
                            const std::vector<std::vector<std::int64_t>>& probed);

// True when the file on `unit` is positioned at its end.
bool atEndOfFile(int unit);

}  // namespace driver::testing
