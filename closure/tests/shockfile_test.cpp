// The shock work file and the subtotals file: written and read back through
// their one layout, the value groups split at the record limit with "SHCI"
// last, and the read-backs that refuse a file disagreeing with the run.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/shockfile.hpp"
#include "closure/subtotals.hpp"
#include "harray/install.hpp"
#include "harray/recordread.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using V = std::vector<std::int32_t>;
using F = std::vector<float>;

class ShockFile : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        harray::install();
        enterTempDir();
        unit = attachFile(tempPath("run.swk"), services::FileStatus::New, services::FileAction::ReadWrite,
                          services::FileForm::Unformatted);
        ASSERT_NE(unit, 0);
    }
    // Three variables of 2, 3 and 1 components: the first exogenous, the
    // second partly (1 and 3), the third endogenous; b's third component
    // and a shocked.
    void write(const F& values)
    {
        shock = values;
        ShockFileContent c;
        c.variables = 3;
        c.shock = shock;
        c.total = static_cast<std::int32_t>(values.size());
        c.exogenous = {exo, 2, exList};
        c.endogenous = {endo, 1, endList};
        c.shocked = {shocked, 1, shList};
        ErrMsg err;
        writeShockFile(unit, c, err);
        ASSERT_OK(err);
    }
    // The value records after `tag`: (K, N, M) of each.
    std::vector<V> groupAfter(std::string_view tag)
    {
        ErrMsg err;
        services::zvrew(unit, err);
        harray::InRecord rec;
        constexpr services::RoutineTrace trace{"TEST"};
        std::vector<V> out;
        bool found = false;
        while (harray::readNextRecord(unit, rec, trace, err)) {
            const std::string label = rec.text(4);
            if (!found) {
                found = label == tag && rec.left() == 0;
                continue;
            }
            const std::int32_t k = rec.i32(), n = rec.i32(), m = rec.i32();
            out.push_back({k, n, m, static_cast<std::int32_t>(rec.left() / 4)});
            if (k == 1) break;
        }
        EXPECT_OK(err);
        return out;
    }

    int unit = 0;
    F shock;
    V exo{2, 2, 0}, exList{1, 3}, endo{0, 1, 1}, endList{2};
    V shocked{2, 1, 0}, shList{3};
};

TEST_F(ShockFile, ValueGroupsSplitAtTheRecordLimitWithTheCopyLast)
{
    struct Case {
        std::size_t values;
        std::vector<V> records;   // K, N, M, values in the record
    };
    const Case cases[] = {
        {0, {{1, 0, 0, 0}}},
        {7996, {{1, 7996, 7996, 7996}}},
        {7997, {{2, 7997, 7996, 7996}, {1, 7997, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        unit = attachFile(tempPath("v" + std::to_string(c.values) + ".swk"), services::FileStatus::New,
                          services::FileAction::ReadWrite, services::FileForm::Unformatted);
        ASSERT_NE(unit, 0);
        F values(c.values);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.5f + static_cast<float>(i);
        write(values);
        EXPECT_EQ(groupAfter("SHOC"), c.records);
        EXPECT_EQ(groupAfter("SHCI"), c.records);
        // Both groups read back whole, into a room that holds them exactly.
        for (std::string_view h : {kTotalShocksHeader, kCopiedShocksHeader}) {
            F back(std::max<std::size_t>(1, c.values), -1.0f);
            ErrMsg err;
            readShockValues(unit, h, back, static_cast<std::int32_t>(c.values), services::RoutineTrace{"TEST"}, err);
            ASSERT_OK(err);
            if (c.values > 0) {
                EXPECT_EQ(back, values);
            }
        }
    }
}

TEST_F(ShockFile, ListsReadBackAndTheCopyIsRewritten)
{
    write({5.0f, 6.0f, 7.0f});
    const V ncp{2, 3, 1};
    const std::pair<std::string_view, std::pair<V, V>> lists[] = {
        {kExogenousListHeader, {exo, exList}},
        {kEndogenousListHeader, {endo, endList}},
        {kShockedListHeader, {shocked, shList}},
    };
    for (const auto& [header, expected] : lists) {
        V counts(3, -1), list(4, -1);
        std::int32_t length = -1;
        ErrMsg err;
        readShockList(unit, header, 3, ncp, counts, length, list, services::RoutineTrace{"TEST"}, err);
        ASSERT_OK(err) << header;
        EXPECT_EQ(counts, expected.first) << header;
        EXPECT_EQ(V(list.begin(), list.begin() + length), expected.second) << header;
    }
    // The complementarity run rewrites the values after "SHCI" only.
    const F next{1.0f, 2.0f, 3.0f};
    ErrMsg err;
    rewriteCopiedShocks(unit, next, 3, err);
    ASSERT_OK(err);
    F back(3);
    readShockValues(unit, kCopiedShocksHeader, back, 3, services::RoutineTrace{"TEST"}, err);
    ASSERT_OK(err);
    EXPECT_EQ(back, next);
    readShockValues(unit, kTotalShocksHeader, back, 3, services::RoutineTrace{"TEST"}, err);
    ASSERT_OK(err);
    EXPECT_EQ(back, (F{5.0f, 6.0f, 7.0f}));
}

TEST_F(ShockFile, ShocksReadMustBeTheRunsNumber)
{
    // A file that disagrees with TSHOCK would put shocks on other columns.
    write({5.0f, 6.0f, 7.0f});
    F back(10);
    ErrMsg err;
    readShockValues(unit, kTotalShocksHeader, back, 2, services::RoutineTrace{"TEST"}, err);
    EXPECT_EQ(err.trimmed(), "E-Shocks read differ from TSHOCK");
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
    // And a room too small for the file is the size parameter's report.
    F small(2);
    err.clear();
    readShockValues(unit, kTotalShocksHeader, small, 3, services::RoutineTrace{"TEST"}, err);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("MMSHK"));
}

TEST_F(ShockFile, SubtotalsReadBackInOrder)
{
    ErrMsg err;
    int sbt = attachFile(tempPath("run.sbt"), services::FileStatus::New, services::FileAction::ReadWrite,
                         services::FileForm::Unformatted);
    ASSERT_NE(sbt, 0);
    const V c1{2, 0, 0}, c2{0, 1, 1}, l2{3};
    writeSubtotal(sbt, 1, "all of a", 3, {c1, 0, {}}, err);
    writeSubtotal(sbt, 2, "b 3 and c", 3, {c2, 1, l2}, err);
    ASSERT_OK(err);
    services::zvrew(sbt, err);
    V counts(3, -1), list(4, -1);
    SubtotalRead r;
    r.counts = counts;
    r.list = list;
    readSubtotal(sbt, 1, 3, r, services::RoutineTrace{"TEST"}, err);
    ASSERT_OK(err);
    EXPECT_EQ(counts, c1);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(services::trimmedView(r.description), "all of a");
    readSubtotal(sbt, 2, 3, r, services::RoutineTrace{"TEST"}, err);
    ASSERT_OK(err);
    EXPECT_EQ(counts, c2);
    EXPECT_EQ(V(list.begin(), list.begin() + r.length), l2);
    EXPECT_EQ(r.description.size(), kSubtotalDescriptionLength);

    // Read out of order, or with another number of variables: consistency
    // errors, never a list taken for another subtotal.
    services::zvrew(sbt, err);
    readSubtotal(sbt, 2, 3, r, services::RoutineTrace{"TEST"}, err);
    EXPECT_TRUE(err.startsWith("E--TYPE: 2  POSITION: 310")) << err.text();
    err.clear();
    services::zvrew(sbt, err);
    readSubtotal(sbt, 1, 2, r, services::RoutineTrace{"TEST"}, err);
    EXPECT_TRUE(err.isError());
}

}  // namespace
}  // namespace closure
