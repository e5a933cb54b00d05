// Around the transfers of read and write statements: the last statement
// that writes to a new file, the read of a coefficient with check-on-read,
// the copy of an array section through the statement's index maps to or
// from a flat work vector, and a set mapping written as text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "harray/arraytext.hpp"
#include "harray/checkedread.hpp"
#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace harray {

using services::ErrMsg;

// The statement tables pqlssw reads: statement types ("wr" a write) and
// post-simulation letters of statements 1..numig, the logical file of each
// write in statement order (-1 none), and the type of each logical file.
struct WriteSearchTables {
    std::span<const std::string> igtp;
    std::span<const char> igpostsim;
    std::span<const std::int32_t> wrfln;
    std::span<const std::string> fltyp;
};

// The last write to a "new" file that is not post-simulation: place "wr"
// and its statement number, else place "1" and 0.  noExtra is set when no
// extra statement (above modelCount) is such a write; with afterAll and
// noExtra the place becomes "eu" and the statement numig + 1.
void pqlssw(std::int32_t numig, const WriteSearchTables& t, std::int32_t modelCount, bool afterAll,
            std::string& place, std::int32_t& statement, bool& noExtra);

// A real coefficient of a read statement through fgr7cess; unless the
// check-on-read code (4 letters) is "nnnn", the labelling found on the file
// is checked against the coefficient's sets and elements by pqcse.
// elementRoom is the room for element names the labelling may bring.
void pqgr7c(int unit, std::string_view header, std::span<float> array, const Sizes7& dims, const Sizes7& start,
            const Sizes7& expected, const SubsetMaps& maps, std::int32_t report, std::string& longName,
            std::string_view checkCode, std::string_view coefName, std::int32_t narg,
            std::span<const std::int32_t> modelSet, std::span<const std::int32_t> fixedElement,
            std::int32_t elementRoom, ErrMsg& err);

// The index maps of a section: per dimension a code (0 none; c > 0: c
// subset maps in turn, p -> SSMP(p + entry); c < 0: p + SSIOS(entry) for
// each of -c entries) and the chain of entries of all dimensions in order.
struct SectionMaps {
    std::span<const std::int32_t> ssmp;
    Sizes7 codes{};
    std::span<const std::int32_t> chain;
    std::span<const std::int32_t> ssios;
};

// Copies counts(1..7) elements of a section between the flat vector
// (action 'f': from the array to the vector; 't': to the array) and the
// array of declared sizes dims from start, each index through its map.
// Every position is checked before anything is copied.
void pqtrss(char action, std::span<float> vector, std::string_view vectorName, const Sizes7& counts,
            const Sizes7& dims, std::span<float> array, const Sizes7& start, const SectionMaps& maps, ErrMsg& err);
void pqtiss(char action, std::span<std::int32_t> vector, std::string_view vectorName, const Sizes7& counts,
            const Sizes7& dims, std::span<std::int32_t> array, const Sizes7& start, const SectionMaps& maps,
            ErrMsg& err);

// A set mapping from set domain to set codomain as one array of a text data
// file: form 'i' the positions as integers, 'c' the image names as strings
// of 12; values(offset + i) for domain element i.  A set has names when its
// ELAD is at least 1.  In form 'c' every value must lie in 1..m (the
// codomain's size); one that does not is refused before anything is written.
void wrmptx(char form, int unit, std::string_view name, std::span<const std::int32_t> values, std::int64_t offset,
            std::int32_t domain, std::int32_t codomain, const services::FArray<std::int32_t>& ssz,
            const SetNameTables& tables, ErrMsg& err);

}  // namespace harray
