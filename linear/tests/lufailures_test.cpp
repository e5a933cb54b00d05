// The report of every flag the sparse LU routines return, one row a case.
#include "linear/lufailures.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqsin1.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

// Runs a table of factorisation and solve outcomes through xqiflg and compares what it leaves
// behind: the returned message, the terminal lines, the singular flag, the warning count and the
// internal-error banner. cases() builds the rows; the parameterised test copies one row into a
// LuFailure, makes the call and does the checks. The results live in state shared by the run
// (terminal output, blocks::pqsin1(), the warning counter), so the fixture starts a run before
// each row. The counter is compared as a difference, not as an absolute value.
constexpr const char* kMa28Name1 = "MMNZ1 declared in main program";
constexpr const char* kMa28Name2 = "MMNZ declared in the main program";
constexpr const char* kMa48Name1 = "MMNZ1 declared in the main program";

// Rows are filled by position, so a member added or moved here shifts the meaning of the
// initialisers in cases(). Put new members last, with a default.
struct Case {
    std::string name;
    std::string caller, whichr, calctp;
    std::int32_t iflag = 0;
    std::vector<std::pair<int, std::int32_t>> info;   // INFO(i) = value
    // Present sizes (val) and the sizes needed (minv) of the two parameters. The MA48 rows leave
    // minv at 0, because there the needed size is expected from INFO(3) or INFO(4).
    std::int32_t val1 = 0, val2 = 0, minv1 = 0, minv2 = 0;
    std::string name1 = kMa48Name1, name2 = "MMNZ";
    std::string message;                 // the returned message, trimmed
    std::vector<std::string> lines;      // lines that must be printed, in order
    std::vector<std::string> absent;     // pieces that must not be printed
    bool singular = false;
    bool banner = false;                 // the internal-error banner
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Failures then show the row's name instead of a dump of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A line without its leading and trailing blanks.
std::string both(const std::string& s)
{
    // Only blanks are stripped, not tabs. The test applies this to the wanted and the printed line
    // alike, so indentation is not checked but inner spacing is.
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

const std::string kMem1 = "  %% Not enough memory has been allocated to carry out";
const std::string kMem2 = "    the LU decomposition of the left-hand-side matrix.";
const std::string kAdvice1 = "  You should edit this QUENDIL-generated program to make this change or";
const std::string kAdvice3 = "  In either case you must then recompile and relink";

std::vector<Case> cases()
{
    std::vector<Case> v;
    v.push_back({"A_ma28a", "pq", "ma28a", "m", -1, {}, 0, 0, 0, 0, kMa28Name1, kMa28Name2, "E-LHS structurally singular",
                 {"  %% Left-hand-side matrix is STRUCTURALLY singular.",
                  "   This indicates that either the exogenous/endogenous split is not",
                  "    appropriate or else there is an error in the model implementation."},
                 {"Structural rank"}, true, false});
    // With MA48 the flag comes from INFO(1) and the rank from INFO(10), here 7. The MA28 row above
    // has no rank to print, hence its absent piece.
    v.push_back({"A_ma48a", "pq", "ma48a", "m", 0, {{1, -4}, {10, 7}}, 0, 0, 0, 0, kMa48Name1, "MMNZ",
                 "E-LHS structurally singular",
                 {"  %% Left-hand-side matrix is STRUCTURALLY singular.", "   (Structural rank is 7.)"}, {}, true, false});
    v.push_back({"B_ma28a", "hs", "ma28a", "1", -2, {}, 0, 0, 0, 0, kMa28Name1, kMa28Name2, "E-LHS numerically singular",
                 {"  %% Left-hand-side matrix is NUMERICALLY singular."}, {"Numerical rank"}, true, false});
    // A positive INFO(1) can still be an error: 2 from ma48b means numerically singular, with the
    // rank 9 taken from INFO(5).
    v.push_back({"B_ma48b", "pq", "ma48b", "m", 0, {{1, 2}, {5, 9}}, 0, 0, 0, 0, kMa48Name1, "MMNZ",
                 "E-LHS numerically singular",
                 {"  %% Left-hand-side matrix is NUMERICALLY singular.", "  (Numerical rank seems to be 9.)"}, {}, true, false});
    v.push_back({"C_ma28a", "pq", "ma28a", "m", -5, {}, 100, 200, 150, 0, kMa28Name1, kMa28Name2,
                 "E-Must increase MMNZ1 declared in main program",
                 {kMem1, kMem2, "    (IFLAG returned from MA28A has the value -5.)",
                  "  The parameter MMNZ1 declared in main program must be increased",
                  "   from its present value of 100 to 150.",
                  "  (Increasing to this value will ensure completion of the LU decomposition",
                  "   for the current step of your multi-step calculation, but it may need to",
                  "   be more for subsequent steps.)", kAdvice1,
                  "   rerun QUENDIL and choose Code option CDM to set the desired values.", kAdvice3,
                  "   the program before running it again."}, {}, false, false});
    // For ma48b the needed size is INFO(4), 5000. CALCTP "1" must drop the remark about later
    // steps that the "m" row above expects.
    v.push_back({"C_ma48b_single_step", "pq", "ma48b", "1", 0, {{1, -3}, {4, 5000}}, 100, 200, 0, 0, kMa48Name1, "MMNZ",
                 "E-Must increase MMNZ1 declared in the main program",
                 {kMem1, kMem2, "    (INFO(1) returned from MA48B has the value -3.)",
                  "  The parameters MMNZ and MMNZ1 declared in the main program",
                  "   must be increased from their present value to 5000."},
                 {"multi-step"}, false, false});
    // The same flag -3 from ma48a takes its size from INFO(3), 777, and adds that this may not
    // suffice. The message is cut at 70 characters, which is why it ends in "MMN". Caller "hs"
    // gets no advice about rerunning QUENDIL.
    v.push_back({"D_ma48a_hs", "hs", "ma48a", "m", 0, {{1, -3}, {3, 777}}, 100, 200, 0, 0,
                 "MMNZ1 declared in HESKET Include file HSINC", "MMNZ",
                 "E-Must increase MMNZ1 declared in HESKET Include file HSINC and/or MMN",
                 {kMem1, kMem2, "   (INFO(1) returned from MA48A has the value -3.)",
                  "  The parameters MMNZ and MMNZ1 declared in HESKET Include file HSINC",
                  "   must be increased from their present value to 777.",
                  "  However the value 777 may not be large enough to ensure completion of",
                  "   the LU decomposition, so we suggest using a larger value if possible."},
                 {"QUENDIL"}, false, false});
    // Both parameters are short (100 < 150 and 200 < 250), so the memory block appears twice. The
    // repeated kMem1 matches only a second printed block, since the search resumes after the
    // previous match.
    v.push_back({"D_ma28a_both", "pq", "ma28a", "m", -4, {}, 100, 200, 150, 250, kMa28Name1, kMa28Name2,
                 "E-Must increase MMNZ1 declared in main program and/or MMNZ declared in",
                 {kMem1, "   (IFLAG returned from MA28A has the value -4.)", "   from its present value of 100 to 150.",
                  "  However the value 150 may not be large enough to ensure completion of", kMem1, kMem2,
                  "   (IFLAG returned from MA28A has the value -4.)",
                  "  The parameter MMNZ declared in the main program must be increased",
                  "   from its present value of 200 to 250.",
                  "  However the value 250 may not be large enough to ensure completion of", kAdvice1}, {}, false, false});
    // Both present sizes (300) already exceed the minima 150 and 250, so neither memory block is
    // printed, yet the message and the advice remain.
    v.push_back({"D_ma28a_sizes_enough", "pq", "ma28a", "m", -3, {}, 300, 300, 150, 250, kMa28Name1, kMa28Name2,
                 "E-Must increase MMNZ1 declared in main program and/or MMNZ declared in", {kAdvice1, kAdvice3},
                 {"Not enough memory"}, false, false});
    v.push_back({"E_ma28a", "xq", "ma28a", "m", -9, {}, 0, 0, 0, 0, kMa28Name1, kMa28Name2, "E--Problem detected in MA28A",
                 {"  After call to MA28A, IFLAG = -9."}, {}, false, false});
    // INFO(1) = 4 gives only a printed note: the message stays blank and no error is raised. The
    // next row shows that 1, also positive, is an error.
    v.push_back({"F_ma48a_note", "pq", "ma48a", "m", 0, {{1, 4}}, 0, 0, 0, 0, kMa48Name1, "MMNZ", "",
                 {"  [After call to ma48a, INFO(1) = 4.]"}, {}, false, false});
    v.push_back({"G_ma48a_other", "pq", "ma48a", "m", 0, {{1, 1}}, 0, 0, 0, 0, kMa48Name1, "MMNZ",
                 "E--Problem detected in MA48A/MA48B", {"  After call to ma48a, INFO(1) = 1."}, {}, false, false});
    v.push_back({"G_ma48b_other", "pq", "ma48b", "m", 0, {{1, -7}}, 0, 0, 0, 0, kMa48Name1, "MMNZ",
                 "E--Problem detected in MA48A/MA48B", {"  After call to ma48b, INFO(1) = -7."}, {}, false, false});
    // The solve's CALLER and CALCTP are not examined.
    v.push_back({"H_ma48c", "??", "ma48c", "?", 0, {{1, -8}}, 0, 0, 0, 0, " ", " ",
                 "W-Iterative refinement in MA48C did not converge",
                 {" %%WARNING. Iterative refinement in MA48C has not converged.",
                  "   The LHS matrix may be very ill-conditioned."}, {}, false, false});
    // Only -8 from ma48c is a warning; -9 is an error and must leave the warning count unchanged.
    v.push_back({"I_ma48c", " ", "ma48c", " ", 0, {{1, -9}}, 0, 0, 0, 0, " ", " ", "E--Problem detected in MA48C",
                 {"  After call to MA48C, INFO(1) = -9."}, {}, false, false});
    v.push_back({"J_nothing", "pq", "ma48b", "m", 0, {{1, 0}}, 0, 0, 0, 0, kMa48Name1, "MMNZ", "", {}, {}, false, false});
    v.push_back({"check_whichr", "pq", "ma48d", "m", 0, {}, 0, 0, 0, 0, kMa48Name1, "MMNZ", "E-Unexpected WHICHR", {},
                 {}, false, true});
    // INFO(1) is nonzero here, so there is a flag to report when the bad CALCTP is met.
    v.push_back({"check_calctp", "pq", "ma48a", "x", 0, {{1, 1}}, 0, 0, 0, 0, kMa48Name1, "MMNZ",
                 "E-Unexpected CALCTP", {}, {}, false, true});
    v.push_back({"check_caller", "zz", "ma28a", "m", -1, {}, 0, 0, 0, 0, kMa28Name1, kMa28Name2,
                 "E-Unexpected CALLER", {}, {}, false, true});
    return v;
}

class LuFailureTest : public services::testing::RunFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

TEST_P(LuFailureTest, ReportsTheCase)
{
    const Case& c = GetParam();
    Ma48Info info;
    for (const auto& [i, value] : c.info) info(i) = value;
    LuFailure f;
    f.caller = c.caller;
    f.whichr = c.whichr;
    f.iflag = c.iflag;
    // The pointer refers to the local info, which outlives the call. MA28 rows set it too, with no
    // entries filled in from the row.
    f.info = &info;
    f.calctp = c.calctp;
    f.val1 = c.val1;
    f.name1 = c.name1;
    f.val2 = c.val2;
    f.name2 = c.name2;
    f.minv1 = c.minv1;
    f.minv2 = c.minv2;
    std::int32_t warnings0 = 0;
    services::zvwrn("hm", warnings0);
    services::ErrMsg err;
    xqiflg(f, err);
    // A blank message trims to a single blank, not to an empty string, so rows with "" are
    // compared with " ".
    EXPECT_EQ(std::string(services::trimmedView(err.text())), c.message.empty() ? " " : c.message);
    const auto& lines = terminal();
    auto from = lines.begin();
    for (const std::string& want : c.lines) {
        // Other lines may stand between the wanted ones; only their relative order counts.
        const auto found = std::find_if(from, lines.end(), [&](const std::string& l) {
            return both(l) == both(want);
        });
        // This has to stop the test: found + 1 below would step past the end if the line were
        // missing.
        ASSERT_NE(found, lines.end()) << "missing or out of order: " << want << "\n" << terminalText();
        from = found + 1;
    }
    for (const std::string& piece : c.absent) EXPECT_FALSE(terminalHas(piece)) << piece;
    EXPECT_EQ(blocks::pqsin1().singular, c.singular ? 1 : 0);
    EXPECT_EQ(terminalHas("A fatal error has occurred"), c.banner) << terminalText();
    std::int32_t warnings1 = 0;
    services::zvwrn("hm", warnings1);
    // The test of whichr comes first because some rows have an empty info, where info[0] would be
    // invalid. A ma48c row must therefore list INFO(1) as its first pair.
    EXPECT_EQ(warnings1 - warnings0, c.whichr == "ma48c" && c.info[0].second == -8 ? 1 : 0);
    // Every error is traced under the routine's name; a warning is not.
    EXPECT_EQ(terminalHas("XQIFLG"), err.isError()) << terminalText();
}

// Row names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LuFailureTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace
}  // namespace linear
