// The frame of a generated update routine and the driver that runs a
// program's updates of one group.
//
// An update routine turns the step's solution into the change of one
// coefficient; runUpdate puts the frame around its loops:
//
//   1. zvaprw before calculating (with " " as the place);
//   2. the statement context in aritherror ("update of coefficient " and
//      the quoted name, "at line N in the ZQD file", IG, "ud"), then
//      zvaprw again with the place;
//   3. the coefficient's and the update array's sizes checked against the
//      present set sizes, then compute: the change into the update array;
//   4. an arithmetic error: pqier, the trace, done; else zvaprw2 while
//      calculating;
//   5. read past the statement's one record group (skarb);
//   6. RWORK for the coefficient's elements (zvarw), the method's rule
//      (pquda: the update array holds the new value), RWORK freed (zvdrw);
//   7. zvaprw2 while completing, for the coefficient's number.
// Every failure adds the routine's tag to the trace.
//
// A driver is a table of its updates in call order, with the update-mode
// statements (pqscrs) that follow each and the range checks:
//
//     const UpdateRow kM00028[] = {
//         {kS01141, &s01141},
//         {kS01142, &s01142, 0, 14},      // then the range check of VST
//         ...
//     };
//     runUpdateDriver({"M00028", kM00028, &updates, &lastPass}, args, err);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "driver/genarith.hpp"
#include "driver/genstorage.hpp"
#include "driver/gensubmatrix.hpp"
#include "driver/program.hpp"
#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace driver {

struct UpdateStatement {
    std::string_view tag;    // "S01141"
    std::int32_t ig = 0;     // statement number
    std::int32_t line = 0;   // line in the ZQD file
    std::string_view name;   // the coefficient updated
    std::int32_t csno = 0;
    char kind = 'p';         // 'p' a percentage-change product, 'c' a change
};

// The context texts of an update (120 characters each).
std::string updateAction(const UpdateStatement& s);
std::string updateLine(const UpdateStatement& s);

// The coefficient and its update array, with the shape both are addressed
// with (set sizes as they stand).
struct UpdateTarget {
    const CoefficientShape& shape;
    const FArray<float>& values;   // C, the current values
    FArray<float>& update;         // U: the change, then the new value
};

void runUpdate(const UpdateStatement& s, const UpdateArguments& a, const UpdateTarget& target,
               const RoutineCompute& change, ErrMsg& err);

// One of the UPDATE statements of a routine that carries out several of
// one coefficient, with its change.
struct UpdatePart {
    const UpdateStatement& statement;
    RoutineCompute change;
};

// Such a routine: the check before calculating, the arrays' sizes, then
// `prepare` (the update array filled beforehand; it reports its own
// failure in the message), then steps 2 to 5 for each statement in turn
// (its context, its change, its record group), so that a later statement
// overwrites what an earlier one wrote, and steps 6 and 7 once for the
// coefficient (the first statement's tag, number and kind).
void runUpdates(std::span<const UpdatePart> parts, const UpdateArguments& a, const UpdateTarget& target,
                const std::function<void(ErrMsg&)>& prepare, ErrMsg& err);

// ---- The variables a change reads ----------------------------------------

// How a variable is read at an element of the updated coefficient:
// `second` 0 at the coefficient's own (leading) indices, the variable
// having as many or fewer; otherwise at (chain(first index), index
// `second`), the chain's subsets applied in order (pm(M9(M3(i)), r) is
// {pm, {3, 9, 0}, 2} for a coefficient over (i, r)).
struct VariableRead {
    std::int32_t vcno = 0;
    std::array<std::int32_t, 3> chain{};
    int second = 0;
};

// A variable's values, checked against its sets at their present sizes
// (an internal error naming it, under the routine's trace, when it has no
// array or a smaller one); null then.
const float* variableValues(VariableStorage& variables, std::int32_t vcno, const services::RoutineTrace& trace,
                            ErrMsg& err);

// One variable as a change reads it, at the coefficient's elements in
// storage order.
class VariableReader {
public:
    [[nodiscard]] bool open(VariableStorage& variables, const VariableRead& r, const services::RoutineTrace& trace,
                            ErrMsg& err);
    // The value at element k of the coefficient, whose indices are ix.
    float at(std::int64_t k, const std::array<std::int32_t, 4>& ix) const;

private:
    const float* values_ = nullptr;
    std::int64_t count_ = 0;   // the variable's elements
    std::int64_t first_ = 0;   // a mapped read: the extent of its first index
    VariableRead read_;
};

// f(k, ix) for every element of the shape at the present sizes, in storage
// order (first index fastest), ix its indices (1 beyond the rank).
template <class F>
void forEachElement(const CoefficientShape& shape, F&& f)
{
    const std::int64_t count = presentElements(shape);
    std::array<std::int64_t, 4> ext{1, 1, 1, 1};
    for (int d = 0; d < shape.rank && d < 4; ++d) {
        const Extent& x = shape.extents[static_cast<std::size_t>(d)];
        ext[static_cast<std::size_t>(d)] = x.set > 0 ? setExtent(x.set) : (x.fixed < 0 ? 0 : x.fixed);
    }
    std::array<std::int32_t, 4> ix{1, 1, 1, 1};
    for (std::int64_t k = 0; k < count; ++k) {
        f(k, ix);
        for (std::size_t d = 0; d < ix.size(); ++d) {
            if (++ix[d] <= ext[d]) break;
            ix[d] = 1;
        }
    }
}

// The flag a program gives its update-mode writes: true in a pass whose
// writes of updated values are due.
using WritesDueFn = bool (*)(const UpdateArguments& a);

// The last-pass flag of a model whose complementarity runs hand the
// decision to the step's end: due at the last pass unless the approximate
// run of a complementarity simulation is on; with that run and an
// accurate run to follow, due exactly when the step ends the subinterval
// (word 3 of cpdbl2 equal to 1), whatever the pass.
bool lastPassWrites(const UpdateArguments& a);

// One update-mode statement of the Auxiliary Statement file (pqscrs for
// one statement), with the flag the program gives.
void updateModeWrite(const UpdateArguments& a, bool writesDue, ErrMsg& err);

using UpdateFn = void (*)(const UpdateArguments& a, ErrMsg& err);

struct UpdateRow {
    UpdateStatement statement;       // its coefficient's name is echoed
    UpdateFn routine = nullptr;
    std::int32_t further = 0;        // update-mode statements after the update's own
    std::int32_t rangeChecked = 0;   // a CSNO: the range check of its updated values follows
    std::int32_t statements = 1;     // UPDATE statements the routine carries out, one echo line each
};

struct UpdateDriver {
    std::string_view tag;   // "M00028"
    std::span<const UpdateRow> rows;
    UpdateStorage& (*updates)() = nullptr;   // the update arrays the range checks read
    WritesDueFn writesDue = nullptr;
    std::span<const SubsetUse> subsets;   // the mappings the routines read, checked once per call
};

// Carries out the group's updates in table order from where the Auxiliary
// Statement file stands, once the subsets they map through have the sets
// their code was written for (checkSubsets): with ECHO1 " Update of '%t'" before each (once
// per UPDATE statement of its routine), the
// routine, its update-mode write and the further ones, then the range
// check where the row has one; a range check that clears the continue
// flag ends the driver at once, without an error.  The first "E" message
// ends it with its tag.
void runUpdateDriver(const UpdateDriver& driver, UpdateArguments& a, ErrMsg& err);

}  // namespace driver
