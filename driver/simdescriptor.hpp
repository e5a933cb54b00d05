// The descriptor of a simulating program (korvane, tessaly) from its
// instance, its shaped driver groups and its three storages: one
// definition for every simulating program, as `dataProgram` is for the
// data programs.
#pragma once

#include <cstdint>

#include "driver/genstorage.hpp"
#include "driver/program.hpp"
#include "driver/shapes.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/errmsg.hpp"
#include "tables/runtables.hpp"

namespace driver {

// A simulating program's drivers numbered from 1 in call order through the
// groups: the statement drivers, the equations, the backsolves and the
// updates.  The shape, not the lists' lengths, says where each group
// starts, so a list of the wrong length shows as a misplaced or missing
// driver.
template <class Statements, class Equations, class Backsolves, class Updates>
NumberedDrivers numberDrivers(const Statements& statements, const Equations& equations,
                              const Backsolves& backsolves, const Updates& updates)
{
    NumberedDrivers d;
    std::int32_t n = 0;
    for (const auto& e : statements) d.statements[++n] = e.run;
    for (const auto& e : equations) d.equations[++n] = e.run;
    for (const auto& e : backsolves) d.backsolves[++n] = e.run;
    for (const auto& e : updates) d.updates[++n] = e.run;
    return d;
}

// The descriptor of a simulating program on the kit: its instance's
// identity, its driver groups as laid out by its shape, and its three
// storages' procedures (coefficients allocated whole as a data program's,
// or each in turn for a run from an earlier run's files,
// the update arrays and the variable values each on their own), the
// equations' names read through the full zveqn1.
template <CoefficientStorage& (*Storage)(), UpdateStorage& (*Updates)(), VariableStorage& (*Variables)()>
ProgramDescriptor simulatingProgram(const ProgramInstance& instance, const ShapedGroups& groups)
{
    ProgramDescriptor p;
    p.identity = instance.identity;
    p.name = p.nameCopy = p.identity->name;
    p.groups = groups.groups();
    p.procedures = Storage().procedures(&Updates(), &Variables());
    p.procedures.zveqn1 = &modelaccess::zveqn1Full;
    p.storage.allocateAll = [](services::ErrMsg& err) {
        const auto& t1 = tables::hsinc1();
        const auto& t5 = tables::hsinc5();
        Storage().ssalac(t1.numcs, t1.cspostsim, t5.mmnst, t5.ssz, err);
    };
    // A run from an earlier run's Equations and SLC files reads every
    // coefficient, post-simulation ones included, with no statement to
    // allocate them.
    p.storage.allocateEach = [](services::ErrMsg& err) {
        const auto& t5 = tables::hsinc5();
        Storage().ssal1cEach(tables::hsinc1().numcs, t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseAll = [](services::ErrMsg& err) { Storage().ssdaac(err); };
    p.storage.allocateUpdates = [](services::ErrMsg& err) {
        const auto& t5 = tables::hsinc5();
        Updates().ssaluc(t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseUpdates = [](services::ErrMsg& err) { Updates().ssdauc(err); };
    p.storage.allocateVariables = [](services::ErrMsg& err) {
        const auto& t5 = tables::hsinc5();
        Variables().ssalvc(t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseVariables = [](services::ErrMsg& err) { Variables().ssdavc(err); };
    p.kind = ProgramKind::simulating;
    return p;
}

}  // namespace driver
