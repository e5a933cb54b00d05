// Test support of tessaly's equation routines: a bench that runs one
// routine at a time through the frame (the real pqanz2 behind it) on a
// run's tables, hand-made or as a statement pass left them, and the
// evaluator's entries of the same submatrix to compare with.  A test names
// its scope: the drivers whose routines it runs, the argument sets of the
// variables and equations they touch (or the manifest's, for all of them),
// and the subsets the evaluator's model maps through.
//
//     class MyTest : public tessaly::testing::bench::RoutineBench<services::testing::RunFixture> {};
//     TEST_F(MyTest, ...) { install(scope2527()); ...; prepare(); EXPECT_EQ(run(1088), expected(ev, 1088)); }
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "driver/gensubmatrix.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "linear/pqmnz.hpp"
#include "programs/tessaly/equations.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/equations_support.hpp"
#include "services/arith.hpp"
#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/fileclose.hpp"
#include "harray/splitarrays.hpp"
#include "statements/tests/support/tokenlists.hpp"
#include "driver/tests/support/eqharness.hpp"
#include "standin/tests/support/refeval.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace tessaly::testing::bench {


using driver::EquationRow;
using driver::EquationRowKind;
using services::ErrMsg;
using driver::testing::ProbedPass;

inline constexpr int kSets = 31;
inline constexpr int kSubsets = 40;
inline constexpr int kSlots = 16;
inline constexpr int kEquations = 240;

// One nonzero handed to pqanz2: value, row, column; equal bit for bit, any
// NaN standing for a NaN (which one an operation gives is the processor's).
struct Entry {
    float value;
    std::int32_t row;
    std::int64_t column;
};
inline bool operator==(const Entry& a, const Entry& b)
{
    const bool nans = std::isnan(a.value) && std::isnan(b.value);
    return (nans || std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value)) &&
           a.row == b.row && a.column == b.column;
}
inline void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "(" << e.value << " [" << std::hex << std::bit_cast<std::uint32_t>(e.value) << std::dec << "], row "
        << e.row << ", column " << e.column << ")";
}
using Entries = std::vector<Entry>;

// What a test runs: the drivers whose routines it takes, the argument sets
// of the variables and equations those touch (NCP and NEQ from them, every
// other 1), the subsets the evaluator's model maps through, and the
// mapping slots of a subset. With `layoutManifest` (a staged simulating
// manifest) every variable and equation is sized from the manifest's
// simulation tables instead.
struct Scope {
    std::vector<const driver::EquationDriver*> drivers;
    std::map<int, std::vector<int>> variableSets;
    std::map<int, std::vector<int>> equationSets;
    std::vector<int> mapped;
    std::int32_t slots = kSlots;
    std::string layoutManifest{};
};

// The scope of m00025, m00026 and m00027's first equations: the argument
// sets of the variables and equations the routines touch.
inline const std::map<int, std::vector<int>> kVariableSets = {
    {5, {9, 1}},       {13, {9, 1}},      {14, {9, 1}},       {15, {6, 7, 1}},   {21, {10, 7, 1}},
    {22, {1}},         {30, {1}},         {71, {2, 1, 1}},    {72, {7}},         {73, {1}},
    {74, {7, 1}},      {75, {7}},         {76, {1}},          {81, {2, 7, 1}},   {85, {6}},
    {86, {7}},         {87, {1}},         {88, {6, 7, 1}},    {100, {2, 1}},     {101, {2, 1, 1}},
    {107, {2}},        {233, {2, 1}},     {234, {2, 1}},      {235, {2}},        {236, {}},
    {244, {6, 7, 1}},  {245, {6, 7, 1}},  {246, {6, 7, 1, 28}}, {247, {6, 7, 1}}, {249, {6, 1, 27}},
    {250, {6, 7, 1}},
};
inline const std::map<int, std::vector<int>> kEquationSets = {
    {183, {6, 1}},     {184, {1}},        {185, {1}},         {187, {1}},        {189, {1}},
    {191, {1}},        {193, {1}},        {195, {1}},         {197, {1}},        {198, {3, 1}},
    {199, {4, 1}},     {200, {3, 1}},     {201, {4, 1}},      {204, {2, 1}},     {211, {10, 7, 1}},
    {212, {11, 7, 1}}, {213, {10, 7, 1}}, {214, {10, 7, 1, 27}}, {215, {10, 13, 1}}, {216, {10, 14, 1}},
    {217, {11, 7, 1}}, {218, {11, 7, 1, 27}}, {219, {11, 13, 1}}, {220, {11, 14, 1}}, {221, {10, 7, 1}},
    {222, {11, 7, 1}},
};
inline Scope scope2527()
{
    return {.drivers = {&tessaly::m00025Table(), &tessaly::m00026Table(), &tessaly::m00027Routines()},
            .variableSets = kVariableSets,
            .equationSets = kEquationSets,
            .mapped = {1, 2, 3, 5, 7, 9, 10, 11, 13, 14, 15, 17, 18}};
}

inline std::int32_t N(int set) { return tables::hsinc5().ssz(set); }
inline std::int32_t M(int subset, std::int32_t x) { return tables::hsinc6().ssmp(tables::hsinc5().ssmpst(subset) + x - 1); }
template <class... I>
float& C(int csno, I... idx)
{
    return tessaly::storage().real(csno)(static_cast<std::int64_t>(idx)...);
}


// ---- What every bench of tessaly's equation routines uses ---------------------------------------

// The submatrix `subm` of `drivers` (a routine, or with `simpleToo` a
// simple submatrix too) and its equation's row; nulls when none.
inline std::pair<const EquationRow*, const EquationRow*> findSubmatrix(
    const std::vector<const driver::EquationDriver*>& drivers, int subm, bool simpleToo = false)
{
    for (const driver::EquationDriver* d : drivers) {
        const EquationRow* eq = nullptr;
        for (const EquationRow& r : d->rows) {
            if (r.kind == EquationRowKind::equation) eq = &r;
            else if (r.number == subm && (simpleToo || r.kind == EquationRowKind::routine)) return {&r, eq};
        }
    }
    return {nullptr, nullptr};
}

// Element k of coefficient csno filled with a value in [1, 2), different
// in every array and element (and seed), every bit of the fraction in
// use, so that another grouping or another element of the same operands
// gives other bits.
inline float distinctValue(int csno, std::uint32_t seed, std::int64_t k)
{
    std::uint32_t h = (static_cast<std::uint32_t>(csno) + seed * 7919u) * 2654435761u ^
                      static_cast<std::uint32_t>(k) * 40503u;
    h ^= h >> 13;
    h *= 2246822519u;
    h ^= h >> 16;
    return std::bit_cast<float>(0x3f800000u | (h & 0x007fffffu));
}
// Every element of real coefficient csno so filled.
inline void fillDistinctArray(int csno, std::uint32_t seed = 0)
{
    auto& a = tessaly::storage().real(csno);
    for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = distinctValue(csno, seed, k);
}

// Every coefficient allocated again (zero) over the present set sizes.
inline void allocateCoefficients(ErrMsg& err)
{
    auto& r = tables::hsinc5();
    for (int c = 1; c <= tessaly::kNumCoefficients && !err.isError(); ++c) {
        tessaly::storage().real(c).deallocate();
        tessaly::storage().integer(c).deallocate();
        tessaly::storage().ssal1c(c, r.mmnst, r.ssz, err);
    }
}

// The token records of a routine's expression, as the arithmetic-error
// report reads them, written on `unit` (open for writing) as one record
// group; the unit closed.
inline void writeTokenGroup(int unit, const statements::testing::TokenListBuilder& b, ErrMsg& err)
{
    const std::vector<std::string> recs = b.texts();
    harray::wr1c1b(unit, recs, 4, 1, static_cast<std::int32_t>(recs.size()), 1000, "    ", err);
    services::IoStatus st;
    (void)services::closeUnit(unit, true, st);
}

// Variables 1..variables and equations 1..equations laid out one after the
// other (NCP and COLBF, NEQ and ROWBF), each sized from its argument sets
// in `variableSets` / `equationSets` (1 when not there), so that a column
// or row off its block shows; SHENV "n" and LHSMAP the identity over every
// column and one more.  The largest NCP.
inline std::int32_t layoutStacked(const std::map<int, std::vector<int>>& variableSets,
                                  const std::map<int, std::vector<int>>& equationSets, int variables, int equations)
{
    auto& r = tables::hsinc5();
    auto& h1 = tables::hsinc1();
    const auto extent = [&r](const std::map<int, std::vector<int>>& sets, int n) {
        std::int32_t count = 1;
        const auto it = sets.find(n);
        if (it != sets.end())
            for (int set : it->second) count *= r.ssz(set);
        return count;
    };
    std::int32_t columns = 0, largest = 1;
    for (int v = 1; v <= variables; ++v) {
        h1.ncp(v) = extent(variableSets, v);
        h1.colbf(v) = columns;
        columns += h1.ncp(v);
        largest = std::max(largest, h1.ncp(v));
    }
    std::int32_t rows = 0;
    for (int e = 1; e <= equations; ++e) {
        h1.neq(e) = extent(equationSets, e);
        h1.rowbf(e) = rows;
        rows += h1.neq(e);
    }
    r.shenv.deallocate();
    r.mmncol = columns + 1;
    if (!r.shenv.allocate({columns + 1, 1}, 'n')) return 0;
    r.lhsmap.deallocate();
    if (!r.lhsmap.allocate({columns + 1}, 0)) return 0;
    for (std::int32_t k = 1; k <= columns + 1; ++k) r.lhsmap(k) = k;
    return largest;
}

// The tab-separated fields of a line.
inline std::vector<std::string> tsvFields(const std::string& line)
{
    std::vector<std::string> f;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        f.push_back(line.substr(at, tab - at));
    f.push_back(line.substr(at));
    return f;
}

// The rows of the manifest's submatrix table (`manifest`/
// beqs.tsv, a transcription of the drivers apart from their tables) that
// `keep` takes (by driver tag and submatrix number), by driver tag, each as
// "number equation variable kind tag arrays"; a line short of fields fails
// the test.
inline std::map<std::string, std::vector<std::string>> manifestSubmatrices(
    const std::string& manifest, const std::function<bool(const std::string& driver, int subm)>& keep)
{
    std::map<std::string, std::vector<std::string>> rows;
    std::ifstream in(manifest + "/beqs.tsv");
    EXPECT_TRUE(in.good()) << manifest;
    bool header = true;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (std::exchange(header, false)) continue;
        const std::vector<std::string> f = tsvFields(line);
        if (f.size() < 7) {
            ADD_FAILURE() << line;
            continue;
        }
        if (keep(f[0], std::stoi(f[1])))
            rows[f[0]].push_back(f[1] + " " + f[2] + " " + f[3] + " " + f[4] + " " + f[5] + " " + f[6]);
    }
    return rows;
}
// A submatrix of a driver's table in the form of those rows: the manifest
// numbers the submatrices from 1 (kBefore the routines' numbers before).
inline std::string submatrixLine(const EquationRow& r, std::int32_t equation, std::int32_t before)
{
    std::string arrays;
    for (std::int32_t c : r.arrays.list()) arrays += (arrays.empty() ? "" : ",") + std::to_string(c);
    const bool routine = r.kind == EquationRowKind::routine;
    return std::to_string(r.number - before) + " " + std::to_string(equation) + " " + std::to_string(r.variable) +
           (routine ? " routine " + std::string(r.tag().data()) : std::string(" simple ")) + " " + arrays;
}
// The equations of `manifest`/equations.tsv: number to name and
// statement number.
inline std::map<std::int32_t, std::pair<std::string, std::int32_t>> manifestEquations(const std::string& manifest)
{
    std::map<std::int32_t, std::pair<std::string, std::int32_t>> named;
    std::ifstream in(manifest + "/equations.tsv");
    EXPECT_TRUE(in.good()) << manifest;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;
        const std::vector<std::string> f = tsvFields(line);
        if (f.size() < 5) {
            ADD_FAILURE() << line;
            continue;
        }
        named[std::stoi(f[0])] = {f[1], std::stoi(f[4])};
    }
    return named;
}

// Each driver's table against the manifest's submatrix table: its
// submatrices, as submatrixLine gives them and in order, are the rows the
// manifest lists under `tag` (the driver's own tag when empty).
inline void expectTableAsManifest(const driver::EquationDriver& table, std::int32_t before,
                                  std::map<std::string, std::vector<std::string>>& manifest,
                                  std::string_view tag = {})
{
    std::vector<std::string> ours;
    std::int32_t equation = 0;
    for (const EquationRow& r : table.rows) {
        if (r.kind == EquationRowKind::equation) {
            equation = r.number;
            continue;
        }
        ours.push_back(submatrixLine(r, equation, before));
    }
    const std::string key(tag.empty() ? std::string_view(table.tag) : tag);
    EXPECT_EQ(ours, manifest[key]) << key;
}
// The equations of the drivers against `manifest`/equations.tsv: each
// one's name, and its statement number where the row states one (every
// row with `everyStatement`).  The equations' names in table order.
inline std::vector<std::string> expectEquationsAsManifest(const std::vector<const driver::EquationDriver*>& drivers,
                                                          const std::string& manifest, bool everyStatement = false)
{
    auto named = manifestEquations(manifest);
    std::vector<std::string> order;
    for (const driver::EquationDriver* d : drivers)
        for (const EquationRow& r : d->rows) {
            if (r.kind != EquationRowKind::equation) continue;
            order.push_back(std::string(r.name));
            if (!named.count(r.number)) {
                ADD_FAILURE() << "equation " << r.number << " is not in equations.tsv";
                continue;
            }
            EXPECT_EQ(named[r.number].first, r.name);
            if (everyStatement || r.ig != 0) {
                EXPECT_EQ(named[r.number].second, r.ig) << r.name;
            }
        }
    return order;
}

// The evaluator's plain model of the present sizes, the mappings of the
// subsets `mapped` and every real coefficient; the integer coefficients
// left for the caller.
inline standin::testing::RefModel refModelOf(const std::vector<int>& mapped)
{
    standin::testing::RefModel m;
    m.ssz.assign(kSets + 1, 0);
    for (int s = 1; s <= kSets; ++s) m.ssz[static_cast<std::size_t>(s)] = N(s);
    m.maps.assign(kSubsets + 1, {});
    for (int s : mapped)
        for (std::int32_t x = 1; x <= N(tables::hsinc5().ssltsn(s)); ++x)
            m.maps[static_cast<std::size_t>(s)].push_back(M(s, x));
    m.arrays.assign(tessaly::kNumCoefficients + 1, {});
    m.integers.assign(tessaly::kNumCoefficients + 1, {});
    for (int csno = 1; csno <= tessaly::kNumCoefficients; ++csno) {
        if (tessaly::storage().shape(csno).type != driver::ElementType::real) continue;
        const auto& a = tessaly::storage().real(csno);
        m.arrays[static_cast<std::size_t>(csno)].assign(a.data(), a.data() + a.size());
    }
    return m;
}

// A driver's table against the model's counts: its submatrices numbered
// `first` to `last` in order, its equations, routines, simple submatrices,
// constant ones (no array) and merging routines; `eachRoutine` checks
// more of each routine when given.
struct TableShape {
    const driver::EquationDriver* table;
    int first, last, equations, routines, simple, constants, merging;
};
inline void expectTableShape(const TableShape& s, const std::function<void(const EquationRow&)>& eachRoutine = {})
{
    SCOPED_TRACE(std::string(s.table->tag));
    int next = s.first, eqs = 0, routines = 0, simple = 0, constants = 0, merging = 0;
    for (const EquationRow& r : s.table->rows) {
        if (r.kind == EquationRowKind::equation) {
            ++eqs;
            continue;
        }
        EXPECT_EQ(r.number, next++);
        if (r.kind == EquationRowKind::routine) {
            ++routines;
            merging += r.merging ? 1 : 0;
            if (eachRoutine) eachRoutine(r);
        } else {
            ++simple;
            constants += r.arrays.count == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(next - 1, s.last);
    EXPECT_EQ(eqs, s.equations);
    EXPECT_EQ(routines, s.routines);
    EXPECT_EQ(simple, s.simple);
    EXPECT_EQ(constants, s.constants);
    EXPECT_EQ(merging, s.merging);
}

// The routines of a scope through the frame, one at a time, on the tables
// of a run: every variable and equation the routines touch sized from its
// sets, ROWBF and COLBF 0, the row store as large as the largest NCP (less
// `short_`). Base is the test's fixture (a run fixture).
template <class Base>
class RoutineBench : public Base {
protected:
    // The run and its tables for `scope`: the shape model, the set,
    // subset, variable and equation tables.
    void install(Scope scope)
    {
        scope_ = std::move(scope);
        this->startRun();
        groupsLeft_ = 0;   // a new run has none of the last run's units open
        std::vector<std::int32_t> sizes(kSets, 2);
        driver::testing::installShapeModel(tessaly::shapeTable(), sizes);
        blocks::pqincf() = {1, 0.0f};
        blocks::pqbas1().ispqprog = 1;
        ErrMsg err;
        tables::allss("p", kSubsets, err);
        tables::allssm("p", kSubsets * scope_.slots + 1, err);
        tables::allvc(tessaly::kNumVariables + 1, err);
        tables::alleq(kEquations + 1, err);
        ASSERT_OK(err);
    }
    // The switches of a first pass: no echo, KZC and FMRHSC off, no
    // column excluded; the tables to prepare again.
    void reset()
    {
        auto& h1 = tables::hsinc1();
        h1.echo1 = false;
        h1.kzc = 0;
        h1.fmrhsc = 0;
        excluded_.clear();
        excludedEvery_ = 0;
        prepared_ = false;
    }

    static void size(int set, int n) { tables::hsinc5().ssz(set) = n; }
    // Subset s of small set `small` in `big` maps position p to positions[p - 1].
    void map(int s, int small, int big, std::initializer_list<std::int32_t> positions) const
    {
        auto& r = tables::hsinc5();
        r.ssltsn(s) = small;
        r.ssbgsn(s) = big;
        r.ssmpst(s) = (s - 1) * scope_.slots + 1;
        int k = 0;
        for (std::int32_t p : positions) tables::hsinc6().ssmp(r.ssmpst(s) + k++) = p;
    }
    // The tables of a pass over the present sizes: every coefficient
    // allocated (zero), NCP and NEQ, bases 0, SMND "y", the row store as
    // large as the largest NCP less `short_`; under FMRHSC the columns
    // `excluded` tells marked "x".
    void prepare()
    {
        ErrMsg err;
        auto& r = tables::hsinc5();
        allocateCoefficients(err);
        ASSERT_OK(err);
        auto& h1 = tables::hsinc1();
        std::int64_t largest = 1;
        for (int v = 1; v <= tessaly::kNumVariables; ++v) {
            h1.ncp(v) = 1;
            h1.colbf(v) = 0;
            h1.smnd(v) = 'y';
        }
        for (const auto& [v, sets] : scope_.variableSets) {
            h1.ncp(v) = static_cast<std::int32_t>(product(sets));
            largest = std::max<std::int64_t>(largest, h1.ncp(v));
        }
        for (int e = 1; e <= kEquations; ++e) {
            h1.neq(e) = 1;
            h1.rowbf(e) = 0;
        }
        for (const auto& [e, sets] : scope_.equationSets) h1.neq(e) = static_cast<std::int32_t>(product(sets));
        if (!scope_.layoutManifest.empty()) {
            largest = driver::testing::layoutFromTables(scope_.layoutManifest, false, false);
            ASSERT_GT(largest, 0) << scope_.layoutManifest;
        }
        auto& store = tables::hsinc5b();
        for (auto* a : {&store.icn, &store.adr, &store.lrw}) a->deallocate();
        store.ent.deallocate();
        const auto room = static_cast<std::int32_t>(std::max<std::int64_t>(1, largest - short_));
        ASSERT_TRUE(store.ent.allocate({room}, 0.0f));
        ASSERT_TRUE(store.icn.allocate({room}, 0));
        ASSERT_TRUE(store.adr.allocate({room}, 0));
        ASSERT_TRUE(store.lrw.allocate({room}, 0));
        store.mco = room;
        r.shenv.deallocate();
        r.mmncol = static_cast<std::int32_t>(largest);
        ASSERT_TRUE(r.shenv.allocate({r.mmncol, 1}, 'n'));
        for (std::int32_t col = 1; col <= r.mmncol; ++col)
            if (excluded(col)) r.shenv(col, 1) = 'x';
        r.lhsmap.deallocate();
        ASSERT_TRUE(r.lhsmap.allocate({r.mmncol}, 0));
        for (std::int32_t col = 1; col <= r.mmncol; ++col) r.lhsmap(col) = col;
        linear::allmnz2(linear::pqmnz().eqcoef.allocated() ? "d" : "p", nonzeroRoom_, nonzeroRoom_, nonzeroRoom_, err);
        ASSERT_OK(err);
        prepared_ = true;
    }
    static std::int64_t product(const std::vector<int>& sets)
    {
        std::int64_t p = 1;
        for (int s : sets) p *= tables::hsinc5().ssz(s);
        return p;
    }

    // The sizes, subset mappings and coefficient values a statement pass
    // left (its probe), in place of the hand-made ones: every set whose
    // elements it names, every subset with its small and big sets from
    // the model, every real array copied; the tables then prepared.
    void fromPass(const ProbedPass& pass)
    {
        for (const auto& [set, names] : pass.elements)
            if (set >= 1 && set <= kSets) size(set, static_cast<int>(names.size()));
        // The model's subsets 1 to 19: small and big set.
        constexpr std::pair<int, int> kModel[] = {{3, 2},  {4, 2},  {2, 7},   {5, 7},   {6, 8},   {2, 8},  {8, 9},
                                                  {5, 9},  {7, 9},  {10, 6},  {11, 6},  {12, 6},  {13, 7}, {14, 7},
                                                  {27, 28}, {29, 2}, {30, 28}, {31, 28}, {30, 27}};
        auto& r = tables::hsinc5();
        for (const auto& [s, positions] : pass.subsets) {
            if (s < 1 || s > 19) continue;
            r.ssltsn(s) = kModel[s - 1].first;
            r.ssbgsn(s) = kModel[s - 1].second;
            r.ssmpst(s) = (s - 1) * scope_.slots + 1;
            ASSERT_LE(positions.size(), static_cast<std::size_t>(scope_.slots)) << s;
            for (std::size_t k = 0; k < positions.size(); ++k)
                tables::hsinc6().ssmp(r.ssmpst(s) + static_cast<std::int32_t>(k)) = positions[k];
        }
        prepare();
        for (const auto& [csno, copy] : pass.arrays) {
            if (!copy.allocated || tessaly::storage().shape(csno).type != driver::ElementType::real) continue;
            auto& a = tessaly::storage().real(csno);
            ASSERT_EQ(static_cast<std::size_t>(a.size()), copy.values.size()) << csno;
            std::copy(copy.values.begin(), copy.values.end(), a.data());
        }
    }

    std::pair<const EquationRow*, const EquationRow*> find(int subm) const
    {
        return findSubmatrix(scope_.drivers, subm);
    }
    std::vector<int> routines() const
    {
        std::vector<int> all;
        for (const driver::EquationDriver* d : scope_.drivers)
            for (const EquationRow& r : d->rows)
                if (r.kind == EquationRowKind::routine) all.push_back(r.number);
        return all;
    }

    // Routine `subm` through the frame on its own record group: the
    // nonzeros it handed over, in order.  Under FMRHSC the left-hand side
    // is what it stored (every column here "n" or "x", none shocked).
    Entries run(int subm, ErrMsg& err)
    {
        if (!place(subm, err)) return {};
        Entries out;
        const auto& m = linear::pqmnz();
        for (std::int32_t k = 1; k <= m.eqnz; ++k) out.push_back({m.eqcoef(k), m.eqrow(k), m.eqcol(k)});
        return out;
    }
    // The same, the nonzeros left in the nonzero arrays (1 to EQNZ); false
    // when `subm` is none of the scope's routines.
    bool place(int subm, ErrMsg& err)
    {
        if (!prepared_) prepare();
        const auto [row, eq] = find(subm);
        EXPECT_TRUE(row != nullptr) << subm;
        if (row == nullptr) return false;
        needGroup();
        --groupsLeft_;
        linear::pqmnz().eqnz = 0;
        linear::AssemblyContext cx;
        const auto& h1 = tables::hsinc1();
        cx.direct = h1.fmrhsc != 0;
        cx.kzc = h1.kzc != 0;
        driver::SubmatrixCall call{tessaly::storage(), cx, *row, *eq, unit_, h1.smnd(row->variable), true, false};
        driver::runSubmatrix(call, err);
        return true;
    }
    // A statement file of 200 record groups (one integer each) on the
    // Auxiliary Statement unit when the last is used up: each routine
    // reads a group of its own.
    void needGroup()
    {
        if (groupsLeft_ == 0) {
            tables::testing::StatementFileBuilder b;
            for (int g = 0; g < 200; ++g) {
                std::vector<std::byte> body(4, std::byte{' '});
                services::putInt32(body, 1);
                b.raw(body);
            }
            const std::string path = this->tempPath("eq" + std::to_string(++files_) + ".axs");
            EXPECT_TRUE(b.write(path));
            unit_ = this->attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
            blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
            groupsLeft_ = 200;
        }
    }

    Entries run(int subm)
    {
        ErrMsg err;
        Entries out = run(subm, err);
        EXPECT_OK(err) << subm << ": " << err.text();
        return out;
    }

    // Values in [1, 2) different in every array and element, every bit of
    // the fraction in use, so that another grouping or another element of
    // the same operands gives other bits.
    static void fillDistinct(std::uint32_t seed)
    {
        for (int csno = 1; csno <= tessaly::kNumCoefficients; ++csno)
            if (tessaly::storage().shape(csno).type == driver::ElementType::real) fillDistinctArray(csno, seed);
    }
    // Every `every`-th element +0, -0, NaN or exactly 1 (a difference
    // from 1 that vanishes), the arrays `spare` names (divisors, say)
    // left as they are; the problems they raise are warnings here.
    static void sprinkle(int every, const std::function<bool(int csno)>& spare = {})
    {
        int at = 0;
        for (int csno = 1; csno <= tessaly::kNumCoefficients; ++csno) {
            if (tessaly::storage().shape(csno).type != driver::ElementType::real) continue;
            if (spare && spare(csno)) continue;
            auto& a = tessaly::storage().real(csno);
            for (std::int64_t e = 0; e < a.size(); ++e, ++at) {
                if (at % every != 0) continue;
                const float pick[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
                a.data()[e] = pick[(at / every) % 4];
            }
        }
        services::zvbas1().arithmeticproblemfatal = false;
        services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
    }

    // The evaluator's plain model of the present sizes, mappings and arrays.
    standin::testing::RefModel refModel() const { return refModelOf(scope_.mapped); }
    void loadEvaluator(standin::testing::RefRowsEvaluator& ev)
    {
        std::string fault;
        ASSERT_TRUE(ev.load(tessaly::testing::simulatingManifest(), fault)) << fault;
    }
    // The evaluator's entries of `subm` as the collection stores them.
    Entries expected(const standin::testing::RefRowsEvaluator& ev, int subm)
    {
        standin::testing::RefRowSwitches sw;
        sw.kzc = tables::hsinc1().kzc != 0;
        sw.fmrhsc = tables::hsinc1().fmrhsc != 0;
        if (sw.fmrhsc) sw.excluded = [this](std::int32_t, std::int64_t component) { return excluded(component); };
        const standin::testing::RefRowsOutcome ref = ev.submatrix(subm - kBefore, refModel(), sw);
        EXPECT_EQ(ref.fault, "") << subm;
        Entries out;
        for (const standin::testing::RefRowEntry& e : ref.entries)
            if (sw.kzc || e.value != 0.0f) out.push_back({e.value, e.row, e.component});
        return out;
    }
    static constexpr std::int32_t kBefore = 371;   // the manifest numbers the submatrices from 1

    // The next routine's record group: the tokens of its expression, which
    // the arithmetic-error report reads.
    void openStatementsWith(const statements::testing::TokenListBuilder& b)
    {
        const std::string path = this->tempPath("tokens" + std::to_string(++files_) + ".axs");
        const int unit = this->attachFile(path, services::FileStatus::Replace, services::FileAction::Write,
                                          services::FileForm::Unformatted);
        ErrMsg err;
        writeTokenGroup(unit, b, err);
        ASSERT_OK(err);
        unit_ = this->attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                                 services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
        groupsLeft_ = 1;
    }

    // Under FMRHSC: the columns of excluded_, and every excludedEvery_-th.
    bool excluded(std::int64_t column) const
    {
        if (excludedEvery_ > 0 && column % excludedEvery_ == 0) return true;
        return std::find(excluded_.begin(), excluded_.end(), column) != excluded_.end();
    }

    Scope scope_;
    std::vector<std::int64_t> excluded_;   // columns marked "x" under FMRHSC
    std::int32_t excludedEvery_ = 0;       // and every one of these (0: none)
    std::int64_t short_ = 0;               // the row store this much shorter than the largest NCP
    std::int32_t nonzeroRoom_ = 100000;    // the nonzero arrays' room, per routine
    bool prepared_ = false;

private:
    int groupsLeft_ = 0;
    int files_ = 0;
    int unit_ = 0;
};


}  // namespace tessaly::testing::bench
