#include "closure/environment.hpp"

#include <array>

#include "auxfiles/modelid.hpp"
#include "auxfiles/pointerlists.hpp"
#include "harray/creation.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace closure {

using services::RoutineTrace;

void wren4(int unit, std::string_view writeType, const StoredClosure& c, ErrMsg& err)
{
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

void writeEnvironment(int unit, std::string_view writeType, bool lu, std::string_view creationText,
                      const StoredClosure& closure, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WRENVF"};
    if (writeType == "4b") {
        harray::wrcref(unit, creationText, "unformatted", err);
        if (kTrace.failed(err)) return;
    }
    std::string type(writeType);
    harray::zvflwt("wr", unit, type, err);
    if (kTrace.failed(err)) return;
    const std::array<std::int32_t, 1> one{1};
    harray::putiv(unit, "XXVN", one, 1, 1, 1, lu ? "LU file Version number" : "Environment file Version number", err);
    if (kTrace.failed(err)) return;
    wren4(unit, writeType, closure, err);
    if (kTrace.failed(err)) return;
}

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
    if (mmcomp < largest) return kTrace.fail("E-MMCOMP too small", err);
    ErrMsg warning;
    const auto components = std::span<const std::int32_t>(c.components).first(static_cast<std::size_t>(c.count));
    auxfiles::rptrd(unit, "OREX", writeType, c.count, components, c.exo, c.exLength, c.exList, "MMLIST", err);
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

}  // namespace closure
