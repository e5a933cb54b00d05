/*
 * Hands manreftt to the run services without calling it itself.
 */
#include "manref/install.hpp"

#include "manref/zvmanref.hpp"
#include "services/arith.hpp"

namespace manref {

void install() { services::setManualReference(manreftt); }

}  // namespace manref
