#include "tables/modelaccess.hpp"

#include <utility>

#include "services/errors.hpp"

namespace tables {

namespace {

// The table belongs to the program, not to one run: a test's reset leaves
// an installed layer in place.
ModelAccessServices g_services;

void notInstalled(std::string_view name, ErrMsg& err)
{
    services::RoutineTrace{name}.internal("E-Model access routine not installed", err);
}

}  // namespace

void setModelAccessServices(ModelAccessServices services) { g_services = std::move(services); }

const ModelAccessServices& modelAccessServices() { return g_services; }

void ssctri(std::int32_t coefficient, std::span<float> reals, std::span<std::int32_t> ints, ErrMsg& err)
{
    if (!g_services.ssctri) return notInstalled("SSCTRI", err);
    g_services.ssctri(coefficient, reals, ints, err);
}

void pqcuvtv(std::string_view callerKind, std::string_view kind, std::int32_t number, std::span<float> reals,
             std::span<std::int32_t> ints, ErrMsg& err)
{
    if (!g_services.pqcuvtv) return notInstalled("PQCUVTV", err);
    g_services.pqcuvtv(callerKind, kind, number, reals, ints, err);
}

void pqscrs(std::string_view callerKind, int unit, bool& wrote, std::int32_t& writeNumber, ErrMsg& err)
{
    if (!g_services.pqscrs) return notInstalled("PQSCRS", err);
    g_services.pqscrs(callerKind, unit, wrote, writeNumber, err);
}

void qbsssp(std::int32_t subset, char& flag, ErrMsg& err)
{
    if (!g_services.qbsssp) return notInstalled("QBSSSP", err);
    g_services.qbsssp(subset, flag, err);
}

void qbsstp(std::int32_t set, char& flag, ErrMsg& err)
{
    if (!g_services.qbsstp) return notInstalled("QBSSTP", err);
    g_services.qbsstp(set, flag, err);
}

void qbscsp(std::int32_t coefficient, char& flag, ErrMsg& err)
{
    if (!g_services.qbscsp) return notInstalled("QBSCSP", err);
    g_services.qbscsp(coefficient, flag, err);
}

}  // namespace tables
