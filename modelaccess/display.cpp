/*
 * Fills in the caller kind and the run's set tables, hands the request to pqdsp with the two
 * shared settings blocks, and clears the pointer to its local tables before returning.
 */
#include "modelaccess/display.hpp"

#include "blocks/pqdspi.hpp"
#include "blocks/pqdspl.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace modelaccess {

void displayModelObject(harray::DisplayRequest& request, services::ErrMsg& err)
{
    const auto& t5 = tables::hsinc5();
    const harray::SetNameTables setTables{t5.stnm, t5.stelst, t5.elad, tables::hsinc3().stel};
    request.caller = "pq";
    request.array.tables = &setTables;
    harray::pqdsp(request, blocks::pqdspi(), blocks::pqdspl(), err);
    request.array.tables = nullptr;   // the tables lived only for the call
}

}  // namespace modelaccess
