// korvane's drivers in one run: the statement passes run as a data program
// on synthdb's micro base and the statement part of korvane's pair, and in
// pass 1 m00001 to m00012 must read exactly their statements' records and
// leave the file at its end; then, in the same run and on the tables pass
// 1 left, every equation driver (m00013 to m00026) reads exactly its
// submatrices' records from "BEQS" on in the simulating pair written from
// the manifest,
// computing and with the equations switch off, and the last leaves the
// file at the end of its last record (where the next driver's first
// begins); last the backsolve driver m00027, once for each of three
// solution columns, reads exactly the backsolves' records from "BBSL" on
// and stops at the updates' tag.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "blocks/pqprei.hpp"
#include "blocks/pqun1.hpp"
#include "driver/gensubmatrix.hpp"
#include "driver/tests/support/eqharness.hpp"
#include "driver/mainprogram.hpp"
#include "harray/recordgroups.hpp"
#include "linear/pqmnz.hpp"
#include "programs/korvane/drivers.hpp"
#include "programs/korvane/equations.hpp"
#include "programs/korvane/backsolves.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/recordprobe.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::testing::MappedStatement;

class KorvaneWholeLockstep : public korvane::testing::StatementPasses {};

struct EquationReading {
    std::int32_t equations = 0;
    std::vector<std::int64_t> read;
    std::int64_t endsAt = -1;
    std::int32_t nonzeros = 0;
    std::string error;
};

// The records one call of a later phase's drivers read, where it left the
// file and its error.
struct PhaseReading {
    std::vector<std::int64_t> read;
    std::int64_t endsAt = -1;
    std::string error;
};

// The records of a phase of the record map, its tag record left out.
std::vector<std::int64_t> phaseRecords(const std::string& map, const char* phase)
{
    std::vector<std::int64_t> out;
    for (const MappedStatement& s : driver::testing::readRecordMap(map, phase))
        out.insert(out.end(), s.offsets.begin(), s.offsets.end());
    return out;
}

TEST_F(KorvaneWholeLockstep, EveryBuiltDriverReadsExactlyItsRecordsInOneRun)
{
    std::string output;
    ASSERT_TRUE(korvane::testing::writeSimulatingPair(
        korvane::testing::gatherSimulationTables(tempPath("korvane-tables")), tempPath("pair"), tempDir(), output))
        << output;
    const std::string pairMap = tempPath("pair/korvane.axs.map");
    const std::vector<MappedStatement> statements = driver::testing::readRecordMap(ZV_KORVANE_STATEMENTS_MAP);
    std::set<std::string> equationDrivers;
    for (const driver::EquationDriver* d : korvane::testing::builtEquationDrivers())
        equationDrivers.insert(std::string(d->tag));
    const std::vector<std::int64_t> wantEquations = korvane::testing::mappedRecords(pairMap, equationDrivers);
    ASSERT_FALSE(statements.empty());
    ASSERT_FALSE(wantEquations.empty());

    // What pass 1 saw, taken inside the run.
    static std::vector<std::vector<std::int64_t>> probed;
    static std::int64_t afterStatements;
    static std::vector<EquationReading> readings;
    static std::vector<PhaseReading> phases;
    phases.clear();
    probed.clear();
    afterStatements = -1;
    readings.clear();
    static int pairUnit;
    static int dataUnit;
    pairUnit = 0;
    dataUnit = 0;
    const std::string pairFile = tempPath("pair/korvane.axs");

    std::vector<driver::DriverEntry> entries(korvane::drivers().begin(), korvane::drivers().end());
    const std::size_t last = entries.size() - 1;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        entries[k].run = [this, k, last, pairFile](driver::PassArguments& args, services::ErrMsg& err) {
            const bool passOne = blocks::pqprei().inPreliminaryPass == 0;
            std::int32_t& unit = blocks::pqun1()(blocks::un1::kAuxStatement);
            if (passOne && k == 0) {
                dataUnit = unit;
                (void)services::startRecordProbe(unit);
            }
            korvane::drivers()[k].run(args, err);
            if (!passOne || k != last || err.isError()) return;
            probed = driver::testing::probedStatements();
            services::stopRecordProbe();
            afterStatements = korvane::testing::filePosition(unit);
            // The simulating pair's file in place of the data program's for
            // the equation phase.
            pairUnit = attachFile(pairFile, services::FileStatus::Old, services::FileAction::Read,
                                  services::FileForm::Unformatted);
            unit = pairUnit;
            // The equation phase on the tables pass 1 left, each variable and
            // equation sized from the manifest.
            services::ErrMsg e;
            // A data program's tables hold no variables or equations: the
            // words the frame reads of them made as large as the model's.
            if (driver::testing::layoutFromTables(ZV_KORVANE_MANIFEST, false, true) == 0)
                e.set("E-no room for the variables and equations");
            if (!e.isError() && !korvane::testing::layoutFromManifest()) e.set("E-layout");
            if (!e.isError()) linear::allmnz2(linear::pqmnz().eqcoef.allocated() ? "d" : "p", 1 << 17, 1 << 17, 1 << 17, e);
            for (const std::int32_t equations : {1, 0}) {
                EquationReading r;
                r.equations = equations;
                if (!e.isError()) korvane::testing::positionAtEquations(unit, e);
                driver::EquationArguments ea;
                ea.equations = equations;
                if (!e.isError())
                    korvane::testing::probeDriverRecords(unit, korvane::testing::builtEquationDrivers(), ea, r.read, e);
                r.endsAt = korvane::testing::filePosition(unit);
                r.nonzeros = linear::pqmnz().eqnz;
                r.error = std::string(e.trimmed());
                readings.push_back(r);
            }
            // The backsolves, once for each of three solution columns, from
            // their phase's tag, on the variables' storage.  (The updates
            // are not run here: their update-mode writes read the data
            // statements' tables of the simulating pair, which the data
            // program's tables are not.)
            if (!e.isError()) {
                const auto& t5 = tables::hsinc5();
                korvane::variables().ssalvc(t5.mmnst, t5.ssz, e);
            }
            const auto probePhase = [&](const char* tag, const std::function<void(services::ErrMsg&)>& drivers) {
                PhaseReading r;
                std::string label(4, ' ');
                if (!e.isError()) harray::posfil(unit, tag, label, e);
                if (!e.isError() && services::startRecordProbe(unit)) {
                    drivers(e);
                    for (const auto& ev : services::recordProbeEvents())
                        if (ev.kind == services::ProbeEvent::Kind::record) r.read.push_back(ev.offset);
                    services::stopRecordProbe();
                }
                r.endsAt = korvane::testing::filePosition(unit);
                r.error = std::string(e.trimmed());
                phases.push_back(r);
            };
            for (std::int32_t column = 1; column <= 3; ++column)
                probePhase("BBSL", [column](services::ErrMsg& err) {
                    driver::BacksolveArguments ba;
                    ba.solutionColumn = column;
                    korvane::m00027(ba, err);
                });
            unit = dataUnit;
            services::ErrMsg closing;
            services::clseq(pairUnit, "keep", closing);
        };
    }
    driver::ProgramDescriptor program = korvane::testing::statementProgram();
    program.drivers = entries;
    services::setProgramArguments({"-cmf", name_ + ".cmf"});
    const int code = expectExit([&] { driver::runProgram(program); });
    EXPECT_EQ(code, 0) << terminalText();

    EXPECT_EQ(driver::testing::compareLockstep(statements, probed), "");
    const std::string statementMap = ZV_KORVANE_STATEMENTS_MAP;
    const std::string statementFile = statementMap.substr(0, statementMap.size() - 4);   // ".map" off
    EXPECT_EQ(afterStatements, static_cast<std::int64_t>(std::filesystem::file_size(statementFile)))
        << "not at the end of the statement part";
    ASSERT_EQ(readings.size(), 2u);
    const std::int64_t end =
        korvane::testing::offsetAfter(pairMap, std::string(korvane::testing::builtEquationDrivers().back()->tag));
    ASSERT_GE(end, 0);
    for (const EquationReading& r : readings) {
        SCOPED_TRACE(r.equations);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.read, wantEquations);
        EXPECT_EQ(r.endsAt, end);
        EXPECT_EQ(r.nonzeros > 0, r.equations == 1);
    }
    // Each backsolve call reads exactly the 24 backsolves' records and
    // stops at the updates' tag.
    ASSERT_EQ(phases.size(), 3u);
    EXPECT_EQ(driver::testing::readRecordMap(pairMap, "BBSL").size(), 24u);
    const std::vector<std::int64_t> backsolves = phaseRecords(pairMap, "BBSL");
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("solution column " + std::to_string(k + 1));
        EXPECT_EQ(phases[k].error, "");
        EXPECT_EQ(phases[k].read, backsolves);
        EXPECT_EQ(phases[k].endsAt, korvane::testing::offsetAfter(pairMap, "M00027"));
    }
}

}  // namespace
