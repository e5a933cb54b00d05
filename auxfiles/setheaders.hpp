// The sets, their elements and the subsets with their element mappings on
// the Equations and Solution files, in either write type, from the run
// tables; and the readers that take them back.  Post-simulation sets and
// subsets are left out when both switches are on (the Equations file).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// Set names, sizes and labelling texts (STNM, SSZ/STSZ, STLB).
void wrsts(int unit, std::string_view writeType, bool postsim1, bool postsim2, ErrMsg& err);
// Element-list status (ELST), the elements ("Eddd" items in "4b"; STEL),
// and the start positions (ELAD) when writeElad.
void wrstel(int unit, std::string_view writeType, bool postsim1, bool postsim2, bool writeElad, ErrMsg& err);
// Set types (STTP), subsets (SSLS, SSBS, SSIO, SSMS or SSI1) and mappings (SSMP).
void wrssmp(int unit, std::string_view writeType, bool postsim1, bool postsim2, ErrMsg& err);

// Reads STNM, the sizes and STLB into tables of the sizes given; on a "4b"
// file a missing item leaves found false without an error.
void rdsts(int unit, bool writeTypeKnown, std::string_view writeType, std::string_view paramName, bool& found,
           std::int32_t& numst, std::span<std::string> names, std::span<std::int32_t> sizes,
           std::span<std::string> labels, ErrMsg& err);
// The number of element names the file holds (STEL, or the known sets'
// sizes after ELST).
void zvhmel(int unit, std::int32_t numst, std::span<const std::int32_t> sizes, bool& found,
            std::span<std::string> status, std::int32_t& elements, ErrMsg& err);

// Element states, start positions and element names of numst sets of the
// sizes given: the start positions from "ELAD" or worked out from the
// sizes, the names from "STEL" or the "Eddd" items of a "4b" file.
// elementsFound is false when a "4b" file lacks them.
struct ElementTables {
    std::span<std::string> status;     // 1 character each
    std::span<std::int32_t> elad;
    std::span<std::string> stel;       // 12 characters each; MMEL is its size
    std::string_view setParam = "MMNST";
    std::string_view elementParam = "MMEL";
};
void rdste2(int unit, bool writeTypeKnown, std::string_view writeType, std::int32_t& numst,
            std::span<const std::int32_t> sizes, ElementTables tables, bool& startsFound, bool& elementsFound,
            std::int32_t& elements, ErrMsg& err);

// Set tables from an existing SLC file ("BCV file" in its messages): the
// file must hold at least the model's sets and subsets (pqntb1); its set
// and subset tables (pqrtb1); the upper bounds fixed and NUMST taken over
// (pqszub, action "e" or "o"); the element names (pqrtb2).
void pqntb1(int unit, std::int32_t numst, std::int32_t numss, std::int32_t& fileSets, std::int32_t& fileSubsets,
            std::int32_t& fileMappings, ErrMsg& err);
void pqrtb1(int unit, std::int32_t fileSets, std::int32_t fileMappings, std::int32_t& knownElements, ErrMsg& err);
void pqszub(std::string_view action, std::int32_t fileSets, ErrMsg& err);
void pqrtb2(int unit, ErrMsg& err);

}  // namespace auxfiles
