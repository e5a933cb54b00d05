#include "auxfiles/install.hpp"

#include "command/runfiles.hpp"

namespace auxfiles {

void install()
{
    // The model identity and the Command-file copy are entries of the run
    // files' table once their routines join this folder; until then the
    // table keeps what other folders installed.
    [[maybe_unused]] command::RunFileServices& sv = command::runFileServices();
}

}  // namespace auxfiles
