/*
 * Prepares the shared tables and services that statement routines use, calls a routine, and
 * searches the terminal lines for its reports. installStatementKit comes before mapSubset, which
 * writes into the subset tables, and openStatements comes before run, which passes on the unit it
 * stored. The report checks take a starting line, so that reports from earlier runs can be left
 * out.
 */
#include "standin/tests/support/routine_fixture.hpp"

#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "services/core/bytes.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace standin::testing {

void RoutineRunFixture::installStatementKit(int subsets, int slots)
{
    blocks::pqincf() = {1, 0.0f};
    blocks::pqbas1().ispqprog = 1;
    // The text is padded to 80 characters while len counts the name alone: a first position of 3
    // gives "e3" and a length of 2.
    statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                 std::int32_t& len, services::ErrMsg&) {
        const std::string name = "e" + std::to_string(a.positions[0]);
        text = services::padded(name, 80);
        len = static_cast<std::int32_t>(name.size());
    };
    services::ErrMsg err;
    tables::allss("p", subsets, err);
    tables::allssm("p", subsets * slots + 1, err);
    ASSERT_OK(err);
}

void RoutineRunFixture::mapSubset(int s, int small, std::initializer_list<std::int32_t> positions, int slots)
{
    auto& r = tables::hsinc5();
    r.ssltsn(s) = small;
    // With 4 slots each, subset 3 starts at slot 9. More positions than slots would run on into
    // the next subset's entries.
    r.ssmpst(s) = (s - 1) * slots + 1;
    int k = 0;
    for (const std::int32_t p : positions) tables::hsinc6().ssmp(r.ssmpst(s) + k++) = p;
}

void RoutineRunFixture::openStatements(const std::string& stem, int records)
{
    tables::testing::StatementFileBuilder b;
    for (int g = 0; g < records; ++g) {
        // Four bytes make the record one 32-bit word, which the next call sets to 1.
        std::vector<std::byte> body(4, std::byte{' '});
        services::putInt32(body, 1);
        b.raw(body);
    }
    // The counter gives a new name at each call, so a stem used twice does not reopen the first
    // file: "korvane" gives korvane1.axs, then korvane2.axs.
    const std::string path = tempPath(stem + std::to_string(++files_) + ".axs");
    ASSERT_TRUE(b.write(path));
    const int unit =
        attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
    // The unit is kept in two places that must agree: the shared unit table and unit_, which run()
    // hands to the routine.
    blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
    unit_ = unit;
}

services::ErrMsg RoutineRunFixture::run(Routine f, char doSkip)
{
    services::ErrMsg err;
    f(unit_, doSkip, err);
    return err;
}

bool RoutineRunFixture::saidSince(std::size_t from, const std::string& piece) const
{
    // The piece must lie within one terminal line; text split over two lines is not found.
    for (std::size_t k = from; k < terminal().size(); ++k)
        if (terminal()[k].find(piece) != std::string::npos) return true;
    return false;
}

void RoutineRunFixture::expectDivisionReports(std::size_t from, const RefOutcome& want) const
{
    if (want.zeroByZero > 0) {
        EXPECT_TRUE(saidSince(from, "(Number of ZERO DIVIDED BY ZERO operations was " +
                                        std::to_string(want.zeroByZero) + ".)"));
    }
    if (want.nonzeroByZero > 0) {
        EXPECT_TRUE(saidSince(from, "Number of NONZERO DIVIDED BY ZERO operations was " +
                                        std::to_string(want.nonzeroByZero) + "."));
    }
    // The words common to both reports are sought, so either kind of report fails a run that
    // expects none.
    if (want.zeroByZero == 0 && want.nonzeroByZero == 0) {
        EXPECT_FALSE(saidSince(from, "DIVIDED BY ZERO"));
    }
}

}  // namespace standin::testing
