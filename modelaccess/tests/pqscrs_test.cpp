// pqscrs: the records of each statement, their checks, the decision
// whether a statement is carried out on this pass, and the reads, writes
// and displays it carries out on the kit's model.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/cplog1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/rdti.hpp"
#include "harray/typedio.hpp"
#include "modelaccess/pqscrs.hpp"
#include "modelaccess/tests/support/pqscrs_records.hpp"
#include "services/core/context.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace modelaccess {
namespace {

using services::ErrMsg;
using testing::StatementRecords;
using testing::coefficientStatement;
using testing::fixElements;
using testing::mapSubsets;

class Pqscrs : public testing::PqscrsFixture {};

// ---- Lockstep ----------------------------------------------------------------

// Every shape of statement leaves the file at the next statement's head,
// whether it is carried out or not.
TEST_F(Pqscrs, EveryStatementShapeLeavesTheNextHead)
{
    struct Shape {
        const char* what;
        std::function<StatementRecords()> make;
    };
    const std::vector<Shape> shapes = {
        {"read, whole", [&] { return coefficientStatement("rd", 3, kit.scalar); }},
        {"read, fixed elements", [&] {
             auto s = coefficientStatement("rd", 3, kit.i2);
             fixElements(s, {2, 0});
             return s;
         }},
        {"read over subsets", [&] {
             auto s = coefficientStatement("rd", 3, kit.r3);
             mapSubsets(s, {0, 1, 0}, {kit.s3, kit.s2, kit.a}, {0, 0, 2}, {kit.abSubset, kit.bcSubset});
             return s;
         }},
        {"write with a long name", [&] {
             auto s = coefficientStatement("wr", 3, kit.r3);
             s.longName = "values of R3";
             s.object.longNameLength = 12;
             return s;
         }},
        {"write, negative long-name length", [&] {
             auto s = coefficientStatement("wr", 3, kit.r3);
             s.object.longNameLength = -4;
             return s;
         }},
        {"mapping write", [&] {
             auto s = coefficientStatement("wm", 3, kit.map);
             s.longName = "m";
             s.object.longNameLength = 1;
             fixElements(s, {0});
             return s;
         }},
        {"display of a variable", [&] {
             auto s = coefficientStatement("ds", 3, kit.r3, 0);
             s.object.object = -kit.vc;
             s.object.nargs = 1;
             s.object.sets = {kit.s3};
             return s;
         }},
        {"write of a set", [&] {
             auto s = coefficientStatement("wr", 3, kit.scalar, -1, 't');
             s.object.object = -kit.s3;
             s.object.objectType = 's';
             return s;
         }},
        {"write of all sets", [&] {
             auto s = coefficientStatement("wr", 3, kit.scalar);
             s.object.object = -1;
             s.object.objectType = 'S';
             return s;
         }},
        {"update-mode write", [&] {
             auto s = coefficientStatement("wr", 3, kit.upd);
             s.object.updateMode = 1;
             return s;
         }},
    };
    for (const char doig : {'n', 'y'}) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(shape.what) + (doig == 'y' ? ", carried out" : ", left out"));
            doAll(doig);
            // Carried out only where that needs no file: at the terminal, on
            // the Display file, or not at all.
            args().writeNow = doig == 'y';
            auto s = shape.make();
            if (doig == 'y' && s.object.file > 0 && s.head.kind != "ds") continue;
            open({s}, 7);
            ErrMsg err;
            run(err);
            ASSERT_OK(err) << terminalText();
            EXPECT_EQ(nextHead(), 7);
            EXPECT_EQ(wrote, s.head.kind == "wr" || s.head.kind == "wm");
            if (wrote) {
                EXPECT_EQ(wroteIg, 3);
            }
        }
    }
}

TEST_F(Pqscrs, SeveralStatementsInOneCallAndNoneForZero)
{
    doAll('n');
    open({coefficientStatement("rd", 1, kit.scalar), coefficientStatement("ds", 2, kit.r3, 0),
          coefficientStatement("wr", 4, kit.i2)},
         9);
    ErrMsg err;
    run(err, 0);
    ASSERT_OK(err);
    run(err, -2);
    ASSERT_OK(err);
    run(err, 3);
    ASSERT_OK(err);
    EXPECT_TRUE(wrote);
    EXPECT_EQ(wroteIg, 4);
    EXPECT_EQ(nextHead(), 9);
}

// ---- Record checks -------------------------------------------------------------

struct Mutation {
    const char* field;
    std::function<void(StatementRecords&, const testing::KitModel&)> change;
    const char* message;   // the start of the message
    bool internal = true;  // an internal error (exit code 4)
};

TEST_F(Pqscrs, EverySingleFieldMutationEndsInAnErrorMessage)
{
    const auto& t5 = tables::hsinc5();
    const auto& t1 = tables::hsinc1();
    const std::vector<Mutation> mutations = {
        {"IG 0", [](auto& s, auto&) { s.head.statement = 0; }, "E-Record field IG out of range"},
        {"IG above MMNIG", [&](auto& s, auto&) { s.head.statement = t5.mmnig + 1; }, "E-Record field IG out of range"},
        {"IGTYPE", [](auto& s, auto&) { s.head.kind = "xx"; }, "E-Unexpected IGTYPE:xx"},
        {"NARG 8", [](auto& s, auto&) { s.object.nargs = 8; s.object.sets.resize(8, 1); },
         "E-Record field NARG out of range"},
        {"NARG -1", [](auto& s, auto&) { s.object.nargs = -1; }, "E-Record field NARG out of range"},
        {"LNAMELEN 71", [](auto& s, auto&) { s.object.longNameLength = 71; s.longName = std::string(71, 'x'); },
         "E-Record field LNAMELEN out of range"},
        {"CSOW", [](auto& s, auto&) { s.object.csow = 1; }, "E-Expect CSOW false"},
        {"ARGSET 0", [](auto& s, auto&) { s.object.sets[0] = 0; }, "E-Record field ARGSET out of range"},
        {"ARGSET above NUMST", [&](auto& s, auto&) { s.object.sets[1] = t5.numst + 1; },
         "E-Record field ARGSET out of range"},
        {"CSNO above NUMCS", [&](auto& s, auto&) { s.object.object = t1.numcs + 1; },
         "E-Record field CSNO out of range"},
        {"FLNO 0", [](auto& s, auto&) { s.object.file = 0; }, "E-Record field FLNO out of range"},
        {"FLNO -2", [](auto& s, auto&) { s.object.file = -2; }, "E-Record field FLNO out of range"},
        {"FLNO above MMNFL", [&](auto& s, auto&) { s.object.file = t5.mmnfl + 1; }, "E-Record field FLNO out of range"},
        {"NWFLNO -1", [](auto& s, auto&) { s.object.file2 = -1; }, "E-Record field NWFLNO out of range"},
        {"NWFLNO above MMNFL", [&](auto& s, auto&) { s.object.file2 = t5.mmnfl + 1; },
         "E-Record field NWFLNO out of range"},
        {"READNO 0", [](auto& s, auto&) { s.object.readNumber = 0; }, "E-Record field READNO out of range"},
        {"READNO above MMNRD", [&](auto& s, auto&) { s.object.readNumber = t1.mmnrd + 1; },
         "E-Record field READNO out of range"},
        {"ACTP", [](auto& s, auto&) { s.object.objectKind = 'x'; }, "E-Unexpected ACTP"},
        {"IEINT -1", [](auto& s, auto&) { s.index.elements[0] = -1; }, "E-Record field IEINT out of range"},
        {"IEINT above the set size", [](auto& s, auto&) { s.index.elements[0] = 4; },
         "E-Record field IEINT out of range"},
        {"STMSET", [](auto& s, auto&) { s.index.smallSets[2] = 0; }, "E-Record field STMSET out of range"},
        {"NMAP -1", [](auto& s, auto&) { s.index.totalMaps = -1; s.index.chains.clear(); },
         "E-Record field NMAP out of range"},
        {"NMAP 61", [](auto& s, auto&) { s.index.totalMaps = 61; s.index.chains.assign(61, 1); }, "E-MXMPSK too small"},
        {"NSSMAP with IEINT", [](auto& s, auto&) { s.index.mapCounts[1] = 1; }, "E-IEINT,NSSMAP error"},
        {"NSSMAP sum", [](auto& s, auto&) { s.index.mapCounts[2] = 1; }, "E--TYPE: 1  POSITION: 123"},
        {"list entry 0", [](auto& s, auto&) { s.index.chains[0] = 0; }, "E-Record field SUBSET LIST out of range"},
        {"list entry above NUMSS", [&](auto& s, auto&) { s.index.chains[1] = t5.numss + 1; },
         "E-Record field SUBSET LIST out of range"},
    };
    for (const auto& m : mutations) {
        SCOPED_TRACE(m.field);
        services::zvbas1().zvinternalerroroccurred = false;
        auto s = coefficientStatement("rd", 3, kit.r3);
        mapSubsets(s, {0, 1, 0}, {kit.s3, kit.s2, kit.a}, {0, 0, 2}, {kit.abSubset, kit.bcSubset});
        m.change(s, kit);
        open({s});
        ErrMsg err;
        run(err);
        EXPECT_EQ(err.trimmed().substr(0, std::string(m.message).size()), m.message);
        EXPECT_EQ(services::zvbas1().zvinternalerroroccurred, m.internal);
    }
}

TEST_F(Pqscrs, MappingListOfSixtyIsAccepted)
{
    doAll('n');
    auto s = coefficientStatement("rd", 3, kit.r3);
    mapSubsets(s, {0, 0, 0}, {kit.s3, kit.s2, kit.a}, {0, 0, 60}, std::vector<std::int32_t>(60, kit.abSubset));
    open({s}, 5);
    ErrMsg err;
    run(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(nextHead(), 5);
}

TEST_F(Pqscrs, MappingRecordAndShortRecordsAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(tables::testing::StatementFileBuilder&)> build;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"FROMSET", [&](auto& b) {
             auto s = coefficientStatement("wm", 3, kit.map);
             s.mapping.domain = 0;
             s.addTo(b);
         }, "E-Record field FROMSET out of range"},
        {"TOSET", [&](auto& b) {
             auto s = coefficientStatement("wm", 3, kit.map);
             s.mapping.codomain = tables::hsinc5().numst + 1;
             s.addTo(b);
         }, "E-Record field TOSET out of range"},
        {"a head record cut short", [&](auto& b) { b.raw(std::vector<std::byte>(6, std::byte{' '})); },
         "E-Read error"},
        {"no record at all", [&](auto&) {}, "E--END OF FILE DURING READ"},
        {"no long-name record", [&](auto& b) {
             auto s = coefficientStatement("wr", 3, kit.scalar);
             b.add(s.head).add(s.object);
         }, "E--END OF FILE DURING READ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tables::testing::StatementFileBuilder b;
        c.build(b);
        statementUnit = openStatements(b);
        args().statementUnit = statementUnit;
        ErrMsg err;
        run(err);
        EXPECT_EQ(err.trimmed().substr(0, std::string(c.message).size()), c.message);
    }
}

TEST_F(Pqscrs, CallerKindAndUcshmAreCheckedBeforeAnyRecord)
{
    storage.allocateAll();
    open({coefficientStatement("ds", 3, kit.r3, 0)}, 5);
    ErrMsg err;
    args().callerKind = "hs";
    run(err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CALLER: hs");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
    args().callerKind = "pq";
    args().ucshm = true;
    run(err);
    EXPECT_EQ(err.trimmed(), "E-Expect UCSHM to be false");
    args().ucshm = false;
    run(err);
    ASSERT_OK(err);
    EXPECT_EQ(nextHead(), 5);
}

}  // namespace
}  // namespace modelaccess
