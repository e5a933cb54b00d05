// pqscrs: the run tables and stores as the statement's transfers take them,
// the reach into model storage, and the Display-file writer's entry.
#include <utility>

#include "modelaccess/pqscrs_display.hpp"
#include "modelaccess/pqscrs_statement.hpp"
#include "modelaccess/storage.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/worktables.hpp"

namespace modelaccess {

namespace {

// The writer belongs to the program, not to one run.
DisplayWriter g_displayWriter;

}  // namespace

void setDisplayWriter(DisplayWriter writer) { g_displayWriter = std::move(writer); }

void pqdsp(const DisplayRequest& request, services::ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PQDSP"};
    if (!g_displayWriter) return kTrace.internal("E-Display writer not installed", err);
    g_displayWriter(request, err);
}

}  // namespace modelaccess

namespace modelaccess::pqscrs_detail {

namespace {

template <class T>
std::span<T> whole(services::FArray<T>& a)
{
    return std::span<T>(a.data(), static_cast<std::size_t>(a.size()));
}

template <class T>
std::span<const T> whole(const services::FArray<T>& a)
{
    return std::span<const T>(a.data(), static_cast<std::size_t>(a.size()));
}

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
    m.chain = st.listPrepared;
    m.ssios = whole(tables::hsinc5().ssios);
    return m;
}

std::span<float> realBuffer() { return whole(tables::hsinc4().rcmem); }
std::span<std::int32_t> intBuffer() { return whole(tables::hsinc4().icmem); }
std::span<float> realWork() { return whole(tables::zvrwk().rwork); }
std::span<std::int32_t> intWork() { return whole(tables::zviwk().iwork); }

bool realStorage(const Statement& st, std::span<float>& values, Sizes7& extents, ErrMsg& err)
{
    const auto& t1 = tables::hsinc1();
    const std::string_view name = st.isVariable ? services::trimmedView(t1.vcnam(st.csno))
                                                : services::trimmedView(t1.csnam(st.csno));
    ArrayRef ref;
    if (st.isVariable) {
        RealSlots slots;
        ssvtp(st.csno, slots, err);
        if (kPqscrs.failed(err)) return false;
        ref = slots.find(st.narg);
    } else {
        CoefficientSlots slots;
        ssctp(st.csno, slots, err);
        if (kPqscrs.failed(err)) return false;
        ref = slots.find(st.narg, 'r');
    }
    if (ref.null() || ref.reals() == nullptr)
        return kPqscrs.internal("E-No storage for " + std::string(name), err), false;
    if (!ref.contiguous() || ref.rank() != slotRank(st.narg))
        return kPqscrs.internal("E-Unexpected storage of " + std::string(name), err), false;
    extents = harray::kOnes7;
    for (std::int32_t i = 1; i <= st.narg; ++i) {
        const std::int32_t size = tables::hsinc5().ssz(st.argSets[static_cast<std::size_t>(i - 1)]);
        if (ref.extent(i) != size)
            return kPqscrs.internal("E-Set size differs from storage of " + std::string(name), err), false;
        extents[static_cast<std::size_t>(i - 1)] = std::max(size, 1);
    }
    values = std::span<float>(ref.reals(), static_cast<std::size_t>(ref.count()));
    return true;
}

}  // namespace modelaccess::pqscrs_detail
