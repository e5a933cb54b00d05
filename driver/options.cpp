#include "driver/options.hpp"

#include <algorithm>
#include <span>

#include "multistep/servants.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"

namespace driver {

using services::ErrMsg;

namespace {

// One option word taken apart: the key (lower case when the word held
// "=", else exactly as typed) and the value after the first "=".
struct OptionWord {
    std::string key;
    std::string value;
    bool hasValue = false;
};

OptionWord splitWord(std::string_view word)
{
    OptionWord w;
    const std::string_view rest = word.substr(1);
    const auto eq = rest.find('=');
    if (eq == std::string_view::npos) {
        w.key = std::string(rest);
        return w;
    }
    w.key = services::lowerAscii(rest.substr(0, eq));
    w.value = std::string(rest.substr(eq + 1, 512));
    w.hasValue = true;
    return w;
}

// The value as a plain digit string; an empty value is no integer.
[[nodiscard]] bool integerValue(const OptionWord& w, std::int32_t& value, ErrMsg& err)
{
    int ok = 0;
    value = -1;
    if (w.value.empty()) return false;
    services::zvctip(w.value, ok, value, err);
    return ok != 0;
}

std::string firstChars(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

bool startsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// A servant word: "-servantk=dir" with k 1, 2 or 3 (the key compared in
// any case, as the acceptance test before the loop does).
void servantWord(std::string_view word, const OptionWord& w, OptionSettings& s, ErrMsg& err)
{
    const std::string lowered = services::lowerAscii(word.substr(1));
    const char k = lowered.size() > 7 ? lowered[7] : ' ';
    if (k != '1' && k != '2' && k != '3') return err.set("E-Unexpected -servantx on command line");
    if (!w.hasValue) return err.set(R"(E-Expect "=" after -servantx on command line)");
    s.servant = k - '0';
    s.servantWorkDir = w.value;
    multistep::becomeServant(s.servant, s.servantWorkDir, err);
}

// Sets the option's variable unless the program kind makes it inert.
void applyFlag(std::string_view key, ProgramKind kind, bool& flag)
{
    if (optionEffect(key, kind) == OptionEffect::apply) flag = true;
}

void readOneOption(std::string_view word, ProgramKind kind, OptionSettings& s, ErrMsg& err)
{
    const OptionWord w = splitWord(word);
    const std::string& key = w.key;
    std::int32_t n = 0;
    if (key == "si") {
        if (!integerValue(w, n, err)) return err.set("E-si string not a positive integer");
        s.si = true;
        s.siValue = n;
    } else if (key == "meth") {
        s.meth = true;
        s.methValue = firstChars(w.value, 6);
    } else if (key == "shm") {
        s.shm = true;
    } else if (key == "nrp") {
        s.nrp = true;
    } else if (key == "aa") {
        s.aa = true;
    } else if (key == "ap") {
        int len = 0;
        services::qbsll(w.value, len, err);
        if (err.isError()) return;
        int ok = 0;
        float v = 0.0f;
        if (len > 0) services::zvchtr(std::string_view(w.value).substr(0, static_cast<std::size_t>(len)), ok, v, err);
        if (err.isError()) return;
        if (ok == 0) return err.set("E-ap string not a positive integer");
        s.ap = true;
        s.apValue = v;
    } else if (key == "af") {
        if (!integerValue(w, n, err)) return err.set("E-af string not a positive integer");
        s.af = true;
        s.afValue = n;
    } else if (key == "ac") {
        s.ac = true;
        s.acValue = firstChars(w.value, 10);
    } else if (startsWith(key, "aaflsi")) {
        if (key != "aaflsi" && key != "aaflsia") return err.set("E-Unexpected AAFLSI word:" + key);
        if (!integerValue(w, n, err)) return err.set("E-aaflsi string not a positive integer");
        if (optionEffect(key, kind) == OptionEffect::apply) {
            s.aaflsi = true;
            s.aaflsiAll = key == "aaflsia";
            s.aaflsiValue = n;
        }
    } else if (key == "aafllast") {
        applyFlag(key, kind, s.aafllast);
    } else if (key == "csifludexsi") {
        if (!integerValue(w, n, err)) return err.set("E-csifludexsi string not a positive integer");
        services::zvto1(" [CSIFLUDEXSI set to %i (command line)]", " ", n, err);
        if (err.isError()) return;
        if (optionEffect(key, kind) == OptionEffect::apply) {
            s.csifludexsi = true;
            s.csifludexsiValue = n;
        }
    } else if (key == "csiflud") {
        std::array<std::int32_t, 20> values{};
        int count = 0;
        int ok = 0;
        services::zvpli(w.value, 20, count, values, ok, err);
        if (err.isError()) return;
        if (ok == 0 || count != 2) return err.set(R"(E-Expect two integers after "-csiflud=")");
        services::zvto2i(" [CSIFLUD set to KSINT=%i, KMSTSL=%i (command line)]", R"(\x)", values[0], values[1],
                         err);
        if (err.isError()) return;
        if (optionEffect(key, kind) == OptionEffect::apply) {
            s.csiflud = true;
            s.csifludKsint = values[0];
            s.csifludKmstsl = values[1];
        }
    } else if (key == "tr") {
        s.tr = true;
    } else if (key == "m28") {
        s.m28 = true;
    } else if (key == "nosim") {
        s.nosim = true;
    } else if (key == "nps") {
        s.nps = true;
    } else if (key == "udc") {
        s.udc = true;
    } else if (key == "steps") {
        s.steps = true;
        s.stepsValue = firstChars(w.value, 40);
    } else if (key == "msc") {
        s.msc = true;
        s.mscValue = firstChars(w.value, 6);
    } else if (key == "deb") {
        if (!integerValue(w, n, err)) return err.set("E-deb string not a positive integer");
        if (n < 1 || n > 400) return err.set(R"(E-"-deb=" value out of range)");
        services::pqdebg()(n) = 1;
        services::zvto1("[DEBG(%i) set (from command line)]", " ", n, err);
    } else if (key == "serv1") {
        s.serv1 = true;
    } else if (key == "serv2") {
        s.serv2 = true;
    } else if (key == "likeserv1") {
        applyFlag(key, kind, s.likeserv1);
    } else if (key == "likeserv2") {
        applyFlag(key, kind, s.likeserv2);
    } else if (startsWith(services::lowerAscii(key), "servant")) {
        servantWord(word, w, s, err);
    } else {
        err.set("E-Unexpected option on command line: " + key);
    }
}

}  // namespace

OptionEffect optionEffect(std::string_view key, ProgramKind kind)
{
    for (const auto& rule : kOptionKindRules)
        if (rule.key == key) return kind == ProgramKind::data ? rule.dataProgram : rule.simulating;
    return OptionEffect::apply;
}


void readOptionWords(const std::vector<std::string>& words, bool cmfOnCommandLine, ProgramKind kind,
                     OptionSettings& settings, std::vector<std::string>& left, ErrMsg& err)
{
    left.clear();
    if (words.empty()) return;
    if (!cmfOnCommandLine && !startsWith(services::lowerAscii(words.front()), "-servant"))
        return err.set(R"(E-Options on command line allowed only if also have "-cmf")");
    for (const auto& word : words) {
        if (word.empty() || word.front() != '-') {
            left.push_back(word);
            continue;
        }
        readOneOption(word, kind, settings, err);
        if (err.isError()) return;
    }
    // A servant started by its master keeps the redirection of its output.
    const bool servantRedirect = settings.servant != 0 && left.size() == 2 && left.front() == "2>";
    if (!left.empty() && !servantRedirect) err.set("E-Found unknown options on command line");
}

multistep::AccuracyTestOptions accuracyTestOptions(const OptionSettings& settings)
{
    multistep::AccuracyTestOptions t;
    if (settings.aaflsi) {
        t.subinterval = !settings.aaflsiAll;
        t.attempt = settings.aaflsiAll;
        (settings.aaflsiAll ? t.attemptNumber : t.subintervalNumber) = settings.aaflsiValue;
    }
    t.last = settings.aafllast;
    return t;
}

}  // namespace driver
