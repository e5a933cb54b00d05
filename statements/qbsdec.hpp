// Module qbsdec: the state that every parser of the extra statements
// shares while the Command file's extra statements are compiled: the read
// position in the Command-file store, one saved copy of it for look-ahead,
// and the error state of the statement and of the whole compilation.
#pragma once

#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"

namespace statements {

inline constexpr int kReadLineLength = 80;

struct Qbsdec {
    // Read position.  In Command-file mode rdcpos indexes CMCH: the next
    // character read is CMCH(rdcpos + 1); rdlin, rdlen and rdlno belong to
    // the line mode, which is not built, and stay blank and 0.
    std::string rdlin = std::string(kReadLineLength, ' ');   // RDLIN
    std::int32_t rdlen = 0;                                  // RDLEN
    std::int32_t rdcpos = 0;                                 // RDCPOS
    std::int32_t rdlno = 0;                                  // RDLNO

    // The saved position: one copy, consumed by its restore.
    std::string stlin = std::string(kReadLineLength, ' ');   // STLIN
    std::int32_t stlen = 0;                                  // STLEN
    std::int32_t stcpos = 0;                                 // STCPOS
    std::int32_t stlno = 0;                                  // STLNO
    bool stok = false;                                       // STOK

    // The statement being compiled has had no error yet: set by the
    // compiler before each statement, cleared by every registered error.
    // Tables are changed and records written only while it holds.
    bool zvok = true;                                        // ZVOK
    bool zvsyok = true;                                      // ZVSYOK: cleared by syntax errors only
    std::int32_t nsyer = 0;                                  // NSYER: syntax errors counted
    std::int32_t nsmer = 0;                                  // NSMER: semantic errors counted

    char currentPostsim = 'n';                               // CURRENTPOSTSIM
    char dfPostsim = 'n';                                    // DFPOSTSIM: inside a POSTSIM block
    std::int32_t rqszub = 0;                                 // RQSZUB: working value of the SET parser
};

inline Qbsdec& qbsdec() { return blocks::sharedBlock<Qbsdec>(); }

}  // namespace statements
