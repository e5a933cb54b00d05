/*
 * Registers pqrcbf by reading the service table, changing one entry and storing it back.
 */
#include "linear/install.hpp"

#include "linear/condensed.hpp"
#include "tables/upperservices.hpp"

namespace linear {

void install()
{
    tables::UpperServices t = tables::upperServices();
    t.pqrcbf = pqrcbf;
    tables::setUpperServices(std::move(t));
}

}  // namespace linear
