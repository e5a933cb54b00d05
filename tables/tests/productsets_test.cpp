/*
 * Checks how pqelpr joins the element names of two sets into names of at most 12 characters, and
 * how pqstrnk orders names by value. The names live either in a vector, when the unit number is 0,
 * or in numbered records of a file opened on that unit. In both stores positions start at 1, and
 * the results go into room behind the inputs. A repeated product name is reported through done and
 * repeat, not through the error message.
 */
#include "tables/productsets.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "services/core/text.hpp"
#include "services/fileopen.hpp"
#include "services/units.hpp"
#include "tables/directrecords.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;
using Names = std::vector<std::string>;

class ProductSets : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    // The product of two sets held in a store of their names followed by
    // room for the product.
    Names product(const std::string& name1, const Names& a, const std::string& name2, const Names& b, int& done,
                  tables::ProductRepeat& repeat)
    {
        // For two sets of 2 the store holds the first set at 1 and 2, the second at 3 and 4, and
        // the product at 5 to 8. The names are padded to 12 so that each entry has the full width.
        std::vector<std::string> stel;
        for (const auto& s : a) stel.push_back(services::padded(s, 12));
        for (const auto& s : b) stel.push_back(services::padded(s, 12));
        const auto start = static_cast<std::int64_t>(stel.size()) + 1;
        stel.resize(stel.size() + a.size() * b.size(), std::string(12, ' '));
        ErrMsg err;
        tables::pqelpr(0, stel, services::padded(name1, 12), services::padded(name2, 12), "PROD        ", 1,
                       static_cast<std::int64_t>(a.size()) + 1, start, static_cast<std::int32_t>(a.size()),
                       static_cast<std::int32_t>(b.size()), done, repeat, err);
        EXPECT_TRUE(err.blank()) << err.text();
        Names out;
        for (std::size_t k = static_cast<std::size_t>(start - 1); k < stel.size(); ++k)
            out.push_back(services::trimmed(stel[k]));
        return out;
    }
};

// The two parts and the underscore share 12 characters. With usa, 3 + 1 leaves 8 for the second
// part, so manufactures becomes C2manufa: the set's first letter, the element number and 6
// letters. food gets its prefix too, although it would fit. The first set varies fastest in the
// result.
TEST_F(ProductSets, NamesShortenedAsTheirLengthsRequire)
{
    struct Case {
        const char* what;
        std::string set1;
        Names a;
        std::string set2;
        Names b;
        Names expected;
    };
    const Case cases[] = {
        {"second shortened", "REG", {"usa", "eu"}, "COM", {"food", "manufactures"},
         {"usa_C1food", "eu_C1food", "usa_C2manufa", "eu_C2manufa"}},
        {"5 and 6 fit unshortened", "R", {"abcde"}, "C", {"fghijk"}, {"abcde_fghijk"}},
        {"first shortened", "REG", {"australasia"}, "COM", {"x", "y"}, {"R1australa_x", "R1australa_y"}},
        {"both shortened", "REG", {"australasia"}, "COM", {"manufactures"}, {"R1aust_C1man"}},
        {"prefix kept once", "REG", {"us"}, "com", {"C1x", "c2yyyyyyyyyy"}, {"us_C1x", "us_C2yyyyyyy"}},
    };
    for (const Case& c : cases) {
        int done = 0;
        tables::ProductRepeat repeat;
        EXPECT_EQ(product(c.set1, c.a, c.set2, c.b, done, repeat), c.expected) << c.what;
        EXPECT_EQ(done, 1) << c.what;
    }
}

// x_z and X_z count as the same name because case is ignored. done starts at 1 so that its change
// to 0 can be seen.
TEST_F(ProductSets, RepeatedNameGivesThePairOfTheLaterOne)
{
    int done = 1;
    tables::ProductRepeat repeat;
    const Names out = product("A", {"x", "X", "y"}, "B", {"z"}, done, repeat);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(services::trimmed(repeat.name1), "X");
    EXPECT_EQ(services::trimmed(repeat.name2), "z");
    EXPECT_EQ(repeat.i, 2);
    EXPECT_EQ(repeat.j, 1);
    EXPECT_EQ(out, (Names{"x_z", "X_z", "y_z"}));   // every name still stored
}

// The second argument picks the direction: 0 puts the smallest value first, 1 the largest. Names
// are read from position 1 and the ranked ones written from position 4.
TEST_F(ProductSets, RankingBothWaysAndEmpty)
{
    std::vector<std::string> stel{"c1", "c2", "c3", "", "", ""};
    const std::vector<float> values{3.0f, 1.0f, 2.0f};
    ErrMsg err;
    tables::pqstrnk(3, 0, 1, 4, stel, values, err);
    EXPECT_EQ((Names{stel[3], stel[4], stel[5]}), (Names{"c2", "c3", "c1"}));
    tables::pqstrnk(3, 1, 1, 4, stel, values, err);
    EXPECT_EQ((Names{stel[3], stel[4], stel[5]}), (Names{"c1", "c3", "c2"}));
    tables::pqstrnk(0, 1, 1, 4, stel, {}, err);
    EXPECT_TRUE(err.blank());
}

TEST_F(ProductSets, NamesInTheElementsFile)
{
    enterTempDir();
    ErrMsg err;
    int unit = 0;
    services::zvuni2("new", unit, "EL2UN ", err);
    int opened = 0;
    services::opdpfn(unit, tempPath("p.el2"), "new", "unformatted", 12, 0, 0, opened, err);
    ASSERT_EQ(opened, 1) << err.text();
    const Names names{"usa", "eu", "food", "manufactures"};
    for (int r = 1; r <= 4; ++r) tables::qbptrc(unit, r, services::padded(names[std::size_t(r - 1)], 12), err);
    int done = 0;
    tables::ProductRepeat repeat;
    // A nonzero unit takes the names from the file, so the vector can be empty. Records 1 and 2
    // hold REG, 3 and 4 hold COM, and the product goes to 5 to 8.
    tables::pqelpr(unit, {}, "REG         ", "COM         ", "PROD        ", 1, 3, 5, 2, 2, done, repeat, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(done, 1);
    Names out;
    for (int r = 5; r <= 8; ++r) {
        std::string name(12, ' ');
        tables::qbgtrc(unit, r, name, err);
        out.push_back(services::trimmed(name));
    }
    EXPECT_EQ(out, (Names{"usa_C1food", "eu_C1food", "usa_C2manufa", "eu_C2manufa"}));
    // A record beyond the file is a read error with the trace.
    tables::pqelpr(unit, {}, "REG         ", "COM         ", "PROD        ", 20, 3, 5, 2, 2, done, repeat, err);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("PQELPR"));
}

}  // namespace
