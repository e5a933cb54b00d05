/*
 * Fills the element store from a temporary file, sets the element states of the sets, and numbers
 * or lists sets. The routines share the module tables hsinc3 (names) and hsinc5 (data per set).
 * Order matters: pqtem picks its sets by state 'f', which pqmels overwrites with 'k', and pqwseg
 * accepts a set in state 'k' alone.
 */
#include "tables/setfiles.hpp"

#include <string>

#include "blocks/pqprei.hpp"
#include "blocks/pqtpei.hpp"
#include "services/arrayutil.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/output.hpp"
#include "services/units.hpp"
#include "tables/directrecords.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace tables {

using services::ErrMsg;

namespace {

constexpr services::RoutineTrace kPqtem{"PQTEM"};
constexpr services::RoutineTrace kPqmels{"PQMELS"};
constexpr services::RoutineTrace kPqords{"PQORDS"};
constexpr services::RoutineTrace kPqwseg{"PQWSEG"};

// The range is half open, so first 11 and count 3 read records 11, 12 and 13, and a count of 0
// reads nothing. On false the error is already in err and the caller only adds its trace.
[[nodiscard]] bool readRecords(int unit, std::int64_t first, std::int64_t count, ErrMsg& err)
{
    auto& stel = hsinc3().stel;
    for (std::int64_t r = first; r < first + count; ++r) {
        std::string& name = stel(r);
        qbgtrc(unit, static_cast<std::int32_t>(r), name, err);
        if (err.isError()) return false;
    }
    return true;
}

}  // namespace

void pqtem(int& unit, ErrMsg& err)
{
    const std::int32_t top = blocks::pqtpei().namesInUse;
    allel("p", top, err);
    if (kPqtem.failed(err)) return;
    const auto& t = hsinc5();
    const std::int32_t mmel = hsinc3().mmel;
    if (blocks::pqprei().hasPreliminaryPass != 0 && blocks::pqtpei().makeRoom != 0) {
        if (!readRecords(unit, 1, top, err)) return kPqtem.trace();
    } else {
        for (std::int32_t i = 1; i <= t.numst; ++i) {
            if (t.stelst(i) != 'f') continue;
            // The last position the set fills goes against mmel before its records are read: elad
            // 11 with szub 5 gives 15.
            services::incpar(t.elad(i) + t.szub(i) - 1, mmel, "MMEL", err);
            if (kPqtem.failed(err)) return;
            if (!readRecords(unit, t.elad(i), t.szub(i), err)) return kPqtem.trace();
        }
    }
    services::clseq(unit, "delete", err);
    if (kPqtem.failed(err)) return;
    services::zvunit("end", unit, err);
    if (kPqtem.failed(err)) return;
    // Cleared last, so after a failure above the caller still holds the unit number.
    unit = 0;
}

void pqmels(ErrMsg& err)
{
    (void)err;
    auto& t = hsinc5();
    for (std::int32_t i = 1; i <= t.numst; ++i)
        if (t.stelst(i) != 'u') t.stelst(i) = 'k';
}

void pqords(std::span<std::int32_t> ord, ErrMsg& err)
{
    const auto& t = hsinc5();
    // Set flags n, y, n give ord 1, 0, 2. Another flag is an internal error, with the entries
    // before it already written.
    std::int32_t counter = 0;
    for (std::int32_t i = 1; i <= t.numst; ++i) {
        const char p = t.stpostsim(i);
        if (p == 'y') {
            ord[static_cast<std::size_t>(i - 1)] = 0;
        } else if (p == 'n') {
            ord[static_cast<std::size_t>(i - 1)] = ++counter;
        } else {
            return kPqords.unexpected("STPOSTSIM: ", std::string(1, p), err);
        }
    }
}

void pqwseg(int unit, std::int32_t setno, ErrMsg& err)
{
    const auto& t = hsinc5();
    if (t.stelst(setno) != 'k')
        return kPqwseg.unexpected("STELST ", std::string(1, t.stelst(setno)), err);
    const std::string head = "SET " + services::trimmed(t.stnm(setno)) + "/";
    services::zvtog("u", unit, R"(\n%t\n)", R"(\x)", R"(\x)", head, "", "", 0, 0, 0.0f, 0.0f, err);
    if (kPqwseg.failed(err)) return;
    const auto& stel = hsinc3().stel;
    // elad is the position of the first element, so k starts at 0. An empty set gets just its head
    // and end.
    for (std::int32_t k = 0; k < t.ssz(setno); ++k) {
        services::zvtog("u", unit, "%t", R"(\x)", R"(\x)", stel(t.elad(setno) + k), "", "", 0, 0, 0.0f, 0.0f, err);
        if (kPqwseg.failed(err)) return;
    }
    services::zvtog("u", unit, R"(\n%t)", R"(\x)", R"(\x)", "/;", "", "", 0, 0, 0.0f, 0.0f, err);
    if (kPqwseg.failed(err)) return;
}

}  // namespace tables
