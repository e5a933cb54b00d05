#include "multistep/install.hpp"

namespace multistep {

void install() {}

}  // namespace multistep
