/*
 * Fills the stores reached through tables::hsinc1, hsinc5 and hscomp from named headers on one
 * unit, taking nearly every count from the statement head. A small reader object wraps the Header
 * Array calls and returns false on failure, so a chain of reads joined by || stops at the first
 * one that fails. Counts and set numbers that later steps turn into positions are checked against
 * the head first. The start positions of argument lists are computed here from the counts. Both
 * entry points switch the header echo off before reading and put the earlier setting back as their
 * last step.
 */
#include "auxfiles/modeltables.hpp"

#include <span>
#include <vector>

#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/runcontrol.hpp"
#include "sets/setexpr.hpp"
#include "tables/runtables.hpp"
#include "tables/setexpstore.hpp"

namespace auxfiles {

using namespace services::switches;

using services::FArray;
using services::RoutineTrace;

namespace {

// One Header Array array a call, into a table whose declared size is its
// allocated size.  The reader refuses a missing header, another data type,
// another count or another string length.
class TableReader {
public:
    // The error object is held by reference, so a failure seen by the reader is the caller's
    // failure too; the reader must not outlive it.
    TableReader(int unit, RoutineTrace trace, ErrMsg& err) : unit_(unit), trace_(trace), err_(err) {}

    // The table's full size goes in as the declared size and n as the count required, so a table
    // may be larger than what the header holds.
    [[nodiscard]] bool strings(std::string_view header, FArray<std::string>& table, std::int32_t n, std::int32_t length)
    {
        const auto declared = static_cast<std::size_t>(table.size());
        harray::getcvc(unit_, header, std::span<std::string>(table.data(), declared), length, 1, n, length, name_,
                       err_);
        return !trace_.failed(err_);
    }
    // Strings of the given length (1 unless said) as they stand on the file.
    [[nodiscard]] bool raw(std::string_view header, std::vector<std::string>& out, std::int32_t n, std::int32_t length = 1)
    {
        // The vector gets its n entries before the read, because the reader fills existing
        // strings; a negative n is sized as 0.
        if (!tryResize(out, n, length)) return false;
        harray::getcvc(unit_, header, out, length, 1, n, length, name_, err_);
        return !trace_.failed(err_);
    }
    [[nodiscard]] bool letters(std::string_view header, FArray<char>& table, std::int32_t n)
    {
        // The file holds strings of one character while the table holds plain characters, so the
        // values pass through a temporary vector. The copy relies on the table having at least n
        // entries.
        std::vector<std::string> one;
        if (!raw(header, one, n)) return false;
        for (std::int32_t k = 1; k <= n; ++k) table(k) = one[static_cast<std::size_t>(k - 1)][0];
        return true;
    }
    [[nodiscard]] bool ints(std::string_view header, FArray<std::int32_t>& table, std::int32_t rows, std::int32_t cols = 1)
    {
        // The table's own extents are the declared sizes and may exceed the rows and columns
        // wanted from the file.
        const auto declRows = static_cast<std::int32_t>(table.extent(1));
        const auto declCols = static_cast<std::int32_t>(table.extent(2));
        harray::getimc(unit_, header, std::span<std::int32_t>(table.data(), static_cast<std::size_t>(table.size())),
                       declRows, declCols, rows, cols, name_, err_);
        return !trace_.failed(err_);
    }
    [[nodiscard]] bool one(std::string_view header, std::int32_t& value)
    {
        // The number is read into a local array first, so value keeps its old content when the
        // read fails.
        std::array<std::int32_t, 1> v{0};
        harray::getimc(unit_, header, v, 1, 1, 1, 1, name_, err_);
        if (trace_.failed(err_)) return false;
        value = v[0];
        return true;
    }

private:
    [[nodiscard]] bool tryResize(std::vector<std::string>& out, std::int32_t n, std::int32_t length)
    {
        // Each string starts as length blanks, which gives the reader room for a whole element.
        if (services::tryAllocate(out, std::max<std::int64_t>(n, 0), std::string(static_cast<std::size_t>(length), ' ')))
            return true;
        trace_.noMemory(err_);
        return false;
    }

    int unit_;
    RoutineTrace trace_;
    ErrMsg& err_;
    // Handed to each read to receive the header's long name; no method here looks at it
    // afterwards.
    std::string name_ = services::blanks(70);
};

// First argument of each object in its argument pool, from the argument
// counts; the counts must each be 0..7 and add up to the pool's used length.
[[nodiscard]] bool argumentStarts(const FArray<std::int32_t>& counts, std::int32_t n, std::int32_t poolUsed,
                    FArray<std::int32_t>& starts, RoutineTrace trace, ErrMsg& err)
{
    // The sum is kept in 64 bits because up to 7 arguments for each of n objects could pass the
    // range of a 32-bit integer.
    std::int64_t sum = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (counts(i) < 0 || counts(i) > 7) {
            trace.internal("E-Argument count outside 0 to 7 on the Auxiliary Table file", err);
            return false;
        }
        sum += counts(i);
    }
    if (sum != poolUsed) {
        trace.internal("E-Argument counts do not add up on the Auxiliary Table file", err);
        return false;
    }
    // Counts 2, 0, 3 with a pool of 5 give starts 1, 3, 3: an object without arguments shares its
    // start with the next one, so the count must be looked at before the start is used. With n = 0
    // nothing is stored and the pool must be empty.
    if (n >= 1) starts(1) = 1;
    for (std::int32_t i = 1; i < n; ++i) starts(i + 1) = starts(i) + counts(i);
    return true;
}

// Checks that each used pool entry is a set number from 1 to numst, so that it can index the set
// tables. An empty pool passes; with numst = 0 a single entry is enough to fail.
[[nodiscard]] bool setNumbers(const FArray<std::int32_t>& pool, std::int32_t used, std::int32_t numst, RoutineTrace trace,
                ErrMsg& err)
{
    for (std::int32_t k = 1; k <= used; ++k)
        if (pool(k) < 1 || pool(k) > numst) {
            trace.internal("E-Argument set number outside the sets on the Auxiliary Table file", err);
            return false;
        }
    return true;
}

// Header echo off while the tables are read; restored on success only.
[[nodiscard]] bool echoOff(std::string& saved, RoutineTrace trace, ErrMsg& err)
{
    // The current setting has to be fetched before the echo is switched off, or there would be
    // nothing to go back to. If fetching fails, the echo is left as it was.
    services::zveha(saved, err);
    if (!err.isError()) services::zvseha("off", err);
    return !trace.failed(err);
}

}  // namespace

// Most fields are copied under the same name; the pool sizes change theirs, such as csrigCount to
// csrigPool and cvcstnSize to dcvcsn. Switch 2 sets simulationPart here and also decides in pqrxt2
// whether variables and equations are read, so the two uses must stay in step.
tables::HeadCounts headCounts(const AuxStatementHead& h, bool generatedProgram)
{
    tables::HeadCounts c;
    c.numig = h.numig;
    c.numfm = h.numfm;
    c.numin = h.numin;
    c.csrigPool = h.csrigCount;
    c.numst = h.numst;
    c.numss = h.numss;
    c.numwr = h.numwr;
    c.numtr = h.numtr;
    c.files = h.numfl;
    c.numcp = h.numcp;
    c.numcs = h.numcs;
    c.ncsstn = h.ncsstn;
    c.numrd = h.numrd;
    c.csmvcTotal = h.csmvcSize;
    c.numvc = h.numvc;
    c.nvcstn = h.nvcstn;
    c.numeq = h.numeq;
    c.neqstn = h.neqstn;
    c.topeqoccinfo = h.topeqoccinfo;
    c.topvcoccinfo = h.topvcoccinfo;
    c.numcvc = h.numcvc;
    c.numbvc = h.numbvc;
    c.dcvcsn = h.cvcstnSize;
    c.dbvcsn = h.bvcstnSize;
    c.simulationPart = h.switchOn(2);
    c.pgdsim = h.switchOn(5);
    c.generatedProgram = generatedProgram;
    return c;
}

// Returns at the first failure with the earlier tables already filled, so the caller has to test
// err before using any of them. The caller argument is accepted but has no effect.
void pqrxt1(int unit, std::string_view, const AuxStatementHead& h, std::string& creation, std::int32_t& nucs,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRXT1"};
    std::string echo(5, ' ');
    if (!echoOff(echo, kTrace, err)) return;
    TableReader r(unit, kTrace, err);
    auto& m = tables::hsinc1();
    auto& t = tables::hsinc5();

    std::vector<std::string> text;
    if (!r.raw("DTXT", text, 1, 40)) return;
    creation = services::padded(text[0], 40);
    // NCSR gives one count per statement and CSRI holds the coefficient numbers of the statements
    // end to end in one pool; the checks below tie the two together.
    if (!r.strings("IGTP", t.igtp, h.numig, 2) || !r.ints("IGLN", t.iglno, h.numig) ||
        !r.ints("NCSR", t.ncsrig, h.numig) || !r.ints("CSRI", t.csrig, h.csrigCount) ||
        !r.letters("IGPS", t.igpostsim, h.numig) || !r.ints("IGTN", t.igtbn, h.numig) ||
        !r.letters("FMHR", t.fmhasras, h.numfm) || !r.strings("INNM", t.innam, h.numin, 12))
        return;

    // Read statements take their coefficients from CSRIG below: the
    // statements of type "rd" must be as many as NUMRD, each with a
    // coefficient, and the entries must add up to the head's count.
    {
        // Three statements with counts 1, 0 and 2 need a csrigCount of 3.
        std::int64_t entries = 0;
        std::int32_t reads = 0;
        for (std::int32_t i = 1; i <= h.numig; ++i) {
            if (t.ncsrig(i) < 0) return kTrace.internal("E-Negative coefficient count of a statement", err);
            entries += t.ncsrig(i);
            if (t.igtp(i) == "rd") {
                ++reads;
                // A read statement takes the first entry of its own run in the pool; with an empty
                // run it would pick up the entry of a later statement.
                if (t.ncsrig(i) < 1) return kTrace.internal("E-Read statement without a coefficient", err);
            }
        }
        if (entries != h.csrigCount) return kTrace.internal("E-Statement coefficient counts do not add up", err);
        // The loop that fills rdcsn moves on once per "rd" statement, so a larger number than
        // numrd would write past the entries meant for read statements.
        if (reads != h.numrd) return kTrace.internal("E-Read statements do not match NUMRD", err);
    }

    nucs = 0;
    if (h.numcs >= 1) {
        if (!r.strings("CSNM", m.csnam, h.numcs, 12) || !r.ints("CNIN", m.csnind, h.numcs)) return;
        if (!r.ints("CSTN", m.csstn, h.ncsstn)) return;
        // The starts in csstnp are not on the file. They come from the counts in CNIN, which must
        // first be shown to cover the pool exactly.
        if (!argumentStarts(m.csnind, h.numcs, h.ncsstn, m.csstnp, kTrace, err)) return;
        if (!setNumbers(m.csstn, h.ncsstn, h.numst, kTrace, err)) return;
        // The file has letters where the table has numbers: "y" becomes 1 and "n" becomes 0.
        // Another letter is an error and is not taken as "n".
        std::vector<std::string> owned;
        if (!r.raw("CSOW", owned, h.numcs)) return;
        for (std::int32_t i = 1; i <= h.numcs; ++i) {
            const char c = owned[static_cast<std::size_t>(i - 1)][0];
            if (c != 'y' && c != 'n') return kTrace.internal("E-Unexpected CSOW", err);
            m.csow(i) = c == 'y' ? 1 : 0;
        }
        if (!r.letters("CSSM", m.cssmch, h.numcs) || !r.letters("CSTP", m.cstp, h.numcs) ||
            !r.letters("CSAS", m.csas, h.numcs) || !r.letters("CSNU", m.csnud, h.numcs) ||
            !r.ints("CSMD", m.csmpdm, h.numcs) || !r.ints("CSMC", m.csmpcd, h.numcs) ||
            !r.letters("CSIU", m.csiufm, h.numcs) || !r.ints("CSDI", m.csdif, h.numcs) ||
            !r.strings("CSLB", m.cslb, h.numcs, 80) || !r.ints("CSRP", m.csvrp, h.numcs) ||
            !r.one("TPCR", m.tpcsvr))
            return;
        // This count comes from the file and not from the head, so it is compared with the
        // allocated size of csvrst before it sets how many letters are copied there.
        if (m.tpcsvr < 0 || m.tpcsvr > m.csvrst.size())
            return kTrace.internal("E-Range-restriction count does not fit its table", err);
        if (!r.letters("CSRT", m.csvrst, m.tpcsvr) || !r.one("NUCS", nucs) ||
            !r.letters("CSPI", m.cspostsim, h.numcs) || !r.strings("CSMT", m.csmptp, h.numcs, 2))
            return;
    }

    if (h.numst >= 1) {
        if (!r.strings("STNM", t.stnm, h.numst, 12) || !r.ints("SZUB", t.szub, h.numst) ||
            !r.ints("ELAD", t.elad, h.numst) || !r.strings("STLB", t.stlb, h.numst, 80) ||
            !r.strings("STEH", t.stelhd, h.numst, 4) || !r.ints("STEF", t.stelfn, h.numst) ||
            !r.letters("ELST", t.stelst, h.numst) || !r.letters("STTP", t.sttp, h.numst) ||
            !r.ints("STIS", t.stiscn, h.numst) || !r.ints("STIE", t.stiecn, h.numst) ||
            !r.ints("STSI", t.stisin, h.numst) || !r.ints("STEI", t.stiein, h.numst) ||
            !r.strings("STTM", t.stistm, h.numst, 6) || !r.letters("STPS", t.stpostsim, h.numst))
            return;
    }
    // Entries the set and subset statements of the Command file fill later.
    for (std::int64_t s = h.numst + 1; s <= t.stpostsim.size(); ++s) t.stpostsim(s) = '?';

    sets::pqrdsetexpinfo(h.numst, unit, err);
    if (kTrace.failed(err)) return;
    tables::pqasetexpstack(services::pqdebg()(kDebugSetExpressionStack) != 0 ? 1 : 0, err);
    if (kTrace.failed(err)) return;

    // These reads have no guard on the count, unlike the groups for sets or files, so the subset
    // headers must be on the file even when numss is 0.
    if (!r.ints("SSLS", t.ssltsn, h.numss) || !r.ints("SSBS", t.ssbgsn, h.numss) ||
        !r.ints("SSEF", t.ssenfn, h.numss) || !r.strings("SSEH", t.ssenhd, h.numss, 4) ||
        !r.letters("SSPS", t.sspostsim, h.numss))
        return;
    // The loop runs to the size of sspostsim, so ssenhd and ssenfn must be at least as long.
    // Entries past numss get neutral values: unknown mark, blank header, file number 0.
    for (std::int64_t s = h.numss + 1; s <= t.sspostsim.size(); ++s) {
        t.sspostsim(s) = '?';
        t.ssenhd(s) = services::blanks(4);
        t.ssenfn(s) = 0;
    }

    if (h.numfl >= 1) {
        std::vector<std::string> supplied;
        if (!r.raw("FLSM", supplied, h.numfl)) return;
        // Only "y" counts as supplied; any other letter gives false without an error.
        for (std::int32_t f = 1; f <= h.numfl; ++f) t.flsm(f) = supplied[static_cast<std::size_t>(f - 1)][0] == 'y';
        if (!r.strings("FLTP", t.fltyp, h.numfl, 3) || !r.letters("FLST", t.flstat, h.numfl) ||
            !r.letters("FLFM", t.flfm, h.numfl) || !r.strings("FLLN", t.fllnam, h.numfl, 20) ||
            !r.strings("FLAN", t.flanam, h.numfl, 40) || !r.strings("FLTO", t.fltoo, h.numfl, 3) ||
            !r.letters("FLSP", t.flspsp, h.numfl))
            return;
    }
    // This table has one entry more than there are files, so it is read even when numfl is 0, with
    // a count of 1.
    if (!r.letters("FLUS", t.fludst, h.numfl + 1)) return;

    if (h.numrd >= 1) {
        if (!r.ints("RDFN", m.rdfln, h.numrd) || !r.ints("RDAG", m.rdarg, h.numrd, 7) ||
            !r.letters("RDIN", m.rdinit, h.numrd) || !r.strings("RDHD", m.rdhd, h.numrd, 4) ||
            !r.strings("RDLN", m.rdlnm, h.numrd, 70))
            return;
        // Each read statement reads the first coefficient of its statement.
        std::int32_t position = 0;
        // Suppose the statement types are "rd", another type, "rd", the counts are 1, 2, 1 and the
        // pool is 4, 7, 8, 5. The position is 0 at the first statement and 3 at the third, so
        // rdcsn becomes 4, 5. The position has to advance over statements of other types too.
        std::int32_t read = 0;
        for (std::int32_t i = 1; i <= h.numig; ++i) {
            if (t.igtp(i) == "rd") m.rdcsn(++read) = t.csrig(position + 1);
            position += t.ncsrig(i);
        }
    }
    if (h.numtr >= 1) {
        if (!r.ints("TRF1", t.trfln1, h.numtr) || !r.ints("TRF2", t.trfln2, h.numtr) ||
            !r.strings("TRHD", t.trhd, h.numtr, 4) || !r.letters("TRIH", t.trifheaderexists, h.numtr))
            return;
    }
    if (h.numwr >= 1) {
        if (!r.ints("WRFN", t.wrfln, h.numwr) || !r.strings("WRHD", t.wrhd, h.numwr, 4) ||
            !r.letters("WRVL", t.wrvltp, h.numwr))
            return;
    }
    // The setting was saved in a field of five characters, so its trailing blanks are cut before
    // it is handed back.
    services::zvseha(services::trimmedView(echo), err);
    if (kTrace.failed(err)) return;
}

// Without switch 2 only the complementarity tables are read; the variable and equation tables are
// then left as they are.
void pqrxt2(int unit, std::string_view, const AuxStatementHead& h, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRXT2"};
    std::string echo(5, ' ');
    if (!echoOff(echo, kTrace, err)) return;
    TableReader r(unit, kTrace, err);
    auto& m = tables::hsinc1();
    auto& c = tables::hscomp();
    const bool simulationPart = h.switchOn(2);
    if (simulationPart && h.numvc >= 1) {
        if (!r.strings("VCNM", m.vcnam, h.numvc, 15) || !r.letters("VCST", m.vcstat, h.numvc) ||
            !r.ints("VNIN", m.vcnind, h.numvc))
            return;
        if (!r.ints("VSTN", m.vcstn, h.nvcstn)) return;
        // The same two checks as for coefficients: counts must cover the pool before starts are
        // stored, then each pool entry must name one of the model's sets.
        if (!argumentStarts(m.vcnind, h.numvc, h.nvcstn, m.vcstnp, kTrace, err)) return;
        if (!setNumbers(m.vcstn, h.nvcstn, h.numst, kTrace, err)) return;
        if (!r.letters("VCPG", m.vcpgch, h.numvc) || !r.strings("VCLB", m.vclb, h.numvc, 80) ||
            !r.ints("NCSV", m.ncsmvc, h.numvc) || !r.ints("CSMV", m.csmvc, h.csmvcSize) ||
            !r.ints("VCLV", m.vclev, h.numvc) || !r.strings("VCLC", m.vclevc, h.numvc, 16) ||
            !r.letters("VCTP", m.vctp, h.numvc))
            return;
        if (h.switchOn(5)) {
            if (!r.letters("CVTP", m.cvctp, h.numcvc) || !r.letters("BVTP", m.bvctp, h.numbvc)) return;
        }
    }
    if (h.numeq >= 1 && simulationPart) {
        if (!r.strings("EQNM", m.eqnam, h.numeq, 20) || !r.strings("EQLB", m.eqlb, h.numeq, 80) ||
            !r.letters("EQST", m.eqstat, h.numeq) || !r.ints("ENIN", m.eqnind, h.numeq))
            return;
        if (!r.ints("ESTN", m.eqstn, h.neqstn)) return;
        // Equations keep their argument sets in a pool of their own, with starts computed from
        // ENIN in the same way as for variables.
        if (!argumentStarts(m.eqnind, h.numeq, h.neqstn, m.eqstnp, kTrace, err)) return;
        if (!setNumbers(m.eqstn, h.neqstn, h.numst, kTrace, err)) return;
        if (!r.letters("EQPG", m.eqpgch, h.numeq) || !r.ints("ENSB", m.eqnsubmat, h.numeq) ||
            !r.ints("EOIN", m.eqoccinfo, h.topeqoccinfo) || !r.ints("VOIN", m.vcoccinfo, h.topvcoccinfo) ||
            !r.ints("VOSI", m.vcoccsinfo, h.topvcoccinfo))
            return;
    }
    // CPIN has 11 rows and one column per complementarity. Both headers are read whatever switch 2
    // says and also when numcp is 0, so they must be on the file.
    if (!r.ints("CPIN", c.cpint, 11, h.numcp) || !r.strings("CPCH", c.cpchar, h.numcp, 63)) return;
    services::zvseha(services::trimmedView(echo), err);
    if (kTrace.failed(err)) return;
}

}  // namespace auxfiles
