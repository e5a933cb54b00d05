#include "results/install.hpp"

namespace results {

void install() {}

}  // namespace results
