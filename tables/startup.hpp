// The start-up allocation of the model and run tables: once the head of the
// Auxiliary Statement file has given the model's counts, every table is
// allocated at its size, with room for the extra statements of the Command
// file, in the order the main program has always used.
#pragma once

#include <cstdint>

#include "services/core/context.hpp"
#include "services/core/errmsg.hpp"

namespace tables {

using services::ErrMsg;

// Counts of the extra statements of the Command file by kind ("xpostsim" is
// not counted); command::pqcexs fills them, all 0 without a Command file.
struct ExtraStatementCounts {
    std::int32_t nexfl = 0;   // "xfile"
    std::int32_t nexst = 0;   // "xset"
    std::int32_t nexss = 0;   // "xsubset" and the subsets "xset" statements may create
    std::int32_t nexwr = 0;   // "xwrite"
    std::int32_t nexds = 0;   // "xdisplay"
    std::int32_t nextr = 0;   // "xtransfer"
    std::int32_t nexig = 0;   // the sum of the six and the "xpostsim" statements
};

// The counts of the Auxiliary Statement file head that size the tables.
struct HeadCounts {
    std::int32_t numig = 0, numfm = 0, numin = 0, csrigPool = 0;
    std::int32_t numst = 0, numss = 0, numwr = 0, numtr = 0, files = 0, numcp = 0;
    std::int32_t numcs = 0, ncsstn = 0, numrd = 0, csmvcTotal = 0;
    std::int32_t numvc = 0, nvcstn = 0, numeq = 0, neqstn = 0;
    std::int32_t topeqoccinfo = 0, topvcoccinfo = 0;
    std::int32_t numcvc = 0, numbvc = 0, dcvcsn = 0, dbvcsn = 0;
    bool simulationPart = false;    // program switch 2 of the head
    bool pgdsim = false;            // PGDSIM
    bool generatedProgram = false;  // caller kind "pq": CSPOS and the value store
};

// Room kept for statements the run makes itself: 50, or 0 under debug
// switch 165.
std::int32_t startupReserve(const services::Pqdebg& debg);

// Allocates every table of the model and the run at its start-up size:
// allcmv, allig, allfm, allin, allrig, allst, the per-set counts of the set
// expressions, allss, allcs (and CSPOS), allcss, allwr, alltr, allrd,
// allfl, the variable, equation, condensed and result tables (at one entry
// each without a simulation part), their argument pools, pqalcp and (in a
// generated program) the value store.  A size that no 32-bit size word can
// hold is refused as memory that cannot be had.
void allocateStartupTables(const HeadCounts& head, const ExtraStatementCounts& extra,
                           const services::Pqdebg& debg, ErrMsg& err);

}  // namespace tables
