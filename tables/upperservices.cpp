#include "tables/upperservices.hpp"

#include <utility>

#include "services/errors.hpp"

namespace tables {

namespace {

// The table belongs to the program, not to one run: a test's reset leaves
// the installed routines in place.
UpperServices g_services;

void notInstalled(std::string_view name, ErrMsg& err)
{
    services::RoutineTrace{name}.internal("E-Closure or equation routine not installed", err);
}

}  // namespace

void setUpperServices(UpperServices services) { g_services = std::move(services); }

UpperServices& upperServices() { return g_services; }

void pqrcbf(std::int32_t numvc, std::span<const std::int32_t> ncp, std::span<const char> vcstat, std::int32_t numeq,
            std::span<const std::int32_t> neq, std::span<const char> eqstat, std::span<std::int32_t> colbf,
            std::span<std::int32_t> rowbf, std::int32_t& totcol, std::int32_t& totrow, ErrMsg& err)
{
    if (!g_services.pqrcbf) return notInstalled("PQRCBF", err);
    g_services.pqrcbf(numvc, ncp, vcstat, numeq, neq, eqstat, colbf, rowbf, totcol, totrow, err);
}

void zvcnta(std::int32_t component, std::int32_t nargs, std::span<const std::int32_t> sizes,
            std::span<std::int32_t> positions, ErrMsg& err)
{
    if (!g_services.zvcnta) return notInstalled("ZVCNTA", err);
    g_services.zvcnta(component, nargs, sizes, positions, err);
}

void zvagst(std::int32_t nargs, std::span<const std::int32_t> setNumbers, std::string_view separator,
            std::string& text, std::int32_t& length, ErrMsg& err)
{
    if (!g_services.zvagst) return notInstalled("ZVAGST", err);
    g_services.zvagst(nargs, setNumbers, separator, text, length, err);
}

void zvatc2(std::int32_t nargs, std::span<const std::int32_t> positions, std::span<const std::int32_t> setNumbers,
            std::string_view separator, bool quote, std::string& text, std::int32_t& length, ErrMsg& err)
{
    if (!g_services.zvatc2) return notInstalled("ZVATC2", err);
    g_services.zvatc2(nargs, positions, setNumbers, separator, quote, text, length, err);
}

void sbset(std::int32_t nvars, std::span<const std::int32_t> counts, std::span<const std::int32_t> pointers,
           std::span<const std::int32_t> list, std::span<std::int32_t> flags, std::int32_t& walked,
           std::int32_t& flagged, ErrMsg& err)
{
    if (!g_services.sbset) return notInstalled("SBSET", err);
    g_services.sbset(nvars, counts, pointers, list, flags, walked, flagged, err);
}

}  // namespace tables
