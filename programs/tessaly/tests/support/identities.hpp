// Test support: the identities a balanced data base gives tessaly's
// first-pass values (the national accounts, shares that sum to one, the
// demand system's restrictions, and the copies and constants that must
// hold bit for bit), checked on a snapshot of every coefficient after the
// sixth driver, read by element name; and the fixture that takes such a
// snapshot from pass 1 of a synthdb base, or of a data base a simulation
// updated.
//
//     Identities id(snap, /*exactSums=*/false, /*emptyGroups=*/false, 1e-4);
//     id.all();
//     EXPECT_EQ(joined(id.failures), "");
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/tests/support/genlockstep.hpp"
#include "programs/tessaly/tests/support/snapshot.hpp"

namespace tessaly::testing::identities {

using Names = std::vector<std::string>;

// Set numbers.
constexpr int kReg = 1, kTrd = 2, kMrg = 3, kCgd = 5, kFac = 6, kInd = 7, kDem = 8, kAllc = 9;

// Coefficient numbers.
enum Coef : int {
    // An enumerator without a value is one more than the one before it: SIZE_TRAD = 2 makes
    // SIZE_ENDW 3, SIZE_DEMD 4, SIZE_CGDS 5 and SIZE_PROD 6. A name inserted among these without
    // its own number would shift those after it.
    SIZE_TRAD = 2, SIZE_ENDW, SIZE_DEMD, SIZE_CGDS, SIZE_PROD,
    SAVE = 8, VDEP = 24, VOM = 33, PRIVEXP = 37, INCOME = 38,
    PTAX = 50, NETINV = 58, GLOBINV = 59, CONSHR = 60, UELASPRIV = 62, XWCONSHR = 64, APE = 67, EY = 68, EP = 69,
    VVA = 73, SVA = 75, STC = 77, MSHRS = 83, VTFSD = 86, VT = 90, VTMUSESHR = 91, VTSUPPSHR = 92, VTUSE = 93,
    VTFSD_MSH = 94, FOBSHR = 96, TRNSHR = 97, XSHRPRIV = 98, XSHRGOV = 99, XSHRSAVE = 100, REVSHR = 102,
    FY = 104, INDTAX = 105, DPARSUM = 106, UTILELAS = 107, DPARPRIV = 108, DPARGOV = 109, DPARSAVE = 110,
    UTILPRIV = 111, UTILGOV = 112, UTILSAVE = 113, SHRDFM = 114, SHRDPM = 115, SHRDGM = 116, SHRDM = 117,
    SHRST = 118, SHRXMD = 119, SHRIFM = 121, SHRIPM = 122, SHRIGM = 123, VIWREGION = 128, VENDWREG = 129,
    GDP = 131, VXWLD = 133, TBAL = 139, INCOMEEV = 140, VPAREGEV = 145, CONSHREV = 146, EYEV = 147,
    UELASPRIVEV = 148, XWCONSHREV = 149, PRIVEXPEV = 150, XSHRPRIVEV = 153, XSHRGOVEV = 154, XSHRSAVEEV = 155,
    UTILELASEV = 156, EVSCALFACT = 157, VTMD = 158, SX_IR = 159, VTICOMM = 160, SM_IR = 163, SX_IRS = 164,
    SXT_IR = 165, SM_IRS = 166, SMT_IR = 167, SW_IR = 168, SW_I = 169,
};

// Checks the identities on one snapshot; each failure is "<family>: <where>".
class Identities {
public:
    // `tolerance` relative for what does not hold exactly (1e-5 on a base
    // synthdb wrote; more on one a simulation updated, whose flows are no
    // longer whole numbers).
    Identities(const PassSnapshot& s, bool exactSums, bool emptyGroups, double tolerance = 1e-5)
        : s_(s), exactSums_(exactSums), emptyGroups_(emptyGroups), tolerance_(tolerance)
    {
    }

    // Failures are collected rather than thrown, so one run shows every identity that broke.
    // Nothing clears the list: calling all() twice on one object lists them twice.
    std::vector<std::string> failures;
    // Counts the comparisons really made. A group that one() passes over as empty is not counted,
    // so a test can ask for a minimum and notice when little was compared.
    int checked = 0;

    void all()
    {
        accounts();
        shares();
        demandSystem();
        bitwise();
    }

private:
    const Names& set(int n) const { return s_.elements.at(n); }
    bool in(int n, const std::string& e) const
    {
        const auto& l = set(n);
        return std::find(l.begin(), l.end(), e) != l.end();
    }
    // A missing value is recorded as a failure and the check goes on with the 0 that x started
    // from, so one gap can also show up as a broken identity. The result is widened to double so
    // that sums are added in double.
    double v(int csno, const Names& at)
    {
        float x = 0.0f;
        if (!s_.at(csno, at, x)) failures.push_back("missing: coefficient " + std::to_string(csno));
        return x;
    }
    // Going from float to double and back changes no finite value, so the bitwise checks can read
    // through v() too.
    float f(int csno, const Names& at) { return static_cast<float>(v(csno, at)); }

    // {"trd01", "reg02"} gives "(trd01,reg02)"; a scalar's empty list gives "()".
    static std::string where(const Names& at)
    {
        std::string w;
        for (const auto& n : at) w += (w.empty() ? "" : ",") + n;
        return "(" + w + ")";
    }
    // got = want to the family's tolerance, relative to the larger of
    // them and `scale` (the size of the terms a difference comes from).
    void near(const std::string& family, const Names& at, double got, double want, double scale, bool exact)
    {
        ++checked;
        const double tol = exact ? 0.0 : tolerance_;
        // With got 1000.005, want 1000 and tolerance 1e-5 the limit is about 0.01, so the
        // difference of 0.005 passes. If all three sizes are 0 the limit is 0 and the equal values
        // still pass.
        const double size = std::max({std::fabs(got), std::fabs(want), scale});
        // Written as a negated <= so that a NaN, for which every ordered comparison is false,
        // counts as a failure.
        if (!(std::fabs(got - want) <= tol * size))
            failures.push_back(family + ": " + where(at) + " " + std::to_string(got) + " against " + std::to_string(want));
    }
    // An identity whose right side is 0 needs a scale. Without one, a leftover of 0.001 would be
    // measured against itself, with a limit of 1e-8 at tolerance 1e-5, and would fail however
    // large the flows behind it were.
    void sum(const std::string& family, const Names& at, double got, double want, double scale = 0)
    {
        near(family, at, got, want, scale, exactSums_);
    }
    // Shares of one group sum to one; a group of zeros (its divisor zero,
    // the zero-divide value 0) only where the data base has zeros.
    void one(const std::string& family, const Names& at, const std::vector<double>& shares)
    {
        // The absolute sum tells an empty group from shares that cancel: 0.5 and -0.5 total 0 but
        // have size 1, and so are still checked and fail. The tolerance applies even when
        // exactSums_ is set, because quotients are rounded.
        double total = 0, size = 0;
        for (double x : shares) total += x, size += std::fabs(x);
        if (size == 0 && emptyGroups_) return;
        near(family, at, total, 1.0, size, false);
    }
    // Comparing bytes is stricter than ==: 0.0 and -0.0 differ. It also lets a NaN match a NaN
    // with the same bits.
    void same(const std::string& family, const Names& at, float got, float want)
    {
        ++checked;
        if (std::memcmp(&got, &want, sizeof got) != 0)
            failures.push_back(family + ": " + where(at) + " " + std::to_string(got) + " not bitwise " +
                               std::to_string(want));
    }
    void sameArray(const std::string& family, int csno, int original)
    {
        ++checked;
        const auto& a = s_.arrays.at(csno).values;
        const auto& b = s_.arrays.at(original).values;
        // The sizes are compared first, so memcmp never reads past the shorter array.
        if (a.size() != b.size() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) != 0)
            failures.push_back(family + ": differs from coefficient " + std::to_string(original));
    }

    void accounts()
    {
        // World totals gathered over the region loop and compared once after it.
        double tbal = 0, tbalSize = 0, save = 0, viw = 0;
        for (const auto& r : set(kReg)) {
            const Names at{r};
            // The scale is GDP because the right side is a difference of larger terms, whose
            // rounding error follows their size. With GDP 1000 and VDEP 100 the limit is 0.01 at
            // tolerance 1e-5, where 900 alone would give 0.009.
            sum("INCOME", at, v(INCOME, at), v(GDP, at) - v(VDEP, at), v(GDP, at));
            // INDTAX may be negative, so its absolute value goes into the scale; a plain sum could
            // shrink it.
            sum("GDP", at, v(GDP, at), v(FY, at) + v(VDEP, at) + v(INDTAX, at), v(FY, at) + std::fabs(v(INDTAX, at)));
            for (const auto& e : set(kFac)) sum("PTAX", {e, r}, v(PTAX, {e, r}), 0.0, v(VOM, {e, r}));
            sum("TBAL", at, v(TBAL, at), v(SAVE, at) - v(NETINV, at), v(SAVE, at) + std::fabs(v(NETINV, at)));
            tbal += v(TBAL, at), tbalSize += std::fabs(v(TBAL, at));
            save += v(SAVE, at);
            viw += v(VIWREGION, at);
        }
        // One region's surplus is another's deficit: balances of 5, -3 and -2 total 0 with size
        // 10, which is the size the leftover is judged by.
        sum("TBAL", {"sum"}, tbal, 0.0, tbalSize);
        sum("GLOBINV", {}, v(GLOBINV, {}), save);
        sum("VT", {}, v(VT, {}), v(VTUSE, {}));
        sum("VXWLD", {}, v(VXWLD, {}), viw);
    }

    void shares()
    {
        const Names& reg = set(kReg);
        const Names& trd = set(kTrd);
        for (const auto& r : reg) {
            const Names at{r};
            std::vector<double> con, xw;
            for (const auto& c : trd) con.push_back(v(CONSHR, {c, r})), xw.push_back(v(XWCONSHR, {c, r}));
            one("CONSHR", at, con);
            one("XWCONSHR", at, xw);
            one("XSHR", at, {v(XSHRPRIV, at), v(XSHRGOV, at), v(XSHRSAVE, at)});
            // These three are compared with DPARSUM rather than with 1, since they are not shares
            // of a group.
            near("DPAR", at, v(DPARPRIV, at) + v(DPARGOV, at) + v(DPARSAVE, at), v(DPARSUM, at), 0, false);
            for (const auto& j : set(kInd)) {
                std::vector<double> stc, sva;
                for (const auto& d : set(kDem)) stc.push_back(v(STC, {d, j, r}));
                for (const auto& e : set(kFac)) sva.push_back(v(SVA, {e, j, r}));
                one("STC", {j, r}, stc);
                // Where VVA is 0 the group is left out whatever emptyGroups_ says; STC just above
                // has no such exception.
                if (v(VVA, {j, r}) != 0) one("SVA", {j, r}, sva);
            }
            for (const auto& e : set(kFac)) {
                std::vector<double> rev;
                for (const auto& j : set(kInd)) rev.push_back(v(REVSHR, {e, j, r}));
                one("REVSHR", {e, r}, rev);
            }
            for (const auto& i : trd) {
                const Names ir{i, r};
                // Each list starts with two terms and gains one per industry, so seven industries
                // give nine terms.
                std::vector<double> dom{v(SHRDPM, ir), v(SHRDGM, ir)}, imp{v(SHRIPM, ir), v(SHRIGM, ir)};
                for (const auto& j : set(kInd)) dom.push_back(v(SHRDFM, {i, j, r})), imp.push_back(v(SHRIFM, {i, j, r}));
                one("SHRD", ir, dom);
                one("SHRI", ir, imp);
                // r is the source in SHRXMD and SX_IRS, second of the three names, but the
                // destination in SM_IRS, where it comes last. Swapping the names would still find
                // values and would sum the wrong group.
                std::vector<double> out{v(SHRDM, ir)}, sx, ms;
                for (const auto& s : reg) out.push_back(v(SHRXMD, {i, r, s})), sx.push_back(v(SX_IRS, {i, r, s}));
                for (const auto& t : reg) ms.push_back(v(SM_IRS, {i, t, r}));
                // Only commodities in the margin set have this extra part; without it their three
                // groups would fall short of 1 by its share.
                if (in(kMrg, i)) out.push_back(v(SHRST, ir)), sx.push_back(v(SXT_IR, ir)), ms.push_back(v(SMT_IR, ir));
                one("SHRDM", ir, out);
                one("SX_IRS", ir, sx);
                one("SM_IRS", ir, ms);
                for (const auto& s : reg) {
                    const Names irs{i, r, s};
                    std::vector<double> mshr, msh;
                    for (const auto& t : reg) mshr.push_back(v(MSHRS, {i, t, s}));
                    // This group runs over t for a fixed i and s and does not depend on r, so it
                    // is compared for the first region only. Otherwise four regions would report
                    // one fault four times.
                    if (r == reg.front()) one("MSHRS", {i, s}, mshr);
                    one("FOBSHR", irs, {v(FOBSHR, irs), v(TRNSHR, irs)});
                    for (const auto& m : set(kMrg)) msh.push_back(v(VTFSD_MSH, {m, i, r, s}));
                    // With no flow on the route there is nothing to split among the margins, so
                    // the group is compared only where VTFSD is positive.
                    if (v(VTFSD, irs) > 0) one("VTFSD_MSH", irs, msh);
                }
            }
            std::vector<double> sxir, smir;
            for (const auto& i : trd) sxir.push_back(v(SX_IR, {i, r})), smir.push_back(v(SM_IR, {i, r}));
            one("SX_IR", at, sxir);
            one("SM_IR", at, smir);
        }
        for (const auto& m : set(kMrg)) {
            std::vector<double> supp, use;
            for (const auto& r : reg) supp.push_back(v(VTSUPPSHR, {m, r}));
            // One group spans all routes and commodities of a margin: 4 regions and 5 commodities
            // give 4 x 4 x 5 = 80 terms that together make 1.
            for (const auto& s : reg)
                for (const auto& r : reg)
                    for (const auto& i : trd) use.push_back(v(VTMUSESHR, {m, i, r, s}));
            one("VTSUPPSHR", {m}, supp);
            one("VTMUSESHR", {m}, use);
        }
        // Filled with one term per commodity inside the loop and compared after it, while each
        // commodity's own split over regions is compared on the way.
        std::vector<double> swi;
        for (const auto& i : trd) {
            std::vector<double> swir;
            for (const auto& r : reg) swir.push_back(v(SW_IR, {i, r}));
            one("SW_IR", {i}, swir);
            swi.push_back(v(SW_I, {i}));
        }
        one("SW_I", {}, swi);
    }

    void demandSystem()
    {
        const Names& trd = set(kTrd);
        for (const auto& r : set(kReg)) {
            std::vector<double> ey;
            // Engel aggregation: income elasticities weighted by budget shares average to 1,
            // because extra income is spent in full.
            for (const auto& c : trd) ey.push_back(v(CONSHR, {c, r}) * v(EY, {c, r}));
            one("EY", {r}, ey);
            for (const auto& c : trd) {
                // ep starts at the income elasticity and gains a row of price elasticities
                // (homogeneity): 0.8 - 0.5 - 0.3 = 0. epc starts at the budget share and gains a
                // share-weighted column (Cournot aggregation): with shares 0.4 and 0.6 and
                // elasticities -0.7 and -0.2 for the first good, 0.4 - 0.28 - 0.12 = 0. The two
                // sizes add absolute values, so the leftover is judged against the terms that
                // cancelled.
                double ep = v(EY, {c, r}), size = std::fabs(ep), epc = v(CONSHR, {c, r}), sizec = std::fabs(epc);
                for (const auto& k : trd) {
                    ep += v(EP, {c, k, r}), size += std::fabs(v(EP, {c, k, r}));
                    epc += v(CONSHR, {k, r}) * v(EP, {k, c, r}), sizec += std::fabs(v(CONSHR, {k, r}) * v(EP, {k, c, r}));
                    // The matrix must be symmetric to the last bit. Each pair is met from both
                    // sides, and the diagonal is compared with itself.
                    same("APE", {c, k, r}, f(APE, {c, k, r}), f(APE, {k, c, r}));
                }
                near("EP", {c, r}, ep, 0.0, size, false);
                near("EPCONSHR", {c, r}, epc, 0.0, sizec, false);
            }
        }
    }

    void bitwise()
    {
        sameArray("VTMD", VTMD, VTICOMM);
        for (const auto& r : set(kReg)) {
            const Names at{r};
            // Both terms are taken as floats and the difference is compared as a float, so the
            // match depends on the coefficient having been formed with the same single-precision
            // rounding.
            same("FY", at, f(FY, at), f(VENDWREG, at) - f(VDEP, at));
            same("EVSCALFACT", at, f(EVSCALFACT, at), 1.0f);
            for (int u : {UTILPRIV, UTILGOV, UTILSAVE}) same("UTIL", at, f(u, at), 1.0f);
        }
        // The copy comes first in each pair and its source second; PRIVEXP is the source of two
        // copies.
        const std::pair<int, int> copies[] = {
            {INCOMEEV, INCOME},     {PRIVEXPEV, PRIVEXP},  {VPAREGEV, PRIVEXP},    {CONSHREV, CONSHR},
            {EYEV, EY},             {UELASPRIVEV, UELASPRIV}, {XSHRPRIVEV, XSHRPRIV}, {XSHRGOVEV, XSHRGOV},
            {XSHRSAVEEV, XSHRSAVE}, {XWCONSHREV, XWCONSHR}, {UTILELASEV, UTILELAS}};
        for (const auto& [ev, original] : copies) sameArray("EV", ev, original);
        const std::pair<int, int> sizes[] = {
            {SIZE_TRAD, kTrd}, {SIZE_ENDW, kFac}, {SIZE_DEMD, kDem}, {SIZE_CGDS, kCgd}, {SIZE_PROD, kInd}};
        // Whole numbers up to 2^24 are exact in a float, so a set size can be compared bit for
        // bit.
        for (const auto& [csno, setno] : sizes)
            same("SIZE", {std::to_string(csno)}, f(csno, {}), static_cast<float>(set(setno).size()));
    }

    // Held by reference: the snapshot has to outlive this object, so it must not be a temporary.
    const PassSnapshot& s_;
    // exactSums_ acts only on checks that go through sum(), and emptyGroups_ only on those that go
    // through one().
    bool exactSums_, emptyGroups_;
    double tolerance_;
};

// Gives tests a filled snapshot and leaves the checking to them: a test calls snapshotOf, then
// builds an Identities on the result.
class StatementSnapshots : public driver::testing::ProgramLockstepTest {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_STATEMENTS_MAP);
    }
    // Pass 1 of `variant` with every formula carried out; with `base`, on
    // that data file in place of the variant's (beside the variant's sets).
    void snapshotOf(const std::string& variant, PassSnapshot& snap, const std::string& base = "")
    {
        // The ASSERTs below leave only this function. A test that calls it carries on with an
        // unfilled snapshot unless it checks for a fatal failure itself.
        std::string output;
        ASSERT_TRUE(tessaly::testing::writeVariant(tempDir(), variant, output)) << output;
        // Has to come after writeVariant, so that the given file ends up as basedata.har in place
        // of the one written for the variant.
        if (!base.empty())
            std::filesystem::copy_file(base, tempDir() + "/basedata.har", std::filesystem::copy_options::overwrite_existing);
        std::vector<driver::testing::ProbedPass> passes;
        ASSERT_EQ(run(tessaly::testing::statementProgram(), driver::testing::LockstepMode::everyFormulaCarriedOut, passes,
                      tessaly::testing::everyCoefficient()),
                  0)
            << terminalText();
        // Guards the index on the next line; the second of the two probed passes is the one kept.
        ASSERT_EQ(passes.size(), 2u);
        snap = PassSnapshot::of(passes[1]);
    }
};

// The first 20 failures, one a line.
inline std::string joined(const std::vector<std::string>& lines)
{
    // An empty list gives an empty string and any entry adds at least a line break, so comparing
    // with "" passes only when nothing failed. Of 25 failures the first 20 are shown.
    std::string all;
    for (std::size_t k = 0; k < lines.size() && k < 20; ++k) all += lines[k] + "\n";
    return all;
}

}  // namespace tessaly::testing::identities
