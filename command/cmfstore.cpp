/*
 * Keeps the Command file's statements in one run of characters with start and end positions, and
 * hands each out once by its leading words. zvalcm sizes the arrays and sets the count to 0, the
 * reader fills them, and takeNext then searches through an index built at its first use. Taking a
 * statement turns its start negative, so the text stays readable. generation_ voids the remembered
 * search positions, while textGeneration_ tells outside users that text or bounds may have
 * changed.
 */
#include "command/cmfstore.hpp"

#include <cstdlib>
#include <utility>

#include "services/core/context.hpp"
#include "services/core/tablealloc.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"

namespace command {

using namespace services;

namespace {

const bool kRegistered = registerReset([] { zvcm() = Zvcm{}; });

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

[[nodiscard]] bool equalNoCaseSameLength(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

}  // namespace

Zvcm& zvcm()
{
    (void)kRegistered;
    static Zvcm store;
    return store;
}

void Zvcm::setCmst(std::int32_t i, std::int32_t value)
{
    cmst_(i) = value;
    indexValid_ = false;
    ++generation_;
    ++textGeneration_;
}

std::int32_t Zvcm::start(std::int32_t i) const { return std::abs(cmst(i)); }

void Zvcm::take(std::int32_t i)
{
    auto& v = cmst_(i);
    if (v > 0) v = -v;
}

// Raising generation_ makes takeNext search its list from the front again. Without it, a statement
// lying before the remembered position would not be found a second time.
void Zvcm::giveBack(std::int32_t i)
{
    auto& v = cmst_(i);
    if (v < 0) {
        v = -v;
        ++generation_;
    }
}

std::string_view Zvcm::statement(std::int32_t i) const
{
    const std::int32_t s = start(i);
    const std::int32_t e = cmen(i);
    // Bounds outside CMCH give an empty view. Positions are 1-based: 5 to 9 means 5 characters
    // from offset 4.
    if (s < 1 || e < s || e > mmcmch) return {};
    return std::string_view(cmch_.data() + (s - 1), static_cast<std::size_t>(e - s + 1));
}

void Zvcm::buildIndex()
{
    byFirstWord_.clear();
    all_.clear();
    resume_.clear();
    // Taken statements are indexed as well, so giveBack needs no new index; takeNext passes over
    // them.
    for (std::int32_t i = 1; i <= ncm && i <= mmcm; ++i) {
        const std::string_view text = statement(i);
        const std::size_t blank = text.find(' ');
        byFirstWord_[lowered(text.substr(0, blank))].push_back(i);
        all_.push_back(i);
    }
    indexValid_ = true;
}

bool Zvcm::matches(std::int32_t i, const std::vector<std::string_view>& keyWords) const
{
    const std::string_view text = statement(i);
    std::size_t pos = 0;
    for (const std::string_view key : keyWords) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) return false;   // fewer words than keys
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        if (!equalNoCaseSameLength(text.substr(pos, end - pos), key)) return false;
        pos = end;
    }
    return true;
}

std::int32_t Zvcm::takeNext(const std::vector<std::string_view>& keyWords)
{
    if (!indexValid_) buildIndex();
    const std::vector<std::int32_t>* list = &all_;
    std::string cacheKey;
    if (!keyWords.empty()) {
        auto it = byFirstWord_.find(lowered(keyWords.front()));
        if (it == byFirstWord_.end()) return 0;
        list = &it->second;
        for (const std::string_view k : keyWords) {
            cacheKey += lowered(k);
            cacheKey += ' ';
        }
    }
    // The words joined in lower case name one search, so "File" and "file" share a position. A new
    // entry has generation 0 while generation_ starts at 1, so it too is set to the front here.
    Resume& r = resume_[cacheKey];
    if (r.generation != generation_) r = Resume{0, generation_};
    for (std::size_t j = r.next; j < list->size(); ++j) {
        const std::int32_t i = (*list)[j];
        if (taken(i) || !matches(i, keyWords)) continue;
        take(i);
        r.next = j + 1;
        return i;
    }
    r.next = list->size();
    return 0;
}

void zvalcm(std::string_view action, std::int32_t statements, std::int32_t characters, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ZVALCM", "dp"};
    Zvcm& s = zvcm();
    allocateGroup(kAllocator, action, err, groupArray(s.cmst_, s.mmcm, statements, std::int32_t{0}),
                  groupArray(s.cmen_, s.mmcm, statements, std::int32_t{0}),
                  groupArray(s.cmch_, s.mmcmch, characters, ' '));
    // Whatever the outcome, no statement of an earlier store is counted.
    s.ncm = 0;
    s.indexValid_ = false;
    s.resume_.clear();
    ++s.generation_;
    ++s.textGeneration_;
}

}  // namespace command
