/*
 * Writes the coefficient value files and, from two finished ones, their averages. pqwacv picks the
 * unit for the requested file type, tests that each array it will write can have a header, writes
 * the description part through a Description object that stops at the first failure, then one
 * array per selected coefficient, and closes the file when its last pass has come. pqwavc needs
 * the SLC and UDC files finished first: it opens both again by name and adds the arrays to the AVC
 * unit, which it then closes. Both take names, sizes and flags from the shared tables, and pass
 * errors through one ErrMsg.
 */
#include "results/coefficientfiles.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "blocks/cplog1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqslc2.hpp"
#include "blocks/pqtpsi.hpp"
#include "harray/checkedread.hpp"
#include "harray/headerlist.hpp"
#include "harray/realwrite.hpp"
#include "harray/typedio.hpp"
#include "modelaccess/writer.hpp"
#include "results/core/arraywrites.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/fsys.hpp"
#include "services/arith.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace results {

using namespace services;

namespace {

constexpr RoutineTrace kPqwacv{"PQWACV"};
constexpr std::int32_t kLayoutVersion = 6;

// Views the first n entries without copying. The count is clamped to 0 .. size, so a negative
// count gives an empty span and one that is too large is cut silently; callers that must not lose
// entries compare the count with the size first.
template <class T>
[[nodiscard]] std::span<const T> firstOf(const FArray<T>& a, std::int64_t n)
{
    return {a.data(), static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, a.size()))};
}

// The description part's writes, all on one unit; the first failure stops
// the rest.
class Description {
public:
    Description(int unit, ErrMsg& err) : unit_(unit), err_(err) {}

    // An r x 1 integer matrix of the first r entries.
    [[nodiscard]] bool ints(std::string_view header, const FArray<std::int32_t>& a, std::int32_t r, std::string_view longName)
    {
        // Tested before the view is taken, because firstOf would shorten the column without a word
        // and the file would then disagree with its own counts.
        if (r > a.size()) return tooShort(header);
        return ints(header, firstOf(a, r), longName);
    }
    [[nodiscard]] bool ints(std::string_view header, std::span<const std::int32_t> v, std::string_view longName)
    {
        return core::writeIntColumn(unit_, header, v, longName, kPqwacv, err_);
    }
    // n strings of the given length.
    [[nodiscard]] bool texts(std::string_view header, const FArray<std::string>& a, std::int32_t length, std::int32_t n,
                             std::string_view longName)
    {
        if (n > a.size()) return tooShort(header);
        // A negative count becomes an empty list here; without the max, the cast to size_t would
        // turn it into a huge length.
        return texts(header, std::span<const std::string>(a.data(), static_cast<std::size_t>(std::max(0, n))), length,
                     longName);
    }
    [[nodiscard]] bool texts(std::string_view header, std::span<const std::string> v, std::int32_t length,
                             std::string_view longName)
    {
        return core::writeTexts(unit_, header, v, length, longName, kPqwacv, err_);
    }
    // n one-character letters.
    [[nodiscard]] bool letters(std::string_view header, const FArray<char>& a, std::int32_t n, std::string_view longName)
    {
        if (n > a.size()) return tooShort(header);
        // The header writer takes strings, so each letter is widened to a string of length one.
        // The strings are made with that one blank in place, which is what lets the loop below
        // assign to index 0.
        std::vector<std::string> v;
        if (!tryAllocate(v, std::max(0, n), std::string(1, ' '))) {
            kPqwacv.noMemory(err_);
            return false;
        }
        for (std::int32_t i = 1; i <= n; ++i) v[static_cast<std::size_t>(i - 1)][0] = a(i);
        return texts(header, v, 1, longName);
    }

private:
    // Reports a table shorter than the count that goes with it and returns false, so that callers
    // can return its result directly and end the chain of writes.
    [[nodiscard]] bool tooShort(std::string_view header)
    {
        kPqwacv.internal("E-Table shorter than its count for header " + std::string(header), err_);
        return false;
    }

    int unit_;
    ErrMsg& err_;
};

// Set and subset headers, "SZUB" to "SSPS".
[[nodiscard]] bool writeSetHeaders(Description& d)
{
    const tables::Hsinc5& t = tables::hsinc5();
    const std::int32_t nst = t.numst;
    const std::int32_t nss = t.numss;
    // Length of the element name table to write: the highest position that a set with status 'k'
    // reaches. A set that starts at position 5 with 3 elements ends at 5 + 3 - 1 = 7, so at least
    // 7 names are written. With no such set the count stays 0.
    std::int32_t elements = 0;
    for (std::int32_t s = 1; s <= nst; ++s)
        if (t.stelst(s) == 'k') elements = std::max(elements, t.elad(s) + t.ssz(s) - 1);
    const std::int32_t mappings = blocks::pqtpsi().nssmp;
    if (!d.ints("SZUB", t.szub, nst, "SZUB") || !d.ints("SSZ ", t.ssz, nst, "SSZ - set sizes") ||
        !d.ints("SIST", t.stist, nst, "STIST - intertemporal set start positions") ||
        !d.texts("STNM", t.stnm, 12, nst, "STNM - set names") ||
        !d.letters("STTP", t.sttp, nst, "STTP - set types: i (intertemporal) or n (non-intertemporal)") ||
        !d.texts("STIM", t.stistm, 6, nst, "STISTM - intertemporal set element stems") ||
        !d.letters("ELST", t.stelst, nst, "STELST") || !d.texts("STLB", t.stlb, 80, nst, "STLB") ||
        !d.ints("ELAD", t.elad, nst, "ELAD") || !d.texts("STEL", tables::hsinc3().stel, 12, elements, "STEL") ||
        !d.ints("SSMP", tables::hsinc6().ssmp, mappings, "SSMAP") || !d.ints("SSIO", t.ssios, nss, "SSIOS") ||
        !d.ints("SSMS", t.ssmpst, nss + 1, "SSMPST") || !d.ints("SSLS", t.ssltsn, nss, "SSLTSN") ||
        !d.ints("SSBS", t.ssbgsn, nss, "SSBGSN") || !d.letters("STPS", t.stpostsim, nst, "STPOSTSIM") ||
        !d.letters("SSPS", t.sspostsim, nss, "SSPOSTSIM"))
        return false;
    return true;
}

// Read, statement and coefficient headers, "RDTX" to "CSCL", for the first
// `last` coefficients.
[[nodiscard]] bool writeCoefficientTables(Description& d, std::int32_t last)
{
    const tables::Hsinc1& m = tables::hsinc1();
    // The argument sets of the coefficients stand end to end in CSSTN, so the part that belongs to
    // the first `last` coefficients is as long as their argument counts together: counts of 2, 0
    // and 1 give 3 entries.
    std::int64_t arguments = 0;
    for (std::int32_t c = 1; c <= last; ++c) arguments += m.csnind(c);
    const std::int32_t lcnh[1] = {last};
    // CSCL is the one coefficient header written for NUMCS entries instead of `last`. pqrwcv reads
    // it back with NUMCS as its count, so the two must change together.
    return d.letters("RDTX", m.rdtxor, m.numrd, "RDTXOR") && d.texts("RDLN", m.rdlnm, 70, m.numrd, "RDLNM") &&
           d.ints("LCNH", lcnh, "Last coefficient number which may be here") &&
           d.texts("CSNM", m.csnam, 12, last, "CSNAM") && d.ints("CSNI", m.csnind, last, "CSNIND") &&
           d.ints("CSSN", m.csstn, static_cast<std::int32_t>(arguments), "CSSTN") &&
           d.texts("CSLB", m.cslb, 80, last, "CSLB") && d.letters("CSTP", m.cstp, last, "CSTP") &&
           d.ints("CSMD", m.csmpdm, last, "CSMPDM") && d.ints("CSMC", m.csmpcd, last, "CSMPCD") &&
           d.letters("CSPS", m.cspostsim, last, "CSPOSTSIM") &&
           d.letters("IGPS", tables::hsinc5().igpostsim, tables::hsinc5().numig, "IGPOSTSIM") &&
           d.letters("CSCL", m.cscalc, m.numcs, "CSCALC");
}

// Which coefficients get an array in this call.
struct Selection {
    bool skipPostsim = false;      // CSPOSTSIM 'y' left out
    bool onlyPostsim = false;      // CSPOSTSIM 'n' left out
};

// Applies the pass filter first and CSCALC last: a coefficient marked 'n' there gets no array in
// whichever pass it is. pqwacv asks this both when it tests the headers and when it writes, so the
// two loops agree on the coefficients.
[[nodiscard]] bool selected(std::int32_t c, const Selection& s)
{
    const tables::Hsinc1& m = tables::hsinc1();
    if (s.skipPostsim && m.cspostsim(c) == 'y') return false;
    if (s.onlyPostsim && m.cspostsim(c) == 'n') return false;
    return m.cscalc(c) != 'n';
}

}  // namespace

bool numberHeader(std::int32_t number, std::string& header)
{
    // The range is tested before `header` is cleared, so a refused number leaves the caller's
    // string as it was. The number 57 gives "0057".
    if (number < 1 || number > 9999) return false;
    header.clear();
    return editInt(number, IntEdit{4, 4}, header);
}

bool letteredHeader(std::int32_t number, std::string& header)
{
    if (number < 1) return false;
    // The quotient selects the letter and the remainder gives the digits: 1234 has quotient 1,
    // character 86, so "V234"; 7012 has quotient 7, character 65, so "A012". The header always
    // begins with a non-digit, so it cannot equal one from numberHeader. The caller's string is
    // set only once both parts are made.
    const std::int32_t q = number / 1000;
    char letter;
    if (q <= 6)
        letter = static_cast<char>(85 + q);
    else if (q <= 23)
        letter = static_cast<char>(58 + q);
    else if (q == 24)
        letter = 'T';
    else
        return false;
    std::string digits;
    if (!editInt(number % 1000, IntEdit{3, 3}, digits)) return false;
    header = std::string(1, letter) + digits;
    return true;
}

std::string coefficientLongName(std::string_view name, std::string_view label, CoefficientNameForm form)
{
    // The name is trimmed before the markers are joined to it; otherwise its padding would stand
    // between name and label and use up the 70 characters.
    std::string part(trimmedView(name));
    if (form == CoefficientNameForm::updated) part = "[Updated] " + part;
    if (form == CoefficientNameForm::postsim) part += " [Postsim]";
    return padded(part + " " + std::string(label), 70);
}

// The checks come first, then the choice of unit, the header test, the description, the arrays and
// the closing. One file may take several calls in different passes, so the unit stays open between
// them, and only the call that finds itself the last closes it. The "udctmp" and CVL files are
// complete after a single call.
void pqwacv(const CoefficientFileCall& call, ErrMsg& err)
{
    err.clear();
    const std::string_view stssact = trimmedView(call.stssact);
    const std::string_view acttp = trimmedView(call.acttp);
    // Both mode words are checked before a unit is chosen, since the branches below compare only
    // some of the values and would let an unknown word fall through.
    if (stssact != "all" && stssact != "notstss" && stssact != "juststss" && stssact != "none")
        return kPqwacv.unexpected("STSSACT:", call.stssact, err);
    if (acttp != "slc" && acttp != "udctmp" && acttp != "udc" && acttp != "avc")
        return kPqwacv.unexpected("ACTTP: ", call.acttp, err);
    const bool slc = acttp == "slc";
    const bool udctmp = acttp == "udctmp";
    const auto& post = blocks::pqpostsim1();
    const bool pass1 = post.postsimPass1 != 0;
    const bool pass3 = post.postsimPass3 != 0;
    auto& slcBlock = blocks::pqslc1();

    // The file of this call.
    int unit = 0;
    bool cvl = false;
    if (slc) {
        // In this case no SLC or CVL file is written, and the call ends without an error. The same
        // holds further down when no CVL file is wanted and the SLC file is not open.
        if (blocks::cplog1().word1 != 0) return;
        if (call.wrcvl) {
            // The CVL file stands on the SLC file's channel; it is never
            // produced with an SLC file.
            cvl = true;
            unit = slcBlock.unit;
            std::string name = blanks(512);
            int status = 0;
            if (!inquireUnitFileName(unit, name, status)) return kPqwacv.internal("E-CVL file not open", err);
            zvto1(R"(CVL (Coefficient Values) file [for DRAVELIN] is\n   %t)", name, 0, err);
        } else if (slcBlock.open != 0) {
            unit = slcBlock.unit;
        } else {
            return;
        }
    } else if (acttp == "udc") {
        unit = call.udcUnit;
    } else if (acttp == "avc") {
        unit = call.avcUnit;
    }
    if (kPqwacv.failed(err)) return;

    const tables::Hsinc1& m = tables::hsinc1();
    // The limit for the loops and tables below. An SLC or CVL file covers all NUMCS coefficients;
    // the others can stop at the model's own ones, and the min keeps that count inside the tables.
    const std::int32_t last = (slc || call.systemInitiated) ? m.numcs : std::min(call.nucs, m.numcs);
    // In pass 1 the SLC file already holds pre-simulation values under four-digit headers, so the
    // updated values need headers of their own: coefficient 1234 is stored first as "1234" and
    // then as "V234".
    const bool lettered = slc && !cvl && pass1;
    Selection selection;
    selection.skipPostsim = call.firstPass || pass1 || udctmp;
    selection.onlyPostsim = pass3;
    // In pass 1 an AVC call writes only the description, because pqwavc adds the averages to that
    // file later. A "juststss" call supplies the set headers left out earlier and has no arrays
    // either, unless it comes in pass 3 or is for the temporary file.
    const bool writesArrays =
        !(acttp == "avc" && pass1) && !(stssact == "juststss" && !pass3 && !udctmp);
    // A coefficient whose number gives no header stops the call before
    // the first header is written.
    if (writesArrays) {
        for (std::int32_t c = 1; c <= last; ++c) {
            if (!selected(c, selection)) continue;
            std::string header;
            if (lettered ? letteredHeader(c, header) : numberHeader(c, header)) continue;
            if (lettered) return kPqwacv.internal("E-Not enough headers", err);
            return kPqwacv.fail("E-Coefficient " + std::string(trimmedView(m.csnam(c))) + " is number " +
                                    std::to_string(c) + ": no header above 9999",
                                err);
        }
    }

    if (udctmp) {
        std::string name(trimmedView(call.udcName));
        // A ".udc" ending is replaced and any other name is kept whole; the comparison is case
        // sensitive. For calculation 1, "run.udc" becomes "run.uc5", and for calculation 2
        // "run.uc6", so the files of different calculations do not collide.
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".udc") == 0) name.resize(name.size() - 4);
        name += ".uc" + std::to_string(call.calculation + 4);
        zvuni2("new", unit, std::string_view("UDCTUN"), err);
        if (kPqwacv.failed(err)) return;
        int recl = 0, opened = 0;
        opseq(unit, name, "new", "unformatted", 0, recl, opened, err);
        if (err.isError() || opened == 0) {
            // The unit was taken before the open, so it has to be given back. A separate ErrMsg
            // receives the outcome of that, which keeps it from overwriting the error of the open
            // itself.
            ErrMsg ignored;
            zvunit("end", unit, ignored);
            return kPqwacv.fail("E-Could not open temporary UDC file", err);
        }
    }

    if (call.echo) {
        if (udctmp)
            zvto(R"(\n (Writing Coefficient values to temporary UDC file.)\n)", err);
        else if (cvl)
            zvto(R"(\n (Writing the Coefficient Values (CVL) file.))", err);
        else if (slc)
            zvto(stssact == "juststss" ? R"(\n (Completing the Solution Coefficients (SLC) file.))"
                                       : R"(\n (Writing the Solution Coefficients (SLC) file.))",
                 err);
        else if (acttp == "udc")
            zvto1(R"(\n (Writing post-simulation values of all %t.)\n)", "Coefficients to UDC file", 0, err);
        if (kPqwacv.failed(err)) return;
    }

    {
        // The inner block limits the life of echoOff to the header writes; the closing steps below
        // run after it has ended.
        HeaderEchoOff echoOff(err);
        if (kPqwacv.failed(err)) return;
        Description d(unit, err);
        // What each mode writes: "all" gives version, sets and coefficient tables; "notstss" gives
        // version and coefficient tables; "juststss" gives the set headers alone; "none" gives
        // nothing. "notstss" followed later by "juststss" therefore yields the same headers as
        // "all", in another order. The temporary UDC file has no description in any mode.
        const bool description = !udctmp && stssact != "none";
        bool tables = description;
        if (description) {
            const std::int32_t version[1] = {kLayoutVersion};
            if (stssact != "juststss" && !d.ints("VRNO", version, "SLC version number")) return;
            if (stssact != "notstss" && !writeSetHeaders(d)) return;
            if (stssact == "juststss") tables = false;
        }
        if (tables && !writeCoefficientTables(d, last)) return;
        if (writesArrays) {
            for (std::int32_t c = 1; c <= last; ++c) {
                if (!selected(c, selection)) continue;
                // A selected coefficient is expected to have CSOW equal to 0. Anything else
                // contradicts CSCALC and ends the call, which leaves the file incomplete.
                if (m.csow(c) != 0) return kPqwacv.internal("E-CSCALC,CSOW mismatch", err);
                std::string header;
                if (!(lettered ? letteredHeader(c, header) : numberHeader(c, header)))
                    return kPqwacv.internal("E-Not enough headers", err);
                // Updated values take precedence over the postsim form. The two do not compete in
                // practice, because in pass 1 the selection has already dropped the coefficients
                // marked 'y'.
                const CoefficientNameForm form = lettered ? CoefficientNameForm::updated
                                                 : m.cspostsim(c) == 'y' ? CoefficientNameForm::postsim
                                                                         : CoefficientNameForm::plain;
                // Integers with at most two arguments are stored as an integer matrix, those with
                // three or more as reals. pqwavc and pqrwcv use the same limit of 2 to choose how
                // to read an array, so a change here must be made there too.
                const std::int32_t asReal = (m.cstp(c) != 'i' || m.csnind(c) > 2) ? 1 : 0;
                modelaccess::pqwcvv(call.caller, "cs", c, "har", unit, header,
                                    coefficientLongName(m.csnam(c), m.cslb(c), form), 0, asReal, err);
                if (kPqwacv.failed(err)) return;
            }
        }
    }
    if (kPqwacv.failed(err)) return;

    // Finishing.
    if (udctmp || cvl) {
        if (cvl) {
            zvfnrp("cvl file", unit, err);
            if (kPqwacv.failed(err)) return;
        }
        // Nothing reads the temporary UDC file back: it is a debugging
        // aid, kept only with the other work files (debug switch 124).
        const bool keep = cvl || services::pqdebg()(services::switches::kDebugKeepWorkFiles) != 0;
        harray::clnwhf(unit, keep ? "keep" : "delete", err);
        if (kPqwacv.failed(err)) return;
        zvunit("end", unit, err);
        if (kPqwacv.failed(err)) return;
        if (cvl) {
            // The CVL file used the SLC file's channel. Once that unit is released, the shared
            // block must stop naming it, or later code would take the channel for an open SLC
            // file.
            slcBlock.open = 0;
            slcBlock.unit = 0;
        }
        return;
    }
    // Pass 3 is the last when the run makes it; otherwise pass 1 is. Closing in pass 1 with a pass
    // 3 still to come would leave that pass no open file to add to.
    const bool finishing = pass3 || (pass1 && !call.dopostsimpass3);
    // With complementarities (numcp above 0) the SLC file is neither closed nor marked complete
    // here, whatever the pass.
    if (slc && call.numcp == 0) {
        // With no post-simulation pass 1 to follow, the first pass has already written what the
        // file will hold, so it counts as complete although it stays open.
        if (call.firstPass && !call.dopostsimpass1) slcBlock.complete = 1;
        if (finishing) {
            if (blocks::pqslc2().noSlcWanted == 0) {
                zvfnrp("SLC file", unit, err);
                if (kPqwacv.failed(err)) return;
                harray::clnwhf(unit, "keep", err);
                if (kPqwacv.failed(err)) return;
                slcBlock.complete = 1;
            } else {
                // A file that is not wanted is removed at the same point where it would have been
                // finished, and it is not marked complete.
                zvto("Closing and deleting new SLC file", err);
                if (kPqwacv.failed(err)) return;
                clseq(unit, "delete", err);
                if (kPqwacv.failed(err)) return;
            }
            slcBlock.open = 0;
        }
    } else if (acttp == "udc" && finishing) {
        zvfnrp("UDC file", unit, err);
        if (kPqwacv.failed(err)) return;
        harray::clnwhf(unit, "keep", err);
        if (kPqwacv.failed(err)) return;
    }
}

namespace {

constexpr RoutineTrace kPqwavc{"PQWAVC"};

// Opens an existing file on a new unit; false (unit released) when it does
// not open.
[[nodiscard]] bool reopen(std::string_view description, std::string_view name, std::string_view failure, int& unit,
                          ErrMsg& err)
{
    // On failure the unit has been given back before the return, so the caller has only the units
    // of its earlier successful calls to release.
    unit = 0;
    zvuni2("new", unit, description, err);
    if (kPqwavc.failed(err)) return false;
    int recl = 0, opened = 0;
    opseq(unit, trimmedView(name), "old", "unformatted", 0, recl, opened, err);
    if (err.isError() || opened == 0) {
        ErrMsg ignored;
        zvunit("end", unit, ignored);
        kPqwavc.fail(failure, err);
        return false;
    }
    return true;
}

void release(int& unit)
{
    // Zero means no unit is held, and the unit is set back to zero at the end, so a second call
    // does nothing. Errors of the close go to a local ErrMsg, so one already held by the caller
    // survives the cleanup.
    if (unit == 0) return;
    ErrMsg ignored;
    clseq(unit, "keep", ignored);
    zvunit("end", unit, ignored);
    unit = 0;
}

// The argument sets' sizes of a coefficient (1 beyond its arguments) and
// its labelling for the AVC file's arrays.
struct ArgumentSets {
    harray::Sizes7 sizes = harray::kOnes7;
    std::array<std::string, 7> names;
    std::array<std::string, 7> status;
    harray::Sizes7 elements{};
    harray::Sizes7 positions{};
};

[[nodiscard]] ArgumentSets argumentSets(std::int32_t c)
{
    const tables::Hsinc1& m = tables::hsinc1();
    const tables::Hsinc5& t = tables::hsinc5();
    ArgumentSets a;
    // All seven places get a blank name and status and keep size 1, so those beyond the
    // coefficient's arguments are neutral both in the count of values and in the labelling.
    for (std::size_t k = 0; k < 7; ++k) {
        a.names[k] = blanks(12);
        a.status[k] = " ";
    }
    for (std::int32_t k = 0; k < std::min(m.csnind(c), 7); ++k) {
        // CSSTNP gives the 1-based place of the first argument in CSSTN. With a start of 5, the
        // third argument (k = 2) is looked up at place 7.
        const std::int32_t s = m.csstn(m.csstnp(c) + k);
        const auto i = static_cast<std::size_t>(k);
        a.sizes[i] = t.ssz(s);
        a.names[i] = t.stnm(s);
        a.status[i] = std::string(1, t.stelst(s));
        a.positions[i] = t.elad(s);
    }
    return a;
}

[[nodiscard]] std::int64_t valueCount(const harray::Sizes7& s)
{
    // Starts at 1, so a coefficient without arguments counts as one value. A single empty set
    // makes the count 0, and a negative size is taken as 0 so that two of them cannot multiply to
    // a positive count.
    std::int64_t n = 1;
    for (std::int32_t d : s) n *= std::max(d, 0);
    return n;
}

}  // namespace

// Goes through the coefficients in number order, reads the old value from the SLC file and, for a
// real one, the new value from the UDC file, and writes the result under the same header. Only
// what both files hold under plain four-digit headers is used, so the lettered arrays of the SLC
// file play no part.
void pqwavc(std::string_view udcName, int avcUnit, std::string_view slcName, std::int32_t nucs, ErrMsg& err)
{
    err.clear();
    zvaprw("before calling subroutine PQWAVC", " ", err);
    if (kPqwavc.failed(err)) return;
    const tables::Hsinc1& m = tables::hsinc1();
    const std::int32_t last = std::min(nucs, m.numcs);
    // Leaves out what has no pre-simulation value to average: coefficients marked postsim, those
    // not calculated, and those with CSOW other than 0. The header test and the main loop share
    // this test.
    const auto written = [&](std::int32_t c) {
        return m.csow(c) == 0 && m.cspostsim(c) != 'y' && m.cscalc(c) != 'n';
    };
    // A coefficient that no four-digit header can name stops the file
    // before its first array.
    for (std::int32_t c = 1; c <= last; ++c) {
        std::string header;
        if (written(c) && !numberHeader(c, header))
            return kPqwavc.fail("E-Coefficient " + std::string(trimmedView(m.csnam(c))) + " is number " +
                                    std::to_string(c) + ": no header above 9999",
                                err);
    }
    HeaderEchoOff echoOff(err);
    if (kPqwavc.failed(err)) return;
    zvto1(R"(\n (Writing Average values of all %t.)\n)", "Coefficients to AVC file", 0, err);
    if (kPqwavc.failed(err)) return;
    int slc = 0, udc = 0;
    if (!reopen("TMPUN1", slcName, "E-Unable to reopen SLC file", slc, err)) return;
    // The SLC file is already open at this point, so it has to be released when the UDC file fails
    // to open.
    if (!reopen("TMPUN2", udcName, "E-Unable to reopen UDC file", udc, err)) return release(slc);

    const tables::Hsinc3& names = tables::hsinc3();
    std::vector<float> before, after;
    std::vector<std::int32_t> integers;
    bool arithmetic = false;
    for (std::int32_t c = 1; c <= last && !err.isError(); ++c) {
        if (!written(c)) continue;
        std::string header;
        (void)numberHeader(c, header);   // checked above
        const ArgumentSets a = argumentSets(c);
        const std::int64_t n = valueCount(a.sizes);
        const std::string longName = padded(std::string(m.csnam(c)) + "  (Average values)", 70);
        std::string found = blanks(70);
        const char type = m.cstp(c);
        // An integer coefficient of at most two arguments is an integer
        // matrix on the SLC file; one of more arguments stands there as
        // reals and is copied the same way, never averaged.
        if (type == 'i' && m.csnind(c) <= 2) {
            // At least one entry is allocated even when a set is empty and n is 0, so the reads
            // below get a buffer with storage behind it.
            if (!tryAllocate(integers, std::max<std::int64_t>(1, n), 0)) {
                kPqwavc.noMemory(err);
                break;
            }
            harray::getisc(slc, header, integers, a.sizes[0], a.sizes[1], 1, 1, a.sizes[0], a.sizes[1], found, err);
            if (!err.isError())
                harray::putim(avcUnit, header, integers, a.sizes[0], a.sizes[1], a.sizes[0], a.sizes[1], longName, err);
            // An error here does not need a break: continue goes back to the loop condition, which
            // stops on it, and the two input files are then released below.
            if (err.isError()) kPqwavc.trace();
            continue;
        }
        if (type != 'r' && type != 'i') {
            kPqwavc.unexpected("CSTP: ", std::string(1, type), err);
            break;
        }
        if (!tryAllocate(before, std::max<std::int64_t>(1, n), 0.0f) ||
            !tryAllocate(after, std::max<std::int64_t>(1, n), 0.0f)) {
            kPqwavc.noMemory(err);
            break;
        }
        harray::Sizes7 sizes = harray::kOnes7;
        harray::gtrvad(slc, header, before, "SLC", 1, sizes, 7, found, 0, err);
        if (kPqwavc.failed(err)) break;
        // The sizes on the file are compared in all seven places with the present set sizes. A
        // mismatch would pair values of different elements, so it ends the loop. The UDC array
        // gets the same test.
        if (sizes != a.sizes) {
            kPqwavc.fail("E-RDSZ() and N() differ", err);
            break;
        }
        // Integers stored as reals skip this block, so `before` goes to the AVC file just as it
        // was read.
        if (type == 'r') {
            harray::gtrvad(udc, header, after, "UDC", 1, sizes, 7, found, 0, err);
            if (kPqwavc.failed(err)) break;
            if (sizes != a.sizes) {
                kPqwavc.fail("E-RDSZ() and N() differ", err);
                break;
            }
            for (std::int64_t i = 0; i < n; ++i) {
                const auto k = static_cast<std::size_t>(i);
                // Values of 1 and 3 give 2. The sum is formed in double, so two large floats do
                // not overflow: 3e38 and 3e38 add up to more than a float can hold, but their half
                // fits again.
                before[k] = static_cast<float>(0.5 * (static_cast<double>(before[k]) + static_cast<double>(after[k])));
            }
        }
        harray::Labelling lab;
        lab.labelling = true;
        lab.argCountIsDims = true;
        lab.acdim = m.csnind(c);
        lab.coefName = m.csnam(c);
        lab.setInfo = true;
        lab.stname = a.names;
        lab.stelst = a.status;
        lab.eltNumbers = a.elements;
        lab.elad = a.positions;
        lab.mmel = static_cast<std::int32_t>(std::max<std::int64_t>(1, names.stel.size()));
        lab.stel = std::span<const std::string>(names.stel.data(), static_cast<std::size_t>(names.stel.size()));
        // The declared dimensions must be at least 1, while the sizes in use may be 0. An empty
        // set is therefore passed as dimension 1 with size 0.
        harray::Sizes7 dims = a.sizes;
        for (std::int32_t& d : dims) d = std::max(d, 1);
        harray::put7re(avcUnit, header, harray::RealBlock{before, dims, harray::kOnes7, a.sizes}, lab, longName, false,
                       err);
        if (kPqwavc.failed(err)) break;
        int problem = 0;
        zvapw2(" The problem occurred while extrapolating",
               "\\n  to find updated values of coefficient \"" + std::string(trimmedView(m.csnam(c))) + "\".", 0,
               problem, err);
        if (kPqwavc.failed(err)) break;
        // An arithmetic problem is only noted here and the loop goes on, so the remaining
        // coefficients are still checked and written. The error is raised after the file has been
        // closed.
        if (problem != 0) arithmetic = true;
    }
    // Each break in the loop leads here, so both input files are closed and their units returned
    // before the error is looked at.
    release(slc);
    release(udc);
    if (err.isError()) return;
    zvfnrp("AVC file", avcUnit, err);
    if (kPqwavc.failed(err)) return;
    harray::clnwhf(avcUnit, "keep", err);
    if (kPqwavc.failed(err)) return;
    // Comes after the close on purpose: the AVC file is finished and kept, and only then does the
    // routine report failure.
    if (arithmetic) return kPqwavc.fail("E-Arithmetic problem encountered during routine PQWAVC", err);
    zvaprw("while updating coefficients in subroutine PQWAVC", " ", err);
    if (kPqwavc.failed(err)) return;
}

}  // namespace results

