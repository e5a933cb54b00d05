#include "modelaccess/install.hpp"

namespace modelaccess {

void install() {}

}  // namespace modelaccess
