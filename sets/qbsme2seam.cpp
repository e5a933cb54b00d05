/*
 * Holds the one replaceable function through which a semantic error in an extra statement is
 * reported. A registered reset empties it, and a call while it is empty sets an internal error
 * instead.
 */
#include "sets/qbsme2seam.hpp"

#include <utility>

#include "services/core/context.hpp"
#include "services/errors.hpp"

namespace sets {

namespace {

Qbsme2Service g_service;
const bool g_registered = services::registerReset([] { g_service = nullptr; });

}  // namespace

void setQbsme2Service(Qbsme2Service service)
{
    (void)g_registered;
    g_service = std::move(service);
}

void qbsme2(const StatementPlace& place, services::ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"QBSME2"};
    if (!g_service) return kTrace.internal("E-No qbsme2 service installed", err);
    g_service(place, err);
    if (kTrace.failed(err)) return;
}

}  // namespace sets
