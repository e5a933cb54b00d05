// Variants of the simulation toy (standin/toysim) that stand for the other
// instances of the simulating main program.  toyts is toysim's model in
// tessaly's driver shape (6 + 5 / 18 / 3 / 2, standin/manifests/toy-ts):
// toysim's reads-and-formulas driver is M00001, its equation driver M00012,
// its backsolve driver M00030 and its update driver M00033; the other
// numbers are drivers without statements, so that every group boundary of
// the shape is crossed by a run.  It has an identity of its own, so it
// and toysim refuse each other's Auxiliary files.
//
// toynewton is toysim's model with the Newton correction variable
// "$del_Newton" (standin/manifests/toy-newton): a second equation driver
// NWDRV after toysim's writes its submatrices in E_x and E_y, whose Newton
// error terms are 0 (the toy's levels equations hold exactly at the
// updated data), so a run may take Newton corrections.
//
// toypost is toysim's model with a post-simulation statement
// (standin/manifests/toy-post): driver POSTDRV after toysim's writes STK to
// the new file STOCKS, which only the post-simulation job's last pass
// carries out, on the updated data.
//
// Test scaffolding, not programs of the suite.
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

const blocks::ProgramIdentity& postIdentity();
driver::ProgramDescriptor postDescriptor();

const blocks::ProgramIdentity& newtonIdentity();
driver::ProgramDescriptor newtonDescriptor();

}  // namespace toyvariants
