// Test-only: the records of a sequential record file as text, so that a
// test can compare what a writer put on file record by record.
#pragma once

#include <string>
#include <vector>

namespace statements::testing {

// Each record as its printable characters with every other byte as \xHH
// (little-endian integers show as "\x03\x00\x00\x00"); a record cut short
// ends the list with "<cut>".  A file that cannot be opened gives
// `whenMissing`.
std::vector<std::string> dumpRecords(const std::string& path, const std::vector<std::string>& whenMissing);

}  // namespace statements::testing
