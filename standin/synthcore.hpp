// The balanced core of the synthetic data bases: the set design shared by
// every program, the seeded generator, the trade-model flows built so that
// every accounting identity holds (exactly in integer mode), and the check
// of those identities.
//
// The core knows its sets by role: REG regions, GRP a group of regions,
// TRD traded goods, MRG margin goods (within TRD), CGD the capital-goods
// sector, FAC endowments, IND sectors (TRD and CGD), DEM (FAC and TRD),
// ALLC (FAC, TRD and CGD).  A program's manifest names its sets by these
// roles, so every program reads the same core under the same names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace standin {

// The 64-bit xorshift generator with its own mapping to ranges, so that one
// seed gives the same numbers on every machine and compiler.
class Xorshift64 {
public:
    explicit Xorshift64(std::uint64_t seed);
    std::uint64_t next();
    // A whole number in [lo, hi], unbiased (draws outside the largest
    // multiple of the range's width are thrown back).
    std::int64_t range(std::int64_t lo, std::int64_t hi);
    // A real in [0, 1) from the top 53 bits.
    double unit();

private:
    std::uint64_t state_;
};

// Sizes of the data-sized sets.  The structural ones (GRP 2, CGD 1) stay
// fixed whatever the data size.
struct SynthSizes {
    std::int32_t reg = 5, trd = 7, mrg = 3, fac = 4;
};
inline constexpr std::int32_t kGroupSize = 2;
// FAC is partitioned into this many parts, one element each at micro size;
// a larger FAC is dealt to the parts in turn.
inline constexpr std::int32_t kFacParts = 4;
// Commodity groups TRDG<n> (subsets of TRD) and sector groups INDG<n>
// (subsets of IND) hold n elements at micro size, n from 2 to 6; a larger
// TRD or IND repeats the micro pattern in turn.  INDX<n> holds the sectors
// outside TRDG<n>, so that the two part the sectors.
inline constexpr std::int32_t kSmallestGroup = 2, kLargestGroup = 6;
// Twelve sector groups SECG1 to SECG12 (subsets of IND, 2 to 6 elements
// at micro size), pairwise different, for a model that sums over many
// groups and must show which one it took; a larger IND repeats the micro
// pattern in turn.
inline constexpr std::int32_t kSectorGroups = 12;
// The most values one core array may hold.
inline constexpr std::int64_t kMaxCoreValues = std::int64_t{1} << 25;

// The elements of every role and where the parts of a union sit in it.
struct SetDesign {
    SynthSizes sizes;
    std::int32_t grp = kGroupSize;
    std::map<std::string, std::vector<std::string>, std::less<>> elements;   // by role
    std::vector<std::int32_t> mrgInTrd;   // 0-based position in TRD of each margin good
    std::vector<std::int32_t> trdInInd;   // 0-based position in IND of each traded good
    std::int32_t cgdInInd = 0;            // 0-based position of the capital-goods sector in IND
    std::int32_t size(std::string_view role) const;
};

// Rows of a table that stand beside the endowments, fixed in number
// whatever the data size.  A family's role (SHKROW) holds all its rows in
// this order, role <family>:<row> (SHKROW:INT) the one row; the element is
// the prefix and the row in small letters ("shk_int").
struct RowFamily {
    const char* role;
    const char* prefix;
    std::vector<const char*> rows;
};
// The rows of a shock table (SHKROW) and of a summary table's output and
// input blocks (TROW).
const std::vector<RowFamily>& rowFamilies();

// The elements of a role: a role of the design, or a union "A+B+..." of
// them in that order (an element in two of its parts refuses the union).
// False when some part is no role of the design.
[[nodiscard]] bool roleElements(const SetDesign& d, std::string_view role, std::vector<std::string>& out);

// Designs the sets of the sizes given (MRG below TRD, GRP below REG); false
// with the reason when the sizes cannot make a core.
[[nodiscard]] bool designSets(const SynthSizes& sizes, SetDesign& d, std::string& why);

// Pairs of the roles given that have the same size (roles of size 1 are
// exempt), as "REG=TRD (20)".
std::vector<std::string> sizeCollisions(const SetDesign& d, const std::vector<std::string>& roles);

// The 0-based positions in a stage set of `stages` elements that `pickers`
// singleton pickers name: distinct and increasing, scattered over the
// stages; empty when there are more pickers than stages.
std::vector<std::int32_t> pickerPositions(std::int32_t pickers, std::int32_t stages);

// A dense array of the core over roles, column-major (first index fastest),
// indices 0-based.
template <class T>
struct CoreArray {
    std::vector<std::string> roles;
    std::vector<std::int32_t> dims;
    std::vector<T> v;
    T& operator()(std::int32_t a, std::int32_t b = 0, std::int32_t c = 0, std::int32_t d = 0)
    {
        return v[offset(a, b, c, d)];
    }
    T operator()(std::int32_t a, std::int32_t b = 0, std::int32_t c = 0, std::int32_t d = 0) const
    {
        return v[offset(a, b, c, d)];
    }
    std::size_t offset(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) const
    {
        const std::int64_t d0 = dims.size() > 0 ? dims[0] : 1, d1 = dims.size() > 1 ? dims[1] : 1,
                           d2 = dims.size() > 2 ? dims[2] : 1;
        return static_cast<std::size_t>(a + d0 * (b + d1 * (c + d2 * static_cast<std::int64_t>(d))));
    }
};

// The dimension roles of every core array, by name ("VXMD" -> TRD REG REG).
const std::map<std::string, std::vector<std::string>, std::less<>>& coreArrayRoles();

// What a program's accounts demand of the core beyond its identities.
struct CoreDemands {
    // No production tax on the capital-goods sector: investment is worth
    // the same at agent and at market prices, so a program that values it
    // from the sector's costs alone (VOA) still balances its accounts.
    bool untaxedInvestment = false;
    // Every region taxes its production somewhere (the wedges between the
    // sectors' sales and their inputs at market prices are not all 0): a
    // program that divides by their sum never divides by zero.
    bool taxedProduction = false;
};
// The demands from a comma list of "untaxed-investment" and
// "taxed-production"; false with the reason for any other word.
[[nodiscard]] bool parseCoreDemands(std::string_view list, CoreDemands& demands, std::string& why);

// How the core is made.
struct CoreOptions {
    std::uint64_t seed = 1;
    bool floatMode = false;   // reals in [1,10) for the base draws, sums in double
    bool level2 = false;      // realistic zeros: no own-region trade, no endowments of CGD, some zero taxes
    bool noTaxes = false;     // every wedge 0
    CoreDemands demands;
    // The first region's government buys nothing: what it would buy goes to
    // that region's households (GOVEXP 0 there, the accounts still balanced).
    bool firstRegionNoGovernment = false;
};

template <class T>
using Core = std::map<std::string, CoreArray<T>, std::less<>>;

// Builds the balanced core; an identity that fails afterwards is a
// generator fault, reported as an internal error.
void makeCore(const SetDesign& d, const CoreOptions& opt, Core<std::int64_t>& ints, Core<double>& reals,
              services::ErrMsg& err);

// Every identity among the arrays present (an identity with an array
// missing is not checked), within a relative tolerance (0: exact).  Each
// failure is one line of `failures`; `checked` counts the identities
// checked.  The national accounts built from the flows are checked where
// PTAX is present or the demands say investment is untaxed; the demands
// themselves are checked too.  With `apart` (a base a run updated), the
// identities a run may break by design go there, each line with its
// reason, in place of `failures`: EVOA against the sum of VFM, which an
// output tax or wedge on the endowments parts (the agents' value of their
// supply against the market value of their use; no array holds the wedge).
void checkCoreIdentities(const SetDesign& d, const Core<double>& core, double tolerance,
                         std::vector<std::string>& failures, std::int32_t& checked,
                         const CoreDemands& demands = {}, std::vector<std::string>* apart = nullptr);

}  // namespace standin
