// The closure's toy model, its Auxiliary Statement and Table files written
// by the build from the stand-in manifest toy-closure, read as a program's
// start-up reads them.
//
//   sets        1 REG {usa, eu, row}   2 COM {food, mfg}
//               3 REGX {row, usa}, a subset of REG out of REG's order
//               4 TIME, indices 0 to 3 (stem t)   5 TFWD, indices 1 to 3, an
//               intertemporal subset of TIME
//               6 IND, 4 elements whose names are unknown (its size read)
//               7 EMPTY, no elements
//   variables   1 p(COM,REG) c   2 q(REG) c   3 g c (a scalar)   4 b(REG) b
//               5 vs(REG) s      6 vo(REG) o  7 $cp1_e(REG) c    8 $cp1_d(REG) c
//               9 $cp1_lb(REG) c              10 $del_Comp c
//   equations   1 E_c c   2 E_e e (left out of the system)   3 E_b b (gives b)
//               4-6 E_cp1_e, E_cp1_lb, E_cp1_d c: the complementarity CP1 of q
//               (lower bound 0), its expression $cp1_e
//   coefficients 1 NIND (IND's size)   2 QLEV (q's levels)   3 ELEV ($cp1_e's levels)
//   20 columns: p 6, q 3, g 1, $cp1_e 3, $cp1_d 3, $cp1_lb 3, $del_Comp 1
#pragma once

#include <cstdint>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/auxhead.hpp"
#include "closure/arguments.hpp"
#include "closure/checks.hpp"
#include "closure/choose.hpp"
#include "closure/closurestatements.hpp"
#include "closure/componenttext.hpp"
#include "closure/driverprep.hpp"
#include "closure/environment.hpp"
#include "closure/numberlist.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/context.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/units.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/modelaccess_double.hpp"

namespace closure::testing {

// The folder the build wrote the pair into, and the pair's program name.
std::string toyKitDir();
inline constexpr const char* kToyKitProgram = "toyclosure";
// The size the model's data give the set of unknown names (its coefficient
// NIND, number 1): whoever answers the model access layer's reads gives it.
inline constexpr std::int32_t kToyKitIndustries = 4;

// Reads <dir>/<program>.axs and .axt as a program's start-up does (pqraxs,
// the start-up tables, pqrxt1, pqrxt2, the fixed names parked and put into
// the element store), then carries out the set and subset statements after
// "BCBC" in file order as the preliminary pass does.  The records of the
// other statements are passed over, found by the record map
// <program>.axs.map.  The model access layer must be installed (a size-only
// set reads its size through it).
void loadToyPair(const std::string& dir, const std::string& program, auxfiles::AuxStatementHead& head,
                 services::ErrMsg& err);

// The pair loaded into the run's tables, with a Command file at hand and a
// temporary folder entered.  prepare() fills the condensed-variable tables
// as the closure driver does before it builds a closure; system() gives
// them as the closure statements read them.
class ToyKitFixture : public command::testing::CmfFixture {
protected:
    using V = std::vector<std::int32_t>;
    using Texts = std::vector<std::string>;

    void SetUp() override
    {
        CmfFixture::SetUp();
        command::install();   // the elements file is a new file: its name is checked
        enterTempDir();
        access.intValues[1] = {kToyKitIndustries};
        services::ErrMsg err;
        loadToyPair(toyKitDir(), kToyKitProgram, head, err);
        ASSERT_OK(err) << terminalText();
    }
    void TearDown() override
    {
        services::setCommandFileServices({});
        CmfFixture::TearDown();
    }

    void prepare(services::ErrMsg& err)
    {
        sizeObjects(err);
        if (err.isError()) return;
        const auto& m = tables::hsinc1();
        cvcnin.assign(static_cast<std::size_t>(head.numcvc), -1);
        cvcstn.assign(static_cast<std::size_t>(head.cvcstnSize), -1);
        cvclvn.assign(static_cast<std::size_t>(head.numcvc), "?");
        bvclvn.assign(static_cast<std::size_t>(head.numbvc), "?");
        CondensedPreparation p{head.numvc,  whole(m.vcstat), whole(m.vcnind), whole(m.vcstn), head.numcs,
                               whole(m.csnam), whole(m.csdif), head.numcvc,  head.numbvc,   cvcnin,
                               cvcstn,      cvclvn,        bvclvn};
        prepareCondensed(p, err);
        if (err.isError()) return;
        names.clear();
        for (std::int32_t v = 1; v <= head.numvc; ++v)
            if (m.vcstat(v) == 'c') names.push_back(m.vcnam(v));
        components.assign(cvcnin.size(), 0);
        tables::pqobsz(head.numcvc, cvcnin, cvcstn, std::vector<char>(cvcnin.size(), 'y'), "Variable", components,
                       err);
        columnsBefore.assign(components.size(), 0);
        std::exclusive_scan(components.begin(), components.end(), columnsBefore.begin(), 0);
    }
    // The components of every variable (NCP) and the rows of every equation
    // (NEQ), as the program's start-up sizes them once the set sizes are
    // known, and the rows of the condensed system.
    void sizeObjects(services::ErrMsg& err)
    {
        auto& m = tables::hsinc1();
        const std::vector<char> allVariables(static_cast<std::size_t>(m.numvc), 'y');
        const std::vector<char> allEquations(static_cast<std::size_t>(m.numeq), 'y');
        tables::pqobsz(m.numvc, whole(m.vcnind), whole(m.vcstn), allVariables, "Variable", whole(m.ncp), err);
        if (!err.isError())
            tables::pqobsz(m.numeq, whole(m.eqnind), whole(m.eqstn), allEquations, "Equation", whole(m.neq), err);
        totrow = 0;
        for (std::int32_t e = 1; e <= m.numeq; ++e)
            if (m.eqstat(e) == 'c') totrow += m.neq(e);
    }
    CondensedSystem system() const
    {
        return {head.numcvc, names,         cvclvn,          components, cvcnin,
                cvcstn,      columnsBefore, runSetTables(), setList(), runSubsetTables()};
    }
    // The same tables in the forms the readers of choices take.
    static SetNames setList()
    {
        const auto& t5 = tables::hsinc5();
        return {t5.numst, whole(t5.stnm)};
    }
    ObjectTables objects() const { return {head.numcvc, names, cvcnin, cvcstn}; }
    NamedVariables named(bool levelsAllowed = true) const { return {objects(), levelsAllowed, cvclvn}; }
    VariableNames variableNames(bool levelsAllowed = true) const
    {
        return {head.numcvc, names, components, levelsAllowed, cvclvn};
    }
    ChoiceVariables choice(bool labels = true) const
    {
        return {head.numcvc, names, components, columnsBefore, true, cvclvn, labels, objects(), runSetTables()};
    }
    // The condensed-variable number of a name (0: none).
    std::int32_t condensed(const std::string& name) const
    {
        for (std::size_t v = 0; v < names.size(); ++v)
            if (services::trimmedView(names[v]) == name) return static_cast<std::int32_t>(v + 1);
        return 0;
    }
    // The equation and set tables of the run with a closure's lists, as the
    // explanation of an invalid closure reads them.
    BalanceTables balance(std::span<const std::int32_t> exo, std::span<const std::int32_t> endo,
                          std::span<const std::int32_t> exList, std::span<const std::int32_t> endList) const
    {
        const auto& m = tables::hsinc1();
        const auto& t5 = tables::hsinc5();
        return {head.numcvc, names,          components, cvcnin, cvcstn, m.numeq, whole(m.eqnind), whole(m.eqstat),
                whole(m.eqstn), whole(t5.stnm), whole(t5.ssz), exo, endo, exList, endList};
    }
    // Writes the kit's closure with `exo` components of each condensed
    // variable exogenous (the first ones of a partly exogenous variable),
    // to an Environment file (or the closure part of an LU file) of the
    // given write type.  The file holds as many variables as `exo` has
    // counts; `fileNames` replaces the condensed names.
    void writeClosureFile(const std::string& path, const V& exo, const char* type = "ha", bool lu = false,
                          const Texts& fileNames = {})
    {
        V endo(exo.size(), 0), exList, endList;
        for (std::size_t v = 0; v < exo.size(); ++v) {
            endo[v] = components[v] - exo[v];
            if (exo[v] == 0 || endo[v] == 0) continue;
            for (std::int32_t k = 1; k <= components[v]; ++k) (k <= exo[v] ? exList : endList).push_back(k);
        }
        services::ErrMsg err;
        int unit = 0, opened = 0;
        services::zvunit("new", unit, err);
        services::opflpn(unit, path, "new", "unformatted", opened, err);
        const StoredClosure c{"toyclos",  1,   "the closure's toy model", static_cast<std::int32_t>(exo.size()),
                              fileNames.empty() ? names : fileNames,      components,
                              exo,        endo, static_cast<std::int32_t>(exList.size()), exList,
                              static_cast<std::int32_t>(endList.size()), endList};
        const std::string runType = services::zvbas1().programenvfilewritetype;
        services::zvbas1().programenvfilewritetype = type;
        writeEnvironment(unit, lu, "tester", c, err);
        services::zvbas1().programenvfilewritetype = runType;
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
        ASSERT_OK(err);
    }

    tables::testing::ModelAccessDouble access;
    auxfiles::AuxStatementHead head;
    V cvcnin, cvcstn, components, columnsBefore;
    std::int64_t totrow = 0;   // rows of the condensed system
    Texts cvclvn, bvclvn, names;
};

}  // namespace closure::testing
