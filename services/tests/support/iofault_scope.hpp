// The I/O fault seam steered inside the test's own process (the whole-run
// tests give it to a child's environment instead: startProcessWithFault).
#pragma once

#include <string>

namespace services::testing {

// The seam's variable for the operations from now on, in this process (and
// a child forked while it lives), read again at once since the seam reads
// it only at its first operation; unset and read again at the end.
class IoFaultScope {
public:
    explicit IoFaultScope(const std::string& value);
    ~IoFaultScope();
    IoFaultScope(const IoFaultScope&) = delete;
    IoFaultScope& operator=(const IoFaultScope&) = delete;
};

// Whether this build has the seam (a build for users turns it off): a
// journal fault given to it is taken.
bool ioFaultSeamBuilt();

}  // namespace services::testing
