/*
 * Puts this folder's routines behind the function tables through which lower layers call them, and
 * builds a function that names one component of a variable. Entries that need the run's tables
 * fetch them inside the call, so installation may come before those tables are filled. Three
 * service tables are copied, changed and set back, while the statement table is changed in place.
 * An entry reaches these routines only once install has run.
 */
#include "closure/install.hpp"

#include <utility>

#include <algorithm>
#include <limits>
#include <vector>

#include "auxfiles/emptyrows.hpp"
#include "closure/componentlist.hpp"
#include "closure/componenttext.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"
#include "statements/seams.hpp"
#include "tables/upperservices.hpp"

namespace closure {

// Each table is taken with its present entries before some are replaced, since setting back a new
// one would lose what other installers put there.
void install()
{
    // The tables of the run are read at each call: they are allocated and
    // filled after the installers have run.
    tables::UpperServices t = tables::upperServices();
    t.zvcnta = zvcnta;
    t.zvagst = [](std::int32_t nargs, std::span<const std::int32_t> setNumbers, std::string_view separator,
                  std::string& text, std::int32_t& length, ErrMsg& err) {
        zvagst(nargs, setNumbers, runSetTables().names, separator, text, length, err);
    };
    t.zvatc2 = [](std::int32_t nargs, std::span<const std::int32_t> positions, std::span<const std::int32_t> setNumbers,
                  std::string_view separator, bool quote, std::string& text, std::int32_t& length, ErrMsg& err) {
        zvatc2(nargs, positions, setNumbers, runSetTables(), separator, quote, text, length, err);
    };
    // The flags over all components of the variables (selection 1 is
    // every component: its counts are the variables' sizes, no entries).
    t.sbset = [](std::int32_t nvars, std::span<const std::int32_t> ncp, std::span<const std::int32_t> counts,
                 std::span<const std::int32_t> list, std::span<std::int32_t> flags, std::int32_t& walked,
                 std::int32_t& flagged, ErrMsg& err) {
        // A negative count becomes 0 and a count beyond the span is cut to its length, so
        // max_element stays inside ncp.
        const auto n = std::min(static_cast<std::size_t>(std::max(0, nvars)), ncp.size());
        const std::int32_t largest = n == 0 ? 0 : *std::max_element(ncp.begin(), ncp.begin() + static_cast<std::ptrdiff_t>(n));
        // The scratch array has one place for each component of the largest variable: sizes 4, 10
        // and 6 give 10 places. At least one place is requested even without variables.
        std::vector<std::int32_t> work;
        if (!services::tryAllocate(work, std::max(1, largest), 0)) return services::RoutineTrace{"SBSET"}.noMemory(err);
        sbset(nvars, ncp, ncp, {}, counts, list, flags, walked, flagged, work, err);
    };
    tables::setUpperServices(std::move(t));

    auxfiles::MatrixNamingServices names = auxfiles::matrixNamingServices();
    names.zveqn0 = [](std::int32_t row, std::string& text, ErrMsg& err) {
        std::int32_t length = 0;
        // Default label switches are used here, whereas the model access entry below takes them
        // from the request.
        zveqn0(row, LabelSwitches{}, runSetTables(), runRowTables(), true, text, length, err);
    };
    names.eqdvlh = [](std::int32_t column, std::string& text, ErrMsg& err) {
        std::int32_t length = 0;
        eqdvlh(column, runColumnTables(), LabelSwitches{}, runSetTables(), text, length, err);
    };
    auxfiles::setMatrixNamingServices(std::move(names));

    statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                std::int32_t& length, ErrMsg& err) {
        zvatc2(a.nargs, a.positions, a.sets, runSetTables(), a.separator, a.quote, text, length, err);
    };

    modelaccess::UpperServices m = modelaccess::upperServices();
    m.zveqn0 = [](const modelaccess::RowNameRequest& r, std::string& text, std::int32_t& length, ErrMsg& err) {
        const LabelSwitches labels{r.useSets, r.useElements, r.useEquations};
        zveqn0(r.row, labels, runSetTables(), runRowTables(), r.condensedOnly, text, length, err);
    };
    modelaccess::setUpperServices(std::move(m));
}

services::ComponentNamer runVariableNamer()
{
    // Captures nothing and reads the variable table at each call, so the namer may be made before
    // that table is filled.
    return [](int variable, std::int64_t component, std::string& text, ErrMsg& err) {
        const tables::Hsinc1& t1 = tables::hsinc1();
        const ObjectTables variables{t1.numvc, whole(t1.vcnam), whole(t1.vcnind), whole(t1.vcstn)};
        // Tested in 64 bits before the cast: component 2147483648 is refused here instead of being
        // narrowed to a different number.
        if (component < 1 || component > std::numeric_limits<std::int32_t>::max())
            return services::RoutineTrace{"ZVCTA2"}.internal("E-Argument out of range", err);
        std::int32_t length = 0;
        zvcta2(variable, static_cast<std::int32_t>(component), variables, runSetTables(), ",", true, text, length,
               err);
    };
}

}  // namespace closure
