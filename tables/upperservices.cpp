#include "tables/upperservices.hpp"

#include <utility>

namespace tables {

namespace {

// The table belongs to the program, not to one run: a test's reset leaves
// the installed routines in place.
UpperServices g_services;

}  // namespace

void setUpperServices(UpperServices services) { g_services = std::move(services); }

UpperServices& upperServices() { return g_services; }

}  // namespace tables
