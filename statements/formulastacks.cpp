/*
 * Holds the formula stacks in one process-wide object and gives each group its own allocator. The
 * allocators differ only in the size field, the arrays and the blank or zero values they hand to
 * allocateGroup, which does the work and reports through err.
 */
#include "statements/formulastacks.hpp"

#include "services/core/context.hpp"
#include "statements/stackgroup.hpp"

namespace statements {

using detail::allocateGroup;
using detail::member;

namespace {
// Blank texts whose lengths are the entry widths of the string arrays: 2 for HSOP, 12 for FNSK, 20
// for HSIC and HSRC.
const std::string kName2(2, ' ');
const std::string kName12(12, ' ');
const std::string kName20(20, ' ');
}  // namespace

Qbhsim& qbhsim()
{
    static Qbhsim module;
    return module;
}

namespace {
// Exists for the side effect of its initialiser. A reset replaces the whole object, so sizes, tops
// and arrays go back together.
const bool registered = services::registerReset([] { qbhsim() = Qbhsim{}; });
}  // namespace

// Both arrays go through one call under the single size MMFSK. The top TPFSK is not touched here.
void qbafsk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbhsim& h = qbhsim();
    allocateGroup("QBAFSK", action, wanted, fallback, h.MMFSK, err, member(h.FNSK, kName12),
                  member(h.FNNASK, 0));
}

void qbafxk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbhsim& h = qbhsim();
    allocateGroup("QBAFXK", action, wanted, fallback, h.MMFXSK, err, member(h.FNVTSK, ' '),
                  member(h.FNRSSK, 0), member(h.FNLNSK, 0));
}

void qbagsk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbhsim& h = qbhsim();
    allocateGroup("QBAGSK", action, wanted, fallback, h.MMHSSK, err, member(h.HSVTSK, ' '),
                  member(h.HSRSSK, 0), member(h.HSLNSK, 0));
}

void qbagic(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbhsim& h = qbhsim();
    allocateGroup("QBAGIC", action, wanted, fallback, h.MMHSIC, err, member(h.HSIC, kName20));
}

void qbagrc(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbhsim& h = qbhsim();
    allocateGroup("QBAGRC", action, wanted, fallback, h.MMHSRC, err, member(h.HSRC, kName20));
}

void qbagin(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbhsim& h = qbhsim();
    allocateGroup("QBAGIN", action, wanted, fallback, h.MMHSIN, err, member(h.HSINT, 0));
}

void qbagop(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err)
{
    Qbhsim& h = qbhsim();
    allocateGroup("QBAGOP", action, wanted, fallback, h.MMHSOP, err, member(h.HSOP, kName2));
}

}  // namespace statements
