// The frame of a generated submatrix routine and the engine that runs an
// equation driver from its table.
//
// A submatrix routine is the loop nest of one variable's block in one
// equation: for each row of the equation it computes the terms and hands
// them to the row sink.  runSubmatrix puts the frame around it:
//
//   1. the statement context in aritherror ("submatrix for variable " and
//      the quoted name, " in equation " and the quoted name, IG, "sm");
//   2. zvaprw before calculating;
//   3. SMND(v) "n" or the equations switch off: read past the records;
//   4. the progress line "    Submatrix for variable '%t'" (ECHO1);
//   5. the checks of the call (arrays against the present set sizes, the
//      row store against NCP(v) in a merging routine, the bases and sizes
//      within 32 bits), then LRW cleared over 1..NCP(v) once;
//   6. the rows: each row's entries collected, then one pqanz2 per row,
//      an empty row too;
//   7. a zero divisor met: pqier after the rows (which reads the records
//      itself), the trace, done;
//   8. the nonzero line (qbecnz, or pqenz2 under FMRHSC) and zvaprw2;
//   9. read past the records (skarb).
// Every failure adds the routine's tag to the trace.
//
// A routine is written against the sink alone:
//
//     void marketOutput(SubmatrixCall& c, SubmatrixRows& out)
//     {
//         const auto vom = c.view<2>(1);            // the first array passed
//         const auto qo = out.components({10, 1});
//         out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
//             const std::int32_t m = mp(10, mp(4, i));
//             out.put(vom(m, r), qo(m, r));
//         });
//     }
//
// and a driver is a table of its equations and submatrices in model order:
//
//     const EquationRow kM00013[] = {
//         equation("mktcltrd", 374, 1),
//         routine(364, 1, "qo", &marketOutput, {43}),
//         simple(365, 3, 13, {3, 1, 1}),
//         constantEntry(370, 20),
//         mergingRoutine(372, 42, "pp", &importPrices, {31, 53, 85}),
//         ...
//     };
//     runEquationDriver({"M00013", kM00013, kSubsets}, storage, args, err);
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>

#include "driver/genarith.hpp"
#include "driver/genstorage.hpp"
#include "driver/program.hpp"
#include "linear/generated.hpp"
#include "services/core/errmsg.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace driver {

class SubmatrixRows;
struct SubmatrixCall;

// A submatrix routine's computation: its loops over the rows, handing the
// terms to the sink.  It reports a failure of its own (a fixed element of
// an empty subset) through the sink and returns.
using SubmatrixFn = void (*)(SubmatrixCall& call, SubmatrixRows& out);

// The coefficient arrays a routine is passed, in the order passed (at most
// ten); a simple submatrix's factor is a list of one, or none for a
// constant entry.
struct CoefficientList {
    std::int32_t count = 0;
    std::array<std::int32_t, 10> csnos{};

    constexpr CoefficientList() = default;
    constexpr CoefficientList(std::initializer_list<std::int32_t> list)
    {
        for (std::int32_t c : list) {
            // A longer list would be read past the room: in a driver's
            // constant table that is an error of the build.
            if (count == static_cast<std::int32_t>(csnos.size())) throw std::length_error("too many arrays passed");
            csnos[static_cast<std::size_t>(count++)] = c;
        }
    }
    constexpr std::span<const std::int32_t> list() const
    {
        return std::span<const std::int32_t>(csnos.data(), static_cast<std::size_t>(count));
    }
};

enum class EquationRowKind : char {
    equation,   // the progress line of an equation; its identity for the rows after it
    routine,    // a submatrix carried out by its routine
    simple,     // a simple submatrix from its "sf" records (pqcsm2)
};

// One row of an equation driver's table.
struct EquationRow {
    EquationRowKind kind = EquationRowKind::equation;
    std::int32_t number = 0;          // equation: its number (ROWBF); otherwise the submatrix number
    std::int32_t ig = 0;              // equation: its statement number
    std::string_view name;            // equation: its name; routine: the variable's name
    std::int32_t variable = 0;        // routine, simple: the variable number (SMND, COLBF, NCP)
    SubmatrixFn routine = nullptr;    // routine
    CoefficientList arrays;           // routine: the arrays passed; simple: its factor, none for a constant
    bool merging = false;             // routine: merges terms of one component (ADR, LRW)
    std::array<std::int32_t, 7> sizes{};   // simple: the set of each of the factor's seven sizes, 0 for 1

    // "S00364": the routine's tag, from its submatrix number.
    std::array<char, 7> tag() const;
};

constexpr EquationRow equation(std::string_view name, std::int32_t ig, std::int32_t number)
{
    EquationRow r;
    r.kind = EquationRowKind::equation;
    r.name = name;
    r.ig = ig;
    r.number = number;
    return r;
}
constexpr EquationRow routine(std::int32_t subm, std::int32_t variable, std::string_view name, SubmatrixFn fn,
                              CoefficientList arrays)
{
    EquationRow r;
    r.kind = EquationRowKind::routine;
    r.number = subm;
    r.variable = variable;
    r.name = name;
    r.routine = fn;
    r.arrays = arrays;
    return r;
}
// A routine passed ADR and LRW: a later term of a row adds into the entry
// of the same component.
constexpr EquationRow mergingRoutine(std::int32_t subm, std::int32_t variable, std::string_view name, SubmatrixFn fn,
                                     CoefficientList arrays)
{
    EquationRow r = routine(subm, variable, name, fn, arrays);
    r.merging = true;
    return r;
}
// A simple submatrix with its coefficient factor and the sets of the
// factor's dimensions, in order (the remaining sizes are 1).
constexpr EquationRow simple(std::int32_t subm, std::int32_t variable, std::int32_t factor,
                             std::initializer_list<std::int32_t> sets)
{
    EquationRow r;
    r.kind = EquationRowKind::simple;
    r.number = subm;
    r.variable = variable;
    r.arrays = CoefficientList{factor};
    std::size_t d = 0;
    for (std::int32_t s : sets)
        if (d < r.sizes.size()) r.sizes[d++] = s;
    return r;
}
// A simple submatrix whose entry is a constant written in its record: the
// placeholder block with all seven sizes 1.
constexpr EquationRow constantEntry(std::int32_t subm, std::int32_t variable)
{
    EquationRow r;
    r.kind = EquationRowKind::simple;
    r.number = subm;
    r.variable = variable;
    return r;
}

// A subset the driver's routines map through, with the small and big sets
// the code was written for.
struct SubsetUse {
    std::int32_t subset = 0;
    std::int32_t small = 0;
    std::int32_t big = 0;
};

struct EquationDriver {
    std::string_view tag;                    // "M00013"
    std::span<const EquationRow> rows;
    std::span<const SubsetUse> subsets;      // checked once per call of the driver
};

// ---- The call of one routine ----------------------------------------------

// What a routine is given: the tables of the pass, its table row (variable,
// arrays passed) and the equation it belongs to.
struct SubmatrixCall {
    CoefficientStorage& storage;
    linear::AssemblyContext& cx;
    const EquationRow& row;        // the routine's row
    const EquationRow& equation;   // its equation's row
    int unit = 0;                  // the Auxiliary Statement file
    char smnd = ' ';               // SMND(v)
    bool equations = true;         // the equations switch
    bool newton = false;           // the Newton-terms switch: false before every call

    // Array k (1-based) of those passed, as a view over its sets' present
    // sizes, first index fastest; dimensions past its rank have extent 1.
    template <int R>
    SetView<float, R> view(int k) const
    {
        const std::int32_t csno = row.arrays.csnos[static_cast<std::size_t>(k - 1)];
        const CoefficientShape& shape = storage.shape(csno);
        std::array<ViewExtent, R> e{};
        for (int d = 0; d < R; ++d) {
            const auto ud = static_cast<std::size_t>(d);
            e[ud] = d < shape.rank ? ViewExtent{shape.extents[ud].set, shape.extents[ud].fixed} : ViewExtent{0, 1};
        }
        return SetView<float, R>::over(storage.real(csno), e);
    }
};

// Component numbers of a variable over its argument sets, first argument
// fastest: (a, b, c) over (A, B, C) is a + (b - 1) SSZ(A) + (c - 1) SSZ(A) SSZ(B),
// formed in 64 bits with the sizes at the time of the call.
template <std::size_t N>
struct Components {
    std::array<std::int64_t, N> stride{};

    template <class... I>
    std::int64_t operator()(I... ix) const
    {
        static_assert(sizeof...(I) == N);
        const std::int64_t v[] = {static_cast<std::int64_t>(ix)...};
        std::int64_t c = 1;
        for (std::size_t d = 0; d < N; ++d) c += (v[d] - 1) * stride[d];
        return c;
    }
};

// The row sink of one call: the row batch in ENT and ICN, the merge markers
// ADR and LRW of a merging routine, the zero rule (an entry of value
// `== 0.0f` is dropped unless KZC), the "x" rule under FMRHSC, the guarded
// division and one pqanz2 per row.  The checks that guard the row store
// (a component within 1..NCP(v), a batch within MCO) end the call with an
// internal error naming the routine and the variable.
class SubmatrixRows {
public:
    SubmatrixRows(SubmatrixCall& call, const services::RoutineTrace& trace, ErrMsg& err);

    // The component numbers over `sets`.
    template <std::size_t N>
    Components<N> components(const std::int32_t (&sets)[N]) const
    {
        Components<N> c;
        std::int64_t s = 1;
        for (std::size_t d = 0; d < N; ++d) {
            c.stride[d] = s;
            s *= setExtent(sets[d]);
        }
        return c;
    }

    // A term whose component cannot meet an earlier entry of its row (the
    // first term, a loop over distinct components): appended.
    void put(float value, std::int64_t component)
    {
        if (!in(component)) return;
        if (!keepZeros_ && value == 0.0f) return;   // a NaN is kept
        if (dropped(component)) return;
        append(value, component);
    }
    // A constant entry: no zero test.
    void putConst(float value, std::int64_t component)
    {
        if (!in(component)) return;
        if (dropped(component)) return;
        append(value, component);
    }
    // A later term of a merging routine: added into the row's entry of the
    // same component (the sum is never tested again), else appended.  Its
    // own value is tested before it is merged.
    void merge(float value, std::int64_t component)
    {
        if (!in(component)) return;
        if (!keepZeros_ && value == 0.0f) return;
        if (dropped(component)) return;
        const auto c = static_cast<std::size_t>(component - 1);
        if (lrw_[c] == row_) {
            ent_[static_cast<std::size_t>(adr_[c] - 1)] += value;
            return;
        }
        append(value, component);
    }

    // a / b with a zero divisor (+0 or -0) giving 1 and the first of the
    // call recorded with its active indices (outermost first) and the
    // division's ordinal in the equation; a NaN divisor divides.  The
    // failure is reported after the rows.
    float divide(float a, float b, ActiveIndices at, std::int32_t divNo)
    {
        return divisions_.noZeroDivisor(a, b, at, divNo);
    }

    // ln(x) in single precision into `result`.  An argument not above zero
    // (a NaN is taken: the comparison is ordered) is error 32, recorded
    // with its active indices (outermost first) and the logarithm's
    // ordinal in the equation, and reported at once: the rest of the call
    // is not computed, its row not handed over.  False then.
    [[nodiscard]] bool logarithm(float x, ActiveIndices at, std::int32_t logNo, float& result);

    // The rows of the equation over its argument sets, the last argument
    // outermost: `terms` gets the indices in argument order and collects the
    // row's entries; each row then goes to pqanz2.  False once the call
    // has failed (the message is set).
    template <std::size_t N, class F>
    bool rows(const std::int32_t (&sets)[N], F&& terms)
    {
        std::array<std::int64_t, N> n{};
        for (std::size_t d = 0; d < N; ++d) n[d] = setExtent(sets[d]);
        std::array<std::int32_t, N> ix{};
        return nest<N>(n, ix, terms);
    }
    // An equation without arguments: its one row, handed on whatever the
    // sets of its terms hold.
    template <class F>
    bool singleRow(F&& terms)
    {
        return row(1, terms);
    }

    // One row by its number within the equation: `terms` collects it.
    template <class F>
    bool row(std::int64_t number, F&& terms)
    {
        if (!beginRow(number)) return false;
        terms();
        return endRow();
    }

    // The fixed element P_s(1) (driver::fixedElement, under the routine's
    // trace): false after the internal error naming the subset.
    [[nodiscard]] bool fixedElement(std::int32_t subset, std::int32_t& position);

    // Ends the call with an internal error of the routine.
    void internal(std::string_view message);

    [[nodiscard]] bool ok() const { return !err_.isError(); }
    std::int32_t entries() const { return count_; }   // of the current row
    std::int32_t divisionCode() const { return divisions_.code(); }
    std::int32_t lhsCount() const { return lhs_; }
    std::int32_t rhsCount() const { return rhs_; }
    SubmatrixCall& call() { return call_; }

private:
    bool in(std::int64_t component)
    {
        if (component >= 1 && component <= ncp_) return true;
        badComponent(component);
        return false;
    }
    bool dropped(std::int64_t component) const
    {
        return direct_ && shenv_[static_cast<std::size_t>(colbf_ + component - 1)] == 'x';
    }
    void append(float value, std::int64_t component)
    {
        if (count_ >= room_) return batchFull();
        ent_[static_cast<std::size_t>(count_)] = value;
        icn_[static_cast<std::size_t>(count_)] = static_cast<std::int32_t>(component);
        ++count_;
        if (merging_) {
            const auto c = static_cast<std::size_t>(component - 1);
            lrw_[c] = row_;
            adr_[c] = count_;
        }
    }

    template <std::size_t D, std::size_t N, class F>
    bool nest(const std::array<std::int64_t, N>& n, std::array<std::int32_t, N>& ix, F& terms)
    {
        if constexpr (D == 0) {
            if (!beginRow(next_)) return false;
            std::apply(terms, ix);
            return endRow();
        } else {
            for (std::int64_t k = 1; k <= n[D - 1]; ++k) {
                ix[D - 1] = static_cast<std::int32_t>(k);
                if (!nest<D - 1>(n, ix, terms)) return false;
            }
            return true;
        }
    }

    bool beginRow(std::int64_t number);
    bool endRow();
    void badComponent(std::int64_t component);
    void batchFull();

    SubmatrixCall& call_;
    const services::RoutineTrace& trace_;
    ErrMsg& err_;
    Divisions divisions_;
    bool keepZeros_ = false;
    bool direct_ = false;
    bool merging_ = false;
    std::int64_t ncp_ = 0;
    std::int64_t colbf_ = 0;
    std::int64_t rows_ = 0;            // NEQ(e)
    std::int32_t room_ = 0;            // MCO, within the store's arrays
    std::int32_t count_ = 0;           // entries of the current row
    std::int32_t row_ = 0;             // the current row number
    std::int64_t next_ = 1;            // the next row of rows()
    std::int32_t lhs_ = 0;
    std::int32_t rhs_ = 0;
    float* ent_ = nullptr;
    std::int32_t* icn_ = nullptr;
    std::int32_t* adr_ = nullptr;
    std::int32_t* lrw_ = nullptr;
    const char* shenv_ = nullptr;      // SHENV(., 1)
    std::int64_t shenvSize_ = 0;
};

// The frame around one routine's computation (the steps at the top).
void runSubmatrix(SubmatrixCall& call, ErrMsg& err);

// The context texts of a routine (120 characters each).
std::string submatrixAction(std::string_view variable);
std::string submatrixEquation(std::string_view equation);

// ---- The equation drivers ---------------------------------------------------

// The assembly context of a driver call from the pass's arguments: the
// run's modules and switches, the pass number, STRHS (slot 35), the EWK
// count (slot 36) and NDEWK (slot 38).  keepEquationCounts writes the EWK
// count back, so that the next driver of the pass goes on from it.
linear::AssemblyContext equationContext(const EquationArguments& args);
void keepEquationCounts(const linear::AssemblyContext& cx, EquationArguments& args);

// Every subset the driver maps through must have the small and big sets
// its code was written for, and a mapping: else an internal error naming
// the subset, under the driver's trace.
[[nodiscard]] bool checkSubsets(std::span<const SubsetUse> subsets, const services::RoutineTrace& trace, ErrMsg& err);

// Carries out the driver's submatrices in table order, reading the
// Auxiliary Statement file from where it stands: the progress line of each
// equation (equations switch and ECHO1), each routine through its frame
// with the Newton-terms switch false, each simple submatrix through pqcsm2
// with SKPSMD true and FMRHSC as it stands.  Stops at the first "E"
// message with the driver's tag; a warning goes on.
void runEquationDriver(const EquationDriver& driver, CoefficientStorage& storage, linear::AssemblyContext& cx,
                       const EquationArguments& args, ErrMsg& err);
// The same with the context made from the arguments and the EWK count
// written back.
void runEquationDriver(const EquationDriver& driver, CoefficientStorage& storage, EquationArguments& args,
                       ErrMsg& err);

// The equation group's entry of a program's driver: its table run on the
// program's storage; and the entry of a driver a program lacks, which stops
// the run in its place with an internal error naming it, so that a pass
// never skips equations silently.
template <const EquationDriver& (*Table)(), CoefficientStorage& (*Storage)()>
GroupDriver<EquationArguments> builtEquationDriver(std::string_view tag)
{
    return {tag, [](EquationArguments& args, ErrMsg& err) { runEquationDriver(Table(), Storage(), args, err); }};
}
GroupDriver<EquationArguments> missingEquationDriver(std::string_view tag);

}  // namespace driver
