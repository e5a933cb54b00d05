/*
 * Reads Header Array files back through the library and compares two of them array by array. The
 * readers each open the file on a unit of their own, fetch sizes first, allocate buffers from them
 * and close the unit before returning; a failure shows as readable being false or as an empty
 * vector. The comparisons are built on these readers and take paths, so they open the files again
 * for each array. Nothing is shared between calls except the fixed list of run record names.
 */
#include "harray/tests/support/ha_contents.hpp"

#include "harray/checkedread.hpp"
#include "harray/headerlist.hpp"
#include "harray/labelread.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <set>

namespace harray::testing {

HeaderArrayContents readHeaderArrayContents(const std::string& path)
{
    HeaderArrayContents out;
    const int unit = openUnit(path, false);
    if (unit == 0) return out;
    services::ErrMsg err;
    std::vector<std::string> headers;
    listHeaders(unit, headers, err);
    out.readable = !err.isError();
    // After a failed listing the loop runs over an empty vector, so headers gathered before the
    // error are not reported.
    for (const std::string& h : out.readable ? headers : std::vector<std::string>{}) {
        std::string type(2, ' ');
        std::string longName = services::blanks(70);
        std::int32_t size1 = 0;
        std::int32_t size2 = 0;
        bool found = false;
        const std::string header = services::trimmed(h);
        out.headers.push_back(header);
        // Arrays of other kinds are listed without a size.
        services::ErrMsg sizeErr;
        // A separate error object for each header keeps a failure here from affecting the headers
        // after it. Such a header stays in the list but gets no entry in size1.
        fndarr(unit, header, type, size1, size2, longName, found, sizeErr);
        if (found && !sizeErr.isError()) out.size1[header] = size1;
    }
    closeUnit(unit);
    return out;
}

std::int32_t LabelledRealArray::position(int d, const std::string& name) const
{
    // d must lie between 1 and the number of dimensions. The match is exact, and the first of
    // several equal names wins.
    const auto& names = elements[static_cast<std::size_t>(d - 1)];
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) return static_cast<std::int32_t>(k + 1);
    return 0;
}

float LabelledRealArray::operator()(std::initializer_list<std::int32_t> index) const
{
    std::int64_t at = 0, stride = 1;
    std::size_t d = 0;
    for (const std::int32_t i : index) {
        // With dims 2 and 3, index (2, 3) gives 1 * 1 + 2 * 2 = 5, the last of six values.
        at += (i - 1) * stride;
        stride *= dims[d++];
    }
    // Only the final offset is checked, by an exception from at(). The caller must keep each index
    // within its own dimension and give no more indexes than there are dimensions.
    return values.at(static_cast<std::size_t>(at));
}

LabelledRealArray readLabelledRealArray(const std::string& path, const std::string& header)
{
    LabelledRealArray out;
    const int unit = openUnit(path, false);
    if (unit == 0) return out;
    services::ErrMsg err;
    std::string kind(2, ' ');
    std::int32_t ndim = 0, total = 0;
    std::array<std::int32_t, 7> sizes{};
    // This first call supplies the sizes from which the value and name buffers for grvade are
    // allocated.
    hahmd7(unit, header, 1, 1, 0, "RE", kind, ndim, sizes, total, err);
    if (!err.isError() && total >= 0) {
        // An array without values still gets a buffer of one element; the resize after the read
        // brings it back to total.
        std::vector<float> values(static_cast<std::size_t>(total > 0 ? total : 1), 0.0f);
        Sizes7 found{};
        std::string longName = services::blanks(70);
        std::int32_t names = 1;
        // Room for the names of all dimensions together plus one: sizes 2, 3, 1, 1, 1, 1, 1 give
        // 11.
        for (int d = 0; d < 7; ++d) names += sizes[static_cast<std::size_t>(d)];
        SetLabels lab = SetLabels::make(7, names, 12);
        grvade(unit, header, values, "V", 1, found, 7, longName, true, lab, 0, err);
        // The result is filled only once the whole read has succeeded, so an unreadable array has
        // no dims, values or elements.
        if (!err.isError()) {
            out.readable = true;
            out.dims.assign(sizes.begin(), sizes.begin() + ndim);
            values.resize(static_cast<std::size_t>(total));
            out.values = std::move(values);
            out.elements.resize(static_cast<std::size_t>(ndim));
            // Dimensions beyond numArgs, or all of them when there is no set information, keep an
            // empty name list.
            for (int d = 0; lab.setInfo && d < ndim && d < lab.numArgs; ++d) {
                const auto k = static_cast<std::size_t>(d);
                // Start positions count from 1 in the shared name table, so a start of 3 means
                // index 2; zero or less means no names for this dimension.
                if (lab.eltStart[k] <= 0) continue;
                for (std::int32_t e = 0; e < lab.eltCount[k]; ++e)
                    out.elements[k].push_back(
                        services::trimmed(lab.eltNames[static_cast<std::size_t>(lab.eltStart[k] - 1 + e)]));
            }
        }
    }
    closeUnit(unit);
    return out;
}

std::vector<std::string> readStrings(const std::string& path, const std::string& header)
{
    std::vector<std::string> out;
    const int unit = openUnit(path, false);
    if (unit == 0) return out;
    services::ErrMsg err;
    std::string type(2, ' ');
    std::string longName = services::blanks(70);
    std::int32_t count = 0, length = 0;
    bool found = false;
    fndarr(unit, header, type, count, length, longName, found, err);
    if (found && !err.isError() && count > 0 && length > 0) {
        // The two sizes found are the number of strings and their width. Each string gets its full
        // width in blanks before the read.
        std::vector<std::string> names(static_cast<std::size_t>(count), std::string(static_cast<std::size_t>(length), ' '));
        getcvc(unit, header, names, length, 1, count, length, longName, err);
        if (!err.isError())
            for (const std::string& n : names) out.push_back(services::trimmed(n));
    }
    closeUnit(unit);
    return out;
}

std::vector<std::int32_t> readInts(const std::string& path, const std::string& header)
{
    std::vector<std::int32_t> out;
    const int unit = openUnit(path, false);
    if (unit == 0) return out;
    services::ErrMsg err;
    std::string type(2, ' ');
    std::string longName = services::blanks(70);
    std::int32_t size1 = 0, size2 = 0;
    bool found = false;
    fndarr(unit, header, type, size1, size2, longName, found, err);
    if (found && !err.isError() && size1 > 0) {
        // A second size of 0 counts as one column, so a vector still gets size1 elements.
        std::vector<std::int32_t> values(static_cast<std::size_t>(size1) * static_cast<std::size_t>(std::max(size2, 1)));
        std::int32_t rows = 0, cols = 0;
        getivn(unit, header, values, 1, rows, cols, longName, err);
        if (!err.isError()) {
            // Cuts the buffer to the rows and columns actually reported by the read.
            values.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(std::max(cols, 1)));
            out = std::move(values);
        }
    }
    closeUnit(unit);
    return out;
}

namespace {

// Whether the arrays at `header` of two files that both hold it are alike.
bool sameArrayOfBoth(const std::string& a, const std::string& b, const std::string& header);

// Headers that record the run rather than its results.
bool runRecord(const std::string& header)
{
    // These names must match in full, while the test below takes in whatever starts with XX.
    static const std::set<std::string> kRecords = {"CMDF", "CMFL"};
    return kRecords.count(header) != 0 || header.starts_with("XX");
}

}  // namespace

std::vector<std::string> differingHeaders(const std::string& a, const std::string& b)
{
    const auto ca = readHeaderArrayContents(a);
    const auto cb = readHeaderArrayContents(b);
    // The marker keeps the result from being empty, which would mean that the files agree.
    if (!ca.readable || !cb.readable) return {"(unreadable)"};
    std::vector<std::string> differing;
    for (const std::string& h : ca.headers)
        if (!cb.has(h) && !runRecord(h)) differing.push_back(h + " (only in the first)");
    for (const std::string& h : cb.headers)
        if (!ca.has(h) && !runRecord(h)) differing.push_back(h + " (only in the second)");
    // Only headers present in both files reach the costly comparison. The result thus lists those
    // missing from the second file, then those missing from the first, then the changed ones.
    for (const std::string& h : ca.headers)
        if (cb.has(h) && !runRecord(h) && !sameArrayOfBoth(a, b, h)) differing.push_back(h);
    return differing;
}

bool sameArray(const std::string& a, const std::string& b, const std::string& header)
{
    // Presence is tested first because two failed reads give equal empty results and would pass as
    // the same array.
    return readHeaderArrayContents(a).has(header) && readHeaderArrayContents(b).has(header) &&
           sameArrayOfBoth(a, b, header);
}

namespace {

// The caller knows both files hold the header: differingHeaders lists each
// file's headers once, where listing them again for every header made a
// comparison of files of many headers cost the square of their number.
bool sameArrayOfBoth(const std::string& a, const std::string& b, const std::string& header)
{
    const auto ra = readLabelledRealArray(a, header);
    const auto rb = readLabelledRealArray(b, header);
    bool same = ra.readable == rb.readable && ra.dims == rb.dims && ra.values.size() == rb.values.size() &&
                ra.elements == rb.elements;
    // Comparing bytes makes 0.0 and -0.0 differ and equal NaN patterns match. The empty case is
    // settled first, so memcmp is not handed the pointer of an empty vector.
    if (same && ra.readable)
        same = ra.values.empty() ||
               std::memcmp(ra.values.data(), rb.values.data(), ra.values.size() * sizeof(float)) == 0;
    // Neither file gave a real array, so both other readers are tried. One that fails on both
    // sides yields two empty vectors, which match, and leaves the decision to the other.
    if (same && !ra.readable)
        same = readStrings(a, header) == readStrings(b, header) && readInts(a, header) == readInts(b, header);
    return same;
}

}  // namespace

std::vector<std::string> differingArrays(const std::string& a, const std::string& b, double tolerance)
{
    std::vector<std::string> out;
    const auto headers = readHeaderArrayContents(a);
    if (!headers.readable) return {"(unreadable)"};
    // The walk follows the first file only, so an array found only in the second is not reported.
    for (const std::string& h : headers.headers) {
        if (h.starts_with("XX")) continue;
        const auto x = readLabelledRealArray(a, h);
        if (!x.readable) continue;
        const auto y = readLabelledRealArray(b, h);
        // The test is on the number of values; dims and element names play no part in this
        // comparison.
        if (!y.readable || y.values.size() != x.values.size()) {
            out.push_back(h + " (not alike)");
            continue;
        }
        for (std::size_t k = 0; k < x.values.size(); ++k) {
            const double u = x.values[k], v = y.values[k];
            // The 1.0 makes the limit absolute for small values. At tolerance 0.01, 200 against
            // 201 passes with a limit of 2.01, and 0.001 against 0.004 passes with a limit of
            // 0.01.
            if (std::fabs(u - v) > tolerance * std::max({std::fabs(u), std::fabs(v), 1.0})) {
                out.push_back(h + " at " + std::to_string(k + 1) + ": " + std::to_string(u) + " against " +
                              std::to_string(v));
                break;
            }
        }
    }
    return out;
}

}  // namespace harray::testing
