/*
 * Builds a text of at most 70 characters from a program's name and version plus the short names of
 * the one or two files recorded at header TSFN. pqipnv drives the work: it has abtpnv shorten the
 * name and version, reads the file names, stores them in the pqbas1 block, reports them, and then
 * picks the fullest layout that still fits. abtpnv uses ssmnth to recognise the month in its date.
 * Echo is switched off first and put back once the identity is ready.
 */
#include "auxfiles/identity.hpp"

#include <array>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "harray/arraytext.hpp"
#include "harray/recordgroups.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/textutil.hpp"

namespace auxfiles {

using services::RoutineTrace;

namespace {

constexpr std::string_view kPhrase = "(a QUENDIL-generated program)";

// The part of a full name after its last "/" or "\": the model compiler may
// have run on another system than this program.
std::string_view shortName(std::string_view full)
{
    const std::size_t cut = full.find_last_of("/\\");
    return cut == std::string_view::npos ? full : full.substr(cut + 1);
}

// The name shortened to width with cut code "d", at its significant length
// (a blank field counts as one blank).
[[nodiscard]] bool shortened(std::string_view name, std::int64_t width, std::string& out, RoutineTrace trace, ErrMsg& err)
{
    // The length of the field tells zvptcs2 how much room there is, so width must be positive. The
    // callers in pqipnv ask for at least 3.
    std::string field(static_cast<std::size_t>(width), ' ');
    harray::zvptcs2('l', name, field, 'd', err);
    if (trace.failed(err)) return false;
    out = field.substr(0, std::max<std::size_t>(1, services::sigLen(field)));
    return true;
}

}  // namespace

void ssmnth(std::string_view word, std::int32_t& isMonth, std::string& month, ErrMsg&)
{
    static constexpr std::array<std::string_view, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                                              "jul", "aug", "sep", "oct", "nov", "dec"};
    isMonth = 0;
    // Set before any test, so a word that is no month still leaves three characters: "7" gives "7"
    // and two blanks.
    month = services::padded(word.substr(0, std::min<std::size_t>(3, word.size())), 3);
    if (word.size() < 3) return;
    // Just three letters are compared, in lower case, so "MARCH", "march" and "Mar" all give
    // "Mar".
    const std::string three = services::lowerAscii(word.substr(0, 3));
    for (std::string_view m : kMonths)
        if (three == m) {
            isMonth = 1;
            month = std::string(m);
            month[0] = services::upperAscii(month[0]);
            return;
        }
}

void abtpnv(std::string_view caller, std::string_view text, std::string& out, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ABTPNV"};
    const std::size_t len = services::sigLen(text);
    const std::string_view used = text.substr(0, len);
    // The result when no shorter form applies is the text itself at 70 characters; the branches
    // below replace it after a match.
    out = services::padded(text, 70);
    if (caller == "pq") {
        const std::size_t p = used.find(kPhrase);
        if (p == std::string_view::npos) return;
        // The phrase and the one character before it go; a phrase at the
        // very start leaves no head.
        const std::string head(used.substr(0, p >= 1 ? p - 1 : 0));
        // For "ABC", a blank, the phrase and " x", p is 4: the head is the first 3 characters and
        // the result is "ABC x".
        out = services::padded(head + std::string(used.substr(p + kPhrase.size())), 70);
        return;
    }
    if (caller != "hs") return kTrace.unexpected("CALLER: ", caller, err);
    std::array<std::string, 7> word;
    // One flag for each of the second to sixth words, set as that word goes by. word6 starts
    // false, so a text with fewer than six words keeps its full form.
    bool word2 = false, word3 = true, word4 = false, word5 = false, word6 = false;
    std::string month(3, ' ');
    int position = 1;
    // Positions count from 1, hence first - 1 for substr. Words after the sixth are stepped over
    // and do not affect the result.
    for (int n = 1; position <= static_cast<int>(len); ++n) {
        int found = 0, first = 0, last = 0;
        services::zvgnw2(used, position, 1, "<>", found, first, last, err);
        if (kTrace.failed(err)) return;
        if (found == 0) return kTrace.internal("E-no word found in PROGNV", err);
        const std::string w(used.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
        position = last + 1;
        int ok = 0;
        float value = 0.0f;
        services::zvchtr(w, ok, value, err);
        if (kTrace.failed(err)) return;
        const bool number = ok != 0;
        if (n <= 6) word[static_cast<std::size_t>(n)] = w;
        if (n == 2) word2 = !number && w != "Version";
        if (n == 3) word3 = w == "Version" && !number;
        if (n == 4) word4 = number;
        if (n == 5 && !number) {
            std::int32_t isMonth = 0;
            ssmnth(w, isMonth, month, err);
            if (kTrace.failed(err)) return;
            word5 = isMonth != 0;
        }
        if (n == 6) word6 = number && w.size() == 4;
    }
    // "X FOO Version 3 March 1999" meets all five conditions and becomes "<FOO v3 Mar 1999>"; the
    // first word is dropped.
    if (word2 && word3 && word4 && word5 && word6)
        out = services::padded("<" + word[2] + " v" + word[4] + " " + month + " " + word[6] + ">", 70);
}

void pqipnv(std::string_view caller, std::string_view nameAndVersion, int tableUnit, std::string& identity,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQIPNV"};
    std::string echo(5, ' ');
    services::zveha(echo, err);
    if (!err.isError()) services::zvseha("off", err);
    if (kTrace.failed(err)) return;
    if (caller != "pq" && caller != "hs") return kTrace.unexpected("CALLER: ", caller, err);
    std::string p(70, ' ');
    abtpnv(caller, nameAndVersion, p, err);
    if (kTrace.failed(err)) return;
    const std::int64_t lp = static_cast<std::int64_t>(services::sigLen(p));
    const std::string head = p.substr(0, static_cast<std::size_t>(lp));

    std::string label(4, ' ');
    harray::posfil(tableUnit, "TSFN", label, err);
    if (!err.isError()) harray::zvbsp(tableUnit, 1, err);   // back onto the header for the reader
    if (kTrace.failed(err)) return;
    std::vector<std::string> names(2, std::string(256, ' '));
    std::string longName = services::blanks(70);
    harray::getcvc(tableUnit, "TSFN", names, 256, 1, 2, 256, longName, err);
    if (kTrace.failed(err)) return;
    auto& bas = blocks::pqbas1();
    bas.zqdfilename = services::padded(names[0], 512);
    bas.quendilstifilename = services::padded(names[1], 512);

    // The names are data: they go in as arguments, never into a format.
    if (!kTrace.print1(R"([QUENDIL file used here is \b"%t".])", services::trimmedView(names[0]), 0, err)) return;
    // A blank second name means that no STI file was used, which is a normal case and not an
    // error.
    const bool sti = !services::isBlank(names[1]);
    if (!sti) {
        if (!kTrace.print("[No QUENDIL STI file used when QUENDIL was run.]", err)) return;
    } else if (!kTrace.print1(R"([QUENDIL STI file used here is \b"%t".])", services::trimmedView(names[1]), 0, err)) {
        return;
    }

    const std::string s1(shortName(services::trimmedView(names[0])));
    const std::string s2 = sti ? std::string(shortName(services::trimmedView(names[1]))) : "";
    // A name that ends in a directory separator has a blank short name: no STI file to show.
    const bool stiShown = sti && !services::isBlank(s2);
    // Signed lengths, because the room left can be negative: with lp 70, 67 - lp is -3, and the
    // test w > 2 turns it down.
    const auto l1 = static_cast<std::int64_t>(s1.size());
    const auto l2 = static_cast<std::int64_t>(s2.size());
    std::string result = head;
    if (stiShown && lp + l1 + l2 + 4 <= 70) {
        // The 4 in the test counts the blank, the two brackets and the comma. Lengths 30, 10 and
        // 12 give 56, so both names go in whole.
        result = head + " [" + s1 + "," + s2 + "]";
    } else if (!stiShown && lp + l1 + 3 <= 70) {
        result = head + " [" + s1 + "]";
    } else if (caller == "pq" && lp > 60) {
        result = head;
    } else if (!stiShown) {
        // 70 less the blank and two brackets leaves 67 - lp for the name. With 2 or fewer
        // characters left, result stays the head alone.
        const std::int64_t w = 67 - lp;
        std::string cut;
        if (w > 2) {
            if (!shortened(s1, w, cut, kTrace, err)) return;
            result = head + " [" + cut + "]";
        }
    } else if (lp + l1 + 9 > 70) {
        // The first name does not fit whole even beside ",<sti>", which takes 6 more characters.
        // With lp 50 and l1 15 the total would be 74, so the name is shortened to 11 and the text
        // is exactly 70.
        const std::int64_t w = 61 - lp;
        std::string cut;
        if (w > 2) {
            if (!shortened(s1, w, cut, kTrace, err)) return;
            result = head + " [" + cut + ",<sti>]";
        }
    } else {
        // Room for the second name beside the whole first one. The branch before this one ensures
        // e is at least 5, just enough for "<sti>". With lp 40 and l1 15, e is 11 and a shortened
        // name is shown; at 9 or less the marker is used instead.
        const std::int64_t e = 66 - lp - l1;
        if (e <= 9) {
            result = head + " [" + s1 + ",<sti>]";
        } else {
            std::string cut;
            if (!shortened(s2, e, cut, kTrace, err)) return;
            result = head + " [" + s1 + "," + cut + "]";
        }
    }
    identity = services::padded(result, 70);
    services::zvseha(services::trimmedView(echo), err);
    if (kTrace.failed(err)) return;
}

}  // namespace auxfiles
