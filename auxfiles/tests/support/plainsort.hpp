// The column sort in its plain form, the chains carried with the whole
// entries one place at a time: what the keys-first sort must match exactly,
// and the reference its benchmark measures against.
#pragma once

#include <cstdint>
#include <vector>

namespace auxfiles::testing {

void chainsWithEntries(std::int32_t nc, std::vector<float>& a, std::vector<std::int32_t>& inum,
                       std::vector<std::int32_t>& jptr, std::vector<std::int32_t>& jnum, std::int32_t jdisp);

}  // namespace auxfiles::testing
