/*
 * Connects the seam tables of the lower folders to this layer's routines, through lambdas where
 * extra arguments have to be supplied. The model-access table is copied, changed and set back
 * whole, so install must run after whatever fills the other entries. The statement services are
 * changed in place instead.
 */
#include "modelaccess/install.hpp"

#include <string>

#include "modelaccess/copy.hpp"
#include "modelaccess/postsim.hpp"
#include "modelaccess/pqscrs.hpp"
#include "modelaccess/writer.hpp"
#include "statements/seams.hpp"
#include "tables/modelaccess.hpp"

namespace modelaccess {

namespace {

// The one-character flag of the lower folders' entries.
template <void (*Lookup)(std::int32_t, std::string&, ErrMsg&)>
void flagOf(std::int32_t number, char& flag, ErrMsg& err)
{
    // The lookup keeps the string's size, so one blank gives it room for the flag. For a number
    // beyond the table the blank stays and becomes the flag, with err set.
    std::string psimch(1, ' ');
    Lookup(number, psimch, err);
    flag = psimch[0];
}

}  // namespace

void install()
{
    // Keep the entries other folders fill (pqscrs).
    tables::ModelAccessServices s = tables::modelAccessServices();
    s.ssctri = [](std::int32_t csno, std::span<float> reals, std::span<std::int32_t> ints, ErrMsg& err) {
        ssctri(csno, reals, ints, err);
    };
    s.pqcuvtv = [](std::string_view caller, std::string_view kind, std::int32_t number, std::span<float> reals,
                   std::span<std::int32_t> ints, ErrMsg& err) { pqcuvtv(caller, kind, number, 0, reals, 1, ints, 1, err); };
    s.pqscrs = pqscrsExtra;
    s.qbsssp = flagOf<qbsssp>;
    s.qbsstp = flagOf<qbsstp>;
    s.qbscsp = flagOf<qbscsp>;
    tables::setModelAccessServices(std::move(s));

    // The arithmetic-error report writes whole objects, integers as reals.
    statements::statementServices().pqwcvv = [](std::string_view kind, std::int32_t number, int unit,
                                                std::string_view header, std::string_view longName, ErrMsg& err) {
        pqwcvv("pq", kind, number, "har", unit, header, longName, 0, 1, err);
    };
}

}  // namespace modelaccess
