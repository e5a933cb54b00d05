/*
 * Builds a small model directly in the shared model and run tables. The constructor allocates them
 * and sets the counts to zero; each add method then raises a count, fills the entry of that number
 * and appends the argument sets to a running list. Sets must be added before the variables that
 * use them, since variable reads their sizes. sizeVariables comes last, when the variables are in
 * place.
 */
#include "tables/tests/support/smallmodel.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace tables::testing {

namespace {

// Throws, so a failed allocation stops the test before an unallocated table is written.
void check(const services::ErrMsg& err)
{
    if (err.isError()) throw std::runtime_error("small model: " + err.trimmed());
}

// Cuts or fills with blanks to exactly n characters, the fixed width of the name tables: "usa"
// with 12 becomes three letters and nine blanks.
std::string padded(const std::string& s, std::size_t n)
{
    std::string t = s.substr(0, std::min(s.size(), n));
    t.resize(n, ' ');
    return t;
}

}  // namespace

SmallModel::SmallModel()
{
    services::ErrMsg err;
    allst("p", 16, err);
    allss("p", 4, err);
    allel("p", 400, err);
    allvc(40, err);
    allvcs(200, err);
    allcs(40, err);
    allcss(200, err);
    alleq(40, err);
    alleqs(200, err);
    allcvc(40, err);
    allcvs(200, err);
    allbvc(40, err);
    allbvs(200, err);
    check(err);
    // The add methods number objects by raising these counts, so they must start at zero even if
    // an earlier model filled the tables. No add method enlarges a table.
    hsinc5().numst = 0;
    hsinc1().numvc = hsinc1().numcs = hsinc1().numeq = hsinc1().numcvc = hsinc1().numbvc = 0;
    hsinc1().nvcstn = hsinc1().ncsstn = hsinc1().neqstn = hsinc1().ncvcsn = hsinc1().nbvcsn = 0;
}

std::int32_t SmallModel::set(const std::string& name, const std::vector<std::string>& names, std::int32_t size)
{
    Hsinc5& r = hsinc5();
    const std::int32_t s = ++r.numst;
    // Names of the known sets lie one after another in the element store. After a known set of 2
    // and an unknown set of 5, the next known set starts at 3, because unknown sets take no room.
    std::int32_t used = 0;
    for (std::int32_t i = 1; i < s; ++i) used += r.stelst(i) == 'k' ? r.ssz(i) : 0;
    r.stnm(s) = padded(name, 12);
    r.elad(s) = used + 1;
    if (names.empty()) {
        // Without names the caller must give the size; the default of -1 would be stored as it is.
        r.ssz(s) = size;
        r.stelst(s) = 'u';
    } else {
        r.ssz(s) = static_cast<std::int32_t>(names.size());
        r.stelst(s) = 'k';
        for (std::size_t i = 0; i < names.size(); ++i) hsinc3().stel(used + 1 + static_cast<std::int32_t>(i)) = padded(names[i], 12);
    }
    return s;
}

std::int32_t SmallModel::coefficient(const std::string& name, const std::vector<std::int32_t>& sets, char type,
                                     char smch, char postsim)
{
    Hsinc1& m = hsinc1();
    const std::int32_t c = ++m.numcs;
    m.csnam(c) = padded(name, 12);
    m.csnind(c) = static_cast<std::int32_t>(sets.size());
    // Taken before the list grows, so it points at the first argument set. If the list has 2
    // entries, a new coefficient starts at 3.
    m.csstnp(c) = m.ncsstn + 1;
    for (const std::int32_t s : sets) m.csstn(++m.ncsstn) = s;
    m.cstp(c) = type;
    m.cssmch(c) = smch;
    m.cspostsim(c) = postsim;
    return c;
}

std::int32_t SmallModel::variable(const std::string& name, const std::vector<std::int32_t>& sets, char status,
                                  bool levels)
{
    Hsinc1& m = hsinc1();
    const std::int32_t v = ++m.numvc;
    m.vcnam(v) = padded(name, 15);
    m.vcnind(v) = static_cast<std::int32_t>(sets.size());
    m.vcstnp(v) = m.nvcstn + 1;
    for (const std::int32_t s : sets) m.vcstn(++m.nvcstn) = s;
    m.vcstat(v) = status;
    m.vcpgch(v) = 'y';
    m.vclev(v) = levels ? 1 : 0;
    std::int64_t product = 1;
    // Held at the limit after each factor, so the 64-bit product cannot overflow: two sets of
    // 100000 elements give 2147483647 instead of 10000000000.
    for (const std::int32_t s : sets) product = std::min<std::int64_t>(product * hsinc5().ssz(s), INT32_MAX);
    const auto n = static_cast<std::int32_t>(product);   // huge test sets: held at the largest integer
    if (status == 'c') {
        const std::int32_t k = ++m.numcvc;
        m.cvcnam(k) = padded(name, 15);
        m.cvcnin(k) = static_cast<std::int32_t>(sets.size());
        for (const std::int32_t s : sets) m.cvcstn(++m.ncvcsn) = s;
    }
    // Status c joins both lists, b only this one, and other statuses neither. The size is stored
    // here at once, while ncp waits for sizeVariables.
    if (status == 'c' || status == 'b') {
        const std::int32_t k = ++m.numbvc;
        m.bvcnam(k) = padded(name, 15);
        m.bvcnin(k) = static_cast<std::int32_t>(sets.size());
        m.bvcncp(k) = n;
        for (const std::int32_t s : sets) m.bvcstn(++m.nbvcsn) = s;
    }
    return v;
}

std::int32_t SmallModel::equation(const std::string& name, const std::vector<std::int32_t>& sets, char status)
{
    Hsinc1& m = hsinc1();
    const std::int32_t e = ++m.numeq;
    m.eqnam(e) = padded(name, 20);
    m.eqnind(e) = static_cast<std::int32_t>(sets.size());
    m.eqstnp(e) = m.neqstn + 1;
    for (const std::int32_t s : sets) m.eqstn(++m.neqstn) = s;
    m.eqstat(e) = status;
    m.eqpgch(e) = 'y';
    return e;
}

void SmallModel::sizeVariables()
{
    Hsinc1& m = hsinc1();
    for (std::int32_t v = 1; v <= m.numvc; ++v) {
        // A variable without arguments keeps the 1, being a single value.
        std::int64_t n = 1;
        for (std::int32_t k = 0; k < m.vcnind(v); ++k)
            n = std::min<std::int64_t>(n * hsinc5().ssz(m.vcstn(m.vcstnp(v) + k)), INT32_MAX);
        m.ncp(v) = static_cast<std::int32_t>(n);
    }
}

}  // namespace tables::testing
