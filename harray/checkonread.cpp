/*
 * Compares the set, element and coefficient labelling that came with an array on a file against
 * what the model expects of it. pqcse takes the model's side from the shared set tables, wraps
 * both sides in a Check and runs it. The run lines up the ranging or fixed arguments of each side
 * in two lists, then walks them twice, first for mismatches set to be fatal, then for those set to
 * warn. A mismatch sets the result to 0 and leaves a message in err. A failing service call also
 * ends the run but does not itself set the result to 0, so callers must look at err as well as the
 * result.
 */
#include "harray/checkonread.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "manref/zvmanref.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace harray {

namespace {

constexpr services::RoutineTrace kTrace{"PQCSE"};
constexpr std::size_t kNameWidth = 12;

// One argument of either side. On both sides fixed == 0 means the argument ranges over its whole
// set, and a positive value is the number of the one element it is held at.
struct Entry {
    std::int32_t ref = 0;     // model: set number; file: first-argument index
    std::int32_t fixed = 0;   // model: fixed element; file: per-argument integer
};

// A settings text that is too short yields a blank, which is neither 'n' nor 'f', so the
// comparison concerned is made and warns. With "Ff" the third letter is blank: the coefficient
// name is compared at warning level, and the comparison is the reduced one.
char letterAt(std::string_view s, std::size_t i)
{
    return i < s.size() ? services::lowerAscii(s[i]) : ' ';
}

// Entry at a 1-based position, or null outside 1..size. The lookups below rest on this to turn a
// bad set or argument number into blanks or 0. The pointer refers to the viewed storage and lives
// only as long as that does.
template <class T>
const T* at(std::span<const T> v, std::int64_t oneBased)
{
    if (oneBased < 1 || oneBased > static_cast<std::int64_t>(v.size())) return nullptr;
    return &v[static_cast<std::size_t>(oneBased - 1)];
}

// The model's sets as the check reads them: the sets in use of the set
// table and the element store.
struct ModelSets {
    std::span<const std::string> names;          // STNM, 12 characters
    std::span<const std::int32_t> sizes;         // SSZ
    std::span<const char> letters;               // STELST: 'k' when the names are known
    std::span<const std::int32_t> firstElement;  // ELAD
    std::span<const std::string> elements;       // STEL

    std::int32_t count() const { return static_cast<std::int32_t>(names.size()); }
};

// A view of the first n entries, with n held to 0..size so that a bad count cannot reach outside
// the array. Nothing is copied, so the table must stay in place while the view is in use.
template <class T>
std::span<const T> firstEntries(const services::FArray<T>& a, std::int64_t n)
{
    return std::span<const T>(a.data(), static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, a.size())));
}

// The set views end at numst, so a set number above it is treated as unknown even if the table has
// room for it. The element store is cut at mmel in the same way.
ModelSets modelSets()
{
    const tables::Hsinc5& t = tables::hsinc5();
    const tables::Hsinc3& e = tables::hsinc3();
    return {firstEntries(t.stnm, t.numst), firstEntries(t.ssz, t.numst), firstEntries(t.stelst, t.numst),
            firstEntries(t.elad, t.numst), firstEntries(e.stel, e.mmel)};
}

// Needed because template deduction does not convert a vector to a span by itself.
template <class T>
const T* at(const std::vector<T>& v, std::int64_t oneBased)
{
    return at(std::span<const T>(v), oneBased);
}

// The comparison: one pass of the two, or the preparation, ends the check
// with at most one report.
class Check {
public:
    // The header, coefficient name, file labels, result and err are held as views or references,
    // so they must outlive the object. The first three settings letters give the level for sets,
    // elements and coefficient name: 'n' for none, 'f' for fatal, anything else for a warning.
    Check(std::string_view settings, std::string_view header, std::string_view coefName, ModelSets sets,
          const SetLabels& file, std::int32_t& result, ErrMsg& err)
        : s_(letterAt(settings, 0)), l_(letterAt(settings, 1)), c_(letterAt(settings, 2)),
          exact_(letterAt(settings, 3) == 'y'), header_(header), coefName_(coefName), sets_(sets), file_(file),
          result_(result), err_(err)
    {
        // Argument counts are compared only in the exact comparison, at the level given for sets.
        // The reduced lists leave arguments out, so their lengths need not agree.
        n_ = exact_ ? s_ : 'n';
    }

    void run(std::int32_t narg, std::span<const std::int32_t> modelSet, std::span<const std::int32_t> fixedElement,
             const Sizes7& expected)
    {
        result_ = 1;
        buildLists(narg, modelSet, fixedElement, expected);
        if (!exact_ && !unexpectedSets()) return;
        // Fatal mismatches are sought over all arguments before any warning is given, so an early
        // warning cannot hide a later fatal one. With sets at 'w' and elements at 'f', a differing
        // set name at argument 1 is passed over in pass 1, and a differing element at argument 2
        // ends the run as fatal.
        for (int pass = 1; pass <= 2; ++pass)
            if (!onePass(pass)) return;
    }

private:
    // ---- names -------------------------------------------------------------
    std::string modelSetName(std::int32_t set) const
    {
        const std::string* p = at(sets_.names, set);
        return p != nullptr ? *p : services::blanks(kNameWidth);
    }
    char modelLetter(std::int32_t set) const
    {
        const char* p = at(sets_.letters, set);
        return p != nullptr ? *p : ' ';
    }
    // An unknown set has size 0, which drops it from the reduced list and gives its element loop
    // no steps.
    std::int32_t modelSize(std::int32_t set) const
    {
        const std::int32_t* p = at(sets_.sizes, set);
        return p != nullptr ? *p : 0;
    }
    // Element k (1-based) of a model set, from the element store.
    std::string modelElement(std::int32_t set, std::int64_t k) const
    {
        const std::int32_t* first = at(sets_.firstElement, set);
        // firstElement holds the 1-based store position of element 1, hence the - 1: with a first
        // position of 5, element 3 is store entry 7. The number k is not held against the size of
        // the set, so callers must pass one that belongs to it.
        const std::string* p = first != nullptr ? at(sets_.elements, static_cast<std::int64_t>(*first) + k - 1) : nullptr;
        return services::padded(p != nullptr ? std::string_view(*p) : std::string_view(), kNameWidth);
    }
    std::string fileSetName(std::int32_t arg) const
    {
        const std::string* p = at(file_.setNames, arg);
        return p != nullptr ? *p : services::blanks(kNameWidth);
    }
    char fileStatus(std::int32_t arg) const
    {
        const std::string* p = at(file_.status, arg);
        return p != nullptr && !p->empty() ? (*p)[0] : ' ';
    }
    // Name k (1-based) of a file argument's names; blank past their end, so
    // a short list is never read past.
    std::string fileElement(std::int32_t arg, std::int64_t k) const
    {
        const std::int32_t* start = at(file_.eltStart, arg);
        const std::int32_t* count = at(file_.eltCount, arg);
        // With a start of 4 and a count of 3, k = 3 reads name 6, while k = 4 gives blanks instead
        // of running into the names of the next argument.
        if (start == nullptr || *start < 1 || k < 1 || (count != nullptr && k > *count))
            return services::blanks(kNameWidth);
        const std::string* p = at(file_.eltNames, static_cast<std::int64_t>(*start) + k - 1);
        return services::padded(p != nullptr ? std::string_view(*p) : std::string_view(), kNameWidth);
    }
    // The element a file argument is fixed to: an argument of status "e"
    // holds its one name at its element start.
    std::string fileFixedElement(std::int32_t arg, std::int32_t number) const
    {
        // The element number counts within the whole set, but an argument of status 'e' has just
        // one name stored, so the number must not be used as an offset there.
        return fileStatus(arg) == 'e' ? fileElement(arg, 1) : fileElement(arg, number);
    }
    // A failure inside iccheq leaves the answer false and shows only in err_. Callers must
    // therefore call trace() before they treat false as a mismatch.
    [[nodiscard]] bool equalNames(std::string_view a, std::string_view b)
    {
        bool equal = false;
        services::iccheq(a, b, equal, err_);
        return equal;
    }

    // ---- lists -------------------------------------------------------------
    void buildLists(std::int32_t narg, std::span<const std::int32_t> modelSet,
                    std::span<const std::int32_t> fixedElement, const Sizes7& expected)
    {
        // A negative narg gives an empty list, and the loop stops at the shortest of narg and the
        // two spans.
        const auto nm = static_cast<std::size_t>(std::max(narg, 0));
        for (std::size_t i = 0; i < nm && i < modelSet.size() && i < fixedElement.size(); ++i) {
            const Entry e{modelSet[i], fixedElement[i]};
            if (exact_)
                model_.push_back(e);
            else if (e.fixed == 0 && modelSize(e.ref) > 1)
                model_.push_back({e.ref, 0});
        }
        const std::int32_t a = std::min<std::int32_t>(file_.numArgs, static_cast<std::int32_t>(file_.setNames.size()));
        for (std::int32_t k = 1; k <= a; ++k) {
            const std::int32_t* f = at(file_.firstArg, k);
            // Arguments over the same set share the labels of the first of them: with firstArg 1,
            // 2, 1, argument 3 takes its names from argument 1 but keeps its own element number. A
            // value outside 1..a falls back to the argument itself.
            const std::int32_t first = f != nullptr && *f >= 1 && *f <= a ? *f : k;
            const std::int32_t* n = at(file_.eltNumbers, k);
            const std::int32_t number = n != nullptr ? *n : 0;
            if (exact_)
                files_.push_back({first, number});
            else if (number == 0 && k <= 7 && expected[static_cast<std::size_t>(k - 1)] > 1)
                files_.push_back({first, 0});
        }
    }

    // Reduced comparison: a file argument ranging over a set the model does
    // not have.
    [[nodiscard]] bool unexpectedSets()
    {
        if (s_ == 'n') return true;
        const std::int32_t a = std::min<std::int32_t>(file_.numArgs, static_cast<std::int32_t>(file_.setNames.size()));
        for (std::int32_t k = 1; k <= a; ++k) {
            const std::int32_t* n = at(file_.eltNumbers, k);
            // Only arguments that range over a set are looked up; one fixed at an element is
            // passed over.
            if (n == nullptr || *n != 0) continue;
            std::int32_t found = 0;
            std::int32_t position = 0;
            services::gicfd(fileSetName(k), sets_.count(), sets_.names, 1, sets_.count(), found, position, err_);
            if (trace()) return false;
            if (found != 0) continue;
            if (s_ == 'f') {
                if (!say(R"(\n \%\% Unexpected set "%t" on the file.)",
                         R"(\n   Unexpected since this set is not in the ZQD file.)", fileSetName(k)))
                    return false;
                return fatal("Set");
            }
            // The warning is only noted here and given in pass 2, so that pass 1 can still find a
            // fatal mismatch.
            setWarning_ = true;
        }
        return true;
    }

    // ---- one pass ----------------------------------------------------------
    // Returns false when the check has ended (report given or failure).
    [[nodiscard]] bool onePass(int pass)
    {
        // When the file's dimensions do not stand for arguments nothing is compared, not even the
        // coefficient name.
        if (!file_.dimsAreArgs) return true;
        const auto modelCount = static_cast<std::int32_t>(model_.size());
        const auto fileCount = static_cast<std::int32_t>(files_.size());
        if (file_.setInfo && n_ != 'n' && modelCount != fileCount) {
            if (pass == 1 && n_ == 'f') {
                if (!say(R"(\n\%\% Number of arguments on file is %i, expected %i.)", {}, {}, {}, fileCount,
                         modelCount))
                    return false;
                return fatal("Number of arguments");
            }
            // Reached only when the level is a warning, as a fatal one has already ended pass 1.
            // The same pattern of pass 1 with 'f' and pass 2 for the rest recurs in the tests
            // below.
            if (pass == 2) return warn("Number of arguments");
        }
        if (file_.setInfo && !(s_ == 'n' && l_ == 'n')) {
            if (pass == 2 && setWarning_) return warn("Set");
            if (!arguments(pass) || !elementLists(pass)) return false;
        }
        // This does not depend on setInfo, so the coefficient name is compared even when the file
        // carries no set information.
        if (c_ != 'n' && !equalNames(file_.coefName, coefName_)) {
            if (trace()) return false;
            if (pass == 1 && c_ == 'f') {
                if (!say(R"(\n\%\% Coefficient name on file is '%t' but)", " expected '%t'.", file_.coefName,
                         coefName_))
                    return false;
                return fatal("Coefficient");
            }
            if (pass == 2) return warn("Coefficient");
        }
        return !trace();
    }

    // Compares the two lists position by position: set names first, then whether both sides range
    // or are fixed, then the names of the fixed elements. It returns false once a report was given
    // or a call failed.
    [[nodiscard]] bool arguments(int pass)
    {
        for (std::size_t i = 0; i < model_.size(); ++i) {
            const Entry m = model_[i];
            const bool hasFile = i < files_.size();
            const Entry f = hasFile ? files_[i] : Entry{};
            const auto pos = static_cast<std::int32_t>(i + 1);
            const std::string mSet = modelSetName(m.ref);
            const std::string fSet = hasFile ? fileSetName(f.ref) : services::blanks(kNameWidth);
            const bool setsEqual = hasFile && equalNames(mSet, fSet);
            if (trace()) return false;
            // A position the file does not have counts as a different set.
            if (!setsEqual && s_ != 'n') {
                if (pass == 1 && s_ == 'f') {
                    if (!say(R"(\n\%\% Set at argument %i on file is '%t' but)", " expected '%t'.", fSet, mSet, pos))
                        return false;
                    return fatal("Set");
                }
                if (pass == 2) return warn("Set");
            }
            if (!hasFile) continue;
            const bool known = modelLetter(m.ref) == 'k';
            // In pass 1 either level at 'f' makes a set facing a single element fatal. In pass 2
            // it warns whatever the two levels are, as the caller has already excluded both being
            // 'n'. Reduced lists hold only entries with fixed == 0, so these two cases arise only
            // in the exact comparison.
            if (known && (pass == 2 || s_ == 'f' || l_ == 'f')) {
                if (m.fixed > 0 && f.fixed == 0) {
                    if (pass == 1) {
                        if (!say(R"(\n\%\% Found set '%t' at argument %i on file but)", R"(\n  expected element '%t'.)",
                                 fSet, modelElement(m.ref, m.fixed), pos))
                            return false;
                        return fatal("Set/Element");
                    }
                    return warn("Set/Element");
                }
                if (m.fixed == 0 && f.fixed > 0) {
                    if (pass == 1) {
                        if (!say(R"(\n\%\% Found element '%t' at argument %i on file but)", R"(\n  expected set '%t'.)",
                                 fileFixedElement(f.ref, f.fixed), mSet, pos))
                            return false;
                        return fatal("Set/Element");
                    }
                    return warn("Set/Element");
                }
            }
            // Element names are compared only when the sets agree and the names are known on both
            // sides, since element 2 of one set says nothing about element 2 of another.
            if (m.fixed > 0 && f.fixed > 0 && setsEqual && known && fileStatus(f.ref) == 'k' && l_ != 'n') {
                const std::string mElt = modelElement(m.ref, m.fixed);
                const std::string fElt = fileElement(f.ref, f.fixed);
                if (!equalNames(mElt, fElt)) {
                    if (trace()) return false;
                    if (pass == 1 && l_ == 'f') {
                        if (!say(R"(\n\%\% Element at argument %i on file is '%t' but)", R"(\n  expected '%t'.)", fElt,
                                 mElt, pos))
                            return false;
                        return fatal("Element");
                    }
                    if (pass == 2) return warn("Element");
                }
            }
        }
        return !trace();
    }

    // Compares the full element lists of arguments whose sets agree, in stored order, so the same
    // elements in another order count as a mismatch.
    [[nodiscard]] bool elementLists(int pass)
    {
        if (l_ == 'n') return true;
        for (std::size_t i = 0; i < model_.size() && i < files_.size(); ++i) {
            const Entry m = model_[i];
            const Entry f = files_[i];
            if (modelLetter(m.ref) != 'k' || fileStatus(f.ref) != 'k') continue;
            const std::string mSet = modelSetName(m.ref);
            // A differing set name is the concern of arguments(), so such a position is skipped
            // here without a report.
            if (!equalNames(mSet, fileSetName(f.ref))) {
                if (trace()) return false;
                continue;
            }
            const std::int32_t size = modelSize(m.ref);
            // The model's size sets the range. If the model has 3 elements and the file 2, the
            // third file name comes back blank and differs from any model name that is not blank.
            // File names past the model's size are not looked at.
            for (std::int32_t k = 1; k <= size; ++k) {
                const std::string mElt = modelElement(m.ref, k);
                const std::string fElt = fileElement(f.ref, k);
                if (equalNames(mElt, fElt)) continue;
                if (trace()) return false;
                if (pass == 1 && l_ == 'f') {
                    if (!say(R"(\n\%\% Element number %i in set at argument %i on file)", R"(\n  is '%t' but expected '%t'.)",
                             fElt, mElt, k, static_cast<std::int32_t>(i + 1)))
                        return false;
                    if (!say("(Set is '%t'.)", {}, mSet)) return false;
                    return fatal("Element");
                }
                if (pass == 2) return warn("Element");
            }
        }
        return true;
    }

    // ---- reports -------------------------------------------------------------
    [[nodiscard]] bool say(std::string_view fmt1, std::string_view fmt2, std::string_view t1 = {}, std::string_view t2 = {},
             std::int32_t i1 = 0, std::int32_t i2 = 0)
    {
        services::zvto2(fmt1, fmt2.empty() ? std::string_view(R"(\x)") : fmt2, t1, t2, i1, i2, err_);
        return !trace();
    }
    // Adds this routine to the trace when err_ holds an error. Helpers that return false have
    // already done so, and their callers return at once without calling it again.
    [[nodiscard]] bool trace()
    {
        if (!err_.isError()) return false;
        kTrace.trace();
        return true;
    }
    [[nodiscard]] bool reference()
    {
        manref::manreftt("zkd3.4.4", "[See section 4.4 of ZKD-3.]", err_);
        return !trace();
    }
    // Always returns false, so that callers can end the run with "return fatal(...)".
    [[nodiscard]] bool fatal(std::string_view kind)
    {
        // Set before anything is printed, so the mismatch is on record even if the printing fails.
        result_ = 0;
        if (!say("(%t information mismatch reading", " from header '%t')", kind, header_)) return false;
        services::zvto(" You can turn off check-on-read.", err_);
        if (trace() || !reference()) return false;
        // The error is set last: set any earlier, it would make trace() see a failure and cut the
        // report short.
        err_.set("E:Check-on-read fatal error");
        kTrace.report(err_);
        return false;
    }
    // Ends the run like fatal(), so at most one warning is given per array even if several things
    // differ.
    [[nodiscard]] bool warn(std::string_view kind)
    {
        result_ = 0;
        if (!say(R"((\%\%WARNING. %t info mismatch reading)", " from header '%t')", kind, header_)) return false;
        if (!reference()) return false;
        err_.set("W-Check-on-read warning");
        services::zvwrnAdd(1);
        return false;
    }

    char s_;
    char l_;
    char c_;
    char n_;
    bool exact_;
    std::string_view header_;
    std::string_view coefName_;
    ModelSets sets_;
    const SetLabels& file_;
    std::int32_t& result_;
    ErrMsg& err_;
    // The two lists are matched by index: entry i of one is compared with entry i of the other.
    std::vector<Entry> model_;
    std::vector<Entry> files_;
    bool setWarning_ = false;
};

}  // namespace

// The set tables are viewed afresh on each call, so they must be filled beforehand and left
// unchanged until it returns. Each array gets its own Check, and nothing is carried over from one
// call to the next.
void pqcse(std::string_view settings, std::string_view header, std::string_view coefName, std::int32_t narg,
           std::span<const std::int32_t> modelSet, std::span<const std::int32_t> fixedElement,
           const SetLabels& file, const Sizes7& expected, std::int32_t& result, ErrMsg& err)
{
    Check check(settings, header, coefName, modelSets(), file, result, err);
    check.run(narg, modelSet, fixedElement, expected);
}

}  // namespace harray
