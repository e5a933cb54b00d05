#include "command/nzsizes.hpp"

#include <algorithm>
#include <string>

#include "blocks/pq48or.hpp"
#include "blocks/pqmemwf.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfstore.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"

namespace command {

using namespace services;
using namespace blocks;

namespace {

constexpr RoutineTrace kTrace{"PQSNZ"};

[[nodiscard]] bool readSize(std::string_view keys, int& given, std::int32_t& value, ErrMsg& err)
{
    std::string word = blanks(kMaxStatementWord);
    float real = 0.0f;
    std::int32_t read = -1;
    cmpsc(keys, "i", 5, given, word, read, real, err);
    if (kTrace.failed(err)) return false;
    if (given) value = read;
    return true;
}

}  // namespace

void pqsnz(std::string_view caller, int ma48, std::int32_t& mmnz, std::int32_t& mmnz1, std::int32_t& mmnz2,
           ErrMsg& err)
{
    const bool xq = caller == "xq";
    if (caller != "pq" && caller != "hs" && !xq) {
        zvpger(0);
        kTrace.fail("E-Unexpected CALLER: " + std::string(caller), err);
        return;
    }
    mmnz = -1;
    mmnz1 = -1;
    mmnz2 = -1;
    pqstmnz() = Pqstmnz{};
    int commandFile = 0;
    zvcmdf(commandFile, err);
    if (kTrace.failed(err)) return;
    if (!commandFile) return;

    int given = 0;
    int given1 = 0;
    int given2 = 0;
    if (!xq && !readSize("start with MMNZ2 =", given2, mmnz2, err)) return;
    if (!readSize("start with MMNZ1 =", given1, mmnz1, err)) return;
    if (!readSize("start with MMNZ =", given, mmnz, err)) return;

    const bool any = given || given1 || given2;
    if (given) {
        mmnz1 = std::max(mmnz1, mmnz);
        if (!given2) mmnz2 = ma48 ? mmnz : mmnz1;
    } else if (given1 && !given2) {
        // Under MA48, MMNZ is about to become MMNZ1, and MMNZ2 follows MMNZ.
        mmnz2 = mmnz1;
    }
    if (any) {
        if (pq48or().useOriginal != 0) {
            if (given2) {
                zvto1(R"(\n(Ignoring "start with mmnz2" statement since %t.))", "are using original MA48 routines", 0,
                      err);
                if (kTrace.failed(err)) return;
            }
            mmnz2 = std::max(mmnz, mmnz1);
        }
        if (ma48) {
            mmnz = mmnz1 = std::max(mmnz, mmnz1);
        } else {
            mmnz1 = mmnz2 = std::max(mmnz1, mmnz2);
        }

        if (xq) {
            zvto2i(R"(\n (Starting with MMNZ=%i, MMNZ1=%i.))", R"(\x)", mmnz, mmnz1, err);
        } else {
            const std::string size2 = std::to_string(mmnz2);
            const std::string_view fmt = pqmemwf().nzshm != 0
                                             ? R"(\n (Will start with MMNZ=%i, MMNZ1=%i, MMNZ2=%t.))"
                                             : R"(\n (Starting with MMNZ=%i, MMNZ1=%i, MMNZ2=%t.))";
            zvtog("t", 0, fmt, R"(\x)", R"(\x)", size2, " ", " ", mmnz, mmnz1, 0.0f, 0.0f, err);
        }
        if (kTrace.failed(err)) return;
    }
    pqstmnz()(1) = mmnz;
    pqstmnz()(2) = mmnz1;
    pqstmnz()(3) = mmnz2;

    // Every "start with" statement must have been one of those read above,
    // whether or not any of them was given.
    std::int32_t other = 0;
    cmgnck("start with", other, err);
    if (kTrace.failed(err)) return;
    if (other != 0) {
        cmsep("sm", other, zvcm().start(other), err);
        if (!err.isError()) zvto(R"(\n Unexpected statement.)", err);
        if (!err.isError()) err.set(R"(E-Unexpected "start with" statement)");
        kTrace.report(err);
    }
}

}  // namespace command
