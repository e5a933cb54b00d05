#include "standin/axwrite.hpp"

#include <fstream>
#include <map>
#include <system_error>
#include <filesystem>
#include <unistd.h>

#include "blocks/identities.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "standin/validate.hpp"
#include "standin/writer.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"AXWRITE"};

std::string sourceText(const Source& s)
{
    switch (s.kind) {
    case Source::Kind::Given: return "given";
    case Source::Kind::Derived: return "derived";
    default: return "invented:" + s.rule;
    }
}

// Output files written under temporary names in one folder, renamed into
// place together by commit(); whatever is left is removed on destruction.
class PendingFiles {
public:
    explicit PendingFiles(std::string dir) : dir_(std::move(dir)) {}
    PendingFiles(const PendingFiles&) = delete;
    PendingFiles& operator=(const PendingFiles&) = delete;
    ~PendingFiles()
    {
        std::error_code ec;
        for (const auto& [temp, final] : files_) std::filesystem::remove(temp, ec);
    }

    // The temporary path of an output file, registered for commit().
    std::string add(const std::string& name)
    {
        const std::string temp = dir_ + "/." + name + ".tmp" + std::to_string(::getpid());
        files_.emplace_back(temp, dir_ + "/" + name);
        return temp;
    }

    bool commit(ErrMsg& err)
    {
        for (const auto& [temp, final] : files_) {
            std::error_code ec;
            std::filesystem::rename(temp, final, ec);
            if (ec) {
                kTrace.fail("E-Cannot rename into " + final, err);
                return false;
            }
        }
        files_.clear();
        return true;
    }

private:
    std::string dir_;
    std::vector<std::pair<std::string, std::string>> files_;
};

}  // namespace

void checkIdentity(const Manifest& m, ErrMsg& err)
{
    const auto* id = blocks::findProgramIdentity(m.program.name);
    if (id == nullptr) {
        // Toy models have no compiled program: their texts only need the widths.
        if (m.model.starts_with("toy-")) return;
        return kTrace.fail("E-Program " + m.program.name + " has no compiled identity", err);
    }
    if (services::padded(m.program.identity, 70) != id->identity ||
        services::padded(m.program.creation, 40) != id->creation ||
        (!m.program.modelFile.empty() && m.program.modelFile != id->modelFile))
        return kTrace.fail("E-program.tsv of " + m.program.name + " differs from its compiled identity", err);
}

std::string manifestReport(const Manifest& m, const Derived& d)
{
    std::string out = "Manifest report of model " + m.model + " (program " + m.program.name + ")\n\n";
    std::map<std::string, int> perKind;
    for (const auto& e : d.statements) ++perKind[e.igtp];
    out += "Statements: " + std::to_string(d.statements.size()) + "\n";
    for (const auto& [k, n] : perKind) out += "  " + k + " " + std::to_string(n) + "\n";
    std::map<std::string, int> perDriver;
    for (const auto& s : m.statements) ++perDriver[s.driver];
    out += "BCBC rows per driver:\n";
    for (const auto& [k, n] : perDriver) out += "  " + k + " " + std::to_string(n) + "\n";
    out += "Sets " + std::to_string(m.sets.size()) + ", coefficients " + std::to_string(m.coefficients.size()) +
           ", files " + std::to_string(m.files.size()) + ", reads " + std::to_string(d.reads.size()) + ", writes " +
           std::to_string(d.writes.size()) + "\n\nInventions:\n";
    auto invention = [&](const char* file, int line, const std::string& what, const Source& s) {
        if (s.kind == Source::Kind::Invented)
            out += "  " + std::string(file) + " line " + std::to_string(line) + " " + what + ": " + sourceText(s) + "\n";
    };
    for (const auto& s : m.sets) invention("sets.tsv", s.line, s.name, s.src);
    for (const auto& e : m.elements) invention("elements.tsv", e.line, e.name, e.src);
    for (const auto& c : m.coefficients) invention("coefficients.tsv", c.line, c.name, c.src);
    for (const auto& f : m.files) invention("files.tsv", f.line, f.name, f.src);
    for (const auto& s : m.statements) invention("bcbc.tsv", s.line, s.ref, s.src);
    for (const auto& x : m.data) invention("data.tsv", x.line, x.header, x.src);
    return out;
}

void axwrite(const AxwriteOptions& opt, ErrMsg& err)
{
    // The damaged pairs exist for the writer's tests; axwrite writes no pair
    // until the statement records are written too.
    if (!opt.variant.empty()) {
        if (!knownVariant(opt.variant)) return kTrace.fail("E-Unknown variant " + opt.variant, err);
        return kTrace.fail("E-No pair is written yet: --variant is not available", err);
    }
    Manifest m;
    loadManifest(opt.manifest, m, err);
    if (kTrace.failed(err)) return;
    if (m.program.name != opt.program)
        return kTrace.fail("E-Manifest is of program " + m.program.name + ", not " + opt.program, err);
    checkIdentity(m, err);
    if (kTrace.failed(err)) return;
    Derived d;
    deriveAll(m, d, err);
    if (kTrace.failed(err)) return;
    validate(m, d, err);
    if (kTrace.failed(err)) return;
    std::error_code ec;
    if (!std::filesystem::is_directory(opt.out, ec)) return kTrace.fail("E-No output folder " + opt.out, err);

    PendingFiles pending(opt.out);
    {
        const std::string path = pending.add(m.model + ".manifest-report.txt");
        std::ofstream report(path, std::ios::binary | std::ios::trunc);
        report << manifestReport(m, d);
        report.close();
        if (!report) return kTrace.fail("E-Cannot write the manifest report", err);
    }
    if (!pending.commit(err)) return kTrace.trace();
}

}  // namespace standin
