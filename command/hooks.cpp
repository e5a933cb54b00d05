#include "command/hooks.hpp"

#include <string>

#include "command/basichelp.hpp"
#include "command/prompts.hpp"
#include "services/filenames.hpp"

namespace command {

void installPromptServices()
{
    services::CommandFileServices svc = services::commandFileServices();
    svc.zvincs = [](std::string& answer, ErrMsg& err) { zvincs(answer, err); };
    svc.ansck = [](std::string& answer, std::string_view choices, ErrMsg& err) { ansck(answer, choices, err); };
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
    services::setCommandFileServices(std::move(svc));
}

}  // namespace command
