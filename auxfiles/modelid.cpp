/*
 * Writes, reads and shows a model's identity (name, version number and identifier), and writes and
 * reads the list of its variables with their component counts. Each reader mirrors its writer in
 * both file forms, so a change of layout must be made on both sides. In the labelled form the
 * parts follow one another under a single header; in the Header Array form they are strings or
 * separate headers. The readers can ask the file for its form through writeTypeOf when the caller
 * does not know it.
 */
#include "auxfiles/modelid.hpp"
#include "auxfiles/labelrecords.hpp"

#include <algorithm>
#include <vector>

#include "harray/core/records.hpp"
#include "harray/recordgroups.hpp"
#include "harray/recordread.hpp"
#include "harray/splitarrays.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace auxfiles {

using services::RoutineTrace;

namespace {

// Length of a variable name on the file. Writer and reader share it, and rdvars refuses a Header
// Array file whose names have another length.
constexpr std::size_t kNameLength = 15;

// The write type given, or the file's.
[[nodiscard]] bool writeTypeOf(int unit, bool known, std::string_view given, std::string& type, RoutineTrace trace, ErrMsg& err)
{
    type = services::padded(given, 2);
    // The given type is taken without looking at the file; otherwise zvflwt replaces it with the
    // type it finds.
    if (known) return true;
    harray::zvflwt("rd", unit, type, err);
    return !trace.failed(err);
}

}  // namespace

void wmodel(int unit, std::string_view writeType, std::string_view model, std::int32_t version,
            std::string_view identifier, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WMODEL"};
    if (writeType == "ha") {
        // The version travels as text, because all three items form one array of 60-character
        // strings. rmodel turns it back into a number.
        std::string versionText(60, ' ');
        std::int32_t used = 0;
        services::zvaitc(version, versionText, used, err);
        if (kTrace.failed(err)) return;
        const std::vector<std::string> strings{services::padded(model, 60), versionText, services::padded(identifier, 60)};
        harray::putcv(unit, "MODL", strings, 60, 1, 3, 60, "Model name, version number and model identifier", err);
        if (kTrace.failed(err)) return;
    } else if (writeType == "4b") {
        harray::detail::RecOut data;   // name, version and identifier at the caller's lengths
        // Here the version is a binary integer. The two texts have no stored length, so a reader
        // must ask for the same lengths that were written.
        data.text("    ", 4).text(model).i32(version).text(identifier);
        writeHeaderRecord(unit, "MODL", err);
        if (!err.isError() && !harray::detail::writeRec(unit, data, err)) return kTrace.trace();
        if (kTrace.failed(err)) return;
    }
}

void rmodel(int unit, bool writeTypeKnown, std::string_view writeType, std::string& model, std::int32_t& version,
            std::string& identifier, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RMODEL"};
    std::string type;
    if (!writeTypeOf(unit, writeTypeKnown, writeType, type, kTrace, err)) return;
    if (type == "4b") {
        harray::InRecord rec;
        if (!harray::readRecordAfter(unit, "MODL", rec, kTrace, err)) return;
        // The first four characters of the record are its label, kept in the shared zvbas1 block.
        services::zvbas1().tfilpb = rec.text(4);
        // The current sizes of model and identifier say how many characters to take, so the caller
        // must size both strings before the call. An empty string would read nothing.
        std::string name = rec.text(model.size());
        const std::int32_t v = rec.i32();
        std::string id = rec.text(identifier.size());
        // The fields go into local variables first, so a record that is too short leaves the
        // caller's values as they were.
        if (harray::reportShort(unit, rec, kTrace, err)) return;
        model = name;
        version = v;
        identifier = id;
    } else if (type == "ha") {
        std::vector<std::string> strings(3, std::string(60, ' '));
        std::string longName = services::blanks(70);
        harray::getcvc(unit, "MODL", strings, 60, 1, 3, 60, longName, err);
        if (kTrace.failed(err)) return;
        int ok = 0;
        std::int32_t v = 0;
        services::zvctai(services::trimmedView(strings[1]), ok, v, err);
        if (kTrace.failed(err)) return;
        // The text at the version's place was not a number, so there is no version to return.
        if (ok == 0) return kTrace.internal("E-Problem getting model version number", err);
        // Fitted to the caller's lengths, as in the labelled form, so both forms return strings of
        // the same size.
        model = services::padded(strings[0], model.size());
        identifier = services::padded(strings[2], identifier.size());
        version = v;
    }
}

void tmodel(int unit, std::string_view model, std::int32_t version, std::string_view identifier, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TMODEL"};
    services::tstlei(0, unit, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    // Each format takes one value: the name, the version and the identifier. The texts go in as
    // arguments, so a "%" or "\" in a name is not read as a format code. The remaining arguments
    // are fillers.
    services::zvtog("u", unit, R"(\n THE UNDERLYING MODEL IS '%t'.)", R"(\n  VERSION NUMBER IS %i)",
                    R"(\n   IDENTIFIER IS \b'%t')", services::trimmedView(model), services::trimmedView(identifier),
                    "", version, 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return;
}

void wrvars(int unit, std::string_view writeType, char which, std::span<const std::string> names,
            std::int32_t nvar, std::span<const std::int32_t> components, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WRVARS"};
    if (writeType == "4b") {
        const std::int32_t mmrli = services::zvbnf1("mmrli", err);
        const std::int32_t mmrlch = services::zvbnf1("mmrlch", err);
        if (kTrace.failed(err)) return;
        writeHeaderRecord(unit, "VARS", err);
        if (kTrace.failed(err)) return;
        // Names first, then counts, under the one header VARS; rdvars reads them in this order.
        harray::wr1c1b(unit, names, static_cast<std::int32_t>(kNameLength), 1, nvar, mmrlch, "    ", err);
        if (!err.isError()) harray::wr1i1b(unit, components, 1, nvar, mmrli, "    ", err);
        if (kTrace.failed(err)) return;
        return;
    }
    if (writeType != "ha") return kTrace.unexpected("WriteType:", writeType, err);
    std::string suffix;
    // The letter changes just the description, not the data. "?" leaves the suffix blank, and an
    // unlisted letter is an error before anything is written.
    switch (which) {
    case 'c': suffix = "(condensed only)"; break;
    case 'b': suffix = "(condensed+backsolved)"; break;
    case '?': break;
    default: return kTrace.unexpected("WhichVar:", std::string(1, which), err);
    }
    // Padding the suffix to 32 gives a description of 55 characters whichever case was chosen.
    const std::string longName = "Names of the variables " + services::padded(suffix, 32);
    harray::putcv(unit, "VARS", names, static_cast<std::int32_t>(kNameLength), 1, nvar,
                  static_cast<std::int32_t>(kNameLength), longName, err);
    // The counts get a header of their own, written only if the names succeeded.
    if (!err.isError())
        harray::putiv(unit, "VNCP", components, 1, nvar, 1, "Number of components of variables at header VARS", err);
    if (kTrace.failed(err)) return;
}

void rdvars(int unit, bool writeTypeKnown, std::string_view writeType, std::string_view paramName,
            std::int32_t& largest, std::int32_t& nvar, std::span<std::string> names,
            std::span<std::int32_t> components, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RDVARS"};
    std::string type;
    if (!writeTypeOf(unit, writeTypeKnown, writeType, type, kTrace, err)) return;
    if (type == "4b") {
        // The same buffer passes from posfil through both array reads, so these three calls must
        // stay in this order.
        std::string buffer(4, ' ');
        harray::posfil(unit, "VARS", buffer, err);
        if (kTrace.failed(err)) return;
        std::int32_t counted = 0;
        harray::r1c1bd(unit, paramName, names, static_cast<std::int32_t>(kNameLength), 1, nvar, "    ", buffer, err);
        if (!err.isError()) harray::r1i1bd(unit, paramName, components, 1, counted, "    ", buffer, err);
        if (kTrace.failed(err)) return;
        // The two arrays are read with separate lengths. They must agree, or names and counts
        // could not be paired.
        services::tsteqi(nvar, counted, "E 2 110", err);
        if (kTrace.checkFailed(err)) return;
    } else if (type == "ha") {
        std::int32_t length = 0;
        std::string longName = services::blanks(70);
        harray::getcvn(unit, "VARS", names, static_cast<std::int32_t>(kNameLength), 1, nvar, length, longName, err);
        if (kTrace.failed(err)) return;
        if (length != static_cast<std::int32_t>(kNameLength)) return kTrace.internal("E-NCRead/LLVC problem", err);
        harray::getimc(unit, "VNCP", components, static_cast<std::int32_t>(components.size()), 1, nvar, 1, longName,
                       err);
        if (kTrace.failed(err)) return;
    } else {
        return kTrace.unexpected("ReadType:", type, err);
    }
    // The first count starts the search, and no variables gives 0. Counts of 3, 7 and 2 give 7.
    largest = nvar >= 1 && !components.empty() ? components[0] : 0;
    for (std::int32_t k = 1; k < nvar; ++k) largest = std::max(largest, components[static_cast<std::size_t>(k)]);
}

}  // namespace auxfiles
