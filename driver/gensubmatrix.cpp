/*
 * Runs the submatrices of a generated equation driver in table order and guards every array they
 * touch. runEquationDriver walks the table, remembers the latest equation row, and sends each
 * later row either to runSubmatrix, which wraps a routine written in code, or to runSimple, which
 * hands a factor to pqcsm2. A routine passes its terms to a SubmatrixRows sink, which collects one
 * row at a time in the shared ENT and ICN arrays and gives it to pqanz2. The Auxiliary Statement
 * file is read sequentially throughout, so the table's order must match the file's. Failures
 * travel in err, and each layer tests it before going on.
 */
#include "driver/gensubmatrix.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "blocks/pqun1.hpp"
#include "harray/recordgroups.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/output.hpp"
#include "services/recordprobe.hpp"
#include "statements/aritherror.hpp"
#include "statements/progress.hpp"
#include "statements/report.hpp"

namespace driver {

using services::ProbeEvent;
using services::RoutineTrace;

namespace {

// Kept in 64 bits, so that the sums compared with it are formed and tested without wrapping.
constexpr std::int64_t kLargestIndex = std::numeric_limits<std::int32_t>::max();

std::string quoted(std::string_view lead, std::string_view name)
{
    std::string t(lead);
    t += '"';
    t += name;
    t += '"';
    return t;
}

// An array read through the present set sizes must be allocated and hold
// them: a set that grew after the allocation would be read past its end.
bool arrayFits(CoefficientStorage& storage, std::int32_t csno, std::int64_t elements, std::string_view who,
               const RoutineTrace& trace, ErrMsg& err)
{
    // The range test comes first, so that allocated() is asked only about numbers from 1 to
    // count().
    if (csno < 1 || csno > storage.count() || !storage.allocated(csno)) {
        trace.internal("E-" + std::string(who) + ": coefficient " + std::to_string(csno) + " not allocated", err);
        return false;
    }
    // An integer coefficient (a scalar switch of the model, say) is held in
    // the integer arrays: its size is theirs.
    const std::int64_t size = storage.shape(csno).type == ElementType::integer ? storage.integer(csno).size()
                                                                                : storage.real(csno).size();
    // Only a shortfall is refused: with 200 elements needed, a size of 200 or 250 passes and 199
    // fails.
    if (elements > size) {
        trace.internal("E-" + std::string(who) + ": coefficient " + std::to_string(csno) + " smaller than its sets",
                       err);
        return false;
    }
    return true;
}

// Moves the file past this submatrix's records. The frame needs it whether or not the rows were
// calculated, since the next submatrix reads from where this one stops.
void skipStatement(int unit, ErrMsg& err)
{
    harray::skarb(unit, 1, "    ", services::zvbas1().tfilpb, err);
}

}  // namespace

std::array<char, 7> EquationRow::tag() const
{
    // The closing null matters: callers build a string_view from data() alone and rely on it to
    // find the end.
    std::array<char, 7> t{'S', '0', '0', '0', '0', '0', '\0'};
    // Digits are filled from the right: 364 puts 4, 6 and 3 in places 5, 4 and 3, giving S00364.
    // Only the last five digits survive, so 123456 gives S23456, and a negative number gives
    // S00000.
    std::int32_t n = number < 0 ? 0 : number % 100000;
    for (std::size_t k = 5; k >= 1 && n > 0; --k, n /= 10) t[k] = static_cast<char>('0' + n % 10);
    return t;
}

std::string submatrixAction(std::string_view variable)
{
    return contextText(quoted("submatrix for variable ", variable));
}

std::string submatrixEquation(std::string_view equation)
{
    return contextText(quoted(" in equation ", equation));
}

// ---- The row sink -----------------------------------------------------------

SubmatrixRows::SubmatrixRows(SubmatrixCall& call, const RoutineTrace& trace, ErrMsg& err)
    : call_(call),
      trace_(trace),
      err_(err),
      divisions_(tables::hsinc1().zdzval, tables::hsinc1().ndzval)
{
    // A failed check below returns early with err set and the object only partly prepared. Whoever
    // builds a sink must therefore test err before handing it to a routine.
    const auto& h1 = tables::hsinc1();
    auto& store = tables::hsinc5b();
    auto& sim = call.cx.sim;
    const std::int32_t v = call.row.variable;
    const std::int32_t e = call.equation.number;
    keepZeros_ = call.cx.kzc;
    direct_ = call.cx.direct;
    merging_ = call.row.merging;
    ncp_ = h1.ncp(v);
    colbf_ = h1.colbf(v);
    rows_ = h1.neq(e);
    const std::int64_t arrays = std::min(store.ent.size(), store.icn.size());
    // The batch may use no more than the shortest of the three limits: MCO 500 with ENT of 400 and
    // ICN of 450 gives room for 400 entries.
    room_ = static_cast<std::int32_t>(std::min<std::int64_t>(store.mco, arrays));
    ent_ = store.ent.data();
    icn_ = store.icn.data();
    shenv_ = sim.shenv.data();
    shenvSize_ = sim.shenv.extent(1);
    const std::string who = std::string(trace.name) + " " + std::string(call.row.name);

    // Rows and columns are handed on as 32-bit numbers: the last of either
    // must lie within that range, or the matrix positions would wrap.
    const std::int64_t lastColumn = colbf_ + ncp_;
    const std::int64_t lastRow = static_cast<std::int64_t>(h1.rowbf(e)) + rows_;
    if (lastColumn > kLargestIndex || lastRow > kLargestIndex || ncp_ < 0 || rows_ < 0) {
        trace.internal("E-" + who + ": rows or columns beyond 32 bits", err);
        return;
    }
    // dropped() reads SHENV at colbf_ + component - 1, and only when direct_ is set. With COLBF 20
    // and NCP 5 it reads positions 20 to 24, so a size of 25 is just enough.
    if (direct_ && ncp_ > 0 && (colbf_ < 0 || lastColumn > shenvSize_)) {
        trace.internal("E-" + who + ": columns beyond SHENV", err);
        return;
    }
    if (merging_) {
        // The markers are indexed by component: every component of the
        // variable must have its place.
        const std::int64_t markers = std::min({static_cast<std::int64_t>(store.mco), store.adr.size(), store.lrw.size()});
        if (markers < ncp_) {
            trace.internal("E-" + who + ": MCO " + std::to_string(store.mco) + " below NCP " + std::to_string(ncp_),
                           err);
            return;
        }
        // Both pointers stay null unless the row is a merging one, so merge() may be called only
        // by a routine entered with mergingRoutine. ADR needs no clearing: it is read only after
        // LRW has matched the current row.
        adr_ = store.adr.data();
        lrw_ = store.lrw.data();
        // Cleared once per call: row numbers rise within a call, so a
        // marker of an earlier row never matches.
        for (std::int64_t c = 0; c < ncp_; ++c) lrw_[c] = 0;
    }
}

bool SubmatrixRows::beginRow(std::int64_t number)
{
    if (!ok()) return false;
    // Rows count from 1, which also keeps the cleared marker value 0 from matching a row.
    if (number < 1 || number > rows_) {
        trace_.internal("E-" + std::string(trace_.name) + " " + std::string(call_.row.name) + ": row " +
                            std::to_string(number) + " outside its equation",
                        err_);
        return false;
    }
    row_ = static_cast<std::int32_t>(number);
    // The new row reuses the batch from its start, overwriting the previous row, which endRow has
    // already handed on.
    count_ = 0;
    return true;
}

bool SubmatrixRows::endRow()
{
    // Taken from the row just finished, so a rows() call after row(4, ...) goes on at row 5, and
    // successive rows() calls in one routine continue the numbering.
    next_ = static_cast<std::int64_t>(row_) + 1;
    // A row in which a term failed is incomplete and must not reach pqanz2.
    if (!ok()) return false;
    const auto& h1 = tables::hsinc1();
    // A negative room would turn into a huge length in the unsigned cast.
    const std::size_t n = room_ > 0 ? static_cast<std::size_t>(room_) : 0;
    // The spans cover the whole room; count_ says how many entries belong to this row, and may be
    // 0. lhs_ and rhs_ are handed over on each row and read by the frame once the rows are done.
    linear::pqanz2(call_.cx, count_, row_, std::span<const float>(ent_, n), std::span<const std::int32_t>(icn_, n),
                   h1.rowbf(call_.equation.number), h1.colbf(call_.row.variable), lhs_, rhs_, call_.newton, err_);
    return !trace_.failed(err_);
}

void SubmatrixRows::badComponent(std::int64_t component)
{
    // Keeps the first error: the routine may go on offering terms until its row ends, and later
    // bad ones add no message.
    if (!ok()) return;
    trace_.internal("E-" + std::string(trace_.name) + " " + std::string(call_.row.name) + ": component " +
                        std::to_string(component) + " outside NCP " + std::to_string(ncp_),
                    err_);
}

// Reached from append() when the batch is already full. The entry is not stored, and the error set
// here makes endRow hold the row back.
void SubmatrixRows::batchFull()
{
    if (!ok()) return;
    trace_.internal("E-" + std::string(trace_.name) + " " + std::string(call_.row.name) + ": row " +
                        std::to_string(row_) + " past MCO " + std::to_string(room_),
                    err_);
}

bool SubmatrixRows::fixedElement(std::int32_t subset, std::int32_t& position)
{
    if (!ok()) return false;
    // The qualification is needed: the plain name would find this member again, not the free
    // function.
    return driver::fixedElement(subset, position, trace_, err_);
}

bool SubmatrixRows::logarithm(float x, ActiveIndices at, std::int32_t logNo, float& result)
{
    if (!ok()) return false;
    // A quiet comparison: a NaN argument passes (its logarithm is NaN) and
    // must not raise the invalid-operation flag the statement's arithmetic
    // check reads afterwards.
    if (!std::islessequal(x, 0.0f)) {
        result = std::log(x);
        return true;
    }
    // The ordinal, the argument and the indices are recorded before pqier is called, so that they
    // are in place for the report. result is left untouched, so a caller must leave its loops on
    // false.
    auto& e = statements::aritherror();
    e.errorLogeNo = logNo;
    e.errorRVal1 = x;
    recordActiveIndices(at);
    statements::pqier(kLogOfNonpositive, call_.unit, err_);
    trace_.trace();
    return false;
}

void SubmatrixRows::internal(std::string_view message)
{
    if (!ok()) return;
    trace_.internal(message, err_);
}

// ---- The frame ----------------------------------------------------------------

void runSubmatrix(SubmatrixCall& call, ErrMsg& err)
{
    // kTrace only views these characters, so the array must live as long as the trace does.
    const auto tag = call.row.tag();
    const RoutineTrace kTrace{std::string_view(tag.data())};
    services::markStatement(ProbeEvent::Kind::begin, kTrace.name);
    auto& a = statements::aritherror();
    // The context is set before the first call that can fail, so that an error report names this
    // submatrix and not the one before it.
    a.currentAction = submatrixAction(call.row.name);
    a.currentAction2 = submatrixEquation(call.equation.name);
    a.currentIGNO = call.equation.ig;
    a.currentIGTP = "sm";
    const std::string variable = quoted("", call.row.name);
    const std::string equationText = quoted(" in equation ", call.equation.name);

    services::zvaprw(" before calculating submatrix for variable " + variable, equationText, err);
    if (kTrace.failed(err)) return;
    // When either condition fails, control drops straight to skipStatement, which leaves the file
    // where a calculated submatrix would.
    if (call.smnd != 'n' && call.equations) {
        const auto& h1 = tables::hsinc1();
        if (h1.echo1) {
            services::zvto1("    Submatrix for variable '%t'", call.row.name, 0, err);
            if (kTrace.failed(err)) return;
        }
        // Done before the routine runs, because its views are laid over the arrays with the
        // present set sizes.
        for (std::int32_t csno : call.row.arrays.list())
            if (!arrayFits(call.storage, csno, presentElements(call.storage.shape(csno)), kTrace.name, kTrace, err))
                return;
        // A new sink for each call starts again at row 1 with no entries counted and no zero
        // divisor recorded.
        SubmatrixRows out(call, kTrace, err);
        if (err.isError()) return;   // reported under the routine's trace
        call.row.routine(call, out);
        // A plain test, unlike kTrace.failed elsewhere: the sink reports under this same trace, so
        // the routine's tag is already there.
        if (err.isError()) return;
        // A zero divisor does not interrupt the rows, so it is looked at only now. An error that
        // ended the rows early has returned above and takes precedence.
        if (out.divisionCode() != 0) {
            // The report reads the expression from the statement's records;
            // the file stays inside them and the run stops.
            statements::pqier(out.divisionCode(), call.unit, err);
            return kTrace.trace();
        }
        if (h1.echo1) {
            if (!call.cx.direct)
                statements::qbecnz(out.lhsCount(), err);
            else
                statements::pqenz2(out.lhsCount(), out.rhsCount(), err);
            if (kTrace.failed(err)) return;
        }
        services::zvaprw2(1, call.unit, 0, 0, " while calculating submatrix for variable " + variable, equationText,
                          err);
        if (kTrace.failed(err)) return;
    }
    skipStatement(call.unit, err);
    if (kTrace.failed(err)) return;
    services::markStatement(ProbeEvent::Kind::end, kTrace.name);
}

// ---- The equation drivers ---------------------------------------------------------

linear::AssemblyContext equationContext(const EquationArguments& args)
{
    // Starts from the run's settings and replaces only what belongs to this pass. The direct and
    // kzc switches are set later, before each submatrix.
    linear::AssemblyContext cx = linear::runAssemblyContext();
    cx.step = args.step;
    cx.pass = args.passCount;
    cx.calculations = args.calculations;
    cx.strhs = args.strhs != 0;
    // A running count: if an earlier driver left 120 and this one adds 30, keepEquationCounts
    // hands 150 to the next.
    cx.strhnz = args.ewkEntries;
    cx.ndewk = args.ndewk != 0;
    return cx;
}

void keepEquationCounts(const linear::AssemblyContext& cx, EquationArguments& args)
{
    args.ewkEntries = cx.strhnz;
}

bool checkSubsets(std::span<const SubsetUse> subsets, const RoutineTrace& trace, ErrMsg& err)
{
    const auto& r = tables::hsinc5();
    for (const SubsetUse& s : subsets) {
        // Guards the lookups that follow: a number outside either table is reported as "none" and
        // never used as an index.
        const bool known = s.subset >= 1 && s.subset <= r.ssltsn.size() && s.subset <= r.ssbgsn.size();
        // For a use declared as subset 4, small 12, big 10, tables that hold 12 in 11 give
        // "E-Subset 4 maps 12 in 11, not 12 in 10".
        if (!known || r.ssltsn(s.subset) != s.small || r.ssbgsn(s.subset) != s.big) {
            const std::string found = known ? std::to_string(r.ssltsn(s.subset)) + " in " +
                                                  std::to_string(r.ssbgsn(s.subset))
                                            : "none";
            trace.internal("E-Subset " + std::to_string(s.subset) + " maps " + found + ", not " +
                               std::to_string(s.small) + " in " + std::to_string(s.big),
                           err);
            return false;
        }
    }
    return true;
}

namespace {

// One simple submatrix: its factor viewed through the seven sizes pqcsm2
// addresses it with.
void runSimple(const EquationRow& row, const EquationRow& eq, CoefficientStorage& storage, linear::AssemblyContext& cx,
               const EquationArguments& args, int unit, const RoutineTrace& trace, ErrMsg& err)
{
    static const float kPlaceholder = 0.0f;   // the constant entry's block
    const auto& h1 = tables::hsinc1();
    linear::CoefficientValues coef;
    // coef must point at something even without an array; this stays in force for a constant entry
    // and for a factor that is not allocated.
    coef.values = &kPlaceholder;
    std::int64_t elements = 1;
    for (std::size_t d = 0; d < row.sizes.size(); ++d) {
        // Size 0 means an unused dimension. Sets {3, 1, 1} with 8 and 5 elements give extents 8,
        // 5, 5, 1, 1, 1, 1 and 200 elements in all.
        coef.extents[d] = row.sizes[d] > 0 ? setExtent(row.sizes[d]) : 1;
        elements *= coef.extents[d];
    }
    const bool compute = args.equations != 0;
    if (row.arrays.count > 0) {
        const std::int32_t csno = row.arrays.csnos[0];
        // Named by its submatrix number: the trace then shows which one.
        const auto tag = row.tag();
        const RoutineTrace own{std::string_view(tag.data())};
        // The array has to fit only if its values will be used; with the equations off or SMND
        // 'n', an unallocated factor is accepted. On failure the caller sees err and adds the
        // driver's tag.
        if (compute && h1.smnd(row.variable) != 'n' && !arrayFits(storage, csno, elements, own.name, own, err))
            return;
        if (storage.allocated(csno)) coef.values = storage.real(csno).data();
    }
    services::markStatement(ProbeEvent::Kind::begin, trace.name);
    // The context is shared by all rows of the driver, so both switches are set afresh from the
    // tables before each submatrix.
    cx.direct = h1.fmrhsc != 0;   // pqcsm2 stores triplets under its negation
    cx.kzc = h1.kzc != 0;
    linear::pqcsm2(cx, "pq", compute, unit, h1.smnd(row.variable), h1.rowbf(eq.number), h1.colbf(row.variable), true,
                   coef, false, false, 0, err);
    if (!err.isError()) services::markStatement(ProbeEvent::Kind::end, trace.name);
}

}  // namespace

void runEquationDriver(const EquationDriver& driver, CoefficientStorage& storage, linear::AssemblyContext& cx,
                       const EquationArguments& args, ErrMsg& err)
{
    const RoutineTrace kTrace{driver.tag};
    // Checked before anything is read from the file or calculated, since the routines' index
    // mappings depend on it.
    if (!checkSubsets(driver.subsets, kTrace, err)) return;
    const int unit = blocks::pqun1()(blocks::un1::kAuxStatement);
    const auto& h1 = tables::hsinc1();
    const bool equations = args.equations != 0;
    // Stands in until the table's first equation row, so eq is never null; it has an empty name
    // and number 0.
    static const EquationRow kNoEquation = equation("", 0, 0);
    const EquationRow* eq = &kNoEquation;
    for (const EquationRow& row : driver.rows) {
        switch (row.kind) {
        case EquationRowKind::equation:
            // Set even with the equations switch off, because the rows that follow still take
            // their equation number from it.
            eq = &row;
            if (equations && h1.echo1) services::zvto1(R"(\n Equation '%t')", row.name, 0, err);
            break;
        case EquationRowKind::routine: {
            cx.direct = h1.fmrhsc != 0;
            cx.kzc = h1.kzc != 0;
            // Built anew for each row, so a Newton switch set by one routine does not carry over
            // to the next; cx is held by reference, so its counts do.
            SubmatrixCall call{storage, cx, row, *eq, unit, h1.smnd(row.variable), equations, false};
            runSubmatrix(call, err);
            break;
        }
        case EquationRowKind::simple:
            runSimple(row, *eq, storage, cx, args, unit, kTrace, err);
            break;
        }
        // One test serves all three kinds of row. On an error the remaining rows are left alone
        // and the file stays where it was.
        if (kTrace.failed(err)) return;
    }
}

void runEquationDriver(const EquationDriver& driver, CoefficientStorage& storage, EquationArguments& args,
                       ErrMsg& err)
{
    linear::AssemblyContext cx = equationContext(args);
    runEquationDriver(driver, storage, cx, args, err);
    // Runs after a failure too, so args then holds the count reached at that point.
    keepEquationCounts(cx, args);
}

GroupDriver<EquationArguments> missingEquationDriver(std::string_view tag)
{
    // Nothing fails when the entry is made, only when it is called. The capture copies the view
    // and not the text, so the tag's characters must outlive the returned entry.
    return {tag, [tag](EquationArguments&, ErrMsg& err) {
                RoutineTrace{tag}.internal("E-Equation driver " + std::string(tag) + " is not built", err);
            }};
}

}  // namespace driver
