// A model program's numbered routine may go without a comment of its own.
#pragma once

namespace toy {

void s00001(int unit);

}  // namespace toy
