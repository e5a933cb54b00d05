#include "harray/install.hpp"

#include "harray/creation.hpp"
#include "services/fileopen.hpp"

namespace harray {

void install() { services::setCreationRecordReader(rcrepw); }

}  // namespace harray
