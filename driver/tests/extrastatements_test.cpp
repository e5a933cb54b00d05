// The extra statements of a pass, carried out from the EXS file after the
// program's drivers.
#include <string>

#include <gtest/gtest.h>

#include "driver/extrastatements.hpp"
#include "driver/mainprogram.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/recordprobe.hpp"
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
        driver::runExtraStatements({unit, preliminary, {}, nullptr}, failure, err);
        return err;
    }
    // The run ended through the main program's error exit, before the
    // log name was reported and with the tables not ready.
    int exitCodeOfErrorExit(const ErrMsg& err)
    {
        MainRun run;
        run.exit.logNameReported = true;
        return expectExit([&] { errorExit(run, failure, err); });
    }
    Failure failure = Failure::callee;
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
// statements, and "st" is read again after its type record.  The "3t"
// statement goes to the model access layer's pqscrs itself, which reads
// its records in both passes: a display of statement 1, left out since
// DOIG(1) is "n".
TEST_F(ExtraStatements, SetAndReadStatementsInEveryPass)
{
    ErrMsg err;
    tables::allig(1, err);
    ASSERT_OK(err);
    tables::hsinc5().doig(1) = 'n';
    tables::WriteKindRecord display;
    display.kind = "ds";
    display.statement = 1;
    StatementFileBuilder b;
    defineSet(1, "EXTRA", 'n', 'u', 3);
    b.type("st").add(fixedSet(1, "EXTRA", 3)).type("3t").add(display).add(tables::WriteObjectRecord{}).type("dn");
    const int unit = openStatements(b, "run.exs");
    ASSERT_TRUE(services::startRecordProbe(unit));
    ASSERT_OK(runPass(unit));
    EXPECT_EQ(tables::hsinc5().ssz(1), 3);
    ASSERT_OK(runPass(unit, false));
    int reads = 0;
    for (const auto& e : services::recordProbeEvents())
        reads += e.kind == services::ProbeEvent::Kind::record && e.head == "    ds" ? 1 : 0;
    services::stopRecordProbe();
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
    EXPECT_EQ(failure, Failure::found);
    EXPECT_EQ(exitCodeOfErrorExit(err), 1);
    EXPECT_TRUE(terminalHas("PQPROG")) << terminalText();
}

TEST_F(ExtraStatements, UnknownKindIsAnInternalError)
{
    StatementFileBuilder b;
    b.type("zz").type("dn");
    const int unit = openStatements(b, "zz.exs");
    const ErrMsg err = runPass(unit);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ThisACTP on extra (EXS) file");
    EXPECT_EQ(failure, Failure::internal);
    EXPECT_EQ(exitCodeOfErrorExit(err), 4);
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
    EXPECT_TRUE(terminalHas("A fatal error has occurred")) << terminalText();
}

}  // namespace
}  // namespace driver
