// The installer fills the lower folders' entries with the routines of this
// folder over the run's tables, and keeps the entries other folders own.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/emptyrows.hpp"
#include "closure/install.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "tables/runtables.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/seams.hpp"
#include "tables/modelsizes.hpp"
#include "tables/tests/support/smallmodel.hpp"
#include "tables/upperservices.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::RunFixture;

// Checks the routines that the installer puts into the shared service tables by calling them
// through those tables on a small model. The tables are global, so SetUp saves them before a test
// changes them and TearDown puts them back. Each test calls install() itself, which lets the first
// one place a foreign entry beforehand.
class ClosureInstall : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        savedTables_ = tables::upperServices();
        savedModel_ = modelaccess::upperServices();
        savedStatements_ = statements::statementServices();
        // The run's reset clears the tables: the model is made after it.
        model_.emplace();
        com_ = model_->set("COM", {"food", "mfg"});
        // IND has a size of 3 but no element names, so its elements show up as plain numbers in
        // the texts below.
        ind_ = model_->set("IND", {}, 3);
        reg_ = model_->set("REG", {"usa", "eu"});
    }
    void TearDown() override
    {
        // The saved entries go back before the base class ends the run, so that no later test
        // meets the routines or lambdas of this one.
        tables::setUpperServices(savedTables_);
        modelaccess::setUpperServices(savedModel_);
        statements::statementServices() = savedStatements_;
        RunFixture::TearDown();
    }

    // Optional, so that the model can be built in SetUp after the run has started instead of
    // together with the fixture.
    std::optional<tables::testing::SmallModel> model_;
    std::int32_t com_ = 0, ind_ = 0, reg_ = 0;

private:
    tables::UpperServices savedTables_;
    modelaccess::UpperServices savedModel_;
    statements::StatementServices savedStatements_;
};

TEST_F(ClosureInstall, ComponentNamesOfTheModelTables)
{
    // An entry of another folder survives the installer.
    bool otherCalled = false;
    tables::UpperServices s;
    // The lambda refers to a local variable, so the entry may be called only while this test runs;
    // TearDown removes it from the table.
    s.pqrcbf = [&otherCalled](std::int32_t, std::span<const std::int32_t>, std::span<const char>, std::int32_t,
                              std::span<const std::int32_t>, std::span<const char>, std::span<std::int32_t>,
                              std::span<std::int32_t>, std::int32_t&, std::int32_t&, ErrMsg&) { otherCalled = true; };
    tables::setUpperServices(std::move(s));
    install();
    ASSERT_TRUE(tables::upperServices().pqrcbf);
    ErrMsg err;
    std::int32_t totcol = 0, totrow = 0;
    // Empty arguments will do, since the stand-by entry ignores them all and only records the
    // call.
    tables::upperServices().pqrcbf(0, {}, {}, 0, {}, {}, {}, {}, totcol, totrow, err);
    EXPECT_TRUE(otherCalled);

    // The model-table service names components through the filled entries.
    const std::int32_t v = model_->variable("x", {com_, ind_, reg_}, 'c');
    model_->sizeVariables();
    struct Case {
        std::int32_t component;
        const char* text;
    };
    // Component 0 gives the names of the sets in place of elements. The first argument varies
    // fastest, so 1 is the first element of each set and 12 = 2 x 3 x 2 the last. IND's element is
    // a number without quotes.
    const Case cases[] = {
        {0, "x(COM,IND,REG)"},
        {1, R"(x("food",1,"usa"))"},
        {12, R"(x("mfg",3,"eu"))"},
    };
    const std::array<std::int32_t, 7> noPositions{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string name = services::blanks(128);
        std::int32_t length = 0;
        tables::pqcvac("va", v, true, c.component, noPositions, ",", true, name, length, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(name.substr(0, static_cast<std::size_t>(length)), c.text);
    }
}

// The levels writer flags the retained components among all components of
// the result variables through the real routine.
TEST_F(ClosureInstall, MembershipFlagsThroughTheModelTables)
{
    install();
    // Three variables with 3 + 1 + 4 = 8 components. The first retains two of three, so its
    // components 3 and 1 are in the list; the second retains its only one and needs no entry; the
    // third retains none. The flags set are therefore 1, 3 and 4, whatever the order of the list.
    const std::int32_t ncp[] = {3, 1, 4};
    const std::int32_t counts[] = {2, 1, 0};
    const std::int32_t list[] = {3, 1};
    std::int32_t flags[8] = {};
    std::int32_t walked = 0, flagged = 0;
    ErrMsg err;
    tables::upperServices().sbset(3, ncp, counts, list, flags, walked, flagged, err);
    ASSERT_OK(err);
    EXPECT_EQ(walked, 8);
    EXPECT_EQ(flagged, 3);
    EXPECT_EQ(std::vector<std::int32_t>(flags, flags + 8), (std::vector<std::int32_t>{1, 0, 1, 1, 0, 0, 0, 0}));
}

// The matrix checks name rows and columns through the real routines, and
// zvapsc names a variable's component through the namer over zvcta2.
TEST_F(ClosureInstall, RowColumnAndComponentNames)
{
    install();
    model_->equation("E_a", {com_}, 'c');
    const std::int32_t v = model_->variable("x", {com_, reg_}, 'c');
    model_->sizeVariables();
    std::string text = services::blanks(256);
    ErrMsg err;
    // E_a has a row for each element of COM, so row 2 is "mfg".
    auxfiles::matrixNamingServices().zveqn0(2, text, err);
    ASSERT_OK(err);
    EXPECT_EQ(services::trimmedView(text), R"(E_a("mfg"))");

    // A column of the condensed variables, all components endogenous.
    tables::Hsinc1& t1 = tables::hsinc1();
    // The tables are made by hand for a single variable, and cvcstn holds one set number for each
    // of its two arguments. Their entries count from 1.
    ASSERT_TRUE(t1.cvcncp.allocate({1}) && t1.endcmp.allocate({1}) && t1.cvcnam.allocate({1}) &&
                t1.cvcnin.allocate({1}) && t1.cvcstn.allocate({2}));
    t1.numcvc = 1;
    t1.cvcnam(1) = services::padded("x", 15);
    t1.cvcncp(1) = 4;
    // As all 4 components are endogenous, the column number is also the component number. Column 3
    // is then the first COM element with the second REG element.
    t1.endcmp(1) = 4;
    t1.cvcnin(1) = 2;
    t1.cvcstn(1) = com_;
    t1.cvcstn(2) = reg_;
    auxfiles::matrixNamingServices().eqdvlh(3, text, err);
    ASSERT_OK(err);
    EXPECT_EQ(services::trimmedView(text), R"(x("food","eu"))");

    std::string name = services::blanks(64);
    // Component 4 of the 2 x 2 variable is the last element of both sets.
    runVariableNamer()(v, 4, name, err);
    ASSERT_OK(err);
    EXPECT_EQ(services::trimmedView(name), R"(x("mfg","eu"))");
    int found = 0;
    // The flag is set by hand to make zvapsc report, and cleared straight after so that it does
    // not stay on in the run's state.
    services::zvbas1().intarithproblem = true;   // an arithmetic problem to report
    services::zvapsc(0, v, 2, "value", " ", runVariableNamer(), found, err);
    services::zvbas1().intarithproblem = false;
    EXPECT_TRUE(terminalHas(R"(x("mfg","usa"))")) << terminalText();
}

TEST_F(ClosureInstall, RowNamesBehindZveqn1)
{
    install();
    model_->equation("E_a", {com_}, 'c');
    model_->equation("E_b", {reg_}, 'b');
    model_->equation("E_c", {com_, reg_}, 'c');
    struct Case {
        std::int32_t row;
        const char* text;
    };
    // Only equations of status c have rows.
    const Case cases[] = {{2, R"(E_a("mfg"))"}, {3, R"(E_c("food","usa"))"}, {6, R"(E_c("mfg","eu"))"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = services::blanks(256);
        std::int32_t length = 0;
        ErrMsg err;
        modelaccess::zveqn1Full(c.row, text, length, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(text.substr(0, static_cast<std::size_t>(length)), c.text);
    }

    std::string text = services::blanks(256);
    std::int32_t length = 0;
    ErrMsg err;
    // Row 7 is one past the 2 + 4 rows of the condensed equations, so no equation can be found for
    // it.
    modelaccess::zveqn1Full(7, text, length, err);
    EXPECT_TRUE(err.startsWith("E-EQBLNO problem no 1")) << err.text();
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVEQN1)")) << terminalText();
}

TEST_F(ClosureInstall, ElementTextsOfTheStatementReports)
{
    install();
    const std::int32_t positions[] = {2, 3};
    const std::int32_t sets[] = {com_, ind_};
    // The positions are matched with the sets one by one: 2 in COM is "mfg" and 3 in IND is the
    // number 3. Quotes are asked for, yet the number gets none.
    statements::ArgumentText args;
    args.nargs = 2;
    args.positions = positions;
    args.sets = sets;
    args.quote = true;
    std::string text = services::blanks(80);
    std::int32_t length = 0;
    ErrMsg err;
    statements::statementServices().zvatc2(args, text, length, err);
    ASSERT_OK(err);
    EXPECT_EQ(text.substr(0, static_cast<std::size_t>(length)), R"(("mfg",3))");
}

}  // namespace
}  // namespace closure
