/*
 * Loads into a servant's tables what the master wrote for it: the set tables from the Slave Set
 * file, then the closure, shocks and pivot threshold from the Shock Work file. The first routine
 * opens and closes its own file, whereas the second reads a unit its caller has opened. Both rely
 * on counts such as numst, numss, numrd and numcvc being in the shared tables beforehand. Once err
 * is set, the remaining reads are skipped.
 */
#include "multistep/servantinput.hpp"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "blocks/closurelists.hpp"
#include "blocks/mslave.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/pqtpsi.hpp"
#include "closure/shockfile.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "sets/elementnames.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace multistep {

using namespace services;

namespace {

// Reads n integers of a "2I" header into v (which must hold them).
void readInts(int unit, std::string_view header, std::span<std::int32_t> v, std::int32_t n,
              const RoutineTrace& trace, ErrMsg& err)
{
    if (err.isError()) return;
    if (n < 0 || static_cast<std::size_t>(n) > v.size()) return trace.internal("E-Set tables too small", err);
    // An empty table is still stored as one row holding 0, so at least one row is read. With n = 0
    // that row is read into the buffer and nothing is copied to v.
    std::vector<std::int32_t> buffer(static_cast<std::size_t>(std::max(1, n)), 0);
    std::string longName = blanks(70);
    harray::getimc(unit, header, buffer, std::max(1, n), 1, std::max(1, n), 1, longName, err);
    if (trace.failed(err)) return;
    std::copy_n(buffer.begin(), n, v.begin());
}

// Takes a header's size from the file, for tables whose length the servant learns only there. The
// result counts only while err is clear, since a negative size is returned along with the error.
std::int32_t headerSize(int unit, std::string_view header, const RoutineTrace& trace, ErrMsg& err)
{
    std::int32_t total = 0;
    if (err.isError()) return 0;
    harray::hahmd1(unit, header, total, err);
    if (trace.failed(err)) return 0;
    if (total < 0) trace.internal("E-Unexpected size of " + std::string(header), err);
    return total;
}

}  // namespace

void pqrssl(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRSSL"};
    auto& h = tables::hsinc5();
    auto& h1 = tables::hsinc1();
    int unit = 0;
    zvuni2("new", unit, std::string_view("SLAVESETINFO"), err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    opflpn(unit, trimmedView(blocks::mslave().thisslavesetinfofile), "old", "header", opened, err);
    // An open that reports no error but leaves opened at 0 is turned into an error here, so
    // nothing is read from an unopened unit.
    if (!err.isError() && opened == 0) err.set("E-Unable to open Slave Set file");
    if (!kTrace.checkFailed(err)) {
        readInts(unit, "SSZ", whole(h.ssz), h.numst, kTrace, err);
        readInts(unit, "ELAD", whole(h.elad), h.numst, kTrace, err);
        const std::int32_t names = headerSize(unit, "STEL", kTrace, err);
        if (!err.isError()) {
            blocks::pqtpei().namesInUse = names;
            // The store must hold all the names before they are copied in below; it is grown only
            // when too small, so a larger one stays as it is.
            if (names > tables::hsinc3().stel.size() && !sets::growElementStore(names, err)) kTrace.trace();
        }
        if (!err.isError() && names > 0) {
            auto& stel = tables::hsinc3().stel;
            std::int32_t n = 0, w = 0;
            std::string longName = blanks(70);
            std::vector<std::string> read(static_cast<std::size_t>(names), blanks(12));
            harray::getcvn(unit, "STEL", read, 12, 1, n, w, longName, err);
            if (!kTrace.failed(err)) {
                // The count read must equal the size asked for earlier, because the copy loop runs
                // to n over a buffer made for names entries.
                if (n != names) {
                    kTrace.internal("E-Unexpected size of STEL", err);
                } else {
                    for (std::int32_t i = 0; i < n; ++i) stel.data()[i] = padded(read[static_cast<std::size_t>(i)], 12);
                }
            }
        }
        const std::int32_t maps = headerSize(unit, "SSMP", kTrace, err);
        if (!err.isError()) {
            blocks::pqtpsi().nssmp = maps;
            // This has to come before SSMP is read, as readInts refuses a count larger than the
            // table it fills. At least 1 is requested even when there are no maps.
            tables::allssm("d", std::max(1, maps), err);
            (void)kTrace.failed(err);
        }
        readInts(unit, "SSMP", whole(tables::hsinc6().ssmp), maps, kTrace, err);
        readInts(unit, "SSIO", whole(h.ssios), h.numss, kTrace, err);
        // This table has one entry more than numss: with numss 3, four values are read.
        readInts(unit, "SSMS", whole(h.ssmpst), h.numss + 1, kTrace, err);
        if (!err.isError() && h1.numrd > 0) {
            if (h1.rdtxor.size() < h1.numrd) {
                kTrace.internal("E-Set tables too small", err);
            } else {
                std::vector<std::string> orders(static_cast<std::size_t>(h1.numrd), blanks(1));
                std::string longName = blanks(70);
                harray::getcvc(unit, "RDTX", orders, 1, 1, h1.numrd, 1, longName, err);
                if (!kTrace.failed(err)) {
                    for (std::int32_t i = 0; i < h1.numrd; ++i)
                        h1.rdtxor.data()[i] = orders[static_cast<std::size_t>(i)].empty() ? ' ' : orders[static_cast<std::size_t>(i)][0];
                }
            }
        }
        // Closing and freeing the unit use messages of their own, so an earlier read error in err
        // reaches the caller unchanged.
        ErrMsg closing;
        clseq(unit, "keep", closing);
    }
    ErrMsg freeing;
    zvunit("end", unit, freeing);
}

// Reads the three component lists first, because the number of shocks is derived from the shocked
// one, then the shock values and finally the threshold. An error returns at once, leaving
// pivotThreshold as the caller passed it, though tables and closure may already be partly filled.
void pqresl(int unit, float& pivotThreshold, ServantClosure& closure, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRESL"};
    zvto(" [Reading closure and shock information.]", err);
    if (kTrace.failed(err)) return;
    auto& h1 = tables::hsinc1();
    auto& h = tables::hsinc5();
    const std::int32_t variables = h1.numcvc;
    const std::span<const std::int32_t> ncp(h1.cvcncp.data(), static_cast<std::size_t>(h1.cvcncp.size()));
    closure::readShockList(unit, closure::kExogenousListHeader, variables, ncp, whole(h1.excmp), closure.exogenous,
                           whole(h.exlst), kTrace, err);
    if (err.isError()) return;
    closure::readShockList(unit, closure::kEndogenousListHeader, variables, ncp, whole(h1.endcmp),
                           closure.endogenous, whole(h.endlst), kTrace, err);
    if (err.isError()) return;
    closure::readShockList(unit, closure::kShockedListHeader, variables, ncp, whole(h1.shcomp), closure.shocked,
                           whole(h.shlst), kTrace, err);
    if (err.isError()) return;
    // The shocks are one per shocked component; the list may hold them in
    // fewer entries (ranges).
    closure.shocks = 0;
    // For example, shcomp values 3, 0 and 2 give 5 shocks, even if the list holds them as two
    // ranges.
    for (std::int32_t v = 0; v < variables && v < static_cast<std::int32_t>(h1.shcomp.size()); ++v)
        closure.shocks += h1.shcomp.data()[v];
    // The master stores the same values under both headers a servant may ask for, so the count
    // just summed fits either one.
    closure::readShockValues(unit, closure::shocksInUseHeader(), whole(h.shock), closure.shocks, kTrace, err);
    if (err.isError()) return;
    // The shared list lengths are set only after the lists and shock values have all been read.
    auto& lengths = blocks::closureListLengths();
    lengths.texlst = closure.exogenous;
    lengths.tndlst = closure.endogenous;
    // The threshold follows the master's file, as a header of its own.
    zvrew(unit, err);
    if (kTrace.failed(err)) return;
    const services::HeaderEchoOff quiet(err);
    std::array<float, 1> u{};
    std::string longName = blanks(70);
    harray::getrmc(unit, "UVAL", u, 1, 1, 1, 1, longName, err);
    if (kTrace.failed(err)) return;
    pivotThreshold = u[0];
}

}  // namespace multistep
