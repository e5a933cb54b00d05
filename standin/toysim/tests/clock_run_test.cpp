// toysim as a process under a wall clock set far from today (a module
// loaded ahead of the C library answers its readings): before 1970, past
// 2262 (the last year a count of nanoseconds since 1970 reaches in 64
// bits) and at the last second of 9999.  Every date the run writes, in
// its log, on its terminal and in its files' histories, is the clock's
// (or an input's, which the run shows).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <utility>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;
using namespace toysim::testing;

class ToyClock : public services::testing::RunFixture {};

// The dates of the "at HH:MM:SS on DD-MON-YYYY" stamps in the text.
std::set<std::string> stampedDates(const std::string& text)
{
    static const std::regex stamp(R"(at \d\d:\d\d:\d\d on (\d\d-[A-Z]{3}-\d{4}))");
    std::set<std::string> dates;
    for (std::sregex_iterator it(text.begin(), text.end(), stamp), end; it != end; ++it) dates.insert((*it)[1]);
    return dates;
}

TEST_F(ToyClock, DatesFarFromTodayAreWrittenAsTheClockGivesThem)
{
    struct Case {
        const char* name;
        const char* seconds;   // since 1970, in UTC
        const char* date;
    };
    const Case cases[] = {{"1906", "-2000000000", "16-AUG-1906"},
                          {"2286", "10000000000", "20-NOV-2286"},
                          {"9999", "253402300799", "31-DEC-9999"}};
    const char* const zone = std::getenv("TZ");
    const std::string priorZone = zone != nullptr ? zone : "";
    ::setenv("TZ", "UTC", 1);
    // The dates the example's inputs and the program's Auxiliary files
    // were made on, which a run shows too.
    std::set<std::string> inputs;
    for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE))
        inputs.merge(stampedDates(fileBytes(e.path().string())));
    for (const char* aux : {"toysim.axs", "toysim.axt"})
        inputs.merge(stampedDates(fileBytes((fs::path(ZV_TOYSIM).parent_path() / aux).string())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("ZV_TEST_REALTIME", c.seconds, 1);
        ::setenv("LD_PRELOAD", preloadedAhead(ZV_CLOCKAHEAD).c_str(), 1);
        const ToyProcessRun run =
            runToyProcess(ToyProgram{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE}, (fs::path(tempDir()) / c.name).string(), {});
        ::unsetenv("LD_PRELOAD");
        ::unsetenv("ZV_TEST_REALTIME");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const fs::path dir = fs::path(tempDir()) / c.name;
        const std::pair<const char*, std::string> written[] = {{"log", run.log},
                                                                {"terminal", run.output},
                                                                {"toysim-term.txt", fileBytes(dir / "toysim-term.txt")},
                                                                {"basedata-upd.har", fileBytes(dir / "basedata-upd.har")}};
        for (const auto& [what, text] : written) {
            SCOPED_TRACE(what);
            std::set<std::string> dates = stampedDates(text);
            for (const std::string& d : inputs) dates.erase(d);
            // The terminal shows no date of the run's own.
            if (std::string_view(what) == "terminal") dates.insert(c.date);
            EXPECT_EQ(dates, std::set<std::string>{c.date});
        }
    }
    if (zone != nullptr) ::setenv("TZ", priorZone.c_str(), 1);
    else ::unsetenv("TZ");
}

}  // namespace
