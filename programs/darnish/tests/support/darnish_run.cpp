/*
 * Sets up a folder for a darnish run, starts the program there as a process of its own, and reads
 * back the files it leaves. The order is fixed: empty the folder, let synthdb write the data base,
 * append lines to its Command file, then run. HarFile opens a result file and turns an array into
 * a Labelled, whose values can be looked up by element names. Trouble is recorded as a test
 * failure rather than thrown, so a caller goes on with an empty or partial result unless it
 * checks.
 */
#include "programs/darnish/tests/support/darnish_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "harray/checkedread.hpp"
#include "harray/labelread.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"

namespace darnish::testing {

namespace fs = std::filesystem;
using services::ErrMsg;

void DarnishRunTest::SetUp()
{
    RunFixture::SetUp();
    ErrMsg err;
    services::zvinitRunControl("korvane", 1, err);
    services::zvseha("off", err);
    // A fatal failure in SetUp keeps the test body from running.
    ASSERT_FALSE(err.isError());
}

// The name alone picks the folder, so two tests using the same name would wipe each other's files.
std::string freshRunDir(const std::string& name)
{
    const std::string dir = std::string(ZV_DARNISH_RUNS) + "/" + name;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    // ASSERT works only in functions returning void, hence EXPECT here; the path is returned even
    // if the folder could not be made.
    EXPECT_FALSE(ec) << dir << ": " << ec.message();
    return dir;
}

void writeDataBase(const std::string& dir, const std::string& variant, bool check)
{
    std::vector<std::string> args{"--program", "darnish", "--manifest", ZV_DARNISH_MANIFEST, "--variant", variant,
                                  "--out",     dir};
    if (check) args.push_back("--check");
    const auto r = services::testing::runProcess(
        {ZV_SYNTHDB,
         args,
         dir,
         "",
         "",
         false});
    // This leaves only writeDataBase; the calling test carries on unless it looks for the failure
    // itself.
    ASSERT_EQ(r.exitCode, 0) << "synthdb, variant " << variant << ":\n" << r.output;
}

// "" when every piece is in `text`, each after the one before; else the
// first piece not found there.
std::string missingInOrder(const std::string& text, const std::vector<std::string>& pieces)
{
    std::size_t at = 0;
    for (const auto& p : pieces) {
        const auto found = text.find(p, at);
        if (found == std::string::npos) return p;
        // The search resumes after the piece just found, so a piece listed twice must occur twice:
        // "a b a" satisfies {"a", "a"}, but {"b", "a", "b"} returns "b".
        at = found + p.size();
    }
    return "";
}

void appendToCommandFile(const std::string& dir, const std::vector<std::string>& lines)
{
    // Appending keeps the commands synthdb wrote, so writeDataBase has to come first; without it
    // this would create a file holding the added lines alone.
    std::ofstream out(dir + "/darnish.cmf", std::ios::app);
    for (const auto& line : lines) out << line << '\n';
    ASSERT_TRUE(out.good()) << dir;
}

// Kept apart from runDarnish so that a test can start the same process in another way, for
// instance to stop it midway.
services::testing::ProcessStart darnishStart(const std::string& dir, const std::vector<std::string>& args)
{
    return {ZV_DARNISH, args, dir, "", "", false};
}

services::testing::ProcessResult runDarnish(const std::string& dir, const std::vector<std::string>& args)
{
    return services::testing::runProcess(darnishStart(dir, args));
}

std::map<std::string, std::string> folderBytes(const std::string& dir)
{
    // Keyed by bare file name, so two snapshots compare with ==. Subfolders are neither listed nor
    // entered.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = fileBytes(e.path().string());
    return files;
}

double Labelled::at(const std::vector<std::string>& at) const
{
    if (at.size() != dims.size()) {
        ADD_FAILURE() << "array of " << dims.size() << " dimensions indexed by " << at.size() << " names";
        // NaN equals nothing, so a comparison by the caller fails as well instead of matching by
        // chance.
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The first dimension varies fastest. In a 4 x 5 array, the names at zero-based places 3 and 2
    // give 3 + 4 * 2 = 11.
    std::int64_t offset = 0, stride = 1;
    for (std::size_t d = 0; d < at.size(); ++d) {
        const auto it = index[d].find(at[d]);
        if (it == index[d].end()) {
            ADD_FAILURE() << "no element " << at[d] << " in dimension " << d + 1;
            return std::numeric_limits<double>::quiet_NaN();
        }
        offset += stride * it->second;
        stride *= dims[d];
    }
    return values[static_cast<std::size_t>(offset)];
}

HarFile::HarFile(const std::string& path) : path_(path)
{
    // A unit of 0 stands for not open: the readers then return empty results and the destructor
    // closes nothing.
    if (fs::exists(path)) unit_ = harray::testing::openUnit(path, false);
    if (unit_ == 0) ADD_FAILURE() << "cannot open " << path;
}

HarFile::~HarFile()
{
    if (unit_ != 0) harray::testing::closeUnit(unit_);
}

// Checks that the header holds the kind wanted and gives the sizes for the buffers of the read
// that follows. After false, total and names must not be used.
bool HarFile::find(const std::string& header, const std::string& kind, std::int32_t& total, std::int32_t& names)
{
    if (unit_ == 0) return false;
    ErrMsg err;
    std::string found(1, ' ');
    std::int32_t ndim = 0;
    std::array<std::int32_t, 7> sizes{};
    harray::hahmd7(unit_, header, 1, 1, 0, " ", found, ndim, sizes, total, err);
    if (err.isError() || found != kind) {
        ADD_FAILURE() << path_ << ": no array of kind " << kind << " at " << header << " " << err.text();
        return false;
    }
    // Room for the element names of the dimensions together, never zero: a 4 x 5 array needs 4 + 5
    // names and gets at least 10.
    names = 1;
    for (const auto n : sizes) names += n;
    return true;
}

Labelled HarFile::array(const std::string& header)
{
    Labelled a;
    std::int32_t total = 0, names = 0;
    if (!find(header, "r", total, names)) return a;
    ErrMsg err;
    // At least one place, so the read has a real buffer even for an empty array; the resize below
    // cuts it back to the true total.
    a.values.assign(static_cast<std::size_t>(std::max(total, 1)), 0.0f);
    harray::Sizes7 found{};
    harray::SetLabels lab = harray::SetLabels::make(7, names, 12);
    std::string longName = services::blanks(70);
    harray::grvade(unit_, header, a.values, "V", 1, found, 7, longName, true, lab, 0, err);
    // An array without set labelling is refused, since at() works by name. The result then has no
    // dimensions, so a lookup by names in it fails too.
    if (err.isError() || !lab.setInfo) {
        ADD_FAILURE() << path_ << ": array " << header << " not read with its element names " << err.text();
        return a;
    }
    // The file may hold all seven sizes; the labelling says how many are the array's.
    const std::int32_t ndim = lab.numArgs;
    a.values.resize(static_cast<std::size_t>(total));
    for (std::int32_t d = 0; d < ndim; ++d) {
        const auto k = static_cast<std::size_t>(d);
        a.dims.push_back(found[k]);
        std::vector<std::string> list;
        std::map<std::string, std::int32_t> index;
        for (std::int32_t e = 0; e < lab.eltCount[k]; ++e) {
            // The names of the dimensions lie in one list, and eltStart counts from 1: a dimension
            // starting at 5 has its first name at index 4.
            const std::string name = services::trimmed(lab.eltNames[static_cast<std::size_t>(lab.eltStart[k] - 1 + e)]);
            // Names are trimmed so that lookups need no padding. If a name occurs twice, emplace
            // keeps the first place, while the list holds both.
            index.emplace(name, e);
            list.push_back(name);
        }
        EXPECT_EQ(static_cast<std::int32_t>(list.size()), found[k]) << header << " dimension " << d + 1;
        a.names.push_back(std::move(list));
        a.index.push_back(std::move(index));
    }
    return a;
}

std::vector<std::int32_t> HarFile::integers(const std::string& header)
{
    std::vector<std::int32_t> values;
    std::int32_t total = 0, names = 0, rows = 0, cols = 0;
    if (!find(header, "i", total, names)) return values;
    ErrMsg err;
    std::string longName = services::blanks(70);
    values.assign(static_cast<std::size_t>(std::max(total, 1)), 0);
    // rows and cols are required by the call but not used; the values are returned as one flat
    // list.
    harray::getivn(unit_, header, values, 1, rows, cols, longName, err);
    if (err.isError()) {
        ADD_FAILURE() << path_ << ": " << header << " " << err.text();
        // An empty list, so that the zeros put in beforehand cannot pass for data.
        return {};
    }
    values.resize(static_cast<std::size_t>(total));
    return values;
}

std::vector<std::string> HarFile::names(const std::string& header)
{
    std::vector<std::string> list;
    if (unit_ == 0) return list;
    ErrMsg err;
    std::string dataType(2, ' '), longName = services::blanks(70);
    std::int32_t n = 0, w = 0;
    bool found = false;
    // Gives the number of names, needed to size the list before getcvn fills it, and the type,
    // which must be 1C.
    harray::fndarr(unit_, header, dataType, n, w, longName, found, err);
    if (err.isError() || !found || dataType != "1C") {
        ADD_FAILURE() << path_ << ": no element names at " << header << " " << err.text();
        return list;
    }
    std::vector<std::string> raw(static_cast<std::size_t>(std::max(n, 1)), services::blanks(12));
    harray::getcvn(unit_, header, raw, 12, 1, n, w, longName, err);
    if (err.isError()) {
        ADD_FAILURE() << path_ << ": " << header << " " << err.text();
        return list;
    }
    // Counts to n rather than raw.size(), as raw has one blank entry even when n is 0.
    for (std::int32_t e = 0; e < n; ++e) list.push_back(services::trimmed(raw[static_cast<std::size_t>(e)]));
    return list;
}

}  // namespace darnish::testing
