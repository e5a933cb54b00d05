/*
 * Keeps the parser stacks in one process-wide object and sizes them group by group. Each allocator
 * only binds its trace name, its size variable and its arrays, with a fill value for each, and
 * leaves the work to allocateGroup. Arrays that share a size variable are passed in one call, so
 * that they keep matching sizes; a new companion array belongs in the same call as its group.
 */
#include "statements/parserstacks.hpp"

#include "services/core/context.hpp"
#include "statements/stackgroup.hpp"

namespace statements {

using detail::allocateGroup;
using detail::member;

namespace {
// Blank fill values whose lengths set the width of the string elements: 4 for token records, 6 for
// operator words, 12 for the index name companions.
const std::string kRecord(4, ' ');
const std::string kName6(6, ' ');
const std::string kName12(12, ' ');
}  // namespace

Qbstack& qbstack()
{
    // Built on first use, so the object is ready whichever caller comes first.
    static Qbstack module;
    return module;
}

namespace {
// Registered during static initialisation. A reset assigns a fresh object, so sizes and tops
// return to 0 together with the emptied arrays, and DivisionECSKChar to 's'.
const bool registered = services::registerReset([] { qbstack() = Qbstack{}; });
}  // namespace

void qbaxvk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbstack& q = qbstack();
    allocateGroup("QBAXVK", action, wanted, fallback, q.MXVESK, err, member(q.XVESK, kRecord));
}

void qbaoek(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbstack& q = qbstack();
    allocateGroup("QBAOEK", action, wanted, fallback, q.MMOESK, err, member(q.OESK, kRecord));
}

void qbavnk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbstack& q = qbstack();
    allocateGroup("QBAVNK", action, wanted, fallback, q.MMVNSK, err, member(q.VNSK, 0));
}

void qbavek(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbstack& q = qbstack();
    allocateGroup("QBAVEK", action, wanted, fallback, q.MMVESK, err, member(q.VESK, kRecord));
}

void qbalbk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbstack& q = qbstack();
    allocateGroup("QBALBK", action, wanted, fallback, q.MMLBSK, err, member(q.XLBSK, 0),
                  member(q.XLBSKLGNO, 0));
}

void qbaink(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbstack& q = qbstack();
    allocateGroup("QBAINK", action, wanted, fallback, q.MMINSK, err, member(q.STNISK, 0),
                  member(q.INNISK, 0), member(q.INAUSK, 0), member(q.INNMSK, kName12),
                  member(q.INSNSK, kName12));
}

void qbanck(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbstack& q = qbstack();
    allocateGroup("QBANCK", action, wanted, fallback, q.MMNCSK, err, member(q.NCSK, 0));
}

void qbamok(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbstack& q = qbstack();
    allocateGroup("QBAMOK", action, wanted, fallback, q.MMMOSK, err, member(q.MOSK, ' '));
}

void qbaopk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbstack& q = qbstack();
    // The last argument of OPDBSK is its factor: a group size of 50 gives it 100 elements and the
    // other arrays 50.
    allocateGroup("QBAOPK", action, wanted, fallback, q.MMOPSK, err, member(q.OPSK, kName6),
                  member(q.OPCHSK, ' '), member(q.OPINSK, 0), member(q.OPDBSK, 0, 2),
                  member(q.OELSK, 0));
}

void qbavtk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbstack& q = qbstack();
    allocateGroup("QBAVTK", action, wanted, fallback, q.MMVTSK, err, member(q.VTSK, ' '),
                  member(q.VELSK, 0), member(q.VTINSK, 0), member(q.ECSK, ' '),
                  member(q.EISK, kRecord));
}

}  // namespace statements
