/*
 * Builds token lists for tests by appending to one growing record array. The larger calls, such as
 * cs, sum and pos, are chains of token calls, and each token may take several records, so top_
 * counts records and not tokens.
 */
#include "statements/tests/support/tokenlists.hpp"

#include <stdexcept>

#include "services/core/errmsg.hpp"

namespace statements::testing {

TokenListBuilder& TokenListBuilder::token(std::string_view tktp, std::int32_t tkint, std::string_view text)
{
    services::ErrMsg err;
    std::int32_t n = 0;
    // A first call made only for n, the number of records this token needs, so that room can be
    // made before the second call stores it.
    qbttk0(0, 0, "MMREC", recs_, 1, tktp, tkint, text, n, true, err);
    if (err.isError()) throw std::runtime_error("token list builder: " + std::string(err.text()));
    const std::int64_t room = recs_.allocated() ? recs_.size() : 0;
    if (top_ + n > room) {
        TokenRecords bigger;
        // Grows to twice the need plus 16: with 20 records used and 4 more wanted, the new size is
        // 64.
        if (!bigger.allocate({2 * (top_ + n) + 16}, std::string(4, ' ')))
            throw std::runtime_error("token list builder: no memory");
        for (std::int32_t k = 1; k <= top_; ++k) bigger(k) = recs_(k);
        recs_ = std::move(bigger);
    }
    qbttk0(0, static_cast<std::int32_t>(recs_.size()), "MMREC", recs_, top_ + 1, tktp, tkint, text, n, false, err);
    if (err.isError()) throw std::runtime_error("token list builder: " + std::string(err.text()));
    top_ += n;
    return *this;
}

TokenListBuilder& TokenListBuilder::arg(const Arg& a)
{
    // Mappings come before the index or element they apply to, in the order given.
    for (const auto& [m, off] : a.mappings) {
        if (off == 0) token("mp", m);
        else token("np", m).token("os", off);
    }
    // An element is followed by its set and returns here, so its offset is not looked at.
    if (a.kind == 'e') return token("el", a.value).token("st", a.set);
    const bool pointer = a.kind == '*';
    if (a.offset == 0) return token(pointer ? "i*" : "in", a.value);
    // A nonzero offset changes the token type and adds a token: index 5 gives "in" 5, but with
    // offset -1 it gives "jn" 5, "os" -1.
    return token(pointer ? "j*" : "jn", a.value).token("os", a.offset);
}

TokenListBuilder& TokenListBuilder::cs(std::int32_t coefficient, std::initializer_list<Arg> args)
{
    token("rv", coefficient);
    for (const auto& a : args) arg(a);
    return *this;
}

TokenListBuilder& TokenListBuilder::vc(std::int32_t variable, std::initializer_list<Arg> args)
{
    token("vv", variable);
    for (const auto& a : args) arg(a);
    return *this;
}

TokenListBuilder& TokenListBuilder::sum(std::int32_t index, std::int32_t set, std::string_view word)
{
    return op(word).token("in", index).token("st", set);
}

TokenListBuilder& TokenListBuilder::pos(const Arg& a, std::int32_t set)
{
    token("$p");
    arg(a);
    return token("st", set);
}

std::vector<std::string> TokenListBuilder::texts() const
{
    std::vector<std::string> out;
    // Stops at top_, because the array usually has spare blank records behind it.
    for (std::int32_t k = 1; k <= top_; ++k) out.push_back(recs_(k));
    return out;
}

}  // namespace statements::testing
