/*
 * Builds the sets and the balanced flows that the synthetic data bases are cut from, and checks
 * such flows for balance. designSets turns sizes into named element lists and the position maps
 * between them; makeCore then draws the flows in a fixed order from one seeded generator and
 * derives the rest, so equal options give equal values. Its last step runs checkCoreIdentities on
 * its own result, and the same function accepts a partial set of arrays, testing what those
 * present allow. Values are whole numbers, or multiples of 2^-20 in float mode, which keeps the
 * sums exact.
 */
#include "standin/synthcore.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <type_traits>

#include "services/core/memory.hpp"
#include "services/errors.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"SYNTHCORE"};

// splitmix64: spreads a small seed over the whole state.
std::uint64_t mixSeed(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // A xorshift state of 0 would give 0 for ever, so that one result is replaced by a fixed
    // nonzero value.
    return x == 0 ? 0x9E3779B97F4A7C15ull : x;
}

// Pads with zeros to the width of n, at least two digits, so that the names of one set are equally
// long and sort as text in numeric order: element 3 of 12 under "reg" is reg03, of 100 reg003.
std::string numbered(std::string_view prefix, std::int32_t k, std::int32_t n)
{
    const std::size_t width = std::max<std::size_t>(2, std::to_string(n).size());
    std::string num = std::to_string(k);
    // The inner min keeps the unsigned subtraction from wrapping if k has more digits than n.
    return std::string(prefix) + std::string(width - std::min(width, num.size()), '0') + num;
}

// Scattered positions of a subset of n of N elements: never the first n
// unless n = N.
std::vector<std::int32_t> scattered(std::int32_t n, std::int32_t total)
{
    std::vector<std::int32_t> pos;
    // Positions are 0-based and the last is always total - 1: 3 of 8 gives 8/3 - 1 = 1, 16/3 - 1 =
    // 4 and 24/3 - 1 = 7. They are distinct as long as n is no more than total. With n = 0 the
    // loop does not run, so nothing is divided by 0. The product is taken in 64 bits, as k * total
    // could pass the 32-bit range.
    for (std::int32_t k = 1; k <= n; ++k) pos.push_back(static_cast<std::int32_t>((std::int64_t{k} * total) / n - 1));
    return pos;
}

// Two lists taken in turn, the rest of the longer at the end.
std::vector<std::string> interleave(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::string> out;
    for (std::size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
        if (k < a.size()) out.push_back(a[k]);
        if (k < b.size()) out.push_back(b[k]);
    }
    return out;
}

}  // namespace

// ---- Generator --------------------------------------------------------------

Xorshift64::Xorshift64(std::uint64_t seed) : state_(mixSeed(seed)) {}

// Each of the three steps can be undone, so a nonzero state never becomes 0. Every draw of the
// core goes through here, which makes the number and order of calls part of the result.
std::uint64_t Xorshift64::next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
}

// A whole number from lo to hi, both included; lo must not exceed hi. One call may use up more
// than one value of the generator.
std::int64_t Xorshift64::range(std::int64_t lo, std::int64_t hi)
{
    const std::uint64_t width = static_cast<std::uint64_t>(hi - lo) + 1;
    // The largest multiple of width that fits. Draws from there up are thrown away, as they would
    // favour the small remainders: for width 10 the remainder of UINT64_MAX is 5, so the top six
    // values are drawn again.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % width;
    std::uint64_t x = next();
    while (x >= limit) x = next();
    return lo + static_cast<std::int64_t>(x % width);
}

// The top 53 bits times 2^-53: a value in [0, 1) that a double holds exactly, so 1 is not reached.
double Xorshift64::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

// ---- Sets -------------------------------------------------------------------

std::int32_t SetDesign::size(std::string_view role) const
{
    // An unknown role and an empty set both give 0; roleElements tells the two apart.
    const auto it = elements.find(role);
    return it == elements.end() ? 0 : static_cast<std::int32_t>(it->second.size());
}

// Fills d from the sizes and returns false with a reason in `why` when they cannot work. The
// checks at the top leave d as it was; the size check at the end refuses with d already filled, so
// d is to be used only after true.
bool designSets(const SynthSizes& s, SetDesign& d, std::string& why)
{
    if (s.reg < kGroupSize) return why = "REG needs at least " + std::to_string(kGroupSize) + " regions", false;
    if (s.trd < 1 || s.fac < 1) return why = "TRD and FAC need at least one element", false;
    if (s.mrg < 0 || s.mrg >= s.trd) return why = "MRG must be smaller than TRD", false;
    // Several lists below are appended to, such as GRP and trdInInd, so what an earlier call left
    // must go first.
    d = SetDesign{};
    d.sizes = s;
    auto list = [](std::string_view prefix, std::int32_t n) {
        std::vector<std::string> v;
        for (std::int32_t k = 1; k <= n; ++k) v.push_back(numbered(prefix, k, n));
        return v;
    };
    const auto reg = list("reg", s.reg), trd = list("trd", s.trd), fac = list("fac", s.fac);
    const std::vector<std::string> cgd{"cgds"};
    d.elements["REG"] = reg;
    d.elements["TRD"] = trd;
    d.elements["FAC"] = fac;
    d.elements["CGD"] = cgd;
    // The entry is made even when MRG has no elements, since roleElements refuses a name it cannot
    // find but accepts an empty set.
    d.elements["MRG"] = {};
    d.mrgInTrd = scattered(s.mrg, s.trd);
    // With 2 margin goods among 7 the positions are 2 and 6, so MRG holds trd03 and trd07, the
    // same names as in TRD.
    for (auto p : d.mrgInTrd) d.elements["MRG"].push_back(trd[static_cast<std::size_t>(p)]);
    for (auto p : scattered(kGroupSize, s.reg)) d.elements["GRP"].push_back(reg[static_cast<std::size_t>(p)]);
    // The capital-goods sector sits inside the sectors, fourth where it can.
    d.cgdInInd = std::min<std::int32_t>(3, s.trd);
    std::vector<std::string> ind = trd;
    ind.insert(ind.begin() + d.cgdInInd, cgd[0]);
    // Goods before the capital-goods sector keep their position and later ones move up by one:
    // with 7 goods and cgdInInd 3 this is 0, 1, 2, 4, 5, 6, 7. Whatever goes from a good to its
    // own sector needs this map, as the two positions differ from the fourth good on.
    for (std::int32_t i = 0; i < s.trd; ++i) d.trdInInd.push_back(i < d.cgdInInd ? i : i + 1);
    d.elements["IND"] = ind;
    d.elements["DEM"] = interleave(fac, trd);
    std::vector<std::string> allc = interleave(fac, trd);
    // With 2 endowments and 3 goods the list runs fac01, trd01, fac02, trd02, cgds, trd03; DEM is
    // the same list without cgds.
    allc.insert(allc.begin() + std::min<std::size_t>(4, allc.size()), cgd[0]);
    d.elements["ALLC"] = allc;
    // Every part of FAC and every group keeps its micro pattern when the
    // sets grow: element p belongs where element p mod (micro size) did.
    const SynthSizes micro;
    for (std::int32_t k = 1; k <= kFacParts; ++k) {
        auto& part = d.elements["FACP" + std::to_string(k)];
        // The parts are disjoint and together give FAC. With fewer endowments than parts, the
        // later ones exist but are empty.
        for (std::int32_t p = k - 1; p < s.fac; p += kFacParts) part.push_back(fac[static_cast<std::size_t>(p)]);
    }
    const auto group = [](const std::vector<std::string>& of, std::int32_t n, std::int32_t microSize) {
        const auto pattern = scattered(n, microSize);
        std::vector<std::string> out;
        // The pattern repeats every microSize elements. For n = 3 and microSize 8 it is 1, 4, 7,
        // so a list of 16 gives the positions 1, 4, 7, 9, 12 and 15. The group therefore has n
        // elements only at micro size.
        for (std::size_t p = 0; p < of.size(); ++p)
            if (std::find(pattern.begin(), pattern.end(), static_cast<std::int32_t>(p) % microSize) != pattern.end())
                out.push_back(of[p]);
        return out;
    };
    for (std::int32_t n = kSmallestGroup; n <= kLargestGroup; ++n) {
        d.elements["TRDG" + std::to_string(n)] = group(trd, n, micro.trd);
        d.elements["INDG" + std::to_string(n)] = group(ind, n, micro.trd + 1);
        // The sectors outside TRDG<n>: with it a parting of the sectors.
        auto& rest = d.elements["INDX" + std::to_string(n)];
        const auto& g = d.elements["TRDG" + std::to_string(n)];
        // The rest keeps the order of IND and always contains cgds, which no group of goods can
        // hold.
        for (const auto& j : ind)
            if (std::find(g.begin(), g.end(), j) == g.end()) rest.push_back(j);
    }
    // Positions in the micro IND (eight sectors) of each SECG group: no two
    // alike, of every size from 2 to 6.
    static const std::vector<std::int32_t> kSectorPatterns[kSectorGroups] = {
        {1, 5},          {0, 2, 6},       {1, 3, 4, 7}, {0, 2, 3, 5, 6}, {1, 2, 4, 5, 6, 7}, {2, 7},
        {1, 4, 6},       {0, 3, 5, 7},    {0, 1, 3, 4, 6}, {0, 1, 2, 3, 5, 7}, {3, 6},     {2, 4, 5},
    };
    for (std::int32_t k = 1; k <= kSectorGroups; ++k) {
        const auto& pattern = kSectorPatterns[k - 1];
        auto& g = d.elements["SECG" + std::to_string(k)];
        // The pattern wraps round as in the groups above: {1, 5} over 16 sectors picks 1, 5, 9 and
        // 13. With fewer sectors than at micro size, pattern positions past the end find no sector
        // and the group gets shorter.
        for (std::size_t p = 0; p < ind.size(); ++p)
            if (std::find(pattern.begin(), pattern.end(), static_cast<std::int32_t>(p) % (micro.trd + 1)) !=
                pattern.end())
                g.push_back(ind[p]);
    }
    // Table rows do not grow with the data: one name per row.
    for (const auto& family : rowFamilies())
        for (const char* row : family.rows) {
            std::string name = family.prefix + std::string(row);
            // The argument is taken as unsigned char because tolower is undefined for negative
            // values.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
            d.elements[family.role].push_back(name);
            // Each row is also a set of its own with one element: SHKROW:POTAX holds just
            // shk_potax, while SHKROW lists the whole family in order.
            d.elements[std::string(family.role) + ":" + row] = {name};
        }
    // A data base this small never needs more; a larger one is refused
    // before anything is allocated for it.
    for (const auto& [name, roles] : coreArrayRoles()) {
        std::vector<std::int64_t> dims;
        for (const auto& role : roles) dims.push_back(d.size(role));
        std::int64_t values = 0;
        if (!services::checkedProduct(dims, values, kMaxCoreValues))
            return why = "sizes too large: " + name + " would hold more than " + std::to_string(kMaxCoreValues) +
                         " values",
                   false;
    }
    return true;
}

// Resolves a role or a union written with plus signs: FAC+CGD gives the endowments followed by
// cgds. An unknown name gives false, and so does an element met twice, as in TRD+MRG when MRG is
// not empty. After false, `out` may hold part of the list.
bool roleElements(const SetDesign& d, std::string_view role, std::vector<std::string>& out)
{
    out.clear();
    for (std::size_t start = 0;;) {
        const std::size_t plus = role.find('+', start);
        // For the last name the count passed is npos, which substr takes as the rest of the
        // string.
        const auto it = d.elements.find(role.substr(start, plus == std::string_view::npos ? plus : plus - start));
        if (it == d.elements.end()) return false;
        for (const auto& name : it->second) {
            if (std::find(out.begin(), out.end(), name) != out.end()) return false;
            out.push_back(name);
        }
        if (plus == std::string_view::npos) return true;
        start = plus + 1;
    }
}

// Lists each pair of the given roles whose sets have the same number of elements, once per pair.
// Sets of one element or none are passed over, since their sizes agree without saying much.
std::vector<std::string> sizeCollisions(const SetDesign& d, const std::vector<std::string>& roles)
{
    std::vector<std::string> out;
    for (auto a = d.elements.begin(); a != d.elements.end(); ++a)
        for (auto b = std::next(a); b != d.elements.end(); ++b)
            if (a->second.size() > 1 && a->second.size() == b->second.size() &&
                std::find(roles.begin(), roles.end(), a->first) != roles.end() &&
                std::find(roles.begin(), roles.end(), b->first) != roles.end())
                out.push_back(a->first + "=" + b->first + " (" + std::to_string(a->second.size()) + ")");
    return out;
}

std::vector<std::int32_t> pickerPositions(std::int32_t pickers, std::int32_t stages)
{
    // More pickers than stages would give repeated positions, so that case returns an empty list
    // like a count below 1. Otherwise the last stage is always among them: 2 of 5 gives the
    // positions 1 and 4.
    if (pickers < 1 || pickers > stages) return {};
    return scattered(pickers, stages);
}

// The single source of the table-row names. designSets derives both the family's set and the
// one-element sets from it, so a row added here appears in both, at the place it has in this list.
const std::vector<RowFamily>& rowFamilies()
{
    static const std::vector<RowFamily> families{
        {"SHKROW", "shk_", {"INT", "POTAX", "OUT", "LAND", "UNSK", "SKILL"}},
        {"TROW", "trow_", {"OUT", "INP"}},
    };
    return families;
}

// Starts from no demands at all, so an empty list is valid and clears what was set before. A comma
// at the very end is accepted, as the loop then stops; two commas in a row give an empty word,
// which is refused. After a refusal the demands read up to there stay set.
bool parseCoreDemands(std::string_view list, CoreDemands& demands, std::string& why)
{
    demands = CoreDemands{};
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view word = list.substr(start, comma - start);
        if (word == "untaxed-investment") demands.untaxedInvestment = true;
        else if (word == "taxed-production") demands.taxedProduction = true;
        else return why = "\"" + std::string(word) + "\" is no demand", false;
        start = comma + 1;
    }
    return true;
}

// ---- Core -------------------------------------------------------------------

const std::map<std::string, std::vector<std::string>, std::less<>>& coreArrayRoles()
{
    // Filled once, on first use. The order of roles is the order of the indices in every access.
    // Arrays with REG twice have the exporting region first and the importing one second; nothing
    // in the roles tells them apart, so swapped indices would still compile and stay in range.
    // Where TRD and IND both occur, IND is the buying sector.
    static const std::map<std::string, std::vector<std::string>, std::less<>> roles = [] {
        std::map<std::string, std::vector<std::string>, std::less<>> r;
        for (const char* n : {"VXMD", "XTAX", "VXWD", "VIWS", "MTAX", "VIMS"}) r[n] = {"TRD", "REG", "REG"};
        r["VTMFSD"] = {"MRG", "TRD", "REG", "REG"};
        r["VST"] = {"MRG", "REG"};
        for (const char* n : {"VIM", "VIPM", "VIGM", "VIPA", "VIGA", "VDPM", "VDGM", "VDPA", "VDGA"})
            r[n] = {"TRD", "REG"};
        for (const char* n : {"VIFM", "VIFA", "VDFM", "VDFA"}) r[n] = {"TRD", "IND", "REG"};
        for (const char* n : {"VFM", "EVFA"}) r[n] = {"FAC", "IND", "REG"};
        r["EVOA"] = {"FAC", "REG"};
        for (const char* n : {"VOA", "PTAX", "VOM"}) r[n] = {"IND", "REG"};
        for (const char* n : {"REGINV", "VDEP", "VKB", "TAX", "INCOME", "PRIVEXP", "GOVEXP", "SAVE"}) r[n] = {"REG"};
        return r;
    }();
    return roles;
}

namespace {

// Makes one core in either number type: T is a 64-bit integer, or double in float mode. An object
// serves for one make(), whose steps share the arrays and a single generator. Moving, adding or
// dropping a draw therefore changes every value drawn after it.
template <class T>
class CoreMaker {
public:
    CoreMaker(const SetDesign& d, const CoreOptions& opt, Core<T>& core)
        : d_(d), opt_(opt), rng_(opt.seed), c_(core), nr_(d.size("REG")), ni_(d.size("TRD")), nm_(d.size("MRG")),
          nj_(d.size("IND")), ne_(d.size("FAC")), g_(d.cgdInInd)
    {
        // Every array is made here at full size and filled with 0. The steps of make() rely on it:
        // VIM is summed up from 0, and cells that level2 skips simply stay 0. With no margin goods
        // VTMFSD and VST are empty.
        c_.clear();
        for (const auto& [name, roles] : coreArrayRoles()) {
            CoreArray<T> a;
            a.roles = roles;
            std::size_t n = 1;
            for (const auto& role : roles) {
                a.dims.push_back(d.size(role));
                n *= static_cast<std::size_t>(d.size(role));
            }
            a.v.assign(n, T{0});
            c_.emplace(name, std::move(a));
        }
    }

    // Each step reads only what earlier steps have settled: import use needs the trade flows,
    // costs need all purchases, and clearing needs output. The repairs in steps 7 and 9 are built
    // so that they do not disturb a market or an account already in balance, which is why no step
    // has to be repeated.
    void make(ErrMsg& err)
    {
        auto& VXMD = at("VXMD"); auto& XTAX = at("XTAX"); auto& VXWD = at("VXWD"); auto& VTMFSD = at("VTMFSD");
        auto& VIWS = at("VIWS"); auto& MTAX = at("MTAX"); auto& VIMS = at("VIMS"); auto& VIM = at("VIM");
        auto& VST = at("VST"); auto& VIFM = at("VIFM"); auto& VIPM = at("VIPM"); auto& VIGM = at("VIGM");
        auto& VIFA = at("VIFA"); auto& VIPA = at("VIPA"); auto& VIGA = at("VIGA"); auto& VDFM = at("VDFM");
        auto& VDFA = at("VDFA"); auto& VFM = at("VFM"); auto& EVFA = at("EVFA"); auto& VOA = at("VOA");
        auto& PTAX = at("PTAX"); auto& VOM = at("VOM"); auto& VDPM = at("VDPM"); auto& VDGM = at("VDGM");
        auto& VDPA = at("VDPA"); auto& VDGA = at("VDGA"); auto& VDEP = at("VDEP"); auto& VKB = at("VKB");
        const T nI = static_cast<T>(nj_);

        // 1. Trade, route by route.
        for (std::int32_t s = 0; s < nr_; ++s)
            for (std::int32_t r = 0; r < nr_; ++r)
                for (std::int32_t i = 0; i < ni_; ++i) {
                    // Such a route takes no draws, so with level2 the routes after it get other
                    // values too, not just zeros here.
                    if (opt_.level2 && r == s) continue;   // no own-region trade
                    // The lower bound makes step 3 work: it splits the imports of a good into nj_
                    // + 2 parts of at least 1, and one route alone already brings that much. With
                    // 8 sectors a flow is 10 to 20 in integer mode and there are 10 parts.
                    VXMD(i, r, s) = U(nI + 2, nI + 12);
                    XTAX(i, r, s) = tax(1, i + r + s);
                    VXWD(i, r, s) = VXMD(i, r, s) + XTAX(i, r, s);
                    T margins{0};
                    // Stores the draw and adds it to the sum in one go.
                    for (std::int32_t m = 0; m < nm_; ++m) margins += VTMFSD(m, i, r, s) = U(1, 3);
                    VIWS(i, r, s) = VXWD(i, r, s) + margins;
                    MTAX(i, r, s) = tax(2, i + 2 * r + s);
                    VIMS(i, r, s) = VIWS(i, r, s) + MTAX(i, r, s);
                    VIM(i, s) += VIMS(i, r, s);
                }
        // 2. Margin supply: the world's margin use of each good, provided by every region.
        for (std::int32_t m = 0; m < nm_; ++m) {
            T total{0};
            for (std::int32_t s = 0; s < nr_; ++s)
                for (std::int32_t r = 0; r < nr_; ++r)
                    for (std::int32_t i = 0; i < ni_; ++i) total += VTMFSD(m, i, r, s);
            // Cannot run short: each route that trades uses at least 1 of every margin good for
            // every good it carries, which gives each region its part of at least 1.
            const auto parts = split(total, nr_, err);
            if (err.isError()) return;
            for (std::int32_t r = 0; r < nr_; ++r) VST(m, r) = parts[static_cast<std::size_t>(r)];
        }
        // 3. Import use: every sector, households and government buy some of each import.
        for (std::int32_t s = 0; s < nr_; ++s)
            for (std::int32_t i = 0; i < ni_; ++i) {
                // The parts are laid out as the sectors first, then households, then government.
                // Their sum is VIM exactly, and that clears the import market.
                const auto parts = split(VIM(i, s), nj_ + 2, err);
                if (err.isError()) return;
                for (std::int32_t j = 0; j < nj_; ++j) {
                    VIFM(i, j, s) = parts[static_cast<std::size_t>(j)];
                    VIFA(i, j, s) = VIFM(i, j, s) + tax(1, i + j + s);
                }
                VIPM(i, s) = parts[static_cast<std::size_t>(nj_)];
                VIGM(i, s) = parts[static_cast<std::size_t>(nj_ + 1)];
                // The purchase moves after the split, so the sum of the parts, and with it the
                // market, is unchanged. The government's wedge must be 0 as well, or VIGA and
                // later GOVEXP would not be 0 there. No draw is taken for that wedge, so later
                // draws differ from those without the switch.
                if (opt_.firstRegionNoGovernment && s == 0) {
                    VIPM(i, s) += VIGM(i, s);
                    VIGM(i, s) = T{0};
                }
                VIPA(i, s) = VIPM(i, s) + tax(1, i + s);
                VIGA(i, s) = VIGM(i, s) + (opt_.firstRegionNoGovernment && s == 0 ? T{0} : tax(1, i + s + 1));
            }
        // 4. and 5. Domestic intermediate use and endowments.
        for (std::int32_t r = 0; r < nr_; ++r)
            for (std::int32_t j = 0; j < nj_; ++j) {
                for (std::int32_t i = 0; i < ni_; ++i) {
                    VDFM(i, j, r) = U(1, 9);
                    VDFA(i, j, r) = VDFM(i, j, r) + tax(1, i + j + r + 1);
                }
                for (std::int32_t e = 0; e < ne_; ++e) {
                    // VFM and EVFA stay 0 here, and no draws are taken for them.
                    if (opt_.level2 && j == g_) continue;   // the capital-goods sector hires nothing
                    VFM(e, j, r) = U(1, 9);
                    EVFA(e, j, r) = VFM(e, j, r) + tax(1, e + j + r);
                }
            }
        // 6. Costs and output.
        for (std::int32_t r = 0; r < nr_; ++r)
            for (std::int32_t j = 0; j < nj_; ++j) {
                // Purchases count at agents' prices, that is with their wedges, so that output at
                // VOA just covers what the sector pays: zero profit holds by construction.
                T cost{0};
                for (std::int32_t i = 0; i < ni_; ++i) cost += VDFA(i, j, r) + VIFA(i, j, r);
                for (std::int32_t e = 0; e < ne_; ++e) cost += EVFA(e, j, r);
                VOA(j, r) = cost;
                PTAX(j, r) = tax(1, j + r + 2);
                // Set to 0 only after the draw, so the demand leaves the rest of the random
                // sequence alone.
                if (opt_.demands.untaxedInvestment && j == g_) PTAX(j, r) = T{0};
                VOM(j, r) = VOA(j, r) + PTAX(j, r);
            }
        // 7. Domestic clearing: what is left of each good's output goes to
        //    households and government; too little left is made up by more
        //    of the first endowment in that sector, which moves no other market.
        for (std::int32_t r = 0; r < nr_; ++r)
            for (std::int32_t i = 0; i < ni_; ++i) {
                const std::int32_t j = d_.trdInInd[static_cast<std::size_t>(i)];
                // May be negative, since sales to sectors, other regions and margins were drawn
                // without regard to output.
                T q = domesticResidual(i, r);
                // Two buyers with at least 1 each need 2. For q = -5 delta is 7 plus 0 to 3, and q
                // ends between 2 and 5 in integer mode. raise() lifts the sector's output by the
                // same delta, so adding it to q saves working out the residual again.
                if (q < T{2}) {
                    const T delta = T{2} - q + U(0, 3);
                    raise(0, j, r, delta);
                    q += delta;
                }
                const auto parts = split(q, 2, err);
                if (err.isError()) return;
                VDPM(i, r) = parts[0];
                VDGM(i, r) = parts[1];
                const bool noGovernment = opt_.firstRegionNoGovernment && r == 0;
                // Overrides the split rather than skipping it, so its weights are still drawn.
                // Households take all of q, which keeps the market cleared.
                if (noGovernment) {
                    VDPM(i, r) = q;
                    VDGM(i, r) = T{0};
                }
                VDPA(i, r) = VDPM(i, r) + tax(1, i + r);
                VDGA(i, r) = VDGM(i, r) + (noGovernment ? T{0} : tax(1, i + r + 1));
            }
        // 8. Investment.
        for (std::int32_t r = 0; r < nr_; ++r) {
            VDEP(r) = U(1, 3);
            VKB(r) = T{20} * VDEP(r);
        }
        // 9. Income: a region that would save or invest no more than it
        //    depreciates gets more capital goods made from the first good
        //    with more of the first endowment: investment, income and saving
        //    rise together and the first good's market stays cleared.
        totals();
        for (std::int32_t r = 0; r < nr_; ++r) {
            // Copies, not references: they hold the state that totals() found before this region
            // is changed.
            const T save = at("SAVE")(r), inv = at("REGINV")(r), dep = VDEP(r);
            if (save > dep + T{1} && inv > dep + T{1}) continue;
            // Lifts the lower of the two to at least depreciation plus 2. With depreciation 3,
            // saving 1 and investment 10 the need is max(4, -5) = 4, so delta is 4 to 7 and saving
            // ends at 5 to 8 in integer mode.
            const T need = std::max(dep + T{2} - save, dep + T{2} - inv);
            const T delta = std::max(need, T{1}) + U(0, 3);
            const std::int32_t i = 0, j = d_.trdInInd[0];
            // These four lines and raise() belong together. The capital-goods sector buys delta
            // more of the first good and its costs and output rise by as much; raise() lets the
            // first good's sector make that delta. Market and agent values move alike, so no tax
            // changes. Leaving one line out would break zero profit, clearing or a total.
            VDFM(i, g_, r) += delta;
            VDFA(i, g_, r) += delta;
            VOA(g_, r) += delta;
            VOM(g_, r) += delta;
            raise(0, j, r, delta);
        }
        // 10. Totals again, and the identities: a failure is a fault here.
        totals();
        if (nr_ > 0) {
            // The check works on doubles, so both number types share it. Whole numbers below 2^53
            // convert exactly, which is what lets integer mode ask for a tolerance of 0.
            Core<double> asReals;
            for (const auto& [name, a] : c_) {
                CoreArray<double> b{a.roles, a.dims, std::vector<double>(a.v.begin(), a.v.end())};
                asReals.emplace(name, std::move(b));
            }
            std::vector<std::string> failures;
            std::int32_t checked = 0;
            checkCoreIdentities(d_, asReals, opt_.floatMode ? 1e-9 : 0.0, failures, checked,
                                opt_.demands);
            // Only the first failure is reported, and as an internal error: it points to the steps
            // above, or to options that exclude each other, such as noTaxes with the demand for
            // taxed production.
            if (!failures.empty()) return kTrace.internal("E-Core out of balance: " + failures.front(), err);
        }
    }

private:
    // The name must be one of coreArrayRoles(); an unknown one would dereference the end iterator.
    // No array is added after the constructor, so the references that make() takes at its start
    // stay good throughout.
    CoreArray<T>& at(std::string_view name) { return c_.find(name)->second; }

    // A base draw: U(a, b) whole in integer mode, real in [a, b + 1) in
    // float mode, a whole multiple of 2^-20 there: the draw involves no
    // rounded product (which a fused multiply-add would round otherwise on
    // some machines), and sums of draws stay exact in double.
    T U(T a, T b)
    {
        if constexpr (std::is_floating_point_v<T>) {
            constexpr std::int64_t steps = std::int64_t{1} << 20;
            // The upper end is one step below b + 1. U(0, 1) in float mode thus runs from 0 to 2 -
            // 2^-20, where integer mode gives 0 or 1.
            const auto lo = static_cast<std::int64_t>(a) * steps, hi = (static_cast<std::int64_t>(b) + 1) * steps - 1;
            return static_cast<T>(rng_.range(lo, hi)) * T{0x1.0p-20};
        } else return static_cast<T>(rng_.range(static_cast<std::int64_t>(a), static_cast<std::int64_t>(b)));
    }
    // A tax wedge U(0, top), drawn even where it is then set to 0, so that
    // the switches change only the wedges.
    T tax(T top, std::int32_t where)
    {
        const T t = U(T{0}, top);
        // With level2 about every third wedge goes, picked by position and not at random: for
        // exports `where` is i + r + s, so 0 + 1 + 2 gives no tax and 1 + 1 + 2 keeps its draw.
        if (opt_.noTaxes || (opt_.level2 && where % 3 == 0)) return T{0};
        return t;
    }
    // Parts of a total, each at least 1, from random weights; the last takes the remainder.
    std::vector<T> split(T total, std::int32_t n, ErrMsg& err)
    {
        std::vector<T> parts(static_cast<std::size_t>(n), T{0});
        if (n == 0) return parts;
        // Returns zeros along with the error, so a caller has to look at err before it uses the
        // parts.
        if (total < static_cast<T>(n)) {
            kTrace.internal("E-Cannot split a total into parts of at least 1", err);
            return parts;
        }
        std::vector<std::int64_t> w(static_cast<std::size_t>(n));
        std::int64_t sum = 0;
        for (auto& x : w) sum += x = rng_.range(1, 9);
        // In whole steps: 1 in integer mode, 2^-20 in float mode, where
        // every value is a whole number of steps below 2^53, so the split is
        // exact and the same on every machine.
        const std::int64_t unit = std::is_floating_point_v<T> ? std::int64_t{1} << 20 : 1;
        // Scaling by a power of two is exact, so for a value made of whole steps the cast cuts
        // nothing off.
        const auto steps = static_cast<std::int64_t>(total * static_cast<T>(unit));
        std::int64_t used = 0;
        for (std::int32_t k = 0; k + 1 < n; ++k) {
            // Each part gets one unit plus its share by weight of what is left after all units,
            // rounded down. A total of 10 in 3 parts with weights 2, 3 and 5 leaves 7 to share: 1
            // + 14/10 = 2, 1 + 21/10 = 3, and the last takes 5. Rounding down means that the last
            // part cannot fall below one unit.
            const std::int64_t part = unit + (steps - n * unit) * w[static_cast<std::size_t>(k)] / sum;
            parts[static_cast<std::size_t>(k)] = static_cast<T>(part) / static_cast<T>(unit);
            used += part;
        }
        parts.back() = static_cast<T>(steps - used) / static_cast<T>(unit);
        return parts;
    }
    // Output of good i less every use but households' and government's.
    T domesticResidual(std::int32_t i, std::int32_t r)
    {
        const auto &VDFM = at("VDFM"), &VXMD = at("VXMD"), &VST = at("VST");
        T q = at("VOM")(d_.trdInInd[static_cast<std::size_t>(i)], r);
        for (std::int32_t j = 0; j < nj_; ++j) q -= VDFM(i, j, r);
        for (std::int32_t s = 0; s < nr_; ++s) q -= VXMD(i, r, s);
        // Supplying margins is a further use of a good, but only for goods in MRG; mrgInTrd leads
        // from the margin good back to its position in TRD.
        for (std::int32_t m = 0; m < nm_; ++m)
            if (d_.mrgInTrd[static_cast<std::size_t>(m)] == i) q -= VST(m, r);
        return q;
    }
    // More of endowment e in sector j of region r, at market and agent
    // prices, and so in the sector's costs and output.
    void raise(std::int32_t e, std::int32_t j, std::int32_t r, T delta)
    {
        // The same delta at both prices leaves the endowment's wedge as it was, and the same at
        // VOA and VOM leaves PTAX. No good is bought, so the only market that moves is that of the
        // sector's own output.
        at("VFM")(e, j, r) += delta;
        at("EVFA")(e, j, r) += delta;
        at("VOA")(j, r) += delta;
        at("VOM")(j, r) += delta;
    }
    // Works out the regional accounts from the flows. It assigns and never adds to an earlier
    // result, so it can run again after a repair, and it must: step 9 reads SAVE and REGINV from
    // the first run and changes the flows beneath them.
    void totals()
    {
        auto& EVOA = at("EVOA"); auto& TAX = at("TAX"); auto& INCOME = at("INCOME");
        auto& PRIVEXP = at("PRIVEXP"); auto& GOVEXP = at("GOVEXP"); auto& SAVE = at("SAVE");
        auto& REGINV = at("REGINV");
        const auto &EVFA = at("EVFA"), &MTAX = at("MTAX"), &PTAX = at("PTAX"), &VDEP = at("VDEP"),
                   &VDFA = at("VDFA"), &VDFM = at("VDFM"), &VDGA = at("VDGA"), &VDGM = at("VDGM"),
                   &VDPA = at("VDPA"), &VDPM = at("VDPM"), &VFM = at("VFM"), &VIFA = at("VIFA"), &VIFM = at("VIFM"),
                   &VIGA = at("VIGA"), &VIGM = at("VIGM"), &VIPA = at("VIPA"), &VIPM = at("VIPM"), &VOM = at("VOM"),
                   &XTAX = at("XTAX");
        for (std::int32_t r = 0; r < nr_; ++r) {
            // Inside this loop `tax` is the region's revenue and hides the member function of that
            // name.
            T tax{0}, factors{0}, priv{0}, gov{0};
            for (std::int32_t e = 0; e < ne_; ++e) {
                T sum{0};
                for (std::int32_t j = 0; j < nj_; ++j) {
                    sum += VFM(e, j, r);
                    tax += EVFA(e, j, r) - VFM(e, j, r);
                }
                EVOA(e, r) = sum;
                factors += sum;
            }
            for (std::int32_t j = 0; j < nj_; ++j) {
                tax += PTAX(j, r);
                for (std::int32_t i = 0; i < ni_; ++i)
                    tax += VDFA(i, j, r) - VDFM(i, j, r) + VIFA(i, j, r) - VIFM(i, j, r);
            }
            for (std::int32_t i = 0; i < ni_; ++i) {
                tax += VDPA(i, r) - VDPM(i, r) + VIPA(i, r) - VIPM(i, r);
                tax += VDGA(i, r) - VDGM(i, r) + VIGA(i, r) - VIGM(i, r);
                priv += VDPA(i, r) + VIPA(i, r);
                gov += VDGA(i, r) + VIGA(i, r);
                // Exports are taxed by the region they leave and imports by the one they enter,
                // hence r in second place for XTAX and in third for MTAX.
                for (std::int32_t s = 0; s < nr_; ++s) tax += XTAX(i, r, s) + MTAX(i, s, r);
            }
            TAX(r) = tax;
            // Endowment income at market value, less depreciation, plus all taxes of the region.
            INCOME(r) = factors - VDEP(r) + tax;
            PRIVEXP(r) = priv;
            GOVEXP(r) = gov;
            // Saving is what remains, so income always equals its uses. It can come out negative
            // in the first run, which step 9 then mends.
            SAVE(r) = INCOME(r) - priv - gov;
            REGINV(r) = VOM(g_, r);
        }
    }

    // This, opt_ and c_ are references to the caller's objects, which must outlive the maker.
    const SetDesign& d_;
    const CoreOptions& opt_;
    Xorshift64 rng_;
    Core<T>& c_;
    std::int32_t nr_, ni_, nm_, nj_, ne_, g_;
};

}  // namespace

// Fills only the core that floatMode selects; the other argument is not touched. After an error
// the chosen core may be half made.
void makeCore(const SetDesign& d, const CoreOptions& opt, Core<std::int64_t>& ints, Core<double>& reals, ErrMsg& err)
{
    if (opt.floatMode) {
        CoreMaker<double> maker(d, opt, reals);
        maker.make(err);
    } else {
        CoreMaker<std::int64_t> maker(d, opt, ints);
        maker.make(err);
    }
    if (kTrace.failed(err)) return;
}

// ---- Identities -------------------------------------------------------------

void checkCoreIdentities(const SetDesign& d, const Core<double>& core, double tolerance,
                         std::vector<std::string>& failures, std::int32_t& checked, const CoreDemands& demands,
                         std::vector<std::string>* apart)
{
    // Nothing is drawn or repaired from here on. Each block tests one group of accounts over all
    // elements and appends a line per element that fails. `checked` counts identities, not
    // elements, and counts them whether they hold or not.
    const std::int32_t nr = d.size("REG"), ni = d.size("TRD"), nm = d.size("MRG"), nj = d.size("IND"),
                       ne = d.size("FAC"), g = d.cgdInInd;
    auto has = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (core.find(n) == core.end()) return false;
        return true;
    };
    // Every array looked up once; an identity runs only when all of its arrays are present.
    auto get = [&](const char* n) -> const CoreArray<double>* {
        const auto it = core.find(n);
        return it == core.end() ? nullptr : &it->second;
    };
    // A pointer is null when its array is absent, so each use below has to stand behind a has()
    // that names the array, or behind its own null test.
    const CoreArray<double> *EVFA = get("EVFA"), *EVOA = get("EVOA"), *GOVEXP = get("GOVEXP"),
                            *INCOME = get("INCOME"), *MTAX = get("MTAX"), *PRIVEXP = get("PRIVEXP"),
                            *PTAX = get("PTAX"), *REGINV = get("REGINV"), *SAVE = get("SAVE"), *VDEP = get("VDEP"),
                            *VDFA = get("VDFA"), *VDFM = get("VDFM"), *VDGA = get("VDGA"), *VDGM = get("VDGM"),
                            *VDPA = get("VDPA"), *VDPM = get("VDPM"), *VFM = get("VFM"), *VIFA = get("VIFA"),
                            *VIFM = get("VIFM"), *VIGA = get("VIGA"), *VIGM = get("VIGM"), *VIMS = get("VIMS"),
                            *VIPA = get("VIPA"), *VIPM = get("VIPM"), *VIWS = get("VIWS"), *VOA = get("VOA"),
                            *VOM = get("VOM"), *VST = get("VST"), *VTMFSD = get("VTMFSD"), *VXMD = get("VXMD"),
                            *VXWD = get("VXWD"), *XTAX = get("XTAX");
    // One identity: lhs = rhs at the elements named (role and 0-based
    // position each), within the tolerance of the larger side, or of the
    // operands' magnitude (the sum of their absolute values) where the two
    // sides are small differences of large sums: values stored in single
    // precision carry errors relative to the operands, not to what is left
    // of them.  The name is built only for a failure.
    auto same = [&](const char* what, std::initializer_list<std::pair<const char*, std::int32_t>> at, double lhs,
                    double rhs, double magnitude = 0.0) {
        // The floor of 1.0 makes the tolerance absolute for small values. With 1e-5 and sides near
        // 200000 a gap of 2 passes; near 0 only 1e-5 does. A tolerance of 0 asks for equality. A
        // NaN fails the comparison below and is therefore reported.
        const double scale = std::max({std::fabs(lhs), std::fabs(rhs), magnitude, 1.0});
        if (std::fabs(lhs - rhs) <= tolerance * scale) return;
        std::string name = what;
        const char* sep = " (";
        for (const auto& [role, k] : at) {
            name += sep + d.elements.find(role)->second[static_cast<std::size_t>(k)];
            sep = ",";
        }
        // An identity for the whole world names no element and gets no brackets.
        if (at.size() > 0) name += ")";
        char buf[64];
        // A line reads like "VXWD (trd01,reg01,reg02) 12 vs 11". Nine digits are shown, so in an
        // exact check two values that differ further down can print alike.
        std::snprintf(buf, sizeof buf, " %.9g vs %.9g", lhs, rhs);
        failures.push_back(name + buf);
    };

    if (has({"VXMD", "XTAX", "VXWD", "VTMFSD", "VIWS", "MTAX", "VIMS"})) {
        checked += 3;
        for (std::int32_t s = 0; s < nr; ++s)
            for (std::int32_t r = 0; r < nr; ++r)
                for (std::int32_t i = 0; i < ni; ++i) {
                    same("VXWD", {{"TRD", i}, {"REG", r}, {"REG", s}}, (*VXWD)(i, r, s), (*VXMD)(i, r, s) + (*XTAX)(i, r, s));
                    double margins = 0;
                    for (std::int32_t m = 0; m < nm; ++m) margins += (*VTMFSD)(m, i, r, s);
                    same("VIWS", {{"TRD", i}, {"REG", r}, {"REG", s}}, (*VIWS)(i, r, s), (*VXWD)(i, r, s) + margins);
                    same("VIMS", {{"TRD", i}, {"REG", r}, {"REG", s}}, (*VIMS)(i, r, s), (*VIWS)(i, r, s) + (*MTAX)(i, r, s));
                }
    }
    if (has({"VIFM", "VIPM", "VIGM", "VIMS"})) {
        ++checked;
        for (std::int32_t s = 0; s < nr; ++s)
            for (std::int32_t i = 0; i < ni; ++i) {
                // Uses at market value against what arrives from all regions with import tax paid.
                // VIM itself is not read, so the check also works where that array is absent.
                double use = (*VIPM)(i, s) + (*VIGM)(i, s), supply = 0;
                for (std::int32_t j = 0; j < nj; ++j) use += (*VIFM)(i, j, s);
                for (std::int32_t r = 0; r < nr; ++r) supply += (*VIMS)(i, r, s);
                same("import clearing", {{"TRD", i}, {"REG", s}}, use, supply);
            }
    }
    if (has({"VOA", "VOM", "PTAX", "VDFA", "VIFA", "EVFA"})) {
        checked += 2;
        for (std::int32_t r = 0; r < nr; ++r)
            for (std::int32_t j = 0; j < nj; ++j) {
                // The same sum as in step 6 of the maker, taken afresh from the purchases.
                double cost = 0;
                for (std::int32_t i = 0; i < ni; ++i) cost += (*VDFA)(i, j, r) + (*VIFA)(i, j, r);
                for (std::int32_t e = 0; e < ne; ++e) cost += (*EVFA)(e, j, r);
                same("zero profit VOA", {{"IND", j}, {"REG", r}}, (*VOA)(j, r), cost);
                same("VOM", {{"IND", j}, {"REG", r}}, (*VOM)(j, r), (*VOA)(j, r) + (*PTAX)(j, r));
            }
    }
    if (has({"VOM", "VDFM", "VDPM", "VDGM", "VXMD", "VST"})) {
        ++checked;
        for (std::int32_t r = 0; r < nr; ++r)
            for (std::int32_t i = 0; i < ni; ++i) {
                // The counterpart of domesticResidual: all uses are added up and set against
                // output, instead of being taken away from it.
                double use = (*VDPM)(i, r) + (*VDGM)(i, r);
                for (std::int32_t j = 0; j < nj; ++j) use += (*VDFM)(i, j, r);
                for (std::int32_t s = 0; s < nr; ++s) use += (*VXMD)(i, r, s);
                for (std::int32_t m = 0; m < nm; ++m)
                    if (d.mrgInTrd[static_cast<std::size_t>(m)] == i) use += (*VST)(m, r);
                same("domestic clearing", {{"TRD", i}, {"REG", r}},
                     (*VOM)(d.trdInInd[static_cast<std::size_t>(i)], r), use);
            }
    }
    if (has({"VST", "VTMFSD"})) {
        ++checked;
        for (std::int32_t m = 0; m < nm; ++m) {
            double supply = 0, demand = 0;
            for (std::int32_t r = 0; r < nr; ++r) supply += (*VST)(m, r);
            for (std::int32_t s = 0; s < nr; ++s)
                for (std::int32_t r = 0; r < nr; ++r)
                    for (std::int32_t i = 0; i < ni; ++i) demand += (*VTMFSD)(m, i, r, s);
            same("margins", {{"MRG", m}}, supply, demand);
        }
    }
    if (has({"EVOA", "VFM"})) {
        ++checked;
        // Marks where this block's failures begin. When `apart` is given, they are moved there and
        // cut off again: with 2 failures before and 3 new ones, entries 2 to 4 go over and the
        // list returns to 2.
        const std::size_t first = failures.size();
        for (std::int32_t r = 0; r < nr; ++r)
            for (std::int32_t e = 0; e < ne; ++e) {
                double sum = 0;
                for (std::int32_t j = 0; j < nj; ++j) sum += (*VFM)(e, j, r);
                same("EVOA", {{"FAC", e}, {"REG", r}}, (*EVOA)(e, r), sum);
            }
        if (apart != nullptr) {
            for (std::size_t k = first; k < failures.size(); ++k)
                apart->push_back(failures[k] + " (an output tax or wedge on the endowments)");
            failures.resize(first);
        }
    }
    if (has({"REGINV", "VOM"})) {
        ++checked;
        for (std::int32_t r = 0; r < nr; ++r) same("REGINV", {{"REG", r}}, (*REGINV)(r), (*VOM)(g, r));
    }
    if (has({"INCOME", "PRIVEXP", "GOVEXP", "SAVE"})) {
        ++checked;
        for (std::int32_t r = 0; r < nr; ++r)
            same("income", {{"REG", r}}, (*INCOME)(r),
                 (*PRIVEXP)(r) + (*GOVEXP)(r) + (*SAVE)(r));
    }
    if (has({"PRIVEXP", "GOVEXP", "VDPA", "VIPA", "VDGA", "VIGA"})) {
        checked += 2;
        for (std::int32_t r = 0; r < nr; ++r) {
            double priv = 0, gov = 0;
            for (std::int32_t i = 0; i < ni; ++i) {
                priv += (*VDPA)(i, r) + (*VIPA)(i, r);
                gov += (*VDGA)(i, r) + (*VIGA)(i, r);
            }
            same("PRIVEXP", {{"REG", r}}, (*PRIVEXP)(r), priv);
            same("GOVEXP", {{"REG", r}}, (*GOVEXP)(r), gov);
        }
    }
    if (has({"SAVE", "REGINV", "VDEP", "VXWD", "VST", "VIWS"})) {
        checked += 2;
        double save = 0, netinv = 0, globalMagnitude = 0;
        for (std::int32_t r = 0; r < nr; ++r) {
            save += (*SAVE)(r);
            netinv += (*REGINV)(r) - (*VDEP)(r);
            // Saving less net investment can be a small remainder of large numbers, so the sizes
            // of the operands are gathered for the tolerance.
            const double own = std::fabs((*SAVE)(r)) + std::fabs((*REGINV)(r)) + std::fabs((*VDEP)(r));
            globalMagnitude += own;
            double balance = 0, magnitude = own;
            for (std::int32_t i = 0; i < ni; ++i)
                for (std::int32_t s = 0; s < nr; ++s) {
                    // The region is the seller in VXWD(i, r, s) and the buyer in VIWS(i, s, r);
                    // the changed index order is what turns one into exports and the other into
                    // imports.
                    balance += (*VXWD)(i, r, s) - (*VIWS)(i, s, r);
                    magnitude += std::fabs((*VXWD)(i, r, s)) + std::fabs((*VIWS)(i, s, r));
                }
            for (std::int32_t m = 0; m < nm; ++m) {
                // Margins that the region supplies are exports too, sold to no particular
                // destination.
                balance += (*VST)(m, r);
                magnitude += std::fabs((*VST)(m, r));
            }
            same("trade balance", {{"REG", r}}, (*SAVE)(r) - ((*REGINV)(r) - (*VDEP)(r)), balance, magnitude);
        }
        // Added over the regions the trade balances cancel, because VIWS exceeds VXWD by just the
        // margins that VST supplies. What remains is that the world saves what it invests net of
        // depreciation.
        same("Walras: global saving = global net investment", {}, save, netinv, globalMagnitude);
    }
    // The national accounts as a program builds them from the flows alone:
    // investment is the capital-goods sector's costs (plus its production
    // tax where PTAX is read), output of a good its sales, and net taxes
    // the ten wedges between agent and market values.  GDP by expenditure
    // then equals GDP by income, and saving less net investment equals
    // exports less imports.
    const bool investmentKnown = PTAX != nullptr || demands.untaxedInvestment;
    // Each adds the magnitude of its operands to `magnitude` when given.
    auto investment = [&](std::int32_t r, double* magnitude = nullptr) {
        // On a balanced core this equals VOM(g, r), and so REGINV, without reading either. Without
        // PTAX the result is right only if that sector is untaxed, which investmentKnown makes
        // sure of before each call.
        double inv = 0, m = 0;
        for (std::int32_t i = 0; i < ni; ++i) {
            inv += (*VDFA)(i, g, r) + (*VIFA)(i, g, r);
            m += std::fabs((*VDFA)(i, g, r)) + std::fabs((*VIFA)(i, g, r));
        }
        for (std::int32_t e = 0; e < ne; ++e) {
            inv += (*EVFA)(e, g, r);
            m += std::fabs((*EVFA)(e, g, r));
        }
        if (PTAX != nullptr) {
            inv += (*PTAX)(g, r);
            m += std::fabs((*PTAX)(g, r));
        }
        if (magnitude != nullptr) *magnitude += m;
        return inv;
    };
    // Same terms as the trade balance above: exports plus margin sales, less imports at the value
    // that includes the margins.
    auto netExports = [&](std::int32_t r, double* magnitude = nullptr) {
        double x = 0, m = 0;
        for (std::int32_t i = 0; i < ni; ++i)
            for (std::int32_t s = 0; s < nr; ++s) {
                x += (*VXWD)(i, r, s) - (*VIWS)(i, s, r);
                m += std::fabs((*VXWD)(i, r, s)) + std::fabs((*VIWS)(i, s, r));
            }
        for (std::int32_t k = 0; k < nm; ++k) {
            x += (*VST)(k, r);
            m += std::fabs((*VST)(k, r));
        }
        if (magnitude != nullptr) *magnitude += m;
        return x;
    };
    // Sales less costs of a sector: its production tax (the capital-goods
    // sector sells its investment).
    auto productionTax = [&](std::int32_t j, std::int32_t r, double* magnitude = nullptr) {
        double scratch = 0;
        // Lets the code below add to m in either case; without a caller's variable the sum is
        // dropped.
        double& m = magnitude != nullptr ? *magnitude : scratch;
        // For the capital-goods sector costs are taken away from themselves plus any PTAX, so the
        // result is PTAX or 0. Other sectors start at 0 and get their sales in the loop over
        // goods.
        double sales = j == g ? investment(r, &m) : 0.0, cost = 0;
        auto costs = [&](double x) {
            cost += x;
            m += std::fabs(x);
        };
        for (std::int32_t i = 0; i < ni; ++i) {
            costs((*VDFA)(i, j, r));
            costs((*VIFA)(i, j, r));
        }
        for (std::int32_t e = 0; e < ne; ++e) costs((*EVFA)(e, j, r));
        for (std::int32_t i = 0; i < ni && j != g; ++i) {
            // Finds the one good that sector j makes. Its sales add up to VOM when the market
            // clears, so less costs they give PTAX without reading that array.
            if (d.trdInInd[static_cast<std::size_t>(i)] != j) continue;
            double sold = 0;
            for (double x : {(*VDPM)(i, r), (*VDGM)(i, r)}) sold += x;
            for (std::int32_t k = 0; k < nj; ++k) sold += (*VDFM)(i, k, r);
            for (std::int32_t s = 0; s < nr; ++s) sold += (*VXMD)(i, r, s);
            for (std::int32_t k = 0; k < nm; ++k)
                if (d.mrgInTrd[static_cast<std::size_t>(k)] == i) sold += (*VST)(k, r);
            // The sales are flows of one sign: their sum is their magnitude.
            sales = sold;
            m += std::fabs(sold);
        }
        return sales - cost;
    };
    // PTAX, VOM, SAVE and REGINV are not asked for: the test of the two GDP sides is meant to run
    // on the flows alone.
    const bool flows = has({"VIPA", "VDPA", "VIGA", "VDGA", "VDFA", "VIFA", "EVFA", "VXWD", "VST", "VIWS", "EVOA",
                            "VFM", "VXMD", "VDPM", "VDGM", "VDFM", "VIPM", "VIGM", "VIFM", "VIMS"});
    if (investmentKnown && flows && demands.taxedProduction) {
        ++checked;
        for (std::int32_t r = 0; r < nr; ++r) {
            // Adds the production tax and the wedges on everything the sectors buy, over the whole
            // region. The demand fails when the sum is 0; in integer mode with noTaxes that is so
            // for every region.
            double wedges = 0;
            for (std::int32_t j = 0; j < nj; ++j) {
                wedges += productionTax(j, r);
                for (std::int32_t i = 0; i < ni; ++i)
                    wedges += (*VDFA)(i, j, r) - (*VDFM)(i, j, r) + (*VIFA)(i, j, r) - (*VIFM)(i, j, r);
                for (std::int32_t e = 0; e < ne; ++e) wedges += (*EVFA)(e, j, r) - (*VFM)(e, j, r);
            }
            if (wedges == 0.0)
                failures.push_back("no tax on production (" + d.elements.find("REG")->second[static_cast<std::size_t>(r)] +
                                   ")");
        }
    }
    if (investmentKnown && flows) {
        ++checked;
        for (std::int32_t r = 0; r < nr; ++r) {
            double magnitude = 0;
            double spending = investment(r, &magnitude) + netExports(r, &magnitude), income = 0;
            // A term of income, the difference of two values.
            auto add = [&](double plus, double minus) {
                // Both operands count in full towards the magnitude, even where their difference
                // is 0.
                income += plus - minus;
                magnitude += std::fabs(plus) + std::fabs(minus);
            };
            for (std::int32_t i = 0; i < ni; ++i) {
                for (double x : {(*VIPA)(i, r), (*VDPA)(i, r), (*VIGA)(i, r), (*VDGA)(i, r)}) {
                    spending += x;
                    magnitude += std::fabs(x);
                }
            }
            // Factor income, the endowments' sales less their supply, and
            // the taxes on their use.
            for (std::int32_t e = 0; e < ne; ++e) {
                // EVOA goes in here and out again after the inner loop, so it cancels and only
                // widens the magnitude. What stays in income is EVFA, what the sectors pay for the
                // endowment with its taxes.
                add((*EVOA)(e, r), 0.0);
                for (std::int32_t j = 0; j < nj; ++j) {
                    add((*VFM)(e, j, r), 0.0);
                    add((*EVFA)(e, j, r), (*VFM)(e, j, r));
                }
                add(0.0, (*EVOA)(e, r));
            }
            // Stands in for PTAX, which lets the identity be tested on a base that does not store
            // that tax.
            for (std::int32_t j = 0; j < nj; ++j) income += productionTax(j, r, &magnitude);
            for (std::int32_t i = 0; i < ni; ++i) {
                add((*VIPA)(i, r), (*VIPM)(i, r));
                add((*VDPA)(i, r), (*VDPM)(i, r));
                add((*VIGA)(i, r), (*VIGM)(i, r));
                add((*VDGA)(i, r), (*VDGM)(i, r));
                for (std::int32_t j = 0; j < nj; ++j) {
                    add((*VIFA)(i, j, r), (*VIFM)(i, j, r));
                    add((*VDFA)(i, j, r), (*VDFM)(i, j, r));
                }
                for (std::int32_t s = 0; s < nr; ++s) {
                    // The wedge between VIWS and VXWD is left out on purpose of the sum: it is the
                    // margins, paid to the suppliers in VST and not a tax.
                    add((*VXWD)(i, r, s), (*VXMD)(i, r, s));
                    add((*VIMS)(i, s, r), (*VIWS)(i, s, r));
                }
            }
            // Holds only if import and domestic markets clear as well, so it can fail where each
            // tax wedge on its own looks right.
            same("GDP by expenditure = GDP by income", {{"REG", r}}, spending, income, magnitude);
        }
    }
    if (investmentKnown && has({"SAVE", "VDEP", "VDFA", "VIFA", "EVFA", "VXWD", "VST", "VIWS"})) {
        ++checked;
        for (std::int32_t r = 0; r < nr; ++r) {
            double magnitude = std::fabs((*SAVE)(r)) + std::fabs((*VDEP)(r));
            // Differs from the earlier trade balance in taking investment from the sector's costs,
            // so it can be tested where REGINV is absent.
            const double lhs = (*SAVE)(r) - (investment(r, &magnitude) - (*VDEP)(r));
            const double rhs = netExports(r, &magnitude);
            same("saving - net investment = exports - imports", {{"REG", r}}, lhs, rhs, magnitude);
        }
    }
}

}  // namespace standin
