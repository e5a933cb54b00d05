/*
 * Writes single file and set entries into run tables that the caller has already allocated; putSet
 * also needs the elements file open on units1().directWork when the set has names.
 */
#include "statements/tests/support/smallmodel.hpp"

#include <algorithm>

#include "services/core/text.hpp"
#include "statements/units1.hpp"
#include "tables/directrecords.hpp"
#include "tables/runtables.hpp"

namespace statements::testing {

void putFile(std::int32_t f, const std::string& name, const std::string& type, char form)
{
    auto& t = tables::hsinc5();
    t.fllnam(f) = services::padded(name, 20);
    t.fltyp(f) = type;
    t.flfm(f) = form;
}

void putSet(std::int32_t s, const std::string& name, char type, char state, const std::vector<std::string>& names,
            std::int32_t& next)
{
    auto& t = tables::hsinc5();
    t.numst = std::max(t.numst, s);
    t.stnm(s) = services::padded(name, 12);
    t.sttp(s) = type;
    t.stelst(s) = state;
    t.szub(s) = static_cast<std::int32_t>(names.size());
    // With next at 4 and two names, elad is 4, szub is 2 and next ends at 6. A set without names
    // leaves next unchanged.
    t.elad(s) = next;
    t.stiscn(s) = t.stiecn(s) = -1;
    t.stisin(s) = t.stiein(s) = 0;
    t.stpostsim(s) = 'n';
    services::ErrMsg err;
    for (const auto& n : names) tables::qbptrc(units1().directWork, next++, services::padded(n, 12), err);
}

}  // namespace statements::testing
