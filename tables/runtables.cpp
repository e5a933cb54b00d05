#include "tables/runtables.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "services/core/context.hpp"
#include "services/core/tablealloc.hpp"

namespace tables {

using services::allocateGroup;
using services::blanks;
using services::groupArray;
using services::GroupShape;
using services::TableAllocator;

namespace {

Hsinc1 g_hsinc1;
Hsinc1b g_hsinc1b;
Hsinc5 g_hsinc5;
Hscomp g_hscomp;

const bool g_registered = services::registerReset([] {
    g_hsinc1 = Hsinc1{};
    g_hsinc1b = Hsinc1b{};
    g_hsinc5 = Hsinc5{};
    g_hscomp = Hscomp{};
});

}  // namespace

Hsinc1& hsinc1()
{
    (void)g_registered;
    return g_hsinc1;
}

Hsinc1b& hsinc1b()
{
    (void)g_registered;
    return g_hsinc1b;
}

Hsinc5& hsinc5()
{
    (void)g_registered;
    return g_hsinc5;
}

int Hsinc5::checkedFile(int i, int v) const
{
    if (!afnTable.allocated() || !afsTable.allocated() || i < 1 || i > afnTable.extent(1) || v < 1
        || v > kFileVersions) {
        std::fprintf(stderr, "file table index (%d,%d) outside 1..%lld x 1..%d\n", i, v,
                     static_cast<long long>(afnTable.extent(1)), kFileVersions);
        std::abort();
    }
    return i;
}

Hscomp& hscomp()
{
    (void)g_registered;
    return g_hscomp;
}

void allvc(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLVC", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.vcnind, t.mmnvc, n, std::int32_t{0}, GroupShape{0, 1, 1, 0}),
                  groupArray(t.vcstnp, t.mmnvc, n, std::int32_t{0}),
                  groupArray(t.ncp, t.mmnvc, n, std::int32_t{0}),
                  groupArray(t.vcwkst, t.mmnvc, n, std::int32_t{0}, GroupShape{0, 1, 1, 0}),
                  groupArray(t.colbf, t.mmnvc, n, std::int32_t{0}),
                  groupArray(t.ncsmvc, t.mmnvc, n, std::int32_t{0}),
                  groupArray(t.vcdim, t.mmnvc, n, std::int32_t{0}, GroupShape{0, 1, 0, kMaxArguments}),
                  groupArray(t.vcnam, t.mmnvc, n, blanks(15)),
                  groupArray(t.vcpgch, t.mmnvc, n, ' '),
                  groupArray(t.vcstat, t.mmnvc, n, ' '),
                  groupArray(t.smnd, t.mmnvc, n, ' '),
                  groupArray(t.vctp, t.mmnvc, n, ' '),
                  groupArray(t.vclb, t.mmnvc, n, blanks(80)),
                  groupArray(t.vclev, t.mmnvc, n, std::int32_t{0}),
                  groupArray(t.vclevc, t.mmnvc, n, blanks(16)));
}

void allvcs(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLVCS", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.vcstn, t.dvcstn, n, std::int32_t{0}));
}

void allcs(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLCS", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.csnind, t.mmncs, n, std::int32_t{0}),
                  groupArray(t.csstnp, t.mmncs, n, std::int32_t{0}),
                  groupArray(t.cswkst, t.mmncs, n, std::int32_t{0}),
                  groupArray(t.csdim, t.mmncs, n, std::int32_t{0}, GroupShape{0, 1, 0, kMaxArguments}),
                  groupArray(t.ucwkst, t.mmncs, n, std::int32_t{0}, GroupShape{0, 1, 1, 0}),
                  groupArray(t.dwkpos, t.mmncs, n, std::int32_t{0}),
                  groupArray(t.csdif, t.mmncs, n, std::int32_t{0}),
                  groupArray(t.csow, t.mmncs, n, std::int32_t{0}),
                  groupArray(t.csmpdm, t.mmncs, n, std::int32_t{0}),
                  groupArray(t.csmpcd, t.mmncs, n, std::int32_t{0}),
                  groupArray(t.cstp, t.mmncs, n, ' '),
                  groupArray(t.csas, t.mmncs, n, ' '),
                  groupArray(t.csnam, t.mmncs, n, blanks(12)),
                  groupArray(t.csiufm, t.mmncs, n, ' '),
                  groupArray(t.cssmch, t.mmncs, n, ' '),
                  groupArray(t.cscalc, t.mmncs, n, ' '),
                  groupArray(t.csnud, t.mmncs, n, ' '),
                  groupArray(t.cslb, t.mmncs, n, blanks(80)),
                  groupArray(t.csvrp, t.mmncs, n, std::int32_t{0}),
                  groupArray(t.cspostsim, t.mmncs, n, ' '),
                  groupArray(t.csmptp, t.mmncs, n, blanks(2)));
}

void allcss(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLCSS", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.csstn, t.dcsstn, n, std::int32_t{0}));
}

void alcsvr(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALCSVR", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.csvrst, t.dcsvrs, n, ' '));
}

void allcmv(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLCMV", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.csmvc, t.dcsmvc, n, std::int32_t{0}));
}

void alleq(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLEQ", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.eqnind, t.mmneq, n, std::int32_t{0}),
                  groupArray(t.eqstnp, t.mmneq, n, std::int32_t{0}),
                  groupArray(t.neq, t.mmneq, n, std::int32_t{0}),
                  groupArray(t.rowbf, t.mmneq, n, std::int32_t{0}),
                  groupArray(t.eqpgch, t.mmneq, n, ' '),
                  groupArray(t.eqstat, t.mmneq, n, ' '),
                  groupArray(t.eqlb, t.mmneq, n, blanks(80)),
                  groupArray(t.eqnam, t.mmneq, n, blanks(20)),
                  groupArray(t.eqnsubmat, t.mmneq, n, std::int32_t{0}));
}

void alleqs(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLEQS", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.eqstn, t.deqstn, n, std::int32_t{0}));
}

void allrd(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLRD", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.rdfln, t.mmnrd, n, std::int32_t{0}),
                  groupArray(t.rddrls, t.mmnrd, n, std::int32_t{0}),
                  groupArray(t.rdcsn, t.mmnrd, n, std::int32_t{0}),
                  groupArray(t.rdlnm, t.mmnrd, n, blanks(70)),
                  groupArray(t.rdtxor, t.mmnrd, n, ' '),
                  groupArray(t.rdarg, t.mmnrd, n, std::int32_t{0}, GroupShape{0, 1, 0, kMaxArguments}),
                  groupArray(t.rdinit, t.mmnrd, n, ' '),
                  groupArray(t.rdhd, t.mmnrd, n, blanks(4)));
}

void allud(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLUD", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.udlscn, t.mmnud, n, std::int32_t{0}),
                  groupArray(t.udncvi, t.mmnud, n, std::int32_t{0}),
                  groupArray(t.udcvip, t.mmnud, n, std::int32_t{0}),
                  groupArray(t.udtp, t.mmnud, n, ' '));
}

void alludcvi(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLUDCVI", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.udcvi, t.dimudcvi, n, std::int32_t{0}));
}

void allcvc(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLCVC", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.cvcncp, t.mmncvc, n, std::int32_t{0}),
                  groupArray(t.cvcnin, t.mmncvc, n, std::int32_t{0}),
                  groupArray(t.excmp, t.mmncvc, n, std::int32_t{0}),
                  groupArray(t.endcmp, t.mmncvc, n, std::int32_t{0}),
                  groupArray(t.shcomp, t.mmncvc, n, std::int32_t{0}),
                  groupArray(t.oncomp, t.mmncvc, n, std::int32_t{0}),
                  groupArray(t.colbfc, t.mmncvc, n, std::int32_t{0}),
                  groupArray(t.cvcnam, t.mmncvc, n, blanks(15)),
                  groupArray(t.ovname, t.mmncvc, n, blanks(15)),
                  groupArray(t.cvctp, t.mmncvc, n, ' '),
                  groupArray(t.cvclvn, t.mmncvc, n, blanks(12)));
}

void allcvs(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLCVS", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.cvcstn, t.dcvcsn, n, std::int32_t{0}));
}

void allbvc(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLBVC", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.bvcncp, t.mmnbvc, n, std::int32_t{0}),
                  groupArray(t.bvcnin, t.mmnbvc, n, std::int32_t{0}),
                  groupArray(t.bvcnam, t.mmnbvc, n, blanks(15)),
                  groupArray(t.bvctp, t.mmnbvc, n, ' '),
                  groupArray(t.vclvc1, t.mmnbvc, n, ' '),
                  groupArray(t.sbcomp, t.mmnbvc, n, std::int32_t{0}),
                  groupArray(t.bvclvn, t.mmnbvc, n, blanks(12)));
}

void allbvs(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLBVS", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.bvcstn, t.dbvcsn, n, std::int32_t{0}));
}

void allig(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLIG", ""};
    auto& t = hsinc5();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.ncsrig, t.mmnig, n, std::int32_t{0}),
                  groupArray(t.igtp, t.mmnig, n, blanks(2)),
                  groupArray(t.doig, t.mmnig, n, ' '),
                  groupArray(t.igpostsim, t.mmnig, n, ' '),
                  groupArray(t.iglno, t.mmnig, n, std::int32_t{0}),
                  groupArray(t.igtbn, t.mmnig, n, std::int32_t{0}));
}

void allrig(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLRIG", ""};
    auto& t = hsinc5();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.csrig, t.dcsrig, n, std::int32_t{0}));
}

void allfm(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLFM", ""};
    auto& t = hsinc5();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.fmhasras, t.mmnfm, n, ' '));
}

void allin(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLIN", ""};
    auto& t = hsinc5();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.innam, t.mmnin, n, blanks(12)));
}

void allwr(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLWR", ""};
    auto& t = hsinc5();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.wrfln, t.mmnwr, n, std::int32_t{0}),
                  groupArray(t.wrhd, t.mmnwr, n, blanks(4)),
                  groupArray(t.wrvltp, t.mmnwr, n, ' '));
}

void alltr(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLTR", ""};
    auto& t = hsinc5();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.trfln1, t.mmntr, n, std::int32_t{0}),
                  groupArray(t.trfln2, t.mmntr, n, std::int32_t{0}),
                  groupArray(t.trhd, t.mmntr, n, blanks(4)),
                  groupArray(t.trifheaderexists, t.mmntr, n, ' '));
}

void allfl(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLFL", ""};
    auto& t = hsinc5();
    allocateGroup(kAllocator, "", err,
                  groupArray(t.afnTable, t.mmnfl, n, blanks(kFileNameLength), GroupShape{0, 1, 0, kFileVersions}),
                  groupArray(t.afsTable, t.mmnfl, n, 'n', GroupShape{0, 1, 0, kFileVersions}),
                  groupArray(t.fltyp, t.mmnfl, n, blanks(3)),
                  groupArray(t.flfm, t.mmnfl, n, ' '),
                  groupArray(t.fludst, t.mmnfl, n, 'n'),
                  groupArray(t.flstat, t.mmnfl, n, ' '),
                  groupArray(t.flspsp, t.mmnfl, n, ' '),
                  groupArray(t.fllnam, t.mmnfl, n, blanks(kLogicalNameLength)),
                  groupArray(t.flanam, t.mmnfl, n, blanks(40)),
                  groupArray(t.fltoo, t.mmnfl, n, blanks(3)),
                  groupArray(t.flrls, t.mmnfl, n, std::int32_t{0}),
                  groupArray(t.flsm, t.mmnfl, n, std::int32_t{0}),
                  groupArray(t.fludh1, t.mmnfl, n, blanks(4)),
                  groupArray(t.flntru, t.mmnfl, n, std::int32_t{0}),
                  groupArray(t.fltempcopy, t.mmnfl, n, 'n'));
}

void alloccinfo(std::int32_t e, std::int32_t v, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"AllOccInfo", ""};
    auto& t = hsinc1();
    const std::int32_t ne = std::max(1, e);
    const std::int32_t nv = std::max(1, v);
    allocateGroup(kAllocator, "", err, groupArray(t.eqoccinfo, t.dimeqoccinfo, ne, std::int32_t{0}),
                  groupArray(t.vcoccinfo, t.dimvcoccinfo, nv, std::int32_t{0}),
                  groupArray(t.vcoccsinfo, t.dimvcoccinfo, nv, std::int32_t{0}));
}

void alloir(std::int32_t op, std::int32_t in, std::int32_t rc, std::int32_t ic, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLOIR", ""};
    auto& t = hsinc1b();
    allocateGroup(kAllocator, "", err, groupArray(t.hsop, t.mmhsop, op, blanks(2)),
                  groupArray(t.hsint, t.mmhsin, in, std::int32_t{0}), groupArray(t.hsrc, t.mmhsrc, rc, 0.0f),
                  groupArray(t.hsic, t.mmhsic, ic, std::int32_t{0}));
}

void allril(std::int32_t rs, std::int32_t is, std::int32_t lg, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLRIL", ""};
    auto& t = hsinc1b();
    const GroupShape deep{kInterpreterDepth, 1, 0, 0};
    allocateGroup(kAllocator, "", err, groupArray(t.rs, t.mmhsrs, rs, 0.0, deep),
                  groupArray(t.is, t.mmhsis, is, std::int32_t{0}, deep),
                  groupArray(t.lg, t.mmhslg, lg, std::int32_t{0}, deep));
}

void allcspos(ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLCSPOS", ""};
    auto& t = hsinc1();
    allocateGroup(kAllocator, "", err, groupArray(t.cspos, nullptr, t.mmncs, std::int32_t{0}));
}

void allst(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLST", "dp"};
    auto& t = hsinc5();
    const std::int32_t m = std::max(1, n);
    allocateGroup(kAllocator, action, err, groupArray(t.ssz, t.mmnst, m, std::int32_t{-1}),
                  groupArray(t.szub, t.mmnst, m, std::int32_t{0}), groupArray(t.stist, t.mmnst, m, std::int32_t{0}),
                  groupArray(t.elad, t.mmnst, m, std::int32_t{0}), groupArray(t.stiscn, t.mmnst, m, std::int32_t{0}),
                  groupArray(t.stiecn, t.mmnst, m, std::int32_t{0}), groupArray(t.stisin, t.mmnst, m, std::int32_t{0}),
                  groupArray(t.stiein, t.mmnst, m, std::int32_t{0}), groupArray(t.sttp, t.mmnst, m, ' '),
                  groupArray(t.stelst, t.mmnst, m, ' '), groupArray(t.stnm, t.mmnst, m, blanks(12)),
                  groupArray(t.stlb, t.mmnst, m, blanks(80)), groupArray(t.stistm, t.mmnst, m, blanks(6)),
                  groupArray(t.stelhd, t.mmnst, m, blanks(4)), groupArray(t.stelfn, t.mmnst, m, std::int32_t{0}),
                  groupArray(t.stpostsim, t.mmnst, m, ' '));
}

void allss(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLSS", "dp"};
    auto& t = hsinc5();
    allocateGroup(
        kAllocator, action, err, groupArray(t.ssios, t.mmnss, n, kUnsetSubset),
        groupArray(t.ssltsn, t.mmnss, n, std::int32_t{0}), groupArray(t.ssbgsn, t.mmnss, n, std::int32_t{0}),
        groupArray(t.ssmpst, t.mmnss, n, kUnsetSubset, GroupShape{0, 1, 1, 0}),
        groupArray(t.ssenfn, t.mmnss, n, std::int32_t{0}), groupArray(t.ssenhd, t.mmnss, n, blanks(4)),
        groupArray(t.sspostsim, t.mmnss, n, ' '));
    // The entry after the last subset is where the main program starts the
    // layout of the mappings.
    if (!err.isError() && t.ssmpst.size() >= 1) t.ssmpst.flat(t.ssmpst.size()) = 1;
}

void pqalcp(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"PQALCP", "dp"};
    auto& t = hscomp();
    constexpr float kTolerance = 0.00002f;
    allocateGroup(kAllocator, action, err, groupArray(t.cpint, t.mmncp, n, std::int32_t{0}, GroupShape{11, 1, 0, 0}),
                  groupArray(t.cpreal, t.mmncp, n, 0.0f, GroupShape{2, 1, 0, 0}),
                  groupArray(t.cpchar, t.mmncp, n, blanks(63)), groupArray(t.cpeactol, t.mmncp, n, kTolerance),
                  groupArray(t.cpbactol, t.mmncp, n, kTolerance));
}

}  // namespace tables
