// The option words of the command line: the words the start-up service
// leaves after its own keys ("-cmf", "-log", ...).  One table serves every
// program; what a data program does differently with a word is data of
// the table, not a second reader.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/program.hpp"
#include "multistep/autoaccuracy.hpp"
#include "services/core/errmsg.hpp"

namespace driver {

// What the command line asked for; the start-up hands the settings on to
// the options screen, the general options and the run-time options.
struct OptionSettings {
    bool si = false;
    std::int32_t siValue = 0;
    bool meth = false;
    std::string methValue;          // first 6 characters
    bool shm = false;
    bool nrp = false;
    bool aa = false;
    bool ap = false;
    float apValue = 0.0f;
    bool af = false;
    std::int32_t afValue = 0;
    bool ac = false;
    std::string acValue;            // first 10 characters
    bool aaflsi = false;            // simulating programs only
    std::int32_t aaflsiValue = 0;
    bool aaflsiAll = false;         // "aaflsia"
    bool aafllast = false;
    bool csifludexsi = false;       // simulating programs only
    std::int32_t csifludexsiValue = 0;
    bool csiflud = false;           // simulating programs only
    std::int32_t csifludKsint = 0;
    std::int32_t csifludKmstsl = 0;
    bool tr = false;
    bool m28 = false;
    bool nosim = false;
    bool nps = false;
    bool udc = false;
    bool steps = false;
    std::string stepsValue;         // first 40 characters
    bool msc = false;
    std::string mscValue;           // first 6 characters
    bool serv1 = false;
    bool serv2 = false;
    bool likeserv1 = false;         // simulating programs only
    bool likeserv2 = false;
    // Set by a servant word: the program runs as servant k in workDir.
    std::int32_t servant = 0;
    std::string servantWorkDir;
};

// How a program kind treats an option word beyond accepting it.
enum class OptionEffect {
    apply,       // sets the option's variable
    printOnly,   // prints its setting, changes nothing else
    none,        // accepted, no effect
};

// The option words whose effect differs by kind: everything else applies
// in every program.
struct OptionKindRule {
    std::string_view key;
    OptionEffect dataProgram;
    OptionEffect simulating;
};
inline constexpr std::array<OptionKindRule, 7> kOptionKindRules{{
    {"csifludexsi", OptionEffect::printOnly, OptionEffect::apply},
    {"csiflud", OptionEffect::printOnly, OptionEffect::apply},
    {"aaflsi", OptionEffect::none, OptionEffect::apply},
    {"aaflsia", OptionEffect::none, OptionEffect::apply},
    {"aafllast", OptionEffect::none, OptionEffect::apply},
    {"likeserv1", OptionEffect::none, OptionEffect::apply},
    {"likeserv2", OptionEffect::none, OptionEffect::apply},
}};

OptionEffect optionEffect(std::string_view key, ProgramKind kind);


// Reads the option words (the words the start-up service left, in order).
// cmfOnCommandLine: "-cmf" named the Command file.  On return `left` holds
// the words that are not options, in order; more than a servant's "2>"
// and its file name is "E-Found unknown options on command line".  A
// failure sets err with the main program's own message (no trace line:
// the error exit adds it).
void readOptionWords(const std::vector<std::string>& words, bool cmfOnCommandLine, ProgramKind kind,
                     OptionSettings& settings, std::vector<std::string>& left, services::ErrMsg& err);

// The test options of automatic accuracy as the acceptance check takes
// them, none used yet: "-aaflsi=" rejects the first attempt of a
// subinterval, "-aaflsia=" an attempt of the run by its count, and
// "-aafllast" the first attempt that would complete the simulation.
multistep::AccuracyTestOptions accuracyTestOptions(const OptionSettings& settings);

}  // namespace driver
