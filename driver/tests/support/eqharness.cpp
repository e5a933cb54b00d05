/*
 * Runs equation drivers inside a test process and turns the nonzeros they place into entries told
 * by equation, submatrix, row, variable and component. The closing driver added to a program calls
 * the phase, which goes through three steps in a fixed order: sizes and stores, then the drivers,
 * then the reading back. The steps hand their data on through the module tables (hsinc1, hsinc5,
 * pqmnz) and the unit numbers in pqun1, not through arguments, so a step relies on what the one
 * before left there. On a simulating pair, two units and six counts are exchanged around these
 * steps. The free functions lay out sizes from a manifest's tables, check the assembled rows and
 * write them to a file.
 */
#include "driver/tests/support/eqharness.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "blocks/pqun1.hpp"
#include "harray/recordgroups.hpp"
#include "linear/generated.hpp"
#include "linear/pqmnz.hpp"
#include "services/fileclose.hpp"
#include "services/recfile.hpp"
#include "services/recordprobe.hpp"
#include "services/units.hpp"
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
    // Pairs of (base, item) in the order added; they must be sorted before `owner` is called,
    // because it searches by bisection.
    std::vector<std::pair<std::int64_t, std::int32_t>> bases;
    std::map<std::int32_t, std::int64_t> sizes;

    // An empty item shares its base with a neighbour and would hide it. With item 2 of size 4 at
    // base 3 and an empty item 3 also at base 3, the search for 5 would stop at item 3 and find
    // nothing.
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
        // Item 0 sorts before real item numbers, so a base equal to `at` is not taken: the base
        // itself lies outside its range. With item 1 at base 0 (size 3) and item 2 at base 3 (size
        // 2), 3 gives item 1, local 3; 4 gives item 2, local 1; 6 passes 3 + 2 and gives 0.
        // `local` is left as it was when 0 is returned.
        auto it = std::lower_bound(bases.begin(), bases.end(), std::make_pair(at, std::int32_t{0}));
        if (it == bases.begin()) return 0;
        --it;
        if (at > it->first + sizes.at(it->second)) return 0;
        local = at - it->first;
        return it->second;
    }
};

}  // namespace

// The storage is kept by reference and the driver tables by pointer, so both must outlive the
// phase.
EquationPhase::EquationPhase(std::vector<const EquationDriver*> drivers, CoefficientStorage& storage)
    : drivers_(std::move(drivers)), storage_(storage)
{
}

// The added entry captures `this`: the phase must stay alive and at the same address for as long
// as the returned descriptor is run.
ProgramDescriptor EquationPhase::program(const ProgramDescriptor& program)
{
    ProgramDescriptor p = program;
    entries_list_.assign(program.drivers.begin(), program.drivers.end());
    entries_list_.push_back(DriverEntry{"EQUATIONS", [this](PassArguments& args, services::ErrMsg& err) {
                                            // The preliminary pass (count 0) is let by, and once
                                            // the phase has run, later passes do nothing here. A
                                            // direct call of `run` is not held back by `ran_`.
                                            if (args.passCount < 1 || ran_) return;
                                            run(err);
                                        }});
    p.drivers = entries_list_;
    return p;
}

void EquationPhase::onPair(std::span<const GroupDriver<EquationArguments>> group, std::string statementFile,
                           std::string manifest)
{
    // `through` becomes one past the last group driver whose tag is among the given tables. Group
    // tags A, B, C, D with tables A and C give 3: B stays in although it was not asked for, and D
    // is dropped. No match gives an empty group, and `runDrivers` then falls back on the tables
    // themselves.
    std::size_t through = 0;
    for (std::size_t k = 0; k < group.size(); ++k)
        for (const EquationDriver* d : drivers_)
            if (d->tag == group[k].tag) through = k + 1;
    group_.assign(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(through));
    pairFile_ = std::move(statementFile);
    manifest_ = std::move(manifest);
}

void EquationPhase::run(services::ErrMsg& err)
{
    // Set before anything can fail, so that a phase ending in an error is not started again by the
    // next pass.
    ran_ = true;
    // Cleared because `readBack` appends: a second direct run would otherwise add to the entries
    // of the first.
    entries_.clear();
    assembled_.clear();
    nonzeros_ = 0;
    if (pairFile_.empty()) {
        prepare(err);
        if (!err.isError()) runDrivers(err);
        message_ = err;
        if (!err.isError()) readBack();
        return;
    }
    // The simulating pair's files in place of the statement part's for the
    // phase (the error reports read the equations' token groups from its
    // Table file), the statement part's put back after it.
    std::int32_t& statementUnit = blocks::pqun1()(blocks::un1::kAuxStatement);
    // A reference into the unit table, like the one above: assigning to it redirects the code that
    // looks the unit up there, `runDrivers` included.
    std::int32_t& tableUnit = blocks::pqun1()(blocks::un1::kAuxTable);
    const std::array<std::int32_t, 2> partUnits{statementUnit, tableUnit};
    // Four characters are cut without a look at them, so the path must end in an extension of that
    // length: "dir/model.axs" gives "dir/model", from which both file names are built.
    const std::string stem = pairFile_.substr(0, pairFile_.size() - 4);   // ".axs" off
    std::array<std::int32_t, 2> pairUnits{0, 0};
    for (std::size_t k = 0; k < 2; ++k) {
        // Both files are opened before the unit table is changed, so a return from this loop
        // leaves the program's own units in place.
        services::zvunit("new", pairUnits[k], err);
        if (err.isError()) return;
        services::OpenRequest request;
        request.path = stem + (k == 0 ? ".axs" : ".axt");
        request.form = services::FileForm::Unformatted;
        request.status = services::FileStatus::Old;
        request.action = services::FileAction::Read;
        services::IoStatus st;
        std::shared_ptr<services::RecordFile> file = services::RecordFile::open(request, st);
        if (!file) {
            err.set("E-Equation harness: cannot open " + request.path + ": " + st.message);
            return;
        }
        services::zvbas1().units[static_cast<std::size_t>(pairUnits[k] - services::kFirstUnit)].file = std::move(file);
    }
    statementUnit = pairUnits[0];
    tableUnit = pairUnits[1];
    // The data program's own counts of variables and equations (none), put
    // back after the phase so that its run goes on as it would have.
    auto& h1 = tables::hsinc1();
    // Saved here because `layoutFromTables`, called with `allocate`, overwrites these six.
    const std::array<std::int32_t, 6> counts{h1.numvc, h1.numeq, h1.mmnvc, h1.mmneq, h1.totcol, h1.totrow};
    if (layoutFromTables(manifest_, true, true) == 0) err.set("E-Equation harness: the layout of " + manifest_);
    if (!err.isError()) {
        // The layout has just set the sizes and bases, so `prepare` must not work them out again
        // with pqpreq. The caller's setting is put back afterwards.
        const bool fromTables = sizesFromTables;
        sizesFromTables = false;
        prepare(err);
        sizesFromTables = fromTables;
    }
    if (!err.isError()) runDrivers(err);
    message_ = err;
    // Must come before the counts are put back: `readBack` runs over NUMEQ and NUMVC and takes
    // TOTROW and TOTCOL from the same tables.
    if (!err.isError()) readBack();
    statementUnit = partUnits[0];
    tableUnit = partUnits[1];
    std::tie(h1.numvc, h1.numeq, h1.mmnvc, h1.mmneq, h1.totcol, h1.totrow) =
        std::tuple(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
    for (const std::int32_t u : pairUnits) {
        // A message of its own for the closing, so that it cannot overwrite an error of the phase
        // in `err`.
        services::ErrMsg closing;
        services::clseq(u, "keep", closing);
    }
}

void EquationPhase::prepare(services::ErrMsg& err)
{
    // Comes first, so that changes to set sizes, tables or even `switches` are seen by the steps
    // below.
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
        // The totals are not known until pqpreq has run, so the limits stand at the largest 32-bit
        // value during it and are then brought down to the totals, at least 1 to give the column
        // tables an extent.
        r.mmnrow = std::numeric_limits<std::int32_t>::max();
        r.mmncol = std::numeric_limits<std::int32_t>::max();
        tables::pqpreq(err);
        if (err.isError()) return;
        r.mmnrow = std::max(1, h1.totrow);
        r.mmncol = std::max(1, h1.totcol);
    } else if (!pairFile_.empty()) {
        r.mmnrow = std::max(1, h1.totrow);
        r.mmncol = std::max(1, h1.totcol);
    }
    // Tables already wide enough are kept with the marks `arrange` made in them. Narrower ones are
    // made anew: 'n' for the columns, and a map sending column c to c.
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

    // The first argument depends on whether the nonzero arrays are already allocated, as they are
    // when a phase has run before.
    linear::allmnz2(linear::pqmnz().eqcoef.allocated() ? "d" : "p", kNonzeroRoom, kNonzeroRoom, kNonzeroRoom, err);
    if (err.isError()) return;
    // `readBack` reads entries 1 to EQNZ, so a count left from an earlier run would bring in
    // nonzeros these drivers did not place.
    linear::pqmnz().eqnz = 0;
    // Needs the final NCP values, hence its place after the sizing. NCP of 1, 12 and 6 give a row
    // store of 12; a `rowStore` of 4 gives 4 whatever they are.
    std::int32_t largest = 1;
    for (std::int32_t v = 1; v <= h1.numvc; ++v) largest = std::max(largest, h1.ncp(v));
    tables::allmco1(rowStore > 0 ? rowStore : largest, err);
    if (err.isError()) return;
    tables::hsinc5b().mco = rowStore > 0 ? rowStore : largest;
}

void EquationPhase::runDrivers(services::ErrMsg& err)
{
    const std::int32_t unit = blocks::pqun1()(blocks::un1::kAuxStatement);
    std::string label(4, ' ');
    // Positioned before the probe starts, so that records passed on the way to "BEQS" do not
    // appear among those the drivers read.
    harray::posfil(unit, "BEQS", label, err);
    if (err.isError()) return;
    EquationArguments args;
    args.equations = computing ? 1 : 0;
    args.step = 1;
    args.passCount = 1;
    args.calculations = 1;
    recordsRead_.clear();
    endsAt_ = -1;
    if (probeRecords && !services::startRecordProbe(unit)) {
        err.set("E-Equation harness: no file to probe on the Statement unit");
        return;
    }
    // Group drivers get only the arguments; `storage_` and the assembly context serve the other
    // branch, where one context is shared by the drivers in turn.
    if (!group_.empty()) {
        for (const GroupDriver<EquationArguments>& d : group_) {
            d.run(args, err);
            // Leaves the loop rather than the function: the probe must still be stopped and the
            // file position taken after a failing driver.
            if (err.isError()) break;
        }
    } else {
        linear::AssemblyContext cx = equationContext(args);
        for (const EquationDriver* d : drivers_) {
            runEquationDriver(*d, storage_, cx, args, err);
            if (err.isError()) break;
        }
    }
    if (!probeRecords) return;
    for (const services::ProbeEvent& e : services::recordProbeEvents())
        if (e.kind == services::ProbeEvent::Kind::record) recordsRead_.push_back(e.offset);
    services::stopRecordProbe();
    const auto& entry = services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
    endsAt_ = entry.file ? entry.file->position() : -1;
}

void EquationPhase::readBack()
{
    auto& h1 = tables::hsinc1();
    // The entries read back: the row tells the equation, the column the
    // variable, and the pair the submatrix.
    Ranges rows, columns;
    for (std::int32_t e = 1; e <= h1.numeq; ++e) rows.add(h1.rowbf(e), h1.neq(e), e);
    for (std::int32_t v = 1; v <= h1.numvc; ++v) columns.add(h1.colbf(v), h1.ncp(v), v);
    // Ties in the base are ordered by item number, which `owner` relies on. In a stacked layout an
    // item that is not condensed stands at the base of the next condensed one; the latter has the
    // higher number, sorts last and is the one found.
    std::sort(rows.bases.begin(), rows.bases.end());
    std::sort(columns.bases.begin(), columns.bases.end());
    std::map<std::pair<std::int32_t, std::int32_t>, const EquationRow*> submatrices;
    for (const EquationDriver* d : drivers_) {
        std::int32_t equation = 0;
        // The list is flat: an equation row gives the number for the submatrix rows after it.
        // Equation 7 followed by a submatrix in variable 3 is filed under (7, 3); a second one for
        // the same pair would replace the first.
        for (const EquationRow& row : d->rows) {
            if (row.kind == EquationRowKind::equation)
                equation = row.number;
            else
                submatrices[{equation, row.variable}] = &row;
        }
    }
    totalRows_ = h1.totrow;
    totalColumns_ = h1.totcol;
    const auto& nz = linear::pqmnz();
    nonzeros_ = nz.eqnz;
    // The second bound keeps the reading within the arrays should EQNZ pass their room;
    // `nonzeros_` still holds the full count.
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
        e.subm = it == submatrices.end() ? 0 : it->second->number;
        assembled_.push_back(e);
        // Only nonzeros known to be of a simple submatrix are kept out of `entries_`. One that
        // matches no submatrix goes into both lists with `subm` 0, so that it shows up in a test.
        if (it != submatrices.end() && it->second->kind == EquationRowKind::simple) continue;
        entries_.push_back(e);
    }
}

std::vector<RowEntry> EquationPhase::equation(std::int32_t number) const
{
    std::vector<RowEntry> out;
    for (const RowEntry& e : entries_)
        if (e.equation == number) out.push_back(e);
    return out;
}

// A file that does not open gives an empty map, which callers take as failure. When a number
// occurs twice the later row wins, and a key that is not a number makes std::stoi throw.
std::map<std::int32_t, std::string> tableColumn(const std::string& file, const char* key, const char* value)
{
    std::map<std::int32_t, std::string> out;
    std::ifstream in(file);
    std::vector<std::string> header;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::size_t at = 0;
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            f.push_back(line.substr(at, tab - at));
        // The text after the last tab is a field too, even when empty: "3", tab, tab, "c" splits
        // into "3", "" and "c", so the positions stay in line with the header.
        f.push_back(line.substr(at));
        if (header.empty()) {
            header = f;
            continue;
        }
        const auto column = [&](const char* name) {
            const auto it = std::find(header.begin(), header.end(), name);
            const auto k = static_cast<std::size_t>(it - header.begin());
            // A column missing from the header and a row too short to reach it both read as empty.
            return it == header.end() || k >= f.size() ? std::string() : f[k];
        };
        if (!column(key).empty()) out[std::stoi(column(key))] = column(value);
    }
    return out;
}

// With sets 3 and 1 of sizes 4 and 2, "3,1" gives 1 * 4 * 2 = 8. One empty set makes the product
// 0, and an empty item between commas makes std::stoi throw.
std::int64_t setsExtent(const std::string& sets)
{
    std::int64_t n = 1;
    std::size_t at = 0;
    while (at < sets.size()) {
        std::size_t comma = sets.find(',', at);
        if (comma == std::string::npos) comma = sets.size();
        n *= tables::hsinc5().ssz(std::stoi(sets.substr(at, comma - at)));
        at = comma + 1;
    }
    return n;
}

std::int64_t layoutFromTables(const std::string& manifest, bool stacked, bool allocate)
{
    const auto variables = tableColumn(manifest + "/variables.tsv", "vcno", "args");
    const auto equations = tableColumn(manifest + "/equations.tsv", "eqno", "args");
    if (variables.empty() || equations.empty()) return 0;
    // As the run counts them: only the condensed ones ("c") take rows and
    // columns; the others stand at the base of the next.
    const auto variableStatus = tableColumn(manifest + "/variables.tsv", "vcno", "status");
    const auto equationStatus = tableColumn(manifest + "/equations.tsv", "eqno", "status");
    const auto condensed = [](const std::map<std::int32_t, std::string>& status, std::int32_t k) {
        const auto it = status.find(k);
        return it == status.end() || it->second == "c";
    };
    auto& h1 = tables::hsinc1();
    if (allocate) {
        // The map is ordered, so its last key is the highest number. Numbers missing below it keep
        // size 0 from the allocation and are passed over when the nonzeros are read back.
        const std::int32_t nv = variables.rbegin()->first, ne = equations.rbegin()->first;
        // The variables' argument sets, names and states as the run's
        // tables hold them (their sizes and the error reports read them).
        std::int32_t pool = 0;
        // A list holds one set more than it has commas: "3,1" counts 2, an empty list 0.
        for (const auto& [v, sets] : variables) pool += sets.empty() ? 0 : static_cast<std::int32_t>(std::count(sets.begin(), sets.end(), ',') + 1);
        for (auto* a : {&h1.ncp, &h1.colbf, &h1.vcnind, &h1.vcstnp, &h1.vcstn, &h1.neq, &h1.rowbf}) a->deallocate();
        h1.smnd.deallocate();
        h1.vcstat.deallocate();
        h1.vcnam.deallocate();
        if (!h1.ncp.allocate({nv}, 0) || !h1.colbf.allocate({nv}, 0) || !h1.smnd.allocate({nv}, ' ') ||
            !h1.vcnind.allocate({nv + 1}, 0) || !h1.vcstnp.allocate({nv + 1}, 1) ||
            !h1.vcstn.allocate({std::max(1, pool)}, 0) || !h1.vcstat.allocate({nv}, 'c') ||
            !h1.vcnam.allocate({nv}, std::string(15, ' ')) || !h1.neq.allocate({ne}, 0) ||
            !h1.rowbf.allocate({ne}, 0))
            return 0;
        const auto names = tableColumn(manifest + "/variables.tsv", "vcno", "name");
        std::int32_t at = 1;
        for (const auto& [v, sets] : variables) {
            if (v < 1 || v > nv) continue;
            // Start of the variable's sets in the shared pool. Lists "3,1", "" and "2" give starts
            // 1, 3, 3, counts 2, 0, 1 and the pool 3, 1, 2; a variable without sets has the start
            // of the next.
            h1.vcstnp(v) = at;
            std::size_t from = 0;
            while (from < sets.size()) {
                std::size_t comma = sets.find(',', from);
                if (comma == std::string::npos) comma = sets.size();
                h1.vcstn(at++) = std::stoi(sets.substr(from, comma - from));
                ++h1.vcnind(v);
                from = comma + 1;
            }
            // Names are held at exactly 15 characters, filled with blanks or cut.
            if (names.count(v) != 0) h1.vcnam(v) = (names.at(v) + std::string(15, ' ')).substr(0, 15);
        }
        h1.nvcstn = h1.dvcstn = std::max(1, pool);
        h1.mmnvc = h1.numvc = nv;
        h1.mmneq = h1.numeq = ne;
    }
    std::int64_t largest = 1, columns = 0, rows = 0;
    const auto fits = [](std::int64_t n) { return n <= std::numeric_limits<std::int32_t>::max(); };
    for (const auto& [v, sets] : variables) {
        if (v > h1.mmnvc) continue;
        const std::int64_t n = setsExtent(sets);
        // Checked in 64 bits before the narrowing below, where a larger count would no longer keep
        // its value.
        if (!fits(n) || (stacked && !fits(columns + n))) return 0;
        h1.ncp(v) = static_cast<std::int32_t>(n);
        // The base is the total before this variable is added. Sizes 4, 2 and 3 with the second
        // not condensed give bases 0, 4, 4 and a total of 7.
        h1.colbf(v) = stacked ? static_cast<std::int32_t>(columns) : 0;
        h1.smnd(v) = 'y';
        if (allocate && variableStatus.count(v) != 0 && !variableStatus.at(v).empty())
            h1.vcstat(v) = variableStatus.at(v)[0];
        if (condensed(variableStatus, v)) columns += n;
        largest = std::max(largest, n);
    }
    for (const auto& [e, sets] : equations) {
        if (e > h1.mmneq) continue;
        const std::int64_t n = setsExtent(sets);
        if (!fits(n) || (stacked && !fits(rows + n))) return 0;
        h1.neq(e) = static_cast<std::int32_t>(n);
        h1.rowbf(e) = stacked ? static_cast<std::int32_t>(rows) : 0;
        if (condensed(equationStatus, e)) rows += n;
    }
    if (allocate) {
        h1.totcol = static_cast<std::int32_t>(columns);
        h1.totrow = static_cast<std::int32_t>(rows);
    }
    // At least 1, since `largest` starts there, so 0 can only mean failure. Variables that are not
    // condensed count towards it too.
    return largest;
}

std::string rowsOutsideOrTwice(const std::vector<RowEntry>& assembled)
{
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>> cells;
    for (const RowEntry& e : assembled) {
        const std::string at = "equation " + std::to_string(e.equation) + " row " + std::to_string(e.row) +
                               " variable " + std::to_string(e.variable) + " component " + std::to_string(e.component);
        // The range checks come before the submatrix check because an entry without an owner
        // normally has no submatrix either, and the first fault named should be the more exact
        // one.
        if (e.equation == 0) return "an entry outside every equation's rows (variable " + std::to_string(e.variable) + ")";
        if (e.variable == 0) return "equation " + std::to_string(e.equation) + ": an entry outside every variable's columns";
        if (e.subm == 0) return at + ": no submatrix of the drivers";
        // The submatrix is not part of the key, so two submatrices writing the same cell are
        // reported as well.
        if (!cells.insert({e.equation, e.row, e.variable, e.component}).second) return at + ": given twice";
    }
    return "";
}

std::map<std::int32_t, std::string> notHomogeneous(const std::vector<RowEntry>& assembled,
                                                   const std::map<std::int32_t, std::string>& classes,
                                                   const std::function<bool(std::int32_t equation)>& exempt,
                                                   int& held)
{
    // equation, row: x_P, x_Q, largest entry, entries
    std::map<std::int32_t, std::map<std::int32_t, std::array<double, 4>>> sums;
    for (const RowEntry& e : assembled) {
        const auto it = classes.find(e.variable);
        const std::string c = it == classes.end() ? std::string() : it->second;
        auto& acc = sums[e.equation][e.row];
        // A "V" variable counts in both sums. A row with 1 on a "P" and -1 on a "V" variable has
        // x_P = 0 and x_Q = -1, and holds as a price equation.
        acc[0] += (c == "V" || c == "P") ? e.value : 0.0;
        acc[1] += (c == "V" || c == "Q") ? e.value : 0.0;
        acc[2] = std::max(acc[2], static_cast<double>(std::fabs(e.value)));
        acc[3] += 1.0;
    }
    std::map<std::int32_t, std::string> failing;
    held = 0;
    for (const auto& [eq, rows] : sums) {
        if (exempt(eq)) continue;
        // Counts only equations with at least one entry, since the others never got into `sums`.
        ++held;
        for (const auto& [row, acc] : rows) {
            // The tolerance grows with the row but has a floor: a largest entry of 250 allows
            // 0.0025, one of 0.2 still allows 0.00001.
            const double tolerance = 1e-5 * std::max(acc[2], 1.0);
            if (acc[3] < 2.0 || std::fabs(acc[0]) <= tolerance || std::fabs(acc[1]) <= tolerance) continue;
            char text[160];
            std::snprintf(text, sizeof text, "row %d: x_P %g, x_Q %g, largest entry %g", row, acc[0], acc[1], acc[2]);
            failing[eq] = text;
            // Rows come in increasing order, so the one reported is the lowest failing row.
            break;
        }
    }
    return failing;
}

bool writeRowsFile(const std::string& path, const std::string& base, const std::vector<RowEntry>& rows, bool append)
{
    std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
    if (!out) return false;
    if (!append || out.tellp() == 0) out << "base\tequation\tsubm\trow\tvariable\tcomponent\tvalue\n";
    char value[64];
    for (const RowEntry& e : rows) {
        // Hexadecimal floating point writes the float exactly, so files can be compared as text
        // without rounding.
        std::snprintf(value, sizeof value, "%a", static_cast<double>(e.value));
        out << base << '\t' << e.equation << '\t' << e.subm << '\t' << e.row << '\t' << e.variable << '\t'
            << e.component << '\t' << value << '\n';
    }
    return static_cast<bool>(out);
}

}  // namespace driver::testing
