#include "sets/extrastatements.hpp"

#include <gtest/gtest.h>

#include "sets/subsets.hpp"
#include "sets/tests/support/sets_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;

class ExtraStatements : public sets::testing::SetsFixture {
protected:
    struct Outcome {
        ErrMsg err;
        std::string done = "  ";
        std::int32_t number = -1;
        std::string next;
    };
    // pqdeac on a file holding one statement's data records and then "dn",
    // as the main program hands it over after reading the type record.
    template <class... Records>
    Outcome deac(std::string_view caller, std::string_view actp, sets::ExtraStatementSettings settings,
                 const Records&... records)
    {
        tables::testing::StatementFileBuilder b;
        (b.add(records), ...);
        b.type("dn");
        const int unit = openStatements(b, "x" + std::to_string(++files_) + ".exs");
        Outcome o;
        sets::pqdeac(caller, unit, actp, settings, o.done, o.number, o.err);
        if (!o.err.isError()) o.next = nextType(unit);
        return o;
    }
    int files_ = 0;
};

TEST_F(ExtraStatements, ActionsAndTheirResults)
{
    defineSet(1, "S", 'n', 'u', 3);
    tables::hsinc5().ssz(1) = -1;
    tables::SetRecord set;
    set.n1 = 1;
    set.name = services::padded("S", 12);
    set.szub0 = 3;
    set.type = 'n';
    set.szst = 'f';
    set.elst = 'u';
    set.postsim = 'n';
    Outcome o = deac("hs", "st", {}, set);
    ASSERT_TRUE(o.err.blank()) << o.err.text();
    EXPECT_EQ(o.done, "st");
    EXPECT_EQ(o.number, 1);
    EXPECT_EQ(tables::hsinc5().ssz(1), 3);
    EXPECT_EQ(o.next, "dn");

    o = deac("hs", "3t", {});
    ASSERT_TRUE(o.err.blank()) << o.err.text();
    EXPECT_EQ(o.done, "??");
    EXPECT_EQ(o.next, "dn");
    ASSERT_FALSE(access.calls.empty());
    EXPECT_EQ(access.calls.back().routine, "pqscrs");

    defineSet(2, "ALL");
    giveNames(2, {"a", "b"});
    defineSet(3, "B");
    giveNames(3, {"b"});
    defineSubset(1, 3, 2);
    ErrMsg err;
    sets::reserveSubsetRoom(1, 3, err);
    tables::SubsetHeaderRecord h;
    h.ssno = 1;
    h.settp = 'n';
    h.smallSet = 3;
    h.kind = 'e';
    tables::SubsetRecord r;
    r.ssno = 1;
    r.smallSet = 3;
    r.bigSet = 2;
    r.sstp = 'e';
    r.postsim = 'n';
    o = deac("pq", "ss", {}, h, r);
    ASSERT_TRUE(o.err.blank()) << o.err.text();
    EXPECT_EQ(o.done, "ss");
    EXPECT_EQ(o.number, 1);
    EXPECT_EQ(mappingOf(1), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(o.next, "dn");
}

TEST_F(ExtraStatements, Refusals)
{
    struct Case {
        std::string_view caller;
        std::string_view actp;
        bool lowMemory;
        const char* message;
    };
    const Case cases[] = {
        {"pq", "st", false, "E-CALLER=pq. Unexpected ACTP:st"},
        {"pq", "3t", false, "E-CALLER=pq. Unexpected ACTP:3t"},
        {"hs", "xx", false, "E-Unexpected ACTP"},
        {"pq", "ss", true, "E-Cannot work when LOWMEM is true"},
    };
    for (const Case& c : cases) {
        sets::ExtraStatementSettings s;
        s.lowMemory = c.lowMemory;
        const Outcome o = deac(c.caller, c.actp, s);
        EXPECT_EQ(o.err.trimmed(), c.message);
        EXPECT_TRUE(terminalHas("A fatal error has occurred"));
    }
    tables::SubsetHeaderRecord h;
    h.ssno = 1;
    h.settp = 'x';
    const Outcome o = deac("pq", "ss", {}, h);
    EXPECT_EQ(o.err.trimmed(), "E-Unexpected SETTP");
}

}  // namespace
