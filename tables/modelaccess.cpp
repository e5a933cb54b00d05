#include "tables/modelaccess.hpp"

#include <utility>

namespace tables {

namespace {

// The table belongs to the program, not to one run: a test's reset leaves
// an installed layer in place.
ModelAccessServices g_services;

}  // namespace

void setModelAccessServices(ModelAccessServices services) { g_services = std::move(services); }

const ModelAccessServices& modelAccessServices() { return g_services; }

}  // namespace tables
