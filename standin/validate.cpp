#include "standin/validate.hpp"

#include <string>

#include "services/errors.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"AXVALIDATE"};

void violation(const Manifest& m, std::string_view rule, const std::string& what, ErrMsg& err)
{
    kTrace.fail("E-" + std::string(rule) + " " + m.model + ": " + what, err);
}

}  // namespace

void validate(const Manifest& m, const Derived& d, ErrMsg& err)
{
    const auto numcs = static_cast<std::int32_t>(m.coefficients.size());
    const auto numst = static_cast<std::int32_t>(m.sets.size());

    // C2
    std::size_t total = 0;
    for (std::size_t c = 0; c < d.cnin.size(); ++c) {
        if (d.cnin[c] < 0 || d.cnin[c] > 7) return violation(m, "C2", m.coefficients[c].name + " arguments", err);
        total += static_cast<std::size_t>(d.cnin[c]);
    }
    if (total != d.cstn.size()) return violation(m, "C2", "argument counts do not add up", err);
    for (auto s : d.cstn)
        if (s == 0 || s > numst) return violation(m, "C2", "argument set " + std::to_string(s), err);

    // C7
    std::int32_t last = 0;
    for (std::size_t r = 0; r < m.statements.size(); ++r) {
        if (d.igOfRow[r] == 0) continue;
        if (d.igOfRow[r] <= last)
            return violation(m, "C7", "bcbc.tsv line " + std::to_string(m.statements[r].line), err);
        last = d.igOfRow[r];
    }

    // C8
    for (std::size_t i = 0; i < d.statements.size(); ++i) {
        const auto& e = d.statements[i];
        const std::string at = "IG " + std::to_string(i + 1);
        if ((e.igtp == "rd" || e.igtp == "wr" || e.igtp == "ds") && e.csri.size() != 1)
            return violation(m, "C8", at + " needs one coefficient", err);
        if (e.igtp == "zd" && e.csri.size() > 1) return violation(m, "C8", at + " has too many entries", err);
        for (std::size_t k = 0; k < e.csri.size(); ++k) {
            const auto c = e.csri[k];
            const bool marker = k == 0 && (c == -100 || c == -1) && e.igtp == "fm";
            if (!marker && (c < 1 || c > numcs)) return violation(m, "C8", at + " entry out of range", err);
        }
    }

    // C17
    for (std::int32_t c = 1; c <= numcs; ++c) {
        bool written = false;
        std::int32_t firstUse = 0, reads = 0, readIg = 0;
        for (std::size_t i = 0; i < d.statements.size(); ++i) {
            const auto& e = d.statements[i];
            const auto ig = static_cast<std::int32_t>(i + 1);
            if (e.igtp == "rd") {
                if (e.csri[0] == c) {
                    ++reads;
                    readIg = ig;
                }
                continue;
            }
            const bool formula = e.igtp == "fm" && e.csri[0] > 0;
            if (formula && e.csri[0] == c) written = true;
            for (std::size_t k = formula ? 1 : 0; k < e.csri.size(); ++k)
                if (e.csri[k] == c && firstUse == 0) firstUse = ig;
        }
        const auto& name = m.coefficients[static_cast<std::size_t>(c - 1)].name;
        if (written || firstUse == 0) continue;
        if (reads != 1) return violation(m, "C17", name + " read " + std::to_string(reads) + " times", err);
        if (readIg > firstUse) return violation(m, "C17", name + " read after its first use", err);
    }
}

}  // namespace standin
