#include "auxfiles/install.hpp"

#include "auxfiles/modelid.hpp"
#include "auxfiles/textblocks.hpp"
#include "command/runfiles.hpp"

namespace auxfiles {

void install()
{
    command::RunFileServices& sv = command::runFileServices();
    // The identity of an existing Equations file, whose write type the file
    // itself tells.
    sv.rmodel = [](int unit, std::string& model, std::int32_t& version, std::string& identifier, ErrMsg& err) {
        auxfiles::rmodel(unit, false, "", model, version, identifier, err);
    };
    // Lines of text written into a block of a "4b" or Header Array file.
    sv.linesToBlock = auxfiles::linesToBlock;
}

}  // namespace auxfiles
