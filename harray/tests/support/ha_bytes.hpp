// Test-only byte builder: assembles the records of Header Array files by
// hand, field by field, from the published layouts, so that the writers are
// checked against bytes that do not come from the library itself.  Also a
// helper that connects a file to a unit of the unit table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harray/realwrite.hpp"

namespace harray::testing {

using Bytes = std::vector<unsigned char>;

// One record body.
class Body {
public:
    Body& i32(std::int32_t v);
    Body& f32(float v);
    Body& text(std::string_view s, std::size_t width);
    Body& text(std::string_view s) { return text(s, s.size()); }
    Body& blanks4() { return text("    ", 4); }
    const Bytes& bytes() const { return b_; }

private:
    Bytes b_;
};

// A file: records framed by their 4-byte little-endian lengths.
class FileBytes {
public:
    FileBytes& add(const Body& body);
    const Bytes& bytes() const { return b_; }

private:
    Bytes b_;
};

// Header record and data-type records of version 1.
void addV1Header(FileBytes& f, std::string_view header, std::string_view type, std::string_view storage,
                 std::string_view longName, std::initializer_list<std::int32_t> sizes);
// Header record and the eight version-2 records.
struct V2Lengths {
    std::int32_t setName = 12;
    std::int32_t eltName = 12;
    std::int32_t coefName = 12;
    std::int32_t lists = 0;
    std::int32_t names = 0;
};
void addV2Header(FileBytes& f, std::string_view header, std::string_view type, std::string_view storage,
                 std::string_view longName, std::initializer_list<std::int32_t> sizes, V2Lengths lengths);

// Full storage of a block of sizes n in one chunk (values column-major).
void addFullOneChunk(FileBytes& f, const std::vector<std::int32_t>& n, const std::vector<float>& values);
// Sparse storage: count record and the pair records (at most 3996 a record).
void addSparse(FileBytes& f, const std::vector<std::int32_t>& positions, const std::vector<float>& values);
// Records of a character array: strings of width w, perRecord a record.
void addStrings(FileBytes& f, const std::vector<std::string>& strings, std::size_t w, std::size_t perRecord);
// Records of a matrix held in whole columns, one record.
void addMatrixOneRecord(FileBytes& f, std::int32_t m, std::int32_t k, const std::vector<float>* reals,
                        const std::vector<std::int32_t>* ints);

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);
#ifdef ZV_TEST_DATA_DIR
// The golden file of that name under the test data folder.
inline std::string goldenPath(const std::string& name) { return std::string(ZV_TEST_DATA_DIR) + "/" + name; }
#endif

// Opens a file as unformatted sequential records on a fresh unit, marked as
// a Header Array file when ha is true; returns the unit (0 on failure).
int openUnit(const std::string& path, bool create, bool ha = true);
void closeUnit(int unit);

// The labelling of an "RE" array with one argument per dimension over the
// given sets: status letters, element numbers and positions in the element
// table stel.  The spans must outlive the result.
Labelling labelled(std::string_view coefName, std::span<const std::string> sets,
                   std::span<const std::string> status, std::span<const std::int32_t> numbers,
                   std::span<const std::int32_t> elad, std::span<const std::string> stel);

}  // namespace harray::testing
