/*
 * Carries out one pass of a simulation: it forms the right-hand sides, obtains LU factors of the
 * sparse left-hand side through MA48 or MA28, and solves for CUMCOL. Pqsim::run drives the steps
 * on one process-wide object, so pivot marks and entry counts carry from call to call. The factors
 * come from a saved LU file, from the pivot work file or from a new decomposition. The factorising
 * steps answer with Next: Restart repeats the attempt after an enlargement, Factorise repeats the
 * decomposition, Solve goes on, Stop leaves. Matrix and factors share the arrays of pqmnz, so what
 * is needed after a decomposition is copied or filed beforehand.
 */
#include "linear/pqsim.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "auxfiles/colsort.hpp"
#include "auxfiles/emptyrows.hpp"
#include "auxfiles/eqfile.hpp"
#include "closure/driverprep.hpp"
#include "blocks/cpdbl2.hpp"
#include "blocks/cpdbl3.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/cplog9.hpp"
#include "blocks/mslave.hpp"
#include "blocks/nwnz.hpp"
#include "blocks/orsng.hpp"
#include "blocks/pq48or.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqmkow.hpp"
#include "blocks/pqnzbg.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpiv2lh2.hpp"
#include "blocks/pqsin1.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/e2wk.hpp"
#include "harray/recordgroups.hpp"
#include "linear/codes.hpp"
#include "linear/lhs.hpp"
#include "linear/blocktimes.hpp"
#include "linear/lhsscale.hpp"
#include "linear/lufile.hpp"
#include "linear/lufailures.hpp"
#include "linear/ma28.hpp"
#include "linear/ma48a.hpp"
#include "linear/ma48b.hpp"
#include "linear/memnz.hpp"
#include "linear/nzfile.hpp"
#include "linear/pivotfile.hpp"
#include "linear/pqmnz.hpp"
#include "linear/pqsim5.hpp"
#include "linear/reuse.hpp"
#include "linear/singular.hpp"
#include "linear/rhs.hpp"
#include "linear/rhssolve.hpp"
#include "blocks/xqnz2.hpp"
#include "linear/sizeblocks.hpp"
#include "manref/zvmanref.hpp"
#include "services/arith.hpp"
#include "services/arrayutil.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/filenames.hpp"
#include "services/stop.hpp"
#include "services/units.hpp"
#include "harray/splitarrays.hpp"
#include "services/fsys.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "services/datetime.hpp"
#include "services/sysconst.hpp"
#include "sets/memsharing.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

// The name under which errors of this code are traced. Its failed(err) answers true when err holds
// an error, so the bool helpers below return its negation: true means the caller may carry on.
constexpr RoutineTrace kTrace{"PQSIM"};

bool debug(int k) { return services::pqdebg()(k) != 0; }

using Clock = std::chrono::steady_clock;
// Seconds on the steady clock, which a change of the system's time cannot turn backwards; the
// timings in the pass record are sums of these.
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Sorts the first nz entries into column order over n columns and gives
// every entry its column number again (mc20a leaves zeros there).
void columnOrder(std::int32_t n, std::int32_t nz)
{
    // Precondition: the first nz entries of all three arrays are filled, with the column numbers
    // in EQCOL. Afterwards COLPTR holds the column starts as well, so a caller that changes the
    // entries or their number has to call this again before it walks the columns.
    Pqmnz& z = pqmnz();
    tables::Hsinc5& h = tables::hsinc5();
    const auto len = static_cast<std::size_t>(nz);
    auxfiles::mc20a<float>(n, nz, {z.eqcoef.data(), len}, {z.eqrow.data(), len}, whole(h.colptr),
                           {z.eqcol.data(), len}, 0);
    // The start past the last column closes the table, so that every column j runs from COLPTR(j)
    // to COLPTR(j+1) - 1. With n = 3, nz = 7 and starts 1, 4, 4 the closing start is 8: column 1
    // holds entries 1 to 3, column 2 is empty and column 3 holds 4 to 7.
    h.colptr(n + 1) = nz + 1;
    for (std::int32_t j = 1; j <= n; ++j)
        for (std::int32_t k = h.colptr(j); k < h.colptr(j + 1); ++k) z.eqcol(k) = j;
}

// When an LU routine started: its processor time and the clock stamp of
// the elapsed-time line.
struct Started {
    // The stamp keeps these values of -1 when timing is off, or when the clock gives no stamp.
    float cpu = 0.0f;
    std::int32_t year = -1, day = -1, seconds = -1;
};

// The processor time is taken on every call, the clock stamp only when the timing lines are
// wanted. A failure to get the stamp must not end a run that is otherwise sound, so its error goes
// into a message that is dropped.
Started startedNow()
{
    Started s;
    s.cpu = services::zvcpu();
    if (blocks::pqpf1()(11) != 0) {
        ErrMsg ignored;   // an unknown stamp prints as unknown
        services::zvielaps(s.year, s.day, s.seconds, ignored);
    }
    return s;
}

// "CPU = yes ;": the processor time of one call of an LU routine, then the
// time elapsed since it started under the lead text.
[[nodiscard]] bool cpuLine(std::string_view format, std::string_view elapsedLead, const Started& started, ErrMsg& err)
{
    // With the timing lines off this is a success without output, so callers need no test of their
    // own. The time printed is the difference from started.cpu, which means that startedNow has to
    // be called just before the work that is measured.
    if (blocks::pqpf1()(11) == 0) return true;
    services::zvtog("t", 0, format, R"(\x)", R"(\x)", " ", " ", " ", 0, 0, services::zvcpu() - started.cpu, 0.0f, err);
    if (kTrace.failed(err)) return false;
    services::zvrelaps(elapsedLead, " ", " ", " ", started.year, started.day, started.seconds, err);
    return !kTrace.failed(err);
}

// The memory report after the nonzero arrays have grown.
[[nodiscard]] bool memoryReport(bool automaticAccuracy, bool use48, ErrMsg& err)
{
    // The sizes are read from the module at the moment of the call, so the report belongs after
    // the reallocation. Called before it, it would describe the arrays that are about to be
    // replaced.
    const Pqmnz& z = pqmnz();
    PqcmnzInput in;
    in.pgdsim = tables::hsinc1().pgdsim;
    in.mema = automaticAccuracy;
    in.memb = blocks::pqpf1()(2);
    in.use48 = use48;
    nzMemoryReport(in, z.mmnz, z.mmnz1, z.mmnz2, err);
    return !kTrace.failed(err);
}

// Debug option 95: the memory still allocatable.
[[nodiscard]] bool memoryProbe(std::string_view moment, ErrMsg& err)
{
    // Costs nothing unless the option is on. The measured figure is not used further; only a
    // failure of the measurement itself reaches the caller.
    if (!debug(kDebugMemoryProbes)) return true;
    float megabytes = 0.0f;
    services::zvhmem(moment, megabytes, err);
    return !kTrace.failed(err);
}

// The condensed-variable tables of the pass (CVCNIN, CVCSTN), copied as
// the closure's preparation copies them.
[[nodiscard]] bool condensedTables(ErrMsg& err)
{
    tables::Hsinc1& h = tables::hsinc1();
    // Without the variables' argument counts (a solve run on its own tables)
    // there is nothing to copy.
    if (h.vcnind.size() < h.numvc || h.vcstat.size() < h.numvc) return true;
    // Hands over views of the tables as they are now. The size test above has to come first, since
    // the copy is told to expect numvc variables.
    return closure::copyCondensedArguments(
        {h.numvc, whole(h.vcstat), whole(h.vcnind), whole(h.vcstn), whole(h.cvcnin), whole(h.cvcstn)}, kTrace, err);
}

// Debug options 49 and 50: MA48's errors and warnings go to the log file
// when one is in use, at print level 3 (49) or 4 (50).
[[nodiscard]] bool ma48ToLog(Ma48Icntl& icntl, ErrMsg& err)
{
    // Works on the controls that solverControls has just set to their defaults for this attempt,
    // so it has to be called again for each decomposition. If no log is in use, the unit numbers
    // and the print level stay at those defaults.
    if (!debug(kDebugMa48Reports) && !debug(kDebugMa48FullReports)) return true;
    std::string letter = " ";
    int unit = 0;
    services::zvlog(letter, unit, err);
    if (kTrace.failed(err)) return false;
    if (letter[0] != 'b' && letter[0] != 'l') return true;
    // Errors and warnings share the log's unit. The fuller of the two print levels wins when both
    // options are on.
    icntl(1) = icntl(2) = unit;
    icntl(3) = debug(kDebugMa48FullReports) ? kMa48PrintFull : kMa48PrintReports;
    return true;
}

// Debug option 150: every pivot of a block that is not triangular should
// have its diagonal entry among the entries analysed (rows and columns in
// LH order).
[[nodiscard]] bool diagonalCheck(std::int32_t n, std::span<const std::int32_t> rows, std::span<const std::int32_t> cols,
                                 ErrMsg& err)
{
    // The check compares two views of the pivot order: where KEEP puts the row of an entry and
    // where it puts the entry's column. An entry is on the diagonal of the permuted matrix when
    // both positions agree. It needs the indices saved before the analysis, since the analysis
    // overwrites the working ones.
    const tables::Hsinc5& h5 = tables::hsinc5();
    if (!kTrace.print("Beginning check on diag entries", err)) return false;
    // KEEP(i) is the position of row i, KEEP(n + p) the column at position p.
    std::vector<std::int32_t> positionOfColumn(static_cast<std::size_t>(n) + 1, 0);
    // Inverts the column half of KEEP, from "column at position p" to "position of column c". If
    // KEEP(n + 3) is 8, then positionOfColumn[8] becomes 3, and an entry in column 8 lies on the
    // diagonal when its row's position is 3 too. Numbers outside 1 to n are passed over, as they
    // would index past the vector.
    for (std::int32_t p = 1; p <= n; ++p) {
        const std::int32_t c = h5.ikeep1(n + p);
        if (c >= 1 && c <= n) positionOfColumn[static_cast<std::size_t>(c)] = p;
    }
    // Indexed by position from 1 to n; element 0 is spare, so that the positions of KEEP need no
    // shift.
    std::vector<char> onDiagonal(static_cast<std::size_t>(n) + 1, 0);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::int32_t p = h5.ikeep1(rows[k]);
        if (p >= 1 && p <= n && p == positionOfColumn[static_cast<std::size_t>(cols[k])]) onDiagonal[static_cast<std::size_t>(p)] = 1;
    }
    // The block structure lies behind the permutations in KEEP: the number of blocks at 6n + 5,
    // the size of block b at 6n + 3b and its kind at 6n + 3b + 1, negative for a triangular block.
    // For n = 10 the count is at 65, block 1 uses 63 and 64 and block 2 uses 66 and 67, so the
    // count sits between the first two blocks.
    const std::int32_t nb = h5.ikeep1(6 * n + 5);
    std::int32_t first = 0;
    for (std::int32_t b = 1; b <= nb; ++b) {
        const std::int32_t size = h5.ikeep1(6 * n + 3 * b);
        // Ends the walk at a size that cannot belong to a matrix of order n. Without this test a
        // bad block size would carry the loop below past the end of onDiagonal.
        if (size <= 0 || first + size > n) break;
        // Triangular blocks are left out of the check; for the others each position of the block
        // has to have been marked.
        if (h5.ikeep1(6 * n + 1 + 3 * b) >= 0) {
            for (std::int32_t p = first + 1; p <= first + size; ++p) {
                if (onDiagonal[static_cast<std::size_t>(p)] != 0) continue;
                services::zvto1("Diagonal entry not found in row/col %i", " ", p, err);
                if (kTrace.failed(err)) return false;
            }
        }
        first += size;
    }
    return kTrace.print("Ended check on diag entries", err);
}

// Debug option 8: the growth estimate MA28A or MA28B left in SIMRW(1).
[[nodiscard]] bool growthEstimate(std::string_view routine, ErrMsg& err)
{
    // Has to run before the solve, because solveWithFactors hands SIMRW to the solver as workspace
    // and the estimate in its first entry would be lost.
    services::zvtog("t", 0, R"( ("Growth" estimate from %t is %r.))", R"(\x)", R"(\x)", routine, " ", " ", 0, 0,
                    tables::hsinc5().simrw(1), 0.0f, err);
    return !kTrace.failed(err);
}

// The text of a row (its equation) or a column (its variable) of the
// left-hand side; false when it is not known.
bool lhsName(bool column, std::int32_t i, std::string& text, ErrMsg& err)
{
    // Returns false in two situations that the caller tells apart by err: with an error set the
    // naming routine failed, without one the name is blank or no naming routine is installed.
    auxfiles::MatrixNamingServices& names = auxfiles::matrixNamingServices();
    // The naming routines write into the text as far as it reaches.
    text = services::blanks(128);
    if (column && names.eqdvlh) names.eqdvlh(i, text, err);
    else if (!column && names.zveqn0) names.zveqn0(i, text, err);
    // The buffer was handed over at its full length, so the blanks behind the name are removed
    // before the test for an empty text; otherwise an unknown name would count as known.
    text = std::string(services::stripTrailing(text));
    return !text.empty() && !err.isError();
}

// Debug option 110: each diagonal block and, for every pivot, the
// equation and the variable that meet there (of the transpose, when that
// was factorised, the rows are the variables).
[[nodiscard]] bool pivotNames(std::int32_t n, bool transposed, ErrMsg& err)
{
    // KEEP gives the position of each row, whereas the report goes through the positions, so the
    // row half is inverted first. The column half already answers "which column is at position p"
    // and is read directly.
    const tables::Hsinc5& h5 = tables::hsinc5();
    std::vector<std::int32_t> rowAt(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t r = 1; r <= n; ++r) {
        const std::int32_t p = h5.ikeep1(r);
        if (p >= 1 && p <= n) rowAt[static_cast<std::size_t>(p)] = r;
    }
    const std::int32_t nb = h5.ikeep1(6 * n + 5);
    std::int32_t first = 0;
    for (std::int32_t b = 1; b <= nb; ++b) {
        const std::int32_t size = h5.ikeep1(6 * n + 3 * b);
        // Keeps first + size within n, so that rowAt is not read past its end.
        if (size <= 0 || first + size > n) break;
        services::zvtog("t", 0, " Block %i has %i rows and is %t.", R"(\x)", R"(\x)",
                        h5.ikeep1(6 * n + 1 + 3 * b) < 0 ? "triangular" : "not triangular", " ", " ", b, size, 0.0f,
                        0.0f, err);
        if (kTrace.failed(err)) return false;
        for (std::int32_t k = 1; k <= size; ++k) {
            const std::int32_t p = first + k;
            std::string eq, var;
            const std::int32_t row = rowAt[static_cast<std::size_t>(p)], col = h5.ikeep1(n + p);
            // When the transpose was factorised, the matrix's columns are the equations and its
            // rows the variables, so the two indices change places. For a pivot in row 4 and
            // column 9 the equation asked for is 4 normally and 9 for the transpose.
            if (!lhsName(false, transposed ? col : row, eq, err)) {
                if (!err.isError()) kTrace.internal("E-Unknown equation block", err);
                else kTrace.trace();
                return false;
            }
            if (!lhsName(true, transposed ? row : col, var, err)) {
                if (!err.isError()) kTrace.internal("E-Unknown variable", err);
                else kTrace.trace();
                return false;
            }
            services::zvtog("t", 0, "Block %i, pivot number %i. Eq: %t, Var: %t", R"(\x)", R"(\x)", eq, var, " ", b, k,
                            0.0f, 0.0f, err);
            if (kTrace.failed(err)) return false;
        }
        first += size;
    }
    return true;
}

// Debug option 2: the diagonal blocks of the factorisation just made (the
// block structure in KEEP) and the entries before and after it.
[[nodiscard]] bool blockReport(std::int32_t n, std::int32_t before, std::int32_t after, ErrMsg& err)
{
    // Called after the decomposition, when the block structure in KEEP is complete. Here the entry
    // counts have to be passed in, as the arrays themselves no longer hold the matrix.
    const tables::Hsinc5& h5 = tables::hsinc5();
    if (!kTrace.print("[Information about diagonal and off-diagonal blocks.] ----", err)) return false;
    const std::int32_t nb = h5.ikeep1(6 * n + 5);
    std::int32_t largest = 0, triangular = 0, rows = 0;
    for (std::int32_t b = 1; b <= nb; ++b) {
        const std::int32_t size = h5.ikeep1(6 * n + 3 * b);
        // rows is the order covered so far; a size that is not positive or that would exceed n
        // ends the count. With n = 10 and blocks of 6, 3 and 1 rows it reaches 10 and the largest
        // is 6.
        if (size <= 0 || rows + size > n) break;
        rows += size;
        largest = std::max(largest, size);
        if (h5.ikeep1(6 * n + 1 + 3 * b) < 0) ++triangular;
    }
    services::zvto2i(" There are %i diagonal blocks", ", %i of them triangular.", nb, triangular, err);
    if (kTrace.failed(err)) return false;
    services::zvto1(" The largest diagonal block has %i rows.", " ", largest, err);
    if (kTrace.failed(err)) return false;
    services::zvto2i(" Entries before the LU decomposition: %i.", " Entries after it: %i.", before, after, err);
    if (kTrace.failed(err)) return false;
    return kTrace.print("[End of info about diagonal and off-diagonal blocks.] ----", err);
}

// Debug option 170: the column starts and the entries of the left-hand
// side, in column order.
[[nodiscard]] bool printLhs(std::int32_t n, std::int32_t lhsnz, ErrMsg& err)
{
    // Has to run while the arrays still hold the matrix in column order. The column numbers are
    // not printed with the entries: they follow from the n + 1 starts printed first.
    const Pqmnz& z = pqmnz();
    const tables::Hsinc5& h5 = tables::hsinc5();
    services::zvto1("DEBG(170). %i (TOTROW+1) COLPTR values follow:", " ", n + 1, err);
    if (kTrace.failed(err)) return false;
    for (std::int32_t j = 1; j <= n + 1; ++j) {
        services::zvto1(" %i", " ", h5.colptr(j), err);
        if (kTrace.failed(err)) return false;
    }
    services::zvto2i("LHSNZ=%i, TOTROW=%i. Nonzeros in LHS follow in order EQCOEF,EQROW.", " ", lhsnz, n, err);
    if (kTrace.failed(err)) return false;
    for (std::int32_t k = 1; k <= lhsnz; ++k) {
        services::zvtog("t", 0, " %r %i", R"(\x)", R"(\x)", " ", " ", " ", z.eqrow(k), 0, z.eqcoef(k), 0.0f, err);
        if (kTrace.failed(err)) return false;
    }
    return true;
}

// The size of the file on a unit, or 0 when the unit has none. Callers take differences of two
// sizes to count the bytes written, and cut them off at 0 because a rewritten file may have become
// shorter.
std::int64_t fileBytes(int unit)
{
    services::RecordFile* f = services::unitFile(unit);
    return f == nullptr ? 0 : f->size();
}

// The run tables the pass works in, allocated for order n.
bool arraysReady(std::int32_t n)
{
    // Checks each work array against the most that order n asks of it. The larger products are
    // formed in 64 bits, since 10n + 7 no longer fits 32 bits from n = 214748365 on. The three
    // nonzero arrays are only checked for being allocated, because their sizes depend on the
    // entries, and prepareLhs tests those later.
    const tables::Hsinc5& h = tables::hsinc5();
    const Pqmnz& z = pqmnz();
    return n >= 1 && h.colptr.size() >= n + 1 && h.iww.size() >= 9LL * n && h.ikeep1.size() >= 10LL * n + 7 &&
           h.cumcol.size() >= n && h.rhs.size() >= n && h.simrw.size() >= n && h.itrfdr.size() >= n &&
           z.eqcoef.allocated() && z.eqrow.allocated() && z.eqcol.allocated();
}

}  // namespace

// Gathers the factors, the kept matrix and the workspaces for PQS3C. The addresses are taken from
// the modules on every call, since the nonzero arrays may have moved after an enlargement; a
// FactorPlace therefore stores starts and counts. Only the addresses of the solver's control
// arrays come with it, and those must still exist when this is called.
void solveWithFactors(const FactorPlace& f, ErrMsg& err)
{
    Pqmnz& z = pqmnz();
    tables::Hsinc5& h5 = tables::hsinc5();
    blocks::Pqpf1& pf = blocks::pqpf1();
    const std::int32_t n = tables::hsinc1().totrow;
    LhsStore lhs{n, f.lhscst, f.lhsrst, f.nz, z.eqcoef.data(), z.mmnz1, z.eqrow.data(), z.mmnz, z.eqcol.data(),
                 z.mmnz2, z.mmnz48, h5.ikeep1.data(), f.use48 ? 1 : 0, f.transpose ? 1 : 0};
    // Receives the solver's error figures for this call; like the store above it lives only until
    // the function returns.
    std::array<float, 3> error{};
    const auto span = [&](services::FArray<float>& a) { return std::span<float>(a.data(), static_cast<std::size_t>(n)); };
    // Each span covers the first n entries although the arrays may be longer, so a smaller matrix
    // is solved without touching the rest.
    SolveWork work{span(h5.rhs), span(h5.itrefy), span(h5.itrefr), span(h5.itrfar),
                   {h5.itrfdr.data(), static_cast<std::size_t>(n)}, span(h5.simrw), whole(h5.iww),
                   span(h5.itrefaccwarnvalues)};
    Pqs3cArgs s;
    s.mmnrow = h5.mmnrow;
    s.totrow = n;
    s.cumcol = h5.cumcol.data();
    s.pass = f.pass;
    s.kmstsl = pf(6);
    s.nmstsl = pf(7);
    s.mbncol = h5.dim1Mstsol;
    s.mstsol = h5.mstsol.allocated() ? h5.mstsol.data() : nullptr;
    // The first pass of the first of several calculations also solves their
    // first-pass right-hand sides, which live in MSTSOL.
    if (f.pass == 1 && s.kmstsl == 1 && s.nmstsl > 1 &&
        (s.mstsol == nullptr || h5.mstsol.size() < static_cast<std::int64_t>(s.mbncol) * (s.mmsbt + 1) * std::min(s.nmstsl, 3)))
        return RoutineTrace{"PQSIM"}.internal("E-MSTSOL not allocated for the calculations", err);
    s.nsubto = h5.nsubto;
    s.mmsbt = h5.mmsbt;
    s.scaleq = f.scaleq ? 1 : 0;
    // The scale factors are passed only when the equations were scaled. Otherwise the two spans
    // stay empty, and the arrays behind them need not be of length n.
    if (f.scaleq) {
        s.rscal = {h5.rscal.data(), static_cast<std::size_t>(n)};
        s.cscal = {h5.cscal.data(), static_cast<std::size_t>(n)};
    }
    s.solve = SolveContext{&lhs, work, {f.cntl, f.icntl, f.info, &error}};
    pqs3c(s, err);
}

// True when the sum of absolute values fell below half or rose above twice that of the previous
// pass. With a previous sum of 10 the values 4.9 and 20.1 give a warning, while exactly 5 and 20
// do not. After a previous sum of 0 any positive sum gives one.
bool variationWarningDue(float s, float prevsum) { return 0.5f * prevsum > s || s > 2.0f * prevsum; }

Pqsim& pqsimState()
{
    // Created on the first call. The reset hook is registered once, by the initialisation of the
    // second static, and assigns a new object to the same place, so a reference to the state stays
    // usable across a reset while its contents return to their start.
    static Pqsim state;
    static const bool registered = services::registerReset([] { state = Pqsim{}; });
    (void)registered;
    return state;
}

void pqsim(PqsimArgs& a, ErrMsg& err) { pqsimState().run(a, err); }

// ---- settings (step 1) ---------------------------------------------------

void Pqsim::settings(ErrMsg& err)
{
    if (debug(kDebugTransparentOpen)) return kTrace.fail("E-Need to fix up DEBG option 101 - open transparent", err);
    const bool reuse = blocks::pqpf1()(14) != 0;
    const std::string_view setting = services::trimmedView(a_->keepAdding);
    // "yes" turns the growing set of entries on and "no" turns it off; with any other setting it
    // is on only when memory sharing (nzshm) is off. None of this counts without reuse of pivots.
    // A blank setting with sharing on thus gives off, and "yes" with sharing on gives on.
    keepAddingOn_ = reuse && (setting == "yes" || (setting != "no" && blocks::pqmemwf().nzshm == 0));
    if (!debug(kDebugReuseStrategy)) return;
    if (!keepAddingOn_ && services::trimmedView(a_->modify) == "no")
        services::zvto(R"( ** KeepAddingToRUPivLHSMA48 and MayModifyPivotInfo are false\n  so get Rel 9 reuse of pivots strategy. **)",
                       err);
    else if (!keepAddingOn_)
        services::zvto(" ** KeepAddingToRUPivLHSMA48 is false. **", err);
    else
        services::zvto(R"( [Release 10 reuse of pivots idea - always increase\n    set of entries sent to MA48A - now in force.])",
                       err);
    if (err.isError()) kTrace.trace();
}

// ---- solver controls (step 6) --------------------------------------------

void Pqsim::solverControls()
{
    // Run at the start of every attempt, so changes made to the controls during an earlier one do
    // not carry over. The adjustments have to follow the call that sets the defaults, which would
    // otherwise overwrite them.
    if (a_->use48) {
        ma48i(cntl_, icntl_);
        if (blocks::pqmkow().markowitzPivots != 0) icntl_(4) = 0;
        // The density at which MA48 changes to full-matrix code is raised to its upper end, so a
        // block that is merely fairly dense stays with the sparse code.
        if (debug(kDebugNoFullSwitch)) cntl_(1) = 1.0f;
    } else {
        bdma28();
        bdma30();
        bdmc23();
    }
}

// ---- pivot marks (step 8) ------------------------------------------------

void Pqsim::pivotMarks(ErrMsg& err)
{
    // pivath and lhsath name the sections of the pivot work file that the next reuse reads. This
    // step either clears them, points them back to the sections of the first decomposition, or
    // leaves them as the last pass set them.
    const bool reuse = blocks::pqpf1()(14) != 0;
    const std::int32_t kmstsl = blocks::pqpf1()(6);
    if (!reuse && !a_->automaticAccuracy) return;
    // At the very first pass nothing on the work file belongs to this run of passes yet, so both
    // marks are cleared and the second set is declared invalid. Without this the reuse could read
    // sections left from an earlier use of the state.
    if (a_->pass == 1 && kmstsl == 1 && a_->subtry == 1) {
        pivath = std::string(pwk::kNone);
        lhsath = std::string(pwk::kNone);
        blocks::pqpiv2lh2().valid = 0;
    }
    // Only a second pass that follows a first pass made with other factors needs a choice: that of
    // a later calculation or of a redone subinterval. Other passes continue from the latest
    // section.
    if (!reuse || a_->pass != 2 || !(kmstsl > 1 || a_->redosub)) return;
    bool fromPiv1 = false;
    // The cases are tried in order. MA28, no growing set, a slave process or the debug option go
    // back to the first section without a message; the two "LikeServ" settings do so with one;
    // otherwise only a redone subinterval whose second set is not valid goes back.
    if (!a_->use48 || !keepAddingOn_ || blocks::mslave().isslave != 0 || debug(kDebugStartFromPiv1)) {
        fromPiv1 = true;
    } else if (a_->likeServ1 && kmstsl == blocks::pqpf1()(7)) {
        // print answers true when the line was written, so the message and the decision are made
        // in one step; a failure to write shows in err and ends the method.
        fromPiv1 = kTrace.print(" LikeServ1 set so starting this KMSTSL at PIV1, LH1", err);
        if (err.isError()) return;
    } else if (a_->likeServ2) {
        fromPiv1 = kTrace.print(" LikeServ2 set so starting this KMSTSL at PIV1, LH1", err);
        if (err.isError()) return;
    } else {
        fromPiv1 = a_->redosub && blocks::pqpiv2lh2().valid == 0;
    }
    if (!fromPiv1) return;
    pivath = std::string(pwk::kPiv1);
    lhsath = std::string(pwk::kLh1);
    // The count has to change together with the section names: lhsnzpivot is the number of entries
    // belonging to the pivots about to be reused, and a failed reuse restores exactly that many.
    if (a_->use48) lhsnzpivot = a_->lhsnzpiv1;
}

// ---- the Equations file (step 11) ----------------------------------------

void Pqsim::equationsFile(ErrMsg& err)
{
    // Fills the nonzero arrays and COLPTR from the Equations file when the pass needs it; on other
    // passes the entries already present are used and only their number is reported.
    blocks::Pqpf1& pf = blocks::pqpf1();
    tables::Hsinc1& h1 = tables::hsinc1();
    tables::Hsinc5& h5 = tables::hsinc5();
    Pqmnz& z = pqmnz();
    const std::int32_t kmstsl = pf(6);
    // An Equations file holds the matrix of a first pass: it is read for
    // that pass only.
    const bool read = a_->pass == 1 && ((pf(1) <= 1 && pf(17) != 0) || (kmstsl == 1 && a_->redosub && !a_->ewkrhs));
    if (!read) {
        if (a_->pass > 1)
            services::zvto1(R"( (There are now %i nonzeros in those parts of\n   the equations calculated for this step.))", " ",
                            z.eqnz, err);
        if (err.isError()) kTrace.trace();
        return;
    }
    const int unit = blocks::pqun1()(1);
    services::zvrew(unit, err);
    if (kTrace.failed(err)) return;
    // At least one element even when there are no variables, and every name blank at a length of
    // 15, because the reading routine fills the space it is given.
    std::vector<std::string> names(static_cast<std::size_t>(std::max(h1.numcvc, 1)), std::string(15, ' '));
    std::vector<std::int32_t> components(names.size());
    auxfiles::EquationsRead r;
    auxfiles::rdeq4(unit, names, components, std::max(h5.mmnrow, h1.totrow), {z.eqcoef.data(), static_cast<std::size_t>(z.mmnz1)},
                    {z.eqrow.data(), static_cast<std::size_t>(z.mmnz)}, whole(h5.colptr), 1, 1, r, err);
    if (kTrace.failed(err)) return;
    // The first calculation takes the order of the system from the file. The later ones work with
    // tables already sized for that order, so a file of a different size is an error there and not
    // a new setting.
    if (kmstsl == 1) {
        h1.totrow = r.rows;
        h1.totcol = r.columns;
    } else {
        services::tsteqi(r.rows, h1.totrow, "E 1 110", err);
        if (!err.isError()) services::tsteqi(r.columns, h1.totcol, "E 1 120", err);
        if (kTrace.checkFailed(err)) return;
    }
    services::tsteqi(r.variables, h1.numcvc, "E 1 130", err);
    if (kTrace.checkFailed(err)) return;
    // EQCOL was not passed to the reading routine, so its length has not been checked yet. This
    // test has to come before the numbering loop below, which writes one column number for every
    // entry read.
    if (r.nonzeros > z.mmnz2) return kTrace.internal("E-MMNZ2 too small for the Equations file", err);
    // prepareLhs takes the size of the matrix from here when it finds the matrix already in the
    // arrays.
    z.eqnz = r.nonzeros;
    // The solve numbers every entry's column again from the pointers.
    for (std::int32_t j = 1; j <= r.columns; ++j)
        for (std::int32_t k = h5.colptr(j); k < h5.colptr(j + 1); ++k) z.eqcol(k) = j;
}

// ---- pass message (step 12) ----------------------------------------------

void Pqsim::passMessage(ErrMsg& err)
{
    const std::int32_t nsub = blocks::pqpf1()(2);
    if (nsub <= 1) {
        if (a_->npass == 1) services::zvto(R"(\n (Beginning a simulation.))", err);
        else
            services::zvto2i(R"(\n (Beginning simulation for pass number %i of a %i-pass simulation.))", R"(\x)",
                             a_->pass, a_->npass, err);
    } else {
        services::zvtog("t", 0, R"(\n (Beginning simulation for pass number %i of a %i-pass simulation,)",
                        R"(\n   subinterval %t.))", R"(\x)", std::to_string(blocks::pqpf1()(1)), " ", " ", a_->pass,
                        a_->npass, 0.0f, 0.0f, err);
    }
    if (err.isError()) kTrace.trace();
}

// ---- right-hand sides (step 15) ------------------------------------------

Pqsim1Input Pqsim::rhsInput() const
{
    // Collects the input for the right-hand sides from the tables as they stand. It is built anew
    // for every use and not kept, because the tables may be reallocated between two uses.
    tables::Hsinc1& h1 = tables::hsinc1();
    Pqsim1Input in;
    in.fmrhsc = a_->fmrhsc;
    in.redo = a_->redosub;
    // Position and accuracy are the copies made when run began. They keep describing the pass that
    // was asked for even after singular has cut the run down to one pass, one calculation and one
    // subinterval.
    in.position = passPosition_;
    in.accuracy = passAccuracy_;
    in.variables = {h1.numcvc, whole(h1.cvcnam), whole(h1.cvctp), whole(h1.shcomp)};
    in.ncp = whole(h1.cvcncp);
    in.shlst = a_->shlst;
    in.tshock = a_->tshock;
    in.swkUnit = blocks::pqun1()(11);
    in.newtan = a_->newtan;
    in.totrow = h1.totrow;
    in.totcol = h1.totcol;
    return in;
}

void Pqsim::formRhs(ErrMsg& err)
{
    // Comes before the left-hand side is prepared or factors are read, since both of these take
    // over the nonzero arrays.
    pqsim1(rhsInput(), err);
    if (err.isError()) kTrace.trace();
}

// ---- preparing the left-hand side (9.111) --------------------------------

void Pqsim::prepareLhs(ErrMsg& err)
{
    // Leaves the matrix ready for the chosen solver: read or taken over, checked for empty rows
    // and columns, transposed and scaled where asked, and placed in the arrays. It sets lhsnz_,
    // lhnzor_ and the starts lhscst_ and lhsrst_, on which the factorising, the solve and the redo
    // after an enlargement all depend.
    Pqmnz& z = pqmnz();
    tables::Hsinc1& h1 = tables::hsinc1();
    tables::Hsinc5& h5 = tables::hsinc5();
    const std::int32_t n = h1.totrow;
    blocks::Pqpf1& pf = blocks::pqpf1();
    const bool reuse = pf(14) != 0;
    if (a_->fmrhsc) {
        // The matrix is already in the arrays: from the caller, the Equations file or, after an
        // enlargement, from the E2K file, whose count enlarge puts into the same place.
        lhsnz_ = z.eqnz;
        if (a_->pass == 1 && pf(6) == 1 && pf(1) <= 1) {
            services::zvto1(R"(\n  (Total number of endogenous variables is %i.))", " ", n, err);
            if (kTrace.failed(err)) return;
        }
        services::zvto2("  (Total number of nonzero entries ", R"(\n   in the left hand side matrix is %i.))", " ", " ",
                        lhsnz_, 0, err);
        if (kTrace.failed(err)) return;
        // The later stages of MA48's reuse work on entries in column order with their starts in
        // COLPTR.
        if (a_->use48 && (reuse || a_->automaticAccuracy)) columnOrder(n, lhsnz_);
        auxfiles::EmptyLines found;
        const std::size_t room = static_cast<std::size_t>(std::max(z.mmnz1, z.mmnz2));
        (void)room;
        auxfiles::eqrcz2(n, n, "lhs", lhsnz_, {z.eqcoef.data(), static_cast<std::size_t>(z.mmnz1)},
                         {z.eqrow.data(), static_cast<std::size_t>(z.mmnz)},
                         {z.eqcol.data(), static_cast<std::size_t>(z.mmnz2)}, false, 0, 0, {1, 1, 1}, whole(h5.iww),
                         whole(h5.colptr), found, err);
        if (kTrace.failed(err)) return;
        // An empty row or column makes every choice of pivots impossible, so the pass ends here
        // with the explanation, before any time is spent on an analysis. The flag set below tells
        // the rest of the run that singularity was the cause.
        if (found.emptyRow || found.emptyColumn) {
            services::zvto(R"(\n  The LHS Matrix must be structurally singular because\n   at least one row or column contains no entries.)",
                           err);
            if (kTrace.failed(err)) return;
            for (const auto& [key, old] : {std::pair{"zkd1.2.13.2", "[See section 2.13.2 of ZKD-1.]"},
                                           std::pair{"zkd3.15.1", "[See section 15.1 of ZKD-3.]"},
                                           std::pair{"zkd3.15.2", "[See section 15.2 of ZKD-3.]"}}) {
                manref::manreftt(key, old, err);
                if (kTrace.failed(err)) return;
            }
            services::zvto(R"(  See above for detailed information about the row(s)\n   and/or column(s) which show these problems.)",
                           err);
            if (kTrace.failed(err)) return;
            blocks::pqsin1().singular = 1;
            return kTrace.fail("E-One row or column of LHS Matrix has no entries", err);
        }
        // eqrcz2 leaves the entries in column order; the columns are
        // numbered again for the solvers.
        for (std::int32_t j = 1; j <= n; ++j)
            for (std::int32_t k = h5.colptr(j); k < h5.colptr(j + 1); ++k) z.eqcol(k) = j;
        if (debug(kDebugPrintLhs) && !printLhs(n, lhsnz_, err)) return;
    } else {
        // Without right-hand-side coefficients in the same arrays, the matrix is fetched
        // separately, and the call returns its number of entries.
        xqflhm("pq", lhsnz_, err);
        if (kTrace.failed(err)) return;
    }
    // The size of the matrix as formed. The two counts may part later: lhsnz_ follows the entries
    // sent to the solver, while lhnzor_ is the number that the MA28 copy holds and that an
    // enlargement carries over.
    lhnzor_ = lhsnz_;
    // Done once in a call. An enlargement carries the matrix already transposed and scaled, so on
    // the repeated attempt a second exchange of the indices would turn it back and a second
    // scaling would be applied on top of the first.
    if (!prepared_) {
        // Only MA48's solves work with the factors of the transpose; MA28's
        // would solve the transposed system.
        const bool transpose = a_->transpose && a_->use48;
        if (a_->transpose && !a_->use48 &&
            !kTrace.print(" [LU decompose transpose is not used with MA28: the LHS itself is decomposed.]", err))
            return;
        // Exchanging the two index arrays gives the transpose, but the entries are then still
        // grouped by the old columns. Ordering them again makes COLPTR describe the columns of the
        // transpose, on which the scaling and MA48 build.
        if (transpose) {
            for (std::int32_t k = 1; k <= lhsnz_; ++k) std::swap(z.eqrow(k), z.eqcol(k));
            columnOrder(n, lhsnz_);
            if (!kTrace.print(" [Have formed transpose of LHS matrix.]", err)) return;
        }
        // Scaling follows the transposing, so the factors are worked out for the matrix that is
        // really decomposed.
        if (a_->scaleq) {
            pqsim2({n, lhsnz_, a_->pass, pf(6), pf(1)}, err);
            if (kTrace.failed(err)) return;
            // The factors of the transpose's rows are those of the left-hand
            // side's columns: the solves scale the left-hand side's rows.
            if (transpose)
                for (std::int32_t i = 1; i <= n; ++i) std::swap(h5.rscal(i), h5.cscal(i));
        }
        prepared_ = true;
    }
    if (a_->use48) {
        lhscst_ = lhsrst_ = 1;
    } else if (pf(15) != 0 || pf(16) != 0) {
        // For MA28 with iterative refinement or the check of the equations, a copy of the matrix
        // is kept at the upper end of the arrays, where the factors are not allowed to grow. The
        // decomposition destroys the matrix itself, and both uses need it afterwards.
        if (z.mmnz > z.mmnz1) return kTrace.internal("E-MMNZ,MMNZ1 problem", err);
        services::incpar(2 * lhnzor_, z.mmnz, "MMNZ", err);
        if (kTrace.checkFailed(err)) return;
        // EQCOL holds its part of the copy at the same indices as EQCOEF, up to MMNZ1, so it has
        // to be at least that long.
        if (z.mmnz1 > z.mmnz2) {
            services::zvto2i("MMNZ1=%i, MMNZ2=%i. Expect MMNZ2 >= MMNZ1.", R"(\x)", z.mmnz1, z.mmnz2, err);
            return kTrace.internal("E-MMNZ1,MMNZ2 problem (MA28) case", err);
        }
        // Places the copy so that it ends exactly at the end of the arrays. With MMNZ1 = 100 and
        // 30 entries it starts at 71 and fills 71 to 100. EQROW has its own start because MMNZ may
        // be smaller than MMNZ1.
        lhscst_ = z.mmnz1 + 1 - lhnzor_;
        lhsrst_ = z.mmnz + 1 - lhnzor_;
        // An ascending copy is enough, as the room for twice the entries was checked above and
        // source and target therefore do not overlap.
        for (std::int32_t k = 1; k <= lhnzor_; ++k) {
            z.eqcoef(lhscst_ + k - 1) = z.eqcoef(k);
            z.eqcol(lhscst_ + k - 1) = z.eqcol(k);
            z.eqrow(lhsrst_ + k - 1) = z.eqrow(k);
        }
    } else {
        // A start one past the end stands for "no copy": the number of copied entries, worked out
        // as MMNZ1 + 1 - lhscst_, is then 0, and the whole array is left to the factors.
        lhscst_ = z.mmnz1 + 1;
        lhsrst_ = z.mmnz + 1;
    }
    // Every array has to hold at least twice the entries before a decomposition is tried. The
    // product is formed in 64 bits so that a large count cannot wrap and pass the test.
    const std::int64_t twice = 2LL * lhsnz_;
    if (z.mmnz < twice || z.mmnz1 < twice || z.mmnz2 < twice)
        return kTrace.internal("E-MMNZ,1,2/LHSNZ problem", err);
}

// ---- enlarging and redoing the pass (9.114) ------------------------------

Pqsim::Next Pqsim::enlarge(std::int32_t nwmnz, std::int32_t nwmnz1, bool fromCopy, ErrMsg& err)
{
    // Gets larger arrays without losing the matrix: it is written to the E2K file, the arrays are
    // replaced, and it is read back to the front. The order is essential, as the reallocation does
    // not keep any contents. On success the answer is Restart, and run begins the attempt again
    // with the matrix in place.
    Pqmnz& z = pqmnz();
    blocks::Nwnz& nw = blocks::nwnz();
    nw(1) = nwmnz;
    nw(2) = nwmnz1;
    const blocks::E2wk& e2k = blocks::e2wk();
    const int unit = e2k.unit;
    // The count that goes to the file and comes back. When factoriseMa48 has already written the
    // file, lhnzor_ was set at that moment and matches it.
    std::int32_t carried = lhnzor_;
    // The routines that count a shortage out have used the arrays as
    // workspace: without the copy on the E2K file the matrix is lost.
    const bool workspaceUsed = blocks::pq48or().useOriginal != 0 || debug(kDebugNoGrowth);
    // For MA48 the matrix can be saved when it is already on the file, or when the arrays still
    // hold it because the changed routines asked for room before using them. If neither is true,
    // the arrays contain workspace, and the last branch asks the user for larger sizes.
    if (a_->use48 && !(workspaceUsed && !carriedOnFile_)) {
        if (!carriedOnFile_) {
            // Only a fresh analysis gets here (a reuse that fails falls back
            // first), and the changed routines ask for room before they touch
            // the matrix: it is carried as it stands, union entries included.
            // (Where they count a shortage out instead, the matrix went to
            // the E2K file before the factorisation.)
            carried = lhnzor_ = lhsnz_;
            if (!rewindNz(unit, kTrace, err) || !spillNz(unit, carried, 1, 1, kTrace, err)) return Next::Stop;
        }
    } else if (fromCopy && lhscst_ <= z.mmnz1) {
        // For MA28 the arrays themselves are spoiled by the failed decomposition, so the entries
        // are taken from the copy at the upper end, which the solver was not allowed to reach.
        // This is why the redo without user action depends on that copy being there.
        if (e2k.open == 0) {
            kTrace.internal("E-Expect E2KOP to be true", err);
            return Next::Stop;
        }
        if (!rewindNz(unit, kTrace, err) || !spillNz(unit, lhnzor_, lhscst_, lhsrst_, kTrace, err)) return Next::Stop;
    } else {
        services::zvto2i(R"(\n You need to increase MMNZ and MMNZ1 to at least\n    %i and %i respectively.)",
                         R"(\n    Use "start with MMNZ" and "start with MMNZ1"\n    statements.)", nwmnz, nwmnz1, err);
        if (kTrace.failed(err)) return Next::Stop;
        manref::manreftt("zkd3.13.3", "[See section 13.3 of ZKD-3.]", err);
        if (kTrace.failed(err)) return Next::Stop;
        services::zvto(R"( [If you were using iterative refinement or warning\n   about equations not satisfied well, the\n    software would increase these automatically for you.])",
                       err);
        if (kTrace.failed(err)) return Next::Stop;
        kTrace.fail("E-Must increase MMNZ or MMNZ1", err);
        return Next::Stop;
    }
    if (!memoryProbe("before reallocation of MMNZ,MMNZ1", err)) return Next::Stop;
    // With "e" the old arrays are freed before the new ones are allocated, with headroom if memory
    // allows. From here until the matrix is read back, the E2K file holds the only copy that will
    // be used.
    allmnz("e", nwmnz, nwmnz1, err);
    if (kTrace.failed(err)) return Next::Stop;
    ++nw(3);
    ++z.numnwalnz;
    // Fills the new arrays with values that stand out, so a later read of an entry that nobody
    // wrote is noticed. It has to come before the matrix is read back, or it would wipe it out.
    if (debug(kDebugPoisonNonzeros)) {
        for (std::int32_t k = 1; k <= z.mmnz1; ++k) z.eqcoef(k) = 66.66f;
        for (std::int32_t k = 1; k <= z.mmnz; ++k) z.eqrow(k) = -1;
        for (std::int32_t k = 1; k <= z.mmnz2; ++k) z.eqcol(k) = -1;
    }
    // Under memory sharing the largest sizes reached are recorded. factoriseMa48 uses the third to
    // bring EQCOL back to its former length when a reuse fails.
    if (blocks::pqmemwf().nzshm != 0) {
        blocks::Pqnzbg& big = blocks::pqnzbg();
        big(1) = std::max(big(1), z.mmnz);
        big(2) = std::max(big(2), z.mmnz1);
        big(3) = std::max(big(3), z.mmnz2);
    }
    if (!memoryReport(a_->automaticAccuracy, a_->use48, err)) return Next::Stop;
    if (!memoryProbe("after reallocation of MMNZ,MMNZ1", err)) return Next::Stop;
    // The entries go to the front of the arrays, also those that came from the copy at the upper
    // end; prepareLhs then sets up a new copy for the new sizes.
    if (!rewindNz(unit, kTrace, err) || !fillNz(unit, carried, 1, 1, kTrace, err)) return Next::Stop;
    // On the repeated attempt prepareLhs reads the number of entries from here.
    z.eqnz = carried;
    services::zvto1(R"(\n (Redoing simulation with MMNZ allocation number %i.)\n)", " ", z.numnwalnz, err);
    if (kTrace.failed(err)) return Next::Stop;
    // Tells the next round of run that it is not the first attempt; run reads the mark once and
    // clears it.
    nw(4) = 1;
    ++last.restarts;
    return Next::Restart;
}

// ---- debug option 177: LU decomposition alternatives ---------------------

namespace {

// The entries 1..nz of the nonzero arrays on the scratch file, or back.
[[nodiscard]] bool scratchLhs(const std::string& name, bool write, std::int32_t nz, ErrMsg& err)
{
    // One routine for both directions, so that the order of the three records (values, rows,
    // columns) is the same for writing and reading.
    Pqmnz& z = pqmnz();
    int unit = 0;
    services::zvuni2("new", unit, "LHSTRUN ", err);
    if (kTrace.failed(err)) return false;
    int opened = 0, recl = 0;
    services::opseq(unit, name, write ? "new" : "old", "unformatted", 0, recl, opened, err);
    if (kTrace.failed(err)) return false;
    if (opened == 0) return kTrace.fail("E-LHSTrUnit not open", err), false;
    const auto len = static_cast<std::size_t>(nz);
    if (write) {
        harray::wr1r1b(unit, {z.eqcoef.data(), len}, 1, nz, 8000, pwk::kLabel, err);
        if (!err.isError()) harray::wr1i1b(unit, {z.eqrow.data(), len}, 1, nz, 8000, pwk::kLabel, err);
        if (!err.isError()) harray::wr1i1b(unit, {z.eqcol.data(), len}, 1, nz, 8000, pwk::kLabel, err);
    } else {
        std::string buffer(4, ' ');
        std::int32_t values = 0, rows = 0, cols = 0;
        harray::r1r1bd(unit, "LHS", {z.eqcoef.data(), len}, 1, values, pwk::kLabel, buffer, err);
        if (!err.isError()) harray::r1i1bd(unit, "LHS", {z.eqrow.data(), len}, 1, rows, pwk::kLabel, buffer, err);
        if (!err.isError()) harray::r1i1bd(unit, "LHS", {z.eqcol.data(), len}, 1, cols, pwk::kLabel, buffer, err);
        // Each record brings its own length; a file that does not hold exactly nz entries in all
        // three is rejected before anything is decomposed from it.
        if (!err.isError() && (values != nz || rows != nz || cols != nz))
            kTrace.internal("E-LHSTrUnit count problem", err);
    }
    // The file is closed even when the transfer failed. The error of closing goes into a message
    // of its own, so that it does not replace the earlier and more telling one.
    ErrMsg closing;
    services::clfile(unit, "keep", closing);
    if (kTrace.failed(err)) return false;
    if (closing.isError()) return err = closing, kTrace.trace(), false;
    return true;
}

// One way of decomposing the matrix together with its outcome: the texts and the three switches
// are given in the table, while the processor time and the two least array sizes are filled in by
// decomposeAlternative.
struct Alternative {
    const char* note;
    const char* name;
    bool ma48, transpose, markowitz;
    float cpu = 0.0f;
    std::int32_t minnz = 0, minnz1 = 0;
};

// One decomposition of the left-hand side as the alternative says; false
// with err on an error ("E-Need to redo testing since MMNZ not large
// enough" when the arrays are too small).
[[nodiscard]] bool decomposeAlternative(Alternative& alt, std::int32_t n, std::int32_t nz, float u, ErrMsg& err)
{
    Pqmnz& z = pqmnz();
    tables::Hsinc5& h5 = tables::hsinc5();
    // The indices are only exchanged and not ordered again, since both solvers' analyses accept
    // entries in any order. The arrays are left changed, and the caller reads the matrix back
    // before the next alternative.
    if (alt.transpose)
        for (std::int32_t k = 1; k <= nz; ++k) std::swap(z.eqrow(k), z.eqcol(k));
    // Taken after the exchange, so that the time covers the decomposition alone and the transposed
    // cases are not charged for the preparation.
    const float started = services::zvcpu();
    bool tooSmall = false;
    std::int32_t failure = 0;
    if (alt.ma48) {
        Ma48Cntl cntl;
        Ma48Icntl icntl;
        Ma48Info info;
        float rinfo = 0.0f;
        ma48i(cntl, icntl);
        cntl(2) = u;
        if (alt.markowitz) icntl(4) = 0;
        ma48a(n, n, nz, 1, z.mmnz48, z.eqcoef.data(), z.eqrow.data(), z.eqcol.data(), h5.ikeep1.data(), cntl, icntl,
              h5.iww.data(), info, rinfo);
        // The factorisation follows only if the analysis did not fail. A positive value is a
        // warning and lets it go on. The need found by the analysis is kept first, because the
        // second call may report a different one; the larger of the two is shown.
        if (info(1) >= 0) {
            alt.minnz = info(4);
            ma48b(n, n, nz, 1, z.mmnz48, z.eqcoef.data(), z.eqrow.data(), z.eqcol.data(), h5.ikeep1.data(), cntl,
                  icntl, h5.simrw.data(), h5.iww.data(), info, rinfo);
        }
        alt.minnz = alt.minnz1 = std::max(alt.minnz, info(4));
        tooSmall = info(1) == kInfoArraysTooSmall;
        failure = info(1) < 0 ? info(1) : 0;
    } else {
        bdma28();
        bdma30();
        bdmc23();
        std::int32_t iflag = 0;
        ma28ax(n, nz, z.eqcoef.data(), z.mmnz1, z.eqrow.data(), z.mmnz, z.eqcol.data(), u, h5.ikeep1.data(),
               h5.iww.data(), h5.simrw.data(), iflag, err);
        if (kTrace.failed(err)) return false;
        alt.minnz = ma28blocks().minirn28;
        alt.minnz1 = ma28blocks().minicn28;
        // The codes for arrays that are too small form one range of negative numbers, so two
        // comparisons cover them all.
        tooSmall = iflag <= kMa28LirnTooSmall && iflag >= kMa28LicnTooSmallForBlocks;
        failure = iflag < 0 ? iflag : 0;
    }
    alt.cpu = services::zvcpu() - started;
    // A lack of room is reported apart from other failures because its remedy is different:
    // nothing is enlarged during this test, so the user has to start it with larger arrays.
    if (tooSmall) return kTrace.fail("E-Need to redo testing since MMNZ not large enough", err), false;
    if (failure != 0) {
        services::zvto1(" [The LU decomposition failed with code %i.]", " ", failure, err);
        if (kTrace.failed(err)) return false;
        return kTrace.fail("E-LU decomposition failed while testing alternatives", err), false;
    }
    return true;
}

}  // namespace

// The left-hand side, kept on a scratch file reserved for this run (never
// a fixed name, which would replace a file of the user's), decomposed six
// ways for their processor times; the run then stops.
void Pqsim::testLuAlternatives(ErrMsg& err)
{
    // Every decomposition destroys the matrix, so it is written out once and read back before each
    // alternative after the first; the first uses the matrix still in memory.
    const std::int32_t n = tables::hsinc1().totrow;
    std::string name(512, ' ');
    services::zvtmpn(".lhs", name, err);
    if (kTrace.failed(err)) return;
    name = services::trimmed(name);
    services::zvto1(" [DEBG(177). Copy of the LHS on '%t'.]", name, 0, err);
    if (kTrace.failed(err)) return;
    if (!scratchLhs(name, true, lhsnz_, err)) return;
    std::vector<Alternative> alternatives = {
        {R"(\n ---> LU decomposing LHS using MA48\n)", "MA48", true, false, false},
        {R"(\n ---> LU decomposing transpose of LHS using MA48\n)", "MA48, transpose", true, true, false},
        {R"(\n ---> LU decomposing LHS using MA28\n)", "MA28", false, false, false},
        {R"(\n ---> LU decomposing transpose of LHS using MA28\n)", "MA28, transpose", false, true, false},
        {R"(\n ---> LU decomposing LHS using MA48 and Markowitz pivots\n)", "MA48 Markowitz", true, false, true},
        {R"(\n ---> LU decomposing transpose of LHS using MA48 and Markowitz pivots\n)", "MA48 Markowitz, transpose",
         true, true, true},
    };
    // Removes the scratch file at every way out of the comparison. A failure to remove it is
    // ignored so that it does not hide the error that ended the test.
    const auto finish = [&](bool ok) {
        ErrMsg removing;
        services::zvd1fl(name, false, removing);
        return ok;
    };
    services::zvto(R"(\n Comparing CPU times for LU decomposing LHS matrix\n  and its transpose using MA48 and MA28.\n Test MA48 with and without Markowitz so 6 solves in all.)",
                   err);
    if (!err.isError())
        services::zvto(R"( [Note that are not allowing reallocations of MMNZ.\n  Nor are we allowing compressions inside MA50AG, \n    but (and this is not ideal) there may be compressions\n     inside the MA28 routines.])",
                       err);
    if (kTrace.failed(err)) return (void)finish(false);
    for (std::size_t k = 0; k < alternatives.size(); ++k) {
        if (k > 0 && !scratchLhs(name, false, lhsnz_, err)) return (void)finish(false);
        services::zvto(alternatives[k].note, err);
        if (kTrace.failed(err)) return (void)finish(false);
        if (!decomposeAlternative(alternatives[k], n, lhsnz_, blocks::pqpf1().pivotThreshold, err))
            return (void)finish(false);
    }
    // The file is no longer needed once the last alternative is done, so it goes before the
    // results are printed and before the run is stopped.
    finish(true);
    for (const Alternative& alt : alternatives) {
        services::zvtog("t", 0, " %t: CPU time %r seconds, minimum MMNZ %i and MMNZ1 %i.", R"(\x)", R"(\x)", alt.name,
                        " ", " ", alt.minnz, alt.minnz1, alt.cpu, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    services::zvstopWithoutResults(
        "The run stops here, as debug option 177 asks, once it has timed the six LU decompositions.");
}

// ---- structurally singular (9.117) ---------------------------------------

Pqsim::Next Pqsim::singular(ErrMsg& err)
{
    // Explains a structurally singular matrix by naming the variables and equations left over, and
    // on request replaces these equations and asks for another factorisation. It relies on the
    // pattern that the factorising step saved before its analysis.
    const std::int32_t n = tables::hsinc1().totrow;
    const std::int32_t d = n - rank_;
    // The solver's error is put aside and err cleared, because the printing routines below are
    // tested through the same err and would seem to fail at once. The ways out that do not modify
    // the system put it back.
    ErrMsg solverError = err;
    err.clear();
    services::zvto2i(R"(\n Structural rank is %i. Hence rank deficiency is %i.)", R"(\x)", rank_, d, err);
    if (kTrace.failed(err)) return Next::Stop;
    manref::manreftt("zkd3.15.1", "[See section 15.1 of ZKD-3.]", err);
    if (kTrace.failed(err)) return Next::Stop;
    manref::manreftt("zkd3.15.2", "[See section 15.2 of ZKD-3.]", err);
    if (kTrace.failed(err)) return Next::Stop;
    // The unmatched columns and rows of a maximum transversal of the kept
    // pattern (the working entries in column order when the analysis left
    // them, else the copy kept for the restart).
    std::vector<std::int32_t> unmatchedCols, unmatchedRows;
    {
        // Builds the column form of the saved pattern by counting: lenr holds the number of
        // entries in each column and ip the 1-based start. Counts of 2, 0 and 3 give the starts 1,
        // 3 and 3.
        std::vector<std::int32_t> ip(static_cast<std::size_t>(n)), lenr(ip.size(), 0);
        std::vector<std::int32_t> icn(static_cast<std::size_t>(patternRows_.size()));
        for (std::int32_t c : patternCols_) ++lenr[static_cast<std::size_t>(c - 1)];
        std::int32_t pos = 1;
        for (std::int32_t c = 0; c < n; ++c) {
            ip[static_cast<std::size_t>(c)] = pos;
            pos += lenr[static_cast<std::size_t>(c)];
        }
        // A moving copy of the starts: each entry goes to the next free place of its column, while
        // ip keeps the starts for the search.
        std::vector<std::int32_t> fillAt(ip);
        for (std::size_t k = 0; k < patternRows_.size(); ++k)
            icn[static_cast<std::size_t>(fillAt[static_cast<std::size_t>(patternCols_[k] - 1)]++ - 1)] = patternRows_[k];
        // A maximum matching of columns to rows by augmenting paths.
        std::vector<std::int32_t> match(static_cast<std::size_t>(n) + 1, 0), colOf(match.size(), 0);
        // seen holds the number of the last search that visited a row. As stamp goes up by one for
        // each column, the marks of earlier searches expire without clearing the vector.
        std::vector<std::int32_t> seen(match.size(), 0);
        std::int32_t stamp = 0;
        std::vector<std::int32_t> stackC, stackK;
        for (std::int32_t c0 = 1; c0 <= n; ++c0) {
            ++stamp;
            // Depth-first augmenting path from column c0 (iterative).
            stackC.assign(1, c0);
            // For each column on the stack, the number of its entries already tried, so that the
            // search resumes behind them when it comes back to the column.
            stackK.assign(1, 0);
            // The rows by which the path goes on: via[s] was reached from column stackC[s]. While
            // the search is open it is one shorter than the stack, and when a free row ends the
            // path both have the same length.
            std::vector<std::int32_t> via;
            bool found = false;
            while (!stackC.empty() && !found) {
                const std::int32_t c = stackC.back();
                std::int32_t& k = stackK.back();
                const std::int32_t begin = ip[static_cast<std::size_t>(c - 1)];
                // All entries of the column are used up, so the search steps back. The row that
                // led to this column leaves the path with it; the starting column has no such row,
                // hence the test for empty.
                if (k >= lenr[static_cast<std::size_t>(c - 1)]) {
                    stackC.pop_back();
                    stackK.pop_back();
                    if (!via.empty()) via.pop_back();
                    continue;
                }
                const std::int32_t r = icn[static_cast<std::size_t>(begin - 1 + k)];
                // Advanced before anything is pushed: the push below may move the vector, after
                // which this reference must not be used.
                ++k;
                // A row already visited in this search either is on the path or led nowhere, so
                // trying it again could not help and might run in a circle.
                if (seen[static_cast<std::size_t>(r)] == stamp) continue;
                seen[static_cast<std::size_t>(r)] = stamp;
                via.push_back(r);
                if (match[static_cast<std::size_t>(r)] == 0) {
                    found = true;
                    break;
                }
                // The row is taken, so the search goes on from the column that holds it, looking
                // for another row for that column.
                stackC.push_back(match[static_cast<std::size_t>(r)]);
                stackK.push_back(0);
            }
            if (!found) continue;
            // Turns the whole path over, which adds one matched pair. If column 1 holds row 1 and
            // column 2 has only row 1, the path is column 2, row 1, column 1, row 2; afterwards
            // row 1 belongs to column 2 and row 2 to column 1.
            for (std::size_t s = 0; s < via.size(); ++s) {
                const std::int32_t r = via[s];
                const std::int32_t c = stackC[s];
                match[static_cast<std::size_t>(r)] = c;
                colOf[static_cast<std::size_t>(c)] = r;
            }
        }
        // A 0 marks a column that no search could match. As there are n rows and n columns, as
        // many rows as columns remain, and the two lists can later be paired by index.
        for (std::int32_t c = 1; c <= n; ++c)
            if (colOf[static_cast<std::size_t>(c)] == 0) unmatchedCols.push_back(c);
        for (std::int32_t r = 1; r <= n; ++r)
            if (match[static_cast<std::size_t>(r)] == 0) unmatchedRows.push_back(r);
    }
    // Falls back on "row 5" or "column 5" when no name is known. It uses a message of its own, so
    // a failure to find a name does not end the report.
    auto nameOf = [](bool column, std::int32_t i) {
        std::string text;
        ErrMsg e;
        if (!lhsName(column, i, text, e)) text = (column ? "column " : "row ") + std::to_string(i);
        return text;
    };
    if (d > 1) {
        services::zvtog("t", 0, R"(\n If the equations were used to solve for the other\n  %i endogenous variables, then it would not be possible\n  to solve for the following %i variables.)",
                        R"(\x)", R"(\x)", " ", " ", " ", rank_, d, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return Next::Stop;
        manref::manreftt("zkd3.15.2", "[See section 15.2 of ZKD-3.]", err);
        if (kTrace.failed(err)) return Next::Stop;
        for (std::int32_t c : unmatchedCols) {
            services::zvto1("   %t", nameOf(true, c), 0, err);
            if (kTrace.failed(err)) return Next::Stop;
        }
        services::zvto1(R"(\n The following %i equations would not be used.)", " ", d, err);
        if (kTrace.failed(err)) return Next::Stop;
        for (std::int32_t r : unmatchedRows) {
            services::zvto1("  %t", nameOf(false, r), 0, err);
            if (kTrace.failed(err)) return Next::Stop;
        }
    } else {
        services::zvtog("t", 0, R"(\n If the equations were used to solve for the other\n  %i endogenous variables, then it would not be possible)",
                        R"(\n  to solve for variable "%t".)", R"(\x)", unmatchedCols.empty() ? " " : nameOf(true, unmatchedCols[0]),
                        " ", " ", rank_, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return Next::Stop;
        manref::manreftt("zkd3.15.2", "[See section 15.2 of ZKD-3.]", err);
        if (kTrace.failed(err)) return Next::Stop;
        services::zvto1(R"( Equation "%t" would not be used.\n)", unmatchedRows.empty() ? " " : nameOf(false, unmatchedRows[0]),
                        0, err);
        if (kTrace.failed(err)) return Next::Stop;
    }
    // Modified equations are tried only at the first pass of the first calculation at the first
    // try. Anywhere else the results of earlier passes belong to the unmodified system, so the
    // solver's error stands.
    const bool firstPass = a_->pass == 1 && blocks::pqpf1()(6) == 1 && a_->subtry == 1;
    if (!firstPass) {
        err = solverError;
        return Next::Stop;
    }
    // The first entry is set once the equations have been modified. If the modified system is
    // singular too, the run stops here and does not modify again and again.
    if (blocks::orsng()(1) != 0) {
        kTrace.fail("E-Structurally singular again", err);
        return Next::Stop;
    }
    // The second entry is the user's consent to modified equations; without it the statement to
    // add is shown and the original error returned.
    if (blocks::orsng()(2) == 0) {
        services::zvto(R"(\n \%\% LHS Matrix is structurally singular. If you would\n  like this program to attempt to solve modified\n  equations, put the statement\n   "structurally singular solve modified equations = yes ;"\n  into your Command file and run again.)",
                       err);
        if (kTrace.failed(err)) return Next::Stop;
        manref::manreftt("zkd3.15.2", "[See section 15.2 of ZKD-3.]", err);
        if (kTrace.failed(err)) return Next::Stop;
        err = solverError;
        return Next::Stop;
    }
    // Modify: the pattern kept before the analysis is put back, the unused
    // equations dropped and one entry 1.0 given to each in the column of an
    // undetermined variable.
    Pqmnz& z = pqmnz();
    tables::Hsinc5& h5 = tables::hsinc5();
    // The failed analysis has overwritten the arrays, so values, rows and columns all come from
    // the saved pattern. They are ordered right after this, since COLPTR may no longer describe
    // them.
    for (std::size_t k = 0; k < patternRows_.size(); ++k) {
        z.eqcoef(static_cast<std::int64_t>(k) + 1) = patternValues_[k];
        z.eqrow(static_cast<std::int64_t>(k) + 1) = patternRows_[k];
        z.eqcol(static_cast<std::int64_t>(k) + 1) = patternCols_[k];
    }
    lhsnz_ = static_cast<std::int32_t>(patternRows_.size());
    columnOrder(n, lhsnz_);
    std::vector<std::string> eqnames, varnames;
    std::vector<std::int32_t> colof(static_cast<std::size_t>(n) + 1, 0);
    // Pairs the i-th unused equation with the i-th undetermined variable. colof is indexed by row
    // and stays 0 for rows that are kept: with row 7 unused and column 3 unmatched, colof[7] is 3.
    for (std::size_t i = 0; i < unmatchedRows.size(); ++i) {
        eqnames.push_back(nameOf(false, unmatchedRows[i]));
        varnames.push_back(nameOf(true, unmatchedCols[i]));
        colof[static_cast<std::size_t>(unmatchedRows[i])] = unmatchedCols[i];
    }
    PqsingArgs s;
    s.unit = blocks::pqun1()(12);
    s.n = n;
    s.rhs = {h5.cumcol.data(), static_cast<std::size_t>(n)};
    s.nz = lhsnz_;
    s.eqnames = eqnames;
    s.varnames = varnames;
    s.colptr = whole(h5.colptr);
    s.k = d;
    s.rows = unmatchedRows;
    // The view starts at the second element, so that its first entry belongs to row 1.
    s.colof = {colof.data() + 1, static_cast<std::size_t>(n)};
    pqsing(s, err);
    if (kTrace.failed(err)) return Next::Stop;
    // The replacement changes the number of entries, so both counts are taken over and the column
    // starts are worked out again.
    lhsnz_ = s.nz;
    lhnzor_ = lhsnz_;
    columnOrder(n, lhsnz_);
    // The modified system is solved for the right-hand sides formed, which
    // hold this pass's share of each shock: the end of the run says which.
    blocks::orsng().passShare = shareOfEachShock(rhsInput(), err);
    if (kTrace.failed(err)) return Next::Stop;
    // The modified system serves to find the cause of the singularity, so the run is reduced to a
    // single solve: one pass, one calculation, one subinterval and no automatic accuracy. The
    // share of the shocks is determined just before, while these settings still describe the
    // original run.
    a_->npass = 1;
    blocks::pqpf1()(7) = 1;
    blocks::pqpf1()(2) = 1;
    a_->automaticAccuracy = false;
    z.eqnz = lhsnz_;
    services::zvto1(R"(\n Have modified the %i equations above and will now\n  attempt to solve the modified system.\n Hopefully the solution to this modified system will\n  assist you to find the cause of the singularity.)",
                    " ", d, err);
    if (kTrace.failed(err)) return Next::Stop;
    manref::manreftt("zkd3.15.2", "[See section 15.2 of ZKD-3.]", err);
    if (kTrace.failed(err)) return Next::Stop;
    blocks::orsng()(1) = 1;
    reuseFailed_ = true;   // a fresh analysis of the modified system
    return Next::Factorise;
}

// ---- MA48 (9.112 with 9.104 and 9.115) -----------------------------------

Pqsim::Next Pqsim::factoriseMa48(ErrMsg& err)
{
    // Decides between reuse and a fresh analysis, obtains the pivot order, factorises and files
    // the pivots for later passes. A reuse that fails restores the matrix and answers Factorise, a
    // lack of room leads to enlarge, and both bring control back here through run.
    Pqmnz& z = pqmnz();
    tables::Hsinc5& h5 = tables::hsinc5();
    blocks::Pqpf1& pf = blocks::pqpf1();
    const std::int32_t n = tables::hsinc1().totrow;
    const bool reuse = pf(14) != 0;
    const std::int32_t kmstsl = pf(6);
    const bool firstDecomposition = a_->pass == 1 && kmstsl == 1;
    const int unit = blocks::pqun1()(25);
    const bool original = blocks::pq48or().useOriginal != 0;

    auto t0 = Clock::now();
    const std::int64_t bytes0 = fileBytes(unit);
    // Input and output in one record. pqsim3 decides whether this pass analyses afresh, and may
    // change the entries to be sent and the section that holds them, so the fields copied back
    // below replace the state before anything else is done.
    Pqsim3Args c;
    c.reusePivots = reuse;
    c.firstAttempt = firstAttempt_;
    c.reuseFailed = reuseFailed_;
    c.usedlu = usedlu;
    c.cpuReport = pf(11) != 0;
    c.pass = a_->pass;
    c.subint = pf(1);
    c.subtry = a_->subtry;
    c.kmstsl = kmstsl;
    c.n = n;
    c.lhsnz = lhsnz_;
    c.lhsnzpivot = lhsnzpivot;
    c.lhsnzpiv1 = a_->lhsnzpiv1;
    c.unit = unit;
    c.lhsath = lhsath;
    c.keepAdding = keepAddingOn_;
    c.transpose = a_->transpose;
    c.pivath = pivath;
    c.modify = a_->modify;
    pqsim3(c, err);
    if (kTrace.failed(err)) return Next::Stop;
    lhsnz_ = c.lhsnz;
    lhsnzpivot = c.lhsnzpivot;
    a_->lhsnzpiv1 = c.lhsnzpiv1;
    lhsath = c.lhsath;
    // These three results steer the rest: fresh_ asks for an analysis, modifyPivotInfo_ says that
    // the stored pivot information was adapted to new entries, and noPartialReuse_ forbids the
    // partial-reuse job.
    fresh_ = c.fresh;
    modifyPivotInfo_ = c.modifyPivotInfo;
    noPartialReuse_ = c.noPartialReuse;
    last.reuseSeconds += since(t0);
    last.pivotFileBytes += std::max<std::int64_t>(0, fileBytes(unit) - bytes0);
    if (!kTrace.print(" (Calculating the LU decomposition.)", err)) return Next::Stop;

    // Under the plain routines, and under debug switch 109 (the changed
    // routines then count a shortage out instead of asking for room), the
    // prepared matrix goes to the E2K file first: a shortage is found only
    // after the arrays have served as workspace, so the redo could not
    // carry them as they stand.
    carriedOnFile_ = false;
    if ((original || debug(kDebugNoGrowth)) && blocks::e2wk().open != 0) {
        // In column order with the columns from COLPTR; after a modification
        // the rows are the kept ones in the upper part of EQCOL.
        const int e2k = blocks::e2wk().unit;
        if (!rewindNz(e2k, kTrace, err)) return Next::Stop;
        services::RecordFile* f = nzFile(e2k);
        int code = services::kNotConnected;
        for (std::int32_t j = 1; j <= n; ++j)
            for (std::int32_t k = h5.colptr(j); k < h5.colptr(j + 1); ++k) {
                // After a modification the row numbers of the matrix lie in EQCOL behind its first
                // lhsnz_ places, otherwise in EQROW. With 500 entries, the row of entry 20 is then
                // read from EQCOL(520).
                const std::int32_t row = modifyPivotInfo_ ? z.eqcol(lhsnz_ + k) : z.eqrow(k);
                if (f == nullptr || !writeNz(*f, NzRecord{z.eqcoef(k), row, j}, code)) {
                    services::zvwerr(e2k, code, err);
                    kTrace.trace();
                    return Next::Stop;
                }
            }
        // Tells enlarge that the file already holds the matrix; the count is fixed together with
        // it, since enlarge reads back lhnzor_ entries.
        carriedOnFile_ = true;
        lhnzor_ = lhsnz_;
    }
    // The pattern is kept for the report of a structurally singular matrix
    // (the analysis overwrites the indices).
    if (fresh_) {
        // Needed only before an analysis, as a reuse does not lead to the report of a singular
        // matrix. The diagonal check uses the same copy.
        patternValues_.assign(z.eqcoef.data(), z.eqcoef.data() + lhsnz_);
        patternRows_.assign(z.eqrow.data(), z.eqrow.data() + lhsnz_);
        patternCols_.assign(z.eqcol.data(), z.eqcol.data() + lhsnz_);
    }

    job_ = 1;
    // Set at each decomposition, after solverControls has restored the defaults.
    cntl_(2) = pf.pivotThreshold;
    if (!ma48ToLog(icntl_, err)) return Next::Stop;
    const Started decomposition = startedNow();
    t0 = Clock::now();
    const std::int64_t bytes1 = fileBytes(unit);
    Pqsim5Args p;
    p.analyse = fresh_;
    // Whether a lack of room may be answered by larger arrays; the same switch governs the
    // branches after MA48B and MA28A.
    p.growAndRedo = cd9077()(2) != 0;
    p.cpuReport = pf(11) != 0;
    p.reusePivots = reuse;
    p.n = n;
    p.ne = lhsnz_;
    p.job = 1;
    p.caller = a_->caller;
    p.nzshm = blocks::pqmemwf().nzshm != 0;
    p.unit = unit;
    p.decomposition = firstDecomposition ? 1 : 2;
    p.cpuStart = services::zvcpu();
    p.stampYear = decomposition.year;
    p.stampDay = decomposition.day;
    p.stampSeconds = decomposition.seconds;
    p.automaticAccuracy = a_->automaticAccuracy;
    p.pivath = pivath;
    p.keep = whole(h5.ikeep1);
    p.cntl = &cntl_;
    p.icntl = &icntl_;
    p.info = &info_;
    p.iw = whole(h5.iww);
    p.pivotsModified = modifyPivotInfo_;
    p.pivotsRead = pivotsRead_;
    // Cleared so that a code of an earlier decomposition cannot be taken for one of this call.
    // pqsim5 writes into this object through the pointer given above.
    info_ = Ma48Info{};
    pqsim5(p, err);
    pivath = p.pivath;
    pivotsRead_ = p.pivotsRead;
    // The same call either analyses or reads stored pivots, so its time is booked under the one it
    // did.
    if (fresh_) last.analysisSeconds += since(t0);
    else last.pivotIoSeconds += since(t0);
    if (!fresh_) last.pivotFileBytes += std::max<std::int64_t>(0, fileBytes(unit) - bytes1);
    if (err.isError()) {
        // Structural singularity is looked for before the general error, as it has its own report
        // and possibly a remedy. The rank has to be taken first, because singular works out the
        // deficiency from it.
        if (fresh_ && info_(1) == kMa48StructurallySingular) {
            rank_ = info_(10);
            return singular(err);
        }
        kTrace.trace();
        return Next::Stop;
    }
    // The analysis ran out of room and names the sizes it wants. The copy at the upper end exists
    // only for MA28, hence false.
    if (p.redo) return enlarge(p.nwmnz, p.nwmnz1, false, err);
    // Joined with the earlier value, so that an analysis made earlier in the same call is not
    // forgotten.
    last.freshAnalysis = last.freshAnalysis || fresh_;
    if (fresh_ && debug(kDebugCountBlocks)) {
        const std::int32_t nb = h5.ikeep1(6 * n + 5);
        services::zvto1(R"( \n There are %i diagonal blocks.)", " ", nb, err);
        if (kTrace.failed(err)) return Next::Stop;
        if (!kTrace.print(" Diagonal blocks end at rows: ", err)) return Next::Stop;
        std::int32_t end = 0;
        for (std::int32_t b = 1; b <= nb; ++b) {
            end += h5.ikeep1(6 * n + 3 * b);
            services::zvto1(" %i", " ", end, err);
            if (kTrace.failed(err)) return Next::Stop;
        }
        // The sizes of the diagonal blocks have to add up to the order of the matrix; anything
        // else means that the block structure in KEEP was misread or damaged.
        if (end != n) {
            kTrace.internal("E-CUREND,TOTROW problem", err);
            return Next::Stop;
        }
    }
    if (fresh_ && debug(kDebugDiagonalCheck) && !diagonalCheck(n, patternRows_, patternCols_, err)) return Next::Stop;
    if (fresh_ && debug(kDebugPivotNames) && !pivotNames(n, a_->transpose, err)) return Next::Stop;
    if (fresh_ && debug(kDebugFailSingular) && a_->subtry == 1 && pf(3) == (blocks::mslave().isslave != 0 ? 3 : 2)) {
        blocks::pqsin1().singular = 1;
        kTrace.fail("E-LHS numerically singular - DEBG(46)", err);
        return Next::Stop;
    }

    // Chooses the job of MA48B: 1 factorises with the pivots just analysed, 2 repeats a
    // factorisation with stored pivots, and a partial reuse has 81 under the changed routines but
    // 1 under the plain ones. The order of the tests matters, because a fresh analysis has to win
    // over a modification mark.
    if (fresh_ || debug(kDebugNoPivotRecords)) {
        job_ = 1;
    } else if (modifyPivotInfo_ && !noPartialReuse_) {
        job_ = original ? 1 : 81;
        if (!kTrace.print(" [Calling MA48B with JOB=1 - partial reuse of pivots]", err)) return Next::Stop;
    } else {
        job_ = 2;
        if (!kTrace.print(" (Calculating the LU decomposition reusing pivots.)", err)) return Next::Stop;
    }
    last.job = job_;
    blocks::Pqnzbg& big = blocks::pqnzbg();
    big(4) = std::max(big(4), lhsnz_);
    // The factorisation may enlarge the arrays by itself. The sizes before it are kept so that the
    // memory report appears only when they have really grown.
    const std::int32_t mmnzBefore = z.mmnz, mmnz1Before = z.mmnz1;
    services::zvaprw("before call to MA48B", "PQSIM", err);
    if (kTrace.failed(err)) return Next::Stop;
    t0 = Clock::now();
    const Started startB = startedNow();
    if (original) {
        if (!kTrace.print(" [Calling MA48B.]", err)) return Next::Stop;
        ma48b(n, n, lhsnz_, job_, z.mmnz48, z.eqcoef.data(), z.eqrow.data(), z.eqcol.data(), h5.ikeep1.data(), cntl_,
              icntl_, h5.simrw.data(), h5.iww.data(), info_, rinfo_);
    } else {
        if (!kTrace.print(" [Calling MA48BG.]", err)) return Next::Stop;
        ma48bg(n, n, lhsnz_, job_, z.eqcol.data(), h5.ikeep1.data(), cntl_, icntl_, h5.simrw.data(), h5.iww.data(),
               info_, rinfo_, 400, services::pqdebg().debg.data(), err);
        if (kTrace.failed(err)) return Next::Stop;
    }
    last.refactorSeconds += since(t0);
    last.jobAfter = job_;
    // During a reuse any code other than OK, warnings included, counts as a failure, because a new
    // analysis can still be made from the restored matrix.
    const bool unsuccessful = reuse && !fresh_ && info_(1) != kInfoOk;
    if (!cpuLine(unsuccessful ? "  [CPU time for (unsuccessful) MA48B is %r seconds.]" : "  [CPU time for MA48B is %r seconds.]",
                 unsuccessful ? "  Elapsed time for (unsuccessful) MA48B is:" : "  Elapsed time for MA48B is:", startB, err))
        return Next::Stop;
    services::zvaprw("during call to MA48B", "PQSIM", err);
    if (kTrace.failed(err)) return Next::Stop;
    const bool reusing = reuse && !fresh_;
    if (reusing && info_(1) == kInfoOk && debug(kDebugFailReuse)) {
        services::zvto(R"(\n DEBG(38). Pretending reuse in MA48B failed. Setting INFO(1)=-7.\n)", err);
        if (kTrace.failed(err)) return Next::Stop;
        info_(1) = kMa48PivotsFailed;
    }
    blocks::Xqnz2& least = blocks::xqnz2();
    // Records the least array size with which this decomposition works. The records only go up, so
    // at the end they hold the need of the most demanding decomposition.
    least(1) = std::max(least(1), info_(4));
    least(2) = std::max(least(2), info_(4));
    if (blocks::pqmemwf().nzshm != 0) {
        big(1) = std::max(big(1), z.mmnz);
        big(2) = std::max(big(2), z.mmnz1);
    }
    if ((z.mmnz > mmnzBefore || z.mmnz1 > mmnz1Before) && !memoryReport(a_->automaticAccuracy, true, err))
        return Next::Stop;

    if (info_(1) == kInfoOk) {
        if (reusing && debug(kDebugPivotIoReport) && !kTrace.print("(Reusing pivots successful in MA48B.)", err)) return Next::Stop;
        last.reused = reusing;
        last.modified = modifyPivotInfo_;
        // With automatic accuracy the first decomposition is stored even without reuse of pivots:
        // a redone subinterval reads its first-pass factors from the pivot work file.
        const bool keepPivots = reuse || (a_->automaticAccuracy && firstDecomposition);
        // Under debug switch 53 the analysis wrote the pivot section; a
        // pass that modified the pivot information made no analysis, so
        // the section a later pass reads is written here, in the layout of
        // that switch: the stored entries' row indices only.
        const bool afterModified53 = debug(kDebugNoPivotRecords) && modifyPivotInfo_ && !fresh_;
        if (keepPivots && (fresh_ || modifyPivotInfo_) && (!debug(kDebugNoPivotRecords) || afterModified53)) {
            if (modifyPivotInfo_ && !kTrace.print(" [ModifyPivotInfo is true. Writing pivot info in PQSIM.]", err))
                return Next::Stop;
            t0 = Clock::now();
            const std::int64_t b0 = fileBytes(unit);
            Ma48PivotWrite wr;
            wr.unit = unit;
            wr.decomposition = firstDecomposition ? 1 : 2;
            wr.positionAtHeader = reuse;
            wr.n = n;
            wr.ne = lhsnz_;
            wr.rowCount = afterModified53 ? h5.ikeep1(6 * n + 2) - 1 : info_(4);
            wr.keep = whole(h5.ikeep1);
            // The factors themselves are stored only for the first decomposition of a run with
            // automatic accuracy, and not while a subinterval is being redone, since the file then
            // already has them. The scale factors go along, as the factors belong to the scaled
            // matrix.
            wr.withFactors = a_->automaticAccuracy && firstDecomposition && !a_->redosub && !afterModified53;
            if (wr.withFactors && a_->scaleq) {
                wr.rscal = {h5.rscal.data(), static_cast<std::size_t>(n)};
                wr.cscal = {h5.cscal.data(), static_cast<std::size_t>(n)};
            }
            pqwpiv48(wr, pivath, err);
            if (kTrace.failed(err)) return Next::Stop;
            last.pivotIoSeconds += since(t0);
            last.pivotFileBytes += std::max<std::int64_t>(0, fileBytes(unit) - b0);
        }
    } else if (reusing) {
        services::zvto1(R"( (For information only - reusing pivots unsuccessful. INFO(1) = %i.))", " ", info_(1), err);
        if (kTrace.failed(err)) return Next::Stop;
        services::zvto(R"( (Although reusing pivots was unsuccessful, we can continue the\n  simulation by recomputing the LU decomposition from scratch.))",
                       err);
        if (kTrace.failed(err)) return Next::Stop;
        // Under memory sharing EQCOL may have been made shorter for the reuse. The analysis needs
        // its former length, so it is enlarged before the matrix is restored; this keeps the
        // contents but may move the arrays.
        if (blocks::pqmemwf().nzshm != 0 && z.mmnz2 < big(3)) {
            if (!kTrace.print("  [Restoring MMNZ2 to value needed for MA48A.]", err)) return Next::Stop;
            std::int32_t compress = 0;
            pqsvramnz("PQSIM ", "3", true, big(3), compress, err);
            if (kTrace.failed(err)) return Next::Stop;
        }
        // Brings back the matrix that belongs to the stored pivots, with lhsnzpivot entries,
        // because the failed factorisation has used the arrays. The column order and the count are
        // then set to match it.
        pqolhs(lhsnzpivot, n, whole(h5.ikeep1), err);
        if (kTrace.failed(err)) return Next::Stop;
        columnOrder(n, lhsnzpivot);
        lhsnz_ = lhsnzpivot;
        if (debug(kDebugWriteCurrentLhs)) {
            checkRestoredLhs(n, lhsnz_, err);
            if (kTrace.failed(err)) return Next::Stop;
        }
        // Makes the next round choose a fresh analysis; without the mark it would try the same
        // reuse again.
        reuseFailed_ = true;
        last.fellBack = true;
        return Next::Factorise;
    } else if (info_(1) == kInfoArraysTooSmall && cd9077()(2) != 0) {
        // MA48 names the size it needs. If all three arrays already have that size, an enlargement
        // would change nothing and the pass would repeat without end, so this is treated as an
        // internal error.
        const std::int32_t need = info_(4);
        if (need <= z.mmnz && need <= z.mmnz1 && need <= z.mmnz2) {
            kTrace.internal("E-NWMNZ,NWMNZ1,MMNZ2 problem MA48", err);
            return Next::Stop;
        }
        least(1) = std::max(least(1), need);
        least(2) = std::max(least(2), need);
        if (debug(kDebugGrowthMessages) && !kTrace.print(" [PQSIM. Need to increase MMNZ etc found in MA48B.]", err)) return Next::Stop;
        return enlarge(need, need, false, err);
    } else {
        LuFailure f;
        f.caller = a_->caller;
        f.whichr = "ma48b";
        f.info = &info_;
        f.calctp = "m";
        f.val1 = z.mmnz1;
        f.name1 = a_->caller == "hs" ? "MMNZ1 declared in HESKET Include file HSINC" : "MMNZ1 declared in the main program";
        f.val2 = z.mmnz;
        f.name2 = a_->caller == "hs" ? "MMNZ declared in HESKET Include file HSINC" : "MMNZ declared in the main program";
        xqiflg(f, err);
        // The failure routine decides whether the code is fatal. When it leaves no error, the
        // decomposition is usable, and err is cleared before the pass goes on.
        if (err.isError()) {
            kTrace.trace();
            return Next::Stop;
        }
        err.clear();
    }
    if (fresh_ || modifyPivotInfo_) {
        services::zvto1(" (Minimum size of MMNZ and MMNZ1 to allow LU decomposition by MA48 is %i.)", " ", info_(4), err);
        if (kTrace.failed(err)) return Next::Stop;
        least(1) = std::max(least(1), info_(4));
        least(2) = std::max(least(2), info_(4));
        if (!cpuLine(" [CPU time for LU decomposition is %r seconds.]", " Elapsed time for LU decomposition is:",
                     decomposition, err))
            return Next::Stop;
    }
    if (debug(kDebugBlockReport) && !blockReport(n, lhsnz_, info_(4), err)) return Next::Stop;
    return Next::Solve;
}

// ---- MA28 (9.113) --------------------------------------------------------

void Pqsim::writeMa28Pivots(ErrMsg& err)
{
    // Writes MA28's pivots, and where needed its factors, into the section of the first or of the
    // later decompositions. It has to be called straight after the decomposition, as it reads the
    // index arrays and the block limits that MA28 left.
    Pqmnz& z = pqmnz();
    tables::Hsinc5& h5 = tables::hsinc5();
    const std::int32_t n = tables::hsinc1().totrow;
    const int unit = blocks::pqun1()(25);
    const bool first = a_->pass == 1 && blocks::pqpf1()(6) == 1;
    Ma28Blocks& b = ma28blocks();
    // The first decomposition starts the file anew; each later one returns to the second section
    // and replaces it, so the file holds at most two sets.
    if (first) {
        services::zvrew(unit, err);
        if (kTrace.failed(err)) return;
        if (!pwk::writeTag(unit, pwk::kPiv1, kTrace, err)) return;
    } else if (!pwk::rewindTo(unit, pwk::kPiv2, kTrace, err)) {
        return;
    }
    pwk::Ma28Out out;
    out.decomposition = first ? 1 : 2;
    out.idisp1 = b.idisp[0];
    out.icn = {z.eqcol.data(), static_cast<std::size_t>(b.idisp[1])};
    out.ikeep = {h5.ikeep1.data(), 5 * static_cast<std::size_t>(n)};
    // As for MA48, the values are stored only when a redone subinterval may ask for them. The kept
    // copy of the matrix goes with them, because refinement after the redo needs it.
    if (a_->automaticAccuracy && first && !a_->redosub) {
        out.factors = {z.eqcoef.data(), static_cast<std::size_t>(b.idisp[1])};
        if (a_->scaleq) {
            out.rscal = {h5.rscal.data(), static_cast<std::size_t>(n)};
            out.cscal = {h5.cscal.data(), static_cast<std::size_t>(n)};
        }
        const std::int32_t copies = z.mmnz1 + 1 - lhscst_;
        if (copies > 0) {
            out.withCopy = true;
            out.copyValues = {z.eqcoef.data() + lhscst_ - 1, static_cast<std::size_t>(copies)};
            out.copyCols = {z.eqcol.data() + lhscst_ - 1, static_cast<std::size_t>(copies)};
            out.copyRows = {z.eqrow.data() + lhsrst_ - 1, static_cast<std::size_t>(copies)};
        }
    }
    if (!pwk::writeMa28Body(unit, out, kTrace, err)) return;
    pivath = std::string(first ? pwk::kPiv1 : pwk::kPiv2);
    // Writing the first set makes any second set on the file outdated. The mark is set only after
    // the body has been written, so a failure does not announce a set that is incomplete.
    blocks::pqpiv2lh2().valid = first ? 0 : 1;
}

namespace {

// The reports after an MA28 decomposition.
[[nodiscard]] bool ma28Decomposed(bool analysed, const Started& decomposition, ErrMsg& err)
{
    // With a reuse the total of entries is not printed, since the pivots, and so the pattern of
    // the factors, are those of the earlier analysis.
    const Ma28Blocks& b = ma28blocks();
    if (debug(kDebugCompressions)) {
        services::zvto2i(" Compressions in MA28: IRNCP = %i, ICNCP = %i.", " ", b.irncp28, b.icncp28, err);
        if (kTrace.failed(err)) return false;
    }
    if (analysed) {
        services::zvto1(R"(\n (After LU decomposition by MA28A, the total number of\n   nonzero entries in the left hand side matrix is %i.))",
                        " ", b.idisp[1], err);
        if (kTrace.failed(err)) return false;
    }
    return cpuLine(" [CPU time for LU decomposition is %r seconds.]", " Elapsed time for LU decomposition is:",
                   decomposition, err);
}

}  // namespace

Pqsim::Next Pqsim::factoriseMa28(ErrMsg& err)
{
    Pqmnz& z = pqmnz();
    tables::Hsinc5& h5 = tables::hsinc5();
    blocks::Pqpf1& pf = blocks::pqpf1();
    const std::int32_t n = tables::hsinc1().totrow;
    const bool reuse = pf(14) != 0;
    const int unit = blocks::pqun1()(25);
    Ma28Blocks& b = ma28blocks();
    // MA28 is told only of the room below the kept copy, so its fill-in cannot overwrite the copy.
    // With MMNZ1 = 100 and the copy starting at 71 it gets 70 places and copies is 30; with the
    // start at 101 it gets all 100 and copies is 0.
    const std::int32_t licn = lhscst_ - 1, lirn = lhsrst_ - 1;
    const std::int32_t copies = z.mmnz1 + 1 - lhscst_;
    const bool haveCopy = copies > 0;
    bool analyse = true;
    const Started decomposition = startedNow();
    auto t0 = Clock::now();
    // Reuse needs the kept copy: MA28B takes the entries' positions from it,
    // and a failed reuse restores the matrix from it.
    if (!reuseFailed_ && haveCopy && pivath != pwk::kNone) {
        Pqsim4Result r;
        // ROOM is one more than the factors may fill: a count equal to the
        // room the kept copy leaves still fits MA28B.
        pqsim4({a_->pass, pf(6), reuse, firstAttempt_, unit, licn + 1, pivath}, r, err);
        if (kTrace.failed(err)) return Next::Stop;
        analyse = r.newanalysis;
    }
    last.reuseSeconds += since(t0);
    if (!kTrace.print(" (Calculating the LU decomposition.)", err)) return Next::Stop;
    if (fresh_ && !analyse) fresh_ = false;
    std::int32_t iflag = 0;
    const float u = pf.pivotThreshold;
    if (!analyse) {
        t0 = Clock::now();
        std::int32_t idisp1 = 0, idisp2 = 0;
        // Fills EQCOL up to licn with the stored pattern of the factors, and KEEP with the
        // permutations. The column numbers of the matrix are lost there, but its values in EQCOEF
        // are not touched.
        if (!pwk::readMa28(unit, pivath, n, {z.eqcol.data(), static_cast<std::size_t>(licn)}, whole(h5.ikeep1),
                           idisp1, idisp2, kTrace, err))
            return Next::Stop;
        b.idisp = {idisp1, idisp2};
        last.pivotIoSeconds += since(t0);
        if (debug(kDebugPivotIoReport)) {
            services::zvto1(R"(\n (Pivot info read from '%t', ready for MA28B.))", pivath, 0, err);
            if (kTrace.failed(err)) return Next::Stop;
        }
        if (!kTrace.print(" (Calculating the LU decomposition reusing pivots.)", err)) return Next::Stop;
        services::zvaprw("before call to MA28B", "PQSIM", err);
        if (kTrace.failed(err)) return Next::Stop;
        t0 = Clock::now();
        const Started startB = startedNow();
        // The values come from the front of EQCOEF, while the row and column numbers are taken
        // from the copy at the upper end, as the front of EQCOL now describes the factors.
        ma28bx(n, lhsnz_, z.eqcoef.data(), licn, z.eqrow.data() + lhsrst_ - 1, z.eqcol.data() + lhscst_ - 1,
               z.eqcol.data(), h5.ikeep1.data(), h5.iww.data(), h5.simrw.data(), iflag, err);
        if (kTrace.failed(err)) return Next::Stop;
        last.refactorSeconds += since(t0);
        if (!cpuLine(" [CPU time for MA28B is %r seconds.]", "Elapsed time for MA28B is:", startB, err)) return Next::Stop;
        services::zvaprw("during call to MA28B", "PQSIM", err);
        if (kTrace.failed(err)) return Next::Stop;
        if (iflag == 0) {
            // The copy has to be equally long in both arrays. Different lengths would mean that
            // one of the starts no longer fits its array.
            if (copies != z.mmnz + 1 - lhsrst_) {
                kTrace.internal("E-MINIRN,MINICN problem 0", err);
                return Next::Stop;
            }
            blocks::Xqnz2& least = blocks::xqnz2();
            // MA28 counts only its own need, so the length of the kept copy is added: with 30
            // copied entries and a need of 90 the arrays must have 120 places.
            least(1) = std::max(least(1), copies + b.minirn28);
            least(2) = least(3) = std::max(least(2), copies + b.minicn28);
            if (debug(kDebugMa28GrowthEstimate) && !growthEstimate("MA28B", err)) return Next::Stop;
            last.reused = true;
            if (!ma28Decomposed(false, decomposition, err)) return Next::Stop;
            return Next::Solve;
        }
        services::zvto1(R"( (For information only - reusing pivots unsuccessful. IFLAG = %i.))", " ", iflag, err);
        if (kTrace.failed(err)) return Next::Stop;
        services::zvto(R"( (Although reusing pivots was unsuccessful, we can continue the\n  simulation by recomputing the LU decomposition from scratch.))",
                       err);
        if (kTrace.failed(err)) return Next::Stop;
        // The failed reuse has spoiled the front of the arrays; the matrix is put back from the
        // copy, which lies wholly behind the first lhsnz_ places. The analysis below then starts
        // as if no reuse had been tried.
        for (std::int32_t k = 1; k <= lhsnz_; ++k) {
            z.eqcol(k) = z.eqcol(lhscst_ + k - 1);
            z.eqcoef(k) = z.eqcoef(lhscst_ + k - 1);
            z.eqrow(k) = z.eqrow(lhsrst_ + k - 1);
        }
        last.fellBack = true;
    }
    // Saved after a possible restoring and before the analysis, so that singular finds the matrix
    // and not the remains of a factorisation.
    patternValues_.assign(z.eqcoef.data(), z.eqcoef.data() + lhsnz_);
    patternRows_.assign(z.eqrow.data(), z.eqrow.data() + lhsnz_);
    patternCols_.assign(z.eqcol.data(), z.eqcol.data() + lhsnz_);
    services::zvaprw("before call to MA28A", "PQSIM", err);
    if (kTrace.failed(err)) return Next::Stop;
    t0 = Clock::now();
    const Started startA = startedNow();
    ma28ax(n, lhsnz_, z.eqcoef.data(), licn, z.eqrow.data(), lirn, z.eqcol.data(), u, h5.ikeep1.data(), h5.iww.data(),
           h5.simrw.data(), iflag, err);
    if (kTrace.failed(err)) return Next::Stop;
    last.analysisSeconds += since(t0);
    last.freshAnalysis = true;
    if (!cpuLine(" [CPU time for MA28A is %r seconds.]", "Elapsed time for MA28A is:", startA, err)) return Next::Stop;
    services::zvaprw("during call to MA28A", "PQSIM", err);
    if (kTrace.failed(err)) return Next::Stop;
    // The structural rank is kept at once, before the error is turned into a message, because
    // singular is reached only further down.
    if (iflag == kMa28StructurallySingular) rank_ = b.numnz;
    if (copies != z.mmnz + 1 - lhsrst_) {
        kTrace.internal("E-MINIRN,MINICN problem 1", err);
        return Next::Stop;
    }
    blocks::Xqnz2& least = blocks::xqnz2();
    least(1) = std::max(least(1), copies + b.minirn28);
    least(2) = least(3) = std::max(least(2), copies + b.minicn28);
    if (debug(kDebugMa28GrowthEstimate) && !growthEstimate("MA28A", err)) return Next::Stop;
    if (iflag != 0) {
        const std::int32_t minirn = b.minirn28 + copies, minicn = b.minicn28 + copies;
        // All the codes for too little room lie between these two limits, and they are answered by
        // larger arrays when that is allowed.
        if (cd9077()(2) != 0 && iflag >= kMa28LicnTooSmallForBlocks && iflag <= kMa28LirnTooSmall) {
            std::int32_t nwmnz = 0, nwmnz1 = 0;
            // For this code no useful least size is known, so both arrays grow by n and the
            // attempt is repeated, several times if necessary. For the other codes MA28's own
            // figures, with the copy added, are used.
            if (iflag == kMa28LicnTooSmallForBlocks) {
                nwmnz = z.mmnz + n;
                nwmnz1 = z.mmnz1 + n;
            } else {
                nwmnz1 = minicn;
                nwmnz = iflag == kMa28LicnTooSmall ? minicn : minirn;
            }
            // If neither array would grow, the repeated attempt would fail in the same way, so the
            // loop is stopped here.
            if (nwmnz1 <= z.mmnz1 && nwmnz <= z.mmnz) {
                kTrace.internal("E-NWMNZ,NWMNZ1 problem MA28", err);
                return Next::Stop;
            }
            least(1) = std::max(least(1), nwmnz);
            least(2) = least(3) = std::max(least(2), nwmnz1);
            if (debug(kDebugGrowthMessages) && !kTrace.print(" [PQSIM. About to reallocate MMNZ etc after MA28A.]", err))
                return Next::Stop;
            return enlarge(nwmnz, nwmnz1, true, err);
        }
        LuFailure f;
        f.caller = a_->caller;
        f.whichr = "ma28a";
        f.iflag = iflag;
        f.calctp = "m";
        f.val1 = z.mmnz1;
        f.name1 = a_->caller == "hs" ? "MMNZ1 declared in HESKET Include file HSINC" : "MMNZ1 declared in main program";
        f.val2 = z.mmnz;
        f.name2 = a_->caller == "hs" ? "MMNZ declared in HESKET Include file HSINC" : "MMNZ declared in the main program";
        f.minv1 = minicn;
        f.minv2 = minirn;
        xqiflg(f, err);
        // A structurally singular matrix is explained by singular and may be modified; any other
        // fatal code ends the pass. Codes that the failure routine does not regard as errors let
        // the pass go on.
        if (err.isError()) {
            if (iflag == kMa28StructurallySingular) return singular(err);
            kTrace.trace();
            return Next::Stop;
        }
        err.clear();
    }
    if (!ma28Decomposed(true, decomposition, err)) return Next::Stop;
    if (reuse || (a_->automaticAccuracy && a_->pass == 1 && pf(6) == 1)) {
        t0 = Clock::now();
        writeMa28Pivots(err);
        if (err.isError()) return Next::Stop;
        last.pivotIoSeconds += since(t0);
    }
    return Next::Solve;
}


// ---- LU file in the solve (9.116) ----------------------------------------

void Pqsim::luCompatibility(ErrMsg& err)
{
    // The sections present in the LU file show which solver wrote it. This is tested before any
    // factors are read, because the factors of one solver cannot be used by the other, and the
    // user is told which statement to change.
    const int unit = blocks::pqun1()(kLuInUseUnitWord);
    std::string buffer(4, ' ');
    std::int32_t found = 0;
    harray::psfils(unit, "MA48", buffer, found, err);
    if (kTrace.failed(err)) return;
    if (found != 0) {
        if (!a_->use48) {
            services::zvto(R"(\n \%\% Old LU file comes from MA48. So please remove\n "M28 = yes ;" from your Command file and rerun this.)",
                           err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-LU from MA48 but asked to use MA28", err);
        }
    } else {
        harray::psfils(unit, "MA28", buffer, found, err);
        if (kTrace.failed(err)) return;
        if (found == 0) return kTrace.fail("E-LU file problem", err);
        if (a_->use48) {
            services::zvto(R"(\n \%\% Old LU file comes from MA28. So please add\n "M28 = yes ;" to your Command file and rerun this.)",
                           err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-LU from MA28 but asked to use MA48", err);
        }
    }
    // The file also settles whether the equations are scaled: its factors belong to a matrix that
    // was either scaled or not, so the user's choice gives way to it.
    harray::psfils(unit, "SCAL", buffer, found, err);
    if (kTrace.failed(err)) return;
    if (found != 0 && !a_->scaleq) {
        if (!kTrace.print(R"(\n (Will scale the equations since this was done when producing the LU file.)\n)", err))
            return;
    } else if (found == 0 && a_->scaleq) {
        if (!kTrace.print(R"(\n (Will not scale the equations since this happened when producing the LU file.)\n)", err))
            return;
    }
    // Changes the caller's own setting, so that the preparation of the left-hand side, the reading
    // of the factors and the solve all follow the file.
    a_->scaleq = found != 0;
    // A run that did not ask for scaling has scale factors of one entry:
    // the file's choice needs them for every row.
    tables::Hsinc5& h5 = tables::hsinc5();
    if (a_->scaleq && h5.dscal < h5.mmnrow) {
        tables::all_scal(h5.mmnrow, err);
        if (kTrace.failed(err)) return;
    }
}

Pqsim::Next Pqsim::luTake(ErrMsg& err)
{
    // Takes the factors from the LU file in place of a decomposition. The size is read first, the
    // arrays are enlarged if necessary, which answers Restart, and only then are the factors
    // themselves read.
    Pqmnz& z = pqmnz();
    blocks::Pqpf1& pf = blocks::pqpf1();
    const std::int32_t n = tables::hsinc1().totrow;
    const int unit = blocks::pqun1()(kLuInUseUnitWord);
    // A saved LU file belongs to the first subinterval of the first calculation; to use it
    // elsewhere would solve with the factors of another matrix.
    if (pf(1) > 1 || pf(6) != 1) {
        kTrace.internal("E-USELU should not be true", err);
        return Next::Stop;
    }
    if (pf(17) == 0) {
        kTrace.internal("E-Expect USOEBC true for XQRNLU", err);
        return Next::Stop;
    }
    bool luse48 = false;
    std::int32_t size = 0;
    xqrnlu(unit, luse48, size, err);
    if (kTrace.failed(err)) return Next::Stop;
    blocks::Xqnz2& least = blocks::xqnz2();
    std::int32_t nwmnz = 0, nwmnz1 = 0;
    if (luse48) {
        if (size > z.mmnz || size > z.mmnz1) nwmnz = nwmnz1 = size;
        least(1) = std::max(least(1), size);
        least(2) = std::max(least(2), size);
    } else {
        const std::int32_t copies = z.mmnz1 + 1 - lhscst_;
        if (copies != z.mmnz + 1 - lhsrst_) {
            kTrace.internal("E-LHSRST,LHSCST,MMNZ/1 problem", err);
            return Next::Stop;
        }
        // The factors have to fit below the kept copy, with one place to spare. For 80 entries and
        // a copy of 30 the need is 110, so an array of 100 is replaced by one of 111. The sum is
        // formed in 64 bits, and the upper limit in the test keeps the extra place within 32 bits.
        const std::int64_t need = static_cast<std::int64_t>(size) + copies;
        if (need >= z.mmnz1 && need < 2147483647LL) {
            nwmnz1 = static_cast<std::int32_t>(need) + 1;
            nwmnz = z.mmnz;
        }
        // The need is cut off at the largest 32-bit number, as the record cannot hold more.
        least(2) = least(3) = std::max<std::int32_t>(least(2), static_cast<std::int32_t>(std::min<std::int64_t>(need, 2147483647LL)));
    }
    // Forces an enlargement to the present sizes. The limit on the number of earlier ones ends
    // this, since every forced restart raises the counter.
    if (debug(kDebugForceLuAllocation) && z.numnwalnz <= 1) {
        services::zvto1("PQSIM. Reading LU. Forcing new allocation. NUMNWALNZ=%i.", " ", z.numnwalnz, err);
        if (kTrace.failed(err)) return Next::Stop;
        nwmnz1 = z.mmnz1;
        nwmnz = z.mmnz;
    }
    // A new size of 0 means that the arrays suffice. Otherwise neither array is made smaller than
    // it is now.
    if (nwmnz1 > 0) {
        // No left-hand side to carry: the pass reads the file again.
        allmnz("e", std::max(nwmnz, z.mmnz), std::max(nwmnz1, z.mmnz1), err);
        if (kTrace.failed(err)) return Next::Stop;
        ++blocks::nwnz()(3);
        ++z.numnwalnz;
        services::zvto1(R"(\n (Redoing simulation with MMNZ allocation number %i.)\n)", " ", z.numnwalnz, err);
        if (kTrace.failed(err)) return Next::Stop;
        blocks::nwnz()(4) = 1;
        ++last.restarts;
        return Next::Restart;
    }
    XqrluArgs r;
    r.unit = unit;
    r.n = n;
    r.lhsStart = a_->use48 ? 1 : lhscst_;
    // Without a left-hand side formed, its size is what the Equations
    // file gives it (the entries of the endogenous columns), as the run
    // that saved the file counted it.
    r.nz = prepared_ ? lhsnz_ : z.eqnz;
    if (!prepared_ && !a_->fmrhsc) {
        lhsEntriesOfEquations(r.nz, err);
        if (kTrace.failed(err)) return Next::Stop;
    }
    xqrlu(r, err);
    if (kTrace.failed(err)) return Next::Stop;
    // Both facts were settled by luCompatibility before the matrix was prepared; a difference here
    // means that the file and the settings no longer belong together.
    if (r.luse48 != a_->use48) {
        kTrace.internal("E-Expect LUSE48=USE48", err);
        return Next::Stop;
    }
    if (r.scaled != a_->scaleq) {
        kTrace.internal("E-Expect LSCLEQ=SCALEQ", err);
        return Next::Stop;
    }
    // Puts the limits of the factors where a decomposition would have left them, so that the
    // solve, the saving of a new LU file and the pivot file work without knowing where the factors
    // came from.
    ma28blocks().idisp = r.idisp;
    lhsnz_ = r.nz;
    info_(4) = r.idisp[1];
    // Tells pqsim3 on later passes that the first factors came from a file, so no analysis of this
    // run stands behind them.
    usedlu = true;
    // Closing the file also clears the mark that says an LU file is in use. With automatic
    // accuracy it stays open for a possible redo of the first pass.
    if (!a_->automaticAccuracy) {
        services::clseq(unit, "keep", err);
        if (kTrace.failed(err)) return Next::Stop;
        blocks::pqlg1()(16) = 0;
    }
    const int pwkUnit = blocks::pqun1()(25);
    // The three section marks are written without contents, so that later passes find the usual
    // layout of the work file and can place their own sections behind them.
    if (a_->use48 && pf(14) != 0) {
        services::zvrew(pwkUnit, err);
        if (kTrace.failed(err)) return Next::Stop;
        for (std::string_view tag : {pwk::kLh1, pwk::kPiv1, pwk::kLh2})
            if (!pwk::writeTag(pwkUnit, tag, kTrace, err)) return Next::Stop;
        blocks::pqpiv2lh2().valid = 0;
    } else if (!a_->use48 && (pf(14) != 0 || a_->automaticAccuracy)) {
        writeMa28Pivots(err);
        if (err.isError()) return Next::Stop;
    }
    return Next::Solve;
}

void Pqsim::luSave(ErrMsg& err)
{
    // Writes the factors just made to the new LU file. It runs between the factorisation and the
    // solve, while the arrays, KEEP and the limits of the factors are complete.
    const int unit = blocks::pqun1()(blocks::un1::kNewLu);
    tables::Hsinc5& h5 = tables::hsinc5();
    const std::int32_t n = tables::hsinc1().totrow;
    XqwluArgs w;
    w.unit = unit;
    w.use48 = a_->use48;
    w.u = blocks::pqpf1().pivotThreshold;
    w.n = n;
    w.idisp = ma28blocks().idisp;
    // For MA48 the number of stored entries is in INFO(4); the second limit kept for MA28 says
    // nothing about its factors.
    if (a_->use48) w.idisp[1] = info_(4);
    w.scaled = a_->scaleq;
    if (a_->scaleq) {
        w.rscal = {h5.rscal.data(), static_cast<std::size_t>(n)};
        w.cscal = {h5.cscal.data(), static_cast<std::size_t>(n)};
    }
    // Marked closed once it is: a run that fails before leaves it open,
    // and the closing of the run's files deletes it as incomplete.
    xqwlu(w, err);
    if (kTrace.failed(err)) return;
    services::zviefn(0, unit, " New LU file is", err);
    if (kTrace.failed(err)) return;
    services::closeWrittenOutput(unit, err);
    if (kTrace.failed(err)) return;
    blocks::pqlg1()(blocks::lg1::kNewLuOpen) = 0;
}

Pqsim::Next Pqsim::factorise(ErrMsg& err) { return a_->use48 ? factoriseMa48(err) : factoriseMa28(err); }

// ---- solve and checks (9.118) --------------------------------------------

void Pqsim::solve(ErrMsg& err)
{
    // Solves with the factors in the arrays, measures the solution and compares it with that of
    // the previous pass. Both sums are left for the next call: prevsum in the caller's record and
    // the norm in the state.
    Pqmnz& z = pqmnz();
    tables::Hsinc1& h1 = tables::hsinc1();
    tables::Hsinc5& h5 = tables::hsinc5();
    blocks::Pqpf1& pf = blocks::pqpf1();
    const std::int32_t n = h1.totrow;
    const std::int32_t kmstsl = pf(6);
    const auto t0 = Clock::now();
    // For the first pass of calculations 2 and 3 the solution is already in CUMCOL: calculation 1
    // solved for it, and run copied it there from MSTSOL. Only the checks below remain to be done.
    const bool laterFirstPass = a_->pass == 1 && (kmstsl == 2 || kmstsl == 3);
    if (debug(kDebugPrintRhs)) {
        if (!kTrace.print("DEBG(206). CUMCOL (RHS entries) going to PQS3C follow", err)) return;
        for (std::int32_t i = 1; i <= n; ++i) {
            services::zvtog("t", 0, " %i %r", R"(\x)", R"(\x)", " ", " ", " ", i, 0, h5.cumcol(i, 1), 0.0f, err);
            if (kTrace.failed(err)) return;
        }
    }
    if (!laterFirstPass) {
        // For MA28 the number of entries is the length of the kept copy, 0 when there is none; for
        // MA48 it is the size of the matrix sent to it. The place is also kept in the pass record.
        FactorPlace f{a_->use48, a_->transpose && a_->use48, a_->scaleq, lhscst_, lhsrst_,
                      a_->use48 ? lhsnz_ : z.mmnz1 + 1 - lhscst_, a_->pass, &cntl_, &icntl_, &info_};
        last.place = f;
        last.lunz = a_->use48 ? info_(4) : ma28blocks().idisp[1];
        solveWithFactors(f, err);
        if (kTrace.failed(err)) return;
    }
    last.solveSeconds += since(t0);
    // Added up in double precision, since many small terms would be lost in single precision, and
    // rounded once at the end.
    double sum = 0.0, squares = 0.0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const double x = h5.cumcol(i, 1);
        sum += std::fabs(x);
        squares += x * x;
    }
    const auto s = static_cast<float>(sum);
    const auto norm = static_cast<float>(std::sqrt(squares));
    if (a_->pass > 1) {
        // A Newton correction is expected to be much smaller than the Euler step before it, so its
        // size is only reported and not tested for variation.
        if (a_->newtan == 'n') {
            services::zvto2i(R"(\n [After Newton correction number %i after %i Euler steps.])", R"(\x)", a_->newtcount,
                             pf(3), err);
            if (kTrace.failed(err)) return;
            services::zvto2r(R"( Sum of absolute values of endogenous variables for Newton correction is %r.)",
                             R"(\n The norm of this Newton correction vector is %r.\n)", " ", " ", s, norm, err);
            if (kTrace.failed(err)) return;
        } else if (variationWarningDue(s, a_->prevsum)) {
            bool quiet = false;
            if (blocks::cplog1().keepIntermediate != 0) {
                // A step of another length than the last, or one across a
                // state change, may well move the solution by more.
                const double previous = blocks::cpdbl3().previousStep, current = blocks::cpdbl2().stepLength;
                // Steps count as different when they are more than 0.01 percent apart. With a
                // previous step of 0.1 and a current one of 0.05 the warning is withheld, because
                // the solution may change with the step; with equal steps only a state change
                // withholds it.
                quiet = previous > 1.0001 * current || 0.9999 * current > previous ||
                        blocks::cplog9().stateChangedSolve != 0;
            }
            if (!quiet) {
                services::zvto(R"(\n \%\%WARNING. Variation in endogenous values between this\n   and the previous pass may indicate nonconvergence of the solutions.)",
                               err);
                if (kTrace.failed(err)) return;
                services::zvtog("t", 0, R"( Sum of absolute values of the endogenous variables on pass %i is %r)",
                                R"(\n  while this sum was %r on the previous pass.)", R"(\x)", " ", " ", " ", a_->pass, 0,
                                s, a_->prevsum, err);
                if (kTrace.failed(err)) return;
                manref::manreftt("zkd3.12.6.2", "[See section 12.6.2 of ZKD-3 for more information.]", err);
                if (kTrace.failed(err)) return;
                services::zvwrnAdd();
                // Only noted here. run puts the warning into err at the very end, as an earlier
                // entry would mix with the tests of the steps still to come.
                warning_ = true;
            }
        }
    }
    a_->prevsum = s;
    prevnm = norm;
    // After the first pass the right-hand-side input is built once more and handed on, still with
    // the position saved at the start of the call.
    if (a_->pass == 1) {
        passShocksAgain(rhsInput(), err);
        if (err.isError()) kTrace.trace();
    }
}

// ---- end of the call (step 21) -------------------------------------------

void Pqsim::endOfCall(ErrMsg& err)
{
    // Gives up the shared arrays and decides what becomes of the pivot work file: after the last
    // pass it is deleted, unless a later solve may still read it.
    blocks::Pqpf1& pf = blocks::pqpf1();
    // The arrays that run allocated for this call are reduced to one entry. The mark is cleared
    // first, so this is done once for each allocation.
    if (sharedOut_) {
        sharedOut_ = false;
        tables::all_sim1(1, err);
        if (!err.isError()) tables::allsrw(1, err);
        if (!err.isError() && a_->scaleq) tables::all_scal(1, err);
        if (!err.isError()) sets::pqarsimwk(tables::hsinc1().totcol, err);
        if (kTrace.failed(err)) return;
    }
    // Last in every respect: last calculation, last pass and last subinterval. Earlier than that
    // the pivots are still needed by the next pass.
    const bool lastPass = pf(6) >= pf(7) && a_->pass >= a_->npass && pf(1) >= pf(2);
    if (!lastPass || pf(14) == 0 || blocks::pqlg1()(25) == 0) return;
    // Under debug switch 161 an extra pass follows the last one and reads
    // the pivot work file as every pass does: the file stays for it (the
    // end of the run closes it when no such pass comes).
    if (debug(kDebugExtraPass) && a_->pass == a_->npass) return;
    const int unit = blocks::pqun1()(25);
    // When intermediate results are kept, further steps follow and can reuse the pivots, so the
    // file is only rewound.
    if (blocks::cplog1().keepIntermediate != 0) {
        services::zvrew(unit, err);
        if (err.isError()) kTrace.trace();
        return;
    }
    // With automatic accuracy a subinterval may be redone from the first-pass factors on this
    // file, so it has to outlast the last pass.
    if (a_->automaticAccuracy) return;
    services::clfile(unit, debug(kDebugKeepWorkFiles) ? "keep" : "delete", err);
    if (kTrace.failed(err)) return;
    blocks::pqlg1()(25) = 0;
}

// ---- the pass ------------------------------------------------------------

void Pqsim::run(PqsimArgs& a, ErrMsg& err)
{
    // The debug-54 copy of the left-hand side serves only this call.
    struct CopyOfLhsGoes {
        // As a destructor this runs at every return of run, including those after an error,
        // without each of them having to remember it.
        ~CopyOfLhsGoes()
        {
            ErrMsg ignored;
            dropCopyOfLhs(ignored);
        }
    } copyOfLhsGoes;
    // The caller's record is used by all the steps through this pointer and is written to as well.
    // It has to exist until run returns, and is set anew on each call.
    a_ = &a;
    {
        const blocks::Pqpf1& pf = blocks::pqpf1();
        // Copied once, before any step can change the settings; rhsInput uses these copies.
        passPosition_.step = pf(3);
        passPosition_.pass = a.pass;
        passPosition_.steps = pf(5);
        passPosition_.subinterval = pf(1);
        passPosition_.subintervals = pf(2);
        passPosition_.calculations = pf(7);
        passPosition_.calculationSteps = tables::hsinc5().mstsl;
        passPosition_.calculation = pf(6);
        passAccuracy_ = {a.automaticAccuracy, a.fracdone, a.sublen};
    }
    // The record and the marks of one call are cleared, while pivath, lhsath and the pivot counts
    // are left alone, since the reuse of pivots depends on what earlier passes stored there.
    last = PassRecord{};
    warning_ = false;
    prepared_ = false;
    sharedOut_ = false;
    settings(err);
    if (err.isError()) return;
    blocks::Pqpf1& pf = blocks::pqpf1();
    if (debug(kDebugTimeLuAlternatives)) {
        // Timing the decompositions: CPU times on, no growth, compression
        // or reuse that would make them differ.
        if (a.transpose) return kTrace.fail("E-LUDecomposeTranspose must not be true when DEBG(177) is set", err);
        pf(11) = 1;
        services::pqdebg()(kDebugNoGrowth) = 1;
        services::zvbas1().compressma48a = "no ";
        pf(14) = 0;
    }
    tables::Hsinc1& h1 = tables::hsinc1();
    tables::Hsinc5& h5 = tables::hsinc5();
    if (a.newtan == 'n') ++a.newtcount;
    else a.newtcount = 0;
    // One round is one attempt. It ends with break when factors are ready, with continue after an
    // enlargement, and with return on an error or when the solution needed no factors.
    for (;;) {
        // Restart point: the whole attempt, after an enlargement.
        blocks::orsng()(1) = 0;
        blocks::Nwnz& nw = blocks::nwnz();
        // The mark was set by the enlargement that caused this round. It is read and cleared here,
        // so it describes exactly one restart.
        firstAttempt_ = nw(4) == 0;
        nw(4) = 0;
        reuseFailed_ = false;
        pivotsRead_ = false;
        lhscst_ = lhsrst_ = 1;
        // The arrays may be allocated only once in a call, hence the test of sharedOut_: after a
        // restart they are still there and must not be allocated a second time.
        if (h1.pgdsim && blocks::pqmemwf().nzshm != 0 && !sharedOut_) {
            // Memory sharing: the solve arrays exist only during the call.
            tables::all_sim1(h5.mmnrow, err);
            if (!err.isError()) tables::allsrw(5 * h5.mmnrow, err);
            if (!err.isError() && a.scaleq) tables::all_scal(h5.mmnrow, err);
            if (!err.isError()) sets::pqwdsimwk(h1.totcol, true, err);
            if (kTrace.failed(err)) return;
            sharedOut_ = true;
        }
        solverControls();
        pivotMarks(err);
        if (err.isError()) return;
        const std::int32_t kmstsl = pf(6);
        // Has to come before the right-hand sides and the matrix are prepared, because the LU file
        // may change the setting for scaling.
        if (a.pass == 1 && kmstsl == 1 && pf(1) <= 1 && blocks::pqlg1()(16) != 0) {
            luCompatibility(err);
            if (err.isError()) return;
        }
        // These passes need neither matrix nor factors: their right-hand sides were solved along
        // with those of calculation 1. CUMCOL is filled from the layer of this calculation, and
        // the call ends inside this branch.
        if (a.pass == 1 && (kmstsl == 2 || kmstsl == 3)) {
            // The first-pass solutions of this calculation were found with
            // the factors of calculation 1.
            const std::int32_t cols = h5.nsubto + 1;
            if (!h5.mstsol.allocated() || h5.dim1Mstsol < h1.totrow)
                return kTrace.internal("E-MSTSOL not allocated for the calculations", err);
            for (std::int32_t j = 1; j <= cols; ++j)
                for (std::int32_t i = 1; i <= h1.totrow; ++i) h5.cumcol(i, j) = h5.mstsol(i, j, kmstsl);
            solve(err);
            if (err.isError()) return;
            endOfCall(err);
            if (!err.isError() && warning_) err.set("W-Variation in solutions between passes");
            return;
        }
        if (a.pass == 1 && kmstsl == 1 && pf(1) <= 1) {
            // The order of the system must not exceed MBNCOL. It is tested once, at the start,
            // since later passes have the same order.
            services::incpar(h1.totrow, h5.mbncol, "MBNCOL", err);
            if (kTrace.checkFailed(err)) return;
        }
        if (!condensedTables(err)) return;
        equationsFile(err);
        if (err.isError()) return;
        passMessage(err);
        if (err.isError()) return;
        if (!arraysReady(h1.totrow))
            return kTrace.internal("E-Simulation arrays not allocated for TOTROW", err);
        if (a.ewkrhs && a.redosub && a.pass == 1 && kmstsl == 1) {
            // The shocked-column coefficients of the subinterval's first pass
            // fill all three arrays.
            Pqmnz& z = pqmnz();
            if (a.strhnz < 0 || a.strhnz > z.minmmnz) return kTrace.fail("E-STRHNZ exceeds MMNZ", err);
            if (h5.colptr.size() < h1.totcol + 1)
                return kTrace.internal("E-Simulation arrays not allocated for TOTCOL", err);
            const int ewk = blocks::pqun1()(13);
            // The coefficients from the file take the place of whatever the arrays held. This
            // loses nothing, because a redone subinterval reads its factors back into them further
            // down.
            if (!rewindNz(ewk, kTrace, err) || !fillNz(ewk, a.strhnz, 1, 1, kTrace, err)) return;
            const auto len = static_cast<std::size_t>(a.strhnz);
            auxfiles::mc20a<float>(h1.totcol, a.strhnz, {z.eqcoef.data(), len}, {z.eqrow.data(), len},
                                   whole(h5.colptr), {z.eqcol.data(), len}, 0);
            // Closes the table of starts as columnOrder does, but for all TOTCOL columns, the
            // shocked ones included; that is why the length of COLPTR was tested for this number.
            h5.colptr(h1.totcol + 1) = a.strhnz + 1;
        }
        if (debug(kDebugPauseBeforeCalls) && !debugPause(kTrace, "About to call PQSIM1. C/R to continue", err)) return;
        // Uses the coefficients now in the arrays, so nothing may overwrite them between the
        // loading above and this call.
        formRhs(err);
        if (err.isError()) return;
        const bool runFirstPass = a.pass == 1 && kmstsl == 1 && pf(1) <= 1;
        const bool luInUse = runFirstPass && blocks::pqlg1()(16) != 0;
        if (runFirstPass) usedlu = false;
        // A redone subinterval takes its first-pass factors from the pivot
        // work file.
        const bool fromPwk = a.pass == 1 && kmstsl == 1 && a.redosub && !luInUse;
        if (fromPwk) {
            pwk::FactorsRead r;
            // The copy of the matrix is wanted only for MA28 with refinement or with the check of
            // the equations, the same condition as in prepareLhs.
            const bool copy = !a.use48 && (pf(15) != 0 || pf(16) != 0);
            if (!pwk::readFirstPassFactors(blocks::pqun1()(25), a.use48, h1.totrow, a.scaleq, copy, r, kTrace, err))
                return;
            if (a.use48) {
                lhscst_ = lhsrst_ = 1;
                // KEEP holds the position behind the last entry at this place, so a value of 501
                // stands for 500 entries.
                lhsnz_ = h5.ikeep1(6 * h1.totrow + 2) - 1;
                info_(4) = r.factorCount;
            } else {
                ma28blocks().idisp = {r.idisp1, r.factorCount};
                lhscst_ = copy ? r.lhscst : pqmnz().mmnz1 + 1;
                lhsrst_ = copy ? r.lhsrst : pqmnz().mmnz + 1;
                lhsnz_ = lhnzor_ = r.copyLength;
            }
            // The pass goes on from the first pass's pivots and left-hand
            // side, as the first try's second pass did: the entry count kept
            // for the reuse is theirs, not that of the last pass's matrix.
            pivath = std::string(pwk::kPiv1);
            lhsath = std::string(pwk::kLh1);
            if (a.use48) lhsnzpivot = a.lhsnzpiv1;
            break;
        }
        // With factors from a file the matrix is formed only when refinement or the check of the
        // equations needs it for the residuals; otherwise the work is saved.
        const bool formLhs = !luInUse || pf(15) != 0 || pf(16) != 0;
        if (formLhs) {
            prepareLhs(err);
            if (err.isError()) return;
            if (debug(kDebugTimeLuAlternatives)) return testLuAlternatives(err);
        } else {
            // Starts for the case without a matrix, in the same meaning as prepareLhs gives them:
            // 1 for MA48, and one past the end for MA28, so that no copy is counted.
            lhscst_ = a.use48 ? 1 : pqmnz().mmnz1 + 1;
            lhsrst_ = a.use48 ? 1 : pqmnz().mmnz + 1;
        }
        if (a.automaticAccuracy && blocks::cplog4().automaticAccuracy != 0) {
            services::zvtog("t", 0, R"( [Completed %r percent of the whole sim. Subint %i will do %r.])", R"(\x)", R"(\x)",
                            " ", " ", " ", pf(1), 0, static_cast<float>(100.0 * a.fracdone),
                            static_cast<float>(100.0 * a.sublen), err);
            if (kTrace.failed(err)) return;
        }
        if (pqmnz().numnwalnz > 0) {
            services::zvto1(R"( [Have been %i extra reallocations of MMNZ,MMNZ1. This may be\n   slowing down this sim considerably. A suitable\n   "start with MMNZ = <value> ;" statement\n    may speed things up.])",
                            " ", pqmnz().numnwalnz, err);
            if (kTrace.failed(err)) return;
            manref::manreftt("zkd3.13.3", "[See section 13.3 of ZKD-3.]", err);
            if (kTrace.failed(err)) return;
        }
        Next next = Next::Factorise;
        if (luInUse) {
            // Restart here means that the arrays were enlarged for the factors; the next round
            // opens the way for reading them from the start.
            next = luTake(err);
            if (next == Next::Stop) return;
            if (next == Next::Restart) continue;
            break;
        }
        // Restart point: the factorisation, after a failed reuse or with the
        // modified equations of a singular matrix.
        for (int tries = 0; next == Next::Factorise; ++tries) {
            // At most four factorisations are made, for tries 0 to 3. A failed reuse and one
            // modification of the equations need three at the most, so a higher number shows that
            // the marks which should end the repetition are not working.
            if (tries > 3) return kTrace.internal("E-Factorisation repeated too often", err);
            next = factorise(err);
        }
        if (next == Next::Stop) return;
        if (next == Next::Restart) continue;
        break;
    }
    // Recorded only now, because a fallback or a modification may have changed the number of
    // entries since the matrix was prepared.
    last.lhsnz = lhsnz_;
    // A new LU file is written only at the first pass of the first calculation, and before the
    // solve, so a failure in the solve does not cost the finished decomposition.
    if (a.pass == 1 && pf(6) == 1 && pf(1) <= 1 && blocks::pqlg1()(blocks::lg1::kNewLuOpen) != 0) {
        luSave(err);
        if (err.isError()) return;
    }
    solve(err);
    if (err.isError()) return;
    endOfCall(err);
    if (err.isError()) return;
    // Set last, after the arrays and files have been dealt with, so that the steps before it see
    // only real errors in err.
    if (warning_) err.set("W-Variation in solutions between passes");
}

}  // namespace linear
