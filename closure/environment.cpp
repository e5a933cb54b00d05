/*
 * Writes a closure as a fixed sequence of labelled records and reads it back, either straight from
 * a file whose variables are the closure's own or by picking the condensed variables out of a
 * Solution file's larger tables. The writers take the write type from the run's settings, while
 * the readers take it from the file. Readers fill storage that the caller owns and treat the span
 * sizes as capacities. Each step is checked before the next one starts, so the first error ends
 * the work and is what the caller sees. A warning about a list is held back and handed over only
 * once the reading is complete.
 */
#include "closure/environment.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "closure/componentlist.hpp"
#include "harray/core/records.hpp"
#include "services/core/memory.hpp"

#include "auxfiles/modelid.hpp"
#include "auxfiles/pointerlists.hpp"
#include "harray/creation.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace closure {

using services::RoutineTrace;

// The order here (model, variables, exogenous list, endogenous list) is the order in which rden4
// asks for them, so a change must be made in both.
void wren4(int unit, const StoredClosure& c, ErrMsg& err)
{
    const std::string writeType = services::trimmed(services::zvbas1().programenvfilewritetype);
    constexpr RoutineTrace kTrace{"WREN4"};
    // The record holds the name and identifier at their stored widths.
    auxfiles::wmodel(unit, writeType, services::padded(c.model, 8), c.version, services::padded(c.identifier, 60), err);
    if (kTrace.failed(err)) return;
    auxfiles::wrvars(unit, writeType, '?', c.names, c.count, c.components, err);
    if (kTrace.failed(err)) return;
    auxfiles::wrptr(unit, "OREX", writeType, "Exogenous components", c.count, c.exo, c.exLength, c.exList, err);
    if (kTrace.failed(err)) return;
    auxfiles::wrptr(unit, "ORND", writeType, "Endogenous components", c.count, c.endo, c.endLength, c.endList, err);
    if (kTrace.failed(err)) return;
}

void writeEnvironment(int unit, bool lu, std::string_view creationText, const StoredClosure& closure, ErrMsg& err)
{
    const std::string writeType = services::trimmed(services::zvbas1().programenvfilewritetype);
    constexpr RoutineTrace kTrace{"WRENVF"};
    // Only "4b" gets a creation record, and it goes ahead of the write type marker; with another
    // type the marker is the first thing written.
    if (writeType == "4b") {
        harray::wrcref(unit, creationText, "unformatted", err);
        if (kTrace.failed(err)) return;
    }
    // The call needs a string it can modify, because the readers get the file's type back through
    // the same argument.
    std::string type(writeType);
    harray::zvflwt("wr", unit, type, err);
    if (kTrace.failed(err)) return;
    const std::array<std::int32_t, 1> one{1};
    harray::putiv(unit, "XXVN", one, 1, 1, 1, lu ? "LU file Version number" : "Environment file Version number", err);
    if (kTrace.failed(err)) return;
    wren4(unit, closure, err);
    if (kTrace.failed(err)) return;
}

// Reads in the order wren4 writes. The variables must come before the lists, because rptrd is
// given their number and their component counts.
void rden4(int unit, std::int32_t mmcomp, bool print, ReadClosure& c, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RDEN4"};
    std::string writeType(2, ' ');
    harray::zvflwt("rd", unit, writeType, err);
    if (kTrace.failed(err)) return;
    auxfiles::rmodel(unit, true, writeType, c.model, c.version, c.identifier, err);
    if (kTrace.failed(err)) return;
    if (print) {
        services::zvto(" INFORMATION FROM THE OLD FILE IS AS FOLLOWS:", err);
        if (kTrace.failed(err)) return;
        auxfiles::tmodel(0, c.model, c.version, c.identifier, err);
        if (kTrace.failed(err)) return;
    }
    std::int32_t largest = 0;
    auxfiles::rdvars(unit, true, writeType, "NUMCVC", largest, c.count, c.names, c.components, err);
    if (kTrace.failed(err)) return;
    // Checked before either list is read. A largest variable equal to the limit passes: with
    // mmcomp 500, a variable of 500 components is accepted and one of 501 is refused.
    if (mmcomp < largest) return kTrace.fail("E-MMCOMP too small", err);
    ErrMsg warning;
    // The caller's span may have more room than the file has variables, so only the first count
    // entries go to the list reads.
    const auto components = std::span<const std::int32_t>(c.components).first(static_cast<std::size_t>(c.count));
    auxfiles::rptrd(unit, "OREX", writeType, c.count, components, c.exo, c.exLength, c.exList, "MMLIST", err);
    // A warning is set aside and err cleared, so that the endogenous list is read with a clean
    // status. If both lists warn, the second warning replaces the first.
    if (err.isWarning()) {
        warning = err;
        err = ErrMsg();
    }
    if (kTrace.failed(err)) return;
    auxfiles::rptrd(unit, "ORND", writeType, c.count, components, c.endo, c.endLength, c.endList, "MMLIST", err);
    if (err.isWarning()) {
        warning = err;
        err = ErrMsg();
    }
    if (kTrace.failed(err)) return;
    err = warning;
}

// Pairs two tables that run in the same order: "VARS", with condensed and backsolved variables
// only, and "VCNM", with every variable and its status letter. The exogenous counts follow the
// "VARS" order, so both positions have to be tracked to find a condensed variable's data.
void rdensl(int unit, int mode, std::int32_t& condensed, std::int32_t mmcomp, std::span<std::int32_t> work,
            bool print, ReadClosure& c, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RDENSL"};
    std::string writeType(2, ' ');
    harray::zvflwt("rd", unit, writeType, err);
    if (kTrace.failed(err)) return;
    if (writeType != "ha") return kTrace.fail("E-Can only read HA Solution file", err);

    // The variables at "VARS" (condensed or backsolved) and at "VCNM" (all),
    // their sizes bounded by what the file holds before anything is taken.
    std::int32_t found = 0, n = 0, m = 0;
    harray::rhmdv2(unit, writeType, "VARS", 1, found, n, err);
    if (kTrace.failed(err)) return;
    if (!harray::detail::fitsInFile("RDENSL", unit, "VARS", {n}, 15, "variable names", err)) return kTrace.trace();
    std::vector<std::string> fileNames;
    std::vector<std::int32_t> fileComponents;
    // At least one element is taken even when the file's table is empty.
    if (!services::tryAllocate(fileNames, std::max(1, n), std::string(15, ' ')) ||
        !services::tryAllocate(fileComponents, std::max(1, n), 0))
        return kTrace.noMemory(err);
    std::int32_t largest = 0, nread = n;
    auxfiles::rdvars(unit, true, writeType, "NUMBVC", largest, nread, fileNames, fileComponents, err);
    if (kTrace.failed(err)) return;
    harray::rhmdv2(unit, writeType, "VCNM", 1, found, m, err);
    if (kTrace.failed(err)) return;
    if (!harray::detail::fitsInFile("RDENSL", unit, "VCNM", {m}, 16, "variable names and status letters", err))
        return kTrace.trace();
    std::vector<std::string> allNames, statuses;
    if (!services::tryAllocate(allNames, std::max(1, m), std::string(15, ' ')) ||
        !services::tryAllocate(statuses, std::max(1, m), std::string(1, ' ')))
        return kTrace.noMemory(err);
    std::string longName(70, ' ');
    harray::getcvc(unit, "VCNM", allNames, 15, 1, m, 15, longName, err);
    // Skipped when the names could not be read, so that the first error is the one reported below.
    if (!err.isError()) harray::getcvc(unit, "VCS0", statuses, 1, 1, m, 1, longName, err);
    if (kTrace.failed(err)) return;
    condensed = 0;
    for (std::int32_t k = 0; k < m; ++k)
        if (statuses[static_cast<std::size_t>(k)][0] == 'c') ++condensed;
    // Mode 1 leaves the closure untouched; by now condensed is set, for example to 2 for the
    // letters c, b, s, c.
    if (mode == 1) return;

    auxfiles::rmodel(unit, true, writeType, c.model, c.version, c.identifier, err);
    if (kTrace.failed(err)) return;
    if (print) {
        services::zvto(" INFORMATION FROM THE OLD FILE IS AS FOLLOWS:", err);
        if (kTrace.failed(err)) return;
        auxfiles::tmodel(0, c.model, c.version, c.identifier, err);
        if (kTrace.failed(err)) return;
    }
    std::vector<std::int32_t> fileCounts;
    // These counts cover the backsolved variables too, so they go to a table of their own and not
    // straight into the closure.
    if (!services::tryAllocate(fileCounts, std::max(1, nread), 0)) return kTrace.noMemory(err);
    ErrMsg warning;
    auxfiles::rptrd(unit, "OREX", writeType, nread,
                    std::span<const std::int32_t>(fileComponents).first(static_cast<std::size_t>(nread)), fileCounts,
                    c.exLength, c.exList, "MMLIST", err);
    if (err.isWarning()) {
        warning = err;
        err = ErrMsg();
    }
    if (kTrace.failed(err)) return;

    // The condensed variables in order: k counts the "VARS" variables
    // (condensed and backsolved), j the condensed ones written out.  Each is
    // checked before it is used, so that a file with more "c" or "b" letters
    // than "VARS" variables, or more "c" letters than the room, is refused
    // rather than read or written past the tables.
    const auto room = static_cast<std::int32_t>(
        std::min({c.names.size(), c.components.size(), c.exo.size(), c.endo.size()}));
    // With the letters c, b, s, c, the last variable has v = 4, k = 3 and j = 2: its name is the
    // fourth of "VCNM", its component and exogenous counts are the third of "VARS", and it is
    // stored second in the closure.
    std::int32_t k = 0, j = 0;
    for (std::int32_t v = 1; v <= m; ++v) {
        const char s = statuses[static_cast<std::size_t>(v - 1)][0];
        if (s != 'c' && s != 'b') continue;
        ++k;
        if (k > nread) return kTrace.fail("E-KCONDPLUSBS,NUMBVCFILE problem", err);
        const std::int32_t count = fileCounts[static_cast<std::size_t>(k - 1)];
        if (s == 'b') {
            // A backsolved variable with no exogenous components can be dropped without touching
            // the exogenous list, which then serves the condensed variables alone.
            if (count != 0) return kTrace.fail("E-Expect EXCMPFile=0", err);
            continue;
        }
        ++j;
        if (j > room || j > condensed) return kTrace.fail("E-KCOND,NUMCVCFILE problem", err);
        c.exo[static_cast<std::size_t>(j - 1)] = count;
        c.names[static_cast<std::size_t>(j - 1)] = allNames[static_cast<std::size_t>(v - 1)];
        c.components[static_cast<std::size_t>(j - 1)] = fileComponents[static_cast<std::size_t>(k - 1)];
    }
    // The loop stops when there are too many letters; this catches the opposite case, "VARS"
    // entries left without a "c" or "b" letter.
    if (k != nread) return kTrace.fail("E-KCONDPLUSBS,NUMBVCFILE problem", err);
    if (j != condensed) return kTrace.fail("E-KCOND,NUMCVCFILE problem", err);
    c.count = j;
    for (std::int32_t v = 0; v < j; ++v)
        if (c.components[static_cast<std::size_t>(v)] > mmcomp) return kTrace.fail("E-MMCOMP too small", err);
    // Builds the endogenous side from the exogenous one: a variable of 4 components with 1 and 3
    // exogenous gets 2 and 4 as endogenous. The size check above has to come first, because work
    // is only as large as the largest variable allowed.
    opptr(j, c.components, c.exo,
          std::span<const std::int32_t>(c.exList).first(static_cast<std::size_t>(std::max(0, c.exLength))), c.endo,
          c.endLength, c.endList, work, err);
    if (kTrace.failed(err)) return;
    err = warning;
}

}  // namespace closure
