/*
 * Builds the left-hand side from two files: the Equations file gives the matrix of all columns,
 * and the closure file tells which of them are endogenous. The Equations file must be read first,
 * because the closure's variables are compared with its names and component counts, and the flags
 * are sized from its columns. The kept entries then go through eqrcz2, and writeMatrixMarket can
 * write the result as text. Rows, columns and pointers count from 1 while the vectors count from
 * 0, hence the subtractions in the indexing. Every failure comes back as false with its reason in
 * why.
 */
#include "auxfiles/tests/support/lhsmatrix.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <span>

#include "auxfiles/emptyrows.hpp"
#include "auxfiles/eqfile.hpp"
#include "auxfiles/modelid.hpp"
#include "auxfiles/pointerlists.hpp"
#include "harray/core/records.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"

namespace auxfiles::testing {

namespace {

using services::ErrMsg;

// A file opened on a unit of its own for the reads, closed when it goes.
class OpenFile {
public:
    // Unit 0 stands for a file that did not open; callers test for it, and the destructor then has
    // nothing to close.
    explicit OpenFile(const std::string& path) : unit_(harray::testing::openUnit(path, false, true)) {}
    ~OpenFile()
    {
        if (unit_ != 0) harray::testing::closeUnit(unit_);
    }
    // A copy would close the same unit a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int unit() const { return unit_; }

private:
    int unit_;
};

// Turns an error into the reason the caller passes on, with the file or step in front; why is
// untouched when there is no error.
bool failed(const ErrMsg& err, const std::string& what, std::string& why)
{
    if (!err.isError()) return false;
    why = what + ": " + std::string(services::trimmedView(err.text()));
    return true;
}

// The matrix of all columns as the Equations file holds it, with the names
// and components of its condensed variables.
struct Equations {
    // Filled by rdeq4; its counts of variables, columns and rows steer the later steps.
    EquationsRead read;
    std::vector<std::string> names;
    std::vector<std::int32_t> components;
    std::vector<float> value;
    // Column c owns entries pointers[c-1] up to but not including pointers[c]. Pointers 1, 3, 4
    // give column 1 the entries 1 and 2, and column 2 the entry 3.
    std::vector<std::int32_t> row, pointers;
};

// Works in two passes: the first asks the headers for their sizes, the second, after a rewind,
// reads the data into rooms of those sizes.
bool readEquations(const std::string& path, Equations& e, std::string& why)
{
    OpenFile file(path);
    if (file.unit() == 0) {
        why = "cannot open the Equations file " + path;
        return false;
    }
    // The rooms from the sizes of the headers: the variables, the
    // nonzeros and the column pointers.
    ErrMsg err;
    std::string type(2, ' ');
    // The write type must be known first, as the header searches take it.
    harray::zvflwt("rd", file.unit(), type, err);
    // A damaged file must not make the rooms larger than the file.
    bool missing = false;
    // Once a header is absent or an error is set, further calls do nothing, so the first trouble
    // is the one reported. The result of fitsInFile is dropped because a refusal is picked up from
    // err after the rewind.
    const auto size = [&](std::string_view header, std::int64_t width, std::string_view noun, std::int32_t& n) {
        std::int32_t found = 0;
        if (err.isError() || missing) return;
        harray::rhmdv2(file.unit(), type, header, 0, found, n, err);
        if (err.isError()) return;
        if (found == 0) {
            why = path + ": no header " + std::string(header) + ", not an Equations file";
            missing = true;
            return;
        }
        (void)harray::detail::fitsInFile("EQLHS", file.unit(), header, {n}, width, noun, err);
    };
    std::int32_t variables = 0, nonzeros = 0, pointers = 0;
    // The second argument is the bytes one element takes: 15 for a name, 4 for a float or an
    // integer.
    size("VARS", 15, "variable names", variables);
    size("NONZ", 4, "nonzeros", nonzeros);
    size("CPTR", 4, "column pointers", pointers);
    // An absent header sets why but not err, so it needs a test of its own.
    if (missing) return false;
    services::zvrew(file.unit(), err);
    if (failed(err, path, why)) return false;
    // At least one element each, so that a count of 0 still gives rdeq4 real storage. The pointers
    // get one place more than their header holds.
    e.names.assign(static_cast<std::size_t>(std::max(variables, 1)), std::string(15, ' '));
    e.components.assign(e.names.size(), 0);
    e.value.assign(static_cast<std::size_t>(std::max(nonzeros, 1)), 0.0f);
    e.row.assign(e.value.size(), 0);
    e.pointers.assign(static_cast<std::size_t>(std::max(pointers, 0)) + 1, 0);
    // Every row number is checked against the file's own count of rows.
    const std::int32_t anyRows = std::numeric_limits<std::int32_t>::max();
    rdeq4(file.unit(), e.names, e.components, anyRows, e.value, e.row, e.pointers, 1, 1, e.read, err);
    return !failed(err, path, why);
}

// Whether each column of the Equations file (all components of the
// condensed variables in order) is endogenous in the closure on file.
bool readEndogenous(const std::string& path, const Equations& e, std::vector<char>& endogenous, std::string& why)
{
    OpenFile file(path);
    if (file.unit() == 0) {
        why = "cannot open the closure file " + path;
        return false;
    }
    const int unit = file.unit();
    ErrMsg err;
    std::string type(2, ' ');
    harray::zvflwt("rd", unit, type, err);
    std::string model(8, ' '), identifier(60, ' ');
    std::int32_t version = 0;
    // The model's name and version are not compared with anything; the match between the files
    // rests on the variables below.
    if (!err.isError()) rmodel(unit, true, type, model, version, identifier, err);
    if (failed(err, path, why)) return false;
    const auto count = static_cast<std::size_t>(e.read.variables);
    std::vector<std::string> names(std::max<std::size_t>(count, 1), std::string(15, ' '));
    std::vector<std::int32_t> components(names.size(), 0);
    std::int32_t variables = 0, largest = 0;
    rdvars(unit, true, type, "NUMCVC", largest, variables, names, components, err);
    if (failed(err, path, why)) return false;
    // Equal counts come first, since the loop below indexes both lists with one count.
    if (static_cast<std::size_t>(variables) != count) {
        why = path + " holds " + std::to_string(variables) + " variables, the Equations file " + std::to_string(count);
        return false;
    }
    // The order must agree too: a variable's columns are found by adding up the components of
    // those before it.
    for (std::size_t v = 0; v < count; ++v)
        if (names[v] != e.names[v] || components[v] != e.components[v]) {
            why = path + ": variable " + std::to_string(v + 1) + " is " + services::trimmed(names[v]) +
                  ", on the Equations file " + services::trimmed(e.names[v]);
            return false;
        }
    std::vector<std::int32_t> counts(std::max<std::size_t>(count, 1), 0);
    std::vector<std::int32_t> list(static_cast<std::size_t>(std::max(e.read.columns, 1)), 0);
    std::int32_t length = 0;
    rptrd(unit, "ORND", type, variables, std::span<const std::int32_t>(components).first(count), counts, length, list,
          "MMLIST", err);
    // A warning does not fail the read; it is cleared before the test for errors.
    if (err.isWarning()) err = ErrMsg();
    if (failed(err, path, why)) return false;
    endogenous.assign(static_cast<std::size_t>(e.read.columns), 0);
    std::size_t column = 0, next = 0;
    // The list holds component numbers only for variables that are endogenous in part. Components
    // {3, 2} with counts {3, 1} and list {2} flag columns 1 to 3 without touching the list, then
    // column 3 + 2 = 5.
    for (std::size_t v = 0; v < count; ++v) {
        const std::int32_t n = components[v], chosen = counts[v];
        if (chosen == n) {
            for (std::int32_t i = 0; i < n; ++i) endogenous[column + static_cast<std::size_t>(i)] = 1;
        } else {
            // The position in the list runs on from variable to variable and is never set back.
            for (std::int32_t k = 0; k < chosen; ++k)
                endogenous[column + static_cast<std::size_t>(list[next++] - 1)] = 1;
        }
        // Moves on by all components, the exogenous ones included, because the flags cover every
        // column of the file.
        column += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool equationsLhs(const std::string& equationsPath, const std::string& closurePath, LhsMatrix& lhs, std::string& why)
{
    Equations e;
    std::vector<char> endogenous;
    if (!readEquations(equationsPath, e, why) || !readEndogenous(closurePath, e, endogenous, why)) return false;
    // Cleared only after both reads succeed, so a failed read leaves the caller's matrix as it
    // was; a later failure leaves it partly formed.
    lhs = LhsMatrix{};
    lhs.rows = e.read.rows;
    // The endogenous columns, in order, numbered again from 1.
    for (std::int32_t c = 1; c <= e.read.columns; ++c) {
        // An exogenous column is dropped with its entries and takes no number: if columns 1 and 3
        // are kept, they become 1 and 2.
        if (!endogenous[static_cast<std::size_t>(c - 1)]) continue;
        ++lhs.columns;
        for (std::int32_t k = e.pointers[static_cast<std::size_t>(c - 1)]; k < e.pointers[static_cast<std::size_t>(c)]; ++k) {
            lhs.value.push_back(e.value[static_cast<std::size_t>(k - 1)]);
            lhs.row.push_back(e.row[static_cast<std::size_t>(k - 1)]);
            lhs.column.push_back(lhs.columns);
        }
    }
    // Tested before the check below, so that a closure of the wrong size is reported with its two
    // counts.
    if (lhs.columns != lhs.rows) {
        why = "the closure leaves " + std::to_string(lhs.columns) + " endogenous columns for " +
              std::to_string(lhs.rows) + " rows";
        return false;
    }
    // The run's check of the left-hand side, which leaves the entries in
    // the order the run factorises them.
    std::vector<std::int32_t> rowPointers(static_cast<std::size_t>(lhs.rows) + 1);
    std::vector<std::int32_t> columnPointers(static_cast<std::size_t>(lhs.columns) + 1);
    EmptyLines found;
    ErrMsg err;
    // Reorders value, row and column together in place. The pointer arrays serve this call only
    // and are not handed to the caller.
    eqrcz2(lhs.rows, lhs.columns, "lhs", static_cast<std::int32_t>(lhs.value.size()), lhs.value, lhs.row, lhs.column,
           false, 0, 0, {0, 0, 0}, rowPointers, columnPointers, found, err);
    if (failed(err, "the left-hand side's check", why)) return false;
    // Empty rows and columns are told through found, apart from err, so both must be looked at.
    if (found.emptyRow || found.emptyColumn) {
        why = "the left-hand side has a row or column without entries";
        return false;
    }
    return true;
}

bool writeMatrixMarket(const std::string& path, const LhsMatrix& lhs, std::string& why)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        why = "cannot create " + path;
        return false;
    }
    // The doubled percent signs print as the two that open a Matrix Market banner.
    bool ok = std::fprintf(f, "%%%%MatrixMarket matrix coordinate real general\n%d %d %zu\n", lhs.rows, lhs.columns,
                           lhs.value.size()) > 0;
    // Stops at the first failed write. The indices go out unchanged, as the format also counts
    // from 1.
    for (std::size_t k = 0; ok && k < lhs.value.size(); ++k)
        ok = std::fprintf(f, "%d %d %.9g\n", lhs.row[k], lhs.column[k], static_cast<double>(lhs.value[k])) > 0;
    // fclose stands first so that the file is closed even after a failed write, and because
    // buffered output may fail only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        // A matrix cut short must not pass for the run's.
        std::remove(path.c_str());
        why = "cannot write " + path;
    }
    return ok;
}

}  // namespace auxfiles::testing
