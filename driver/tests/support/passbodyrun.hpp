// A simulating run positioned on the first pass of the run, with toy
// drivers in the descriptor's groups and the real subsystems below them,
// for the tests that run stretches of the machine from prepared states.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "closure/install.hpp"
#include "command/install.hpp"
#include "driver/mainprogram.hpp"
#include "driver/runloop.hpp"
#include "driver/tests/support/simulatingrun.hpp"
#include "harray/install.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "linear/install.hpp"
#include "modelaccess/install.hpp"
#include "multistep/install.hpp"
#include "results/install.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"
#include "sets/install.hpp"
#include "statements/install.hpp"
#include "tables/runtables.hpp"

namespace driver::testing {

// A run positioned on the first pass of the run: pass 1 of calculation 1
// of subinterval 1, first entry, with an Auxiliary Statement file holding
// the record groups the pass body positions at.
class PassBodyFixture : public SimulatingRunFixture {
protected:
    void SetUp() override
    {
        SimulatingRunFixture::SetUp();
        // The installers the main program calls at its start.
        command::install();
        harray::install();
        statements::install();
        sets::install();
        modelaccess::install();
        closure::install();
        linear::install();
        results::install();
        multistep::install();
        harray::testing::FileBytes f;
        for (const char* tag : {"BCBC", "BEQS", "BBSL", "BUPD"}) {
            f.add(harray::testing::Body().text(tag));
            f.add(harray::testing::Body().blanks4().i32(1));
        }
        // The extrapolation of the updated data: nothing to do.
        f.add(harray::testing::Body().text("BUDX"));
        f.add(harray::testing::Body().blanks4().text("dn"));
        const std::string path = (std::filesystem::current_path() / "model.axs").string();
        harray::testing::writeFile(path, f.bytes());
        axs = harray::testing::openUnit(path, false, false);
        ASSERT_NE(axs, 0);
        blocks::pqun1()(blocks::un1::kAuxStatement) = axs;
        auto& pf = blocks::pqpf1();
        pf(1) = 1;
        pf(2) = 1;
        pf(3) = 1;
        pf(4) = 1;
        pf(5) = 1;
        pf(6) = 1;
        pf(7) = 1;
        run.passNumber = 1;
        run.pass.passCount = 1;
        run.pass.passes = 1;
        run.pass.firstPassOfRun = 1;
        run.subintervalRuns = 1;
        run.calculationTrips = 1;
        run.multiStepBound = 1;
        run.fractions = {0.0, 1.0, 1.0};
        tables::hsinc1().method = services::padded("euler", 6);
        program.groups.first = first;
        program.groups.second = second;
        program.groups.updates = updateDrivers;
        // The end of a calculation checks its shocks; the end of the
        // simulation writes the change types to the Solution file.
        noShocks("run.swk");
        blocks::pqun1()(12) = harray::testing::openUnit(tempPath("run.sl4"), true);
    }
    void TearDown() override
    {
        harray::testing::closeUnit(axs);
        SimulatingRunFixture::TearDown();
    }
    Stage stagesFrom(Stage from)
    {
        const Stage end = runStages(run, from, failure, err);
        names.clear();
        for (const Transition& t : run.transitions) names.emplace_back(stageName(t.stage));
        return end;
    }
    // The log from `from`, one line per stage: its name followed by the
    // position words `words` gives.
    std::vector<std::string> logFrom(Stage from, std::string (*words)(const Transition&))
    {
        run.transitions.clear();
        (void)stagesFrom(from);
        std::vector<std::string> lines;
        for (const Transition& t : run.transitions) lines.push_back(std::string(stageName(t.stage)) + " " + words(t));
        return lines;
    }
    bool said(const std::string& text) const { return terminalText().find(text) != std::string::npos; }
    int axs = 0;
    Failure failure = Failure::callee;
    services::ErrMsg err;
    std::vector<std::string> names;
    // What the toy drivers saw: the closure's state when each group ran.
    std::vector<std::string> calls;
    std::vector<DriverEntry> first{{"M00001", [this](PassArguments&, services::ErrMsg&) {
                                        calls.push_back(std::string("first closure=") + (run.closureDone ? "1" : "0"));
                                    }}};
    std::vector<DriverEntry> second{{"M00008", [this](PassArguments&, services::ErrMsg&) {
                                         calls.push_back(std::string("second closure=") + (run.closureDone ? "1" : "0"));
                                     }}};
    // The update drivers: the first clears what `clear` names.
    std::string clear;
    std::vector<GroupDriver<UpdateArguments>> updateDrivers{
        {"M00028",
         [this](UpdateArguments& a, services::ErrMsg&) {
             calls.push_back("M00028 code=" + std::to_string(a.updateCode));
             if (clear == "RTSIOK") a.rangeTestsPassed = 0;
             if (clear == "CONTSI") a.continueSubinterval = 0;
         }},
        {"M00029", [this](UpdateArguments&, services::ErrMsg&) { calls.push_back("M00029"); }},
        {"M00030", [this](UpdateArguments&, services::ErrMsg&) { calls.push_back("M00030"); }},
    };
};

}  // namespace driver::testing
