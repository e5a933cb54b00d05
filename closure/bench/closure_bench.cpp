// The closure's lists at sizes beyond any model's: 100,000 component
// numbers typed in decreasing order (every append searches for a duplicate
// once the order is broken), a closure of 2 million columns turned from its
// map into lists and back, and an Environment file of 2 million columns
// written and read in both write types; the closure statements of a
// Command file over a million columns.
//
// Each benchmark also times a reference in the same run - parsing the same
// numbers with strtol, a plain pass over the map, a plain write and read of
// as many bytes as the file holds - and reports "ratio", its time over the
// reference's, and MB/s for the files.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "closure/closurestatements.hpp"
#include "closure/componentlist.hpp"
#include "closure/environment.hpp"
#include "closure/numberlist.hpp"
#include "command/cmfreader.hpp"
#include "command/install.hpp"
#include "harray/install.hpp"
#include <fstream>
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/recfile.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

// The process id in the name keeps two runs on one machine from writing over each other's files.
// `what` ends the name, so one process can hold several files side by side, such as "plain" next
// to "env.ha".
std::string benchPath(const std::string& what)
{
    return (std::filesystem::temp_directory_path() / ("closure-bench-" + std::to_string(::getpid()) + "-" + what))
        .string();
}

// Each benchmark in this file calls this before any other service, so units and settings left by
// an earlier benchmark do not carry over. The order matters: the run context is reset first, and
// the later calls then fill the fresh one.
void start()
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("korvane", 1, err);
    services::zvseha("off", err);
    // The sink drops the text and answers true, so messages sent to the terminal neither mix with
    // the benchmark table nor add the cost of real output to the times.
    services::setTerminalSink([](std::string_view) { return true; });
    harray::install();
}

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// 100,000 numbers typed in decreasing order, read in parts of 100 numbers.
void DecreasingNumbers(benchmark::State& state)
{
    start();
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    std::vector<std::string> parts;
    std::string all;
    // The outer loop has no step of its own; the inner one counts k down. With n = 100000 the
    // first part holds 100000 to 99901 and there are 1,000 parts. The blank after every number
    // keeps the last number of one part apart from the first of the next once they are joined in
    // `all`.
    for (std::int32_t k = n; k >= 1;) {
        std::string part;
        for (int j = 0; j < 100 && k >= 1; ++j, --k) part += std::to_string(k) + " ";
        parts.push_back(part);
        all += part;
    }
    std::vector<std::int32_t> list(static_cast<std::size_t>(n), 0);
    closure::NumberListSetup setup;
    // The capacity is exactly n, so there is no room to spare: a number stored twice would not
    // fit. `setup.list` is given the vector built above, which therefore has to stay alive and
    // keep its size while the setup is in use.
    setup.capacity = n;
    setup.capacityName = "MMCOMP";
    setup.list = list;
    setup.endAtSemicolon = true;
    double mine = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        closure::NumberListResult r;
        ErrMsg err;
        // The first part is sent with 's', the last with 'e' and those between with 'c', and `r`
        // carries the reading state from call to call. A single part would get 's' and never 'e',
        // so n has to be above 100 for the list to be ended; the 100000 registered below gives
        // 1,000 parts.
        for (std::size_t p = 0; p < parts.size(); ++p)
            closure::clcmp2(p == 0 ? 's' : (p + 1 == parts.size() ? 'e' : 'c'), parts[p], setup, r, err);
        if (err.isError() || !r.ok || r.count != n) state.SkipWithError("list not read");
        mine += seconds(t0);
        t0 = Clock::now();
        const char* s = all.c_str();
        char* end = nullptr;
        std::int64_t sum = 0;
        // strtol leaves `end` equal to `s` when it finds no further number, which happens at the
        // blank that closes the text, and that ends the loop. Passing the sum to DoNotOptimize
        // afterwards keeps the compiler from dropping the whole pass.
        for (long v = std::strtol(s, &end, 10); end != s; v = std::strtol(s, &end, 10)) {
            sum += v;
            s = end;
        }
        benchmark::DoNotOptimize(sum);
        reference += seconds(t0);
    }
    // Both times are sums over the same iterations, so the number of iterations cancels out of the
    // ratio.
    state.counters["ratio"] = mine / reference;
}
BENCHMARK(DecreasingNumbers)->Arg(100000)->Unit(benchmark::kMillisecond);

// A closure of 1,000 variables of 2,000 components, every other one partly
// exogenous (every third component), as a map and as lists.
struct BigClosure {
    static constexpr std::int32_t kVars = 1000;
    static constexpr std::int32_t kSize = 2000;
    std::vector<std::string> names;
    // A member initializer runs before the constructor body, so the component counts are already
    // in place when the body passes `ncp` to ssctl.
    std::vector<std::int32_t> ncp = std::vector<std::int32_t>(kVars, kSize);
    std::vector<std::int32_t> exo, endo, exList, endList;
    std::string map;
    BigClosure()
    {
        for (std::int32_t v = 0; v < kVars; ++v) {
            names.push_back(services::padded("v" + std::to_string(v), 15));
            std::int32_t x = 0;
            for (std::int32_t k = 1; k <= kSize; ++k) {
                // Variables are counted from 0 here. An even one has no exogenous component; an
                // odd one has components 3, 6, ... 1998, which makes 666 exogenous and 1,334
                // endogenous. The letters of variable v therefore start at map position v * 2000.
                const bool exogenous = v % 2 == 0 ? false : k % 3 == 0;
                map += exogenous ? 'x' : 'n';
                if (exogenous) ++x;
            }
            exo.push_back(x);
            endo.push_back(kSize - x);
        }
        // A component gives at most one entry to a list, so the map's length is a sure upper bound
        // for both. ssctl reports the length it used in `l`, and the lists are then cut to it,
        // because their size() is later taken as the number of entries.
        exList.assign(map.size(), 0);
        endList.assign(map.size(), 0);
        std::int32_t l = 0;
        ErrMsg err;
        closure::ssctl('x', 1, map, kVars, ncp, 0, exo, "MMLIST", 0, exList, l, err);
        exList.resize(static_cast<std::size_t>(l));
        closure::ssctl('n', 1, map, kVars, ncp, 0, endo, "MMLIST", 0, endList, l, err);
        endList.resize(static_cast<std::size_t>(l));
    }
};

void MapAndLists(benchmark::State& state)
{
    start();
    BigClosure c;
    std::vector<std::int32_t> list(c.map.size(), 0);
    std::string map(c.map.size(), ' ');
    double mine = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ErrMsg err;
        // The two conversions run back to back on the same data: ssltc writes the letters into
        // `map` from the counts and the list, and ssctl then reads that map to rebuild the list.
        // ssltc has to come first, since the map starts out blank.
        closure::ssltc('x', 'n', c.exo, c.exList, c.ncp, static_cast<std::int64_t>(map.size()), BigClosure::kVars, map,
                       1, err);
        std::int32_t l = 0;
        closure::ssctl('x', 1, map, BigClosure::kVars, c.ncp, 0, c.exo, "MMLIST", 0, list, l, err);
        if (err.isError()) state.SkipWithError("conversion failed");
        mine += seconds(t0);
        t0 = Clock::now();
        std::int64_t count = 0;
        for (char ch : c.map) count += ch == 'x';
        // The copy goes into the same `map` that the next iteration's ssltc writes again, so the
        // reference needs no second buffer of 2 million letters.
        std::copy(c.map.begin(), c.map.end(), map.begin());
        benchmark::DoNotOptimize(count);
        reference += seconds(t0);
    }
    state.counters["ratio"] = mine / reference;
}
BENCHMARK(MapAndLists)->Unit(benchmark::kMillisecond);

void EnvironmentFile(benchmark::State& state)
{
    start();
    // The benchmark's argument picks the write type, and the type also becomes part of the file
    // name, so the two registered runs use different paths.
    const char* type = state.range(0) == 0 ? "ha" : "4b";
    BigClosure c;
    // The fields are filled by position, and each list's entry count comes directly before the
    // list itself. A change to the order of the fields in StoredClosure has to be followed here.
    const closure::StoredClosure stored{"big", 1, "a big closure", BigClosure::kVars, c.names, c.ncp, c.exo, c.endo,
                                        static_cast<std::int32_t>(c.exList.size()), c.exList,
                                        static_cast<std::int32_t>(c.endList.size()), c.endList};
    const std::string path = benchPath(std::string("env.") + type);
    const std::string plain = benchPath("plain");
    // The reader's arrays are sized for the full closure before timing starts. The component lists
    // get one place per letter of the map, the most they could need, so the read does not depend
    // on how long the written lists turned out.
    std::vector<std::string> names(BigClosure::kVars, std::string(15, ' '));
    std::vector<std::int32_t> comps(BigClosure::kVars), exo(BigClosure::kVars), endo(BigClosure::kVars),
        exList(c.map.size()), endList(c.map.size());
    double mine = 0, reference = 0, bytes = 0;
    for (auto _ : state) {
        // The timed stretch covers the whole life of the file: taking a unit, writing, closing,
        // opening again, reading and closing. The file is closed with "keep" so that the same path
        // can be opened as "old", and with "delete" at the end so that the next iteration can open
        // it as "new" again.
        auto t0 = Clock::now();
        ErrMsg err;
        int unit = 0, opened = 0;
        services::zvunit("new", unit, err);
        services::opflpn(unit, path, "new", "unformatted", opened, err);
        // The write type lives in the run-wide state rather than in an argument, so it has to be
        // set before writeEnvironment is called.
        services::zvbas1().programenvfilewritetype = type;
        closure::writeEnvironment(unit, false, "bench", stored, err);
        services::clseq(unit, "keep", err);
        services::opflpn(unit, path, "old", "unformatted", opened, err);
        closure::ReadClosure read;
        read.names = names;
        read.components = comps;
        read.exo = exo;
        read.endo = endo;
        read.exList = exList;
        read.endList = endList;
        closure::rden4(unit, BigClosure::kSize, false, read, err);
        services::clseq(unit, "delete", err);
        services::zvunit("end", unit, err);
        if (err.isError()) state.SkipWithError("file not written and read");
        mine += seconds(t0);
        // The size is worked out from the data, not asked of the file: four bytes for each list
        // entry and sixteen for each variable, which is 16,000 bytes for the 1,000 variables.
        // Anything the file holds beyond that is left out of both the reference and MB/s.
        bytes = static_cast<double>((c.exList.size() + c.endList.size() + 4 * BigClosure::kVars) * 4);

        t0 = Clock::now();
        // Building the buffer and removing the plain file are inside the reference time, just as
        // creating and deleting the Environment file are inside the other.
        std::vector<char> buffer(static_cast<std::size_t>(bytes), 'a');
        const int fd = ::open(plain.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        if (fd >= 0) {
            benchmark::DoNotOptimize(::write(fd, buffer.data(), buffer.size()));
            ::close(fd);
        }
        const int in = ::open(plain.c_str(), O_RDONLY);
        if (in >= 0) {
            benchmark::DoNotOptimize(::read(in, buffer.data(), buffer.size()));
            ::close(in);
        }
        std::filesystem::remove(plain);
        reference += seconds(t0);
    }
    state.counters["ratio"] = mine / reference;
    // The factor 2 counts each byte once as written and once as read. With 8,000,000 bytes, 10
    // iterations and 2 seconds in all, this gives 2 * 8 * 10 / 2 = 80 MB/s.
    state.counters["MB/s"] = benchmark::Counter(2 * bytes / 1.0e6 * static_cast<double>(state.iterations()) / mine);
}
BENCHMARK(EnvironmentFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The closure statements of a Command file over a million columns: 1,000
// variables of 1,000 components each (one set of 1,000 named elements),
// 10,000 statements of every form (numbers, ranges, lists within a word,
// elements, whole variables, swaps) and a final "rest" statement.  The
// file is read into the store outside the timing; the reference is a plain
// pass that marks the same components in a letter map.
struct StatementModel {
    static constexpr std::int32_t kVars = 1000;
    static constexpr std::int32_t kSize = 1000;
    std::vector<std::int32_t> sizes{kSize};
    std::vector<char> states{'k'};
    std::vector<std::int32_t> offsets{1};
    std::vector<std::string> setNames{services::padded("S", 12)};
    std::vector<std::string> elements;
    std::vector<char> kinds{'n'};
    // One empty vector stands behind all the subset tables that have no entries, which fits the
    // subset count of 0 given in system().
    std::vector<std::int32_t> noSubsets, mapStarts{1};
    std::vector<std::string> names, levels;
    std::vector<std::int32_t> argCounts, argSets, components, mapOffsets;
    std::vector<std::string> lines;
    StatementModel()
    {
        for (std::int32_t e = 1; e <= kSize; ++e) elements.push_back(services::padded("e" + std::to_string(e), 12));
        for (std::int32_t v = 0; v < kVars; ++v) {
            const std::string n = "v" + std::to_string(v + 1);
            names.push_back(services::padded(n, 15));
            levels.push_back(std::string(12, ' '));
            argCounts.push_back(1);
            argSets.push_back(1);
            components.push_back(kSize);
            // The offset is the number of columns before the variable, so v1 has 0 and v3 has
            // 2000.
            mapOffsets.push_back(v * kSize);
            // The ten statements of a variable cover each of its 1,000 components exactly once:
            // 100 + 100 + 1 + 99 + 3 + 97 + 100 + 100 + 400. The final "rest" statement therefore
            // finds nothing left to set. The swap exchanges an exogenous and an endogenous
            // component, so it has to stay after the first two lines and does not change the
            // counts.
            lines.push_back("exogenous " + n + " 1-100 ;");
            lines.push_back("endogenous " + n + " 101-200 ;");
            lines.push_back("exogenous " + n + "(\"e201\") ;");
            lines.push_back("endogenous " + n + " 202-300 ;");
            lines.push_back("exogenous " + n + " 301,303,305 ;");
            lines.push_back("endogenous " + n + " 302 304 306-400 ;");
            lines.push_back("exogenous " + n + " 401-500 ;");
            lines.push_back("swap " + n + " 1 = " + n + " 101 ;");
            lines.push_back("endogenous " + n + " 501-600 ;");
            lines.push_back(v % 2 == 0 ? "exogenous " + n + " 601-1000 ;" : "endogenous " + n + " 601-1000 ;");
        }
        lines.push_back("rest endogenous ;");
    }
    // The subset tables hold spans over this object's vectors, so the StatementModel has to
    // outlive the returned system and its vectors must not grow meanwhile.
    closure::CondensedSystem system() const
    {
        // A `postsim` function is supplied because an empty one would send the question to the
        // model's own tables, which this benchmark never fills.
        closure::SubsetTables subsets{0, noSubsets, noSubsets, noSubsets, mapStarts, noSubsets, 0, kinds,
                                      [](std::int32_t, char& flag, ErrMsg&) { flag = 'n'; }};
        return {kVars, names, levels, components, argCounts, argSets, mapOffsets,
                {sizes, states, offsets, setNames, elements}, {1, setNames}, subsets};
    }
};

void ClosureStatementsOverAMillionColumns(benchmark::State& state)
{
    start();
    command::install();
    StatementModel m;
    const std::string path = benchPath("statements.cmf");
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // loop opens it for reading.
        std::ofstream out(path);
        for (const std::string& l : m.lines) out << l << "\n";
    }
    const auto columns = static_cast<std::size_t>(StatementModel::kVars) * StatementModel::kSize;
    std::string map(columns, 'u'), plain(columns, 'u');
    std::vector<std::int32_t> exo(StatementModel::kVars), endo(StatementModel::kVars), exList(columns),
        endList(columns), work1(StatementModel::kSize), work2(StatementModel::kSize);
    const closure::CondensedSystem system = m.system();
    double mine = 0, reference = 0;
    for (auto _ : state) {
        ErrMsg err;
        int unit = 0;
        services::zvunit("new", unit, err);
        services::OpenRequest request;
        request.path = path;
        request.form = services::FileForm::Formatted;
        request.status = services::FileStatus::Old;
        request.action = services::FileAction::Read;
        services::IoStatus st;
        // The unit table begins at kFirstUnit, so the unit number is shifted down to give the
        // index. `entry` is a reference into the table: the file opened below belongs to the unit
        // until it is reset.
        auto& entry = services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
        entry.file = services::RecordFile::open(request, st);
        if (entry.file) command::readCommandFile(unit, err);
        if (entry.file) (void)entry.file->close(true, st);
        entry.file.reset();
        services::zvunit("end", unit, err);
        services::zvscmf(1);
        if (err.isError()) {
            state.SkipWithError(("Command file not read: " + err.trimmed()).c_str());
            break;
        }
        // The previous iteration left its finished closure in these arrays. Without the reset the
        // statements would start from components that are already set instead of from 'u' and zero
        // counts.
        std::fill(map.begin(), map.end(), 'u');
        std::fill(exo.begin(), exo.end(), 0);
        std::fill(endo.begin(), endo.end(), 0);
        closure::ClosureLists lists{map, exo, endo, exList, endList, 0, 0};
        auto t0 = Clock::now();
        closure::enincf(system, lists, StatementModel::kSize, "MMCOMP", 0, work1, work2, false, err);
        mine += seconds(t0);
        if (err.isError()) {
            state.SkipWithError(err.trimmed().c_str());
            break;
        }
        // 2-100, the swap's 101, 201, 301 303 305, 401-500, then 601-1000
        // for the odd-numbered variables.
        if (exo[0] != 604 || exo[1] != 204) {
            state.SkipWithError("unexpected closure");
            break;
        }

        t0 = Clock::now();
        // The range is counted from 0 and leaves out `to`, so mark(o, o + 100, 'x') covers
        // components 1 to 100. `plain` is never compared with `map`; components 301, 303, 305 and
        // the swapped pair simply take the letter of the range around them.
        const auto mark = [&](std::size_t from, std::size_t to, char letter) {
            std::fill(plain.begin() + static_cast<std::ptrdiff_t>(from), plain.begin() + static_cast<std::ptrdiff_t>(to),
                      letter);
        };
        for (std::size_t v = 0; v < static_cast<std::size_t>(StatementModel::kVars); ++v) {
            const std::size_t o = v * StatementModel::kSize;
            mark(o, o + 100, 'x');
            mark(o + 100, o + 200, 'n');
            mark(o + 200, o + 201, 'x');
            mark(o + 201, o + 300, 'n');
            mark(o + 300, o + 400, 'n');
            mark(o + 400, o + 500, 'x');
            mark(o + 500, o + 600, 'n');
            mark(o + 600, o + 1000, v % 2 == 0 ? 'x' : 'n');
        }
        benchmark::DoNotOptimize(plain.data());
        reference += seconds(t0);
    }
    // The floor keeps the division finite when the loop was left before a reference was timed.
    state.counters["ratio"] = mine / std::max(reference, 1e-9);
    std::filesystem::remove(path);
}
// The count is fixed at two iterations instead of being left to the library, because each one also
// reads the whole Command file again outside the timing.
BENCHMARK(ClosureStatementsOverAMillionColumns)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

// This defines main() for the program. passshocks_bench.cpp registers its benchmark without
// defining one, so it has to get main() from elsewhere.
BENCHMARK_MAIN();
