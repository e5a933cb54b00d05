#include "closure/shockservices.hpp"

#include <utility>

namespace closure {

namespace {

// The table belongs to the program, not to one run: a test's reset leaves
// the installed routines in place.
ShockServices g_services;

}  // namespace

void setShockServices(ShockServices services) { g_services = std::move(services); }

ShockServices& shockServices() { return g_services; }

}  // namespace closure
