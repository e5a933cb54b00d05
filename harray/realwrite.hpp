// Writing one real array of up to 7 dimensions, or a block of one, as a
// complete array of a Header Array file: header record, data-type records
// (version 1 or 2), for "RE" the labelling record and element lists, then the
// data records in full or sparse storage.  Also the header-record writer that
// the matrix writers share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Set and element labelling of an array (data type "RE"), one entry per
// argument of the coefficient.
struct Labelling {
    bool labelling = false;          // true: "RE"; false: "RL"
    bool argCountIsDims = false;     // the block's sizes beyond the acdim-th are 1
    std::int32_t acdim = 0;
    std::string_view coefName = " ";
    bool setInfo = false;            // the per-argument tables are present
    std::span<const std::string> stname;      // set name per argument
    std::span<const std::string> stelst;      // "k", "u" or "e" per argument
    std::span<const std::int32_t> eltNumbers; // element number per argument
    std::span<const std::int32_t> elad;       // position in stel per argument
    std::int32_t mmel = 1;                    // entries of stel
    std::span<const std::string> stel;        // element-name table
};

// Writes the block, through the subset maps, as the array at header, in
// sparse storage when the run writes sparse arrays and few enough values are
// nonzero; with copy.copy set it copies the values out instead of writing.
void put7ress(int unit, std::string_view header, const CopyRequest& copy, const RealBlock& block,
              const SubsetMaps& maps, const Labelling& lab, std::string_view longName, bool report, ErrMsg& err);
// Writes the whole block as the array at header, labelled as lab says.
void put7re(int unit, std::string_view header, const RealBlock& block, const Labelling& lab,
            std::string_view longName, bool report, ErrMsg& err);
// Writes the whole block as the array at header without set labels.
void put7r(int unit, std::string_view header, const RealBlock& block, std::string_view longName, bool report,
           ErrMsg& err);
// The array put7re (lab.labelling true) or put7r (a default Labelling)
// writes for a block of these sizes (starting at 1, no maps) whose `count`
// nonzero values come from feed in strictly ascending position order; the
// array is never held whole (see wr7rpairs).
void put7rpairs(int unit, std::string_view header, const Sizes7& sizes, std::int32_t count, const Labelling& lab,
                std::string_view longName, const PairFeed& feed, ErrMsg& err);

// Header record and data-type records; returns the version written.
void writer2ha7(int unit, std::string_view header, std::string_view dataType, std::string_view storage,
                std::string_view longName, std::int32_t numDimToWrite, const Sizes7& sizes,
                std::int32_t numElementLists, std::int32_t numElementNames, std::int32_t longestSetName,
                std::int32_t longestElementName, std::int32_t coefNameLength, std::int32_t& version,
                ErrMsg& err);
void writer2ham(int unit, std::string_view header, std::string_view dataType, std::string_view storage,
                std::string_view longName, std::int32_t size1, std::int32_t size2, std::int32_t& version,
                ErrMsg& err);

// Checks and measures the labelling; with write true also writes the
// labelling record and the element lists for the given version.
void writeseteltinfo(int unit, std::string_view header, std::int32_t version, const Sizes7& sizes,
                     const Labelling& lab, bool write, std::int32_t& numElementLists,
                     std::int32_t& numElementNames, std::int32_t& longestSetName,
                     std::int32_t& longestElementName, ErrMsg& err);

}  // namespace harray
