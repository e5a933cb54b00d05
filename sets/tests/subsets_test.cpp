/*
 * Runs subset statements and checks the mapping each one leaves: for every element of the small
 * set, its position in the big set. Non-intertemporal mappings are entries in ssmp beginning at
 * ssmpst, while an intertemporal subset has a single offset in ssios. Most tests declare a subset
 * with defineSubset and then pass a header record and a data record to runOne. The due-rule test
 * reserves the room itself and calls sets::pqniss. Complements build on mappings made earlier, so
 * the order of the statements within a test matters.
 */
#include "sets/subsets.hpp"

#include <gtest/gtest.h>

#include "blocks/fstpas.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpsi.hpp"
#include "services/recfile.hpp"
#include "sets/tests/support/sets_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;
using sets::testing::Names;
using tables::SubsetRecord;

// Describes small set and big set both by number and by name. The names are given separately, so a
// test may pass a name that differs from the one in the tables.
SubsetRecord subsetRecord(std::int32_t ss, std::int32_t small, std::int32_t big, char sstp, const char* smallName,
                          const char* bigName, char postsim = 'n')
{
    SubsetRecord r;
    r.ssno = ss;
    r.smallSet = small;
    r.bigSet = big;
    r.sstp = sstp;
    r.smallName = services::padded(smallName, 12);
    r.bigName = services::padded(bigName, 12);
    r.postsim = postsim;
    return r;
}

// Makes the header that precedes the data record of an extra statement. It repeats the subset and
// small set numbers, which must agree with those in the data record.
tables::SubsetHeaderRecord header(std::int32_t ss, char settp, std::int32_t small, char kind)
{
    tables::SubsetHeaderRecord h;
    h.ssno = ss;
    h.settp = settp;
    h.smallSet = small;
    h.kind = kind;
    return h;
}

// Gives each test the same four sets. SOME is spelled "D", "b" against ALL's a to e, so a match
// has to ignore letter case and the order differs from ALL's.
class Subsets : public sets::testing::SetsFixture {
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so that one is called here, before sets are
        // defined on top of what it prepares.
        SetsFixture::SetUp();
        defineSet(1, "ALL");
        giveNames(1, {"a", "b", "c", "d", "e"});
        defineSet(2, "SOME");
        giveNames(2, {"D", "b"});
        defineSet(3, "REST", 'n', 'k');
        giveNames(3, {"a", "c", "e"});
        defineSet(4, "ONE");
        giveNames(4, {"b"});
    }
    // One extra subset statement: its header record and data record.
    template <class Record>
    ErrMsg runOne(const tables::SubsetHeaderRecord& h, const Record& r)
    {
        tables::testing::StatementFileBuilder b;
        b.type("ss").add(h).add(r).type("dn");
        // The counter gives each statement file of a test its own name, as several may be opened
        // one after another.
        const int unit = openStatements(b, "ss" + std::to_string(++files_) + ".exs");
        return runExtraStatements(unit);
    }
    int files_ = 0;
};

TEST_F(Subsets, EveryKindOfSubsetStatement)
{
    // By elements, letter case ignored: SOME in ALL.
    defineSubset(1, 2, 1);
    ErrMsg err = runOne(header(1, 'n', 2, 'e'), subsetRecord(1, 2, 1, 'e', "SOME", "ALL"));
    ASSERT_TRUE(err.blank()) << err.text();
    // The entries follow the small set's order: "D" is ALL's 4th element and "b" its 2nd, hence 4,
    // 2 and not 2, 4.
    EXPECT_EQ(mappingOf(1), (std::vector<std::int32_t>{4, 2}));
    EXPECT_TRUE(terminalHas(" 'SOME' as a subset of 'ALL'"));

    // By numbers from a header: REST in ALL as 1, 3, 5 (a 1 by 3 array).
    const std::string path = writeDataFile("nums.har", {}, {{"NUMS", 1, 3, {1, 3, 5}}});
    // Logical file 2 is the one that the record refers to through fileNo below.
    nameDataFile(2, path);
    defineSubset(2, 3, 1);
    auto byNumbers = subsetRecord(2, 3, 1, 'n', "REST", "ALL");
    byNumbers.fileNo = 2;
    byNumbers.header = "NUMS";
    err = runOne(header(2, 'n', 3, 'n'), byNumbers);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(mappingOf(2), (std::vector<std::int32_t>{1, 3, 5}));

    // Nothing to do here ("f"): room reserved, mapping untouched.
    defineSubset(3, 4, 1);
    err = runOne(header(3, 'n', 4, 'f'), subsetRecord(3, 4, 1, 'f', "ONE", "ALL"));
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(mappingOf(3), (std::vector<std::int32_t>{0}));

    // Complement: ALL without SOME, through the chain [1].
    defineSet(5, "NOTSOME", 'n', 'k');
    giveNames(5, {"a", "c", "e"});
    defineSubset(4, 5, 1);
    tables::ComplementRecord comp;
    comp.bigSet = 1;
    comp.outSet = 2;
    comp.nchain = 1;
    // Subset 1 maps SOME into ALL as 4, 2. Taking these positions out of 1 to 5 leaves 1, 3, 5. It
    // therefore has to be worked out before this statement runs.
    comp.chain = {1};
    comp.smallName = services::padded("NOTSOME", 12);
    comp.bigName = services::padded("ALL", 12);
    err = runOne(header(4, 'n', 5, 'C'), comp);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(mappingOf(4), (std::vector<std::int32_t>{1, 3, 5}));
    // The room of the four subsets in turn. The "f" statement counts too, since it reserves its
    // entry without filling it.
    EXPECT_EQ(blocks::pqtpsi().nssmp, 2 + 3 + 1 + 3);
}

// An intertemporal subset is described by the small set's first element number less the big set's.
// T starts at 1, so T2 gives 2 - 1 = 1, T0 gives -1 and T35 gives 3 - 1 = 2. The "Not a subset"
// rows still expect the offset to be stored, while the last two rows expect -9653 in its place.
TEST_F(Subsets, IntertemporalOffsets)
{
    defineSet(6, "T", 'i');
    giveNames(6, {"t[1]", "t[2]", "t[3]", "t[4]"});
    tables::hsinc5().stist(6) = 1;
    defineSet(7, "T2", 'i');
    giveNames(7, {"t[2]", "t[3]"});
    tables::hsinc5().stist(7) = 2;
    defineSet(8, "T0", 'i');
    giveNames(8, {"t[0]", "t[1]"});
    tables::hsinc5().stist(8) = 0;
    defineSet(9, "T35", 'i');
    giveNames(9, {"t[3]", "t[4]", "t[5]"});
    tables::hsinc5().stist(9) = 3;
    struct Case {
        std::int32_t small;
        char elst;
        const char* message;
        std::int32_t offset;
        const char* line;
    };
    const Case cases[] = {
        {7, '=', "", 1, ""},
        {7, 'i', "", 1, ""},
        {8, 'i', "E-Not a subset", -1, " The first element of 'S' is not in 'B'."},
        {9, 'i', "E-Not a subset", 2, " The last element of 'S' is not in 'B'."},
        {8, 'f', "E-Element not found", -9653, ""},
        {7, 'x', "E-Unexpected ELST:x", -9653, ""},
    };
    std::int32_t ss = 0;
    for (const Case& c : cases) {
        ++ss;
        clearOutput();
        defineSubset(ss, c.small, 6);
        tables::IntertemporalSubsetRecord r;
        r.ssno = ss;
        r.smallSet = c.small;
        r.bigSet = 6;
        r.elst = c.elst;
        r.smallName = services::padded("S", 12);
        r.bigName = services::padded("B", 12);
        r.postsim = 'n';
        // The kind letter goes into the header as well as the data record, so both agree even in
        // the rows with an unexpected letter.
        const ErrMsg err = runOne(header(ss, 'i', c.small, c.elst), r);
        EXPECT_EQ(err.trimmed(), c.message) << ss;
        EXPECT_EQ(tables::hsinc5().ssios(ss), c.offset) << ss;
        if (*c.line != 0) {
            EXPECT_TRUE(terminalHas(c.line)) << c.line;
        }
    }
}

// A missing element stops the run with a message naming it. A further note about quoted elements
// is expected for the set named "S@qx", but not for "PART" or "s@".
TEST_F(Subsets, ElementMissingFromTheBigSet)
{
    defineSet(5, "S@qx", 'n', 'k');
    giveNames(5, {"zz"});
    defineSet(6, "PART");
    giveNames(6, {"a", "zz"});
    defineSet(7, "s@", 'n', 'k');
    giveNames(7, {"zz"});
    struct Case {
        std::int32_t small;
        bool note;
    };
    std::int32_t ss = 0;
    for (const Case& c : {Case{5, true}, Case{6, false}, Case{7, false}}) {
        clearOutput();
        defineSubset(++ss, c.small, 1);
        const ErrMsg err =
            runOne(header(ss, 'n', c.small, 'e'), subsetRecord(ss, c.small, 1, 'e', "x", "ALL"));
        EXPECT_EQ(err.trimmed(), "E-Subset declaration not satisfied");
        EXPECT_TRUE(terminalHas(" Must stop because set '"));
        EXPECT_TRUE(terminalHas("   element 'zz' of set '"));
        EXPECT_TRUE(terminalHas("    an element of set 'ALL'."));
        EXPECT_EQ(terminalHas("introduced by QUENDIL to handle the quoted element"), c.note);
        EXPECT_FALSE(terminalHas("A fatal error"));
    }
    // The entries before the missing element stay.
    EXPECT_EQ(tables::hsinc6().ssmp(tables::hsinc5().ssmpst(2)), 1);
}

TEST_F(Subsets, ElementNumbersChecked)
{
    // The shape and contents of the header array, and the outcome. REST has three elements, so one
    // row or one column of three distinct numbers from 1 to 5 is wanted, in any order.
    struct Case {
        const char* what;
        std::int32_t rows, cols;
        std::vector<std::int32_t> values;
        const char* message;
        const char* line;
    };
    // "no room" brings 6 values for 3 places and fails while reading, before its shape is looked
    // at. "above" uses 6 because ALL has 5 elements.
    const Case cases[] = {
        {"column", 3, 1, {5, 1, 2}, "", ""},
        {"matrix", 2, 2, {1, 2, 3, 4}, "E-Matrix found when vector expected", "found a matrix of size 2 by 2."},
        {"no room", 2, 3, {1, 2, 3, 4, 5, 1}, "E-INSUFFICIENT MEMORY TO READ DATA", ""},
        {"too short", 2, 1, {1, 2}, "E-Size mismatch", "expected 3 integers but found 2."},
        {"zero", 3, 1, {1, 0, 2}, "E-Value out of range", "but one is equal to 0."},
        {"above", 1, 3, {1, 6, 2}, "E-Value out of range", "but one is equal to 6."},
        {"repeat", 1, 3, {4, 2, 4}, "E-Values not distinct", "found two equal to 4."},
        {"repeat later", 3, 1, {5, 2, 2}, "E-Values not distinct", "found two equal to 2."},
        // Neither one row nor one column, although its larger side is the
        // count: still a matrix, not a vector of the wrong length.
        {"no rows", 0, 3, {}, "E-Matrix found when vector expected", "found a matrix of size 0 by 3."},
    };
    defineSet(7, "FOUR");
    giveNames(7, {"a", "b", "c", "d"});
    std::int32_t ss = 0;
    for (const Case& c : cases) {
        clearOutput();
        ++ss;
        // A matrix within the room: a small set of four.
        const std::int32_t small = std::string(c.what) == "matrix" ? 7 : 3;
        const std::string path =
            writeDataFile("n" + std::to_string(ss) + ".har", {}, {{"NUMS", c.rows, c.cols, c.values}});
        // Files 1 and 2 in turn, so that every case attaches its own file.
        const std::int32_t file = 1 + ss % 2;
        nameDataFile(file, path);
        defineSubset(ss, small, 1);
        auto r = subsetRecord(ss, small, 1, 'n', "REST", "ALL");
        r.fileNo = file;
        r.header = "NUMS";
        const ErrMsg err = runOne(header(ss, 'n', small, 'n'), r);
        EXPECT_EQ(err.trimmed(), c.message) << c.what;
        if (*c.line != 0) {
            EXPECT_TRUE(terminalHas(c.line)) << c.what;
        }
    }
}

TEST_F(Subsets, FileSwitchFailureTracesTheSubsetRoutines)
{
    // Logical file 1 has no actual name: the user's to mend, said with the
    // file's logical name, and traced through the subset routines only,
    // never through the set statement's.
    tables::hsinc5().rdfsno = 1;
    // Just the logical name is filled in, as nameDataFile is not called for this file.
    tables::hsinc5().fllnam(1) = services::padded("XNA", 20);
    defineSubset(1, 3, 1);
    auto r = subsetRecord(1, 3, 1, 'n', "REST", "ALL");
    r.fileNo = 1;
    r.header = "NUMS";
    const ErrMsg err = runOne(header(1, 'n', 3, 'n'), r);
    EXPECT_EQ(err.trimmed(), "E-No actual name for logical file XNA");
    EXPECT_TRUE(terminalHas("No actual file name has been given for logical file 'XNA',")) << terminalText();
    EXPECT_FALSE(terminalHas("A fatal error")) << terminalText();
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: PQSSEN)"));
    EXPECT_FALSE(terminalHas("(ERROR RETURN FROM ROUTINE: PQST)"));
}

TEST_F(Subsets, DueRulesAndPostSimulationSubsets)
{
    // The pass flags and whether the subset is due. In these rows an 'n' subset is due in the
    // preliminary pass when the program has one, and otherwise on the first pass. A 'y' subset is
    // due when postsimNow is 1, and the 'x' row is not due even with every flag set.
    struct Case {
        char postsim;
        int hasPrelim, prelim, first, postsimNow;
        bool due;
    };
    const Case cases[] = {
        {'n', 1, 1, 0, 0, true}, {'n', 1, 0, 1, 0, false}, {'n', 0, 0, 1, 0, true}, {'n', 0, 0, 0, 0, false},
        {'y', 1, 1, 0, 0, false}, {'y', 0, 0, 0, 1, true}, {'x', 1, 1, 1, 1, false},
    };
    std::int32_t ss = 0;
    for (const Case& c : cases) {
        ++ss;
        blocks::pqprei().hasPreliminaryPass = c.hasPrelim;
        blocks::pqprei().inPreliminaryPass = c.prelim;
        blocks::fstpas().firstPass = c.first;
        blocks::pqpostsim1().postsimStatements = c.postsimNow;
        defineSubset(ss, 2, 1, c.postsim);
        // The room is reserved by hand: the main program reserves it only in
        // a preliminary or post-simulation pass.
        ErrMsg err;
        sets::reserveSubsetRoom(ss, 2, err);
        tables::testing::StatementFileBuilder b;
        // No header record here: pqniss takes the type record followed directly by the data
        // record.
        b.type("ss").add(subsetRecord(ss, 2, 1, 'e', "SOME", "ALL", c.postsim)).type("dn");
        const int unit = openStatements(b, "due" + std::to_string(ss) + ".axs");
        sets::pqniss("pq", unit, ss, err);
        EXPECT_TRUE(err.blank()) << err.text();
        // Compares two truth values: the mapping must be 4, 2 exactly when the statement was due.
        EXPECT_EQ(mappingOf(ss) == (std::vector<std::int32_t>{4, 2}), c.due) << ss;
        EXPECT_EQ(nextType(unit), "dn");
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
    }
}

// The number of elements left over has to equal the small set's size before any entry is stored,
// so a failed statement leaves its reserved room at zero.
TEST_F(Subsets, ComplementCountCheckedBeforeWriting)
{
    // NOTSOME claims 2 elements but ALL without SOME has 3.
    defineSet(5, "NOTSOME", 'n', 'k');
    giveNames(5, {"a", "c"});
    defineSubset(1, 2, 1);
    ErrMsg err = runOne(header(1, 'n', 2, 'e'), subsetRecord(1, 2, 1, 'e', "SOME", "ALL"));
    ASSERT_TRUE(err.blank());
    defineSubset(2, 5, 1);
    tables::ComplementRecord comp;
    comp.bigSet = 1;
    comp.outSet = 2;
    comp.nchain = 1;
    comp.chain = {1};
    // Where the reserved room should end. SOME took entries 1 and 2, so the two for NOTSOME are 3
    // and 4, and ssmpst(2) + 1 must be 4.
    const std::int32_t after = blocks::pqtpsi().nssmp + 2;
    err = runOne(header(2, 'n', 5, 'C'), comp);
    EXPECT_EQ(err.trimmed(), "E--TYPE: 1  POSITION: 100");
    EXPECT_EQ(tables::hsinc5().ssmpst(2) + 1, after - 1 + 1);
    EXPECT_EQ(tables::hsinc6().ssmp(tables::hsinc5().ssmpst(2)), 0);   // nothing written

    // A chain through a subset without a mapping is refused.
    comp.chain = {7};
    defineSubset(3, 3, 1);
    err = runOne(header(3, 'n', 3, 'C'), comp);
    EXPECT_EQ(err.trimmed(), "E-Chain subset has no mapping");
}

// With no chain, the set to leave out is matched to the big set by position. FIRST2 has two
// elements, so positions 1 and 2 of ALL go and 3, 4, 5 remain.
TEST_F(Subsets, ComplementWithAnEmptyChain)
{
    // X's k-th element is Y's k-th: ALL without its first two elements.
    defineSet(5, "FIRST2", 'n', 'k');
    giveNames(5, {"a", "b"});
    defineSet(6, "LAST3", 'n', 'k');
    giveNames(6, {"c", "d", "e"});
    defineSubset(1, 6, 1);
    tables::ComplementRecord comp;
    comp.bigSet = 1;
    comp.outSet = 5;
    comp.nchain = 0;
    const ErrMsg err = runOne(header(1, 'n', 6, 'C'), comp);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(mappingOf(1), (std::vector<std::int32_t>{3, 4, 5}));
}

}  // namespace
