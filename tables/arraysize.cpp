#include "tables/arraysize.hpp"

#include <string>

#include "manref/zvmanref.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace tables {

void pqtarsz(std::span<const std::int32_t> factors, std::string_view label, std::int32_t& product, ErrMsg& err)
{
    std::int32_t maxInt = 0;
    largestInteger("PQTARSZ", maxInt, err);
    if (err.isError()) {
        product = 0;
        return;
    }

    // A negative factor is a set whose size is not yet worked out: a
    // fault of the program's order of work, never a size the user gave,
    // so it must not read as an array too large.
    for (std::size_t k = 0; k < factors.size(); ++k) {
        if (factors[k] >= 0) continue;
        product = 0;
        constexpr services::RoutineTrace kTrace{"PQTARSZ"};
        ErrMsg print;
        services::zvto2(R"(\n (Factor %i of the size of %t is %i,)", R"(\n  a set size not yet worked out.))",
                        services::trimmedView(label), "", static_cast<std::int32_t>(k + 1), factors[k], print);
        return kTrace.internal("E-Negative set size among the factors of an array size", err);
    }

    std::uint32_t wrapping = 1;
    double exact = 1.0;
    bool tooLarge = false;
    for (const std::int32_t f : factors) {
        wrapping *= static_cast<std::uint32_t>(f);
        if (static_cast<std::int32_t>(wrapping) < 0) {
            tooLarge = true;
            break;
        }
        exact *= static_cast<double>(f);
    }
    const float bound = 1.01f * static_cast<float>(maxInt);
    if (!tooLarge && exact > static_cast<double>(bound)) tooLarge = true;
    if (!tooLarge) {
        product = static_cast<std::int32_t>(wrapping);
        return;
    }

    product = 0;
    refuseTooLarge(label, maxInt, "PQTARSZ", err);
}

void largestInteger(std::string_view routine, std::int32_t& maxInt, ErrMsg& err)
{
    const services::RoutineTrace trace{routine};
    std::string text = services::blanks(20);
    std::int32_t length = 0;
    services::zvbnfc("max int", text, length, err);
    if (trace.failed(err)) return;
    int ok = 0;
    services::zvctai(std::string_view(text).substr(0, static_cast<std::size_t>(length)), ok, maxInt, err);
    if (err.isError() || ok == 0) return trace.internal("E-Expect integer from max int call", err);
}

void checkedSize(std::span<const std::int32_t> factors, std::string_view label, std::int32_t maxInt,
                 std::string_view routine, std::int64_t& product, ErrMsg& err)
{
    // Set sizes are below 2^31, so a product still within the largest
    // integer times one more factor stays far inside 64 bits; a product
    // already past it is held at the first value past it (a later factor
    // of 0 still gives 0).
    std::int64_t p = 1;
    bool past = false;
    for (const std::int32_t f : factors) {
        if (f == 0) return void(product = 0);
        if (!past) {
            p *= f;
            past = p > maxInt;
        }
    }
    if (!past) return void(product = p);
    product = 0;
    refuseTooLarge(label, maxInt, routine, err);
}

void refuseTooLarge(std::string_view label, std::int32_t maxInt, std::string_view routine, ErrMsg& err)
{
    const services::RoutineTrace trace{routine};
    services::zvto2(R"(\n \%\% It seems that the array for %t has size)",
                    R"(\n   larger than %i. At present VARNOCK does not %t.)", services::trimmedView(label),
                    "allow such arrays", maxInt, 0, err);
    if (trace.failed(err)) return;
    manref::manreftt("zkd9.4.1.1", "[See section 4.1.1 of ZKD-9.]", err);
    if (trace.failed(err)) return;
    trace.fail("E-One array too large", err);
}

}  // namespace tables
