// The range test as the statement drivers reach it: a restriction record
// of the Auxiliary Statement file, the statement support's pqpcuv, and the
// real pqcuv that results::install() puts into its entry.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqrcw1.hpp"
#include "blocks/pqrcw2.hpp"
#include "results/install.hpp"
#include "results/rangetests.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/rangecheck.hpp"
#include "statements/seams.hpp"
#include "tables/statementrecords.hpp"
#include "tables/tests/support/smallmodel.hpp"
#include "tables/tests/support/statementfile.hpp"
#include "tables/tests/support/upperservices_double.hpp"

namespace {

using services::ErrMsg;
using services::padded;

// Joins the pieces that the other range tests replace by direct calls: the restriction is written
// to a real file, read by pqpcuv and handed to pqcuv through the entry in statementServices.
class RangeCheckFlowTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        model = std::make_unique<tables::testing::SmallModel>();
        s3 = model->set("S3", {"r1", "r2", "r3"});
        s4 = model->set("S4", {"t1", "t2", "t3", "t4"});
        model->coefficient("PRICE", {s3});
        model->coefficient("SUPPLY", {s3, s4});
        // install() has to come before pqpcuv is called, because the statement support reaches
        // pqcuv through this entry. pqirwa then starts the warning counters, on which the count
        // and the printed lines depend.
        results::install();
        ErrMsg err;
        results::pqirwa(err);
        // With 'y' and 'b' a failure of any kind clears the in-range flag and does not merely
        // warn.
        blocks::pqrcw2().initialValues = 'y';
        blocks::pqrcw2().updatedValues = 'b';
    }
    void TearDown() override
    {
        // The entry is shared by the whole program, so it is emptied again and a later test cannot
        // use the real pqcuv by accident.
        statements::statementServices().pqcuv = nullptr;
        RunFixture::TearDown();
    }

    // One "cv" group restricting SUPPLY, then "dn"; returns the unit.
    int file(char when, std::string_view relation, std::string_view bound)
    {
        tables::RangeRestrictionRecord r;
        r.when = when;
        r.relation = std::string(relation);
        // The record's texts have fixed widths, 20 characters for the bound and 12 for the name,
        // so both are padded with blanks.
        r.bound = padded(bound, 20);
        // SUPPLY was the second coefficient added to the model, after PRICE. Its sets must be
        // given in the order S3, S4 for the element names to come out right.
        r.coefficient = 2;
        r.nargs = 2;
        r.sets = {s3, s4};
        r.name = padded("supply", 12);
        // The "dn" group after the "cv" group ends the list of restrictions.
        tables::testing::StatementFileBuilder b;
        b.type("cv").add(r);
        b.type("dn");
        const std::string path = tempPath("model.axs");
        EXPECT_TRUE(b.write(path));
        return attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
    }

    std::unique_ptr<tables::testing::SmallModel> model;
    tables::testing::UpperServicesDouble upper;
    std::int32_t s3 = 0, s4 = 0;
};

TEST_F(RangeCheckFlowTest, FailingInitialValuesWarnAndClearTheContinueFlag)
{
    std::vector<float> values(12, 2.0f);
    // The first index runs fastest over three elements, so position 4, counted from 0, is 1 + 3 *
    // 1, and position 11 is 2 + 3 * 3.
    values[4] = 0.0f;    // (r2, t2)
    values[11] = -3.0f;  // (r3, t4)
    // GT is strict, so the 0.0 at (r2,t2) fails along with the -3.
    const int unit = file('s', "GT", "0.0");
    std::int32_t inRange = 1, accepted = 0;
    ErrMsg err;
    statements::pqpcuv({1, 1, 1}, unit, values, inRange, accepted, err);
    EXPECT_TRUE(err.startsWith("W-Initial value out of range")) << err.text();
    EXPECT_EQ(inRange, 0);
    EXPECT_EQ(blocks::pqrcw1().initialCount, 2);
    EXPECT_TRUE(terminalHas(" (Checking that values of 'supply' are in the required range.)"));
    // The heading takes the name as the record spells it, in lower case, while the element lines
    // show the coefficient's own name.
    EXPECT_TRUE(terminalHas("  %% Test that initial values of supply GT 0.0 fails since"));
    EXPECT_TRUE(terminalHas("    SUPPLY(r2,t2)=0.0000000"));
    EXPECT_TRUE(terminalHas("    SUPPLY(r3,t4)=-3.0000000"));
}

TEST_F(RangeCheckFlowTest, PassingUpdatedValuesAcceptTheStep)
{
    const std::vector<float> values(12, 2.0f);
    const int unit = file('u', "LE", "2");
    // accepted starts at 0, so the 1 expected below must have been set by the test of the values.
    std::int32_t inRange = 1, accepted = 0;
    ErrMsg err;
    // A value equal to the bound passes LE: all twelve are 2.0, and nothing is reported.
    statements::pqpcuv({2, 1, 1}, unit, values, inRange, accepted, err);
    EXPECT_OK(err);
    EXPECT_EQ(inRange, 1);
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(terminalHas("%% Test that"));
}

}  // namespace
