/*
 * Measures the processor time of a block's kernel calls as the difference between the clock stored
 * by start and the one read in finish. That one figure feeds both the block's own line and the
 * ranking, and report prints the ranking after the loop. With neither switch on, the clock is
 * never read and nothing is printed.
 */
#include "linear/blocktimes.hpp"

#include "command/prompts.hpp"
#include "services/core/text.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

void BlockTimeRanking::add(std::int32_t block, std::int32_t size, bool triangular, float seconds)
{
    Record r;
    r.block = block;
    r.size = size;
    services::assign(r.kind, triangular ? "triangular" : "non-triangular");
    r.seconds = seconds;
    if (seconds > largest.seconds) {
        // The old leader moves down before it is overwritten. Times of 2, 5 and 3 leave 5 as the
        // largest and 3 as the second: 5 pushes 2 down, then 3 replaces it.
        second = largest;
        largest = r;
    } else if (seconds > second.seconds) {
        second = r;
    }
}

void BlockTimer::start()
{
    if (active()) started_ = services::zvcpu();
}

bool BlockTimer::finish(const RoutineTrace& trace, std::int32_t block, std::int32_t size, bool triangular,
                        ErrMsg& err)
{
    if (!active()) return true;
    const float seconds = services::zvcpu() - started_;
    if (each_) {
        const std::string format = std::string(routine_) + R"(. Block %i, size %i (%t). CPU=%r seconds)";
        services::zvtog("t", 0, format, R"(\x)", R"(\x)", triangular ? "triangular" : "non-triangular", " ", " ",
                        block, size, seconds, 0.0f, err);
        // A block whose line could not be written is not ranked.
        if (trace.failed(err)) return false;
    }
    if (rank_) ranking_.add(block, size, triangular, seconds);
    return true;
}

bool BlockTimer::report(const RoutineTrace& trace, ErrMsg& err) const
{
    if (!rank_) return true;
    struct Line {
        const char* format;
        const BlockTimeRanking::Record& r;
    };
    for (const Line& l : {Line{R"(Largest CPU is block %i, size %i (%t). CPU=%r seconds)", ranking_.largest},
                          Line{R"(2nd largest CPU is block %i, size %i (%t). CPU=%r seconds)", ranking_.second}}) {
        // Passes over a record still at its initial 0 seconds, so a single timed block gives one
        // line, not two.
        if (!(l.r.seconds > 0.0f)) continue;
        services::zvtog("t", 0, l.format, R"(\x)", R"(\x)", l.r.kind, " ", " ", l.r.block, l.r.size, l.r.seconds, 0.0f,
                        err);
        if (trace.failed(err)) return false;
    }
    return true;
}

bool debugPause(const RoutineTrace& trace, std::string_view prompt, ErrMsg& err)
{
    command::debugPause(prompt, 8, err);
    return !trace.failed(err);
}

}  // namespace linear
