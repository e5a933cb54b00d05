// A small program built on the run frame alone: it starts a run, takes the
// other words of its command line as instructions, and stops.  The run-frame
// tests start it as a separate process and look at its exit code, its
// terminal output, its log and its Report file.
//
//   ask        read one answer (from the terminal or the Stored-input file)
//   warn       count a warning and end with a "W-" message
//   fail       end with an "E-" message (exit code 1)
//   fail2      end with an "E2" message (exit code 2)
//   internal   record an internal error (exit code 4)
//   report=F   write the run's Report file to the existing file F
#include <string>
#include <vector>

#include "command/install.hpp"
#include "command/prompts.hpp"
#include "harray/install.hpp"
#include "manref/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileopen.hpp"
#include "services/fsys.hpp"
#include "services/logfile.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/startup.hpp"
#include "services/stop.hpp"
#include "services/units.hpp"

using namespace services;

int main(int argc, char** argv)
{
    setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    command::install();
    harray::install();
    manref::install();
    ErrMsg err;
    zvstrt("<zvframe  17-DEC-2026 (a test program)>", "TESTNOTE ", 1, 0, "PQPROG", 41000, err);
    if (err.isError()) zvstop(err);

    const Zvbas1& b = zvbas1();
    // What the options reading of a model program does next: without a named
    // log the temporary log is given up.
    if (!b.logcml && !b.loncml) {
        int inUse = 1;
        zvtlg(inUse, 0, err);
        if (err.isError()) zvstop(err);
    }
    for (std::int32_t i = 0; i < b.pgnumotherwordscommandline && !err.isError(); ++i) {
        const std::string word = trimmed(b.pgotherwordscommandline[static_cast<std::size_t>(i)]);
        if (word == "ask") {
            zvto("Your answer >", err);
            std::string answer = blanks(80);
            command::zvincs(answer, err);
            if (!err.isError()) zvto1(" Answer was '%t'", answer, 0, err);
        } else if (word == "warn") {
            std::int32_t one = 1;
            zvwrn("in", one);
            err.set("W-Something to look at");
        } else if (word == "fail") {
            err.set("E-Test failure");
        } else if (word == "fail2") {
            err.set("E2-Test failure of the second kind");
        } else if (word.rfind("report=", 0) == 0) {
            int unit = 0;
            zvunit("new", unit, err);
            int reclUsed = 0, opened = 0;
            if (!err.isError()) opseq(unit, word.substr(7), "wro", "formatted", 0, reclUsed, opened, err);
            if (!err.isError() && opened == 0) err.set("E-Report file not opened");
            if (!err.isError()) zvsrpt(1, unit);
        } else if (word == "internal") {
            zvpger(0);
            err.set("E-Internal test failure");
        }
    }
    if (!err.isError()) {
        ErrMsg shown;
        zvto(R"(\n Run-frame test program done.)", shown);
        if (shown.isError()) err = shown;
    }
    zvstop(err);
}
