// The simulation arrays of module hsinc5 (runtables.hpp): the column and
// row arrays of the linear system, the closure and shock lists, the shock
// values, the solution arrays of the multi-step calculations, the
// convergence statistics, the accuracy texts, the levels arrays and the
// work space of the one-pass solve.  Each group has one allocator, which
// stores its size in the group's limit and allocates every array through
// the one table-group rule (a group is whole or absent after a call).
//
// allmnc, allmnr, allmli, allsh, allbnc, all_sol1, all_lstsol, all_mstsol,
// all_levres, allmv, allfga, all_newterr fail (5014) on a group that is
// still allocated; all_sim1, all_scal, alllva and allsrw free their group
// first when its first array is allocated (a member missing then is a
// deallocation failure).
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace tables {

using services::ErrMsg;

inline constexpr float kLstsolPreset = -167.123f;

// Allocates the column arrays, MMNCOL = n: COLPTR (n + 1), XSHOCK, XSHOC2, XSHOC3,
// LHSMAP (0), ENV, SHENV (n by MMSBT + 1), BGSET1, SBSET1, CPXNAP and
// CPSHAP (blank), CPFSOL (0.0).
void allmnc(std::int32_t n, ErrMsg& err);
// Allocates CUMCOL, n by MMSBT + 1.
void allmnr(std::int32_t n, ErrMsg& err);
// Allocates the closure and shock lists EXLST, ENDLST, SHLST and SBLIST at n
// entries.
void allmli(std::int32_t n, ErrMsg& err);
// Allocates the shock values SHOCK at n entries.
void allsh(std::int32_t n, ErrMsg& err);
// Allocates ENDSOL and PNDSOL at n zeros and sets MBNCOL to n.
void allbnc(std::int32_t n, ErrMsg& err);
// Allocates FULSOL and CPMSOL at n zeros.
void all_sol1(std::int32_t n, ErrMsg& err);
// Allocates LSTSOL, n by MMSBT + 1, every entry -167.123.
void all_lstsol(std::int32_t n, ErrMsg& err);
// Allocates MSTSOL, n by MMSBT + 1 by DMSTSL, at zeros.
void all_mstsol(std::int32_t n, ErrMsg& err);
// Allocates LEVRES at n zeros.
void all_levres(std::int32_t n, ErrMsg& err);
// Allocates the six convergence statistics arrays at n entries (zeros and
// blanks).
void allmv(std::int32_t n, ErrMsg& err);
// Allocates the accuracy texts VNFGA at n blank entries.
void allfga(std::int32_t n, ErrMsg& err);
// Allocates the four levels arrays at n zeros, freeing them first when
// allocated.
void alllva(std::int32_t n, bool zero, ErrMsg& err);
// Allocates SIMRW at n zeros, freeing it first when allocated.
void allsrw(std::int32_t n, ErrMsg& err);
// Allocates the solve's work arrays, freeing them first when allocated:
// RHS, ITREFY, ITREFR, ITRFAR, ITREFACCWARNVALUES, ITRFDR (n), IWW (9n),
// IKEEP1 (DKEEP1 = 10n + 7).
void all_sim1(std::int32_t n, ErrMsg& err);
// Allocates the row and column scale factors RSCAL and CSCAL at n zeros,
// freeing them first when allocated.
void all_scal(std::int32_t n, ErrMsg& err);
// Allocates NEWTERR at n zeros.
void all_newterr(std::int32_t n, ErrMsg& err);

// Free when allocated, else nothing.

// Frees NEWTERR when allocated.
void dall_newterr(ErrMsg& err);
// Frees MSTSOL when allocated and sets DIM1_MSTSOL to 0.
void dall_mstsol(ErrMsg& err);
// Frees LSTSOL when allocated.
void dall_lstsol(ErrMsg& err);
// Frees LEVRES when allocated.
void dall_levres(ErrMsg& err);
// Frees the accuracy texts VNFGA when allocated.
void dalfga(ErrMsg& err);
// Nothing when the group's first array (FULSOL, MVMAXP, ENDSOL) is not
// allocated; otherwise every array is freed and the count of those that
// were missing is a deallocation failure.
void dall_sol1(ErrMsg& err);
void dallmv(ErrMsg& err);
void dallbnc(ErrMsg& err);

// The ten column arrays that memory sharing moves out (all but COLPTR and
// SHENV): allocated at MMNCOL without freeing first (5014 when still
// allocated), and freed.  `trace` names the caller in a failure.
void allocColumnWork(std::string_view trace, ErrMsg& err);
void freeColumnWork();

// The conditions of the first allocations of a simulation.
struct FirstAllocations {
    bool needColumnArrays = false;   // the run needs the column and row arrays
    bool simulates = false;
    bool closureStatements = false;
    bool shockStatements = false;
    bool newton = false;             // the Newton correction is in use
    std::string_view method = "euler";
    std::string_view complementarityMethod = "      ";   // the copy kept for complementarity runs
    bool sol1OnFile = false;         // USESOL1WK
    bool mstsolOnFile = false;       // USEMSTSOLWK
    bool fgaOnFile = false;          // USEFGAWK
    bool nonzeroSharing = false;     // NZSHM
    bool scaling = false;
    std::int32_t subintervals = 1;
    std::int32_t rows = 0;           // NROW of the condensed system
    std::int32_t columns = 0;        // NCOL
    std::int32_t maxComponents = 0;  // MAXC
};
// The first allocations, once, after the size checks and the reports;
// TBCOL (hsinc5) must be set.
void allocateSimulationArrays(const FirstAllocations& plan, ErrMsg& err);

}  // namespace tables
