#include "modelaccess/postsim.hpp"

#include <string_view>

#include "services/errors.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace modelaccess {

using services::FArray;
using services::RoutineTrace;

namespace {

struct FlagTable {
    const FArray<char>& flags;
    std::int32_t count;               // NUMST, NUMSS or NUMCS
    std::string_view numberFormat;    // the line naming a bad flag
    std::string_view countFormat;     // the line naming a number beyond the table
    std::string_view beyond;
};

// Returns false when the lookup failed (message set, trace printed).
bool lookUp(const RoutineTrace& trace, const FlagTable& t, std::int32_t number, std::string& psimch, char& flag,
            ErrMsg& err)
{
    flag = 'n';
    if (number >= 1) {
        if (number > t.count || number > t.flags.size()) {
            if (!trace.print1(t.countFormat, "", number, err)) return false;
            trace.internal(t.beyond, err);
            return false;
        }
        flag = t.flags(number);
    }
    if (!psimch.empty()) {
        psimch.assign(psimch.size(), ' ');
        psimch[0] = flag;
    }
    if (flag == 'y' || flag == 'n') return true;
    return trace.print1(t.numberFormat, std::string_view(&flag, 1), number, err);
}

}  // namespace

void qbsstp(std::int32_t setno, std::string& psimch, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"QBSSTP"};
    const auto& t = tables::hsinc5();
    char flag = 'n';
    if (!lookUp(kTrace, {t.stpostsim, t.numst, R"(PSIMCH="%t", SETNO=%i)", R"(SETNO=%i is beyond the set table.)",
                         "E-SETNO beyond NUMST"},
                setno, psimch, flag, err))
        return;
    if (flag != 'y' && flag != 'n') kTrace.internal("E-Invalid value for STPOSTSIM", err);
}

void qbscsp(std::int32_t csno, std::string& psimch, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"QBSCSP"};
    const auto& m = tables::hsinc1();
    char flag = 'n';
    if (!lookUp(kTrace, {m.cspostsim, m.numcs, R"(PSIMCH="%t", CSNO=%i)",
                         R"(CSNO=%i is beyond the coefficient table.)", "E-CSNO beyond NUMCS"},
                csno, psimch, flag, err))
        return;
    if (flag != 'y' && flag != 'n') kTrace.internal("E-Invalid value for CSPOSTSIM", err);
}

void qbsssp(std::int32_t ssno, std::string& psimch, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"QBSSSP"};
    const auto& t = tables::hsinc5();
    char flag = 'n';
    if (!lookUp(kTrace, {t.sspostsim, t.numss, R"(PSIMCH="%t", SSNO=%i)", R"(SSNO=%i is beyond the subset table.)",
                         "E-SSNO beyond NUMSS"},
                ssno, psimch, flag, err))
        return;
    if (flag == 'y' || flag == 'n') return;
    services::zvto2(R"(LitSetNo=%i, BigSetNo=%i)", R"(\x)", "", "", t.ssltsn(ssno), t.ssbgsn(ssno), err);
    if (kTrace.failed(err)) return;
    kTrace.internal("E-Invalid value for SSPOSTSIM", err);
}

}  // namespace modelaccess
