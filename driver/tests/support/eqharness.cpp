#include "driver/tests/support/eqharness.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <utility>

#include "blocks/pqun1.hpp"
#include "harray/recordgroups.hpp"
#include "linear/generated.hpp"
#include "linear/pqmnz.hpp"
#include "services/core/context.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace driver::testing {

namespace {

// Room of the nonzero arrays: every entry of a micro or ladder base stays
// in memory, so that nothing goes to the overflow work file.
constexpr std::int32_t kNonzeroRoom = 1 << 21;

// Items (equations or variables) by their base, those with a size only,
// in increasing base.
struct Ranges {
    std::vector<std::pair<std::int64_t, std::int32_t>> bases;
    std::map<std::int32_t, std::int64_t> sizes;

    void add(std::int64_t base, std::int64_t size, std::int32_t item)
    {
        if (size <= 0) return;
        bases.emplace_back(base, item);
        sizes[item] = size;
    }
    // The item whose range (base, base + size] holds `at`, 0 for none; its
    // local number from 1.
    std::int32_t owner(std::int64_t at, std::int64_t& local) const
    {
        auto it = std::lower_bound(bases.begin(), bases.end(), std::make_pair(at, std::int32_t{0}));
        if (it == bases.begin()) return 0;
        --it;
        if (at > it->first + sizes.at(it->second)) return 0;
        local = at - it->first;
        return it->second;
    }
};

}  // namespace

EquationPhase::EquationPhase(std::vector<const EquationDriver*> drivers, CoefficientStorage& storage)
    : drivers_(std::move(drivers)), storage_(storage)
{
}

ProgramDescriptor EquationPhase::program(const ProgramDescriptor& program)
{
    ProgramDescriptor p = program;
    entries_list_.assign(program.drivers.begin(), program.drivers.end());
    entries_list_.push_back(DriverEntry{"EQUATIONS", [this](PassArguments& args, services::ErrMsg& err) {
                                            if (args.passCount < 1 || ran_) return;
                                            run(err);
                                        }});
    p.drivers = entries_list_;
    return p;
}

void EquationPhase::run(services::ErrMsg& err)
{
    ran_ = true;
    entries_.clear();
    nonzeros_ = 0;
    if (arrange) arrange();
    auto& h1 = tables::hsinc1();
    auto& r = tables::hsinc5();
    h1.kzc = switches.kzc ? 1 : 0;
    h1.fmrhsc = switches.fmrhsc ? 1 : 0;
    h1.echo1 = switches.echo;

    // The sizes and bases of the variables and equations at the pass's set
    // sizes, and the column tables over them: every column endogenous and
    // its own left-hand-side column unless `arrange` marked them.
    if (sizesFromTables) {
        r.mmnrow = std::numeric_limits<std::int32_t>::max();
        r.mmncol = std::numeric_limits<std::int32_t>::max();
        tables::pqpreq(err);
        if (err.isError()) return;
        r.mmnrow = std::max(1, h1.totrow);
        r.mmncol = std::max(1, h1.totcol);
    }
    if (r.shenv.extent(1) < r.mmncol) {
        r.mmsbt = 0;
        r.shenv.deallocate();
        r.lhsmap.deallocate();
        if (!r.shenv.allocate({r.mmncol, 1}, 'n') || !r.lhsmap.allocate({r.mmncol}, 0)) {
            err.set("E-Equation harness: no room for the column tables");
            return;
        }
        for (std::int32_t c = 1; c <= r.mmncol; ++c) r.lhsmap(c) = c;
    }

    linear::allmnz2(linear::pqmnz().eqcoef.allocated() ? "d" : "p", kNonzeroRoom, kNonzeroRoom, kNonzeroRoom, err);
    if (err.isError()) return;
    linear::pqmnz().eqnz = 0;
    std::int32_t largest = 1;
    for (std::int32_t v = 1; v <= h1.numvc; ++v) largest = std::max(largest, h1.ncp(v));
    tables::allmco1(rowStore > 0 ? rowStore : largest, err);
    if (err.isError()) return;
    tables::hsinc5b().mco = rowStore > 0 ? rowStore : largest;

    const int unit = blocks::pqun1()(blocks::un1::kAuxStatement);
    std::string label(4, ' ');
    harray::posfil(unit, "BEQS", label, err);
    if (err.isError()) return;

    EquationArguments args;
    args.equations = 1;
    args.step = 1;
    args.passCount = 1;
    args.calculations = 1;
    linear::AssemblyContext cx = equationContext(args);
    for (const EquationDriver* d : drivers_) {
        runEquationDriver(*d, storage_, cx, args, err);
        if (err.isError()) {
            message_ = err;
            return;
        }
    }

    // The entries read back: the row tells the equation, the column the
    // variable, and the pair the submatrix.
    Ranges rows, columns;
    for (std::int32_t e = 1; e <= h1.numeq; ++e) rows.add(h1.rowbf(e), h1.neq(e), e);
    for (std::int32_t v = 1; v <= h1.numvc; ++v) columns.add(h1.colbf(v), h1.ncp(v), v);
    std::sort(rows.bases.begin(), rows.bases.end());
    std::sort(columns.bases.begin(), columns.bases.end());
    std::map<std::pair<std::int32_t, std::int32_t>, const EquationRow*> submatrices;
    for (const EquationDriver* d : drivers_) {
        std::int32_t equation = 0;
        for (const EquationRow& row : d->rows) {
            if (row.kind == EquationRowKind::equation)
                equation = row.number;
            else
                submatrices[{equation, row.variable}] = &row;
        }
    }
    const auto& nz = linear::pqmnz();
    nonzeros_ = nz.eqnz;
    for (std::int32_t k = 1; k <= nz.eqnz && k <= kNonzeroRoom; ++k) {
        RowEntry e;
        std::int64_t row = 0;
        std::int64_t component = 0;
        e.equation = rows.owner(nz.eqrow(k), row);
        e.variable = columns.owner(nz.eqcol(k), component);
        e.row = static_cast<std::int32_t>(row);
        e.component = static_cast<std::int32_t>(component);
        e.value = nz.eqcoef(k);
        const auto it = submatrices.find({e.equation, e.variable});
        if (it != submatrices.end() && it->second->kind == EquationRowKind::simple) continue;
        e.subm = it == submatrices.end() ? 0 : it->second->number;
        entries_.push_back(e);
    }
    message_ = err;
}

std::vector<RowEntry> EquationPhase::equation(std::int32_t number) const
{
    std::vector<RowEntry> out;
    for (const RowEntry& e : entries_)
        if (e.equation == number) out.push_back(e);
    return out;
}

bool writeRowsFile(const std::string& path, const std::string& base, const std::vector<RowEntry>& rows, bool append)
{
    std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
    if (!out) return false;
    if (!append || out.tellp() == 0) out << "base\tequation\tsubm\trow\tvariable\tcomponent\tvalue\n";
    char value[64];
    for (const RowEntry& e : rows) {
        std::snprintf(value, sizeof value, "%a", static_cast<double>(e.value));
        out << base << '\t' << e.equation << '\t' << e.subm << '\t' << e.row << '\t' << e.variable << '\t'
            << e.component << '\t' << value << '\n';
    }
    return static_cast<bool>(out);
}

}  // namespace driver::testing
