// pqscrs: the run tables and stores as the statement's transfers take them,
// the reach into model storage, and the Display-file writer's entry.
#include <utility>

#include "modelaccess/storageaccess.hpp"
#include "modelaccess/pqscrs_statement.hpp"
#include "modelaccess/storage.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/worktables.hpp"

namespace modelaccess::pqscrs_detail {

namespace {

}  // namespace

harray::SetNameTables setNames()
{
    const auto& t5 = tables::hsinc5();
    return harray::SetNameTables{t5.stnm, t5.stelst, t5.elad, tables::hsinc3().stel};
}

// For the reader, the intertemporal shift of an argument's list entry is
// that subset's SSIOS, so the table handed over as the set sizes is SSIOS.
harray::SubsetMaps readMaps(const Statement& st)
{
    const auto& t5 = tables::hsinc5();
    harray::SubsetMaps m;
    // A fixed element outranks a map, so its dimension is passed as 0: map counts 2, 3 with fixed
    // 0, 4 become 2, 0.
    for (std::size_t k = 0; k < 7; ++k) m.stx[k] = st.fixed[k] > 0 ? 0 : st.mapCounts[k];
    m.list = st.listAsRead;
    m.ssmp = whole(tables::hsinc6().ssmp);
    m.ssmpst = whole(t5.ssmpst);
    m.ssz = whole(t5.ssios);
    return m;
}

harray::SectionMaps sectionMaps(const Statement& st)
{
    harray::SectionMaps m;
    m.ssmp = whole(tables::hsinc6().ssmp);
    for (std::size_t k = 0; k < 7; ++k) m.codes[k] = st.fixed[k] > 0 ? 0 : st.mapCounts[k];
    // The prepared list already holds offsets into ssmp, whereas readMaps passes the subset
    // numbers as read together with the ssmpst table of starts. The two lists must not be
    // exchanged.
    m.chain = st.listPrepared;
    m.ssios = whole(tables::hsinc5().ssios);
    return m;
}

// These four are views of shared run tables, not copies, so the next transfer overwrites what they
// show. Buffer and work array are separate stores because a mapped transfer uses both at once.
std::span<float> realBuffer() { return whole(tables::hsinc4().rcmem); }
std::span<std::int32_t> intBuffer() { return whole(tables::hsinc4().icmem); }
std::span<float> realWork() { return whole(tables::zvrwk().rwork); }
std::span<std::int32_t> intWork() { return whole(tables::zviwk().iwork); }

harray::ElementInfo elementInfo(const Statement& st, const harray::SetNameTables& names)
{
    harray::ElementInfo info;
    info.haveInfo = 1;
    info.name = st.name12;
    info.sets = st.argSets;
    info.fixed = st.fixed;
    info.tables = &names;
    return info;
}

bool textTransfer(std::string_view action, int unit, harray::RealTextTransfer& t, ErrMsg& err)
{
    std::int32_t done = 0;
    harray::rwr7tx(action, unit, t, done, err);
    // err is tested first, so a reported failure keeps its own message; `done` at 0 with no error
    // is a separate outcome and gets the stop message.
    if (kPqscrs.failed(err)) return false;
    if (done == 0) return kPqscrs.failFalse("E-Stop because of RWR7TX error", err);
    return true;
}

// The integer counterpart, chosen by the type of the transfer, with the same order of tests.
bool textTransfer(std::string_view action, int unit, harray::IntTextTransfer& t, ErrMsg& err)
{
    std::int32_t done = 0;
    harray::rwi2tx(action, unit, t, done, err);
    if (kPqscrs.failed(err)) return false;
    if (done == 0) return kPqscrs.failFalse("E-Stop because of RWI2TX error", err);
    return true;
}

ArgSelection selection(const Statement& st)
{
    ArgSelection s;
    s.useArgInfo = 1;
    s.argSetNo = st.ranging;
    s.argEltNo = st.fixed;
    s.skipPostSimSubsets = st.notPostsim ? 1 : 0;
    s.numSubsetsToSearch = st.numSubsetsToSearch;
    return s;
}

bool realStorage(const Statement& st, std::span<float>& values, Sizes7& extents, ErrMsg& err)
{
    ArrayRef ref;
    const StorageKind kind = st.isVariable ? StorageKind::variable : StorageKind::coefficient;
    // The type asked for is fixed at 'r', so this serves real objects only. For a variable, csno
    // holds the variable's number.
    if (!modelStorage(kPqscrs, kind, st.csno, 'r', true, ref, err)) return false;
    if (!realValues(kPqscrs, ref, values, err)) return false;
    // The extents are the declared ones, which are at least 1, so an empty set shows as 1 here.
    // They are set only once the storage has been found.
    extents = st.declared;
    return true;
}

}  // namespace modelaccess::pqscrs_detail
