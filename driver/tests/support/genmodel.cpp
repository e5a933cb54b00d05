/*
 * Fills the global model tables with generated names and with the sets, arguments and types of a
 * shape table. installShapeModel() allocates and fills the sets and coefficients;
 * installVariables() and setSize() then write to the same tables, so it has to run first. An
 * allocation that reports an error throws.
 */
#include "driver/tests/support/genmodel.hpp"

#include <map>
#include <stdexcept>
#include <string>

#include "services/core/text.hpp"
#include "tables/runtables.hpp"

namespace driver::testing {

void installShapeModel(const std::vector<CoefficientShape>& shapes, const std::vector<std::int32_t>& setSizes)
{
    using namespace tables;
    std::map<std::int32_t, std::int32_t> fixedSets;   // extent -> its set
    auto nsets = static_cast<std::int32_t>(setSizes.size());
    for (const auto& s : shapes)
        for (int d = 0; d < s.rank; ++d) {
            const Extent& e = s.extents[static_cast<std::size_t>(d)];
            // An extent met again shares its set. With two given sizes and extents 3, 2, 3 in
            // turn, extent 3 gets set 3, extent 2 gets set 4, and nsets ends at 4.
            if (e.set <= 0 && !fixedSets.count(e.fixed)) fixedSets[e.fixed] = ++nsets;
        }
    services::ErrMsg err;
    allst("p", nsets, err);
    allcs(static_cast<std::int32_t>(shapes.size()) + 1, err);
    allcss(static_cast<std::int32_t>(shapes.size()) * 7 + 1, err);
    if (err.isError()) throw std::runtime_error("shape model: " + err.trimmed());
    Hsinc5& r = hsinc5();
    r.numst = nsets;
    for (std::int32_t i = 1; i <= static_cast<std::int32_t>(setSizes.size()); ++i) r.ssz(i) = setSizes[static_cast<std::size_t>(i - 1)];
    for (const auto& [extent, set] : fixedSets) r.ssz(set) = extent;
    Hsinc1& m = hsinc1();
    m.numcs = 0;
    m.ncsstn = 0;
    for (const auto& s : shapes) {
        const std::int32_t c = ++m.numcs;
        std::string name = "C" + std::to_string(c);
        name.resize(12, ' ');
        m.csnam(c) = name;
        m.csnind(c) = s.rank;
        // The arguments of all coefficients lie one after another in csstn, so the start is noted
        // before the loop below adds this one's.
        m.csstnp(c) = m.ncsstn + 1;
        for (int d = 0; d < s.rank; ++d) {
            const Extent& e = s.extents[static_cast<std::size_t>(d)];
            m.csstn(++m.ncsstn) = e.set > 0 ? e.set : fixedSets[e.fixed];
        }
        m.cstp(c) = s.type == ElementType::integer ? 'i' : 'r';
        m.cspostsim(c) = 'n';
    }
}

void installVariables(const std::vector<CoefficientShape>& rows, std::int32_t numvc)
{
    using namespace tables;
    services::ErrMsg err;
    allvc(numvc + 1, err);
    allvcs(numvc * 7 + 1, err);
    if (err.isError()) throw std::runtime_error("variable model: " + err.trimmed());
    Hsinc1& m = hsinc1();
    m.numvc = numvc;
    m.nvcstn = 0;
    std::size_t k = 0;
    for (std::int32_t v = 1; v <= numvc; ++v) {
        std::string name = "V" + std::to_string(v);
        name.resize(15, ' ');
        m.vcnam(v) = name;
        m.vcstat(v) = 'c';
        m.vcstnp(v) = m.nvcstn + 1;
        m.vcnind(v) = 0;
        // k moves on at a match alone, so a row out of order would hold up all rows after it.
        if (k < rows.size() && rows[k].csno == v) {
            const CoefficientShape& s = rows[k++];
            m.vcnind(v) = s.rank;
            // The set number is copied as it stands; fixed extents are not mapped to their sets
            // here.
            for (int d = 0; d < s.rank; ++d) m.vcstn(++m.nvcstn) = s.extents[static_cast<std::size_t>(d)].set;
        }
    }
}

void setSize(std::int32_t set, std::int32_t size) { tables::hsinc5().ssz(set) = size; }

}  // namespace driver::testing
