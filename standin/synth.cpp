#include "standin/synth.hpp"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "harray/checkedread.hpp"
#include "harray/labelread.hpp"
#include "harray/realwrite.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "standin/derive.hpp"
#include "standin/toolfiles.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"SYNTHDB"};

// Integer data bases must stay whole in single precision.
constexpr double kLargestWhole = 16777216.0;   // 2^24


// What fills one coefficient.
struct ArrayFill {
    // Integer: a single integer (a count or a switch of the model), 1.
    // Given: the values the manifest states, column-major.  Unit: 1 in every
    // element and every variant (a normalisation the model's formulas
    // assume, such as the sum of the distribution parameters).
    enum class Kind { Core, Stage, Param, Share, Table, Flag, Integer, Given, Unit } kind = Kind::Param;
    std::string coreName;
    std::map<std::int64_t, std::vector<std::int32_t>> flagValues;   // by the flag's number of members
    std::vector<double> given;
    // A parameter of negative sign (role "negparam"): an elasticity the
    // model's equation needs below zero, such as a transformation
    // elasticity written with a minus in the supply it governs.
    bool negative = false;

    bool integer() const { return kind == Kind::Flag || kind == Kind::Integer; }
};

// Flags switch members on (a value above 0) and off; each flag has some of
// both and no two members on side by side, so a condition on it selects
// scattered elements.
[[nodiscard]] bool flagsScattered(const std::vector<std::int32_t>& v)
{
    bool on = false, off = false;
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (v[k] > 0 && k > 0 && v[k - 1] > 0) return false;
        (v[k] > 0 ? on : off) = true;
    }
    return v.size() < 2 || (on && off);
}

// The "flagvalues" column: "<members>:<v>,<v>,...;..." per size.
[[nodiscard]] bool parseFlagValues(const CoefficientRow& c, ArrayFill& fill, ErrMsg& err)
{
    std::string_view rest = c.flagValues;
    while (!rest.empty()) {
        const auto end = std::min(rest.find(';'), rest.size());
        const std::string item(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const auto colon = item.find(':');
        std::vector<std::int32_t> values;
        bool good = colon != std::string::npos && colon > 0 &&
                    item.find_first_not_of("0123456789") == colon;
        for (std::size_t at = colon + 1; good && at <= item.size();) {
            const auto comma = std::min(item.find(',', at), item.size());
            const std::string num = item.substr(at, comma - at);
            const std::size_t digits = num.starts_with('-') ? 1 : 0;
            good = num.size() > digits && num.size() <= digits + 9 &&
                   num.find_first_not_of("0123456789", digits) == std::string::npos;
            if (good) values.push_back(std::stoi(num));
            at = comma + 1;
        }
        if (!good || values.size() != std::stoull(item.substr(0, colon))) {
            kTrace.fail("E-" + c.name + ": flag values not <members>:<v>,<v>,...", err);
            return false;
        }
        if (!flagsScattered(values)) {
            kTrace.fail("E-" + c.name + ": flags need members on and off, none on side by side", err);
            return false;
        }
        fill.flagValues[static_cast<std::int64_t>(values.size())] = values;
    }
    return true;
}

// "given:<v>,<v>,...": decimal numbers, the first argument varying fastest.
// Each must be a finite number that single precision holds exactly, so that
// what the manifest states is what the file holds.
[[nodiscard]] bool parseGivenValues(const CoefficientRow& c, std::string_view text, ArrayFill& fill, ErrMsg& err)
{
    while (true) {
        const auto comma = std::min(text.find(','), text.size());
        const std::string_view item = text.substr(0, comma);
        double x = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), x);
        if (item.empty() || ec != std::errc() || end != item.data() + item.size() || !std::isfinite(x)) {
            kTrace.fail("E-" + c.name + ": given values not <v>,<v>,...", err);
            return false;
        }
        if (static_cast<double>(static_cast<float>(x)) != x) {
            kTrace.fail("E-" + c.name + ": given value " + std::string(item) + " is not exact in single precision",
                        err);
            return false;
        }
        fill.given.push_back(x);
        if (comma == text.size()) return true;
        text.remove_prefix(comma + 1);
    }
}

[[nodiscard]] bool parseDataRole(const CoefficientRow& c, ArrayFill& fill, ErrMsg& err)
{
    const std::string& r = c.dataRole;
    const bool stage = r.starts_with("stage:");
    if (r.starts_with("core:") || stage) {
        fill.kind = stage ? ArrayFill::Kind::Stage : ArrayFill::Kind::Core;
        fill.coreName = r.substr(stage ? 6 : 5);
        if (coreArrayRoles().find(fill.coreName) == coreArrayRoles().end()) {
            kTrace.fail("E-" + c.name + ": no core array " + fill.coreName, err);
            return false;
        }
    } else if (r == "param" || r == "negparam") {
        fill.kind = ArrayFill::Kind::Param;
        fill.negative = r == "negparam";
    }
    else if (r == "share") fill.kind = ArrayFill::Kind::Share;
    else if (r == "table") fill.kind = ArrayFill::Kind::Table;
    else if (r == "flag") fill.kind = ArrayFill::Kind::Flag;
    else if (r == "integer") fill.kind = ArrayFill::Kind::Integer;
    else if (r == "unit") fill.kind = ArrayFill::Kind::Unit;
    else if (r.starts_with("given:")) {
        fill.kind = ArrayFill::Kind::Given;
        if (!parseGivenValues(c, std::string_view(r).substr(6), fill, err)) return false;
    } else {
        kTrace.fail("E-" + c.name + ": " + (r.empty() ? "read but no data role" : "unknown data role " + r), err);
        return false;
    }
    const bool integer = fill.integer();
    if (integer != (c.type == "i")) {
        kTrace.fail("E-" + c.name + ": data role " + r + " needs type " + (integer ? "i" : "r"), err);
        return false;
    }
    if (integer && c.args.size() > 2) {
        kTrace.fail("E-" + c.name + ": an integer array has at most 2 arguments", err);
        return false;
    }
    if (fill.kind == ArrayFill::Kind::Integer && !c.args.empty()) {
        kTrace.fail("E-" + c.name + ": data role integer is a single value", err);
        return false;
    }
    if (!c.flagValues.empty() && fill.kind != ArrayFill::Kind::Flag) {
        kTrace.fail("E-" + c.name + ": flag values given for data role " + r, err);
        return false;
    }
    return parseFlagValues(c, fill, err);
}

// One array of a data or parameter file.
struct OutArray {
    const CoefficientRow* coef = nullptr;
    const DataRow* slot = nullptr;
    ArrayFill role;
    std::vector<std::int32_t> sets;   // 0-based set indices of the arguments
    std::vector<std::int32_t> dims;
    std::vector<double> values;       // column-major
};

// A program's view of the core: its manifest, the set design and the
// elements of every set it can name.
struct View {
    Manifest m;
    SynthVariant variant;
    SetDesign design;
    CoreDemands demands;                              // from program.tsv's "synthcore"
    std::vector<std::vector<std::string>> elements;   // per set
    std::vector<bool> named;                          // the set's elements are known
    std::vector<OutArray> arrays;                     // per read of data.tsv, in order
};

// Variant empty-<NAME> other than the subset roles MRG and GRP: the set of
// that name read from the sets file is written empty.  No data array may run
// over it, so the data base stays whole and only the program's own use of
// the set (a sum over it, a division by such a sum) sees the difference.
[[nodiscard]] bool emptyNamedSet(View& v, ErrMsg& err)
{
    const std::string& name = v.variant.emptyRole;
    if (name.empty() || name == "MRG" || name == "GRP") return true;
    const std::string refusal = "E-Variant empty-" + services::lowerAscii(name) + ": ";
    const auto set = std::find_if(v.m.sets.begin(), v.m.sets.end(),
                                  [&](const SetRow& s) { return services::upperAscii(s.name) == name; });
    if (set == v.m.sets.end() || set->kind != SetKind::Read) {
        kTrace.fail(refusal + "not MRG, GRP or a set read from a file", err);
        return false;
    }
    for (const auto& slot : v.m.data) {
        // A read-back of formula-initial data is on no file of the base.
        if (slot.role != DataRole::Read || slot.flno <= 0) continue;
        const auto& args = v.m.coefficients[static_cast<std::size_t>(slot.csno - 1)].args;
        if (std::find(args.begin(), args.end(), set->setno) != args.end()) {
            kTrace.fail(refusal + "a data array runs over it", err);
            return false;
        }
    }
    v.elements[static_cast<std::size_t>(set->setno - 1)].clear();
    return true;
}

// Variant widen-<NAME>: the set of that name read from the sets file gains
// the first element of its big set that it lacks.  Every subset it is the
// small set of must still hold it, and no data array may run over it, so
// the data base stays whole and only the set's size and membership change.
[[nodiscard]] bool widenNamedSet(View& v, ErrMsg& err)
{
    const std::string& name = v.variant.widenSet;
    if (name.empty()) return true;
    const std::string refusal = "E-Variant widen-" + services::lowerAscii(name) + ": ";
    const auto set = std::find_if(v.m.sets.begin(), v.m.sets.end(),
                                  [&](const SetRow& s) { return services::upperAscii(s.name) == name; });
    if (set == v.m.sets.end() || set->kind != SetKind::Read) {
        kTrace.fail(refusal + "not a set read from a file", err);
        return false;
    }
    for (const auto& slot : v.m.data) {
        // A read-back of formula-initial data is on no file of the base.
        if (slot.role != DataRole::Read || slot.flno <= 0) continue;
        const auto& args = v.m.coefficients[static_cast<std::size_t>(slot.csno - 1)].args;
        if (std::find(args.begin(), args.end(), set->setno) != args.end()) {
            kTrace.fail(refusal + "a data array runs over it", err);
            return false;
        }
    }
    auto& own = v.elements[static_cast<std::size_t>(set->setno - 1)];
    std::vector<const std::vector<std::string>*> bigs;
    for (const auto& ss : v.m.subsets)
        if (ss.small == set->setno) bigs.push_back(&v.elements[static_cast<std::size_t>(ss.big - 1)]);
    if (bigs.empty()) {
        kTrace.fail(refusal + "not the small set of a subset", err);
        return false;
    }
    for (const auto& e : *bigs.front()) {
        if (std::find(own.begin(), own.end(), e) != own.end()) continue;
        const bool inEvery = std::all_of(bigs.begin(), bigs.end(), [&](const std::vector<std::string>* b) {
            return std::find(b->begin(), b->end(), e) != b->end();
        });
        if (!inEvery) continue;
        own.push_back(e);
        return true;
    }
    kTrace.fail(refusal + "its big sets hold no element it lacks", err);
    return false;
}

// Variant zero-<COEF>: the read real coefficient of that name is 0 at the
// first element of its last argument (the first region of an array over
// goods and regions), so that a division by a sum of it meets a zero.
[[nodiscard]] bool zeroNamedCoefficient(View& v, ErrMsg& err)
{
    const std::string& name = v.variant.zeroCoef;
    if (name.empty()) return true;
    const auto it = std::find_if(v.arrays.begin(), v.arrays.end(), [&](const OutArray& a) {
        return services::upperAscii(a.coef->name) == name;
    });
    if (it == v.arrays.end() || it->role.integer() || it->dims.empty()) {
        kTrace.fail("E-Variant zero-" + services::lowerAscii(name) + ": not a real array read with arguments", err);
        return false;
    }
    std::int64_t inner = 1;
    for (std::size_t k = 0; k + 1 < it->dims.size(); ++k) inner *= it->dims[k];
    for (std::int64_t k = 0; k < inner && k < static_cast<std::int64_t>(it->values.size()); ++k)
        it->values[static_cast<std::size_t>(k)] = 0.0;
    return true;
}

[[nodiscard]] bool buildView(const SynthOptions& opt, View& v, ErrMsg& err)
{
    std::string why;
    if (!parseVariant(opt.variant, v.variant, why)) {
        kTrace.fail("E-Variant " + opt.variant + ": " + why, err);
        return false;
    }
    SynthSizes sizes = opt.sizes;
    if (v.variant.emptyRole == "MRG") sizes.mrg = 0;
    if (!designSets(sizes, v.design, why)) {
        kTrace.fail("E-Sizes: " + why, err);
        return false;
    }
    if (v.variant.emptyRole == "GRP") v.design.elements["GRP"].clear();
    loadManifest(opt.manifest, v.m, err);
    if (kTrace.failed(err)) return false;
    if (v.m.program.name != opt.program) {
        kTrace.fail("E-Manifest is of program " + v.m.program.name + ", not " + opt.program, err);
        return false;
    }
    if (!parseCoreDemands(v.m.program.synthCore, v.demands, why)) {
        kTrace.fail("E-program.tsv: synthcore " + why, err);
        return false;
    }
    if (v.demands.taxedProduction && opt.noTaxes) {
        kTrace.fail("E-" + v.m.program.name + " divides by its taxes on production: no --no-taxes", err);
        return false;
    }
    const auto nsets = v.m.sets.size();
    v.elements.assign(nsets, {});
    v.named.assign(nsets, false);
    const auto fixedElements = [&](const SetRow& s) {
        std::vector<std::string> fixed;
        for (const auto& e : v.m.elements)
            if (e.setno == s.setno) fixed.push_back(e.name);
        return fixed;
    };
    for (std::size_t k = 0; k < nsets; ++k) {
        const SetRow& s = v.m.sets[k];
        const std::vector<std::string> fixed = fixedElements(s);
        std::vector<std::string> ofRole;
        const bool hasRole = !s.role.starts_with("PICK:") && roleElements(v.design, s.role, ofRole);
        if (s.role.starts_with("PICK:")) {
            // A singleton picker of a fixed stage set: the pickers of one
            // stage set, in set order, name distinct, increasing stages.
            const std::string stageName = s.role.substr(5);
            const auto stage = std::find_if(v.m.sets.begin(), v.m.sets.end(),
                                            [&](const SetRow& t) { return t.name == stageName; });
            std::int32_t index = 0, count = 0;
            for (std::size_t j = 0; j < nsets; ++j) {
                if (v.m.sets[j].role != s.role) continue;
                ++count;
                if (j < k) ++index;
            }
            const std::vector<std::string> stages = stage == v.m.sets.end() ? std::vector<std::string>{}
                                                                               : fixedElements(*stage);
            const auto at = pickerPositions(count, static_cast<std::int32_t>(stages.size()));
            if (stage == v.m.sets.end() || stage->kind != SetKind::Fixed || at.empty()) {
                kTrace.fail("E-Set " + s.name + ": no fixed stage set " + stageName + " with a stage for it", err);
                return false;
            }
            const std::vector<std::string> picked{stages[static_cast<std::size_t>(at[static_cast<std::size_t>(index)])]};
            if (s.kind == SetKind::Fixed && fixed != picked) {
                kTrace.fail("E-Set " + s.name + ": its fixed element is not stage " + picked[0], err);
                return false;
            }
            if (s.kind != SetKind::Fixed && s.kind != SetKind::Read) continue;
            v.elements[k] = picked;
            v.named[k] = true;
        } else if (hasRole) {
            if (s.kind == SetKind::Fixed && fixed != ofRole) {
                kTrace.fail("E-Set " + s.name + ": its fixed elements are not those of role " + s.role, err);
                return false;
            }
            if (s.kind != SetKind::Fixed && s.kind != SetKind::Read) continue;
            v.elements[k] = ofRole;
            v.named[k] = true;
        } else if (s.kind == SetKind::Fixed) {
            v.elements[k] = fixed;
            v.named[k] = true;
        } else if (s.kind == SetKind::Read) {
            kTrace.fail("E-Set " + s.name + " is read from a file but has no core role", err);
            return false;
        }
    }
    if (!emptyNamedSet(v, err) || !widenNamedSet(v, err)) return false;
    for (const auto& slot : v.m.data) {
        // A read-back of formula-initial data (flno -1) is found on the
        // run's own extra-data file, never in a data base.
        if (slot.role != DataRole::Read || slot.flno == -1) continue;
        OutArray a;
        a.coef = &v.m.coefficients[static_cast<std::size_t>(slot.csno - 1)];
        a.slot = &slot;
        if (!parseDataRole(*a.coef, a.role, err)) return false;
        // Only existing Header Array files are written: a read from any
        // other file would find nothing.
        const auto file = std::find_if(v.m.files.begin(), v.m.files.end(),
                                       [&](const FileRow& f) { return f.flno == slot.flno; });
        if (file == v.m.files.end() || file->type != "old" || file->form != "h") {
            kTrace.fail("E-" + a.coef->name + ": read from a file synthdb does not write", err);
            return false;
        }
        std::vector<std::string> roles;
        for (auto setno : a.coef->args) {
            if (setno < 0 || !v.named[static_cast<std::size_t>(setno - 1)]) {
                kTrace.fail("E-" + a.coef->name + ": an argument set has no elements synthdb can name", err);
                return false;
            }
            const auto k = static_cast<std::size_t>(setno - 1);
            a.sets.push_back(static_cast<std::int32_t>(k));
            a.dims.push_back(static_cast<std::int32_t>(v.elements[k].size()));
            roles.push_back(v.m.sets[k].role);
        }
        if (a.role.kind == ArrayFill::Kind::Given) {
            std::int64_t total = 1;
            for (auto n : a.dims) total *= n;
            if (static_cast<std::int64_t>(a.role.given.size()) != total) {
                kTrace.fail("E-" + a.coef->name + ": " + std::to_string(a.role.given.size()) +
                                " given values for " + std::to_string(total) + " elements",
                            err);
                return false;
            }
        }
        if (a.role.kind == ArrayFill::Kind::Core || a.role.kind == ArrayFill::Kind::Stage) {
            const auto& need = coreArrayRoles().find(a.role.coreName)->second;
            // A stage array runs along one more set, a fixed one, last.
            const bool stage = a.role.kind == ArrayFill::Kind::Stage;
            const bool fits =
                stage ? roles.size() == need.size() + 1 && std::equal(need.begin(), need.end(), roles.begin()) &&
                            v.m.sets[static_cast<std::size_t>(a.sets.back())].kind == SetKind::Fixed
                      : roles == need;
            if (!fits) {
                std::string list;
                for (const auto& r : need) list += (list.empty() ? "" : ",") + r;
                kTrace.fail("E-" + a.coef->name + ": data role " + a.coef->dataRole + " needs sets " + list +
                                (stage ? " and a fixed stage set" : ""),
                            err);
                return false;
            }
        }
        v.arrays.push_back(std::move(a));
    }
    return true;
}

// A power of two at least twice n, so that n positive shares of it stay below 1.
std::int64_t shareDenominator(std::int32_t n)
{
    std::int64_t p = 2;
    while (p < 2 * static_cast<std::int64_t>(n)) p *= 2;
    return p;
}

// The values of the arrays that are not core arrays, each from a generator
// of its own, so that one coefficient's values never move another's.
void fillOwnValues(View& v)
{
    for (auto& a : v.arrays) {
        if (a.role.kind == ArrayFill::Kind::Core || a.role.kind == ArrayFill::Kind::Stage) continue;
        std::int64_t total = 1;
        for (auto n : a.dims) total *= n;
        a.values.assign(static_cast<std::size_t>(total), 0.0);
        Xorshift64 rng(v.variant.seed * 1000003u + static_cast<std::uint64_t>(a.coef->csno));
        const bool dyadic = v.variant.dyadic;
        switch (a.role.kind) {
        case ArrayFill::Kind::Param:
            for (auto& x : a.values) {
                x = dyadic ? 2.0 : static_cast<double>(rng.range(1, 16)) / 4.0;
                if (a.role.negative) x = -x;
            }
            break;
        case ArrayFill::Kind::Table:
            for (auto& x : a.values) x = dyadic ? 0.5 : static_cast<double>(rng.range(1, 15)) / 16.0;
            break;
        case ArrayFill::Kind::Integer:
        case ArrayFill::Kind::Unit:
            for (auto& x : a.values) x = 1.0;
            break;
        case ArrayFill::Kind::Given:
            a.values = a.role.given;
            break;
        case ArrayFill::Kind::Flag: {
            // The values the manifest gives for this size, else 1 and 0 in turn.
            const auto given = a.role.flagValues.find(total);
            for (std::size_t k = 0; k < a.values.size(); ++k)
                a.values[k] = given != a.role.flagValues.end() ? given->second[k] : k % 2 == 0 ? 1.0 : 0.0;
            break;
        }
        case ArrayFill::Kind::Share: {
            const std::int32_t n = a.dims.empty() ? 1 : a.dims[0];
            if (n == 0) break;
            const std::int64_t den = shareDenominator(n);
            for (std::size_t col = 0; col * static_cast<std::size_t>(n) < a.values.size(); ++col) {
                std::vector<std::int64_t> w(static_cast<std::size_t>(n), 0);
                if (n == 1) w[0] = den;
                else if (dyadic) {
                    for (std::int32_t k = 0; k < n; ++k) w[static_cast<std::size_t>(k)] = den / n + (k < den % n ? 1 : 0);
                } else {
                    // Each at least 1, from random weights, the rest to the last.
                    std::vector<std::int64_t> r(static_cast<std::size_t>(n));
                    std::int64_t sum = 0, used = 0;
                    for (auto& x : r) sum += x = rng.range(1, 9);
                    for (std::int32_t k = 0; k + 1 < n; ++k)
                        used += w[static_cast<std::size_t>(k)] = 1 + (den - n) * r[static_cast<std::size_t>(k)] / sum;
                    w.back() = den - used;
                }
                for (std::int32_t k = 0; k < n; ++k)
                    a.values[col * static_cast<std::size_t>(n) + static_cast<std::size_t>(k)] =
                        static_cast<double>(w[static_cast<std::size_t>(k)]) / static_cast<double>(den);
            }
            break;
        }
        case ArrayFill::Kind::Core:
        case ArrayFill::Kind::Stage: break;
        }
    }
}

harray::Sizes7 sizes7(const std::vector<std::int32_t>& dims)
{
    harray::Sizes7 s = harray::kOnes7;
    for (std::size_t k = 0; k < dims.size(); ++k) s[k] = dims[k];
    return s;
}

// The set and element labelling of an array: its argument sets, each set's
// elements once in the element table.
struct LabelTables {
    std::vector<std::string> stname, stelst, stel;
    std::vector<std::int32_t> numbers, elad;
};

LabelTables labelTables(const View& v, const OutArray& a)
{
    LabelTables t;
    std::map<std::int32_t, std::int32_t> first;
    for (auto k : a.sets) {
        t.stname.push_back(services::padded(v.m.sets[static_cast<std::size_t>(k)].name, kSetNameWidth));
        t.stelst.push_back("k");
        t.numbers.push_back(0);
        auto it = first.find(k);
        if (it == first.end()) {
            it = first.emplace(k, static_cast<std::int32_t>(t.stel.size()) + 1).first;
            for (const auto& e : v.elements[static_cast<std::size_t>(k)])
                t.stel.push_back(services::padded(e, kElementNameWidth));
        }
        t.elad.push_back(it->second);
    }
    if (t.stel.empty()) t.stel.push_back(services::blanks(kElementNameWidth));
    return t;
}

void writeArray(int unit, const View& v, const OutArray& a, bool wrongLabel, ErrMsg& err)
{
    const std::string header = services::padded(a.slot->header, kHeaderWidth);
    const std::string longName = services::padded(a.slot->longName, kLongNameWidth);
    if (a.role.integer()) {
        std::vector<std::int32_t> ints(a.values.begin(), a.values.end());
        const std::int32_t rows = a.dims.empty() ? 1 : a.dims[0], cols = a.dims.size() > 1 ? a.dims[1] : 1;
        if (ints.empty()) ints.push_back(0);
        harray::putim(unit, header, ints, std::max(rows, 1), std::max(cols, 1), rows, cols, longName, err);
        if (kTrace.failed(err)) return;
        return;
    }
    LabelTables t = labelTables(v, a);
    if (wrongLabel) t.stel[0] = services::padded("badlabel", kElementNameWidth);
    std::vector<float> values(a.values.begin(), a.values.end());
    if (values.empty()) values.push_back(0.0f);
    harray::Labelling lab;
    lab.labelling = true;
    lab.argCountIsDims = true;
    lab.acdim = static_cast<std::int32_t>(a.sets.size());
    const std::string coefName = services::padded(a.coef->name, kCoefficientNameWidth);
    lab.coefName = coefName;
    lab.setInfo = true;
    lab.stname = t.stname;
    lab.stelst = t.stelst;
    lab.eltNumbers = t.numbers;
    lab.elad = t.elad;
    lab.mmel = static_cast<std::int32_t>(t.stel.size());
    lab.stel = t.stel;
    harray::RealBlock block;
    block.array = values;
    block.dims = sizes7(a.dims);
    block.size = block.dims;
    harray::put7re(unit, header, block, lab, longName, false, err);
    if (kTrace.failed(err)) return;
}

std::string commandFileText(const View& v)
{
    std::string out;
    for (const auto& f : v.m.files) out += "file " + f.name + " = " + actualFileName(f) + " ;\n";
    out += "log file = " + v.m.program.name + ".log ;\n";
    for (const auto& line : v.m.program.commandLines) out += line + "\n";
    return out;
}

void makeCoreValues(const SynthOptions& opt, View& v, ErrMsg& err)
{
    CoreOptions co;
    co.seed = v.variant.seed;
    co.floatMode = opt.floatMode;
    co.level2 = v.variant.level2;
    co.noTaxes = opt.noTaxes;
    co.firstRegionNoGovernment = v.variant.firstRegionNoGovernment;
    co.demands = v.demands;
    Core<std::int64_t> ints;
    Core<double> reals;
    makeCore(v.design, co, ints, reals, err);
    if (kTrace.failed(err)) return;
    std::set<std::string> readOnce;   // core arrays a coefficient has read (spread)
    for (auto& a : v.arrays) {
        if (a.role.kind != ArrayFill::Kind::Core && a.role.kind != ArrayFill::Kind::Stage) continue;
        const bool secondRead = v.variant.spread && a.role.kind == ArrayFill::Kind::Core &&
                                !readOnce.insert(a.role.coreName).second;
        std::vector<double> base;
        if (opt.floatMode) {
            const auto& src = reals.find(a.role.coreName)->second.v;
            base.assign(src.begin(), src.end());
        } else {
            const auto& src = ints.find(a.role.coreName)->second.v;
            base.assign(src.begin(), src.end());
        }
        // A stage array is the core array times t at stage t: cumulative, increasing.
        const std::int32_t stages = a.role.kind == ArrayFill::Kind::Stage ? a.dims.back() : 1;
        a.values.clear();
        const double scale = v.variant.doubled ? 2.0 : 1.0;
        // spread: a stage less 1, a second read plus 1, where the flow is not 0.
        const double offset = !v.variant.spread ? 0.0 : a.role.kind == ArrayFill::Kind::Stage ? -1.0
                                                       : secondRead                            ? 1.0
                                                                                               : 0.0;
        for (std::int32_t t = 1; t <= stages; ++t)
            for (double x : base) a.values.push_back((x * t + (x != 0.0 ? offset : 0.0)) * scale);
        if (!opt.floatMode)
            for (double x : a.values)
                if (std::fabs(x) > kLargestWhole)
                    return kTrace.fail("E-" + a.coef->name + " passes 2^24 in integer mode: use --float", err);
    }
}

// range-fail: a value the run must refuse.  A program's own range check
// tests a restricted read coefficient against the bound 0, so its first
// value becomes -1/8; without one, the first parameter's first value
// becomes 1/8, below the range synthdb's check gives parameters.  False
// when there is neither.
[[nodiscard]] bool pushBelowRange(View& v)
{
    const auto first = [&](const std::function<bool(const OutArray&)>& wanted) {
        return std::find_if(v.arrays.begin(), v.arrays.end(),
                            [&](const OutArray& a) { return !a.values.empty() && wanted(a); });
    };
    // The first check the run makes, so that the failure it reports is the
    // first one whatever the order of the reads.
    for (const auto& s : v.m.statements) {
        if (s.kind != StatementKind::Restriction) continue;
        const std::int32_t csno = restrictedCoefficient(v.m, s);
        const auto it = first([&](const OutArray& a) { return !a.role.integer() && a.coef->csno == csno; });
        if (it != v.arrays.end()) {
            it->values[0] = -0.125;
            return true;
        }
    }
    const auto it = first([](const OutArray& a) { return a.role.kind == ArrayFill::Kind::Param && !a.role.negative; });
    if (it == v.arrays.end()) return false;
    it->values[0] = 0.125;
    return true;
}

// no-inputs: the first sector buys nothing at agents' prices in the first
// region.  Every array filled from EVFA, VDFA or VIFA (a stage array at
// every stage) is 0 where its sector is the first and its region the
// first; the firms' purchases at market prices stay, so the data base no
// longer balances there.  False when no array is filled so.
[[nodiscard]] bool zeroFirstSectorInputs(View& v)
{
    bool any = false;
    for (auto& a : v.arrays) {
        const bool flow = a.role.coreName == "EVFA" || a.role.coreName == "VDFA" || a.role.coreName == "VIFA";
        if ((a.role.kind != ArrayFill::Kind::Core && a.role.kind != ArrayFill::Kind::Stage) || !flow) continue;
        const auto& roles = coreArrayRoles().find(a.role.coreName)->second;
        const auto sector = static_cast<std::size_t>(std::find(roles.begin(), roles.end(), "IND") - roles.begin());
        const auto region = static_cast<std::size_t>(std::find(roles.begin(), roles.end(), "REG") - roles.begin());
        // Column-major: the index along dimension d is (k / stride(d)) mod extent(d).
        std::vector<std::int64_t> stride(a.dims.size(), 1);
        for (std::size_t d = 1; d < a.dims.size(); ++d) stride[d] = stride[d - 1] * a.dims[d - 1];
        for (std::size_t k = 0; k < a.values.size(); ++k) {
            const auto at = [&](std::size_t d) { return static_cast<std::int64_t>(k) / stride[d] % a.dims[d]; };
            if (at(sector) == 0 && at(region) == 0) a.values[k] = 0.0;
        }
        any = true;
    }
    return any;
}

// no-government: the government of the first region buys nothing.  Every
// array filled from VDGA, VIGA, VDGM or VIGM is 0 where its region is the
// first; the rest stays, so the data base no longer balances there.  False
// when no array is filled so.
[[nodiscard]] bool zeroFirstRegionGovernment(View& v)
{
    bool any = false;
    for (auto& a : v.arrays) {
        const std::string& core = a.role.coreName;
        const bool government = core == "VDGA" || core == "VIGA" || core == "VDGM" || core == "VIGM";
        if ((a.role.kind != ArrayFill::Kind::Core && a.role.kind != ArrayFill::Kind::Stage) || !government) continue;
        const auto& roles = coreArrayRoles().find(core)->second;
        const auto region = static_cast<std::size_t>(std::find(roles.begin(), roles.end(), "REG") - roles.begin());
        std::vector<std::int64_t> stride(a.dims.size(), 1);
        for (std::size_t d = 1; d < a.dims.size(); ++d) stride[d] = stride[d - 1] * a.dims[d - 1];
        for (std::size_t k = 0; k < a.values.size(); ++k)
            if (static_cast<std::int64_t>(k) / stride[region] % a.dims[region] == 0) a.values[k] = 0.0;
        any = true;
    }
    return any;
}

// nan, inf: the first real array read gets a NaN as its first value, or
// +Inf as its last.  False when no real array is read.
bool putNotFinite(View& v)
{
    const auto it = std::find_if(v.arrays.begin(), v.arrays.end(), [](const OutArray& a) {
        return !a.values.empty() && !a.role.integer();
    });
    if (it == v.arrays.end()) return false;
    if (v.variant.notFinite == 'n') it->values.front() = std::numeric_limits<double>::quiet_NaN();
    else it->values.back() = std::numeric_limits<double>::infinity();
    return true;
}

// Reads the files back (each found where `path` says) and checks them.
void checkFiles(const SynthOptions& opt, View& v, const std::function<std::string(const FileRow&)>& path,
                std::vector<std::string>& lines, ErrMsg& err);

}  // namespace

bool parseVariant(const std::string& name, SynthVariant& v, std::string& why)
{
    v = SynthVariant{};
    if (name == "micro") return true;
    if (name.starts_with("micro-seed")) {
        const std::string digits = name.substr(10);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return why = "the seed must be a number", false;
        v.seed = std::stoull(digits);
        return true;
    }
    if (name == "dyadic") return v.dyadic = true, true;
    if (name == "level2") return v.level2 = true, true;
    if (name == "doubled") return v.doubled = true, true;
    if (name == "spread") return v.spread = true, true;
    if (name == "spread-doubled") return v.spread = v.doubled = true, true;
    if (name == "range-fail") return v.rangeFail = true, true;
    if (name == "badlabel") return v.badLabel = true, true;
    if (name == "no-inputs") return v.noInputs = true, true;
    if (name == "no-government-1") return v.firstRegionNoGovernment = true, true;
    if (name == "no-government") return v.noGovernment = true, true;
    if (name == "nan") return v.notFinite = 'n', true;
    if (name == "inf") return v.notFinite = 'i', true;
    const auto setName = [&](std::string& into) {
        into = services::upperAscii(name.substr(name.find('-') + 1));
        if (!into.empty() && into.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos)
            return true;
        return why = "not a name", false;
    };
    if (name.starts_with("widen-")) return setName(v.widenSet);
    if (name.starts_with("zero-")) return setName(v.zeroCoef);
    if (name.starts_with("empty-")) {
        v.emptyRole = services::upperAscii(name.substr(6));
        if (!v.emptyRole.empty() && v.emptyRole.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                                        std::string::npos)
            return true;
        return why = "not a set name", false;
    }
    return why = "unknown", false;
}

std::string actualFileName(const FileRow& file) { return services::lowerAscii(file.name) + ".har"; }

void synthdb(const SynthOptions& opt, std::vector<std::string>& lines, ErrMsg& err)
{
    View v;
    if (!buildView(opt, v, err)) return kTrace.trace();
    if (!makeOutputFolder(opt.out)) return kTrace.fail("E-No output folder " + opt.out, err);
    makeCoreValues(opt, v, err);
    if (kTrace.failed(err)) return;
    fillOwnValues(v);
    if (v.variant.rangeFail && !pushBelowRange(v))
        return kTrace.fail("E-Variant range-fail needs a range-checked read or a parameter", err);
    if (!zeroNamedCoefficient(v, err)) return kTrace.trace();
    if (v.variant.noInputs && !zeroFirstSectorInputs(v))
        return kTrace.fail("E-Variant no-inputs needs an array of EVFA, VDFA or VIFA", err);
    if (v.variant.noGovernment && !zeroFirstRegionGovernment(v))
        return kTrace.fail("E-Variant no-government needs an array of VDGA, VIGA, VDGM or VIGM", err);
    if (v.variant.notFinite != ' ' && !putNotFinite(v))
        return kTrace.fail("E-Variants nan and inf need a real array", err);
    // Sizes that meet and are equal make index slips invisible: say so.
    // Singletons and the sizes the model fixes are exempt, and listed.
    std::vector<std::size_t> sized;   // sets that must differ in size
    std::vector<std::string> exempt;
    for (std::size_t k = 0; k < v.m.sets.size(); ++k) {
        const SetRow& s = v.m.sets[k];
        if (!v.named[k]) continue;
        if (s.kind == SetKind::Fixed || v.elements[k].size() <= 1)
            exempt.push_back(s.name + " (" + std::to_string(v.elements[k].size()) + ")");
        else
            sized.push_back(k);
    }
    if (!exempt.empty()) {
        std::string line = "Exempt from distinct sizes:";
        for (const auto& e : exempt) line += " " + e;
        lines.push_back(line);
    }
    // Two sets of one role are one set under two names: never a collision.
    for (std::size_t a = 0; a < sized.size(); ++a)
        for (std::size_t b = a + 1; b < sized.size(); ++b) {
            const SetRow &sa = v.m.sets[sized[a]], &sb = v.m.sets[sized[b]];
            const std::size_t n = v.elements[sized[a]].size();
            if (n == v.elements[sized[b]].size() && sa.role != sb.role)
                lines.push_back("Size collision: " + sa.name + "=" + sb.name + " (" + std::to_string(n) + ")");
        }

    PendingFiles pending(opt.out);
    std::map<std::int32_t, std::string> temporary;   // by file number
    bool badLabelDone = false;
    for (const auto& f : v.m.files) {
        if (f.type != "old" || f.form != "h") continue;
        const std::string& path = temporary[f.flno] = pending.add(actualFileName(f));
        OpenUnit u(path, true, true, err);
        if (kTrace.failed(err)) return;
        std::vector<std::string> headers;
        for (std::size_t k = 0; k < v.m.sets.size(); ++k) {
            const SetRow& s = v.m.sets[k];
            if (s.kind != SetKind::Read || setNamesFile(v.m, s) != f.flno) continue;
            const std::string h = setHeader(s);
            if (std::find(headers.begin(), headers.end(), h) != headers.end())
                return kTrace.fail("E-Two sets share the header " + h, err);
            headers.push_back(h);
            std::vector<std::string> names;
            for (const auto& e : v.elements[k]) names.push_back(services::padded(e, kElementNameWidth));
            const std::int32_t n = static_cast<std::int32_t>(names.size());
            if (names.empty()) names.push_back(services::blanks(kElementNameWidth));
            harray::putcv(u.unit(), h, names, static_cast<std::int32_t>(kElementNameWidth), 1, n,
                          static_cast<std::int32_t>(kElementNameWidth),
                          services::padded(s.label, kLongNameWidth), err);
            if (kTrace.failed(err)) return;
        }
        for (const auto& a : v.arrays) {
            if (a.slot->flno != f.flno) continue;
            // A single value carries no element labels to make wrong.
            const bool wrong = v.variant.badLabel && !badLabelDone && !a.role.integer() && !a.sets.empty();
            writeArray(u.unit(), v, a, wrong, err);
            if (kTrace.failed(err)) return;
            badLabelDone = badLabelDone || wrong;
        }
        u.close(err);
        if (kTrace.failed(err)) return;
    }
    if (!writeText(pending.add(v.m.program.name + ".cmf"), commandFileText(v), err)) return kTrace.trace();
    // Checked before they are renamed: files that fail the check are never left.
    if (opt.check) {
        checkFiles(opt, v, [&](const FileRow& f) { return temporary[f.flno]; }, lines, err);
        if (kTrace.failed(err)) return;
    }
    if (!pending.commit(kTrace, err)) return;
}

namespace {

double checkTolerance(const SynthOptions& opt)
{
    if (opt.tolerance >= 0.0) return opt.tolerance;
    return opt.floatMode ? 1e-5 : 0.0;
}

void checkFiles(const SynthOptions& opt, View& v, const std::function<std::string(const FileRow&)>& path,
                std::vector<std::string>& lines, ErrMsg& err)
{
    std::vector<std::string> failures;
    // What a base a run updated may hold by design, each with its reason.
    std::vector<std::string> apart;
    std::int32_t setsChecked = 0, arraysChecked = 0;
    Core<double> core;
    // A parameter or normalised coefficient that the model updates moves
    // with the run's variables (DPARSUM, the distribution parameters' sum,
    // under dppriv, dpgov and dpsave): on a run's updated base it is held
    // to its sign, not to the range or the 1 it was drawn at.
    const auto updatedByTheRun = [&](const auto& a) { return opt.tolerance >= 0.0 && a.coef->updated; };
    const auto heldToSign = [&](const auto& a) {
        bool drawn = true;
        for (const double x : a.values) {
            if (!(a.role.negative ? x < 0.0 : x > 0.0)) {
                failures.push_back(a.coef->name + (a.role.negative ? ": not negative in every element"
                                                                    : ": not positive in every element"));
                return;
            }
            const double m = std::fabs(x);
            drawn = drawn && (a.role.kind == ArrayFill::Kind::Unit ? std::fabs(x - 1.0) <= checkTolerance(opt)
                                                                   : m >= 0.25 && m <= 4.0);
        }
        if (!drawn) apart.push_back(a.coef->name + ": moved from its drawn values (updated by the model)");
    };
    for (const auto& f : v.m.files) {
        if (f.type != "old" || f.form != "h") continue;
        OpenUnit u(path(f), false, true, err);
        if (kTrace.failed(err)) return;
        for (std::size_t k = 0; k < v.m.sets.size(); ++k) {
            const SetRow& s = v.m.sets[k];
            if (s.kind != SetKind::Read || setNamesFile(v.m, s) != f.flno) continue;
            std::vector<std::string> names(v.elements[k].size() + 1, services::blanks(kElementNameWidth));
            std::int32_t n = static_cast<std::int32_t>(names.size()), w = 0;
            std::string longName = services::blanks(kLongNameWidth);
            harray::getcvn(u.unit(), setHeader(s), names, static_cast<std::int32_t>(kElementNameWidth), 1, n, w,
                           longName, err);
            if (kTrace.failed(err)) return;
            names.resize(static_cast<std::size_t>(std::max(n, 0)));
            std::vector<std::string> want;
            for (const auto& e : v.elements[k]) want.push_back(services::padded(e, kElementNameWidth));
            if (names != want) failures.push_back("set " + s.name + ": elements differ on the sets file");
            ++setsChecked;
        }
        for (auto& a : v.arrays) {
            if (a.slot->flno != f.flno) continue;
            ++arraysChecked;
            const std::string header = services::padded(a.slot->header, kHeaderWidth);
            std::int64_t total = 1;
            for (auto n : a.dims) total *= n;
            std::string longName = services::blanks(kLongNameWidth);
            if (a.role.integer()) {
                std::vector<std::int32_t> ints(static_cast<std::size_t>(std::max<std::int64_t>(total, 1)), 0);
                std::int32_t rows = 0, cols = 0;
                harray::getivn(u.unit(), header, ints, 1, rows, cols, longName, err);
                if (kTrace.failed(err)) return;
                const std::int32_t wantRows = a.dims.empty() ? 1 : a.dims[0], wantCols = a.dims.size() > 1 ? a.dims[1] : 1;
                if (rows != wantRows || cols != wantCols) failures.push_back(a.coef->name + ": sizes differ");
                a.values.assign(ints.begin(), ints.begin() + static_cast<std::ptrdiff_t>(total));
            } else {
                std::vector<float> values(static_cast<std::size_t>(std::max<std::int64_t>(total, 1)), 0.0f);
                harray::Sizes7 sizes{};
                std::int32_t names = 1;
                for (auto k : a.sets) names += static_cast<std::int32_t>(v.elements[static_cast<std::size_t>(k)].size());
                harray::SetLabels lab = harray::SetLabels::make(7, names, kElementNameWidth);
                harray::grvade(u.unit(), header, values, "V", 1, sizes, 7, longName, true, lab, 0, err);
                if (kTrace.failed(err)) return;
                if (sizes != sizes7(a.dims)) failures.push_back(a.coef->name + ": sizes differ from the set sizes");
                // The labelling names the program's sets and their elements, in order.
                bool labelled = lab.setInfo && lab.numArgs == static_cast<std::int32_t>(a.sets.size());
                for (std::size_t k = 0; labelled && k < a.sets.size(); ++k) {
                    const auto set = static_cast<std::size_t>(a.sets[k]);
                    labelled = services::equalTrimmed(lab.setNames[k], v.m.sets[set].name) && lab.status[k] == "k";
                    const auto& want = v.elements[set];
                    for (std::size_t e = 0; labelled && e < want.size(); ++e) {
                        const auto at = static_cast<std::size_t>(lab.eltStart[k] - 1) + e;
                        labelled = at < lab.eltNames.size() && services::equalTrimmed(lab.eltNames[at], want[e]);
                    }
                }
                if (!labelled) failures.push_back(a.coef->name + ": set or element labelling differs");
                a.values.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(total));
            }
            // The range of its data role.
            switch (a.role.kind) {
            case ArrayFill::Kind::Core:
                // The identities hold on the first read (spread moves a second one).
                if (!v.variant.spread || core.count(a.role.coreName) == 0)
                    core[a.role.coreName] =
                        CoreArray<double>{coreArrayRoles().find(a.role.coreName)->second, a.dims, a.values};
                break;
            case ArrayFill::Kind::Stage: {
                // The shape of the stages is the fill's, checked on the files
                // synthdb wrote: a run's updated base moves each stage by its
                // own price (a stage tax moves them apart).
                if (opt.tolerance >= 0.0) break;
                const std::size_t n = a.values.size() / static_cast<std::size_t>(std::max(a.dims.back(), 1));
                const double tolerance = checkTolerance(opt);
                for (std::size_t k = 0; k < a.values.size(); ++k) {
                    const double first = a.values[k % n], t = static_cast<double>(k / n + 1);
                    if (v.variant.spread) {
                        // Each element's stages step by the same amount, up
                        // where its first two stages rise.
                        if (k < 2 * n) continue;
                        const double step = a.values[k % n + n] - first;
                        const double want = first + (t - 1.0) * step;
                        if (std::fabs(a.values[k] - want) > tolerance * std::max(std::fabs(want), 1.0) ||
                            (step > 0 && !(a.values[k] > a.values[k - n]))) {
                            failures.push_back(a.coef->name + ": its stages do not step evenly");
                            break;
                        }
                        continue;
                    }
                    const bool increasing = k < n || first <= 0 || a.values[k] > a.values[k - n];
                    if (std::fabs(a.values[k] - t * first) > tolerance * std::max(std::fabs(t * first), 1.0) ||
                        !increasing) {
                        failures.push_back(a.coef->name + ": stage t is not t times stage 1");
                        break;
                    }
                }
                break;
            }
            case ArrayFill::Kind::Param:
                if (updatedByTheRun(a)) {
                    heldToSign(a);
                    break;
                }
                for (double x : a.values)
                    if (!(a.role.negative ? x >= -4.0 && x <= -0.25 : x >= 0.25 && x <= 4.0)) {
                        failures.push_back(a.coef->name + (a.role.negative ? ": a parameter outside [-4, -0.25]"
                                                                           : ": a parameter outside [0.25, 4]"));
                        break;
                    }
                break;
            case ArrayFill::Kind::Table:
                for (double x : a.values)
                    if (!(x > 0.0 && x < 1.0)) {
                        failures.push_back(a.coef->name + ": a table value outside (0, 1)");
                        break;
                    }
                break;
            case ArrayFill::Kind::Share: {
                const std::size_t n = a.dims.empty() ? 1 : static_cast<std::size_t>(a.dims[0]);
                for (std::size_t col = 0; n > 0 && col * n < a.values.size(); ++col) {
                    double sum = 0;
                    for (std::size_t k = 0; k < n; ++k) sum += a.values[col * n + k];
                    if (sum != 1.0) {
                        failures.push_back(a.coef->name + ": shares do not sum to 1");
                        break;
                    }
                }
                break;
            }
            case ArrayFill::Kind::Flag: {
                const std::vector<std::int32_t> flags(a.values.begin(), a.values.end());
                const auto given = a.role.flagValues.find(static_cast<std::int64_t>(flags.size()));
                if (!flagsScattered(flags))
                    failures.push_back(a.coef->name + ": flags need members on and off, none on side by side");
                else if (given != a.role.flagValues.end() && given->second != flags)
                    failures.push_back(a.coef->name + ": flags differ from the manifest's values for its size");
                break;
            }
            case ArrayFill::Kind::Integer:
                if (a.values.size() != 1 || a.values[0] != 1.0) failures.push_back(a.coef->name + ": not the single value 1");
                break;
            case ArrayFill::Kind::Given:
                if (a.values != a.role.given) failures.push_back(a.coef->name + ": values differ from the given ones");
                break;
            case ArrayFill::Kind::Unit: {
                if (updatedByTheRun(a)) {
                    heldToSign(a);
                    break;
                }
                // An updated base may carry a normalised coefficient moved
                // by the solution's rounding: 1 within the check's tolerance.
                const double tolerance = checkTolerance(opt);
                for (double x : a.values)
                    if (!(std::fabs(x - 1.0) <= tolerance)) {
                        failures.push_back(a.coef->name + ": not 1 in every element");
                        break;
                    }
                break;
            }
            }
        }
        u.close(err);
        if (kTrace.failed(err)) return;
    }
    std::int32_t identities = 0;
    const double tolerance = checkTolerance(opt);
    checkCoreIdentities(v.design, core, tolerance, failures, identities, v.demands,
                        opt.tolerance >= 0.0 ? &apart : nullptr);
    // "1e-5", not "1e-05".
    std::ostringstream to;
    to << tolerance;
    std::string shown = to.str();
    const std::size_t e = shown.find("e-0");
    if (e != std::string::npos) shown.erase(e + 2, 1);
    lines.push_back("Checked " + std::to_string(setsChecked) + " sets, " + std::to_string(arraysChecked) +
                    " arrays, " + std::to_string(identities) + " identities" +
                    (tolerance > 0.0 ? " (to " + shown + ")" : " (exactly)"));
    for (const auto& f : apart) lines.push_back("Apart: " + f);
    for (const auto& f : failures) lines.push_back("Fails: " + f);
    if (!failures.empty()) return kTrace.fail("E-Check failed: " + failures.front(), err);
}

}  // namespace

void synthCheck(const SynthOptions& opt, std::vector<std::string>& lines, ErrMsg& err,
                std::map<std::string, std::vector<double>>* values)
{
    View v;
    if (!buildView(opt, v, err)) return kTrace.trace();
    checkFiles(opt, v, [&](const FileRow& f) { return opt.out + "/" + actualFileName(f); }, lines, err);
    if (values != nullptr)
        for (const auto& a : v.arrays) (*values)[a.coef->name] = a.values;
    if (kTrace.failed(err)) return;
}

}  // namespace standin
