#include "tables/productsets.hpp"

#include <algorithm>
#include <vector>

#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/arrayutil.hpp"
#include "tables/directrecords.hpp"
#include "tables/namehash.hpp"

namespace tables {

using services::ErrMsg;

namespace {

constexpr services::RoutineTrace kPqelpr{"PQELPR"};
constexpr services::RoutineTrace kPqstrnk{"PQSTRNK"};
constexpr std::size_t kNameLength = 12;

// The part of one factor's element name that goes into a product name.
std::string productPart(const std::string& element, std::int32_t number, char initial, bool shortened,
                        std::size_t limit)
{
    std::string name = element;
    if (shortened) {
        std::string prefix(1, services::upperAscii(initial));
        prefix += std::to_string(number);
        const bool hasPrefix =
            element.size() >= prefix.size() &&
            services::upperAscii(std::string_view(element).substr(0, prefix.size())) ==
                services::upperAscii(prefix);
        name = prefix + (hasPrefix ? element.substr(prefix.size()) : element);
        name = services::padded(name, kNameLength);
    }
    return name.substr(0, std::min(services::sigLen(name), limit));
}

// Names of one factor, read from the store or from the elements file.
[[nodiscard]] bool readNames(int unit, std::span<std::string> stel, std::int64_t start, std::int32_t count,
               std::vector<std::string>& names, ErrMsg& err)
{
    if (!services::tryAllocate(names, count, std::string())) {
        kPqelpr.noMemory(err);
        return false;
    }
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int64_t pos = start + k;
        if (unit == 0) {
            names[static_cast<std::size_t>(k)] = services::padded(stel[static_cast<std::size_t>(pos - 1)], kNameLength);
        } else {
            std::string& name = names[static_cast<std::size_t>(k)];
            name = services::blanks(kNameLength);
            tables::qbgtrc(unit, static_cast<std::int32_t>(pos), name, err);
            if (err.isError()) {
                kPqelpr.trace();
                return false;
            }
        }
    }
    return true;
}

std::size_t longestName(const std::vector<std::string>& names)
{
    std::size_t longest = 0;
    for (const auto& s : names) longest = std::max(longest, services::sigLen(s));
    return longest;
}

}  // namespace

void pqelpr(int unit, std::span<std::string> stel, std::string_view set1Name,
            std::string_view set2Name, std::string_view /*productName*/, std::int64_t start1,
            std::int64_t start2, std::int64_t startProduct, std::int32_t m, std::int32_t n,
            int& done, ProductRepeat& repeat, ErrMsg& err)
{
    done = 0;
    std::vector<std::string> first;
    std::vector<std::string> second;
    if (!readNames(unit, stel, start1, std::max(m, 0), first, err)) return;
    if (!readNames(unit, stel, start2, std::max(n, 0), second, err)) return;
    const std::size_t l1 = longestName(first);
    const std::size_t l2 = longestName(second);

    bool short1 = false;
    bool short2 = false;
    std::size_t lim1 = l1;
    std::size_t lim2 = l2;
    if (l1 + l2 <= 11) {
    } else if (l1 <= 5) {
        short2 = true;
        lim2 = 11 - l1;
    } else if (l2 <= 5) {
        short1 = true;
        lim1 = 11 - l2;
    } else {
        short1 = short2 = true;
        lim1 = 6;
        lim2 = 5;
    }
    const char initial1 = set1Name.empty() ? ' ' : set1Name[0];
    const char initial2 = set2Name.empty() ? ' ' : set2Name[0];

    std::int64_t total = 0;
    if (!services::checkedProduct({std::max(m, 0), std::max(n, 0)}, total)) total = 0;
    // The names made so far, for the repeat test (in the file case they are
    // not in memory otherwise).
    std::vector<std::string> made;
    FoldedNameIndex seen;
    if (!services::tryAllocate(made, total, std::string()) || !seen.reset(total)) {
        kPqelpr.noMemory(err);
        return;
    }
    auto nameAt = [&](std::int64_t p) { return std::string_view(made[static_cast<std::size_t>(p - 1)]); };

    bool repeated = false;
    std::vector<std::string> parts1(first.size());
    for (std::int32_t i = 1; i <= m; ++i)
        parts1[static_cast<std::size_t>(i - 1)] =
            productPart(first[static_cast<std::size_t>(i - 1)], i, initial1, short1, lim1);
    for (std::int32_t j = 1; j <= n; ++j) {
        const std::string part2 = productPart(second[static_cast<std::size_t>(j - 1)], j, initial2, short2, lim2);
        for (std::int32_t i = 1; i <= m; ++i) {
            const std::int64_t k = static_cast<std::int64_t>(j - 1) * m + i;
            std::string& name = made[static_cast<std::size_t>(k - 1)];
            name = services::padded(parts1[static_cast<std::size_t>(i - 1)] + "_" + part2, kNameLength);
            const std::int64_t pos = startProduct + k - 1;
            if (unit == 0) {
                stel[static_cast<std::size_t>(pos - 1)] = name;
            } else {
                qbptrc(unit, static_cast<std::int32_t>(pos), name, err);
                if (err.isError()) {
                    kPqelpr.trace();
                    return;
                }
            }
            if (!repeated && seen.insertFirst(name, k, nameAt) != 0) {
                repeated = true;
                repeat.name1 = first[static_cast<std::size_t>(i - 1)];
                repeat.name2 = second[static_cast<std::size_t>(j - 1)];
                repeat.i = i;
                repeat.j = j;
            }
        }
    }
    done = repeated ? 0 : 1;
}

void pqstrnk(std::int32_t n, int descending, std::int64_t from, std::int64_t to,
             std::span<std::string> stel, std::span<const float> values, ErrMsg& err)
{
    if (n <= 0) return;
    std::vector<float> sorted;
    std::vector<std::int32_t> index;
    if (!services::tryAllocate(sorted, n, 0.0f) || !services::tryAllocate(index, n, 0)) {
        kPqstrnk.noMemory(err);
        return;
    }
    services::zvrank(n, descending, values, sorted, index);
    // The ranked set has its own room, apart from the set ranked: each name
    // moves once, straight to its place.
    for (std::int32_t k = 0; k < n; ++k)
        stel[static_cast<std::size_t>(to + k - 1)] =
            stel[static_cast<std::size_t>(from + index[static_cast<std::size_t>(k)] - 2)];
}

}  // namespace tables
