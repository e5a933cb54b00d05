/*
 * Moves one calculation's block of the solution table out to a file in one process and back from
 * it in another. Both directions locate the block through calculationPart, which refuses
 * inconsistent sizes before a unit is taken, and both pass the same shape to the array routines.
 * The writer stages its file and finishes it with finishExchangeFile; the reader fills the table
 * directly.
 */
#include "multistep/servantresults.hpp"

#include <span>
#include <string>

#include "blocks/mslave.hpp"
#include "command/runfiles.hpp"
#include "harray/headerlist.hpp"
#include "harray/typedio.hpp"
#include "multistep/servants.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace multistep {

using namespace services;

namespace {

// The part of MSTSOL of calculation k, in its declared shape; empty when
// the sizes do not allow it (an internal error for the caller).
std::span<float> calculationPart(int k, std::int32_t& declRows, std::int32_t& declCols)
{
    auto& h = tables::hsinc5();
    declRows = h.dim1Mstsol;
    declCols = h.mmsbt + 1;
    // Widened to 64 bits before multiplying. With 100 declared rows and mmsbt 4 a part is 100 * 5
    // = 500 values, so calculation 3 starts at offset 1000.
    const std::int64_t part = static_cast<std::int64_t>(declRows) * declCols;
    // The used rows and columns must fit the declared ones, and the parts of all dmstsl
    // calculations must fit the table, not just part k.
    if (k < 1 || k > h.dmstsl || h.tbcol > declRows || h.nsubto > h.mmsbt || part <= 0 ||
        part * h.dmstsl > h.mstsol.size())
        return {};
    return std::span<float>(h.mstsol.data() + part * (k - 1), static_cast<std::size_t>(part));
}

}  // namespace

void pqwslo(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWSLO"};
    const auto& ms = blocks::mslave();
    const auto& h = tables::hsinc5();
    std::int32_t declRows = 0, declCols = 0;
    const std::span<float> part = calculationPart(ms.thisslavekmstsl, declRows, declCols);
    if (part.empty()) return kTrace.internal("E-Unexpected size of MSTSOL", err);
    int unit = 0;
    zvuni2("new", unit, std::string_view("SLAVEOUTPUT"), err);
    if (kTrace.failed(err)) return;
    const std::string name = trimmed(ms.thisslaveoutputfile);
    int opened = 0;
    command::opnres(unit, name, "header", opened, err);
    if (!err.isError() && opened == 0) err.set("E-Unable to open Slave Output file");
    if (kTrace.checkFailed(err)) {
        ErrMsg freeing;
        zvunit("end", unit, freeing);
        return;
    }
    // Declared and used sizes differ: with tbcol 80 and nsubto 2, only 80 by 3 values of the part
    // are written. The reader takes these sizes from its own tables, so both processes must hold
    // the same ones.
    harray::putrm(unit, "MSTS", part, declRows, declCols, h.tbcol, h.nsubto + 1, "MSTSOL results from slave", err);
    if (err.isError()) kTrace.trace();
    // Called after a failed write as well, when it deletes the file instead of renaming it.
    finishExchangeFile(unit, name, true, kTrace, err);
}

void pqrslo(int k, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRSLO"};
    const auto& h = tables::hsinc5();
    std::int32_t declRows = 0, declCols = 0;
    const std::span<float> part = calculationPart(k, declRows, declCols);
    if (part.empty()) return kTrace.internal("E-Unexpected size of MSTSOL", err);
    int unit = 0;
    zvuni2("new", unit, std::string_view("SLAVEOUTPUT"), err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    // Slots count from 1; calculationPart has already turned away a k below 1.
    opflpn(unit, trimmedView(blocks::mslave().slave[static_cast<std::size_t>(k - 1)].outputfile), "old", "header",
           opened, err);
    if (!err.isError() && opened == 0) err.set("E-Unable to open Slave Output file");
    if (!kTrace.checkFailed(err)) {
        std::string longName = blanks(70);
        // Reads straight into the table, with no copy in between.
        harray::getrmc(unit, "MSTS", part, declRows, declCols, h.tbcol, h.nsubto + 1, longName, err);
        (void)kTrace.failed(err);
        ErrMsg closing;
        clseq(unit, "keep", closing);
    }
    ErrMsg freeing;
    zvunit("end", unit, freeing);
}

}  // namespace multistep
