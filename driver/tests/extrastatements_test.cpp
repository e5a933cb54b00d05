// The extra statements of a pass, carried out from the EXS file after the
// program's drivers.
#include <string>

#include <gtest/gtest.h>

#include "driver/extrastatements.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/stop.hpp"
#include "sets/tests/support/sets_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"

namespace driver {
namespace {

using services::ErrMsg;
using tables::testing::StatementFileBuilder;

class ExtraStatements : public sets::testing::SetsFixture {
protected:
    ErrMsg runPass(int unit, bool preliminary = true)
    {
        ErrMsg err;
        driver::runExtraStatements({unit, preliminary, {}}, err);
        return err;
    }
    static tables::SetRecord fixedSet(std::int32_t n, const std::string& name, std::int32_t size)
    {
        tables::SetRecord r;
        r.n1 = n;
        r.name = services::padded(name, 12);
        r.szub0 = size;
        r.type = 'n';
        r.szst = 'f';
        r.elst = 'f';
        r.postsim = 'n';
        return r;
    }
};

// Every pass rewinds the file: the second pass carries out the same
// statements, and "st" is read again after its type record.
TEST_F(ExtraStatements, SetAndReadStatementsInEveryPass)
{
    StatementFileBuilder b;
    defineSet(1, "EXTRA", 'n', 'u', 3);
    b.type("st").add(fixedSet(1, "EXTRA", 3)).type("3t").type("dn");
    const int unit = openStatements(b, "run.exs");
    ASSERT_OK(runPass(unit));
    EXPECT_EQ(tables::hsinc5().ssz(1), 3);
    ASSERT_OK(runPass(unit, false));
    int reads = 0;
    for (const auto& c : access.calls) reads += c.routine == "pqscrs" && c.kind == "pq" ? 1 : 0;
    EXPECT_EQ(reads, 2);
}

TEST_F(ExtraStatements, FileEndingBeforeDnIsTheEndOfFileReport)
{
    StatementFileBuilder b;
    defineSet(1, "EXTRA", 'n', 'u', 3);
    b.type("st").add(fixedSet(1, "EXTRA", 3));
    const int unit = openStatements(b, "nodn.exs");
    const ErrMsg err = runPass(unit);
    EXPECT_EQ(err.trimmed(), "E--END OF FILE DURING READ");
    EXPECT_TRUE(terminalHas("PQPROG")) << terminalText();
    EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);
    EXPECT_EQ(services::exitCodeFor(err, services::zvbas1().zvinternalerroroccurred), 1);
}

TEST_F(ExtraStatements, UnknownKindIsAnInternalError)
{
    StatementFileBuilder b;
    b.type("zz").type("dn");
    const int unit = openStatements(b, "zz.exs");
    const ErrMsg err = runPass(unit);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ThisACTP on extra (EXS) file");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
    EXPECT_EQ(services::exitCodeFor(err, true), 4);
}

}  // namespace
}  // namespace driver
