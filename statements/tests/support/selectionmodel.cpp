/*
 * Turns three lists of specs into the model tables. It first clears both table groups, then counts
 * what the lists need, allocates, and only after that sets the counts and fills the entries.
 * Statement lists and variable uses are packed end to end in shared arrays, so the order of the
 * specs decides where each part lies.
 */
#include "statements/tests/support/selectionmodel.hpp"

#include <algorithm>

#include "services/core/errmsg.hpp"
#include "tables/runtables.hpp"

namespace statements::testing {

bool buildSelectionModel(const std::vector<StatementSpec>& statements,
                         const std::vector<CoefficientSpec>& coefficients,
                         const std::vector<VariableSpec>& variables)
{
    tables::hsinc1() = tables::Hsinc1{};
    tables::hsinc5() = tables::Hsinc5{};
    auto& t1 = tables::hsinc1();
    auto& t5 = tables::hsinc5();
    const auto nig = static_cast<std::int32_t>(statements.size());
    const auto ncs = static_cast<std::int32_t>(coefficients.size());
    const auto nvc = static_cast<std::int32_t>(variables.size());
    std::int32_t nrig = 0, nfm = 0, nwr = 0, nmvc = 0;
    for (const auto& s : statements) {
        nrig += static_cast<std::int32_t>(s.list.size());
        if (s.kind == "fm") ++nfm;
        if (s.kind == "wr") ++nwr;
    }
    for (const auto& v : variables) nmvc += static_cast<std::int32_t>(v.uses.size());
    services::ErrMsg err;
    // Each size is at least 1, so an empty list still gets an allocated table while its count, set
    // below, stays 0.
    tables::allig(std::max(nig, 1), err);
    tables::allrig(std::max(nrig, 1), err);
    tables::allfm(std::max(nfm, 1), err);
    tables::allwr(std::max(nwr, 1), err);
    tables::allcs(std::max(ncs, 1), err);
    tables::allvc(std::max(nvc, 1), err);
    tables::allcmv(std::max(nmvc, 1), err);
    if (err.isError()) return false;
    t5.numig = nig;
    t5.numfm = nfm;
    t5.numwr = nwr;
    t1.numcs = ncs;
    t1.numvc = nvc;
    // Running positions that are not reset per statement: lists {3, 5} and {2} give csrig 3, 5, 2
    // with ncsrig 2 and 1.
    std::int32_t rig = 0, fm = 0, wr = 0;
    for (std::int32_t ig = 1; ig <= nig; ++ig) {
        const auto& s = statements[static_cast<std::size_t>(ig - 1)];
        t5.igtp(ig) = s.kind;
        t5.igpostsim(ig) = s.postsim;
        t5.ncsrig(ig) = static_cast<std::int32_t>(s.list.size());
        t5.doig(ig) = '?';
        for (std::int32_t e : s.list) t5.csrig(++rig) = e;
        if (s.kind == "fm") {
            // Numbered within its own kind: for the kinds rd, fm, wr, fm the formulas get 1 and 2
            // and the write gets 1.
            t5.igtbn(ig) = ++fm;
            t5.fmhasras(fm) = s.ras;
        } else if (s.kind == "wr") {
            t5.igtbn(ig) = ++wr;
            t5.wrvltp(wr) = s.valueType;
        }
    }
    for (std::int32_t c = 1; c <= ncs; ++c) {
        const auto& s = coefficients[static_cast<std::size_t>(c - 1)];
        t1.cspostsim(c) = s.postsim;
        t1.csmpdm(c) = s.mapping ? 1 : 0;
        t1.csmpcd(c) = s.mapping ? 1 : 0;
        t1.csmptp(c) = s.mappingKind;
        t1.csnud(c) = s.nud;
        t1.csow(c) = s.ownFlag;
        t1.cscalc(c) = '?';
    }
    std::int32_t mvc = 0;
    for (std::int32_t v = 1; v <= nvc; ++v) {
        const auto& s = variables[static_cast<std::size_t>(v - 1)];
        t1.smnd(v) = s.submatrices;
        t1.vclev(v) = s.levels;
        t1.ncsmvc(v) = static_cast<std::int32_t>(s.uses.size());
        // Packed like csrig: a variable's part starts after the uses of all variables before it.
        for (std::int32_t c : s.uses) t1.csmvc(++mvc) = c;
    }
    return true;
}

}  // namespace statements::testing
