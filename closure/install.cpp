#include "closure/install.hpp"

#include <utility>

#include "closure/componenttext.hpp"
#include "modelaccess/storage.hpp"
#include "statements/seams.hpp"
#include "tables/upperservices.hpp"

namespace closure {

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
    tables::setUpperServices(std::move(t));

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

}  // namespace closure
