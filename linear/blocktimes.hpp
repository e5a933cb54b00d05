// Debug aids of the MA48 analysis and refactorisation: the processor time
// of each block with the two largest kept (debug switches 117 and 127), and
// the pause before a kernel call (debug switch 136).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace linear {

// The two blocks of one call that took the most processor time.  A block
// replaces a record only with strictly more seconds, so of equal times the
// earlier block keeps its place.
struct BlockTimeRanking {
    struct Record {
        std::int32_t block = 0, size = 0;
        std::string kind = std::string(20, ' ');
        float seconds = 0.0f;
    };
    Record largest, second;

    void add(std::int32_t block, std::int32_t size, bool triangular, float seconds);
};

// Times one block's kernel calls when switch 117 or 127 is set, prints the
// block's line under 117 and ranks it under 127.  `routine` names the
// caller in the block line ("MA48AG", "MA48BG").
class BlockTimer {
public:
    BlockTimer(std::string_view routine, bool each, bool rank) : routine_(routine), each_(each), rank_(rank) {}

    [[nodiscard]] bool active() const { return each_ || rank_; }
    // The clock before a kernel call (every call: the last one counts).
    void start();
    // After the block's last kernel call; false (trace added) when a line
    // could not be written.
    [[nodiscard]] bool finish(const services::RoutineTrace& trace, std::int32_t block, std::int32_t size,
                              bool triangular, services::ErrMsg& err);
    // After the block loop: the two largest under 127.
    [[nodiscard]] bool report(const services::RoutineTrace& trace, services::ErrMsg& err) const;
    const BlockTimeRanking& ranking() const { return ranking_; }

private:
    std::string_view routine_;
    bool each_, rank_;
    float started_ = 0.0f;
    BlockTimeRanking ranking_;
};

// The debug pause (`command::debugPause`): the prompt (it ends "C/R to
// continue"), then one answer line, of which 8 characters are kept (a
// servant reads none); false (trace added) on a failure.
[[nodiscard]] bool debugPause(const services::RoutineTrace& trace, std::string_view prompt, services::ErrMsg& err);

}  // namespace linear
