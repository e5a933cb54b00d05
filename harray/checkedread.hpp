// The checked front door for reading real data by header: find the header,
// check data type, storage, dimensions and sizes against what the caller
// expects, check the caller's room, read the values (and, when asked, the
// set and element labelling) and report the read.  Served shapes: a window
// of a 7-dimensional array (fgr7ce, fgtr7c, and fgr7cess through subset
// maps), a flat vector (grvade = grvdet + grvdeb, gtrvad), one slice of a
// labelled array (gtrslc) and a window filled from a direct-access work file
// (r7rdc).  The look at a "1C", "2I" or "2R" array without reading it is
// fndarr (harray/typedio.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "harray/headersearch.hpp"
#include "harray/labelread.hpp"
#include "harray/realread.hpp"
#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Size agreement of the expected sizes with the nFile sizes on file
// (entries nFile+1..7 of fileSizes become 1).  exact: equal position by
// position; same: equal once sizes of 1 are dropped on both sides.  A size
// of 0 agrees only with 0.  When not the same, prints what was expected and
// what was found, naming the data by `kind` ("data" for zvchmd).
void zvchmd(const Sizes7& expected, std::int32_t nFile, Sizes7& fileSizes, bool& same, bool& exact, ErrMsg& err);
// zvchmd naming the data by kind.
void zvchmd2(const Sizes7& expected, std::int32_t nFile, Sizes7& fileSizes, std::string_view kind, bool& same,
             bool& exact, ErrMsg& err);

// A real array ("RE", "RL" or "2R") at a header (exactly 4 characters) into
// the window start..start+expected-1 of a 7-dimensional array of declared
// sizes dims.  A work vector, used from workStart on, serves when the sizes
// agree only once sizes of 1 are dropped.  With labelSwitch the labelling of
// an "RE" array is returned in lab (else it is stepped over); the logicals
// of lab are false for other types.  report != 0 reports the read.
void fgr7ce(int unit, std::string_view header, std::span<float> array, const Sizes7& dims, const Sizes7& start,
            const Sizes7& expected, std::int32_t report, std::string& longName, bool labelSwitch, SetLabels& lab,
            std::span<float> work, std::int32_t workStart, ErrMsg& err);
// Reads the array at header into the window of array as fgr7ce does,
// without labelling.
void fgtr7c(int unit, std::string_view header, std::span<float> array, const Sizes7& dims, const Sizes7& start,
            const Sizes7& expected, std::int32_t report, std::string& longName, std::span<float> work,
            std::int32_t workStart, ErrMsg& err);
// The read of a coefficient of a generated read statement: the values are
// taken in stored order and placed through the subset maps (rd7rbss).
void fgr7cess(int unit, std::string_view header, std::span<float> array, const Sizes7& dims, const Sizes7& start,
              const Sizes7& expected, const SubsetMaps& maps, std::int32_t report, std::string& longName,
              bool labelSwitch, SetLabels& lab, ErrMsg& err);
// fgr7cess that also notes the first value that is not a finite number.
void fgr7cess(int unit, std::string_view header, std::span<float> array, const Sizes7& dims, const Sizes7& start,
              const Sizes7& expected, const SubsetMaps& maps, std::int32_t report, std::string& longName,
              bool labelSwitch, SetLabels& lab, FirstNonFinite& nonFinite, ErrMsg& err);

// What the first half of a vector read hands to the second.
struct VectorReadState {
    std::string dataType = std::string(2, ' ');
    std::string storage = std::string(4, ' ');
    HAExtraInfo extra;
};

// The real values at a header into vector positions start onwards; sizes
// receives the 7 sizes found, numSizeEntries of which the caller holds (7).
// Version-2 headers are accepted when the header text has 40 characters or
// more.  vectorName is accepted for the callers' sake and not used.
void gtrvad(int unit, std::string_view header, std::span<float> vector, std::string_view vectorName,
            std::int32_t start, Sizes7& sizes, std::int32_t numSizeEntries, std::string& longName,
            std::int32_t report, ErrMsg& err);
// The read of gtrvad, returning the set labels of an "RE" array in lab when
// labelSwitch is on.
void grvade(int unit, std::string_view header, std::span<float> vector, std::string_view vectorName,
            std::int32_t start, Sizes7& sizes, std::int32_t numSizeEntries, std::string& longName, bool labelSwitch,
            SetLabels& lab, std::int32_t report, ErrMsg& err);
// First half: search, header records, type and storage, sizes, and for
// "RE" the labelling record.
void grvdet(int unit, std::string_view header, VectorReadState& state, Sizes7& sizes, std::string& longName,
            bool labelSwitch, SetLabels& lab, ErrMsg& err);
// Second half: room, element lists, values, report.
void grvdeb(int unit, std::string_view header, const VectorReadState& state, std::span<float> vector,
            std::int32_t start, const Sizes7& sizes, std::int32_t numSizeEntries, bool labelSwitch, SetLabels& lab,
            std::int32_t report, ErrMsg& err);

// One slice of a labelled array: the values of the element named
// sliceElement of whichever argument holds it.  Problems of the request
// come back through found, shortOfRoom and message (the caller's width),
// not as errors.
void gtrslc(int unit, std::string_view header, std::string_view sliceElement, std::int32_t& argNo,
            std::int32_t argGiven, std::span<float> vector, std::string_view vectorName, std::int32_t start,
            Sizes7& sliceSizes, std::string& longName, std::int32_t& found, std::int32_t& shortOfRoom,
            std::string& message, ErrMsg& err);

// A real array of a direct-access work file, from its dimension record at
// recordNo, into a window; the sizes found must equal the expected ones.
void r7rdc(int unit, std::int32_t recordNo, const Sizes7& dims, std::span<float> array, const Sizes7& start,
           const Sizes7& expected, ErrMsg& err);

}  // namespace harray
