/*
 * Answers the post-simulation question for sets, subsets and coefficients with one shared lookup.
 * Each public routine describes its flag array, count and messages in a FlagTable and passes it on
 * with its own trace name. The lookup checks the number, hands back the flag and then checks the
 * flag itself.
 */
#include "modelaccess/postsim.hpp"

#include <functional>
#include <string_view>

#include "services/errors.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace modelaccess {

using services::FArray;
using services::RoutineTrace;

namespace {

// Holds a reference to the flag array and views of the texts, so it is built in the call to lookUp
// and not kept.
struct FlagTable {
    const FArray<char>& flags;
    std::int32_t count;               // NUMST, NUMSS or NUMCS
    std::string_view numberFormat;    // the line naming a bad flag
    std::string_view countFormat;     // the line naming a number beyond the table
    std::string_view beyond;
    std::string_view invalid;
};

// The lookup of all three; `moreLines` prints what else names an object
// whose flag is bad.
void lookUp(const RoutineTrace& trace, const FlagTable& t, std::int32_t number, std::string& psimch, ErrMsg& err,
            const std::function<void(ErrMsg&)>& moreLines = {})
{
    char flag = 'n';
    if (number >= 1) {
        // The array's own size is tested as well as the count, so a count larger than the array
        // cannot lead to a read outside it.
        if (number > t.count || number > t.flags.size()) {
            if (!trace.print1(t.countFormat, "", number, err)) return;
            return trace.internal(t.beyond, err);
        }
        flag = t.flags(number);
    }
    // The flag is stored before it is checked, so the caller gets a bad flag along with the error.
    // An empty string stays empty.
    if (!psimch.empty()) {
        psimch.assign(psimch.size(), ' ');
        psimch[0] = flag;
    }
    if (flag == 'y' || flag == 'n') return;
    if (!trace.print1(t.numberFormat, std::string_view(&flag, 1), number, err)) return;
    if (moreLines) {
        moreLines(err);
        if (trace.failed(err)) return;
    }
    trace.internal(t.invalid, err);
}

}  // namespace

void qbsstp(std::int32_t setno, std::string& psimch, ErrMsg& err)
{
    const auto& t = tables::hsinc5();
    lookUp(RoutineTrace{"QBSSTP"},
           {t.stpostsim, t.numst, R"(PSIMCH="%t", SETNO=%i)", R"(SETNO=%i is beyond the set table.)",
            "E-SETNO beyond NUMST", "E-Invalid value for STPOSTSIM"},
           setno, psimch, err);
}

void qbscsp(std::int32_t csno, std::string& psimch, ErrMsg& err)
{
    const auto& m = tables::hsinc1();
    lookUp(RoutineTrace{"QBSCSP"},
           {m.cspostsim, m.numcs, R"(PSIMCH="%t", CSNO=%i)", R"(CSNO=%i is beyond the coefficient table.)",
            "E-CSNO beyond NUMCS", "E-Invalid value for CSPOSTSIM"},
           csno, psimch, err);
}

void qbsssp(std::int32_t ssno, std::string& psimch, ErrMsg& err)
{
    const auto& t = tables::hsinc5();
    lookUp(RoutineTrace{"QBSSSP"},
           {t.sspostsim, t.numss, R"(PSIMCH="%t", SSNO=%i)", R"(SSNO=%i is beyond the subset table.)",
            "E-SSNO beyond NUMSS", "E-Invalid value for SSPOSTSIM"},
           ssno, psimch, err, [&](ErrMsg& e) {
               // Runs after a bad flag was read, so ssno is already known to lie between 1 and
               // numss here.
               services::zvto2(R"(LitSetNo=%i, BigSetNo=%i)", R"(\x)", "", "", t.ssltsn(ssno), t.ssbgsn(ssno), e);
           });
}

}  // namespace modelaccess
