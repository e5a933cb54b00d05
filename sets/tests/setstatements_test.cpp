/*
 * Writes set statements into small statement files, runs them and compares the resulting sizes,
 * names, mappings, terminal lines and error texts with values worked by hand. Most tests define
 * their sets in the shared tables, adjust sizes or flags, and pass records to run(), which goes
 * through the fixture's extra-statement path. The tests about file position, the "hs" caller and
 * damaged records build the file themselves and call sets::pqst or sets::pqrsti directly. The
 * tables and the blocks:: variables are shared state, so their setup has to come before the run.
 * Sizes are often put to -1 first, so that a later match can only come from the statement.
 */
#include "sets/setstatements.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "blocks/pqbas1.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/fstpas.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpsi.hpp"
#include "services/recfile.hpp"
#include "tables/setexpstore.hpp"
#include "sets/tests/support/sets_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;
using sets::testing::Names;
using tables::SetRecord;

// Builds a record with the fields that the tests here share. The name is padded to 12 characters
// and postsim is 'n', an ordinary statement. The remaining fields keep SetRecord's own initial
// values, so a test adds just those its kind of statement uses, such as szcn for a size from a
// coefficient or isin, iein and istem for an intertemporal set.
SetRecord setRecord(std::int32_t n1, const std::string& name, std::int32_t szub0, char type, char szst, char elst)
{
    SetRecord r;
    r.n1 = n1;
    r.name = services::padded(name, 12);
    r.szub0 = szub0;
    r.type = type;
    r.szst = szst;
    r.elst = elst;
    r.postsim = 'n';
    return r;
}

// Adds a one-call way to run set records on top of the shared sets fixture. The fixture supplies
// the tables, the coefficient and variable values (access) and the captured terminal text.
class SetStatements : public sets::testing::SetsFixture {
protected:
    // Runs the set records (each after a type record "st") as extra
    // statements; the file ends with "dn".
    ErrMsg run(const std::vector<SetRecord>& records)
    {
        tables::testing::StatementFileBuilder b;
        for (const auto& r : records) b.type("st").add(r);
        b.type("dn");
        const int unit = openStatements(b);
        return runExtraStatements(unit);
    }
};

// One "st" record of each kind, run as one preliminary pass: sizes, names
// and mappings as the statements define them.
TEST_F(SetStatements, EveryKindOfSetStatement)
{
    // Sets with names already in the store (from the compiler).
    defineSet(1, "REG");
    giveNames(1, {"usa", "eu"});
    defineSet(2, "COM");
    giveNames(2, {"food", "manufactures"});
    defineSet(3, "BIG");
    giveNames(3, {"a", "b", "c", "d"});
    // The sets the statements work out.
    defineSet(4, "FIX", 'n', 'k', 2);                // fixed, names from the compiler
    // The room of 9 is larger than the 6 that the coefficient will supply, so the test can tell
    // the actual size from the maximum.
    defineSet(5, "CSIZE", 'n', 'u', 9);              // size from a coefficient, no names
    defineSet(6, "T", 'i', 'k', 5);                  // t[0]..t[4]
    defineSet(7, "TM", 'i', 'k', 1);                 // t[-1]
    defineSet(8, "P", 'i', 'k', 2);                  // p[0], p[1]
    defineSet(9, "Q", 'n', 'k', 2);                  // equal to P: p0, p1
    defineSet(10, "PROD", 'n', 'k', 4);              // REG x COM
    defineSet(11, "COND", 'n', 'k', 4);              // condition on BIG
    defineSet(12, "EMPTY", 'i', 'k', 0);             // size 0

    tables::hsinc5().ssz(4) = -1;
    // The value that CSIZE picks up through szcn = 7, giving it size 6.
    access.intValues[7] = {6};

    std::vector<SetRecord> recs;
    recs.push_back(setRecord(4, "FIX", 2, 'n', 'f', 'f'));
    auto csize = setRecord(5, "CSIZE", 9, 'n', 'c', 'u');
    csize.szcn = 7;
    recs.push_back(csize);
    auto t = setRecord(6, "T", 5, 'i', ' ', 'i');
    // Both bounds are included: 0 to 4 gives five elements, named from the stem as t[0] to t[4].
    t.isin = 0;
    t.iein = 4;
    t.istem = services::padded("t", 6);
    recs.push_back(t);
    auto tm = setRecord(7, "TM", 1, 'i', ' ', 'i');
    tm.isin = -1;
    tm.iein = -1;
    tm.istem = services::padded("t", 6);
    recs.push_back(tm);
    auto p = setRecord(8, "P", 2, 'i', ' ', 'i');
    p.isin = 0;
    p.iein = 1;
    p.istem = services::padded("p", 6);
    recs.push_back(p);
    // Q copies set 8 (P), but P is intertemporal and Q is not. The names therefore lose their
    // brackets, p[0] becoming p0, and the terminal reports the conversion.
    auto q = setRecord(9, "Q", 2, 'n', ' ', '=');
    q.iscomp = '=';
    q.opset1 = 8;
    recs.push_back(q);
    // The first operand runs fastest: with REG = usa, eu and COM = food, manufactures, the order
    // is usa with food, eu with food, usa with manufactures, eu with manufactures. The second
    // operand's part of the name is cut to six characters, so "manufactures" shows as "manufa".
    auto prod = setRecord(10, "PROD", 4, 'n', ' ', 'p');
    prod.iscomp = 'p';
    prod.opset1 = 1;
    prod.opset2 = 2;
    recs.push_back(prod);
    // For a condition set, opset1 is the big set being filtered and opset2 is a subset number, not
    // a set number.
    auto cond = setRecord(11, "COND", 4, 'n', ' ', 'F');
    cond.setcnd = 1;
    cond.opset1 = 3;
    cond.opset2 = 1;   // subset 1 holds the condition's results
    recs.push_back(cond);
    auto empty = setRecord(12, "EMPTY", 0, 'i', ' ', 'i');
    // A first element after the last one (3 to 2) is accepted and gives an empty set, not an
    // error.
    empty.isin = 3;
    empty.iein = 2;
    empty.istem = services::padded("t", 6);
    recs.push_back(empty);

    // The condition's results 1, 0, 1, 1 over BIG, stored in subset 1's
    // room by the statement routine before pqst is called.
    defineSubset(1, 11, 3);
    {
        ErrMsg err;
        tables::pqincp(4, tables::hsinc3().mmel == 0 ? tables::hsinc6().dssmp : tables::hsinc6().dssmp, "DSSMP", err);
        ASSERT_TRUE(err.blank()) << err.text();
        // Subset 1's entries start at position 1 of ssmp, so the result for BIG's k-th element
        // belongs at position k. The room has to be there before the results are written.
        tables::hsinc5().ssmpst(1) = 1;
        const std::int32_t results[] = {1, 0, 1, 1};
        for (int k = 0; k < 4; ++k) tables::hsinc6().ssmp(1 + k) = results[k];
    }
    giveNames(4, {"x1", "x2"});
    // The size goes back to -1 once the names are in, so the 2 expected below has to be set by the
    // statement.
    tables::hsinc5().ssz(4) = -1;

    const ErrMsg err = run(recs);
    ASSERT_TRUE(err.blank()) << err.text();
    const auto& tb = tables::hsinc5();
    struct Expect {
        std::int32_t set;
        std::int32_t size;
        Names names;
    };
    // CSIZE (set 5) is checked apart because it has a size but no names.
    const Expect expected[] = {
        {4, 2, {"x1", "x2"}},
        {6, 5, {"t[0]", "t[1]", "t[2]", "t[3]", "t[4]"}},
        {7, 1, {"t[-1]"}},
        {8, 2, {"p[0]", "p[1]"}},
        {9, 2, {"p0", "p1"}},
        {10, 4, {"usa_C1food", "eu_C1food", "usa_C2manufa", "eu_C2manufa"}},
        {11, 3, {"a", "c", "d"}},
        {12, 0, {}},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(tb.ssz(e.set), e.size) << e.set;
        // The room shrinks to the actual size: COND is declared with room for 4, but three
        // elements pass the condition, so szub must end as 3.
        EXPECT_EQ(tb.szub(e.set), e.size) << e.set;
        EXPECT_EQ(namesOf(e.set), e.names) << e.set;
    }
    EXPECT_EQ(tb.ssz(5), 6);                       // coefficient 7's value
    // stist holds the number of the first intertemporal element: 0 for t[0] and -1 for t[-1]. Q,
    // no longer intertemporal, has 0.
    EXPECT_EQ(tb.stist(6), 0);
    EXPECT_EQ(tb.stist(7), -1);
    EXPECT_EQ(tb.stist(9), 0);
    // The results are replaced in place by the positions of the elements that passed: 1, 0, 1, 1
    // becomes 1, 3, 4.
    EXPECT_EQ(mappingOf(1), (std::vector<std::int32_t>{1, 3, 4}));
    // The fourth entry held a result of 1 and must be cleared, as the finished mapping has just
    // three entries.
    EXPECT_EQ(tables::hsinc6().ssmp(4), 0);
    EXPECT_EQ(blocks::pqtpsi().nssmp, 3);         // advanced by the actual size
    // Names stored: REG 2, COM 2, BIG 4, FIX 2, T 5, TM 1, P 2, Q 2, PROD 4 and COND 3, which
    // makes 27. CSIZE and EMPTY add none.
    EXPECT_EQ(blocks::pqtpei().namesInUse, 27);
    EXPECT_TRUE(terminalHas("  [Converting intertemporal set to non-intertemporal]"));
    EXPECT_TRUE(terminalHas(" Set 'PROD'"));
    EXPECT_TRUE(terminalHas("   [Set has size 4.]"));
}

// Ranks set C by values 3, 1, 2 for c1, c2, c3. Rising order gives c2, c3, c1 and falling order
// gives c1, c3, c2. The first record takes its values from a coefficient, the second from a
// variable.
TEST_F(SetStatements, RankedBothWays)
{
    defineSet(1, "C");
    giveNames(1, {"c1", "c2", "c3"});
    defineSet(2, "UP", 'n', 'k', 3);
    defineSet(3, "DOWN", 'n', 'k', 3);
    access.realValues[9] = {3.0f, 1.0f, 2.0f};
    auto up = setRecord(2, "UP", 3, 'n', ' ', 'R');
    up.iscomp = 'r';
    up.isin = 1;
    up.iein = 9;
    up.istem = services::padded("u", 6);
    // Copied so that both records rank the same set. The number, the name, the stem ("d" in place
    // of "u") and the source of the values are then changed.
    auto down = up;
    down.n1 = 3;
    down.name = services::padded("DOWN", 12);
    down.istem = services::padded("d", 6);
    down.iein = -4;   // a variable's values
    access.realValues[4] = {3.0f, 1.0f, 2.0f};
    const ErrMsg err = run({up, down});
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(namesOf(2), (Names{"c2", "c3", "c1"}));
    EXPECT_EQ(namesOf(3), (Names{"c1", "c3", "c2"}));
    // Must hold before back() is used below, since back() on an empty vector is undefined.
    ASSERT_GE(access.calls.size(), 2u);
    EXPECT_EQ(access.calls.back().routine, "pqcuvtv");
    EXPECT_EQ(access.calls.back().kind, "pq/vc");
    // The record carries -4, but the lookup is made for variable 4: the sign selects the kind of
    // source and is dropped from the number.
    EXPECT_EQ(access.calls.back().number, 4);
}

// Runs a set given by a stored expression. With A = x, y and B = Y, z, the terms 1, -3, 2 give x,
// y, z: "Y" matches "y" regardless of letter case and is not added again, and the spelling met
// first is kept.
TEST_F(SetStatements, ExpressionSetsStoreTheirNames)
{
    defineSet(1, "A");
    giveNames(1, {"x", "y"});
    defineSet(2, "B");
    giveNames(2, {"Y", "z"});
    defineSet(3, "AUB", 'n', 'k', 3);
    auto& b = blocks::pqbas1();
    ErrMsg err;
    tables::pqrasetexparray(3, err);
    // The expression's length is kept per set, while its terms sit in the shared setExpArray, here
    // from position 1.
    b.nTermsSetExp(3) = 3;
    b.setExpArray(1) = 1;
    b.setExpArray(2) = -3;
    b.setExpArray(3) = 2;
    auto r = setRecord(3, "AUB", 3, 'n', ' ', 'E');
    r.iscomp = 'e';
    err = run({r});
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(namesOf(3), (Names{"x", "y", "z"}));
}

// The due rules of a set statement: a statement not due reads its two
// records and changes nothing, so the next record is the next type record.
TEST_F(SetStatements, DueOrNotTheFileStaysInStep)
{
    // One combination of pass flags and whether the statement is due under it. In the rows below,
    // an 'n' statement is due in the preliminary pass, or on the first pass while the layout is
    // not fixed. A 'y' statement needs postsimNow, and an 'x' statement does not. Neither of these
    // two is due when first and layoutFixed are both 1.
    struct Case {
        char postsim;
        int first, prelim, layoutFixed, postsimNow;
        bool due;
    };
    const Case cases[] = {
        {'n', 1, 0, 0, 0, true},  {'n', 1, 0, 1, 0, false}, {'n', 0, 1, 0, 0, true},  {'n', 0, 0, 0, 0, false},
        {'n', 0, 1, 1, 0, true},  {'y', 0, 0, 0, 0, false}, {'y', 0, 0, 1, 1, true},  {'y', 1, 0, 1, 1, false},
        {'y', 1, 0, 0, 1, true},  {'x', 1, 0, 1, 0, false}, {'x', 0, 0, 1, 0, true},  {'x', 1, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        defineSet(1, "S", 'n', 'u', 3, c.postsim);
        tables::hsinc5().ssz(1) = -1;
        // Has to equal the record's szub0 of 3, because a difference stops the statement with
        // "E-SZUB0 problem".
        tables::hsinc5().szub(1) = 3;
        blocks::fstpas().firstPass = c.first;
        blocks::pqprei().inPreliminaryPass = c.prelim;
        blocks::pqprei().layoutFixed = c.layoutFixed;
        blocks::pqpostsim1().postsimStatements = c.postsimNow;
        auto r = setRecord(1, "S", 3, 'n', 'f', 'u');
        r.postsim = c.postsim;
        tables::testing::StatementFileBuilder b;
        b.type("st").add(r).type("dn");
        const int unit = openStatements(b, "due.axs");
        std::int32_t setno = 0;
        ErrMsg err;
        // Called directly so that the test can read the next type record itself and see where the
        // file was left.
        sets::pqst("pq", unit, setno, err);
        EXPECT_TRUE(err.blank()) << err.text();
        // A due statement sets the size to 3, while one not due must leave the -1 put there above.
        EXPECT_EQ(tables::hsinc5().ssz(1), c.due ? 3 : -1) << c.postsim << c.first << c.prelim << c.layoutFixed;
        EXPECT_EQ(nextType(unit), "dn");
        // The unit is closed on every round because each case opens a file under the same name,
        // "due.axs".
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
    }
}

// A size from a coefficient must fit the room and must not be negative. With room for 3, the value
// 4 is refused when noFixedMaximum is 0, and -2 is refused whether that flag is 0 or 1.
TEST_F(SetStatements, SizeChecks)
{
    struct Case {
        int noFixedMaximum;
        std::int32_t value;
        const char* line;
    };
    const Case cases[] = {
        {0, 4, " Specified size 4 exceeds maximum size 3."},
        {0, -2, " Specified set size is negative."},
        {1, -2, " Specified set size is negative."},
    };
    for (const Case& c : cases) {
        clearOutput();
        blocks::pqtpei().noFixedMaximum = c.noFixedMaximum;
        defineSet(1, "S", 'n', 'u', 3);
        tables::hsinc5().ssz(1) = -1;
        access.intValues[2] = {c.value};
        auto r = setRecord(1, "S", 3, 'n', 'c', 'u');
        r.szcn = 2;
        const ErrMsg err = run({r});
        EXPECT_EQ(err.trimmed(), "E-Unexpected set size");
        EXPECT_TRUE(terminalHas(" Error in specifying size of set 'S'."));
        EXPECT_TRUE(terminalHas(c.line)) << c.line;
        // A bad size comes from the user's data, so it is reported without the fatal-error text
        // that the internal errors further down must show.
        EXPECT_FALSE(terminalHas("A fatal error"));
    }
}

// 65536 times 65536 is 2 to the power 32, which would become 0 in 32-bit arithmetic and appear to
// fit the room of 4. The product has to be refused before such a value can be used.
TEST_F(SetStatements, ProductTooLargeIsRefusedNotWrapped)
{
    defineSet(1, "A", 'n', 'u');
    defineSet(2, "B", 'n', 'u');
    tables::hsinc5().ssz(1) = 65536;
    tables::hsinc5().ssz(2) = 65536;
    defineSet(3, "AB", 'n', 'u', 4);
    auto r = setRecord(3, "AB", 4, 'n', ' ', 'u');
    r.iscomp = 'p';
    r.opset1 = 1;
    r.opset2 = 2;
    const ErrMsg err = run({r});
    EXPECT_EQ(err.trimmed(), "E-One array too large");
    EXPECT_TRUE(terminalHas("Set AB"));
}

// NEW lies between two sets that already have names. A holds position 1, so NEW's two names need
// positions 2 and 3, and LATER has to move from 2 to 4 with its three names unchanged. The store
// then holds 1 + 2 + 3 = 6 names.
TEST_F(SetStatements, RoomOpenedInFrontOfALaterSetMovesIt)
{
    defineSet(1, "A");
    giveNames(1, {"a1"});
    defineSet(2, "NEW", 'i', 'k', 2);
    defineSet(3, "LATER");
    giveNames(3, {"l1", "l2", "l3"});
    tables::hsinc5().ssz(2) = -1;
    auto r = setRecord(2, "NEW", 2, 'i', ' ', 'i');
    r.isin = 1;
    r.iein = 2;
    r.istem = services::padded("n", 6);
    const ErrMsg err = run({r});
    ASSERT_TRUE(err.blank()) << err.text();
    const auto& t = tables::hsinc5();
    EXPECT_EQ(t.elad(2), 2);
    EXPECT_EQ(t.elad(3), 4);
    EXPECT_EQ(namesOf(2), (Names{"n[1]", "n[2]"}));
    EXPECT_EQ(namesOf(3), (Names{"l1", "l2", "l3"}));
    EXPECT_EQ(blocks::pqtpei().namesInUse, 6);
}

TEST_F(SetStatements, InternalErrorsOfTheRecordAndTheStore)
{
    // A single change to an otherwise acceptable record, with the message it must cause. The
    // function alters a fresh copy, so the cases do not affect one another.
    struct Case {
        const char* what;
        std::function<void(SetRecord&)> change;
        const char* message;
        const char* line;
    };
    const Case cases[] = {
        {"room differs", [](SetRecord& r) { r.szub0 = 5; }, "E-SZUB0 problem", "SZUB0=5, SZUB(SETNO)=2"},
        {"intertemporal product", [](SetRecord& r) { r.type = 'i'; r.iscomp = 'p'; },
         "E-Unexpected ISCOMP/SETCND,TYPE", ""},
        {"unknown kind", [](SetRecord& r) { r.szst = 'q'; }, "E-Unexpected TYPE, SZST and/or ELST",
         R"(TYPE="n", SZST="q")"},
        {"condition without results", [](SetRecord& r) { r.setcnd = 1; r.elst = 'F'; r.opset1 = 1; r.opset2 = 2; },
         "E-Condition results outside SSMP", ""},
        {"size coefficient missing", [](SetRecord& r) { r.szst = 'c'; }, "E-Unexpected SZCN", ""},
    };
    for (const Case& c : cases) {
        clearOutput();
        defineSet(1, "BIG");
        giveNames(1, {"a", "b"});
        defineSet(2, "S", 'n', 'k', 2);
        tables::hsinc5().ssz(2) = -1;
        // Subset 2 is declared but given no mapping room, so the condition case finds no results
        // inside ssmp.
        defineSubset(2, 2, 1);
        auto r = setRecord(2, "S", 2, 'n', 'f', 'u');
        c.change(r);
        const ErrMsg err = run({r});
        EXPECT_EQ(err.trimmed(), c.message) << c.what;
        EXPECT_TRUE(terminalHas("A fatal error has occurred")) << c.what;
        if (*c.line != 0) {
            EXPECT_TRUE(terminalHas(c.line)) << c.what;
        }
        // Empties the name store, so that the next case lays out BIG's names from the start again.
        blocks::pqtpei().namesInUse = 0;
    }
}

// After a set statement the whole store is checked, not just the set it worked on: set 3 is run,
// but the error names set 2. A starts at 1 and has two names, so B must start at 3, and the test
// has moved it to 5.
TEST_F(SetStatements, StoreConsistencyCheckedAfterEachSet)
{
    defineSet(1, "A");
    giveNames(1, {"a1", "a2"});
    defineSet(2, "B");
    giveNames(2, {"b1"});
    tables::hsinc5().elad(2) = 5;   // should follow A at 3
    defineSet(3, "S", 'n', 'u', 1);
    tables::hsinc5().ssz(3) = -1;
    const ErrMsg err = run({setRecord(3, "S", 1, 'n', 'f', 'u')});
    EXPECT_EQ(err.trimmed(), "E-ELAD,SSZ,STELST not consistent");
    // T + 1 is printed as a real.
    EXPECT_TRUE(terminalHas(" %% For set number 2, ELAD is 5 but it should be 3.0000000."));
}

// The counterpart of Q in the first test: both sets are non-intertemporal, so the names are copied
// as they are and no conversion is reported.
TEST_F(SetStatements, EqualSetsOfTheSameTypeSayNothing)
{
    defineSet(1, "A");
    giveNames(1, {"a1"});
    defineSet(2, "B", 'n', 'k', 1);
    tables::hsinc5().ssz(2) = -1;
    auto r = setRecord(2, "B", 1, 'n', ' ', '=');
    r.iscomp = '=';
    r.opset1 = 1;
    const ErrMsg err = run({r});
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(namesOf(2), (Names{"a1"}));
    EXPECT_FALSE(terminalHas("Converting"));
}

// pqrsti reads a set statement ahead to learn its set number and its size, start and end
// coefficients, then goes back to the type record so that the statement can be read again in full.
TEST_F(SetStatements, ReadAheadStepsBack)
{
    auto r = setRecord(7, "X", 1, 'n', 'f', 'u');
    r.szcn = 3;
    r.iscn = 4;
    r.iecn = 5;
    tables::testing::StatementFileBuilder b;
    b.type("st").add(r).type("dn");
    const int unit = openStatements(b, "ahead.axs");
    std::int32_t setno = 0, szcn = 0, iscn = 0, iecn = 0;
    ErrMsg err;
    sets::pqrsti("pq", unit, setno, szcn, iscn, iecn, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(setno, 7);
    // The three coefficient numbers 3, 4 and 5, checked by their sum.
    EXPECT_EQ(szcn + iscn + iecn, 12);
    EXPECT_EQ(nextType(unit), "st");
    tables::testing::StatementFileBuilder bad;
    // The data record is the same but the type record is "ss", so the refusal must come from the
    // type check.
    bad.type("ss").add(r);
    const int other = openStatements(bad, "bad.axs");
    sets::pqrsti("pq", other, setno, szcn, iscn, iecn, err);
    EXPECT_EQ(err.trimmed(), "E-Expected ST");
}

// Runs pqst for the "hs" caller, which finds coefficient values in the real and integer memories
// through cspos. The fixture's access object must stay unused. The records stand in the file
// without type records, and each call takes the next one.
TEST_F(SetStatements, InterpreterTakesValuesFromTheMemories)
{
    ErrMsg err;
    tables::allcs(3, err);
    tables::allcspos(err);
    auto& h1 = tables::hsinc1();
    // Coefficient 2 starts at position 2 in its memory. For UP that is rcmem(2) to rcmem(4),
    // holding 3, 1, 2, and for CS it is icmem(2), holding 2. The 0 in rcmem(1) would spoil the
    // ranking if reading began one place too early.
    h1.cspos(2) = 2;
    h1.cspostsim(2) = 'n';
    tables::allrcm("d", 4, err);
    tables::allicm("d", 4, err);
    const float values[] = {0.0f, 3.0f, 1.0f, 2.0f};
    for (int k = 0; k < 4; ++k) tables::hsinc4().rcmem(k + 1) = values[k];
    tables::hsinc4().icmem(2) = 2;
    ASSERT_TRUE(err.blank()) << err.text();
    defineSet(1, "C");
    giveNames(1, {"c1", "c2", "c3"});
    defineSet(2, "UP", 'n', 'k', 3);
    defineSet(3, "CS", 'n', 'u', 9);
    auto up = setRecord(2, "UP", 3, 'n', ' ', 'R');
    up.iscomp = 'r';
    up.isin = 1;
    up.iein = 2;
    up.istem = services::padded("u", 6);
    auto cs = setRecord(3, "CS", 9, 'n', 'c', 'u');
    cs.szcn = 2;
    tables::testing::StatementFileBuilder b;
    b.add(up).add(cs);
    const int unit = openStatements(b, "hs.axs");
    std::int32_t setno = 0;
    sets::pqst("hs", unit, setno, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(setno, 2);
    EXPECT_EQ(namesOf(2), (Names{"c2", "c3", "c1"}));
    sets::pqst("hs", unit, setno, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(tables::hsinc5().ssz(3), 2);
    EXPECT_TRUE(access.calls.empty());
}

TEST_F(SetStatements, PostSimulationSetsMakeRoomOnlyWhenNew)
{
    // These flags describe the stage after the simulation, where a statement marked 'y' is due
    // although no preliminary pass is running.
    blocks::pqprei().inPreliminaryPass = 0;
    blocks::pqprei().layoutFixed = 1;
    blocks::pqpostsim1().postsimStatements = 1;
    defineSet(1, "A");
    giveNames(1, {"a1", "a2"});
    // New (size -1): room at the top.  Worked out before (its room after A):
    // the names go back into that room and no new room is made.
    struct Case {
        std::int32_t sizeOnEntry;
        std::int32_t eladOnEntry;
        std::int32_t topOnEntry;
    };
    for (const Case& c : {Case{-1, 0, 2}, Case{2, 3, 4}}) {
        defineSet(2, "PS", 'n', 'k', 2, 'y');
        // A reference to the shared table, not a copy, so the checks after run() see what the
        // statement stored.
        auto& t = tables::hsinc5();
        t.ssz(2) = c.sizeOnEntry;
        t.elad(2) = c.eladOnEntry;
        blocks::pqtpei().namesInUse = c.topOnEntry;
        auto r = setRecord(2, "PS", 2, 'n', ' ', '=');
        r.iscomp = '=';
        r.opset1 = 1;
        r.postsim = 'y';
        const ErrMsg err = run({r});
        ASSERT_TRUE(err.blank()) << err.text();
        // A fills positions 1 and 2, so PS starts at 3 in both cases. Its two names bring the top
        // to 4: in the first case it rises from 2, in the second it was 4 already and must not
        // grow.
        EXPECT_EQ(t.elad(2), 3) << c.sizeOnEntry;
        EXPECT_EQ(blocks::pqtpei().namesInUse, 4) << c.sizeOnEntry;
        EXPECT_EQ(namesOf(2), (Names{"a1", "a2"}));
    }
}

// With advanceByActualSize at 0, the top of the mapping store moves by the room of 3 although a
// single element passes. The results 0, 1, 0 over a, b, c leave b, with mapping 2. In the first
// test the top moved by the actual size instead.
TEST_F(SetStatements, ConditionSetAdvancesTheMappingTopByItsRoomWhenAsked)
{
    blocks::pqtpsi().advanceByActualSize = 0;
    defineSet(1, "BIG");
    giveNames(1, {"a", "b", "c"});
    defineSet(2, "C", 'n', 'k', 3);
    tables::hsinc5().ssz(2) = -1;
    defineSubset(1, 2, 1);
    ErrMsg err;
    tables::pqincp(3, tables::hsinc6().dssmp, "DSSMP", err);
    tables::hsinc5().ssmpst(1) = 1;
    tables::hsinc6().ssmp(1) = 0;
    tables::hsinc6().ssmp(2) = 1;
    tables::hsinc6().ssmp(3) = 0;
    auto r = setRecord(2, "C", 3, 'n', ' ', 'F');
    r.setcnd = 1;
    r.opset1 = 1;
    r.opset2 = 1;
    err = run({r});
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(namesOf(2), (Names{"b"}));
    EXPECT_EQ(mappingOf(1), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(blocks::pqtpsi().nssmp, 3);
}

TEST_F(SetStatements, DamagedOrMissingRecordsAreReadErrors)
{
    // What follows the type record: a body of three blanks, too short for a set record, or
    // nothing, so that the read meets the end of the file.
    struct Case {
        const char* what;
        std::vector<std::byte> body;
        bool withData;
        const char* message;
    };
    const Case cases[] = {
        {"short data record", {std::byte{' '}, std::byte{' '}, std::byte{' '}}, true, "E--READ ERROR"},
        {"no data record", {}, false, "E--END OF FILE DURING READ"},
    };
    for (const Case& c : cases) {
        tables::testing::StatementFileBuilder b;
        b.type("st");
        if (c.withData) b.raw(c.body);
        const int unit = openStatements(b, std::string(c.what) + ".axs");
        std::int32_t setno = 0;
        ErrMsg err;
        sets::pqst("pq", unit, setno, err);
        EXPECT_EQ(err.trimmed(), c.message) << c.what;
        // The trace must name the routine that was reading when the failure came.
        EXPECT_TRUE(terminalHas("PQRSTI")) << c.what;
    }
}

}  // namespace
