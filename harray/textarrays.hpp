// The single entry to the text form of Header Array data for one array:
// rwr7tx for reals of up to 7 dimensions, rwi2tx for integers of up to 2.
// A read takes the next "how much data" statement, checks it against what
// the caller knows and reads the values; a write writes the statement with
// its comment lines and then the values in one of four layouts:
//   "row"  one row of each matrix a line group (labelled unless noLabels)
//   "col"  one column a line group
//   "sse"  separated spreadsheet, with element labels when element
//          information is given; written without a statement
//   "sso"  separated spreadsheet of values only, after a statement
//
// The done flag: 1 when the array was transferred.  It is cleared, with the
// message BLANK, when a read finds no further statement or cannot read one,
// when the sizes differ from those known, when the caller's room is too
// small, and when a spreadsheet line cannot be written.  Callers must test
// the flag, not only the message.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "harray/arraytext.hpp"
#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// The sets of the data, for labels and matrix headers (haveInfo != 0).
struct ElementInfo {
    std::int32_t haveInfo = 0;
    std::string name = std::string(12, ' ');   // the data's name
    Sizes7 sets{};                              // set number of each dimension (0 none)
    Sizes7 fixed{};                             // fixed element of a dimension of extent 1 (0 none)
    const SetNameTables* tables = nullptr;
};

// One real transfer.  Storage 'a': the values live in array (declared
// extents dims, the data from start), passing through vector; storage 'v':
// in vector only.
struct RealTextTransfer {
    char storage = 'v';
    std::int32_t knownSizes = 1;
    std::int32_t keepOnes = 0;
    std::int32_t ndims = 0;   // the data's number of arguments
    std::span<float> array;
    Sizes7 dims = kOnes7;
    Sizes7 start = kOnes7;
    std::span<float> vector;
    std::string vectorSetting = "MMVEC";   // names the setting in the too-small message
    std::int64_t vectorStart = 1;
    Sizes7 sizes = kOnes7;   // in for writes and known reads, out otherwise
    std::string layout = "row";
    char separator = ',';
    std::int32_t solution = 0;
    std::int32_t lineWidth = 0;
    std::int32_t noLabels = 0;
    ElementInfo info;
    std::int32_t report = 0;
    std::int32_t haveHeader = 0;
    std::string header = std::string(4, ' ');
    std::string longName = std::string(70, ' ');
};

// Reads (action "r") or writes ("w") one real array of up to 7 dimensions
// in text form; done says whether it was transferred.
void rwr7tx(std::string_view action, int unit, RealTextTransfer& t, std::int32_t& done, ErrMsg& err);

// One integer transfer of up to 2 dimensions, in place in array (declared
// extents dim1 x dim2, column-major).
struct IntTextTransfer {
    std::string layout = "row";
    std::int32_t ndims = 0;
    std::span<std::int32_t> array;
    std::int32_t dim1 = 1;
    std::int32_t dim2 = 1;
    std::int32_t start1 = 1;
    std::int32_t start2 = 1;
    std::int32_t size1 = 1;
    std::int32_t size2 = 1;
    char separator = ',';
    std::int32_t lineWidth = 0;
    std::int32_t noLabels = 0;
    ElementInfo info;
    std::int32_t report = 0;
    std::int32_t haveHeader = 0;
    std::string header = std::string(4, ' ');
    std::string longName = std::string(70, ' ');
};

// Reads (action "r") or writes ("w") one integer array of up to 2
// dimensions in text form; done says whether it was transferred.
void rwi2tx(std::string_view action, int unit, IntTextTransfer& t, std::int32_t& done, ErrMsg& err);

}  // namespace harray
