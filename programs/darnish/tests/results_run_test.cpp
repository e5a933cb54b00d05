// darnish run as a process on synthdb's data bases: the identities its
// results must satisfy, checked on the RESULTS file against the data base,
// and a checksum of micro's RESULTS that guards against silent changes.
//
// Every index is followed by element name: each array carries its sets'
// element names, and darnish's subsets are subsets by name, so the position
// of element x of a small set in its big set is where the big set holds the
// same name.  The small sets the formulas pick element 1 of are read from
// the sets file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "programs/darnish/tests/support/darnish_run.hpp"

namespace {

using darnish::testing::HarFile;
using darnish::testing::Labelled;
using Names = std::vector<std::string>;

// The sets file's header of read set n (n >= 11).
std::string setHeader(int n)
{
    std::ostringstream h;
    h << 'S' << (n < 100 ? "0" : "") << n;
    return h.str();
}

// Collects the comparisons of one identity: how many were made, and the
// first few that failed, so that a broken identity shows where without
// flooding the log.
class Identity {
public:
    explicit Identity(std::string name) : name_(std::move(name)) {}
    ~Identity()
    {
        EXPECT_GT(checked_, 0) << name_ << ": nothing was compared";
        EXPECT_EQ(failed_, 0) << name_ << ": " << failed_ << " of " << checked_ << " differ, for example\n"
                              << examples_;
    }
    // |actual - expected| within 1e-5 of the larger of the two (or of
    // `scale` where the values themselves may cancel to near zero).
    void near(double actual, double expected, const std::string& where, double scale = 0.0)
    {
        ++checked_;
        const double bound = 1e-5 * std::max({std::fabs(actual), std::fabs(expected), scale});
        if (std::fabs(actual - expected) <= bound) return;
        if (++failed_ <= 5) examples_ += "  " + where + ": " + show(actual) + " against " + show(expected) + "\n";
    }

private:
    static std::string show(double v)
    {
        std::ostringstream s;
        s.precision(9);
        s << v;
        return s.str();
    }
    std::string name_;
    std::string examples_;
    std::int64_t checked_ = 0;
    std::int64_t failed_ = 0;
};

class DarnishResults : public darnish::testing::DarnishRunTest, public ::testing::WithParamInterface<const char*> {};

// The data base arrays the recomputation of T needs, by header of the read
// statements (H0nn is the read of slot nn).
struct Base {
    Labelled c4, c5, c6, c7, c8, c11, c12, c13, c14, c21, c22, c23, c27, c39;
    Names land, cap, unsk, skill, trds, stgPick53, rowInt, rowOut, rowInter, rowLand, rowUnsk, rowSkill;
};

// VFA at row k (an element of set 8, endowments and traded goods) as driver
// 2 forms it: an endowment row copies c00005, a traded-goods row is
// c00006 + c00007, written later, so it wins where a name is both.
double vfa(const Base& b, const std::string& k, const std::string& g, const std::string& r)
{
    if (b.c6.has(0, k)) return b.c6.at({k, g, r}) + b.c7.at({k, g, r});
    return b.c5.at({k, g, r});
}

// VOM at the row of traded good e, from the data base: the sales to every
// region, the domestic sales VDM, and for a margin good its margin supply.
double vomOfTradedGood(const Base& b, const std::string& e, const std::string& r)
{
    double sales = 0.0;
    for (const auto& s : b.c8.names[2]) sales += b.c8.at({e, r, s});
    double vdm = 0.0;
    for (const auto& k : b.c11.names[1]) vdm += b.c11.at({e, k, r});
    vdm += b.c12.at({e, r}) + b.c13.at({e, r});
    const double margin = b.c14.has(0, e) ? b.c14.at({e, r}) : 0.0;
    return sales + vdm + margin;
}

// The parts of T(j, r) for traded good j and region r.
struct Parts {
    double v = 0, e = 0, land = 0, cap = 0, unsk = 0, skill = 0, a = 0, b = 0, t = 0;
};

Parts parts(const Base& b, const Names& endowments, const Names& demanders, const std::string& j,
            const std::string& r, double vom)
{
    Parts p;
    // VOA at j's row: the column sum of VFA over every row of set 8.
    double voa = 0.0;
    for (const auto& k : demanders) voa += vfa(b, k, j, r);
    p.v = voa - vom;
    // The endowments' part, over the whole of set 6 and over each of its
    // four parts, at the stage subset 54 picks (element 1 of set 53: K in
    // set 38, L in set 39, by name the same stage).
    const std::string& stage = b.stgPick53.at(0);
    const auto endowmentPart = [&](const Names& over) {
        double sum = 0.0;
        for (const auto& e : over) sum += b.c21.at({e, j, r, stage}) - vfa(b, e, j, r);
        return sum;
    };
    p.e = endowmentPart(endowments);
    p.land = endowmentPart(b.land);
    p.cap = endowmentPart(b.cap);
    p.unsk = endowmentPart(b.unsk);
    p.skill = endowmentPart(b.skill);
    for (const auto& c : b.trds) {
        p.a += b.c22.at({c, j, r, stage}) - b.c6.at({c, j, r});
        p.b += b.c23.at({c, j, r, stage}) - b.c7.at({c, j, r});
    }
    p.t = p.b + (p.a + (p.e + p.v));
    return p;
}

// The elements of a union set in order: the first set's, then those of the
// second not among them (set 8 is the endowments and the traded goods).
Names unionOf(const Names& first, const Names& second)
{
    Names all = first;
    for (const auto& n : second)
        if (std::find(all.begin(), all.end(), n) == all.end()) all.push_back(n);
    return all;
}

// The identities on <dir>/results.har; those of SHK_INT and SHK_ENDW need
// the shares that only the test's "xwrite" statements put there.
void checkIdentities(const std::string& dir, bool withExtraWrites)
{
    HarFile baseFile(dir + "/basedata.har"), setsFile(dir + "/sets.har"), resultsFile(dir + "/results.har");
    ASSERT_TRUE(baseFile.open() && setsFile.open() && resultsFile.open());
    Base b{baseFile.array("H004"), baseFile.array("H005"), baseFile.array("H006"), baseFile.array("H007"),
           baseFile.array("H008"), baseFile.array("H011"), baseFile.array("H012"), baseFile.array("H013"),
           baseFile.array("H014"), baseFile.array("H017"), baseFile.array("H018"), baseFile.array("H019"),
           baseFile.array("H021"), baseFile.array("H022"),
           setsFile.names(setHeader(35)), setsFile.names(setHeader(12)), setsFile.names(setHeader(36)),
           setsFile.names(setHeader(37)), setsFile.names(setHeader(15)), setsFile.names(setHeader(53)),
           setsFile.names(setHeader(54)), setsFile.names(setHeader(55)), setsFile.names(setHeader(56)),
           setsFile.names(setHeader(57)), setsFile.names(setHeader(58)), setsFile.names(setHeader(59))};
    ASSERT_FALSE(::testing::Test::HasFailure());
    for (const Names* pick : {&b.stgPick53, &b.rowInt, &b.rowInter, &b.rowLand, &b.rowUnsk, &b.rowSkill, &b.cap})
        ASSERT_FALSE(pick->empty());

    const Labelled vom = resultsFile.array("VOM_"), poTax = resultsFile.array("POTX"),
                   shrOut = resultsFile.array("SOUT"), shrLand = resultsFile.array("SLND"),
                   shrCap = resultsFile.array("SCAP"), shrUnsk = resultsFile.array("SUNS"),
                   shrSkill = resultsFile.array("SSKL"), shrInter = resultsFile.array("SINR"),
                   shkOut = resultsFile.array("KOUT"), shkInter = resultsFile.array("KINR"),
                   shkLand = resultsFile.array("KLND"), shkUnsk = resultsFile.array("KUNS"),
                   shkSkill = resultsFile.array("KSKL"), shkCap = resultsFile.array("KCAP"),
                   shkInt = resultsFile.array("SKIN"), shkEndw = resultsFile.array("SKEN"),
                   tfsfpL = resultsFile.array("TFSL"), tfsfp = resultsFile.array("TFSP");
    ASSERT_FALSE(::testing::Test::HasFailure());

    const Names& traded = poTax.names[0];
    const Names& regions = poTax.names[1];
    const Names& endowments = b.c5.names[0];
    const Names demanders = unionOf(endowments, b.c6.names[0]);

    {
        Identity vomRows("VOM of each traded good recomputed from the data base");
        Identity shares("SHR_OUT + SHR_LAND + SHR_CAP + SHR_UNSKILD + SHR_SKILD + SHR_INTER = 1 where T /= 0");
        Identity power("PO_TAX - 1 = T / VOM where VOM /= 0");
        Identity partition("the four parts of set 6 sum to the endowments' part E of T");
        for (const auto& r : regions)
            for (const auto& j : traded) {
                const std::string where = "(" + j + ", " + r + ")";
                const double v = vom.at({j, r});
                vomRows.near(v, vomOfTradedGood(b, j, r), "VOM" + where);
                const Parts p = parts(b, endowments, demanders, j, r, v);
                // The four parts of set 6 together make the whole of it.
                partition.near(p.land + p.cap + p.unsk + p.skill, p.e, "E" + where, std::fabs(p.t));
                if (p.t != 0.0) {
                    const double sum = shrOut.at({j, r}) + shrLand.at({j, r}) + shrCap.at({j, r}) +
                                       shrUnsk.at({j, r}) + shrSkill.at({j, r}) + shrInter.at({j, r});
                    shares.near(sum, 1.0, "sum" + where);
                    shares.near(shrOut.at({j, r}) * p.t, p.v, "SHR_OUT" + where, std::fabs(p.t));
                    shares.near(shrInter.at({j, r}) * p.t, p.a + p.b, "SHR_INTER" + where, std::fabs(p.t));
                }
                if (v != 0.0) power.near(poTax.at({j, r}) - 1.0, p.t / v, "PO_TAX" + where, 1.0);
            }
    }
    {
        // Each shock value plus its share is its row of the shock table
        // c00039, at the row that subsets 57 to 62 pick (element 1 of sets
        // 56, 54, 57, 58, 59 and 12 placed in the table's row set).
        struct Shock {
            const char* name;
            const Labelled& shock;
            const Labelled& share;
            const Names& row;
        };
        const Shock shocks[] = {{"SHK_OUT", shkOut, shrOut, b.rowInter},   {"SHK_INTER", shkInter, shrInter, b.rowInt},
                                {"SHK_LAND", shkLand, shrLand, b.rowLand}, {"SHK_UNSK", shkUnsk, shrUnsk, b.rowUnsk},
                                {"SHK_SKILD", shkSkill, shrSkill, b.rowSkill}, {"SHK_CAP", shkCap, shrCap, b.cap}};
        for (const auto& s : shocks) {
            Identity id(std::string(s.name) + " + its share = its row of c00039");
            for (const auto& r : s.shock.names[1])
                for (const auto& j : s.shock.names[0]) {
                    const double row = b.c39.at({j, r, s.row.at(0)}), share = s.share.at({j, r});
                    id.near(s.shock.at({j, r}) + share, row, std::string(s.name) + "(" + j + ", " + r + ")",
                            std::fabs(share));
                }
        }
    }
    if (withExtraWrites) {
        const Labelled shrEndw = resultsFile.array("XSEN"), shrInt = resultsFile.array("XSIN");
        Identity intRow("SHK_INT + SHR_INT = c00027 at the row of subset 55");
        for (const auto& t : shkInt.names[1])
            for (const auto& j : shkInt.names[0]) {
                const double share = shrInt.at({j, t});
                intRow.near(shkInt.at({j, t}) + share, b.c27.at({b.rowInt.at(0), j, t}),
                            "SHK_INT(" + j + ", " + t + ")", std::fabs(share));
            }
        Identity endwRow("SHK_ENDW + SHR_ENDW = c00027 at each endowment's row");
        for (const auto& t : shkEndw.names[2])
            for (const auto& r : shkEndw.names[1])
                for (const auto& e : shkEndw.names[0]) {
                    const double share = shrEndw.at({e, r, t});
                    endwRow.near(shkEndw.at({e, r, t}) + share, b.c27.at({e, r, t}),
                                 "SHK_ENDW(" + e + ", " + r + ", " + t + ")", std::fabs(share));
                }
    }
    {
        // POSCT: how far the output row of the shock table lies from PO_TAX, in percent.
        const Labelled posct = resultsFile.array("PSCT");
        Identity id("POSCT = 100 (c00039 at the row of subset 56 / PO_TAX - 1)");
        for (const auto& r : posct.names[1])
            for (const auto& j : b.c39.names[0]) {
                const double power = poTax.at({j, r});
                if (power != 0.0)
                    id.near(posct.at({j, r}), 100.0 * (b.c39.at({j, r, b.rowOut.at(0)}) / power - 1.0),
                            "POSCT(" + j + ", " + r + ")", 100.0);
            }
    }
    {
        Identity ratio("(TFSFP / 100 + 1) x TFSFP_L = 1 where TFSFP_L /= 0");
        for (const auto& r : tfsfpL.names[0]) {
            const double low = tfsfpL.at({r});
            if (low != 0.0) ratio.near((tfsfp.at({r}) / 100.0 + 1.0) * low, 1.0, "TFSFP(" + r + ")");
        }
    }
}

// The two shares no write slot holds go to RESULTS through the Command file.
const std::vector<std::string> kExtraWrites = {R"(xwrite SHR_ENDW to file RESULTS header "XSEN" ;)",
                                               R"(xwrite SHR_INT to file RESULTS header "XSIN" ;)"};

TEST_P(DarnishResults, IdentitiesHoldOnTheResults)
{
    const std::string variant = GetParam();
    const std::string dir = darnish::testing::freshRunDir("identities-" + variant);
    darnish::testing::writeDataBase(dir, variant);
    ASSERT_FALSE(::testing::Test::HasFailure());
    darnish::testing::appendToCommandFile(dir, kExtraWrites);
    const auto r = darnish::testing::runDarnish(dir, {"-cmf", "darnish.cmf"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    checkIdentities(dir, true);
}

INSTANTIATE_TEST_SUITE_P(Variants, DarnishResults,
                         ::testing::Values("micro", "micro-seed7", "micro-seed1234", "level2", "empty-mrg"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// FNV-1a, 64 bits: the same on every machine.
std::uint64_t checksum(const std::string& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The file's bytes with the time of its creation (the one text that
// differs from run to run) blanked.
std::string withoutCreationTime(std::string bytes)
{
    static const std::regex stamp("at [0-9]{2}:[0-9]{2}:[0-9]{2} on [0-9]{2}-[A-Z]{3}-[0-9]{4}");
    std::smatch m;
    if (std::regex_search(bytes, m, stamp))
        bytes.replace(static_cast<std::size_t>(m.position(0)), static_cast<std::size_t>(m.length(0)),
                      static_cast<std::size_t>(m.length(0)), ' ');
    else
        ADD_FAILURE() << "no creation time on the file";
    return bytes;
}

// The shipped example, run as scripts/run-example.sh runs it: a fresh copy
// of examples/darnish under the build tree, darnish started there with
// "-cmf darnish.cmf".  It leaves its inputs as they were, writes its log and
// RESULTS, the identities hold on RESULTS, and RESULTS is the same, byte
// for byte apart from its creation time, as when this test was written:
// a change of any number darnish writes shows here first.
class DarnishExample : public darnish::testing::DarnishRunTest {};

TEST_F(DarnishExample, RunsAsTheScriptRunsItAndItsResultsHold)
{
    namespace fs = std::filesystem;
    const std::string dir = darnish::testing::freshRunDir("example");
    fs::copy(ZV_DARNISH_EXAMPLE, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const auto inputs = darnish::testing::folderBytes(dir);
    ASSERT_EQ(inputs.size(), 3u);
    const auto r = darnish::testing::runDarnish(dir, {"-cmf", "darnish.cmf"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("check-on-read all = yes ;"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(dir + "/darnish.log"));
    for (const auto& [name, bytes] : inputs)
        EXPECT_EQ(darnish::testing::fileBytes(dir + "/" + name), bytes) << name << " was changed by the run";
    checkIdentities(dir, false);
    EXPECT_EQ(checksum(withoutCreationTime(darnish::testing::fileBytes(dir + "/results.har"))), 7144435348943579424ull);
}

}  // namespace
