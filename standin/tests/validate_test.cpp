/*
 * Feeds small toy manifests through loadManifest, deriveAll and validate, and compares the text
 * left in an ErrMsg with the one expected. Most tests are tables of cases: a case takes its own
 * copy of a toy, makes a small change, and names the start of the message that must come back,
 * with rule code, model and usually the object at fault. Manifest changes have to be made before
 * deriveAll, because validate gets both the manifest and the tables derived from it; the test of
 * damaged tables instead derives first and changes the result. Unchanged toys are also expected to
 * pass, so that a refusal can be put down to the change.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/errmsg_expect.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "standin/validate.hpp"

namespace {

using services::ErrMsg;
using namespace standin;

// Returns the manifest by value, so a caller may change it freely without touching another case.
// The load is checked with EXPECT_OK because a fatal gtest assertion returns without a value and
// cannot stand in a function that has a result. After a failed load the test is marked failed but
// goes on with whatever m holds.
Manifest toy(const std::string& model = "toy-basic")
{
    Manifest m;
    ErrMsg err;
    loadManifest(std::string(ZV_MANIFEST_DIR) + "/" + model, m, err);
    EXPECT_OK(err);
    return m;
}

// Requires the derivation to succeed, so that an error the caller then finds in err comes from
// validate and not from deriveAll. A failing ASSERT_OK leaves this function only: the caller runs
// on with the derivation's error still in err. It takes the manifest as const, so changes must be
// made before the call.
void check(const Manifest& m, ErrMsg& err)
{
    Derived d;
    deriveAll(m, d, err);
    ASSERT_OK(err);
    validate(m, d, err);
}

TEST(Validate, ToyPasses)
{
    ErrMsg err;
    check(toy(), err);
    EXPECT_OK(err);
}

// A subset read only at its element 1 passes over a fixed set holding it.
TEST(Validate, ElementOneSubsetOfFixedSet)
{
    // The toy's sets 1 and 3 are turned into fixed sets of one element, so that their contents are
    // known when the tables are checked. Left as read sets, the same subset is refused, as the
    // element 1 cases of FailingToysPerRule show.
    Manifest m = toy("toy-edges");
    m.sets[0].kind = SetKind::Fixed;
    m.sets[0].size = 1;
    m.sets[2].kind = SetKind::Fixed;
    m.sets[2].size = 1;
    // The second field is the set's number counted from one: 1 belongs to sets[0] and 3 to
    // sets[2]. One row is added per set, matching the size of 1 given above. The names differ in
    // case on purpose: R01 has to be found as r01.
    m.elements.push_back({0, 1, "r01", {}});
    m.elements.push_back({0, 3, "R01", {}});
    m.subsets[0].elementOne = true;
    Derived d;
    ErrMsg err;
    // Comes after the last change to m, since d would otherwise describe the toy as it was loaded.
    deriveAll(m, d, err);
    ASSERT_OK(err);
    validate(m, d, err);
    EXPECT_OK(err);
}

// Every data coefficient has exactly one read, before its first use.
TEST(Validate, DataCoefficientsReadOnceBeforeUse)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the tables capture nothing. A
        // new case that needs outside data would have to fetch it from the manifest it is given.
        void (*change)(Manifest&);
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"read twice",
         [](Manifest& m) {
             // A second Read row for coefficient 3, POP, under a header of its own, POP2. The row
             // alone is not a second read; the statement inserted below, whose ref points at this
             // row, makes it one.
             m.data.push_back(DataRow{9, 3, DataRole::Read, 1, 2, "POP2", "Population again", {}});
             StatementRow s = m.statements[4];
             s.ref.assign(1, '3');   // the new slot
             // The copy goes directly behind the original read, at index 5, so both reads stand
             // before the last statement. That leaves the count of 2 as the fault to be found, not
             // a late read.
             m.statements.insert(m.statements.begin() + 5, s);
             m.statements.back().ig = 6;
         },
         "E-C17 toy-basic: POP read 2 times"},
        {"never read",
         [](Manifest& m) { m.statements.erase(m.statements.begin() + 4); },
         "E-C17 toy-basic: POP read 0 times"},
        {"read after its first use",
         [](Manifest& m) {
             // Copied before the erase, which shifts the later rows down and would leave index 4
             // naming another statement. Pushed back at the end, POP is still read exactly once,
             // so the count holds and only the order is wrong. In the case before this one the
             // data row stays while its statement goes, and the expected count is 0: reads are
             // counted by statements, not by data rows.
             StatementRow read = m.statements[4];
             m.statements.erase(m.statements.begin() + 4);
             m.statements.push_back(read);
         },
         "E-C17 toy-basic: POP read after its first use"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Manifest m = toy();
        c.change(m);
        ErrMsg err;
        check(m, err);
        // Compares the start of the text only, so what follows the expected part may vary. It also
        // means that the rule named must be the one whose message heads err: a change that trips
        // another rule earlier makes the case fail.
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
    }
}

// Tables that do not fit together are refused before anything is written.
TEST(Validate, DamagedDerivedTables)
{
    // Stays unchanged throughout this test. The damage is done to the derived tables alone, which
    // lets validate be tried on disagreements that deriveAll would not be expected to produce from
    // a sound manifest.
    const Manifest m = toy();
    Derived good;
    ErrMsg err;
    deriveAll(m, good, err);
    ASSERT_OK(err);
    struct Case {
        const char* what;
        void (*change)(Derived&);
        const char* expected;
    };
    // Vector indices start at zero while the messages count from one. So statements[2] is IG 3 and
    // statements[4] is IG 5, and swapping reads[0] with reads[1] is reported as read 1. In the
    // formula case csri[0] is entry 1, the coefficient assigned: it is set to 1 where the message
    // asks for 3.
    const std::vector<Case> cases = {
        {"argument counts off by one", [](Derived& d) { d.cnin[1] += 1; },
         "E-C2 toy-basic: argument counts do not add up"},
        {"argument set beyond the sets", [](Derived& d) { d.cstn[0] = 3; }, "E-C2 toy-basic: argument set 3"},
        {"numbers not increasing", [](Derived& d) { std::swap(d.igOfRow[1], d.igOfRow[2]); },
         "E-C7 toy-basic: bcbc.tsv line"},
        {"read without its coefficient", [](Derived& d) { d.statements[2].csri.clear(); },
         "E-C8 toy-basic: IG 3 needs one coefficient"},
        {"formula entry beyond the coefficients", [](Derived& d) { d.statements[4].csri[1] = 4; },
         "E-C8 toy-basic: IG 5 entry out of range"},
        {"formula count off", [](Derived& d) { d.numfm += 1; }, "E-C1 toy-basic: NUMFM is not the number of formulas"},
        {"formula assigns another coefficient", [](Derived& d) { d.statements[4].csri[0] = 1; },
         "E-C5 toy-basic: IG 5 (bcbc.tsv line 7) is not a formula with entry 1 3"},
        {"reads out of statement order", [](Derived& d) { std::swap(d.reads[0], d.reads[1]); },
         "E-C6 toy-basic: read 1 differs from statement 3"},
        {"set room and record differ", [](Derived& d) { d.sets.szub[0] += 1; },
         "E-C10 toy-basic: set REG record and table differ"},
        {"fixed names short", [](Derived& d) { d.sets.stel.pop_back(); },
         "E-C10 toy-basic: fixed names do not fill the element table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from the undamaged tables, so the damage of one case does not add to that
        // of the next.
        Derived d = good;
        c.change(d);
        // The same err serves the derivation and all cases here, so the refusal of the case before
        // has to be removed first.
        err.clear();
        validate(m, d, err);
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
    }
}

// One failing toy per rule: each manifest change is refused by the rule
// named, before anything is written.
TEST(Validate, FailingToysPerRule)
{
    struct Case {
        const char* model;
        const char* what;
        void (*change)(Manifest&);
        const char* expected;
    };
    // The changes use zero-based indices and the messages one-based numbers: switches[6] is
    // switch7, counts[1] is count2, subsets[1] is subset 2. Set and coefficient numbers stored in
    // fields, such as opset2 or szcn, count from one as well, and a file number of 0 means that no
    // file is given.
    const std::vector<Case> cases = {
        {"toy-basic", "range restrictions announced", [](Manifest& m) { m.program.tpcr = 1; },
         "E-C1 toy-basic: TPCR must be 0"},
        {"toy-basic", "another program's name", [](Manifest& m) { m.program.name = "korvane"; },
         "E-C3 toy-basic: creation text differs from the compiled one of korvane"},
        {"toy-basic", "low-memory switch", [](Manifest& m) { m.program.switches[6] = true; },
         "E-C4 toy-basic: switch7"},
        {"toy-basic", "equations without switches 4 and 14", [](Manifest& m) { m.program.switches[1] = true; },
         "E-C4 toy-basic: switch2 needs"},
        {"toy-data", "display count wrong", [](Manifest& m) { m.program.counts[1] = 0; },
         "E-C4 toy-data: count2, count3 must be displays (1), writes (2)"},
        {"toy-basic", "a data program of the four with nothing to do",
         [](Manifest& m) {
             // The creation text has to change along with the name. With the name alone the toy is
             // stopped by E-C3, as the case of another program's name shows, and the rule on
             // displays and writes would not be the one reported.
             m.program.name = "korvane";
             m.program.creation = "at 11:32:05 on 20-MAY-2014";
         },
         "E-C4 toy-basic: a data program without displays or writes"},
        {"toy-data", "write of a coefficient never read, without long name",
         [](Manifest& m) { m.data[3].longName.clear(); },
         "E-C6 toy-data: write 2 of a coefficient never read needs a long name"},
        {"toy-basic", "read before the declaration", [](Manifest& m) { std::swap(m.statements[0], m.statements[4]); },
         "E-C17 toy-basic: POP read before its declaration"},
        {"toy-data", "read before an argument set",
         [](Manifest& m) { std::rotate(m.statements.begin() + 1, m.statements.begin() + 2, m.statements.begin() + 4); },
         "E-C17 toy-data: VOM read before the set COM"},
        {"toy-data", "one header twice on a file", [](Manifest& m) { m.data[3].header = "VOMW"; },
         "E-I11 toy-data: header VOMW twice on file 3"},
        {"toy-basic", "read set without a sets file",
         [](Manifest& m) {
             m.sets[0].elfn = 0;
             m.files[0].role = FileRole::Data;
         },
         "E-C11 toy-basic: set REG needs its names' file and header"},
        {"toy-basic", "read set names under an XX header", [](Manifest& m) { m.sets[0].elhd = "XXRG"; },
         "E-C11 toy-basic: set REG needs its names' file and header"},
        {"toy-basic", "set without statement", [](Manifest& m) { m.statements[2].kind = StatementKind::DeclRun; },
         "E-C11 toy-basic: set MRG has no set statement"},
        {"toy-sets", "product of a later set", [](Manifest& m) { m.sets[2].opset2 = 9; },
         "E-C11 toy-sets: set RM is a product of sets not defined before it"},
        {"toy-sets", "ranked without order", [](Manifest& m) { m.sets[5].istem = "x"; },
         "E-C11 toy-sets: set RRANK needs the set ranked"},
        {"toy-sets", "condition without its subset", [](Manifest& m) { m.sets[6].opset2 = 2; },
         "E-C11 toy-sets: set BIG needs OPSET2 its subset of OPSET1"},
        {"toy-sets", "size from a real coefficient", [](Manifest& m) { m.sets[7].szcn = 1; },
         "E-C11 toy-sets: set NSEC needs a scalar integer size coefficient"},
        {"toy-sets", "subset of a condition by names", [](Manifest& m) { m.subsets[0].sstp = 'e'; },
         "E-C12 toy-sets: subset 1 of a condition set must be of kind f"},
        {"toy-sets", "subset by numbers without its file", [](Manifest& m) { m.subsets[1].flno = 0; },
         "E-C12 toy-sets: subset 2 by numbers needs its file and header"},
        {"toy-sets", "subset before its big set",
         [](Manifest& m) {
             std::swap(m.statements[14], m.statements[15]);
             // Swapping the rows carried their line numbers along; this second swap puts the
             // numbers back at their old places. Lines thus run on as before, and the order of the
             // statements themselves is what is wrong.
             std::swap(m.statements[14].igLine, m.statements[15].igLine);
         },
         "E-C12 toy-sets: subset 2 comes before its sets"},
        {"toy-sets", "intertemporal subset of a plain set", [](Manifest& m) { m.subsets[2].big = 1; },
         "E-C12 toy-sets: subset 3 joins an intertemporal and another set"},
        {"toy-sets", "intertemporal subset beyond its big set", [](Manifest& m) { m.sets[10].iein = 5; },
         "E-C12 toy-sets: subset 3: index range outside its big set"},
        {"toy-sets", "a pair of sets joined twice",
         [](Manifest& m) {
             // The new row repeats subset 2 under the number 4, so it joins the same two sets
             // again. It also needs a statement: a copy of the one at index 15, with its ref
             // pointing at subset 4 and a line number of its own.
             m.subsets.push_back(m.subsets[1]);
             m.subsets.back().ssno = 4;
             m.statements.push_back(m.statements[15]);
             m.statements.back().ref = "4";
             m.statements.back().igLine = 30;
         },
         "E-C13 toy-sets: subsets 2 and 4 join the same sets"},
        {"toy-sets", "a chain back to its start",
         [](Manifest& m) {
             // Subset 4 joins sets 1 and 9 and closes a ring with the subsets already there, so
             // that following them from REG arrives at REG again. It is of kind 'e', by names, and
             // so can do without the file and header that a subset by numbers must have.
             m.subsets.push_back({0, 4, 1, 9, 'e', 0, "", false, {}});
             m.statements.push_back(m.statements[15]);
             m.statements.back().ref = "4";
             m.statements.back().igLine = 30;
         },
         "E-C13 toy-sets: subsets lead from REG back to itself"},
        {"toy-edges", "fixed subset naming an element the big set lacks",
         [](Manifest& m) {
             // Both sets are fixed, so the names can be compared at once: REG holds just r01,
             // while the subset asks for r02.
             m.sets[0].kind = SetKind::Fixed;
             m.sets[0].size = 1;
             m.sets[2].kind = SetKind::Fixed;
             m.sets[2].size = 1;
             m.elements.push_back({0, 1, "r01", {}});
             m.elements.push_back({0, 3, "r02", {}});
         },
         "E-C12 toy-edges: subset 1: r02 not in REG"},
        {"toy-edges", "used only at element 1, a read set", [](Manifest& m) { m.subsets[0].elementOne = true; },
         "E-C12 toy-edges: subset 1 at element 1 only: empty or not fixed"},
        {"toy-edges", "used only at element 1, an empty fixed set",
         [](Manifest& m) {
             // An empty fixed set has no element 1 to read, and is refused with the same message
             // as a read set, whose elements are not given in the manifest.
             m.subsets[0].elementOne = true;
             m.sets[2].kind = SetKind::Fixed;
             m.sets[2].size = 0;
         },
         "E-C12 toy-edges: subset 1 at element 1 only: empty or not fixed"},
        {"toy-edges", "off its own positions, a read set", [](Manifest& m) { m.subsets[0].offPosition = true; },
         "E-C12 toy-edges: subset 1 offpos needs fixed sets"},
        {"toy-edges", "off its own positions, an element at its own",
         [](Manifest& m) {
             // REG is r01, r02 and the subset is r02, R02. The subset's first element lies at
             // position 2 of REG, which is off its own position 1 and allowed. Its second, R02,
             // matches r02 without regard to case and lies at position 2, its own, so the message
             // names R02 and position 2.
             m.subsets[0].offPosition = true;
             m.sets[0].kind = SetKind::Fixed;
             m.sets[0].size = 2;
             m.sets[2].kind = SetKind::Fixed;
             m.sets[2].size = 2;
             m.elements.push_back({0, 1, "r01", {}});
             m.elements.push_back({0, 1, "r02", {}});
             m.elements.push_back({0, 3, "r02", {}});
             m.elements.push_back({0, 3, "R02", {}});
         },
         "E-C12 toy-edges: subset 1: R02 at its own position 2"},
        {"toy-edges", "off its own positions, a cycle of two",
         [](Manifest& m) {
             // REG is r01, r02, r03 and the subset is r02, r01. Neither element is at its own
             // position, so the simpler check passes: element 1 leads to position 2 and element 2
             // back to position 1. The ring closes at the second element, which is why the message
             // names r01.
             m.subsets[0].offPosition = true;
             m.sets[0].kind = SetKind::Fixed;
             m.sets[0].size = 3;
             m.sets[2].kind = SetKind::Fixed;
             m.sets[2].size = 2;
             m.elements.push_back({0, 1, "r01", {}});
             m.elements.push_back({0, 1, "r02", {}});
             m.elements.push_back({0, 1, "r03", {}});
             m.elements.push_back({0, 3, "r02", {}});
             m.elements.push_back({0, 3, "r01", {}});
         },
         "E-C12 toy-edges: subset 1: r01 closes a cycle of positions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Manifest m = toy(c.model);
        c.change(m);
        Derived d;
        ErrMsg err;
        // Derives here instead of calling check(), so a derivation that fails ends the whole test
        // at this case and the later ones are not tried.
        deriveAll(m, d, err);
        ASSERT_OK(err);
        validate(m, d, err);
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
    }
    // Takes in the four models changed above, and toy-empty besides. If one of them stopped
    // passing unchanged, its refusals above would no longer prove anything about the changes.
    for (const char* model : {"toy-basic", "toy-empty", "toy-sets", "toy-data", "toy-edges"}) {
        SCOPED_TRACE(model);
        ErrMsg err;
        check(toy(model), err);
        EXPECT_OK(err);
    }
}

}  // namespace

namespace {

// The simulation toys pass; each fault of its tables is refused naming
// the rule, the model and the object.
TEST(Validate, SimulationTablesFitTogether)
{
    // Must hold before the table below means anything, since its cases all start from toy-sim. A
    // failure here does not stop the test, so look at this result first when many cases fail
    // together.
    for (const char* model : {"toy-sim", "toy-simu"}) {
        ErrMsg err;
        check(toy(model), err);
        EXPECT_OK(err) << model;
    }
    struct Case {
        const char* what;
        void (*change)(Manifest&);
        const char* expected;
    };
    // Status letters are case-sensitive: f_z is refused with 'B' just as with 'c', because a
    // backsolved variable must be 'b'. Positions in a simple submatrix count its indices from one,
    // and a negative one fixes an element: {-3, 1} holds the first argument at element 3, which
    // its set does not have.
    const std::vector<Case> cases = {
        {"rows in argument order",
         [](Manifest& m) { std::reverse(m.simple[0].rowSets.begin(), m.simple[0].rowSets.end()); },
         "E-C15 toy-sim: sf of submatrix 1: rows not E_x's in reverse order"},
        {"backsolved variable not b", [](Manifest& m) { m.variables[2].status = 'c'; },
         "E-C15 toy-sim: variable f_z backsolved but not b"},
        {"backsolved variable substituted out", [](Manifest& m) { m.variables[2].status = 'B'; },
         "E-C15 toy-sim: variable f_z backsolved but not b"},
        {"condensed equation without submatrices", [](Manifest& m) { m.equations[2].status = 'c'; },
         "E-C15 toy-sim: equation E_z has no submatrix"},
        {"equation left out of the system with submatrices", [](Manifest& m) { m.equations[0].status = 'e'; },
         "E-C15 toy-sim: equation E_x of status e owns submatrices"},
        {"equation left out of the system giving a variable", [](Manifest& m) { m.equations[2].status = 'e'; },
         "E-C15 toy-sim: equation E_z of status e names a variable"},
        {"submatrix of a variable that is not condensed", [](Manifest& m) { m.variables[1].status = 's'; },
         "E-C15 toy-sim: variable p_y owns a submatrix but is not c"},
        {"simple submatrix without its description", [](Manifest& m) { m.simple.erase(m.simple.begin() + 2); },
         "E-C16 toy-sim: simple submatrix 4 has no sf"},
        {"description of a routine's submatrix", [](Manifest& m) { m.simple[2].subm = 3; },
         "E-C16 toy-sim: sf of submatrix 3 is a routine's"},
        {"conflict left unresolved",
         [](Manifest& m) {
             // The state alone causes the refusal; the note is set too because its text is
             // repeated at the end of the message.
             m.simple[0].state = "conflict";
             m.simple[0].note = "needs a subset map";
         },
         "E-C16 toy-sim: sf of submatrix 1 is a conflict: needs a subset map"},
        {"variable position beyond the loop indices", [](Manifest& m) { m.simple[0].variablePositions = {3, 1}; },
         "E-C16 toy-sim: sf of submatrix 1: variable positions do not fit"},
        {"factor kind without a factor", [](Manifest& m) { m.simple[0].kind = "cf"; },
         "E-C16 toy-sim: sf of submatrix 1: kind cf needs exactly a factor"},
        {"updated twice", [](Manifest& m) { m.updates.push_back(m.updates[0]); },
         "E-C18 toy-sim: VOM updated 2 times"},
        {"update of a coefficient not read",
         [](Manifest& m) {
             // The mark on VOM must be cleared when its update is pointed at coefficient 3, SHR.
             // Otherwise VOM would be marked updated without an UPDATE, which is a fault of its
             // own under the same rule code.
             m.coefficients[0].updated = false;
             m.updates[0].coefficient = 3;
         },
         "E-C18 toy-sim: SHR updated but read 0 times"},
        {"equations without switch 2", [](Manifest& m) { m.program.switches[1] = false; },
         "E-C4 toy-sim: a model with equations needs switch2 on"},
        {"switch 2 without switch 14", [](Manifest& m) { m.program.switches[13] = false; },
         "E-C4 toy-sim: switch2 needs switches 4 and 14 on and 6, 9, 13 off"},
        {"an updated coefficient not needed every pass", [](Manifest& m) { m.coefficients[0].csnu = 'n'; },
         "E-C9 toy-sim: VOM is passed to a backsolve or update but CSNU n"},
        {"an updated coefficient read from the sets file",
         [](Manifest& m) { m.files[0].role = FileRole::Sets; },
         "E-C19 toy-sim: VOM updated but read from a file that is not updated"},
        {"marked updated without an UPDATE", [](Manifest& m) { m.updates.clear(); },
         "E-C18 toy-sim: VOM marked updated without an UPDATE"},
        // The loop has no subset maps: an argument over another set than
        // its loop index puts entries on the wrong components.
        {"variable arguments crossed", [](Manifest& m) { m.simple[0].variablePositions = {1, 2}; },
         "E-C16 toy-sim: sf of submatrix 1: a variable argument's set differs"},
        {"a variable argument fixed beyond its set", [](Manifest& m) { m.simple[0].variablePositions = {-3, 1}; },
         "E-C16 toy-sim: sf of submatrix 1: a fixed element beyond its set"},
        {"factor on the region index", [](Manifest& m) { m.simple[1].coefficientPositions = {1}; },
         "E-C16 toy-sim: sf of submatrix 2: a factor argument's set differs"},
        {"factor on an inner index the variable never takes",
         [](Manifest& m) {
             // Adds an inner index over set 1, which becomes position 3, and puts the factor on
             // it. The set fits the factor's argument, unlike in the case before, but no argument
             // of the variable uses that index, and this is what gets refused.
             m.simple[1].innerSets = {1};
             m.simple[1].coefficientPositions = {3};
         },
         "E-C16 toy-sim: sf of submatrix 2: factor index unused by the variable"},
        {"a constant entry that is no number", [](Manifest& m) { m.simple[2].constant = "1.0.0"; },
         "E-C16 toy-sim: sf of submatrix 4: constant 1.0.0 is no number"},
        {"a constant entry left empty", [](Manifest& m) { m.simple[3].constant.clear(); },
         "E-C16 toy-sim: sf of submatrix 5: constant  is no number"},
        {"backsolve equation over fewer sets than its variable", [](Manifest& m) { m.equations[2].args = {1}; },
         "E-C15 toy-sim: backsolve equation E_z is not over f_z's sets"},
        {"a backsolve's array not needed every pass",
         [](Manifest& m) {
             // Array number 3 is SHR, held in coefficients[2]. Both changes are needed: the 'n'
             // becomes a fault through SHR being passed to the backsolve.
             m.backsolves[0].arrays = {3};
             m.coefficients[2].csnu = 'n';
         },
         "E-C9 toy-sim: SHR is passed to a backsolve or update but CSNU n"},
    };
    {
        // A reviewer may accept a factor summed over an index of its own.
        Manifest m = toy("toy-sim");
        // The same two changes as in the refused case of the unused inner index. The state
        // "reviewed" together with a note turns the refusal into a pass.
        m.simple[1].innerSets = {1};
        m.simple[1].coefficientPositions = {3};
        m.simple[1].state = "reviewed";
        m.simple[1].note = "PRICE summed over the inner region index";
        ErrMsg err;
        check(m, err);
        EXPECT_OK(err);
        // Only with a note saying what the index does.
        m.simple[1].note.clear();
        // A fresh ErrMsg keeps this result apart from the pass above. The state is still
        // "reviewed", so the message expected is the one about the absent note, not the plain one
        // about an unused index.
        ErrMsg noNote;
        check(m, noNote);
        EXPECT_TRUE(noNote.startsWith("E-C16 toy-sim: sf of submatrix 2: an unused factor index, no note"))
            << noNote.trimmed();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Manifest m = toy("toy-sim");
        c.change(m);
        ErrMsg err;
        check(m, err);
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
    }
}

}  // namespace

namespace {

// Formula-initial data, the switches of a model that updates, and the
// complementarities: each fault names the rule, the model and the object.
TEST(Validate, ReadBacksSwitchesAndComplementarities)
{
    {
        // toy-cp, the model with complementarities, is shown to pass unchanged here; toy-sim, the
        // other model used below, has its own check in SimulationTablesFitTogether.
        ErrMsg err;
        check(toy("toy-cp"), err);
        EXPECT_OK(err);
    }
    struct Case {
        const char* what;
        const char* model;
        void (*change)(Manifest&);
        const char* expected;
    };
    // The bounds letter says which bounds must be given. With 'B' the toy's lower bound is not
    // enough, and with its own 'L' an upper difference is one too many. A bound given as text must
    // also read as a number, which "0.0x" does not.
    const std::vector<Case> cases = {
        {"a first-pass formula read from a file instead", "toy-sim", [](Manifest& m) { m.data[2].flno = 1; },
         "E-C18 toy-sim: STK: no read-back after its first-pass formula"},
        {"a read-back after an ordinary formula", "toy-sim",
         [](Manifest& m) {
             // Turns each first-pass formula into an ordinary one and leaves the read-back of STK
             // in place. A read-back needs both a first-pass formula before it and a coefficient
             // that is updated; this case takes away the former, the next one the latter.
             for (auto& s : m.statements)
                 if (s.kind == StatementKind::FormulaGuard) s.kind = StatementKind::Formula;
         },
         "E-C18 toy-sim: STK: read-back not after an updated first-pass formula"},
        {"a read-back of a coefficient not updated", "toy-sim",
         [](Manifest& m) {
             // The last update is that of STK. Its mark is cleared as well, so that STK does not
             // count as marked updated without an UPDATE.
             m.updates.pop_back();
             m.coefficients[3].updated = false;
         },
         "E-C18 toy-sim: STK: read-back not after an updated first-pass formula"},
        {"updates without switch 3", "toy-sim", [](Manifest& m) { m.program.switches[2] = false; },
         "E-C4 toy-sim: UPDATE statements need switch3 and switch5 on"},
        {"updates without switch 5", "toy-sim", [](Manifest& m) { m.program.switches[4] = false; },
         "E-C4 toy-sim: UPDATE statements need switch3 and switch5 on"},
        {"a backsolved coefficient not needed every pass", "toy-cp",
         [](Manifest& m) { m.coefficients[1].csnu = 'n'; },
         "E-C9 toy-cp: ELEV is passed to a backsolve or update but CSNU n"},
        {"levels of another variable", "toy-cp", [](Manifest& m) { m.coefficients[1].levelsOf = 1; },
         "E-C20 toy-cp: CP1: levels coefficients not of its variables"},
        {"expression over other sets", "toy-cp", [](Manifest& m) { m.coefficients[1].args.clear(); },
         "E-C20 toy-cp: CP1: variable and expression over different sets"},
        {"no switch variable", "toy-cp", [](Manifest& m) { m.variables[4].name = "del_Comp"; },
         "E-C20 toy-cp: no condensed variable $del_Comp"},
        {"both bounds without an upper one", "toy-cp", [](Manifest& m) { m.complementarities[0].bounds = 'B'; },
         "E-C20 toy-cp: CP1: bounds do not fit kind B"},
        {"a constant bound that is no number", "toy-cp",
         [](Manifest& m) { m.complementarities[0].lowerText = "0.0x"; },
         "E-C20 toy-cp: CP1: bounds do not fit kind L"},
        {"an upper difference without an upper bound", "toy-cp",
         [](Manifest& m) { m.complementarities[0].upperDifference = 4; },
         "E-C20 toy-cp: CP1: bounds do not fit kind L"},
        {"levels from an integer or another shape", "toy-sim",
         [](Manifest& m) { m.variables[1].levels = "VOM"; },
         "E-C21 toy-sim: levels of p_y: VOM is not real over its sets"},
        {"levels neither a coefficient nor a number", "toy-sim", [](Manifest& m) { m.variables[3].levels = "ONE"; },
         "E-C21 toy-sim: levels of a_y: ONE is neither a coefficient nor a real"},
        {"a name twice", "toy-cp",
         [](Manifest& m) {
             // The copy gets its own number, 2, so that the name is what the two rows share. The
             // spelling "cp1" against CP1 shows that names are compared without regard to case,
             // and the message quotes the later spelling.
             m.complementarities.push_back(m.complementarities[0]);
             m.complementarities[1].cpno = 2;
             m.complementarities[1].name = "cp1";
         },
         "E-C20 toy-cp: cp1 named twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loads the toy anew for each case, as the changes edit the manifest in place and are not
        // undone.
        Manifest m = toy(c.model);
        c.change(m);
        ErrMsg err;
        check(m, err);
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
    }
}

}  // namespace
