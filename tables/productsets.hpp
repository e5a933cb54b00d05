// Element names of product sets and of ranked sets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace tables {

// The first repeated product name found by pqelpr: the element names of the
// two sets that produced it and their numbers.
struct ProductRepeat {
    std::string name1 = std::string(12, ' ');
    std::string name2 = std::string(12, ' ');
    std::int32_t i = 0;
    std::int32_t j = 0;
};

// Forms the m x n names of the product of two sets, the first set's
// elements varying fastest: element (i, j) is at start + (j - 1) * m + i - 1.
// Each name is a part of the first set's name, "_" and a part of the
// second's, within 12 characters; when they do not fit, the parts of the
// set(s) with the longer names are shortened to the set's initial, the
// element's number and as much of its name as fits.
//
// unit 0: the names are in stel (the element store, positions 1-based);
// otherwise they are records of the direct-access elements file on that
// unit (record number = position), and stel is not used.
// done is 1 when all product names differ (ignoring case), else 0 with the
// pair that produced the first name equal to an earlier one in repeat; all
// names are stored either way.
void pqelpr(int unit, std::span<std::string> stel, std::string_view set1Name,
            std::string_view set2Name, std::string_view productName, std::int64_t start1,
            std::int64_t start2, std::int64_t startProduct, std::int32_t m, std::int32_t n,
            int& done, ProductRepeat& repeat, services::ErrMsg& err);

// Stores the n names of the set at `from` at `to`, in increasing order of the
// values (decreasing when `descending` is 1), as the ranking sort orders
// them.  values holds n reals.
void pqstrnk(std::int32_t n, int descending, std::int64_t from, std::int64_t to,
             std::span<std::string> stel, std::span<const float> values, services::ErrMsg& err);

}  // namespace tables
