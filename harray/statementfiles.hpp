// The data files of read and write statements: the check that a logical
// file has the actual name a statement is about to use, and the switch of
// the file attached to a data-file channel.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Fails (internal errors) when lf is outside 1..MMNFL ("E-ARG1 problem"),
// k outside 1..9 ("E-ARG2 problem"), or AFN(lf, k) of the file table is
// blank ("E-AFN problem", after the line "[AFN(lf,k) is blank.]").
void pqcfn(std::int32_t lf, std::int32_t k, ErrMsg& err);

// Attaches actual name k of logical file lf (`name`, AFN(lf, k)) to
// `channel` for reading (action 'r') or writing at its end ('w'), as a
// Header Array file (form 'h') or a text file ('t', record length 0).  The
// file attached before, (attached, attachedVersion), is closed and kept
// first (a Header Array file being written is closed through the check of
// its headers) and its own AFS letter becomes 'k'; the new pair is then
// (lf, k) with AFS(lf, k) the action letter.
void pqcofl(std::string_view name, int channel, std::int32_t& attached, std::int32_t& attachedVersion,
            char attachedForm, char action, char form, std::int32_t lf, std::int32_t k, std::int32_t recl,
            ErrMsg& err);

}  // namespace harray
