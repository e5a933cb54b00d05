/*
 * Sets up and checks runs of korvane's equation drivers, either on tables made by hand or on
 * tables copied from a statement pass. Most functions work through shared global tables
 * (`hsinc5()`, `hsinc5b()`, `hsinc6()`, `storage()`), so what one call leaves is the input of the
 * next. In a hand-made run `installHandRun` comes first, then set sizes and mappings, then
 * `allocateEveryCoefficient`, which reads those sizes, and only then `takePassValues`, which needs
 * arrays of matching size. The lockstep part positions a unit at the equations, runs drivers under
 * a record probe and collects the offsets read, for comparison with `mappedRecords`.
 */
#include "programs/korvane/tests/support/equations_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "blocks/pqbas1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "harray/recordgroups.hpp"
#include "linear/pqmnz.hpp"
#include "programs/korvane/equations.hpp"
#include "programs/korvane/program.hpp"
#include "programs/korvane/storage.hpp"
#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/recordprobe.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/process_runner.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace korvane::testing {

std::vector<std::string> tabFields(const std::string& line)
{
    std::vector<std::string> f;
    std::size_t at = 0;
    // Each tab closes one field, so a line with n tabs gives n + 1 fields: "a\t\tb" gives "a", ""
    // and "b", and an empty line gives one empty field.
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        f.push_back(line.substr(at, tab - at));
    f.push_back(line.substr(at));
    return f;
}

std::map<std::int32_t, std::string> simulationColumn(const std::string& file, const char* key, const char* value)
{
    return driver::testing::tableColumn(std::string(ZV_KORVANE_MANIFEST) + "/" + file, key, value);
}

std::string gatherSimulationTables(const std::string& dir)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    // Only the top level of the manifest folder is walked. Overwriting lets the same `dir` be
    // filled again; without it `copy_file` would throw on a table already there.
    for (const auto& f : fs::directory_iterator(std::string(ZV_KORVANE_MANIFEST)))
        if (f.path().extension() == ".tsv")
            fs::copy_file(f.path(), fs::path(dir) / f.path().filename(), fs::copy_options::overwrite_existing);
    return dir;
}

bool submatrixTable(std::map<std::int32_t, std::vector<std::string>>& rows)
{
    std::ifstream in(std::string(ZV_KORVANE_MANIFEST) + "/beqs.tsv");
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.starts_with("driver\t")) continue;
        const std::vector<std::string> f = tabFields(line);
        // Rows with fewer than 8 fields are dropped, so callers may index fields 0 to 7 unchecked.
        // A table number 5 lands under key 368; if a number occurs twice, the later row replaces
        // the earlier.
        if (f.size() >= 8) rows[363 + std::stoi(f[1])] = f;
    }
    return true;
}

const std::vector<const driver::EquationDriver*>& driversThroughM00020()
{
    static const std::vector<const driver::EquationDriver*> all = {
        &korvane::m00013Table(), &korvane::m00014Table(), &korvane::m00015Table(), &korvane::m00016Table(),
        &korvane::m00017Table(), &korvane::m00018Table(), &korvane::m00019Table(), &korvane::m00020Table()};
    return all;
}

const std::vector<const driver::EquationDriver*>& builtEquationDrivers()
{
    static const std::vector<const driver::EquationDriver*> all = [] {
        // A copy, so appending the later drivers leaves the shared list of `driversThroughM00020`
        // as it is.
        std::vector<const driver::EquationDriver*> v = driversThroughM00020();
        for (const driver::EquationDriver* d : {&korvane::m00021Table(), &korvane::m00022Table(), &korvane::m00023Table(),
                                                &korvane::m00024Table(), &korvane::m00025Table(), &korvane::m00026Table()})
            v.push_back(d);
        return v;
    }();
    return all;
}

std::vector<std::int64_t> mappedRecords(const std::string& map, const std::set<std::string>& drivers)
{
    // A map that cannot be opened gives an empty result, the same as a map with no matching row.
    std::ifstream in(map);
    std::vector<std::int64_t> out;
    std::string line;
    std::getline(in, line);   // the header
    while (std::getline(in, line)) {
        const std::vector<std::string> f = tabFields(line);
        // The size test comes first because fields 2 and 3 are read after it. Field 0 is the
        // offset, read as 64 bits.
        if (f.size() >= 4 && f[2] == "BEQS" && drivers.count(f[3]) != 0) out.push_back(std::stoll(f[0]));
    }
    return out;
}

bool writeSimulatingPair(const std::string& manifest, const std::string& out, const std::string& directory,
                         std::string& output)
{
    std::filesystem::create_directories(out);
    services::testing::ProcessStart start;
    start.program = ZV_AXWRITE;
    start.args = {"--program", "korvane", "--manifest", manifest, "--out", out};
    start.directory = directory;
    const auto r = services::testing::runProcess(start);
    // The output is handed over on success too, so a caller can print it either way.
    output = r.output;
    return r.exitCode == 0;
}

void positionAtEquations(int unit, services::ErrMsg& err)
{
    blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
    std::string label(4, ' ');
    harray::posfil(unit, "BEQS", label, err);
}

void probeDriverRecords(int unit, const std::vector<const driver::EquationDriver*>& drivers,
                        driver::EquationArguments& args, std::vector<std::int64_t>& read, services::ErrMsg& err)
{
    // A fatal assertion leaves only this function: the caller goes on, with `read` unchanged and
    // no driver run.
    ASSERT_TRUE(services::startRecordProbe(unit));
    linear::pqmnz().eqnz = 0;
    for (const driver::EquationDriver* d : drivers) {
        driver::runEquationDriver(*d, korvane::storage(), args, err);
        // Leaves the loop rather than the function, so that the records read up to the error are
        // still collected and the probe is stopped.
        if (err.isError()) break;
    }
    // Offsets are appended to `read`, which is not cleared first; a caller reusing the vector must
    // empty it. Events of other kinds are passed over.
    for (const auto& e : services::recordProbeEvents())
        if (e.kind == services::ProbeEvent::Kind::record) read.push_back(e.offset);
    services::stopRecordProbe();
}

void probeAfter(int unit, const std::vector<const driver::EquationDriver*>& before, driver::EquationArguments& args,
                std::int32_t equations, const std::vector<const driver::EquationDriver*>& probed,
                std::vector<std::int64_t>& read, services::ErrMsg& err)
{
    positionAtEquations(unit, err);
    if (err.isError()) return;
    for (const driver::EquationDriver* d : before) driver::runEquationDriver(*d, korvane::storage(), args, err);
    if (err.isError()) return;
    // Set only now, so the drivers in `before` run with the caller's own switch. `args` keeps the
    // new value after the return.
    args.equations = equations;
    probeDriverRecords(unit, probed, args, read, err);
}

std::int64_t filePosition(int unit)
{
    // The range test must come before the lookup: units are numbered from `kFirstUnit`, and a
    // smaller number would turn into a huge index in the cast.
    if (unit < services::kFirstUnit || unit > services::kLastUnit) return -1;
    const auto& e = services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
    return e.file ? e.file->position() : -1;
}

bool writeOneGroupStatements(const std::string& path, int groups)
{
    tables::testing::StatementFileBuilder b;
    for (int g = 0; g < groups; ++g) {
        std::vector<std::byte> body(4, std::byte{' '});
        services::putInt32(body, 1);
        b.raw(body);
    }
    return b.write(path);
}

void installHandRun(const std::vector<std::int32_t>& sizes, std::int32_t subsets, std::int32_t slots,
                    services::ErrMsg& err)
{
    driver::testing::installShapeModel(korvane::shapeTable(), sizes);
    blocks::pqbas1().ispqprog = 1;
    tables::allss("p", subsets, err);
    if (err.isError()) return;
    // One slot more than the mappings fill. With 3 subsets of 4 slots the store gets 13:
    // `mapSubset` starts subset 3 at slot 9, and its last slot is 12.
    tables::allssm("p", subsets * slots + 1, err);
}

bool layoutFromManifest()
{
    const std::int64_t largest = driver::testing::layoutFromTables(ZV_KORVANE_MANIFEST, false, false);
    // A largest NCP of 0 is the failure sign of the layout, so no store is touched in that case.
    if (largest == 0) return false;
    const auto room = static_cast<std::int32_t>(largest);
    auto& store = tables::hsinc5b();
    for (auto* a : {&store.icn, &store.adr, &store.lrw}) a->deallocate();
    store.ent.deallocate();
    // The chain stops at the first store that cannot be had; those before it stay allocated, and
    // `mco` keeps its old value because it is set only after all four succeed.
    if (!store.ent.allocate({room}, 0.0f) || !store.icn.allocate({room}, 0) || !store.adr.allocate({room}, 0) ||
        !store.lrw.allocate({room}, 0))
        return false;
    store.mco = room;
    auto& sim = tables::hsinc5();
    sim.shenv.deallocate();
    sim.lhsmap.deallocate();
    sim.mmncol = room;
    if (!sim.shenv.allocate({room, 1}, 'n') || !sim.lhsmap.allocate({room}, 0)) return false;
    for (std::int32_t col = 1; col <= room; ++col) sim.lhsmap(col) = col;
    return true;
}

void nameElementsByPosition()
{
    // Replaces the entry in the shared services, and nothing here puts the earlier one back, so it
    // stays in force after the call.
    statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                 std::int32_t& length, services::ErrMsg&) {
        const std::string name = "e" + std::to_string(a.positions[0]);
        text = services::padded(name, 80);
        // The length is that of the bare name, not of the padded text: position 2 gives "e2" with
        // length 2 in a text of 80 characters.
        length = static_cast<std::int32_t>(name.size());
    };
}

void mapSubset(std::int32_t subset, std::int32_t slots, std::initializer_list<std::int32_t> positions)
{
    auto& r = tables::hsinc5();
    // With 4 slots, subset 2 starts at slot 5, and positions {1, 3} go into slots 5 and 6. The
    // list must not be longer than `slots`, or it runs into the next subset's slots. `slots` must
    // be the value given to `installHandRun`.
    r.ssmpst(subset) = (subset - 1) * slots + 1;
    int k = 0;
    for (std::int32_t p : positions) tables::hsinc6().ssmp(r.ssmpst(subset) + k++) = p;
}

void allocateEveryCoefficient()
{
    services::ErrMsg err;
    auto& r = tables::hsinc5();
    for (int c = 1; c <= korvane::kNumCoefficients; ++c) {
        korvane::storage().real(c).deallocate();
        korvane::storage().ssal1c(c, r.mmnst, r.ssz, err);
        // Stops at the first coefficient that fails; the ones after it keep what they had before
        // the call.
        ASSERT_OK(err);
    }
}

std::string baseName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

standin::testing::RefModel modelOfTables(std::int32_t sets, std::int32_t subsets)
{
    standin::testing::RefModel m;
    const auto& r = tables::hsinc5();
    // The vectors are one longer than the count so that the tables' numbers from 1 serve as
    // indices; entry 0 is unused.
    m.ssz.assign(static_cast<std::size_t>(sets) + 1, 0);
    for (std::int32_t s = 1; s <= sets; ++s) m.ssz[static_cast<std::size_t>(s)] = r.ssz(s);
    m.maps.assign(static_cast<std::size_t>(subsets) + 1, {});
    m.arrays.assign(korvane::kNumCoefficients + 1, {});
    for (std::int32_t c = 1; c <= korvane::kNumCoefficients; ++c) {
        const auto& a = korvane::storage().real(c);
        // The values are copied, so a driver that changes the storage afterwards does not change
        // the model.
        m.arrays[static_cast<std::size_t>(c)].assign(a.data(), a.data() + a.size());
    }
    return m;
}

standin::testing::RefRules formulaRules()
{
    standin::testing::RefRules r;
    // Chooses by formula number, and the groups do not overlap, so the order of the tests does not
    // matter. For example 84 takes the plain quotient, 100 falls in 96 to 127, and 346, between
    // two listed numbers, falls through to `none`. A formula that gains or loses a division must
    // be moved here as well.
    r.division = [](std::int32_t k) {
        if ((k >= 29 && k <= 36) || k == 48 || (k >= 51 && k <= 59) || k == 63 || k == 65 || k == 91 || k == 92)
            return standin::testing::DivisionRule::nonzeroByZeroIsError;
        if (k == 83 || k == 85 || k == 89 || k == 93 || k == 95) return standin::testing::DivisionRule::anyZeroIsError;
        if (k == 84 || k == 86 || k == 88) return standin::testing::DivisionRule::plain;
        if (k >= 96 && k <= 127) return standin::testing::DivisionRule::zeroByZeroTakesValue;
        // The condensation formulas that divide by c00047: every zero
        // divisor is an error.
        if (k == 345 || k == 347 || k == 349 || k == 350 || k == 352 || k == 353) return standin::testing::DivisionRule::anyZeroIsError;
        return standin::testing::DivisionRule::none;
    };
    r.sumIndicesRecorded = true;
    return r;
}

std::vector<std::int32_t> everyCoefficient()
{
    std::vector<std::int32_t> all(static_cast<std::size_t>(korvane::kNumCoefficients));
    for (std::int32_t c = 1; c <= korvane::kNumCoefficients; ++c) all[static_cast<std::size_t>(c - 1)] = c;
    return all;
}

void takePassSizes(const driver::testing::ProbedPass& pass, std::int32_t sets)
{
    auto& r = tables::hsinc5();
    for (const auto& [set, names] : pass.elements)
        if (set >= 1 && set <= sets) r.ssz(set) = static_cast<std::int32_t>(names.size());
    // Runs after the element counts, so where both give a size the array extent wins. When several
    // arrays share a set, the last one in the shape table decides.
    for (const driver::CoefficientShape& shape : korvane::shapeTable()) {
        const auto it = pass.arrays.find(shape.csno);
        if (it == pass.arrays.end() || !it->second.allocated) continue;
        for (int d = 0; d < shape.rank && d < static_cast<int>(it->second.extents.size()); ++d) {
            const std::int32_t set = shape.extents[static_cast<std::size_t>(d)].set;
            // Dimensions whose set number lies outside 1 to `sets` size nothing.
            if (set >= 1 && set <= sets)
                r.ssz(set) = static_cast<std::int32_t>(it->second.extents[static_cast<std::size_t>(d)]);
        }
    }
}

void takePassMappings(const driver::testing::ProbedPass& pass, std::int32_t subsets, std::int32_t kept,
                      const std::function<PassSubset(std::int32_t subset)>& use, services::ErrMsg& err)
{
    std::int32_t slots = 1;
    // Counts the positions of every subset in the pass, including those left out below, so the
    // store is large enough whatever `use` answers. With `kept` 8 and subsets of 3 and 2
    // positions, 14 slots are asked for and slots 9 to 13 are filled.
    for (const auto& [subset, positions] : pass.subsets) slots += static_cast<std::int32_t>(positions.size());
    tables::allssm("d", kept + slots, err);
    if (err.isError()) return;
    auto& r = tables::hsinc5();
    std::int32_t next = kept + 1;
    for (const auto& [subset, positions] : pass.subsets) {
        if (subset < 1 || subset > subsets) continue;
        const PassSubset how = use(subset);
        if (!how.place) continue;
        // Subsets are packed without gaps, so a start does not follow the fixed spacing of
        // `mapSubset`. Calling `mapSubset` on them afterwards could overwrite neighbours.
        r.ssmpst(subset) = next;
        for (std::int32_t p : positions) tables::hsinc6().ssmp(next++) = p;
        // `smallSet` is used as an index without a range check and must be a valid set number.
        // Coefficients over that set have to be allocated after this.
        if (how.smallSet != 0) r.ssz(how.smallSet) = static_cast<std::int32_t>(positions.size());
    }
}

void takePassValues(const driver::testing::ProbedPass& pass)
{
    for (const auto& [csno, copy] : pass.arrays) {
        if (!copy.allocated) continue;
        auto& a = korvane::storage().real(csno);
        // Guards the copy below, which would otherwise write past a smaller array. On a mismatch
        // the function ends, with the arrays before it already filled.
        ASSERT_EQ(static_cast<std::int64_t>(copy.values.size()), a.size()) << "c" << csno;
        std::copy(copy.values.begin(), copy.values.end(), a.data());
    }
}

void HomogeneitySums::add(std::int32_t equation, std::int32_t row, const std::string& cls, float value)
{
    // A value moves with prices and with quantities, so "V" counts in both sums. A row with V 1, P
    // -1 and Q -1 gives 0 in each. Other classes add to neither sum but still count as entries and
    // towards the largest.
    const double xp = cls == "V" || cls == "P" ? 1.0 : 0.0;
    const double xq = cls == "V" || cls == "Q" ? 1.0 : 0.0;
    // The first access creates the four numbers as zeros, so no row needs setting up.
    auto& acc = sums_[equation][row];
    acc[0] += value * xp;
    acc[1] += value * xq;
    acc[2] = std::max(acc[2], static_cast<double>(std::fabs(value)));
    acc[3] += 1.0;
}

int HomogeneitySums::expectZeroSums(const std::function<bool(std::int32_t equation)>& held) const
{
    int count = 0;
    for (const auto& [eq, rows] : sums_) {
        if (!held(eq)) continue;
        // Counted before the rows are looked at, so an equation whose rows are all passed over
        // still counts.
        ++count;
        for (const auto& [row, acc] : rows) {
            if (acc[3] < 2.0) continue;
            // Scales with the row because the entries are floats: a largest entry of 5000 allows
            // 0.05, while rows with entries below 1 keep 1e-5.
            const double tolerance = 1e-5 * std::max(acc[2], 1.0);
            EXPECT_NEAR(acc[0], 0.0, tolerance) << "equation " << eq << " row " << row << " (x_P)";
            EXPECT_NEAR(acc[1], 0.0, tolerance) << "equation " << eq << " row " << row << " (x_Q)";
        }
    }
    return count;
}

void EquationPhaseTest::SetUp()
{
    StatementPasses::SetUp();
    // The equations come from korvane's simulating pair, written for each
    // test from the manifest; the statement passes run on the statement
    // part beside the test binary.
    std::string output;
    // A fatal failure in `SetUp` makes googletest skip the test body, so `runPhase` is not reached
    // without the pair.
    ASSERT_TRUE(writeSimulatingPair(ZV_KORVANE_MANIFEST, tempPath("pair"), tempDir(), output)) << output;
}

int EquationPhaseTest::runPhase(const std::string& variant, driver::testing::EquationPhase& phase)
{
    writeBase(variant);
    phase.onPair(korvane::shapedGroups().groups().equations, tempPath("pair/korvane.axs"), ZV_KORVANE_MANIFEST);
    // Needed only for the call and dropped on return; results reach the caller through `phase` and
    // the exit code.
    std::vector<driver::testing::ProbedPass> passes;
    return run(phase.program(statementProgram()), driver::testing::LockstepMode::everyFormulaCarriedOut, passes);
}

std::vector<driver::testing::RowEntry> EquationPhaseTest::of(const driver::testing::EquationPhase& phase,
                                                             std::initializer_list<std::int32_t> subms)
{
    std::vector<driver::testing::RowEntry> out;
    // Entries form the outer loop, which keeps their order whatever the order of `subms`. A number
    // listed twice gives its entries twice.
    for (const driver::testing::RowEntry& e : phase.entries())
        for (std::int32_t s : subms)
            if (e.subm == s) out.push_back(e);
    return out;
}

}  // namespace korvane::testing
