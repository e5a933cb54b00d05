/*
 * Takes the equations of a pass from collected nonzeros to a solved system. pqeqb checks the
 * counts, then works in a fixed order: levels information, nonzeros back into memory, Equations
 * file or column sort, error terms, solve. The helpers share the nonzero arrays of pqmnz and the
 * run tables hsinc1 and hsinc5, so a later stage sees what an earlier one left there. Some methods
 * go straight to the solver, and some runs stop before it. Errors travel in err, which is tested
 * after each stage.
 */
#include "linear/organise.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "auxfiles/colsort.hpp"
#include "auxfiles/eqfile.hpp"
#include "auxfiles/setheaders.hpp"
#include "auxfiles/varinfo.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/e2wk.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/nwnz.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqnzbg.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "harray/typedio.hpp"
#include "linear/memnz.hpp"
#include "linear/newtonerror.hpp"
#include "linear/pqmnz.hpp"
#include "linear/pqsim.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "sets/memsharing.hpp"
#include "tables/runtables.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQEQB"};

// The levels information of every variable, to the Solution file when the
// run simulates, and of the condensed variables to the Equations file.
void levelsInformation(const PqeqbInput& in, ErrMsg& err)
{
    const tables::Hsinc1& h = tables::hsinc1();
    std::vector<std::int32_t> all, condensed;
    // all is sized here and filled by index, while condensed grows by push_back; both hold
    // variable numbers that count from 1.
    if (!services::tryAllocate(all, h.numvc, 0)) return kTrace.noMemory(err);
    for (std::int32_t v = 1; v <= h.numvc; ++v) {
        all[static_cast<std::size_t>(v - 1)] = v;
        if (h.vcstat(v) == 'c') condensed.push_back(v);
    }
    // This leaves before either file is written, so neither the Solution file nor the Equations
    // file gets levels strings from here when the three conditions hold together.
    if (in.complementarityMap && blocks::cplog1().word1 != 0 && in.mainSwitch) return;
    std::vector<std::string> strings;
    std::int32_t length = 0;
    if (h.pgdsim) {
        auxfiles::vcleStrings(all, strings, length, err);
        if (kTrace.failed(err)) return;
        harray::putcv(blocks::pqun1()(12), "VCLE", strings, 80, 1, h.numvc, length, auxfiles::kVcleLongName, err);
        if (kTrace.failed(err)) return;
    }
    if (in.svef) {
        // strings and length are used again: the second call replaces the results for all
        // variables with those for the condensed ones, which is why the count passed on is numcvc
        // and not numvc.
        auxfiles::vcleStrings(condensed, strings, length, err);
        if (kTrace.failed(err)) return;
        harray::putcv(blocks::pqun1()(1), "VCLE", strings, 80, 1, h.numcvc, length, auxfiles::kVcleLongName, err);
        if (kTrace.failed(err)) return;
    }
}

void equationsFile(ErrMsg& err)
{
    const tables::Hsinc1& h = tables::hsinc1();
    tables::Hsinc5& sim = tables::hsinc5();
    Pqmnz& m = pqmnz();
    // The headers, set data and matrix below go to this one unit one after another, so the order
    // of the calls is the order of the records in the file.
    const int unit = blocks::pqun1()(1);
    const std::string type = services::zvbas1().programeqfilewritetype;
    auxfiles::wrsts(unit, type, false, false, err);
    if (kTrace.failed(err)) return;
    auxfiles::wrstel(unit, type, false, false, false, err);
    if (kTrace.failed(err)) return;
    auxfiles::pqwcva("c", unit, type, false, err);
    if (kTrace.failed(err)) return;
    auxfiles::pqwcei(unit, false, err);
    if (kTrace.failed(err)) return;
    auxfiles::wrssmp(unit, type, false, false, err);
    if (kTrace.failed(err)) return;
    std::vector<std::int32_t> rowWork;
    if (!services::tryAllocate(rowWork, static_cast<std::int64_t>(sim.mmnrow) + 1, 0)) return kTrace.noMemory(err);
    auto& cvcnam = const_cast<services::FArray<std::string>&>(h.cvcnam);
    auto& cvcncp = const_cast<services::FArray<std::int32_t>&>(h.cvcncp);
    const auxfiles::CondensedVariables variables{h.numcvc, whole(cvcnam), whole(cvcncp)};
    auxfiles::EquationsMatrix matrix;
    matrix.rows = h.totrow;
    matrix.columns = h.totcol;
    matrix.nonzeros = m.eqnz;
    // The three views span the full allocated arrays, which have separate sizes; matrix.nonzeros
    // says how many leading entries are in use.
    matrix.value = {m.eqcoef.data(), static_cast<std::size_t>(m.mmnz1)};
    matrix.row = {m.eqrow.data(), static_cast<std::size_t>(m.mmnz)};
    matrix.column = {m.eqcol.data(), static_cast<std::size_t>(m.mmnz2)};
    matrix.rowWork = rowWork;
    matrix.columnPointers = whole(sim.colptr);
    const auxfiles::ModelIdentity identity{h.model, h.vers, h.modid};
    std::int32_t written = 0;
    auxfiles::pqoreq(unit, variables, matrix, identity, written, err);
    if (kTrace.failed(err)) return;
    std::vector<std::string> types;
    // wrvctp takes strings, so the type letter of each condensed variable becomes a string of one
    // character.
    for (std::int32_t v = 1; v <= h.numcvc; ++v) types.emplace_back(1, h.cvctp(v));
    auxfiles::wrvctp(unit, type, 'c', h.numcvc, types, err);
    if (kTrace.failed(err)) return;
}

// The one-pass solve with the organiser's input; its in/out values go back.
void solvePass(PqeqbInput& in, bool direct, ErrMsg& err)
{
    // Copies the input field by field into the solver's own argument block. A field added to
    // PqeqbInput for the solver has to be added here as well, and below the call if the solver
    // changes it.
    PqsimArgs a;
    a.caller = in.caller;
    a.fmrhsc = direct;
    a.use48 = in.use48;
    a.scaleq = in.scaleq;
    a.redosub = in.redosub;
    a.transpose = in.transpose;
    a.newtan = in.newtan;
    a.pass = in.pass;
    a.npass = in.npass;
    a.newtcount = in.newtcount;
    a.subtry = in.subtry;
    a.automaticAccuracy = in.automaticAccuracy;
    a.fracdone = in.fracdone;
    a.sublen = in.sublen;
    a.ewkrhs = in.ewkrhs;
    a.strhnz = in.strhnz;
    a.lhsnzpiv1 = in.lhsnzpiv1;
    a.prevsum = in.prevsum;
    a.keepAdding = in.keepAdding;
    a.modify = in.modify;
    a.likeServ1 = in.likeServ1;
    a.likeServ2 = in.likeServ2;
    a.shlst = in.shlst;
    a.tshock = in.tshock;
    pqsim(a, err);
    // These values are copied back even when pqsim has failed, so the caller must look at err
    // before relying on them.
    in.scaleq = a.scaleq;
    in.npass = a.npass;
    in.newtcount = a.newtcount;
    in.automaticAccuracy = a.automaticAccuracy;
    in.lhsnzpiv1 = a.lhsnzpiv1;
    in.prevsum = a.prevsum;
}

}  // namespace

void pqeqb(PqeqbInput& in, ErrMsg& err)
{
    tables::Hsinc1& h = tables::hsinc1();
    Pqmnz& m = pqmnz();
    auxfiles::pqtzz1(m.mmnz1, m.mmnz, err);
    if (kTrace.failed(err)) return;
    h.scshm = false;
    services::zvseha("off", err);
    if (kTrace.failed(err)) return;
    // Status 'c' counts towards both totals and 'b' just towards the second. Statuses c, b, b and
    // one other letter give 1 and 3, which must equal numcvc and numbvc; a mismatch stops the pass
    // before these sizes are used for the files.
    std::int32_t condensed = 0, withResults = 0;
    for (std::int32_t v = 1; v <= h.numvc; ++v) {
        const char s = h.vcstat(v);
        if (s == 'c') ++condensed;
        if (s == 'c' || s == 'b') ++withResults;
    }
    if (condensed != h.numcvc || withResults != h.numbvc) return kTrace.internal("E-NUMCVC/NUMBVC problem", err);

    const bool direct = h.fmrhsc != 0;
    // These runs skip all the stages below, including the return of nonzeros from the work file,
    // the sort and the error-term report.
    if (services::trimmedView(h.method) == "path" || h.docbc == 0) {
        solvePass(in, direct, err);
        if (err.isError()) kTrace.trace();
        return;
    }
    const float started = services::zvcpu();
    const bool shared = blocks::pqmemwf().nzshm != 0;
    // With shared nonzeros, saving the Equations file is accepted just for a run that does not
    // simulate; both together end as an internal error.
    if (shared && in.svef) {
        if (h.pgdsim) return kTrace.internal("E-NZSHM,SVEF,PGDSIM problem", err);
        sets::pqwdsimwk(h.totcol, false, err);
        if (kTrace.failed(err)) return;
    }
    // Levels information and the Equations file belong to the first attempt, so a repeated pass or
    // subinterval does not write them again.
    const bool firstAttempt = in.pass == 1 && in.subtry == 1 && blocks::nwnz()(3) == 1 && blocks::cplog2().word1 == 0;
    if (firstAttempt) {
        levelsInformation(in, err);
        // levelsInformation has already put its failure through kTrace, so only the state of err
        // is tested; equationsFile is handled the same way.
        if (err.isError()) return;
    }

    const blocks::E2wk& e2k = blocks::e2wk();
    if (e2k.wanted != 0) {
        PqcmnzInput c;
        c.pgdsim = h.pgdsim;
        c.mema = in.automaticAccuracy;
        c.svef = in.svef;
        c.memb = blocks::pqpf1()(2);
        c.use48 = in.use48;
        c.cpu = blocks::pqpf1()(11) != 0;
        c.totrow = h.totrow;
        // The nonzero arrays may be allocated again in this call. The sizes and data pointers of m
        // used further down must therefore be read after it, not before.
        pqcmnz(c, e2k, err);
        if (kTrace.failed(err)) return;
    }
    if (shared) {
        blocks::Pqnzbg& big = blocks::pqnzbg();
        // Keeps the largest sizes seen so far: an earlier 500 stays when this pass has 400.
        big(1) = std::max(big(1), m.mmnz);
        big(2) = std::max(big(2), m.mmnz1);
        big(3) = std::max(big(3), m.mmnz2);
    }

    if (in.svef && firstAttempt) {
        equationsFile(err);
        if (err.isError()) return;
        // Written in full: the end of the run keeps it.
        blocks::pqlg1()(blocks::lg1::kEquationsComplete) = 1;
    } else if (!direct) {
        tables::Hsinc5& sim = tables::hsinc5();
        auxfiles::mc20a<float>(h.totcol, m.eqnz, {m.eqcoef.data(), static_cast<std::size_t>(m.eqnz)},
                               {m.eqrow.data(), static_cast<std::size_t>(m.eqnz)}, whole(sim.colptr),
                               {m.eqcol.data(), static_cast<std::size_t>(m.eqnz)}, 0);
        // The extra entry closes the last column, so column j runs from colptr(j) to colptr(j + 1)
        // - 1. With 2 columns, 5 nonzeros and colptr(2) = 3, colptr(3) becomes 6 and column 2
        // holds entries 3 to 5.
        sim.colptr(h.totcol + 1) = m.eqnz + 1;
    }
    if (blocks::pqpf1()(11) != 0 && !direct) {
        services::zvtog("t", 0, R"([CPU for organising equations is %r seconds.])", R"(\x)", R"(\x)", " ", " ", " ",
                        0, 0, services::zvcpu() - started, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    if (in.delnewt || (in.newtonMethod && !h.pgdsim)) {
        tables::Hsinc5& sim = tables::hsinc5();
        PqreleArgs r;
        r.step = blocks::pqpf1()(3);
        r.subint = blocks::pqpf1()(1);
        r.newtonPass = in.newtan == 'n' ? "n" : " ";
        r.numcvc = h.numcvc;
        r.cvcnam = whole(h.cvcnam);
        r.cvcncp = whole(h.cvcncp);
        r.newterr = whole(sim.newterr);
        r.totrow = h.totrow;
        pqrele(r, err);
        if (kTrace.failed(err)) return;
    }
    // The error terms are printed before this test, so a run that does not go on to solve can
    // still report them.
    if (!h.pgdsim || blocks::newtrptlog()(5) != 0 || blocks::pqpf1()(13) != 0) return;
    solvePass(in, direct, err);
    if (err.isError()) kTrace.trace();
}

}  // namespace linear
