// Finding an array by its header and reading the data-type records that
// follow the header record, version 1 or version 2.  The file position is
// the routines' only effect; the search's index of the headers of a unit
// only remembers what reading the file showed.  After a successful search
// the file stands just after the header record; after rdr2hav2 (no step
// back) just after the last data-type record, where the labelling and data
// readers begin.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"

namespace harray {

using services::ErrMsg;

inline constexpr int kMaxLenHeadHAFile = 40;
inline constexpr int kMaxLenLongNameHAFile = 1024;

// Extra header information that the data-type reader fills for every array
// it reads; the defaults are those of a version-1 array.
struct HAExtraInfo {
    std::int32_t headerLength = 4;
    std::int32_t longNameLength = 70;
    std::int32_t setNameLength = 12;
    std::int32_t coefNameLength = 12;
    std::int32_t elementNameLength = 12;
    std::int32_t version = 1;
    std::string fullHeader = services::blanks(40);
    std::int32_t valueWidth = -1;
    // Records read after the header record, less one (extension records + 7
    // for a version-2 array).
    std::int32_t recordsAfterHeaderLessOne = 0;
    bool knowNumSetAndElt = false;
    std::int32_t numElementLists = 0;
    std::int32_t numElementNames = 0;
};

// Puts the record back to its defaults; never fails.
void inithaextrainfo(HAExtraInfo& info, ErrMsg& err);

// Finds the header (case-insensitive, 40 characters), searching from the
// current position and then once from the start.  found 1: the file stands
// after the header record; found 0: the file is rewound.  A header index
// kept per unit takes the search straight to the record that reading the
// file record by record would stop at.
void ps4bfs(int unit, std::string_view header, std::int32_t& found, ErrMsg& err);
// The same search reading every record on the way, with no index: what the
// indexed search must agree with, and what it falls back on wherever the
// file is not as the writers of this system leave it.
void ps4bfsWalk(int unit, std::string_view header, std::int32_t& found, ErrMsg& err);
// As ps4bfs, but a found header leaves the file before the header record.
void ps4bfsbs(int unit, std::string_view header, std::int32_t& found, ErrMsg& err);

// Reads forward to the next header record; on a Header Array file it also
// reads and checks the data-type records.  header keeps its width.
void getnextheaderon4bfile(int unit, std::int32_t longHeadersAllowed, std::int32_t& headerFound,
                           std::string& header, std::int32_t& recordsToStepBack, std::int32_t& atEnd,
                           ErrMsg& err);

// Reads the data-type records at the current position (just after a header
// record).  dataType must be a text of 2 and storage of 4; sizes must hold
// maxDims entries; longName keeps its width.  A non-blank header is checked
// against a version-2 full header.
void rdr2hav2(int unit, std::string& dataType, std::string& storage, std::int32_t maxDims, std::int32_t& ndim,
              std::span<std::int32_t> sizes, std::string& longName, std::string_view header,
              std::int32_t longHeadersAllowed, std::int32_t stepBack, std::int32_t& version2, HAExtraInfo& extra,
              ErrMsg& err);
void rdr2ha(int unit, std::string& dataType, std::string& storage, std::int32_t maxDims, std::int32_t& ndim,
            std::span<std::int32_t> sizes, std::string& longName, ErrMsg& err);

// 1 when the data type is one of "2R", "2I", "1C", "RL", "RE".
void ishav1dtype(std::string_view dataType, std::int32_t& isV1, ErrMsg& err);
// 1 (and the version) when the data type is exactly two decimal digits.
void isdummyhav2dtype(std::string_view dataType, std::int32_t& isMarker, std::int32_t& version, ErrMsg& err);

}  // namespace harray
