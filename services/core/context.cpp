/*
 * Holds the shared blocks as function-local statics, built on first call, and resets them in
 * place, so references to them stay valid.
 */
#include "services/core/context.hpp"

namespace services {

Zvbas1::Zvbas1()
{
    for (int j = 0; j < kUnitCount; ++j) units[static_cast<std::size_t>(j)].number = kFirstUnit + j;
}

ZvRun& zvrun()
{
    static ZvRun block;
    return block;
}

Zvbas1& zvbas1()
{
    static Zvbas1 block;
    return block;
}

Pqdebg& pqdebg()
{
    static Pqdebg block;
    return block;
}

namespace {
std::vector<std::function<void()>>& resets()
{
    // Built on first use, so registrations made during static initialisation find it ready.
    static std::vector<std::function<void()>> fns;
    return fns;
}
}  // namespace

bool registerReset(std::function<void()> reset)
{
    resets().push_back(std::move(reset));
    return true;
}

void resetRunContext()
{
    zvrun().reset();
    zvbas1() = Zvbas1{};
    pqdebg() = Pqdebg{};
    for (auto& fn : resets()) fn();
}

}  // namespace services
