// The element names the model compiler fixed, parked at start-up in a
// temporary direct-access elements file until the element store exists.
#pragma once

#include "services/core/errmsg.hpp"

namespace sets {

// Reads the set starts (header "ELAD") and the fixed names (header "STEL")
// of the Auxiliary Table file on tableUnit and writes the names of every
// set in state "f" to the elements file, record r for store position r;
// the number of names becomes the element store's top (block pqtpei word
// 1).  The file gets a fresh temporary name ending ".el2", created
// exclusively, so that no file of the user's is replaced and two runs never
// share one; it stays open on elementsUnit until pqtem deletes it.
void pqrfe(int tableUnit, int& elementsUnit, services::ErrMsg& err);

}  // namespace sets
