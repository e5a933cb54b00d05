// Variants of the simulation toy (standin/toysim) that stand for the other
// instances of the simulating main program.  toyts is toysim's model in
// tessaly's driver shape (6 + 5 / 18 / 3 / 2, standin/manifests/toy-ts):
// toysim's reads-and-formulas driver is M00001, its equation driver M00012,
// its backsolve driver M00030 and its update driver M00033; the other
// numbers are drivers without statements, so that every group boundary of
// the shape is crossed by a run.  It has an identity of its own, so it
// and toysim refuse each other's Auxiliary files.  Test scaffolding, not a
// program of the suite.
#pragma once

#include "blocks/identities.hpp"
#include "driver/program.hpp"
#include "driver/shapes.hpp"

namespace toyvariants {

const blocks::ProgramIdentity& tsIdentity();

// toyts's drivers by number; the tests replace some of them to watch or
// fail a group.
driver::NumberedDrivers tsDrivers();

// toyts's descriptor on the given groups (which must outlive the run), or
// on its own.
driver::ProgramDescriptor tsDescriptor(const driver::DriverGroups& groups);
driver::ProgramDescriptor tsDescriptor();

}  // namespace toyvariants
