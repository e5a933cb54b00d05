// The normal end of the main program: the end-of-run warnings and
// advice, the accuracy summary, the post-simulation levels and the
// closing of the run's files.

#include "driver/mainrun.hpp"

#include "auxfiles/accuracysummary.hpp"
#include "auxfiles/levelsresults.hpp"
#include "blocks/mslave.hpp"
#include "blocks/orsng.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqlowacc.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqnzbg.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/shsolcheck1.hpp"
#include "blocks/shsolcheck2.hpp"
#include "blocks/xqnz2.hpp"
#include "blocks/xqwens.hpp"
#include "command/closedata.hpp"
#include "command/closemain.hpp"
#include "driver/cpruns.hpp"
#include "harray/typedio.hpp"
#include "linear/pqmnz.hpp"
#include "manref/zvmanref.hpp"
#include "multistep/accuracysummary.hpp"
#include "multistep/convergence.hpp"
#include "multistep/servants.hpp"
#include "results/facenumbers.hpp"
#include "results/levels.hpp"
#include "results/rangetests.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/debugswitches.hpp"
#include "services/linewriter.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "services/stop.hpp"
#include "services/sysconst.hpp"
#include "sets/memsharing.hpp"
#include "tables/memreport.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"

namespace driver {

using namespace services::switches;

void endOfRunWarnings(MainRun& /*run*/, Failure& failure, ErrMsg& err)
{
    ErrMsg convergence;
    if (blocks::pqrcw1().automaticAccuracy != 0 || blocks::pqpf1()(2) > 1) {
        const bool shared = blocks::pqmemwf().usemvwk != 0;
        if (shared) {
            sets::pqarmv(true, err);
            if (calleeFailed(err, failure)) return;
        }
        multistep::pqwmve(multistep::runResultsList(), multistep::runConvergenceStatistics(), convergence);
        err = convergence;
        if (calleeFailed(err, failure)) return;
        if (shared) {
            sets::pqwdmv(err);
            if (calleeFailed(err, failure)) return;
        }
    }
    results::pqerwa(err);
    if (calleeFailed(err, failure)) return;
    // The range totals start from a clean message: the convergence warning
    // stays the run's final word.
    if (err.blank()) err = convergence;
    if (blocks::pqlowacc().accuracyTooLow != 0) {
        results::FaceCall call;
        call.when = "veryend";
        call.nmstsl = blocks::pqpf1()(7);
        results::pqface(call, err);
        (void)calleeFailed(err, failure);
    }
}

namespace {

// Step 10: the processor time the LU routine spent compressing, when it
// was large enough to be worth a change of options.
void compressionAdvice(Failure& failure, ErrMsg& err)
{
    const auto& zb = services::zvbas1();
    if (!zb.pgknowscputimes || zb.totalcpuforcompressionsma48a <= 150.0f) return;
    services::zvto2r(R"(\n Total CPU time for compressions %t %r seconds.)", R"(\x)", "in MA48A was about", " ",
                     zb.totalcpuforcompressionsma48a, 0.0f, err);
    if (!err.isError())
        services::zvto1(R"(\n  You might like to consider not allowing compressions\n%t)",
                        "   (though larger values of MMNZ may then be needed).", 0, err);
    if (!err.isError()) manref::manreftt("zkd5.5.2.1", "[See section 5.2.1 of ZKD-5.]", err);
    (void)calleeFailed(err, failure);
}

// Step 11: the smallest nonzero-array sizes that would have done, and the
// advice when the arrays had to grow during the run.
void nonzeroAdvice(const MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& nz = blocks::xqnz2();
    if (run.general.useMa48 == 0) nz(3) = nz(2);
    std::string third(128, ' ');
    std::int32_t length = 0;
    services::zvpitc(nz(3), third, length, err);
    if (calleeFailed(err, failure)) return;
    services::zvto(R"(\n (Minimum values for successful completion seem to be:)", err);
    if (!err.isError())
        services::zvtog("t", 0, R"(\n   MMNZ=%i, MMNZ1=%i, MMNZ2=%t.))", R"(\x)", R"(\x)", services::trimmed(third), " ",
                        " ", nz(1), nz(2), 0.0f, 0.0f, err);
    if (calleeFailed(err, failure)) return;
    const auto& zb = services::zvbas1();
    if (!services::equalTrimmed(zb.compressma48a, "no")) {
        services::zvto1(R"(  (But if you reset these parameters,\n %t)", "   ideally set them a few percent higher.)", 0,
                        err);
        if (calleeFailed(err, failure)) return;
    }
    const std::int32_t grown = linear::pqmnz().numnwalnz;
    if (grown <= 0) return;
    services::zvto1(R"(\n \%\% ADVICE. During this run MMNZ,MMNZ1 were)", " ", 0, err);
    if (!err.isError())
        services::zvtog("t", 0, R"(\n      reallocated %i times. This may have\n %t.)", R"(\x)", R"(\x)",
                        "   slowed down this run considerably", " ", " ", grown, 0, 0.0f, 0.0f, err);
    if (calleeFailed(err, failure)) return;
    const float reallocating = zb.totalcpuforreallocatesma48;
    if (zb.pgknowscputimes && (reallocating > 200.0f || (services::pqdebg()(kDebugReallocationTimes) != 0 && reallocating > 0.0f))) {
        services::zvto2r("  These reallocations added about %r seconds to", R"(\n   the total CPU time for this run.)",
                         " ", " ", reallocating, 0.0f, err);
        if (calleeFailed(err, failure)) return;
    }
    services::zvto2c("  We strongly suggest that you include an appropriate", R"(\n    statement of the form %t\n    %t.)",
                     "\"start with mmnz = <value> ;\"", "  in your Command file", err);
    if (!err.isError()) manref::manreftt("zkd3.13.3", "[See section 13.3 of ZKD-3.]", err);
    if (!err.isError()) services::zvto("  [Be guided by the minimum values shown just above.]", err);
    (void)calleeFailed(err, failure);
}

// Step 12: the sizes in use to the Report file, and the memory total.
void nonzeroReport(const MainRun& run, Failure& failure, ErrMsg& err)
{
    int on = 0;
    int unit = 0;
    services::zvrpt(on, unit, err);
    if (calleeFailed(err, failure)) return;
    const auto& zb = services::zvbas1();
    if (on != 0) {
        const auto& nz = blocks::xqnz2();
        const auto& use = blocks::pqnzbg();
        auto line = [&](std::string_view name, std::int64_t v) {
            services::zvtowe("f", unit, "a", std::string(name) + " = " + std::to_string(v));
        };
        line("MINNZ", nz(1));
        line("MINNZ1", nz(2));
        line("MINNZ2", nz(3));
        line("NUMNWALNZ", linear::pqmnz().numnwalnz);
        line("MMNZUSE", use(1));
        line("MMNZ1USE", use(2));
        line("MMNZ2USE", use(3));
        if (zb.pgknowscputimes)
            line("TotalCPUForReallocatesMA48", static_cast<std::int64_t>(zb.totalcpuforreallocatesma48));
    }
    tables::PqtmemInput tm;
    tm.subintervals = blocks::pqpf1()(2);
    tm.pgdsim = tables::hsinc1().pgdsim;
    tm.ma48 = usesMa48(run);
    tables::pqtmem(tm, err);
    if (calleeFailed(err, failure)) return;
    services::zvto1(R"( [The likely maximum memory used in this run has \n%t.]\n)",
                    "   been reported earlier - search for \"most memory\"", 0, err);
    (void)calleeFailed(err, failure);
}

// Step 16: a structurally singular left-hand side was solved with
// modified equations; the run ends with an error after its results.
void structurallySingular(Failure& failure, ErrMsg& err)
{
    services::zvto1(R"(\n \%\% LHS Matrix was structurally singular and have\n%t.)",
                    "   modified one or more equations in order to solve the model", 0, err);
    if (!err.isError()) manref::manreftt("zkd3.15.2", "[See section 15.2 of ZKD-3.]", err);
    if (!err.isError()) services::zvto("  Check the LOG file to see the details.", err);
    // The one pass solved was formed for its share of the shocks, which
    // the Solution file's record of the shocks (the whole ones) does not say.
    const float share = blocks::orsng().passShare;
    if (!err.isError() && share >= 1.0f) {
        services::zvto("  The results and updated data hold the whole of each shock.", err);
    } else if (!err.isError()) {
        services::zvtog("t", 0, R"(  The results and updated data hold %r percent of each)",
                        R"(\n   shock, the share of the one pass solved, while the)",
                        R"(\n   Solution file records the whole shocks.)", " ", " ", " ", 0, 0, 100.0f * share, 0.0f,
                        err);
    }
    if (!err.isError())
        services::zvto1(R"(\n  Keep this in mind when looking at the simulation\n%t\n)", "   results and updated data.", 0,
                        err);
    if (calleeFailed(err, failure)) return;
    found("E-LHS Structurally Singular", failure, err);
}

// Step 21: the first failed shock/solution check of the run, which is an
// internal error unless debug switch 30 suppresses it.
void shockSolutionCheck(Failure& failure, ErrMsg& err)
{
    const auto& c = blocks::shsolcheck1();
    services::zvto(" ", err);
    for (const std::string& line : blocks::shsolcheck2().lines)
        if (!err.isError() && !services::isBlank(line)) services::zvto1("%t", services::trimmed(line), 0, err);
    if (!err.isError()) services::zvto2r(" [Size of error is %r.]", R"(\x)", " ", " ", c.size, 0.0f, err);
    if (!err.isError() && c.failures > 1) {
        services::zvto1("There were a total of %i such errors during the run.", " ", c.failures, err);
        if (!err.isError()) services::zvto("The information above relates to the first of these.", err);
    }
    if (!err.isError())
        services::zvto1("%t above probably indicates a bug in this program.", "Sorry, the", 0, err);
    if (calleeFailed(err, failure)) return;
    if (services::pqdebg()(kDebugBugNoteDetail) != 0) {
        (void)say(" [Suppress the associated fatal error.]", failure, err);
        return;
    }
    internalFound("E-Shock/Solution check problem", failure, err);
}

// Steps 1 to 3: the accuracy summary of the overall results and, on the
// Solution file, its texts and the accumulated linear solution.  A run of
// other than three calculations has no accuracy records to summarise.
void accuracyAndLinearSolution(const MainRun& run, bool servant, Failure& failure, ErrMsg& err)
{
    const std::int32_t calculations = blocks::pqpf1()(7);
    // 1. The overall accuracy summary of a run of several subintervals.
    if (blocks::pqpf1()(2) > 1 && !servant) {
        const bool onFile = blocks::pqmemwf().usefgawk != 0;
        if (onFile) {
            sets::pqarfga(true, err);
            if (calleeFailed(err, failure)) return;
        }
        multistep::OverallSummary call;
        call.xacUnit = blocks::pqun1()(18);
        call.xacOpen = blocks::pqlg1()(blocks::lg1::kXacOpen) != 0;
        call.calculations = calculations;
        call.automaticAccuracy = blocks::pqrcw1().automaticAccuracy != 0;
        call.subintervals = blocks::pqpf1()(2);
        multistep::pqwoas(call, tables::hsinc5().vnfga, err);
        if (calleeFailed(err, failure)) return;
        if (onFile) {
            tables::dalfga(err);
            if (calleeFailed(err, failure)) return;
        }
    }
    const bool solutionOpen = blocks::pqlg1()(blocks::lg1::kSolutionOpen) != 0;
    const int solutionUnit = blocks::pqun1()(12);
    // 2. The accuracy summaries' texts on the Solution file.
    if (solutionOpen && calculations == 3) {
        auxfiles::zvwiacs("w", solutionUnit, 0, err);
        if (calleeFailed(err, failure)) return;
    }
    // 3. The accumulated linear solution on the Solution file, when asked for.
    if (calculations == 3 && solutionOpen && run.general.levelsResults != 0 && services::pqdebg()(kDebugLevelsResultsNote) != 0) {
        const tables::Hsinc5& h = tables::hsinc5();
        {
            services::HeaderEchoOff echo(err);
            if (calleeFailed(err, failure)) return;
            harray::putrv(solutionUnit, "LINA", whole(h.endsol), 1, h.tbcol, 1,
                          "Linear solution accumulated (including shocked components)", err);
        }
        (void)calleeFailed(err, failure);
    }
}

// Step 5: the levels after the simulation and, with levels results on,
// the levels results on the Solution file.
void postSimulationLevels(const MainRun& run, Failure& failure, ErrMsg& err)
{
    const tables::Hsinc1& m = tables::hsinc1();
    tables::Hsinc5& h = tables::hsinc5();
    const results::LevelsVariables table{whole(m.ncp), whole(m.vcstat), whole(m.vclev), whole(m.vclevc)};
    results::pqfnlv(run.dolevl, "post", table, whole(m.bvctp), whole(h.endsol), whole(h.prelev),
                    {h.pstlev.data(), static_cast<std::size_t>(h.pstlev.size())}, err);
    if (calleeFailed(err, failure) || run.general.levelsResults == 0) return;
    {
        services::HeaderEchoOff echo(err);
        if (calleeFailed(err, failure)) return;
        auxfiles::wrlsl4(blocks::pqun1()(12), services::zvbas1().programslfilewritetype, "A", err);
    }
    (void)calleeFailed(err, failure);
}

}  // namespace

void normalEnd(MainRun& run, ErrMsg err, NormalEntry entry)
{
    Failure failure = Failure::callee;
    const bool servant = blocks::mslave().isslave != 0;
    const bool simulating = simulatingKind(run);
    const bool simulates = tables::hsinc1().pgdsim;
    // 1-3: only a run that went through its subinterval loop has results.
    if (entry == NormalEntry::whole && simulates) {
        accuracyAndLinearSolution(run, servant, failure, err);
        if (err.isError()) errorExit(run, failure, err);
    }
    // 4: the final shock check of three calculations.
    if (entry == NormalEntry::whole && simulates && blocks::pqpf1()(7) == 3 && !servant) {
        shockCheck(run, "end", 0, err);
        if (calleeFailed(err, failure)) errorExit(run, failure, err);
    }
    // 5. The levels of the post-simulation job.
    if (entry == NormalEntry::whole && run.dolevl != 0 && !servant) {
        postSimulationLevels(run, failure, err);
        if (err.isError()) errorExit(run, failure, err);
    }
    // 6: the final complementarity state check.
    if (entry == NormalEntry::whole && simulates && !cpFinalCheck(run, failure, err)) errorExit(run, failure, err);
    // Nothing more is written into the Solution file: it is whole, and a
    // failure from here on leaves the run's files whole for their names.
    {
        std::string solution;
        std::string access;
        (void)services::inquireUnit(blocks::pqun1()(12), solution, access);
        services::markStagedFinished(solution);
    }
    // 7 onwards: the entries that did not go through the loop join here,
    // a servant told to stop further on.
    if (entry != NormalEntry::servantStop) {
        // 7. The run's total CPU time.
        if (blocks::pqpf1()(11) != 0) {
            services::zvto2r(" [Total CPU is %r seconds.]", R"(\x)", " ", " ", services::zvcpu() - run.cpuStart, 0.0f,
                             err);
            if (calleeFailed(err, failure)) errorExit(run, failure, err);
        }
        // 8: a servant's data files and reports are its master's; it goes
        // on at step 16.
        if (!servant) {
            // 9: the data files are closed here; the error exit need not again.
            command::pqcdfe(run.dataFiles.terminalRead, err);
            if (calleeFailed(err, failure)) errorExit(run, failure, err);
            run.exit.tablesReady = false;
            if (simulating) {
                compressionAdvice(failure, err);
                if (simulates && !err.isError()) nonzeroAdvice(run, failure, err);
                if ((simulates || run.files.saveEquations != 0) && !err.isError()) nonzeroReport(run, failure, err);
                if (err.isError()) errorExit(run, failure, err);
            }
            // 13-15. The end-of-run warnings.
            endOfRunWarnings(run, failure, err);
            if (err.isError()) errorExit(run, failure, err);
        }
    }
    // 16. A structurally singular system solved with modified equations ends as an error.
    if (simulating && blocks::orsng()(1) != 0) {
        structurallySingular(failure, err);
        errorExit(run, failure, err);
    }
    // 17: a servant's Solution and accuracy files are complete for its master.
    if (servant) {
        blocks::pqlg1()(blocks::lg1::kSolutionComplete) = 1;
        blocks::pqlg1()(blocks::lg1::kXacComplete) = 1;
    }
    // 18. A memory probe at the end.
    if (services::pqdebg()(kDebugMemoryProbes) != 0) {
        float mb = 0.0f;
        services::zvhmem("at the end", mb, err);
        if (calleeFailed(err, failure)) errorExit(run, failure, err);
    }
    // 19. The run's files closed.
    command::pqcmf(mainFileArgs(run), err);
    if (calleeFailed(err, failure)) {
        run.exit.tablesReady = false;
        errorExit(run, failure, err);
    }
    if (simulating) {
        // 20. The warning on the equations not satisfied accurately.
        if (simulates && blocks::pqpf1()(16) != 0) {
            multistep::xqrens(blocks::xqwens().count, err);
            if (calleeFailed(err, failure)) errorExit(run, failure, err);
        }
        // 21. The check of the shocks against the solution.
        if (blocks::shsolcheck1().recorded != 0) {
            shockSolutionCheck(failure, err);
            if (err.isError()) errorExit(run, failure, err);
        }
    }
    // 22: a servant's time for its calculation, and its Finished file
    // (after which it waits for its master to take its versions over).
    if (servant) {
        const auto& zb = services::zvbas1();
        const std::string lead =
            "Elapsed time for servant to do this " + std::to_string(blocks::pqpf1()(5)) + "-pass calculation is:";
        services::zvrelaps(lead, " ", " ", " ", zb.runstartyear, zb.runstartdayno, zb.runstartsecondsno, err);
        if (calleeFailed(err, failure)) errorExit(run, failure, err);
        multistep::writeslavefinishedfile(err);
        if (calleeFailed(err, failure)) errorExit(run, failure, err);
    }
    // 23. The run's stop.
    services::zvstop(err);
}

}  // namespace driver
