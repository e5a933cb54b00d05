#include "command/install.hpp"

#include <string>

#include "command/basichelp.hpp"
#include "command/basicopts.hpp"
#include "command/cmfroot.hpp"
#include "command/prompts.hpp"
#include "command/startchecks.hpp"
#include "services/filenames.hpp"

namespace command {

void install()
{
    services::CommandFileServices svc = services::commandFileServices();
    svc.zvincs = [](std::string& answer, ErrMsg& err) { zvincs(answer, err); };
    svc.ansck = [](std::string& answer, std::string_view choices, ErrMsg& err) { ansck(answer, choices, err); };
    svc.zvinra = [](int unit, std::string_view style, std::int32_t arraySize, std::span<float> values,
                    std::int32_t first, std::int32_t count, std::int32_t stride, int& done, ErrMsg& err) {
        zvinra(unit, style, arraySize, values, first, count, stride, done, err);
    };
    svc.zvini2 = [](int unit, std::string_view style, std::int32_t arraySize, std::span<std::int32_t> values,
                    std::int32_t first, std::int32_t count, std::int32_t stride, int& done, ErrMsg& err) {
        zvini2(unit, style, arraySize, values, first, count, stride, done, err);
    };
    svc.zvibop = [](std::string_view line, int longestCode, std::string& option, bool& found, bool& all,
                    ErrMsg& err) {
        std::string request(line);
        int isBasic = 0;
        int allPages = all ? 1 : 0;
        zvibop(request, longestCode, option, isBasic, allPages, err);
        found = isBasic != 0;
        all = allPages != 0;
    };
    svc.zvbhop = [](std::string_view option, bool all, ErrMsg& err) { zvbhop(option, all ? 1 : 0, err); };
    svc.pqcmrt = [](bool& ok, std::string& root, int& rootLength, ErrMsg& err) {
        int isCmf = 0;
        pqcmrt(isCmf, root, rootLength, err);
        ok = isCmf != 0;
    };
    svc.zvreps = [](std::string_view code, bool allowed, std::string_view replacement, std::string& name,
                    ErrMsg& err) { zvreps(code, allowed ? 1 : 0, replacement, name, err); };
    svc.zvpbop = zvpbop;
    svc.zvdbop = zvdbop;
    svc.pqoutck = pqoutck;
    services::setCommandFileServices(std::move(svc));
}

}  // namespace command
