/*
 * Holds the out-of-line parts of the formula arithmetic: recording the first arithmetic error,
 * looking up set sizes and subset mappings, and checking storage before loops address it.
 * calculate ties them together by running a routine's loops with a fresh Divisions and then
 * turning the outcome into a report.
 */
#include "driver/genarith.hpp"

#include <algorithm>
#include <string>

#include "services/arith.hpp"
#include "services/core/text.hpp"
#include "statements/aritherror.hpp"
#include "statements/report.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace driver {

void recordActiveIndices(ActiveIndices at)
{
    auto& e = statements::aritherror();
    const auto n = std::min<std::size_t>(at.size(), statements::kMaxActiveIndices);
    e.numActiveInd = static_cast<std::int32_t>(n);
    std::size_t k = 0;
    for (const ActiveIndex& i : at) {
        // Slots from n on keep their earlier contents, so numActiveInd alone tells how many
        // entries belong to this error.
        if (k == n) break;
        e.errorIndName[k] = services::blanks(12);
        services::assign(e.errorIndName[k], i.name);
        e.errorIndSetNo[k] = i.set;
        e.errorIndVal[k] = i.value;
        ++k;
    }
}

float Divisions::failed(std::int32_t code, float a, float b, ActiveIndices at, std::int32_t divNo)
{
    // Later failures must leave aritherror alone, or the report would mix the first code with
    // another division's operands.
    if (code_ != 0) return 1.0f;
    code_ = code;
    auto& e = statements::aritherror();
    e.errorDivNo = divNo;
    e.errorRVal1 = a;
    e.errorRVal2 = b;
    recordActiveIndices(at);
    return 1.0f;
}

std::int64_t setExtent(std::int32_t set)
{
    const std::int32_t n = tables::hsinc5().ssz(set);
    return n < 0 ? 0 : n;
}

std::int32_t subsetMap(std::int32_t subset, std::int32_t x)
{
    // Both the start and x count from 1, hence the -1: with a start of 11, element 3 is in slot
    // 13.
    return tables::hsinc6().ssmp(tables::hsinc5().ssmpst(subset) + x - 1);
}

bool fixedElement(std::int32_t subset, std::int32_t& position, const services::RoutineTrace& trace, ErrMsg& err)
{
    const auto& r = tables::hsinc5();
    const std::int32_t small = r.ssltsn(subset);
    const std::int32_t start = r.ssmpst(subset);
    const auto& m = tables::hsinc6();
    // A start below 1 means no slots; a start equal to the store's size is still its last valid
    // slot. position is written only on success.
    if (r.ssz(small) < 1 || start < 1 || start > m.ssmp.size()) {
        trace.internal("E-Fixed element of empty subset " + std::to_string(subset), err);
        return false;
    }
    position = m.ssmp(start);
    return true;
}

bool arrayFits(const FArray<float>& a, std::int64_t elements, std::string_view what, const services::RoutineTrace& trace,
               ErrMsg& err)
{
    if (!a.allocated()) {
        trace.internal("E-" + std::string(what) + " is not allocated", err);
        return false;
    }
    // An exact fit passes: 12 elements in an array of 12 are accepted, 13 are not.
    if (elements > a.size()) {
        trace.internal("E-" + std::string(what) + " smaller than its sets", err);
        return false;
    }
    return true;
}

std::string contextText(std::string text)
{
    // Longer text is cut as well: 130 characters lose their last 10.
    text.resize(120, ' ');
    return text;
}

bool calculate(const RoutineCompute& compute, int unit, const std::string& action, std::string_view place,
               const services::RoutineTrace& trace, ErrMsg& err)
{
    auto& h1 = tables::hsinc1();
    Divisions div(h1.zdzval, h1.ndzval);
    compute(div, trace, err);
    // A failure in compute comes first, because its loops may have stopped early and it has
    // already added the trace. pqier adds no tag, so the trace is added by hand after it.
    if (err.isError()) return false;   // reported under the routine's trace
    if (div.code() != 0) {
        statements::pqier(div.code(), unit, err);
        trace.trace();
        return false;
    }
    services::zvaprw2(1, unit, 0, 0, " while calculating " + action, place, err);
    return !trace.failed(err);
}

}  // namespace driver
