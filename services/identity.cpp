/*
 * Supplies the release text and compiler version, and prints a program's identity banner in three
 * writes, stopping at the first that fails.
 */
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/startup.hpp"

namespace services {

void relinf(std::string& release, ErrMsg& /*err*/)
{
    assign(release, kReleaseText);
    // Asking for the release text also stores the release number in the run's shared integers, so
    // echprv changes that state too.
    zvrun().integer(14) = kReleaseInteger;
}

void zvccver(std::string& version)
{
    assign(version, "g++ " __VERSION__);
}

void echprv(std::string_view identity, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ECHPRV"};
    zvto1(R"(\n%t)", padded(identity, 70), 0, err);
    if (kTrace.failed(err)) return;
    zvto1("  This program accesses some of the routines in the %s", "VARNOCK software release", 0, err);
    if (kTrace.failed(err)) return;
    std::string release = blanks(70);
    relinf(release, err);
    zvto1(R"(%t\n)", release, 0, err);
    if (err.isError()) kTrace.trace();
}

}  // namespace services
