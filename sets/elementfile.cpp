/*
 * Copies the fixed element names from the Auxiliary Table file to a temporary direct-access file,
 * keyed by their place in the element store. The elements file is opened first, then the set
 * starts are read into the shared set table, whose states and room sizes give the number of names
 * to fetch. The names pass through one array in memory, and the set starts pick out of it the
 * records to write.
 */
#include "sets/elementfile.hpp"

#include <string>
#include <vector>

#include "blocks/pqtpei.hpp"
#include "harray/typedio.hpp"
#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/directrecords.hpp"
#include "tables/runtables.hpp"

namespace sets {

using services::ErrMsg;

void pqrfe(int tableUnit, int& elementsUnit, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PQRFE"};
    constexpr int kNameLength = 12;
    services::zvuni2("new", elementsUnit, "EL2UN ", err);
    if (kTrace.failed(err)) return;
    // Never a name made from the Command file's: a user's file of that name
    // would be replaced, and two runs of one Command file would share it.
    std::string name(512, ' ');
    services::zvtmpn(".el2", name, err);
    if (kTrace.failed(err)) return;
    services::zvsefo(0);
    int opened = 0;
    services::opdpfn(elementsUnit, services::trimmed(name), "new", "unformatted", kNameLength, 0, 0, opened, err);
    // Called before err is tested, so that a failed open goes through it too.
    services::zvsefo(1);
    if (kTrace.failed(err)) return;
    if (opened == 0) return kTrace.fail("E-EL2UN not open", err);

    auto& t = tables::hsinc5();
    std::string longName(70, ' ');
    harray::getimc(tableUnit, "ELAD", std::span(t.elad.data(), static_cast<std::size_t>(t.elad.size())), t.mmnst, 1,
                   t.numst, 1, longName, err);
    if (kTrace.failed(err)) return;
    std::int64_t nf = 0;
    // The sum is kept in 64 bits, so that a total too large for the 32-bit counts below is noticed
    // before it is cast.
    for (std::int32_t i = 1; i <= t.numst; ++i)
        if (t.stelst(i) == 'f') nf += t.szub(i);
    if (nf > 2147483647) return kTrace.noMemory(err);
    std::vector<std::string> names;
    if (!services::tryAllocate(names, std::max<std::int64_t>(nf, 1), std::string(kNameLength, ' ')))
        return kTrace.noMemory(err);
    harray::getcvc(tableUnit, "STEL", names, kNameLength, 1, static_cast<std::int32_t>(nf), kNameLength, longName, err);
    if (kTrace.failed(err)) return;
    blocks::pqtpei().namesInUse = static_cast<std::int32_t>(nf);
    for (std::int32_t i = 1; i <= t.numst; ++i) {
        if (t.stelst(i) != 'f' || t.elad(i) <= 0 || t.szub(i) <= 0) continue;
        // Only the names the header holds can be parked.
        if (static_cast<std::int64_t>(t.elad(i)) + t.szub(i) - 1 > nf)
            return kTrace.internal("E-Set names beyond the STEL header", err);
        for (std::int32_t k = 0; k < t.szub(i); ++k) {
            // Store positions count from 1 and the array from 0: a set with start 5 and room 3
            // writes records 5, 6 and 7 from names[4] to names[6].
            const std::int32_t r = t.elad(i) + k;
            tables::qbptrc(elementsUnit, r, names[static_cast<std::size_t>(r - 1)], err);
            if (kTrace.failed(err)) return;
        }
    }
}

}  // namespace sets
