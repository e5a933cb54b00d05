// The Command file's root and the "<cmf>" replacement in file names.
//
// Default names of a run's other files are formed from the Command file's
// name without its ".cmf" suffix (its root), and a file name given in the
// Command file or at a prompt may hold "<cmf>", which stands for that root.
#pragma once

#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// Longest file name that a replacement builds.
inline constexpr int kMaxRebuiltName = 1024;

// The root of the Command file's name (CMDFIL): pqcmrt2 on the whole name.
void pqcmrt(int& isCmf, std::string& root, int& rootLength, ErrMsg& err);

// isCmf = 1 when the name's last four significant characters are ".cmf" in
// any case and it has more than four; root (blank-padded to its size) is
// then the name without them.  Otherwise root is blank and rootLength 0,
// which is not an error.  A root buffer too short is an internal error.
void pqcmrt2(std::string_view name, int& isCmf, std::string& root, int& rootLength, ErrMsg& err);

// Replaces every "<key>" (the key's letters in any case) in the file name by
// the replacement's significant part, after removing enclosing double
// quotes.  A name without "<" is left as it is; other texts in angle
// brackets are copied unchanged.  When allowed is 0 a name holding "<key>"
// is refused.  A rebuilt name longer than name's size is refused too, never
// cut.
void zvreps(std::string_view key, int allowed, std::string_view replacement, std::string& name,
            ErrMsg& err);

}  // namespace command
