// The room test of sizes read from a file against the file itself.
#include "harray/core/records.hpp"

#include <algorithm>
#include <string>

#include "services/core/text.hpp"
#include "services/errors.hpp"

namespace harray::detail {

bool fitsInFile(std::string_view name, int unit, std::string_view header, std::initializer_list<std::int64_t> sizes,
                std::int64_t width, std::string_view noun, ErrMsg& err)
{
    const services::RoutineTrace trace{name};
    if (std::any_of(sizes.begin(), sizes.end(), [](std::int64_t s) { return s < 0; })) {
        say(R"(\n The sizes at header '%t' on the file are negative.)", {}, header);
        trace.fail("E-Negative size on file", err);
        return false;
    }
    if (width <= 0) return true;
    std::int64_t count = 0;
    std::int64_t need = 0;
    if (services::checkedProduct(sizes, count) && services::checkedProduct({count, width}, need, bytesLeft(unit)))
        return true;
    say(R"(\n The sizes at header '%t' on the file call for more %t)",
        R"(\n    than the rest of the file can hold.)", header, noun);
    trace.fail("E-Sizes on file exceed what the file holds", err);
    return false;
}

}  // namespace harray::detail
