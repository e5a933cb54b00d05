/*
 * Chooses the base names of the two Auxiliary files, opens the Statement file and then the Table
 * file, and may print when the Table file was created. The channels are reserved and recorded in
 * pqun1 before any name is known, and each open flag in pqlg1 is set only after its own file has
 * opened. Most ways of naming the files lead to one common opening step. The exception is the
 * interpreter's prompt, which has to open the Statement file to learn the name and so opens both
 * itself. Errors return at once, leaving in place the flags set so far.
 */
#include "auxfiles/auxopen.hpp"

#include <vector>

#include "blocks/mslave.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqun1.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfroot.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/units.hpp"

namespace auxfiles {

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQOAXF"};

// Opens one file under base + suffix as an essential old binary file.
[[nodiscard]] bool openOne(int unit, const std::string& base, const std::string& suffix, int& opened, ErrMsg& err)
{
    int reclUsed = 0;
    std::string full = services::blanks(512);
    int fullLength = 0;
    // A true result means only that no error was raised. Whether the file is open is told by
    // opened, which the callers test separately to give their own message.
    services::opsfl(unit, 1, services::trimmedView(base), "old", "unformatted", 1, suffix, 0, "", 0, reclUsed, full,
                    fullLength, 1, opened, err);
    return !kTrace.failed(err);
}

// "\n <title>\n%t" with an underline of one dash per character of the title.
[[nodiscard]] bool heading(std::string_view title, ErrMsg& err)
{
    // The title becomes part of the format itself, so it must hold no percent sign or backslash.
    // The underline fills the %t, and its leading blank lines it up with the title: "Auxiliary
    // Statement File" gets 24 dashes.
    const std::string fmt = R"(\n )" + std::string(title) + R"(\n%t)";
    const std::string underline = " " + std::string(title.size(), '-');
    return kTrace.print1(fmt, underline, 0, err);
}

}  // namespace

void pqoaxf(std::string_view caller, std::string& statementName, std::string& tableName, ErrMsg& err)
{
    // A caller that is neither "pq" nor "hs" gets the interpreter's suffixes, but no headings and
    // no creation text.
    const bool pq = caller == "pq";
    const bool hs = caller == "hs";
    auto& units = blocks::pqun1();
    auto& flags = blocks::pqlg1();
    int statementUnit = 0;
    int tableUnit = 0;
    services::zvuni2("new", statementUnit, std::string_view("AXSUN "), err);
    if (kTrace.failed(err)) return;
    services::zvuni2("new", tableUnit, std::string_view("AXTUN "), err);
    if (kTrace.failed(err)) return;
    units(blocks::un1::kAuxStatement) = statementUnit;
    units(blocks::un1::kAuxTable) = tableUnit;
    // zvsuf fills a 20-character buffer and gives the used length. The suffixes are cut to that
    // length below, since trailing blanks would otherwise become part of the file names.
    std::string statementSuffix = services::blanks(20);
    std::string tableSuffix = services::blanks(20);
    int statementSuffixLength = 0;
    int tableSuffixLength = 0;
    services::zvsuf(pq ? "axs" : "hss", statementSuffix, statementSuffixLength, err);
    if (!err.isError()) services::zvsuf(pq ? "axt" : "hst", tableSuffix, tableSuffixLength, err);
    if (kTrace.failed(err)) return;
    const std::string sSuffix = statementSuffix.substr(0, static_cast<std::size_t>(statementSuffixLength));
    const std::string tSuffix = tableSuffix.substr(0, static_cast<std::size_t>(tableSuffixLength));
    // Padding to 7 characters is what makes the comparison with "unix" and its three blanks below
    // work.
    const std::string system = services::padded(services::zvwopsys(), 7);
    // Set to 0 until the Statement file is open. Both opening paths set it to 1 straight after
    // that file's flag.
    services::zvseci(0);

    const auto& slave = blocks::mslave();
    const auto& bas = services::zvbas1();
    bool prompted = false;
    int commandFile = 0;
    services::zvcmdf(commandFile, err);
    if (kTrace.failed(err)) return;
    // The order of the branches is the order of precedence: a later source is not consulted once
    // an earlier one applies. A "pq" program that matches none of them keeps the names passed in.
    if (slave.isslave != 0) {
        services::assign(statementName, services::trimmedView(slave.thisslavexsfile));
        services::assign(tableName, services::trimmedView(slave.thisslavextfile));
    } else if (pq && bas.programfullpathnameknown) {
        // The files lie beside the real binary, whose whole path is the base name.
        const std::string_view path = services::trimmedView(bas.programfullpathname);
        if (system == "unix   ") {
            services::assign(statementName, path);
            services::assign(tableName, path);
        } else {
            return kTrace.unexpected("operating system: ", system, err);
        }
    } else if (commandFile != 0) {
        int found = 0;
        std::string word = services::blanks(512);
        std::int32_t iv = 0;
        float rv = 0.0f;
        command::cmpsc("auxiliary files", "c", 4, found, word, iv, rv, err);
        if (kTrace.failed(err)) return;
        if (found != 0) {
            int isCmf = 0;
            int rootLength = 0;
            std::string root = services::blanks(512);
            command::pqcmrt(isCmf, root, rootLength, err);
            // zvreps changes word in place, so the names are assigned from it only after the
            // replacement. Both files get the same base and differ by suffix alone.
            if (!err.isError()) command::zvreps("cmf", isCmf, services::trimmedView(root), word, err);
            if (kTrace.failed(err)) return;
            services::assign(statementName, services::trimmedView(word));
            // With a Command file present the interpreter does not fall back to asking: a missing
            // entry ends the run here. For "pq" a missing entry is accepted, and the passed names
            // stand.
            services::assign(tableName, services::trimmedView(word));
        } else if (hs) {
            if (!kTrace.print1(R"(\n \%\% Auxiliary file names not specified\n)", "", 0, err)) return;
            return kTrace.fail("E-Auxiliary file names not specified", err);
        }
    } else if (hs) {
        // The interpreter asks for its Statement file; the Table file has
        // the same base name.
        if (!kTrace.print1(R"(\n HESKET STATEMENT FILE\n%s)", " ---------------------", 0, err)) return;
        int opened = 0;
        int reclUsed = 0;
        std::string full = services::blanks(512);
        int fullLength = 0;
        services::opsfl(statementUnit, 0, "", "old", "unformatted", 1, sSuffix, 0, "", 0, reclUsed, full, fullLength,
                        0, opened, err);
        if (kTrace.failed(err)) return;
        if (opened == 0) return kTrace.fail("E-HESKET Statement file not opened", err);
        flags(1) = 1;
        services::zvseci(1);
        // The typed name is known only from the full name returned. It must be longer than the
        // suffix, or the subtraction below would leave no base name: "model.hss" with length 9 and
        // a suffix of 4 gives "model".
        if (fullLength <= statementSuffixLength) return kTrace.fail("E-Auxiliary file name problem", err);
        const std::string base = full.substr(0, static_cast<std::size_t>(fullLength - statementSuffixLength));
        services::assign(statementName, base);
        services::assign(tableName, base);
        if (!openOne(tableUnit, base, tSuffix, opened, err)) return;
        if (opened == 0) return kTrace.fail("E-HESKET Table file not opened", err);
        flags(2) = 1;
        // Both files are open at this point, so the common step below must not open them again on
        // the same channels.
        prompted = true;
    }

    if (!prompted) {
        int opened = 0;
        if (pq && !heading("Auxiliary Statement File", err)) return;
        if (hs && !heading("HESKET Statement File", err)) return;
        if (!openOne(statementUnit, statementName, sSuffix, opened, err)) return;
        // opened is tested here because openOne also returns true for a file that could not be
        // opened without an error being raised.
        if (opened == 0) {
            if (!kTrace.print1(R"(\n Unable to open Auxiliary Statement file.)", "", 0, err)) return;
            return kTrace.fail("E-Unable to open Auxiliary Statement file", err);
        }
        flags(1) = 1;
        services::zvseci(1);
        if (pq && !heading("Auxiliary Table File", err)) return;
        if (hs && !heading("HESKET Table File", err)) return;
        if (!openOne(tableUnit, tableName, tSuffix, opened, err)) return;
        if (opened == 0) {
            if (!kTrace.print1(R"(\n Unable to open Auxiliary Table file.)", "", 0, err)) return;
            return kTrace.fail("E-Unable to open Auxiliary Table file", err);
        }
        flags(2) = 1;
    }

    if (!pq && !hs) return;
    int echoInput = 0;
    services::zveci(echoInput, err);
    if (kTrace.failed(err) || echoInput == 0) return;
    // Echo is switched off only around the read of DTXT, so that the header does not appear in the
    // output beside the sentence printed from it. The old setting is saved first and put back at
    // the end.
    std::string echo(5, ' ');
    services::zveha(echo, err);
    if (!err.isError()) services::zvseha("off", err);
    if (kTrace.failed(err)) return;
    // getcvc fills a vector of strings, so the single creation text is held as a vector of one
    // 40-character element.
    std::vector<std::string> creation{services::blanks(40)};
    std::string longName = services::blanks(70);
    harray::getcvc(tableUnit, "DTXT", creation, 40, 1, 1, 40, longName, err);
    if (kTrace.failed(err)) return;
    if (!kTrace.print1(pq ? R"([Auxiliary Table File was created by QUENDIL %t.])"
                          : R"([HESKET Table File was created by QUENDIL %t.])",
                       creation[0], 0, err))
        return;
    services::zvseha(services::trimmedView(echo), err);
    if (kTrace.failed(err)) return;
}

}  // namespace auxfiles
