// tessaly's formula routines on storage filled at the shapes of synthdb's
// ladder of data base sizes, (REG, TRD, FAC) from (3, 4, 3) to (140, 65, 8),
// three margin goods, in two benchmarks:
//   - BM_TessalyFormulas: the 151 of drivers m00001 to m00005 (the five set
//     sizes of the first driver and the 146 model formulas);
//   - BM_TessalyCondensation: the 217 condensation routines s00155 to
//     s00371 of drivers m00007 to m00011.
// Both run in model order. Each iteration also times a reference in the
// same run - one plain pass summing every element of the coefficients
// those formulas read or write - and reports "ratio", the formulas' time
// over the reference's; the label names the costliest routines with their
// share of the time. The condensation benchmark also reports the shares of
// the two families expected to cost most: "share_3211", the routines over
// the (3, 2, 1, 1)-shaped arrays (s00341, s00350 to s00371), and
// "share_xx01", the sums over XX01 (s00156 to s00166).
// With --smoke only the smallest rung runs, once (the CTest).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "programs/tessaly/drivers.hpp"
#include "programs/tessaly/firstdriver.hpp"
#include "programs/tessaly/routines.hpp"
#include "programs/tessaly/storage.hpp"
#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/fileclose.hpp"
#include "services/linereader.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;
using Routine = void (*)(int, char, ErrMsg&);

// One routine to time with the tag the label shows for it. The tag is only text, so nothing ties
// it to the function: a wrong pair would compile and credit the time to the wrong name.
struct Named {
    const char* tag;
    Routine routine;
};

// The formulas of drivers m00001 to m00005 in model order.
const Named kFormulas[] = {
    {"S00001", tessaly::s00001}, {"S00002", tessaly::s00002}, {"S00003", tessaly::s00003},
    {"S00005", tessaly::s00005}, {"S00006", tessaly::s00006},
    {"S00009", tessaly::s00009}, {"S00010", tessaly::s00010}, {"S00011", tessaly::s00011},
    {"S00012", tessaly::s00012}, {"S00013", tessaly::s00013}, {"S00014", tessaly::s00014},
    {"S00015", tessaly::s00015}, {"S00016", tessaly::s00016}, {"S00017", tessaly::s00017},
    {"S00018", tessaly::s00018}, {"S00019", tessaly::s00019}, {"S00020", tessaly::s00020},
    {"S00021", tessaly::s00021}, {"S00022", tessaly::s00022}, {"S00023", tessaly::s00023},
    {"S00024", tessaly::s00024}, {"S00025", tessaly::s00025}, {"S00026", tessaly::s00026},
    {"S00027", tessaly::s00027}, {"S00028", tessaly::s00028}, {"S00029", tessaly::s00029},
    {"S00030", tessaly::s00030}, {"S00031", tessaly::s00031}, {"S00032", tessaly::s00032},
    {"S00033", tessaly::s00033}, {"S00034", tessaly::s00034}, {"S00035", tessaly::s00035},
    {"S00036", tessaly::s00036}, {"S00037", tessaly::s00037}, {"S00038", tessaly::s00038},
    {"S00039", tessaly::s00039}, {"S00040", tessaly::s00040}, {"S00041", tessaly::s00041},
    {"S00042", tessaly::s00042}, {"S00043", tessaly::s00043}, {"S00044", tessaly::s00044},
    {"S00045", tessaly::s00045}, {"S00046", tessaly::s00046}, {"S00047", tessaly::s00047},
    {"S00048", tessaly::s00048}, {"S00049", tessaly::s00049}, {"S00050", tessaly::s00050},
    {"S00051", tessaly::s00051}, {"S00052", tessaly::s00052}, {"S00053", tessaly::s00053},
    {"S00054", tessaly::s00054}, {"S00055", tessaly::s00055}, {"S00056", tessaly::s00056},
    {"S00057", tessaly::s00057}, {"S00058", tessaly::s00058}, {"S00059", tessaly::s00059},
    {"S00060", tessaly::s00060}, {"S00061", tessaly::s00061}, {"S00062", tessaly::s00062},
    {"S00063", tessaly::s00063}, {"S00064", tessaly::s00064}, {"S00065", tessaly::s00065},
    {"S00066", tessaly::s00066}, {"S00067", tessaly::s00067}, {"S00068", tessaly::s00068},
    {"S00069", tessaly::s00069}, {"S00070", tessaly::s00070}, {"S00071", tessaly::s00071},
    {"S00072", tessaly::s00072}, {"S00073", tessaly::s00073}, {"S00074", tessaly::s00074},
    {"S00075", tessaly::s00075}, {"S00076", tessaly::s00076}, {"S00077", tessaly::s00077},
    {"S00078", tessaly::s00078}, {"S00079", tessaly::s00079}, {"S00080", tessaly::s00080},
    {"S00081", tessaly::s00081}, {"S00082", tessaly::s00082}, {"S00083", tessaly::s00083},
    {"S00084", tessaly::s00084}, {"S00085", tessaly::s00085}, {"S00086", tessaly::s00086},
    {"S00087", tessaly::s00087}, {"S00088", tessaly::s00088}, {"S00089", tessaly::s00089},
    {"S00090", tessaly::s00090}, {"S00091", tessaly::s00091}, {"S00092", tessaly::s00092},
    {"S00093", tessaly::s00093}, {"S00094", tessaly::s00094}, {"S00095", tessaly::s00095},
    {"S00096", tessaly::s00096}, {"S00097", tessaly::s00097}, {"S00098", tessaly::s00098},
    {"S00099", tessaly::s00099}, {"S00100", tessaly::s00100}, {"S00101", tessaly::s00101},
    {"S00102", tessaly::s00102}, {"S00103", tessaly::s00103}, {"S00104", tessaly::s00104},
    {"S00105", tessaly::s00105}, {"S00106", tessaly::s00106}, {"S00107", tessaly::s00107},
    {"S00108", tessaly::s00108}, {"S00109", tessaly::s00109}, {"S00110", tessaly::s00110},
    {"S00111", tessaly::s00111}, {"S00112", tessaly::s00112}, {"S00113", tessaly::s00113},
    {"S00114", tessaly::s00114}, {"S00115", tessaly::s00115}, {"S00116", tessaly::s00116},
    {"S00117", tessaly::s00117}, {"S00118", tessaly::s00118}, {"S00119", tessaly::s00119},
    {"S00120", tessaly::s00120}, {"S00121", tessaly::s00121}, {"S00122", tessaly::s00122},
    {"S00123", tessaly::s00123}, {"S00124", tessaly::s00124}, {"S00125", tessaly::s00125},
    {"S00126", tessaly::s00126}, {"S00127", tessaly::s00127}, {"S00128", tessaly::s00128},
    {"S00129", tessaly::s00129}, {"S00130", tessaly::s00130}, {"S00131", tessaly::s00131},
    {"S00132", tessaly::s00132}, {"S00133", tessaly::s00133}, {"S00134", tessaly::s00134},
    {"S00135", tessaly::s00135}, {"S00136", tessaly::s00136}, {"S00137", tessaly::s00137},
    {"S00138", tessaly::s00138}, {"S00139", tessaly::s00139}, {"S00140", tessaly::s00140},
    {"S00141", tessaly::s00141}, {"S00142", tessaly::s00142}, {"S00143", tessaly::s00143},
    {"S00144", tessaly::s00144}, {"S00145", tessaly::s00145}, {"S00146", tessaly::s00146},
    {"S00147", tessaly::s00147}, {"S00148", tessaly::s00148}, {"S00149", tessaly::s00149},
    {"S00150", tessaly::s00150}, {"S00151", tessaly::s00151}, {"S00152", tessaly::s00152},
    {"S00153", tessaly::s00153}, {"S00154", tessaly::s00154},
};
// The count comes from the table itself and sizes the per-routine times below, so a row added or
// removed moves both together.
constexpr std::size_t kCount = sizeof(kFormulas) / sizeof(kFormulas[0]);
// Five set sizes plus S00009 to S00154, which is 154 - 9 + 1 = 146 formulas, make 151. Dropping or
// repeating a row stops the build instead of quietly changing what the benchmark measures.
static_assert(kCount == 151);

// The coefficients the formulas name: 2 to 173 but the two integers and
// the data no formula of these drivers reads.
constexpr int kNamed = 173;
// Decides by exclusion: a number in the list is out, and any other up to kNamed is in. There is no
// lower bound here, so the caller has to start at 1. Of 1 to 173 the list takes out 13, which
// leaves 160, the largest being 169.
bool named(int c)
{
    for (int unread : {1, 7, 56, 71, 76, 81, 82, 84, 103, 170, 171, 172, 173})
        if (c == unread) return false;
    return c <= kNamed;
}
// kSets is compared with the size list at run time in prepare, while kSubsets fixes the length of
// the pair array there. A change to the model's sets has to be made in these numbers and in both
// lists.
constexpr int kSets = 31, kSubsets = 19;
// Record groups in the statement file: enough for either benchmark.
constexpr std::size_t kGroups = kCount + 217;
// The number of margin goods is the same on every rung, and the non-margin goods are trd -
// kMargins, so a rung needs trd of at least 3. The smallest rung, trd = 4, leaves one non-margin
// good.
constexpr int kMargins = 3;

// The process id keeps two benchmark processes on one machine from writing over each other's file.
// Within a process the same name comes back for each rung, so a later prepare writes the file
// anew.
std::string benchPath(const std::string& what)
{
    return (std::filesystem::temp_directory_path() /
            ("tessaly-bench-" + std::to_string(::getpid()) + "-" + what))
        .string();
}

// A fresh run holding tessaly's storage at one rung: set sizes by the sets'
// roles, subsets mapped onto spread positions of their big sets, values in
// [0.5, 2] in every coefficient (no division meets a zero), and a statement file of one record
// per formula; the unit of that file, 0 when the run could not be made.
int prepare(std::int32_t reg, std::int32_t trd, std::int32_t fac)
{
    // The run context is reset first because prepare is called again for each rung, and again
    // whenever the library repeats a benchmark function to settle its iteration count. The set-up
    // calls that follow belong to the new run.
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("tessaly", 41000, err);
    services::zvssil(0);
    int begin = 0;
    services::zvunit("begin", begin, err);
    char c = ' ';
    std::int32_t line = 0, position = 0, counter = 0;
    services::zvstil("b", "n", c, line, position, counter, err);
    if (err.isError()) return 0;
    // The sink takes the text and drops it, so terminal output from the routines neither mixes
    // with the benchmark's report nor adds the cost of printing to the measured times.
    services::setTerminalSink([](std::string_view) { return true; });
    // Splits the factors in two, the first part getting the odd one: fac = 3 gives 2 and 1, fac =
    // 5 gives 3 and 2, fac = 8 gives 4 and 4. The two sizes add up to fac on every rung.
    const std::int32_t inUse = (fac + 1) / 2;
    // REG TRD MRG NMRG CGD FAC IND DEM ALLC ENDWS_COMM ENDWS_REST CAP REGR
    // TRDB, then the later sets by role, the stage sets and their pickers.
    const std::vector<std::int32_t> sizes = {
        reg, trd, kMargins, trd - kMargins, 1, fac, trd + 1, trd + fac, trd + fac + 1, inUse, fac - inUse, 1, trd + 1,
        trd, reg, trd, fac, reg, trd, trd + 1, reg, trd, fac, reg, trd, trd + 1, 2, 3, trd, 1, 1};
    // The subset pairs below index this list by set number, so a size left out would shift the
    // sets after it. A list of the wrong length ends the preparation before anything is installed
    // from it.
    if (static_cast<int>(sizes.size()) != kSets) return 0;
    driver::testing::installShapeModel(tessaly::shapeTable(), sizes);
    blocks::pqincf() = {1, 0.0f};
    blocks::pqbas1().ispqprog = 1;
    // Each pair is (small set, big set), numbered from 1 in the order of the size list; {3, 2}
    // puts the 3 margin goods into the trd goods. The position of a pair is its subset number, so
    // the order matters. More than 19 pairs would not compile, but fewer would leave pairs of
    // zeros, whose lookup at index -1 falls outside the list.
    const std::pair<int, int> subsets[] = {{3, 2}, {4, 2}, {2, 7}, {5, 7}, {6, 8},   {2, 8},   {8, 9},
                                           {5, 9}, {7, 9}, {10, 6}, {11, 6}, {12, 6}, {13, 7}, {14, 7},
                                           {27, 28}, {29, 2}, {30, 28}, {31, 28}, {30, 27}};
    // Each subset gets a block as long as the largest set, which is more than most need but makes
    // the start of a block simple arithmetic. On the smallest rung the largest size is trd + fac +
    // 1 = 8; on the largest it is reg = 140.
    const std::int32_t slots = *std::max_element(sizes.begin(), sizes.end());
    tables::allss("p", kSubsets, err);
    tables::allssm("p", kSubsets * slots + 1, err);
    if (err.isError()) return 0;
    auto& r = tables::hsinc5();
    for (int s = 1; s <= kSubsets; ++s) {
        // Set numbers count from 1 and the vector from 0, hence the - 1 here and below.
        const auto [small, big] = subsets[s - 1];
        const std::int32_t n = sizes[static_cast<std::size_t>(small - 1)], bigSize = sizes[static_cast<std::size_t>(big - 1)];
        r.ssltsn(s) = small;
        // Blocks start at 1 and follow one another without overlap: with 8 slots, subset 1 starts
        // at 1, subset 2 at 9 and subset 19 at 145, ending at 152, inside the 19 * 8 + 1 = 153
        // places allocated.
        r.ssmpst(s) = (s - 1) * slots + 1;
        // Spreads the n elements evenly over the big set, rounding down. For 4 elements in a set
        // of 7 the positions are 1, 2, 4 and 6. They stay distinct and within the big set as long
        // as n is not larger than bigSize; an empty subset writes nothing. The product is formed
        // in 64 bits so that it cannot overflow.
        for (std::int32_t k = 0; k < n; ++k)
            tables::hsinc6().ssmp(r.ssmpst(s) + k) =
                1 + static_cast<std::int32_t>(static_cast<std::int64_t>(k) * bigSize / std::max(n, 1));
    }
    // The coefficients are allocated from the set sizes held in r, so this has to come after the
    // shape model is installed and before the fill below, which goes by each array's own size.
    for (int c = 1; c <= tessaly::kNumCoefficients; ++c) tessaly::storage().ssal1c(c, r.mmnst, r.ssz, err);
    if (err.isError()) return 0;
    // The fixed seed gives a rung the same starting values whenever it is prepared, so differences
    // between runs of one build do not come from the data.
    std::mt19937 gen(43);
    std::uniform_real_distribution<float> value(0.5f, 2.0f);
    // Results are filled as well as inputs. The condensation benchmark depends on this: it runs
    // without the formulas of the earlier drivers, so whatever those would have computed has to
    // hold usable values already.
    for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
        auto& a = tessaly::storage().real(c);
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = value(gen);
    }
    auto& h1 = tables::hsinc1();
    h1.zdzval = 0.0f;
    h1.ndzval = 0.0f;
    h1.echo1 = false;
    tables::testing::StatementFileBuilder b;
    // The groups are identical, since the benchmark needs a record to be there for a routine, not
    // a particular statement. There are 151 + 217 = 368 of them, and one pass of the longer
    // benchmark uses 217.
    for (std::size_t g = 0; g < kGroups; ++g) {
        std::vector<std::byte> body(4, std::byte{' '});
        services::putInt32(body, 1);
        b.raw(body);
    }
    const std::string path = benchPath("statements.axs");
    if (!b.write(path)) return 0;
    int unit = 0;
    services::zvunit("new", unit, err);
    if (err.isError()) return 0;
    services::OpenRequest request;
    // The file is opened as an existing one for reading only, so the write above has to be
    // finished first.
    request.path = path;
    request.form = services::FileForm::Unformatted;
    request.status = services::FileStatus::Old;
    request.action = services::FileAction::Read;
    services::IoStatus st;
    if (!services::openUnit(unit, request, st)) return 0;
    // The unit is entered in the run's unit table as well as returned, since the routines receive
    // it as an argument while the table is shared state. The caller owns the open unit and has to
    // close it.
    blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
    return unit;
}

// One plain pass summing every element of the coefficients `csnos`.
double referenceSeconds(const std::vector<int>& csnos)
{
    // Runs over the same arrays in the same process as the formulas, so a busy or slow machine
    // affects both times and their ratio moves less than either. An empty list gives a time near
    // zero, which is why the callers test the reference before dividing.
    const auto t0 = Clock::now();
    double total = 0;
    for (const int c : csnos) {
        const auto& a = tessaly::storage().real(c);
        const float* p = a.data();
        for (std::int64_t k = 0; k < a.size(); ++k) total += p[k];
    }
    // Without this the sum would be unused and the compiler could drop the loops, leaving a
    // reference time of almost nothing and a meaningless ratio.
    benchmark::DoNotOptimize(total);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The coefficient numbers of the formula benchmark's reference pass, in increasing order and each
// once, so that an array used by many formulas still counts once.
std::vector<int> firstCsnos()
{
    std::vector<int> csnos;
    for (int c = 1; c <= kNamed; ++c)
        if (named(c)) csnos.push_back(c);
    return csnos;
}

// The condensation rows of drivers m00007 to m00011 in the order they run.
std::vector<const driver::StatementRow*> condensationRows()
{
    // These are pointers into the driver tables, not copies, so the rows have to outlive the
    // benchmark that uses them.
    std::vector<const driver::StatementRow*> rows;
    const auto& t = tessaly::driverTables();
    // The index counts from 0, so 6 is the seventh table. The loop runs to the end of the list: a
    // further driver with formulas would add rows here and fail the count check in the benchmark.
    for (std::size_t d = 6; d < t.size(); ++d)
        for (const auto& row : t[d].rows)
            if (row.routine != nullptr && (row.kind == driver::StatementKind::formula ||
                                           row.kind == driver::StatementKind::guardedFormula))
                rows.push_back(&row);
    return rows;
}

// The label: the `shown` costliest of `each` by tag, with their share.
std::string costliest(const std::vector<double>& each, double seconds, std::size_t shown,
                      const std::vector<std::string>& tags)
{
    // Sorts indices, not times, so that a time keeps its link to the tag at the same index. With
    // times 1, 5 and 2, tags A, B and C, a total of 8 and two shown, the label reads "costliest: B
    // 62.5% C 25.0%".
    std::vector<std::size_t> order(each.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    // The partial sort may not be asked for more elements than there are.
    shown = std::min(shown, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                      [&](std::size_t a, std::size_t b) { return each[a] > each[b]; });
    std::string label = "costliest:";
    for (std::size_t k = 0; k < shown; ++k) {
        char share[48];
        std::snprintf(share, sizeof share, " %s %.1f%%", tags[order[k]].c_str(),
                      seconds > 0 ? 100.0 * each[order[k]] / seconds : 0.0);
        label += share;
    }
    return label;
}

// Prepares one rung, then times the formulas one by one in model order. The values are not
// refilled between iterations, so a later pass works on what the earlier one left in the
// coefficients; the array sizes, and so the amount of data, stay the same.
void BM_TessalyFormulas(benchmark::State& state)
{
    const int unit = prepare(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
                             static_cast<std::int32_t>(state.range(2)));
    if (unit == 0) {
        state.SkipWithError("the run could not be prepared");
        return;
    }
    // Closes the unit on every way out from here on, including the early return when a formula
    // fails, so the next rung can prepare its own run.
    struct Closing {
        int unit;
        ~Closing()
        {
            services::IoStatus st;
            (void)services::closeUnit(unit, false, st);
        }
    } closing{unit};
    std::vector<double> each(kCount, 0.0);
    double seconds = 0, reference = 0;
    for (auto _ : state) {
        ErrMsg err;
        // Back to the first record before each pass. At one record per formula, passes that simply
        // read on would need 453 records by the third, more than the 368 in the file.
        services::zvrew(unit, err);
        for (std::size_t k = 0; k < kCount && !err.isError(); ++k) {
            // The clock is read around the single call, so the rewind and the reference pass stay
            // out of these sums. The library's own time for the iteration includes them, which
            // makes ms_per_pass the figure to read for the formulas.
            const auto t0 = Clock::now();
            kFormulas[k].routine(unit, 'y', err);
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            each[k] += t;
            seconds += t;
        }
        if (err.isError()) {
            // The library accepts leaving its loop early only after the benchmark has been marked
            // as skipped, so this call has to come before the return.
            state.SkipWithError(("a formula failed: " + err.trimmed()).c_str());
            return;
        }
        reference += referenceSeconds(firstCsnos());
    }
    std::vector<std::string> tags;
    for (const auto& f : kFormulas) tags.emplace_back(f.tag);
    state.SetLabel(costliest(each, seconds, 5, tags));
    const auto n = static_cast<double>(state.iterations());
    // The sums cover all iterations, so the time per pass is divided by their number. The ratio
    // needs no such division, as both of its sums grew over the same iterations.
    state.counters["ms_per_pass"] = seconds / n * 1e3;
    state.counters["ratio"] = reference > 0 ? seconds / reference : 0.0;
}

void BM_TessalyCondensation(benchmark::State& state)
{
    const auto rows = condensationRows();
    // The size is tested first, so front and back are not reached on an empty list. The test
    // covers the count and both ends; the tags and family shares below further rely on the rows in
    // between following in sequence.
    if (rows.size() != 217 || rows.front()->routine != &tessaly::s00155 || rows.back()->routine != &tessaly::s00371) {
        state.SkipWithError("the condensation rows are not s00155 to s00371");
        return;
    }
    // The coefficients those routines read or write, each once.
    std::vector<int> csnos;
    for (const auto* row : rows) {
        // A row lists the arrays its formula reads apart from the one it writes, and the reference
        // pass needs both.
        csnos.insert(csnos.end(), row->arrays.begin(), row->arrays.end());
        csnos.push_back(row->written);
    }
    // unique removes only neighbours that are equal, so the sort has to come first: 5, 3, 5
    // becomes 3, 5, 5 and then 3, 5. Without this a coefficient used by many routines would be
    // summed many times and make the ratio look better.
    std::sort(csnos.begin(), csnos.end());
    csnos.erase(std::unique(csnos.begin(), csnos.end()), csnos.end());
    // Called only after the row check, so a mismatch in the tables returns before a unit has been
    // opened.
    const int unit = prepare(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
                             static_cast<std::int32_t>(state.range(2)));
    if (unit == 0) {
        state.SkipWithError("the run could not be prepared");
        return;
    }
    struct Closing {
        int unit;
        ~Closing()
        {
            services::IoStatus st;
            (void)services::closeUnit(unit, false, st);
        }
    } closing{unit};
    std::vector<double> each(rows.size(), 0.0);
    double seconds = 0, reference = 0;
    for (auto _ : state) {
        ErrMsg err;
        services::zvrew(unit, err);
        for (std::size_t k = 0; k < rows.size() && !err.isError(); ++k) {
            const auto t0 = Clock::now();
            rows[k]->routine(unit, 'y', err);
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            each[k] += t;
            seconds += t;
        }
        if (err.isError()) {
            state.SkipWithError(("a condensation routine failed: " + err.trimmed()).c_str());
            return;
        }
        reference += referenceSeconds(csnos);
    }
    // Row k runs s00155 + k.
    std::vector<std::string> tags;
    double shaped = 0, xx01 = 0;
    // The number follows from the position: k = 1 to 11 are S00156 to S00166, k = 186 is S00341,
    // and k = 195 to 216 are S00350 to S00371. The open upper bound in the test below is enough
    // because the row check fixed the last routine.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int number = 155 + static_cast<int>(k);
        char tag[16];
        std::snprintf(tag, sizeof tag, "S%05d", number);
        tags.emplace_back(tag);
        if (number == 341 || number >= 350) shaped += each[k];
        if (number >= 156 && number <= 166) xx01 += each[k];
    }
    state.SetLabel(costliest(each, seconds, 8, tags));
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms_per_pass"] = seconds / n * 1e3;
    state.counters["ratio"] = reference > 0 ? seconds / reference : 0.0;
    state.counters["share_3211"] = seconds > 0 ? shaped / seconds : 0.0;
    state.counters["share_xx01"] = seconds > 0 ? xx01 / seconds : 0.0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    std::vector<char*> args;
    // The program's own switch is taken out before the library sees the arguments; the rest, with
    // the program name first, is passed on in its order.
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--smoke") smoke = true;
        else args.push_back(argv[i]);
    }
    for (auto* b : {benchmark::RegisterBenchmark("BM_TessalyFormulas", BM_TessalyFormulas),
                    benchmark::RegisterBenchmark("BM_TessalyCondensation", BM_TessalyCondensation)}) {
        // The names and the order of the values have to match the range(0), range(1) and range(2)
        // that both benchmarks read as reg, trd and fac.
        b->ArgNames({"reg", "trd", "fac"})->Unit(benchmark::kMillisecond);
        if (smoke) {
            b->Args({3, 4, 3})->Iterations(1);
        } else {
            // Each rung becomes a benchmark run of its own, with its own preparation. The
            // iteration count is left to the library here, while the smoke run fixes it at one.
            for (const auto& rung : std::vector<std::vector<std::int64_t>>{
                     {3, 4, 3}, {5, 7, 4}, {10, 12, 5}, {20, 20, 5}, {40, 40, 8}, {80, 57, 8}, {140, 65, 8}})
                b->Args(rung);
        }
    }
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
