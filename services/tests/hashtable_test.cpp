#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "services/core/context.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/memory.hpp"
#include "services/hashtable.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

// Terminal output on and the build's compiler code known, as in a run.
class HashTable : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        zvslog(0, 0, "n", err);
        zvscmp(err);
        ASSERT_TRUE(err.blank()) << err.trimmed();
    }

    // Searches for name and, when it is new, stores its position as zvcda does.
    int insert(std::string_view name, const std::vector<std::string>& names, std::int64_t pos,
               std::int64_t& probes, ErrMsg& err)
    {
        DupNameHash& h = dupNameHash();
        std::int64_t result = 0;
        int status = -1;
        zvhashpr(name, names, static_cast<std::int64_t>(names.size()), 0, h.hashtable, h.lenhashtable,
                 result, status, probes, err);
        if (!err.isError() && status == 0) h.hashtable.flat(result) = static_cast<std::int32_t>(pos);
        return status;
    }
};

TEST_F(HashTable, ElfHashKnownValues)
{
    // Values worked out by hand and by a separate implementation: the
    // characters are taken from the last significant one back to the first,
    // and the long names fold their top nibble back in.
    struct Case {
        const char* key;
        std::uint32_t hash;
    };
    const Case cases[] = {
        {"A", 65u},
        {"AB", 1121u},                       // (66 * 16) + 65
        {"ab", 1665u},                       // (98 * 16) + 97
        {"ab   ", 1665u},                    // trailing blanks take no part
        {"", 32u},                           // an all-blank key is one blank
        {"    ", 32u},
        {"ABCDEFGHIJ", 195914401u},
        {"COMMODITY_PRICE_INDEX", 183061331u},
    };
    for (const Case& c : cases) EXPECT_EQ(elfHash(c.key), c.hash) << '"' << c.key << '"';
    EXPECT_EQ(elfHash("\xff\xff\xff\xff\xff\xff\xff\xff\xff") & 0xF0000000u, 0u);

    // Reduced to a slot: (h mod n) + 1.
    ErrMsg err;
    std::int64_t h = 0;
    zvelfhsh("A", 10, h, err);
    EXPECT_EQ(h, 6);
    zvelfhsh("   ", 7, h, err);
    EXPECT_EQ(h, 32 % 7 + 1);
    zvelfhsh("ab", 1000, h, err);
    EXPECT_EQ(h, 666);
    EXPECT_TRUE(err.blank());
}

TEST_F(HashTable, FullTableOfOneSlotCountsNoProbe)
{
    const std::vector<std::string> names = {"X", "Y"};
    ErrMsg err;
    allhst("p", 1, err);
    std::int64_t probes = 0;
    ASSERT_EQ(insert("X", names, 1, probes, err), 0);
    DupNameHash& h = dupNameHash();
    std::int64_t result = 0;
    int status = -1;
    zvhashpr("Y", names, 2, 0, h.hashtable, h.lenhashtable, result, status, probes, err);
    EXPECT_EQ(err.trimmed(), "E-Hash table full");
    EXPECT_EQ(probes, 0);
}

TEST_F(HashTable, EnlargingWithoutATableIsADeallocationFailure)
{
    ErrMsg err;
    allhst("d", 4, err);
    EXPECT_EQ(err.trimmed(), "E-Trying to deallocate something not allocated");
    EXPECT_FALSE(dupNameHash().hashtable.allocated());
}

TEST_F(HashTable, CreateAndFree)
{
    ErrMsg err;
    allhst("p", 7, err);
    ASSERT_TRUE(err.blank());
    DupNameHash& h = dupNameHash();
    EXPECT_EQ(h.lenhashtable, 7);
    ASSERT_EQ(h.hashtable.size(), 7);
    for (std::int64_t i = 1; i <= 7; ++i) EXPECT_EQ(h.hashtable.flat(i), -1);

    // "d" starts again at the new size.
    h.hashtable.flat(3) = 2;
    allhst("d", 4, err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(h.lenhashtable, 4);
    for (std::int64_t i = 1; i <= 4; ++i) EXPECT_EQ(h.hashtable.flat(i), -1);

    dallhst(err);
    EXPECT_FALSE(h.hashtable.allocated());
    dallhst(err);   // nothing to free: nothing happens
    EXPECT_TRUE(err.blank());

    allhst("p", 0, err);   // at least one slot
    EXPECT_EQ(h.lenhashtable, 1);
    dallhst(err);
}

TEST_F(HashTable, CreateErrors)
{
    ErrMsg err;
    allhst("x", 5, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ACTION");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    EXPECT_FALSE(dupNameHash().hashtable.allocated());

    // Creating the table twice.
    err.clear();
    allhst("p", 5, err);
    ASSERT_TRUE(err.blank());
    allhst("p", 5, err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("ALLHST"));
    EXPECT_EQ(dupNameHash().lenhashtable, 5);

    // No memory.
    dallhst(err);
    err.clear();
    {
        FailAllocations fail(1);
        allhst("p", 5, err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_FALSE(dupNameHash().hashtable.allocated());
}

TEST_F(HashTable, EveryAllocationFailureIsReported)
{
    const auto made = testing::sweepAllocationFailures([this] { startRun(); }, [] {
        ErrMsg err;
        allhst("p", 5, err);
        if (err.isError()) {
            EXPECT_FALSE(dupNameHash().hashtable.allocated());
        }
        return err;
    });
    EXPECT_EQ(made, 1);
}

TEST_F(HashTable, FindsNamesAndProbesOnCollision)
{
    // With two slots, "A" (65) and "C" (67) both start at slot 2; "C" moves on,
    // wrapping round to slot 1.
    const std::vector<std::string> names = {"A", "C", "A  "};
    ErrMsg err;
    allhst("p", 2, err);
    std::int64_t probes = 0;
    EXPECT_EQ(insert("A", names, 1, probes, err), 0);
    EXPECT_EQ(dupNameHash().hashtable.flat(2), 1);
    EXPECT_EQ(probes, 0);
    EXPECT_EQ(insert("C", names, 2, probes, err), 0);
    EXPECT_EQ(dupNameHash().hashtable.flat(1), 2);
    EXPECT_EQ(probes, 1);

    std::int64_t result = 0;
    int status = -1;
    DupNameHash& h = dupNameHash();
    zvhashpr("C ", names, 3, 0, h.hashtable, h.lenhashtable, result, status, probes, err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(probes, 2);
    zvhashpr(names[2], names, 3, 0, h.hashtable, h.lenhashtable, result, status, probes, err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(probes, 2);

    // Case matters without the flag: "a" is not there, and the table is full.
    zvhashpr("a", names, 3, 0, h.hashtable, h.lenhashtable, result, status, probes, err);
    EXPECT_EQ(err.trimmed(), "E-Hash table full");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);

    // With the flag, "a" hashes as "A" and is found.
    err.clear();
    zvhashpr("a", names, 3, 1, h.hashtable, h.lenhashtable, result, status, probes, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(status, 1);
    EXPECT_EQ(result, 1);
}

TEST_F(HashTable, RefusesBrokenTables)
{
    const std::vector<std::string> names = {"A", "B"};
    DupNameHash& h = dupNameHash();
    std::int64_t result = 0, probes = 0;
    int status = 0;

    ErrMsg err;
    allhst("p", 3, err);
    for (std::int64_t i = 1; i <= 3; ++i) h.hashtable.flat(i) = 9;   // positions outside the names
    zvhashpr("A", names, 2, 0, h.hashtable, h.lenhashtable, result, status, probes, err);
    EXPECT_EQ(err.trimmed(), "E-Q out of range");

    // A position beyond what the caller's list holds is refused even when
    // the stated count claims more names.
    err.clear();
    h.hashtable.fill(3);
    zvhashpr("A", names, 5, 0, h.hashtable, h.lenhashtable, result, status, probes, err);
    EXPECT_EQ(err.trimmed(), "E-Q out of range");

    err.clear();
    zvhashpr("A", names, 2, 0, h.hashtable, 0, result, status, probes, err);
    EXPECT_EQ(err.trimmed(), "E-Inx out of range");

    // A stated length beyond the table itself.
    err.clear();
    zvhashpr("A", names, 2, 0, h.hashtable, 50, result, status, probes, err);
    EXPECT_EQ(err.trimmed(), "E-Inx out of range");
}

TEST_F(HashTable, ManyNamesAllFound)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 3000; ++i) names.push_back("ELEMENT" + std::to_string(i) + "    ");
    ErrMsg err;
    allhst("p", 3 * 3000, err);
    std::int64_t probes = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(insert(names[i], names, static_cast<std::int64_t>(i + 1), probes, err), 0);
    DupNameHash& h = dupNameHash();
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::int64_t result = 0;
        int status = 0;
        zvhashpr("ELEMENT" + std::to_string(i + 1), names, 3000, 0, h.hashtable, h.lenhashtable,
                 result, status, probes, err);
        ASSERT_EQ(status, 1);
        ASSERT_EQ(result, static_cast<std::int64_t>(i + 1));
    }
    EXPECT_TRUE(err.blank());
}

}  // namespace
}  // namespace services
