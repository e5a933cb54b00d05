// Test support: the headers of a Solution or coefficient-value file in file
// order, each with its type, sizes and long name, so that tests compare a
// file's layout with the one written down in the test:
//
//     EXPECT_EQ(listHeaderLayout(path), (Layout{
//         {"VRNO", "2I", {1, 1}, "SLC version number"},
//         ...}));
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace results::testing {

struct HeaderLayout {
    std::string name;                    // trimmed
    std::string type;                    // "1C", "2I", "2R", "RE", "RL"
    std::vector<std::int32_t> sizes;     // 1C: strings and their length; 2I/2R: rows, columns; RE/RL: each dimension
    std::string longName;                // trimmed
    bool operator==(const HeaderLayout&) const = default;
};
using Layout = std::vector<HeaderLayout>;

void PrintTo(const HeaderLayout& h, std::ostream* os);

// The layout of a Header Array file (empty when it cannot be read).
Layout listHeaderLayout(const std::string& path);

// A file written "4b" as its groups of records in file order: a record of
// only a 4-character name begins a group, the records after it (each
// beginning with 4 blanks) belong to it.  A group whose first record
// describes a Header Array ("    " then its type and "FULL" or "SPSE") is a
// Header Array header ("ha"); every other group is a labelled group
// ("4b"), and records before the first name form a group named "".
struct RecordGroup {
    std::string name;                    // trimmed
    std::string form;                    // "ha" or "4b"
    std::int32_t records = 0;            // records after the name
    bool operator==(const RecordGroup&) const = default;
};
using Groups = std::vector<RecordGroup>;

void PrintTo(const RecordGroup& g, std::ostream* os);

// The groups of a file (empty when it cannot be read or its framing is
// broken).
Groups listRecordGroups(const std::string& path);

}  // namespace results::testing
