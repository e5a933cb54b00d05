#include "tables/setexpstore.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "blocks/pqbas1.hpp"
#include "services/core/farray.hpp"
#include "services/core/tablealloc.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"

namespace tables {

using services::ErrMsg;
using services::FArray;
using services::RoutineTrace;

namespace {

// Enlarges a to n entries keeping the old ones; the size word changes once
// the new array exists.
template <class T>
void enlarge(const RoutineTrace& trace, FArray<T>& a, std::int32_t& word, std::int32_t n, const T& fill,
             std::string_view notAllocated, ErrMsg& err)
{
    if (!a.allocated()) {
        trace.internal(notAllocated, err);
        return;
    }
    if (n <= word) {
        trace.internal("E-Expect to be increasing size", err);
        return;
    }
    FArray<T> fresh;
    if (!fresh.allocate({n}, fill)) {
        trace.noMemory(err);
        return;
    }
    std::copy_n(a.data(), std::min<std::int64_t>(a.size(), n), fresh.data());
    a = std::move(fresh);
    word = n;
}

constexpr RoutineTrace kPqantermnsing{"PQANTERMNSING"};
constexpr RoutineTrace kPqrantermssetexp{"PQRANTERMSSETEXP"};
constexpr RoutineTrace kPqranumsetsingleton{"PQRANUMSETSINGLETON"};
constexpr RoutineTrace kPqrantermnsing{"PQRANTERMNSING"};
constexpr RoutineTrace kPqrasetexparray{"PQRASETEXPARRAY"};
constexpr RoutineTrace kPqrasetsingletonarray{"PQRASETSINGLETONARRAY"};
constexpr RoutineTrace kPqrasetexpstack{"PQRASETEXPSTACK"};
constexpr RoutineTrace kPqrasetexpeltstack{"PQRASETEXPELTSTACK"};
constexpr RoutineTrace kPqrasetexpopstack{"PQRASETEXPOPSTACK"};

const std::string kBlankName(12, ' ');

}  // namespace

void pqantermssetexp(std::int32_t n, ErrMsg& err)
{
    static constexpr services::TableAllocator kAllocator{"PQANTERMSSETEXP", ""};
    auto& b = blocks::pqbas1();
    services::allocateGroup(kAllocator, "", err, services::groupArray(b.nTermsSetExp, b.dimNTermsSetExp, n, 0));
}

void pqanumsetsingleton(std::int32_t n, ErrMsg& err)
{
    static constexpr services::TableAllocator kAllocator{"PQANUMSETSINGLETON", ""};
    auto& b = blocks::pqbas1();
    services::allocateGroup(kAllocator, "", err,
                            services::groupArray(b.numSetSingleton, b.dimNumSetSingleton, n, 0));
}

void pqantermnsing(std::int32_t n, ErrMsg& err)
{
    pqantermssetexp(n, err);
    if (kPqantermnsing.failed(err)) return;
    pqanumsetsingleton(n, err);
    if (kPqantermnsing.failed(err)) return;
}

void pqasetexparray(std::int32_t n, ErrMsg& err)
{
    static constexpr services::TableAllocator kAllocator{"PQASETEXPARRAY", ""};
    auto& b = blocks::pqbas1();
    services::allocateGroup(kAllocator, "", err, services::groupArray(b.setExpArray, b.dimSetExpArray, n, 0));
}

void pqasetsingletonarray(std::int32_t n, ErrMsg& err)
{
    static constexpr services::TableAllocator kAllocator{"PQASETSINGLETONARRAY", ""};
    auto& b = blocks::pqbas1();
    services::allocateGroup(kAllocator, "", err,
                            services::groupArray(b.setSingletonArray, b.dimSetSingletonArray, n, kBlankName));
}

void pqasetexpstack(std::int32_t small, ErrMsg& err)
{
    static constexpr services::TableAllocator kAllocator{"PQASETEXPSTACK", ""};
    auto& b = blocks::pqbas1();
    const std::int32_t nop = small != 0 ? 2 : kSetExpStackSize;
    const std::int32_t nel = small != 0 ? 2 : kSetExpEltStackSize;
    const std::int32_t nopr = small != 0 ? 2 : kSetExpOpStackSize;
    services::allocateGroup(kAllocator, "", err, services::groupArray(b.setExpStartStack, b.dimSetExpStack, nop, 0),
                            services::groupArray(b.setExpSizeStack, b.dimSetExpStack, nop, 0),
                            services::groupArray(b.setExpStPosStack, b.dimSetExpStack, nop, 0),
                            services::groupArray(b.setExpEndPosStack, b.dimSetExpStack, nop, 0),
                            services::groupArray(b.setExpEltStack, b.dimSetExpEltStack, nel, kBlankName),
                            services::groupArray(b.setExpOpStack, b.dimSetExpOpStack, nopr, ' '),
                            services::groupArray(b.setExpOpPosStack, b.dimSetExpOpStack, nopr, 0));
}

void pqrantermssetexp(std::int32_t n, ErrMsg& err)
{
    auto& b = blocks::pqbas1();
    enlarge(kPqrantermssetexp, b.nTermsSetExp, b.dimNTermsSetExp, n, std::int32_t{0},
            "E-Expect NTermsSetExp to be allocated", err);
}

void pqranumsetsingleton(std::int32_t n, ErrMsg& err)
{
    auto& b = blocks::pqbas1();
    enlarge(kPqranumsetsingleton, b.numSetSingleton, b.dimNumSetSingleton, n, std::int32_t{0},
            "E-Expect NumSetSingleton to be allocated", err);
}

void pqrantermnsing(std::int32_t n, ErrMsg& err)
{
    pqrantermssetexp(n, err);
    if (kPqrantermnsing.failed(err)) return;
    pqranumsetsingleton(n, err);
    if (kPqrantermnsing.failed(err)) return;
}

void pqrasetexparray(std::int32_t n, ErrMsg& err)
{
    auto& b = blocks::pqbas1();
    enlarge(kPqrasetexparray, b.setExpArray, b.dimSetExpArray, n, std::int32_t{0},
            "E-Expect SetExpArray to be allocated", err);
}

void pqrasetsingletonarray(std::int32_t n, ErrMsg& err)
{
    auto& b = blocks::pqbas1();
    enlarge(kPqrasetsingletonarray, b.setSingletonArray, b.dimSetSingletonArray, n, kBlankName,
            "E-Expect SetSingletonArray to be allocated", err);
}

void pqrasetexpstack(std::int32_t n, ErrMsg& err)
{
    auto& b = blocks::pqbas1();
    // The four operand arrays share one size word: it changes with the last.
    std::int32_t w = b.dimSetExpStack;
    constexpr std::string_view kNot = "E-Expect already allocated";
    enlarge(kPqrasetexpstack, b.setExpStartStack, w, n, std::int32_t{0}, kNot, err);
    if (err.isError()) return;
    w = b.dimSetExpStack;
    enlarge(kPqrasetexpstack, b.setExpSizeStack, w, n, std::int32_t{0}, kNot, err);
    if (err.isError()) return;
    w = b.dimSetExpStack;
    enlarge(kPqrasetexpstack, b.setExpStPosStack, w, n, std::int32_t{0}, kNot, err);
    if (err.isError()) return;
    w = b.dimSetExpStack;
    enlarge(kPqrasetexpstack, b.setExpEndPosStack, w, n, std::int32_t{0}, kNot, err);
    if (err.isError()) return;
    b.dimSetExpStack = n;
}

void pqrasetexpeltstack(std::int32_t n, ErrMsg& err)
{
    auto& b = blocks::pqbas1();
    enlarge(kPqrasetexpeltstack, b.setExpEltStack, b.dimSetExpEltStack, n, kBlankName,
            "E-Expect already allocated", err);
}

void pqrasetexpopstack(std::int32_t n, ErrMsg& err)
{
    auto& b = blocks::pqbas1();
    std::int32_t w = b.dimSetExpOpStack;
    constexpr std::string_view kNot = "E-Expect already allocated";
    enlarge(kPqrasetexpopstack, b.setExpOpStack, w, n, ' ', kNot, err);
    if (err.isError()) return;
    w = b.dimSetExpOpStack;
    enlarge(kPqrasetexpopstack, b.setExpOpPosStack, w, n, std::int32_t{0}, kNot, err);
    if (err.isError()) return;
    b.dimSetExpOpStack = n;
}

std::int64_t setExpCodesBefore(std::int32_t setno)
{
    const auto& b = blocks::pqbas1();
    std::int64_t t = 0;
    for (std::int32_t s = 1; s < setno; ++s) t += b.nTermsSetExp(s);
    return t;
}

std::int64_t setExpSingletonsBefore(std::int32_t setno)
{
    const auto& b = blocks::pqbas1();
    std::int64_t u = 0;
    for (std::int32_t s = 1; s < setno; ++s) u += b.numSetSingleton(s);
    return u;
}

}  // namespace tables
