/*
 * Fills the element store with the names of one set and refuses those that break a rule. For names
 * on a data file, headerSize comes first, as it attaches the file and gives the count that
 * namesRead relies on; generated and copied names need the set's size in the table beforehand. The
 * three ways of filling begin at the set's start in the store and make sure of its room before
 * writing. A user's mistake is printed in detail through a local ErrMsg, while err carries the
 * short message back to the caller.
 */
#include "sets/elementnames.hpp"

#include <string>

#include "blocks/pqtpei.hpp"
#include "blocks/serzqd.hpp"
#include "harray/typedio.hpp"
#include "manref/zvmanref.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"
#include "sets/datafile.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace sets {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

// The stages belong to the set statement and trace under its name.
constexpr RoutineTrace kPqst{"PQST"};
constexpr std::size_t kNameLength = 12;
constexpr std::int64_t kMaxInt32 = 2147483647;

[[nodiscard]] bool noFixedMaximum() { return blocks::pqtpei().noFixedMaximum != 0; }

void tooManyNames(const tables::SetRecord& r, std::int32_t nf, ErrMsg& err)
{
    ErrMsg print;
    services::zvtog("t", 0, R"(\n  At header '%s' expected at most %i)", " names but found %i.", R"(\x)", r.elhd, "",
                    "", r.szub0, nf, 0.0f, 0.0f, print);
    kPqst.fail("E-Too many names", err);
}

[[nodiscard]] bool allowedCharacter(char c)
{
    const char l = services::lowerAscii(c);
    return (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '_' || l == '@';
}

// The strict style of names read from files; false (reported) when the
// name breaks it.
[[nodiscard]] bool strictName(std::int32_t i, const std::string& name, ErrMsg& err)
{
    ErrMsg print;
    // Trailing padding is dropped here, so the search for a space below finds only one inside the
    // name.
    const std::string_view sig = services::trimmedView(name);
    const std::string_view second = R"(\n  Normally characters must be letters, digits, "_" or "@".)";
    bool bad = false;
    // Indexing name[0] relies on namesRead having padded the names and refused blank ones before
    // this call.
    if (!((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'))) {
        services::zvto2(R"(\n Element number %i "%t" does not begin with a letter.)",
                        R"(\n  This is normally not allowed.)", name, "", i, 0, print);
        bad = true;
    } else if (sig.find(' ') != std::string_view::npos) {
        services::zvto2(R"(\n Element number %i "%t" has a space in its name.)", second, name, "", i, 0, print);
        bad = true;
    } else {
        for (char c : sig) {
            if (allowedCharacter(c)) continue;
            services::zvtog("t", 0, R"(\n Element number %i "%t" contains character "%t".)", second, R"(\x)", name,
                            std::string(1, c), "", i, 0, 0.0f, 0.0f, print);
            bad = true;
            break;
        }
    }
    if (!bad) return true;
    services::zvtog("t", 0, R"(\n If you wish to use this element name, add the statement)",
                    R"(\n   "set elements read style = flexible ;" \n%s)", R"(\x)", " to your Command file.", "", "",
                    0, 0, 0.0f, 0.0f, print);
    manref::manreftt("zkd2.4.6.9", "[See section 4.6.9 of ZKD-2.]", print);
    kPqst.fail("E-Illegal element name (QUENDIL style)", err);
    return false;
}

}  // namespace

// Nothing is done when the store is already large enough; an empty set starting at 1 asks for 0
// names, for instance.
bool growElementStore(std::int64_t need, ErrMsg& err)
{
    auto& h = tables::hsinc3();
    if (need <= h.mmel) return true;
    // Tested before the cast below, which could not hold a larger value.
    if (need > kMaxInt32) {
        kPqst.noMemory(err);
        return false;
    }
    tables::pqincp(static_cast<std::int32_t>(need), h.mmel, "MMEL", err);
    return !kPqst.failed(err);
}

void headerSize(const tables::SetRecord& r, std::int32_t setno, std::int32_t& nf, ErrMsg& err)
{
    attachReadFile(r.elfn, err);
    if (kPqst.failed(err)) return;
    harray::hahmd1(readUnit(), r.elhd, nf, err);
    if (kPqst.failed(err)) return;
    // With any other state the size in the table is left alone, and namesRead compares it with nf
    // instead.
    if (r.szst != 'e') return;
    if (nf > r.szub0 && !noFixedMaximum()) return tooManyNames(r, nf, err);
    tables::hsinc5().ssz(setno) = nf;
}

void namesRead(const tables::SetRecord& r, std::int32_t setno, std::int32_t nf, ErrMsg& err)
{
    auto& t = tables::hsinc5();
    const std::int64_t elad = t.elad(setno);
    if (elad < 1 && nf > 0) return kPqst.internal("E-Set has no room in the element store", err);
    // The number of names is known from the header: a wrong number is
    // refused before any name is stored, so that no later set's names are
    // overwritten.
    if (nf > r.szub0 && !noFixedMaximum()) return tooManyNames(r, nf, err);
    const std::int32_t size = t.ssz(setno);
    // For state 'e' this comparison is left out because headerSize has already made the size equal
    // to nf; the loops below use both numbers as one.
    if (r.szst != 'e' && size != nf) {
        ErrMsg print;
        services::zvtog("t", 0, R"(\n  At header '%s' expected %i)", " names but found %i.", R"(\x)", r.elhd, "", "",
                        size, nf, 0.0f, 0.0f, print);
        return kPqst.fail("E-Unexpected number of names", err);
    }
    // Names read from the user's file: an array of another type there is
    // the user's to mend.
    if (!harray::dataArrayIs(readUnit(), r.elhd, "1C", kPqst, err)) return;
    // The store must grow before the span on it is made, since the span takes its length from the
    // store's size at that moment.
    if (!growElementStore(elad + nf - 1, err)) return;
    auto& stel = tables::hsinc3().stel;
    std::int32_t n = 0;
    std::int32_t width = 0;
    std::string longName(70, ' ');
    harray::getcvn(readUnit(), r.elhd, std::span(stel.data(), static_cast<std::size_t>(stel.size())),
                   static_cast<std::int32_t>(kNameLength), static_cast<std::int32_t>(elad), n, width, longName, err);
    if (kPqst.failed(err)) return;
    // The header gave nf and the read gives n; the two must agree before nf names are worked on.
    services::tsteqi(n, nf, "E 1 642", err);
    if (kPqst.checkFailed(err)) return;
    for (std::int32_t i = 0; i < nf; ++i) {
        std::string& name = stel(elad + i);
        name = services::padded(name, kNameLength);
    }
    const bool strict = blocks::serzqd().strictElementRead == 1;
    for (std::int32_t i = 1; i <= size; ++i) {
        const std::string& name = stel(elad + i - 1);
        if (services::isBlank(name)) {
            ErrMsg print;
            services::zvto2(R"(\n  Element name number %i is all blanks.)", R"(\n  This is not allowed.)", "", "", i,
                            0, print);
            return kPqst.fail("E-One name blank", err);
        }
        if (strict && !strictName(i, name, err)) return;
    }
    if (size <= 0) return;
    int found = 0;
    std::int32_t first = 0;
    std::int32_t second = 0;
    // The positions returned count from 1 within this set: with elad 41 and first 3 the name
    // reported is stel(43).
    services::zvcda("first", size, std::span<const std::string>(&stel(elad), static_cast<std::size_t>(size)), 1, found,
                    first, second, err);
    if (kPqst.failed(err)) return;
    if (found == 0) return;
    ErrMsg print;
    services::zvtog("t", 0, R"(\n  Element numbers %i and %i are the same '%t' %s.)", R"(\n  This is not allowed.)",
                    R"(\x)", stel(elad + first - 1), "(ignoring case)", "", first, second, 0.0f, 0.0f, print);
    kPqst.fail("E-Duplicate names", err);
}

// Chooses one naming form for the whole set from the stem length and the number of names, then
// builds each name from its index, which is held in 64 bits so that first + i may pass the 32-bit
// limit without wrapping.
void generatedNames(const tables::SetRecord& r, std::int32_t setno, std::int64_t first, ErrMsg& err)
{
    auto& t = tables::hsinc5();
    // The first index comes from the user's data or statement: one that
    // does not fit, or that makes a name lose a digit, is the user's to
    // mend, and the report names the set and the index.
    const auto refuseFirst = [&](std::string_view line2, std::string_view message) {
        ErrMsg print;
        services::zvto2(R"(\n  Intertemporal set '%t' starts at index %t:)", line2, r.name, std::to_string(first), 0, 0,
                        print);
        kPqst.fail(message, err);
    };
    if (first < -kMaxInt32 - 1 || first > kMaxInt32)
        return refuseFirst(R"(\n  its indices must be integers of at most 32 bits.)",
                           "E-First index of intertemporal set too large");
    const std::size_t l = services::sigLen(r.istem);
    const std::string stem = r.istem.substr(0, l);
    const std::int64_t n = t.ssz(setno);
    auto tenTo = [](std::size_t e) {
        std::int64_t p = 1;
        for (std::size_t k = 0; k < e; ++k) p *= 10;
        return p;
    };
    bool brackets = true;
    // A stem of 6 characters leaves 4 digits beside two brackets, so up to 9999 names are written
    // with brackets; from 10000 to 999999 names the brackets are dropped to make room for 6
    // digits.
    if (n <= tenTo(10 - l) - 1) brackets = true;
    else if (n <= tenTo(12 - l) - 1) brackets = false;
    else return kPqst.internal("E-ISTEM too long", err);
    const std::int64_t elad = t.elad(setno);
    if (n > 0 && elad < 1) return kPqst.internal("E-Set has no room in the element store", err);
    if (!growElementStore(elad + n - 1, err)) return;
    // With a fixed maximum the loop stops at szub0 names even when the set's size is larger, so it
    // stays within the room set aside for this set.
    const std::int64_t count = noFixedMaximum() ? n : std::min<std::int64_t>(n, r.szub0);
    auto& stel = tables::hsinc3().stel;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string index = std::to_string(first + i);
        // Cutting the name to 12 characters may drop the closing bracket,
        // but never a digit: two indices would then share one name.
        const std::size_t digitsEnd = stem.size() + (brackets ? 1 : 0) + index.size();
        // With a 6-character stem and a bracket, index 12345 ends at character 12 and passes,
        // though the closing bracket is cut off; 123456 ends at 13 and is refused. A minus sign
        // counts as a character as well.
        if (digitsEnd > kNameLength)
            return refuseFirst(R"(\n  its element names would need more than 12 characters.)",
                               "E-Intertemporal element names too long");
        const std::string name = brackets ? stem + "[" + index + "]" : stem + index;
        services::tstlei(elad + i, tables::hsinc3().mmel, "E 1 101", err);
        if (kPqst.checkFailed(err)) return;
        stel(elad + i) = services::padded(name, kNameLength);
    }
    t.stist(setno) = static_cast<std::int32_t>(first);
}

// Copies as many names as the receiving set's size says, which must be in the table by now, from
// the start of set OPSET1.
void convertedCopy(const tables::SetRecord& r, std::int32_t setno, ErrMsg& err)
{
    auto& t = tables::hsinc5();
    const std::int32_t from = r.opset1;
    const std::int64_t size = t.ssz(setno);
    const std::int64_t elad = t.elad(setno);
    if (size > 0 && elad < 1) return kPqst.internal("E-Set has no room in the element store", err);
    if (!growElementStore(elad + size - 1, err)) return;
    auto& stel = tables::hsinc3().stel;
    const std::int64_t src = t.elad(from);
    // Only the first name decides whether brackets are taken out, and the source's size is tested
    // before that name is looked at, so an empty source is not read here.
    const bool convert = t.sttp(setno) == 'n' && t.sttp(from) == 'i' && t.ssz(from) >= 1 &&
                         stel(src).find('[') != std::string::npos;
    for (std::int64_t i = 0; i < size; ++i) {
        // Working on a copy keeps the brackets in the source set's own names.
        std::string name = stel(src + i);
        if (convert) {
            if (const auto open = name.find('['); open != std::string::npos) name.erase(open, 1);
            // The two brackets are looked for separately, since a name cut to 12 characters can
            // have lost its closing one; "p[3]" becomes "p3".
            if (const auto close = name.find(']'); close != std::string::npos) name.erase(close, 1);
            name = services::padded(name, kNameLength);
        } else {
            services::tstlei(elad + i, tables::hsinc3().mmel, "E 1 106", err);
            if (kPqst.checkFailed(err)) return;
        }
        stel(elad + i) = name;
    }
}

}  // namespace sets
