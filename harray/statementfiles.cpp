/*
 * Refuses file table entries a statement cannot use, and moves a data-file channel from one file
 * to the next. The switch closes the attached file, opens the new one and then records it in the
 * caller's pair and in the shared table of status letters. That pair tells the next switch which
 * entry to mark as closed. The switch indexes the table by lf and k without testing them, so they
 * must already lie within it.
 */
#include "harray/statementfiles.hpp"

#include "harray/headerlist.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace harray {

void pqcfn(std::int32_t lf, std::int32_t k, ErrMsg& err)
{
    static constexpr services::RoutineTrace kTrace{"PQCFN"};
    const tables::Hsinc5& t = tables::hsinc5();
    // The range tests come first because the blank-name test below indexes the table with both
    // numbers.
    if (lf < 1 || lf > t.mmnfl || !t.afnTable.allocated()) return kTrace.internal("E-ARG1 problem", err);
    if (k < 1 || k > tables::kFileVersions) return kTrace.internal("E-ARG2 problem", err);
    if (!services::isBlank(t.afn(lf, k))) return;
    services::zvto2(R"(\n [AFN(%i,%i) is blank.])", R"(\x)", "", "", lf, k, err);
    if (kTrace.failed(err)) return;
    kTrace.internal("E-AFN problem", err);
}

void pqcofl(std::string_view name, int channel, std::int32_t& attached, std::int32_t& attachedVersion,
            char attachedForm, char action, char form, std::int32_t lf, std::int32_t k, std::int32_t recl,
            ErrMsg& err)
{
    static constexpr services::RoutineTrace kTrace{"PQCOFL"};
    if (action != 'r' && action != 'w') return kTrace.internal("E-Unexpected type", err);
    if (form != 'h' && form != 't') return kTrace.internal("E-Unexpected form", err);
    tables::Hsinc5& t = tables::hsinc5();

    if (attached != 0) {
        if (action == 'w' && attachedForm == 'h')
            clnwhf(channel, "keep", err);
        else
            services::clseq(channel, "keep", err);
        // The letter of the file that was attached, at its own version:
        // the new file's letter is set once it is open.
        if (attached >= 1 && attached <= t.mmnfl && attachedVersion >= 1 && attachedVersion <= tables::kFileVersions)
            t.afs(attached, attachedVersion) = 'k';
        // Cleared before the failure test, so that after a failed close the caller's pair no
        // longer names the old file.
        attached = 0;
        attachedVersion = 0;
        if (kTrace.failed(err)) return;
    }

    const std::string_view status = action == 'r' ? "OLD" : "WRO";
    int opened = 0;
    if (form == 'h') {
        services::opflpn(channel, name, status, "HEADER", opened, err);
    } else {
        if (recl != 0) return kTrace.internal("E-Expect RECL=0", err);
        int used = 0;
        services::opsfpn(channel, name, status, "formatted", recl, used, opened, err);
        if (kTrace.failed(err)) return;
        // recl is 0 here, so any other record length reported by the open is refused.
        if (opened != 0 && used != recl) return kTrace.internal("E-ACREC differs from RECL", err);
    }
    if (kTrace.failed(err)) return;
    if (opened == 0) return kTrace.fail("E-New file not opened", err);
    // Recorded before positioning: if the move to the end of the file fails, the pair still names
    // the file that is open.
    attached = lf;
    attachedVersion = k;
    t.afs(lf, k) = action;

    if (action == 'w') {
        int positioned = 0;
        services::endseq(channel, form == 'h' ? "header" : "formatted", positioned, err);
        if (kTrace.failed(err)) return;
        if (positioned == 0) kTrace.fail("E-Could not go to end of file", err);
    }
}

}  // namespace harray
