// Module zvcm: the Command-file store.  The reader fills it once at start-up
// with every statement in normalised form (one blank between words, each
// keyword replaced by the whole template alternative it matched, other words
// as typed); every later consumer reads the statements from here, never
// from the file.
//
//   CMCH(1..MMCMCH)   the characters of all statements, one after another;
//   CMST(i), CMEN(i)  positions of the first and the last character (its
//                     ";") of statement i, for i = 1..NCM;
//   CMST(i) < 0       statement i has been taken by a reader.
//
// The taken mark is changed only through take() and giveBack(), never by
// writing CMST: the lookup index of the statement-access operations relies
// on seeing every statement that is given back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace command {

using services::ErrMsg;

class Zvcm {
public:
    // CMCH(p), 1-based.
    char& cmch(std::int32_t p) { return ++textGeneration_, cmch_(p); }
    char cmch(std::int32_t p) const { return cmch_(p); }
    // CMST(i) as stored: negative once taken.
    std::int32_t cmst(std::int32_t i) const { return cmst_(i); }
    // Writes CMST(i) (the reader's use).
    void setCmst(std::int32_t i, std::int32_t value);
    std::int32_t& cmen(std::int32_t i) { return ++textGeneration_, cmen_(i); }
    std::int32_t cmen(std::int32_t i) const { return cmen_(i); }
    // Changes whenever the statements' text or bounds may have changed (an
    // allocation, a write through CMCH, CMST or CMEN; not a take or a give
    // back), so that what is read from the statements can be kept.
    std::uint64_t textGeneration() const { return textGeneration_; }

    std::int32_t ncm = 0;      // NCM: statements stored
    std::int32_t mmcm = 0;     // MMCM: allocated size of CMST and CMEN
    std::int32_t mmcmch = 0;   // MMCMCH: allocated size of CMCH
    [[nodiscard]] bool allocated() const { return cmst_.allocated() && cmen_.allocated() && cmch_.allocated(); }

    // |CMST(i)|: where statement i starts, taken or not.
    std::int32_t start(std::int32_t i) const;
    [[nodiscard]] bool taken(std::int32_t i) const { return cmst(i) < 0; }
    // Marks statement i taken (CMST negative).
    void take(std::int32_t i);
    // Makes statement i free again, so that later searches find it.
    void giveBack(std::int32_t i);
    // The text of statement i, CMCH(|CMST(i)| .. CMEN(i)).
    std::string_view statement(std::int32_t i) const;

    // The first free statement, in store order, whose leading blank-separated
    // words equal keyWords (already split, compared without regard to case
    // and needing the same length); takes it and returns its number, or 0.
    // No key words: the first free statement.  Work is linear overall over a
    // loop that takes the statements of one key one at a time.
    std::int32_t takeNext(const std::vector<std::string_view>& keyWords);

private:
    friend void zvalcm(std::string_view, std::int32_t, std::int32_t, ErrMsg&);
    void buildIndex();
    [[nodiscard]] bool matches(std::int32_t i, const std::vector<std::string_view>& keyWords) const;

    services::FArray<char> cmch_;
    services::FArray<std::int32_t> cmst_;
    services::FArray<std::int32_t> cmen_;

    // Statements by their first word in lower case, in store order; rebuilt
    // whenever CMST is written.
    bool indexValid_ = false;
    std::unordered_map<std::string, std::vector<std::int32_t>> byFirstWord_;
    std::vector<std::int32_t> all_;
    // Where the last search of a key left off, valid while no statement has
    // been given back since (statements before it either did not match or
    // were taken).
    struct Resume {
        std::size_t next = 0;
        std::uint64_t generation = 0;
    };
    std::unordered_map<std::string, Resume> resume_;
    std::uint64_t generation_ = 1;
    std::uint64_t textGeneration_ = 1;
};

Zvcm& zvcm();

// The store's allocator, on the common rule of table groups: action "p"
// allocates CMST and CMEN with `statements` entries and CMCH with
// `characters`; "d" frees all three (the count of those not allocated goes
// to zvderr) and allocates them anew, contents lost.  Any other action is
// the internal error "E-Unexpected ACTION".  NCM becomes 0.
void zvalcm(std::string_view action, std::int32_t statements, std::int32_t characters, ErrMsg& err);

}  // namespace command
