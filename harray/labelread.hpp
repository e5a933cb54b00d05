// Reading the set and element labelling of an array of data type "RE": the
// labelling record (top half) and the element lists after it (bottom half),
// into the caller's tables, or stepping over them so that the data records
// come next.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "harray/headersearch.hpp"
#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// The labelling of one array as the readers return it.  The per-argument
// tables have C entries (C = setNames.size(), at least 7), the element-name
// table as many entries as it has room for; every text keeps the width its
// entry was given (names are cut or blank-padded to it).
struct SetLabels {
    bool dimsAreArgs = false;        // the array's dimensions are the coefficient's arguments
    std::int32_t numArgs = 0;        // A
    std::string coefName = std::string(12, ' ');
    bool setInfo = false;            // set and element information present
    std::int32_t numLists = 0;       // element lists announced by the labelling record
    std::int32_t numFixed = 0;       // arguments of status "e"
    std::vector<std::string> fixedNames;   // their element names, 40 characters, C entries

    std::vector<std::string> setNames;     // per argument
    std::vector<std::int32_t> firstArg;    // earlier "k" argument over the same set, or itself
    std::vector<std::string> status;       // "k", "u" or "e" (1 character)
    std::vector<std::int32_t> eltNumbers;  // 0, or the fixed element's number within its set
    std::vector<std::int32_t> eltStart;    // first of the argument's names in eltNames (0 for "u")
    std::vector<std::int32_t> eltCount;    // names of the argument from eltStart on

    std::string eltCapacityName = "MMEL";  // names the element-name capacity in messages
    std::vector<std::string> eltNames;
    std::int32_t totalNames = 0;           // from the top half; checked by the bottom half
    std::int32_t listsRead = 0;
    std::vector<std::int32_t> namesPerList;

    // Tables for C arguments and eltCapacity element names, texts of the
    // given width (at least one element-name entry).  For the fixed, small
    // capacities of the readers' own work tables.
    static SetLabels make(std::int32_t capacity = 7, std::int32_t eltCapacity = 1, std::size_t width = 12,
                          std::string_view capacityName = "MMEL");
    // The same for capacities taken from a file: false (lab unchanged) when
    // the memory cannot be had; nothing throws.
    [[nodiscard]] static bool tryMake(SetLabels& lab, std::int32_t capacity, std::int32_t eltCapacity, std::size_t width,
                        std::string_view capacityName);
    // Back to "no labelling": both logicals false, no arguments, blank
    // coefficient name.
    void clearTop();
};

// Reads or steps over one part of an array's labelling: part "T" reads the labelling record, "t" only takes the
// number of element lists from it, "B" reads the element lists, "b" steps
// over them.  sizes: the 7 sizes of the array from its data-type records.
void rdhse(int unit, const Sizes7& sizes, const HAExtraInfo& extra, std::string_view part, SetLabels& lab,
           ErrMsg& err);
// Top half ("T" when readSwitch is not 0, else "t").
void rdhset(int unit, const Sizes7& sizes, std::int32_t readSwitch, const HAExtraInfo& extra, SetLabels& lab,
            ErrMsg& err);
// Bottom half ("B" when readSwitch is not 0, else "b"); lab holds what the
// top half returned.
void rdhseb(int unit, const Sizes7& sizes, std::int32_t readSwitch, const HAExtraInfo& extra, SetLabels& lab,
            ErrMsg& err);
// Reads or steps over the labelling of an array: the top half, then the
// bottom half.
void rdhase(int unit, const Sizes7& sizes, std::int32_t readSwitch, const HAExtraInfo& extra, SetLabels& lab,
            ErrMsg& err);

}  // namespace harray
