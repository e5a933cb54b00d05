// Fuzz target: the extra statements of a Command file compiled at start-up
// against a small model.  The input is the Command file.  After both passes
// of the reader the extra statements are counted, the run tables are
// allocated from those counts with no reserve (so that a table outgrowing
// its count shows), and the compiler runs.  Whatever the input, the
// compilation must end compiled or with the counted errors: an internal
// error (the run's internal-error mark, never the banner's text, which the
// input may hold) is a failure of the target.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/pqtpei.hpp"
#include "command/cmfreader.hpp"
#include "command/scans.hpp"
#include "fuzz/fuzz_run.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "sets/install.hpp"
#include "statements/compiler.hpp"
#include "statements/install.hpp"
#include "statements/units1.hpp"
#include "tables/directrecords.hpp"
#include "tables/modelaccess.hpp"
#include "tables/runtables.hpp"
#include "tables/setexpstore.hpp"
#include "tables/startup.hpp"

using services::ErrMsg;

namespace {

// ZVFUZZ_SHOW set: the terminal lines go to the error stream, for triage.
bool show(std::string_view line)
{
    static const bool on = std::getenv("ZVFUZZ_SHOW") != nullptr;
    if (on) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    return true;
}

// The post-simulation letters of the model's own sets, subsets and
// coefficients, as the model access layer gives them.
void installModelAccess()
{
    tables::ModelAccessServices s;
    s.qbsssp = [](std::int32_t subset, char& flag, ErrMsg&) { flag = tables::hsinc5().sspostsim(subset); };
    s.qbsstp = [](std::int32_t set, char& flag, ErrMsg&) { flag = tables::hsinc5().stpostsim(set); };
    s.qbscsp = [](std::int32_t, char& flag, ErrMsg&) { flag = 'n'; };
    tables::setModelAccessServices(std::move(s));
}

struct Model {
    int elementUnit = 0;
    std::int32_t names = 0;

    void file(std::int32_t f, std::string_view name, std::string_view type, char form)
    {
        auto& t = tables::hsinc5();
        t.fllnam(f) = services::padded(name, 20);
        t.fltyp(f) = std::string(type);
        t.flfm(f) = form;
    }
    void set(std::int32_t s, std::string_view name, char type, char state, std::vector<std::string_view> elements,
             char postsim, ErrMsg& err)
    {
        auto& t = tables::hsinc5();
        t.numst = s;
        t.stnm(s) = services::padded(name, 12);
        t.sttp(s) = type;
        t.stelst(s) = state;
        t.szub(s) = static_cast<std::int32_t>(elements.size());
        t.ssz(s) = t.szub(s);
        t.elad(s) = names + 1;
        t.stiscn(s) = t.stiecn(s) = -1;
        t.stisin(s) = t.stiein(s) = 0;
        t.stistm(s) = services::padded(type == 'i' ? "t" : "", 6);
        t.stpostsim(s) = postsim;
        for (std::string_view e : elements) tables::qbptrc(elementUnit, ++names, services::padded(e, 12), err);
    }
    void subset(std::int32_t k, std::int32_t small, std::int32_t big)
    {
        auto& t = tables::hsinc5();
        t.numss = k;
        t.ssltsn(k) = small;
        t.ssbgsn(k) = big;
        t.sspostsim(k) = 'n';
    }
    void coefficient(std::int32_t c, std::string_view name, char type, std::int32_t args, std::int32_t dif)
    {
        auto& h = tables::hsinc1();
        h.numcs = c;
        h.csnam(c) = services::padded(name, 12);
        h.cstp(c) = type;
        h.csnind(c) = args;
        h.csdif(c) = dif;
        h.csow(c) = 0;
        h.csas(c) = 'a';
    }

    bool build(const tables::ExtraStatementCounts& counts, ErrMsg& err)
    {
        tables::HeadCounts head;
        head.numst = 6;
        head.numss = 2;
        head.files = 3;
        head.numcs = 4;
        head.ncsstn = 1;
        services::pqdebg()(165) = 1;   // no reserve: the tables are what the counts make them
        tables::allocateStartupTables(head, counts, services::pqdebg(), err);
        if (err.isError()) return false;
        tables::pqasetexparray(1, err);
        if (!err.isError()) tables::pqasetsingletonarray(1, err);
        if (!err.isError()) tables::pqasetexpstack(0, err);
        if (!err.isError()) services::zvuni2("new", elementUnit, "EL2UN ", err);
        if (err.isError()) return false;
        int opened = 0;
        services::opdpfn(elementUnit, zvfuzz::FuzzRun::path("run.el2"), "new", "unformatted", 12, 0, 0, opened,
                         err);
        if (err.isError() || opened != 1) return false;
        statements::units1().directWork = elementUnit;

        auto& t = tables::hsinc5();
        t.numig = 0;
        file(1, "IN", "old", 'h');
        file(2, "OUT", "new", 'h');
        file(3, "TXT", "new", 't');
        t.numfl = 3;
        t.numtr = 0;
        t.numwr = 0;
        set(1, "REG", 'n', 'f', {"usa", "eu", "row"}, 'n', err);
        set(2, "SUB", 'n', 'f', {"EU", "usa"}, 'n', err);
        set(3, "BAD", 'n', 'f', {"usa", "xx", "yy"}, 'n', err);
        set(4, "UNK", 'n', 'u', {}, 'n', err);
        set(5, "TIME", 'i', 'i', {}, 'n', err);
        set(6, "PS", 'n', 'f', {"usa"}, 'y', err);
        if (err.isError()) return false;
        subset(1, 2, 1);
        subset(2, 4, 1);
        coefficient(1, "NSIZE", 'i', 0, 0);
        coefficient(2, "RSIZE", 'r', 0, 0);
        coefficient(3, "ARGS", 'i', 1, 0);
        coefficient(4, "VSIZE", 'i', 0, 1);
        for (std::int32_t c = 1; c <= 4; ++c) tables::hsinc1().csstnp(c) = 1;
        tables::hsinc1().csstn(1) = 1;
        blocks::pqtpei().namesInUse = names;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::FuzzRun run;
    services::setTerminalSink(show);
    services::setErrorSink(show);
    sets::install();
    statements::install();
    installModelAccess();
    zvfuzz::FuzzRun::guarded([&] {
        const std::string path = zvfuzz::FuzzRun::writeInput(data, size, "run.cmf");
        const int unit = zvfuzz::openTextUnit(path, services::FileAction::Read);
        if (unit == 0) return;
        ErrMsg err;
        command::readCommandFile(unit, err);
        if (err.isError()) return;
        services::zvscmf(1);
        services::assign(services::zvbas1().cmdfil, path);

        tables::ExtraStatementCounts counts;
        command::pqcexs(1, counts, services::pqdebg(), err);
        if (err.isError()) return;
        Model model;
        if (!model.build(counts, err)) return;

        statements::ExtraCompilation compilation;
        compilation.elementUnit = model.elementUnit;
        statements::pqpeac(compilation, err);
    });
    tables::setModelAccessServices(tables::ModelAccessServices{});
    if (services::zvbas1().zvinternalerroroccurred) std::abort();
    return 0;
}
