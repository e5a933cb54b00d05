// The state test of one complementarity (pqcps1): for every component its
// state before and after a step, a subinterval or the whole simulation
// (1 at the lower bound, 2 between the bounds, 3 at the upper bound),
// decided on V = X - E, and what the action word asks of those states:
//
//   "end-step"    state changes during a step of the approximate run, the
//                 part of the step where the first one occurs, and after
//                 the last complementarity the decision to redo the step;
//   "acc"         the states the approximate run reached, kept in CPCST,
//                 and the accurate run's closure and shocks rewritten to
//                 suit them;
//   "end-subint"  the accurate run's states against the stored ones, and
//                 the bounds;
//   "end"         the states over the whole simulation, the bounds and the
//                 values for the SLC file;
//   "rep-states"  the pre-step state of every component.
//
// The state checks call it once per complementarity, i = 1 to NUMCP, with
// the same action; a sweep shares the count of components that changed
// state (kept in stateSweep()), the problem flag and the step-control
// blocks cplog2, cplog3, cplog9, cpdbl1 and cpdbl2.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "blocks/sharedblock.hpp"
#include "closure/componenttext.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace multistep {

using services::ErrMsg;

// One bound of the complementarity.
struct CpBound {
    char kind = 's';                  // "s" the constant, "a" the value arrays
    float constant = 0.0f;            // for kind "s"
    bool isVariable = false;          // the bound is the levels of a variable
    std::int32_t boundVariable = 0;   // that variable's condensed number
    std::int32_t difference = 0;      // the bound-difference variable's condensed number, 0 none
    std::span<const float> pre, post; // one value per component, for kind "a"
};

// The condensed-variable table with the closure counts that "acc" changes,
// and the tables the component texts need.
struct CpCondensed {
    std::int32_t numcvc = 0;
    std::span<const std::int32_t> cvcncp;   // CVCNCP
    std::span<const std::int32_t> colbfc;   // COLBFC: columns before the variable's first
    std::span<std::int32_t> excmp, endcmp, shcomp;
    closure::ObjectTables objects;          // CVCNAM, CVCNIN, CVCSTN
    closure::SetTables sets;
};

// The accurate run's closure and shocks that "acc" rewrites.  SHOCK holds
// TSHOCK values in the order of the shocked columns; its room is MMSHK and
// it is grown (keeping its values) when the new shocks need more.
struct CpShocks {
    std::span<char> bgset1;                  // "x" exogenous, "n" endogenous, per column
    std::span<char> sbset1;                  // "y" shocked, "n" not
    services::FArray<float>* shock = nullptr;
    std::int32_t* mmshk = nullptr;
    std::int32_t* tshock = nullptr;
    std::int32_t totcol = 0;                 // TOTCOL: no more shocks than columns
};

// The arguments of one call.
struct StateTestCall {
    std::string_view action;
    std::string_view name;                   // 20 characters
    std::int32_t number = 0;                 // i
    std::int32_t count = 0;                  // NUMCP
    char boundKind = 'L';                    // "L", "U" or "B"
    CpBound lower, upper;
    std::span<const std::int32_t> setSizes;  // up to 7; their product is the number of components
    std::span<const float> xPre, ePre, xPost, ePost;
    std::int32_t variable = 0;               // condensed numbers
    std::int32_t expression = 0;
    std::int32_t dummy = 0;
    std::string_view levelsName;             // the variable's levels coefficient
    char variableType = 'c';                 // CVCTP: "p" percentage change
    char expressionType = 'c';
    float target = 0.0f;                     // the expression's target level
    CpCondensed tables;
    CpShocks shocks;
    std::span<std::int32_t> cpcst;           // CPCST: state characters "1", "2", "3"
    std::int64_t position = 0;               // p: before this complementarity's first component
    std::int32_t step = 0;
    bool startStatesWarned = false;          // step 1 of a redone subinterval (StateCheckRequest)
    std::span<const std::int32_t> componentMap;   // component k -> component of the variable
    std::span<float> slc;                    // "end": 8 or 10 values per component
    std::int32_t* problem = nullptr;         // in and out
    bool headingPrinted = false;
    bool approximateChoice = false;          // the Command file's do_approx_run choice
    float expressionTolerance = 0.00002f;    // CPEACTOL(i)
    float variableTolerance = 0.00002f;      // CPBACTOL(i)
};

// Decides the states of one complementarity's components and does what
// the action word asks of them.
void pqcps1(const StateTestCall& call, ErrMsg& err);

// What one sweep of calls (i = 1 to NUMCP) shares: the components that
// changed state, cleared at i = 1.
struct StateSweep {
    std::int64_t changed = 0;
};
inline StateSweep& stateSweep() { return blocks::sharedBlock<StateSweep>(); }

}  // namespace multistep
