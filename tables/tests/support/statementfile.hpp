// Test builder of statement files: records made from the same field lists
// the readers use, written through the record layer.
//
//     StatementFileBuilder b;
//     b.type("st").add(setRecord);
//     ASSERT_TRUE(b.write(path));
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tables/statementrecords.hpp"

namespace tables::testing {

class StatementFileBuilder {
public:
    template <class Record>
    StatementFileBuilder& add(const Record& rec)
    {
        records_.push_back(encodeRecord(rec));
        return *this;
    }
    // A type record: 4 blanks and the two-letter type.
    StatementFileBuilder& type(std::string_view type);
    // A record of raw bytes (damaged records in tests).
    StatementFileBuilder& raw(std::vector<std::byte> body);
    // `groups` record groups of one record each (the label of four blanks
    // and the count 1): what a statement routine reads past.
    StatementFileBuilder& blankGroups(int groups);

    const std::vector<std::vector<std::byte>>& records() const { return records_; }
    // Writes every record to a new sequential unformatted file (replacing
    // one of that name); false when the file could not be written.
    bool write(const std::string& path) const;

private:
    std::vector<std::vector<std::byte>> records_;
};

}  // namespace tables::testing
