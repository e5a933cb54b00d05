/*
 * Fills entries of the shared RunFileServices object with lambdas that forward to the Header Array
 * library, adding the arguments the short forms leave out. Callers reach that library through
 * these entries, so they must be installed before a run file service is called. Entries not
 * assigned here keep what they held.
 */
#include "command/runfilehooks.hpp"

#include <array>

#include "command/runfiles.hpp"
#include "harray/creation.hpp"
#include "harray/headerlist.hpp"
#include "harray/headersearch.hpp"
#include "harray/recordgroups.hpp"
#include "harray/release.hpp"
#include "harray/transfer.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"

namespace command {

void installRunFileServices()
{
    RunFileServices& sv = runFileServices();
    sv.wrcref = [](int unit, std::string_view creationText, std::string_view form, ErrMsg& err) {
        harray::wrcref(unit, creationText, form, err);
    };
    sv.clnwhf = [](int unit, std::string_view status, ErrMsg& err) { harray::clnwhf(unit, status, err); };
    // Writes strings 1 to n, that is the whole span, and gives the same length for the elements
    // and for the stored width.
    sv.putcv = [](int unit, std::string_view header, std::span<const std::string> strings, std::int32_t length,
                  std::string_view longName, ErrMsg& err) {
        const auto n = static_cast<std::int32_t>(strings.size());
        harray::putcv(unit, header, strings, length, 1, n, length, longName, err);
    };
    sv.putcsha = [](std::string_view text, int unit, std::string_view header, std::string_view longName,
                    std::int32_t pieceLength, ErrMsg& err) {
        harray::putcsha(text, unit, header, longName, pieceLength, err);
    };
    sv.putiv1 = [](int unit, std::string_view header, std::int32_t value, std::string_view longName, ErrMsg& err) {
        // putiv takes an array, so the single value is wrapped in one that lives until the call
        // returns.
        const std::array<std::int32_t, 1> one{value};
        harray::putiv(unit, header, one, 1, 1, 1, longName, err);
    };
    sv.zvwpri = [](int unit, ErrMsg& err) { harray::zvwpri(unit, err); };
    // The write type is compared without regard to case or outer blanks. The tag value for the
    // binary search is read from zvbas1 at each call, so a later change of it takes effect.
    sv.psfils = [](int unit, std::string_view header, std::string_view writeType, std::int32_t& found, ErrMsg& err) {
        // A Header Array file is searched by header; a plain binary file by
        // the tag records of its labelled groups.
        if (services::equalTrimmedNoCase(writeType, "ha"))
            harray::ps4bfs(unit, header, found, err);
        else
            harray::psfils(unit, header, services::zvbas1().tfilpb, found, err);
    };
    sv.zvtrhd = [](std::string_view header, int fromUnit, int toUnit, ErrMsg& err) {
        harray::zvtrhd(header, fromUnit, toUnit, err);
    };
    // The caller sizes strings beforehand: its size is the number of elements asked for.
    sv.getcvc = [](int unit, std::string_view header, std::span<std::string> strings, std::int32_t length,
                   std::string& longName, ErrMsg& err) {
        const auto n = static_cast<std::int32_t>(strings.size());
        harray::getcvc(unit, header, strings, length, 1, n, length, longName, err);
    };
}

}  // namespace command
