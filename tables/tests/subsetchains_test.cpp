/*
 * Runs the subset chain search on small hand-made subset lists and checks the chain, its depth and
 * the error text. The fixture's search method turns (small, big) pairs into the two parallel
 * arrays of a SubsetChainSearch, calls qbsmis and reads the chain back from the path array. The
 * last test calls qbsmns directly, to reach a level that qbsmis is not used to produce here.
 */
#include "tables/subsetchains.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;

class SubsetChainsTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    // Subsets given as (small, big) pairs, numbered from 1.
    struct Result {
        bool found = false;
        // Starts at -1 so that a real depth of 0, the answer when both sets are the same, can be
        // told from a depth that was not set.
        std::int32_t depth = -1;
        std::vector<std::int32_t> chain;
        ErrMsg err;
    };
    Result search(const std::vector<std::pair<int, int>>& subsets, int s, int b, int skip = 0,
                  std::vector<char> postsim = {}, std::int32_t pathSize = 10, std::int32_t offset = 2)
    {
        small_.clear();
        big_.clear();
        for (auto [x, y] : subsets) {
            small_.push_back(x);
            big_.push_back(y);
        }
        // The array is longer than the default pathSize of 10, and -7 is no subset number, so a
        // slot that was not written shows up in the chain.
        path_.assign(20, -7);
        tables::SubsetChainSearch q;
        q.numss = static_cast<std::int32_t>(subsets.size());
        q.ssltsn = small_;
        q.ssbgsn = big_;
        q.skipPostsim = skip;
        // Subset numbers start at 1, the vector at 0. The default vector is empty, so a test that
        // turns skipping on must give a flag for each subset.
        q.postsimFlag = [postsim](std::int32_t i, char& flag, ErrMsg&) { flag = postsim[static_cast<std::size_t>(i - 1)]; };
        q.path = path_;
        q.pathSize = pathSize;
        q.pathName = "MAXPATH";
        q.offset = offset;
        Result r;
        tables::qbsmis(s, b, q, r.found, r.depth, r.err);
        // The chain starts at index offset: with offset 2, level 1 is read from path_[2].
        if (r.found)
            for (int l = 1; l <= r.depth; ++l) r.chain.push_back(path_[static_cast<std::size_t>(offset + l - 1)]);
        return r;
    }
    std::vector<std::int32_t> small_, big_, path_;
};

TEST_F(SubsetChainsTest, ChainsFoundDepthFirst)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> subsets;
        int s, b;
        bool found;
        std::vector<std::int32_t> chain;
    };
    // In the third case set 1 leads by subset 2 to set 3, by subset 1 to set 4 and by subset 3 to
    // set 2, hence {2, 1, 3}. In the fourth, subset 1 is tried before the direct subset 3, so the
    // longer chain wins.
    const Case cases[] = {
        {"same set, no subsets", {}, 4, 4, true, {}},
        {"direct", {{1, 2}}, 1, 2, true, {1}},
        {"S in C, C in D, D in B", {{3, 4}, {1, 3}, {4, 2}}, 1, 2, true, {2, 1, 3}},
        {"first found, not shortest", {{1, 3}, {3, 2}, {1, 2}}, 1, 2, true, {1, 2}},
        {"cycle does not loop", {{3, 4}, {4, 3}, {1, 3}}, 1, 2, false, {}},
        {"big set 0 or S never used", {{1, 0}, {1, 1}, {3, 1}}, 1, 2, false, {}},
        {"no chain", {{2, 1}}, 1, 2, false, {}},
    };
    for (const Case& c : cases) {
        Result r = search(c.subsets, c.s, c.b);
        EXPECT_TRUE(r.err.blank()) << c.what;
        EXPECT_EQ(r.found, c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(r.depth, static_cast<std::int32_t>(c.chain.size())) << c.what;
            EXPECT_EQ(r.chain, c.chain) << c.what;
        }
    }
}

TEST_F(SubsetChainsTest, PostSimulationSubsetsSkippedWhenAsked)
{
    // Subset 2 is the only way from set 3 to set 2, so skipping it breaks the chain. With skipping
    // off, the same flags have no effect.
    Result on = search({{1, 3}, {3, 2}}, 1, 2, 1, {'n', 'y'});
    EXPECT_FALSE(on.found);
    Result off = search({{1, 3}, {3, 2}}, 1, 2, 0, {'n', 'y'});
    EXPECT_TRUE(off.found);
}

TEST_F(SubsetChainsTest, PathArrayTooSmallIsAParameterProblem)
{
    // With pathSize 4 and offset 2 there is room for two levels, but the only chain from set 1 to
    // set 2 needs three.
    Result r = search({{1, 3}, {3, 4}, {4, 2}}, 1, 2, 0, {}, 4, 2);
    EXPECT_EQ(r.err.trimmed(), "E-Parameter value problem");
    EXPECT_TRUE(terminalHas("MAXPATH"));
}

TEST_F(SubsetChainsTest, NegativeLevelRefused)
{
    std::vector<std::int32_t> small{1}, big{2}, path(4);
    tables::SubsetChainSearch q;
    q.numss = 1;
    q.ssltsn = small;
    q.ssbgsn = big;
    q.path = path;
    q.pathSize = 4;
    std::int32_t lev = -1;
    bool found = true;
    ErrMsg err;
    tables::qbsmns(1, lev, q, found, err);
    EXPECT_EQ(err.trimmed(), "E-CURLEV must not be negative");
    EXPECT_FALSE(terminalHas("A fatal error"));
}

}  // namespace
