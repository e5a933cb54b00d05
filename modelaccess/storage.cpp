/*
 * Forwards each storage lookup and the row naming to procedures that a program installs in two
 * tables kept for the whole process. Each forwarder tests its entry first and reports an internal
 * error under that routine's name if it is empty. Installation must therefore come before the
 * first lookup. zveqn1Full goes one step further and reaches its service through the second table.
 */
#include "modelaccess/storage.hpp"

#include <string_view>
#include <utility>

#include "services/errors.hpp"

namespace modelaccess {

using services::RoutineTrace;

namespace {

// Both tables belong to the program, not to one run: a test's reset leaves
// what is installed in place.
StorageProcedures g_procedures;
UpperServices g_upper;

void notInstalled(std::string_view name, ErrMsg& err)
{
    RoutineTrace{name}.internal("E-Model storage procedure not installed", err);
}

}  // namespace

void setStorageProcedures(StorageProcedures procedures) { g_procedures = std::move(procedures); }
const StorageProcedures& storageProcedures() { return g_procedures; }

void setUpperServices(UpperServices services) { g_upper = std::move(services); }
UpperServices& upperServices() { return g_upper; }

void ssctp(std::int32_t csno, CoefficientSlots& slots, ErrMsg& err)
{
    // Calling an empty std::function would throw, so the test turns a missing procedure into an
    // ordinary error message; slots stay untouched.
    if (!g_procedures.ssctp) return notInstalled("SSCTP", err);
    g_procedures.ssctp(csno, slots, err);
}

void ssutp(std::int32_t csno, RealSlots& slots, ErrMsg& err)
{
    if (!g_procedures.ssutp) return notInstalled("SSUTP", err);
    g_procedures.ssutp(csno, slots, err);
}

void ssvtp(std::int32_t vcno, RealSlots& slots, ErrMsg& err)
{
    if (!g_procedures.ssvtp) return notInstalled("SSVTP", err);
    g_procedures.ssvtp(vcno, slots, err);
}

void zveqn1(std::int32_t row, std::string& text, std::int32_t& length, ErrMsg& err)
{
    if (!g_procedures.zveqn1) return notInstalled("ZVEQN1", err);
    g_procedures.zveqn1(row, text, length, err);
}

void zveqn1Full(std::int32_t row, std::string& text, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVEQN1"};
    if (!g_upper.zveqn0) return kTrace.internal("E-Naming service not installed: zveqn0", err);
    g_upper.zveqn0(RowNameRequest{row}, text, length, err);
    // Nothing follows this return: failed is called for the trace line it adds to an error from
    // zveqn0.
    if (kTrace.failed(err)) return;
}

void zveqn1Empty(std::int32_t, std::string&, std::int32_t&, ErrMsg&) {}

}  // namespace modelaccess
