#include "services/output.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/linewriter.hpp"
#include "services/numtext.hpp"
#include "services/stop.hpp"
#include "services/sysconst.hpp"

namespace services {

Zvtoxx& zvtoxx()
{
    static Zvtoxx block;
    return block;
}

namespace {

const bool zvtoxxRegistered = registerReset([] { zvtoxx() = Zvtoxx{}; });

// At most this many characters of each text value are used.
constexpr std::size_t kValueLen = 5120;
constexpr int kTerminalWidth = 80;

[[nodiscard]] bool isCommentLine(std::string_view s)
{
    return (!s.empty() && s[0] == '!') || (s.size() >= 2 && s[0] == ' ' && s[1] == '!');
}

struct Values {
    std::array<std::string_view, 3> texts;
    std::array<std::int32_t, 2> ints;
    std::array<float, 2> reals;
};

// How a pass failed: an error the engine found itself (flush, internal-error
// report, trace with the message), one a called operation reported (flush,
// trace line), or a failed real conversion (trace with the message only).
enum class Failure { None, Own, Callee, Conversion };

// One destination pass: expands the segments and breaks the result into
// lines of at most `width` characters.
class Pass {
public:
    Pass(std::string_view dest, int unit, char mode, int width, const Values& values, ErrMsg& err)
        : dest_(dest), unit_(unit), mode_(1, mode), width_(width), half_(width / 2),
          values_(values), err_(err)
    {
    }

    Failure run(const std::array<std::string_view, 3>& segments)
    {
        for (std::string_view seg : segments) {
            if (seg.empty()) return own("E - Error in format message");
            std::size_t i = 0;
            while (i < seg.size()) {
                const char c = seg[i];
                if (c == '\\') {
                    if (i + 1 >= seg.size()) return own("E Missing escape character");
                    if (!escape(seg[i + 1])) return failure_;
                    i += 2;
                } else if (c == '%') {
                    if (i + 1 >= seg.size()) return own("E Missing percent character");
                    if (!directive(seg[i + 1])) return failure_;
                    i += 2;
                } else {
                    std::size_t j = seg.find_first_of("\\%", i);
                    if (j == std::string_view::npos) j = seg.size();
                    if (!append(seg.substr(i, j - i))) return failure_;
                    i = j;
                }
            }
        }
        if (!pending_.empty()) {
            std::string line = pending_;
            if (comment_ && continuation_ && !isCommentLine(line)) line = " !" + line;
            if (!writeLine(line)) return failure_;
        } else if (newLine_ || noLineEnd_) {
            if (!writeLine(" ")) return failure_;
        }
        if (lost_) {
            // Every line has gone out; the loss is the pass's failure.
            pending_.clear();
            newLine_ = false;
            err_ = *lost_;
            failure_ = Failure::Callee;
            return failure_;
        }
        return Failure::None;
    }

    // What is pending goes out unchecked, so that a failure never swallows
    // the text that led up to it; but not the line whose own write failed:
    // that went wherever it could (a lost stream takes no more), and is not
    // shown twice.
    void flush()
    {
        const bool tried = failedLine_.has_value();
        if (!pending_.empty()) {
            std::string_view rest = pending_;
            if (tried && failedLine_->ends_with(rest)) rest = {};
            else if (tried && rest.starts_with(*failedLine_)) rest.remove_prefix(failedLine_->size());
            if (!tried || !isBlank(rest)) zvtowe(dest_, unit_, mode_, rest);
        } else if (newLine_ && !tried) {
            zvtowe(dest_, unit_, mode_, " ");
        }
    }

private:
    Failure own(std::string_view message)
    {
        err_.set(message);
        failure_ = Failure::Own;
        return failure_;
    }

    [[nodiscard]] bool callee()
    {
        failure_ = Failure::Callee;
        return false;
    }

    // A line that a lost terminal or log could not take (the run's output
    // loss, reported by the write) does not end the pass: the rest of the
    // text goes out unchecked, to wherever the lost stream's lines go, so
    // that the report of the loss never swallows what the message says
    // after the line it failed in (its first words, after a blank line).
    [[nodiscard]] bool writeLine(std::string_view line)
    {
        if (lost_) {
            zvtowe(dest_, unit_, mode_, line);
            return true;
        }
        zvtow(dest_, unit_, mode_, line, err_);
        if (!err_.isError()) return true;
        failedLine_ = std::string(line);
        if (!outputLost()) return callee();
        lost_ = err_;
        err_.clear();
        return true;
    }

    [[nodiscard]] bool escape(char c)
    {
        switch (c) {
        case 'n': {
            if (!writeLine(pending_.empty() ? std::string_view(" ") : std::string_view(pending_)))
                return false;
            comment_ = !pending_.empty() && isCommentLine(pending_);
            // A line ended on purpose is complete: what follows it is the
            // caller's own new line, never a comment continuation.
            continuation_ = false;
            pending_.clear();
            mark_ = 0;
            newLine_ = true;
            noLineEnd_ = false;
            return true;
        }
        case 'f': {
            if (!pending_.empty()) {
                if (!writeLine(pending_)) return false;
                pending_.clear();
                mark_ = 0;
            }
            const std::int32_t ff = zvbnf1("ff", err_);
            if (err_.isError()) return callee();
            zvtow(dest_, unit_, "a", std::string(1, static_cast<char>(ff)), err_);
            if (err_.isError()) return callee();
            newLine_ = false;
            noLineEnd_ = false;
            return true;
        }
        case 'b':
            if (!pending_.empty()) mark_ = pending_.size();
            return true;
        case 't': {
            const std::int32_t tab = zvbnf1("tab", err_);
            if (err_.isError()) return callee();
            return append(std::string(1, static_cast<char>(tab)));
        }
        case '\\': return append("\\");
        case '%': return append("%");
        case 'x': return true;
        default: own("E Error in escape character"); return false;
        }
    }

    [[nodiscard]] bool directive(char c)
    {
        switch (c) {
        case 'i': {
            if (ints_ >= 2) {
                own("E - Too many integer strings");
                return false;
            }
            std::string text(12, ' ');
            std::int32_t len = 0;
            zvaitc(values_.ints[ints_++], text, len, err_);
            if (err_.isError()) return callee();
            return append(std::string_view(text).substr(0, static_cast<std::size_t>(len)));
        }
        case 'r': {
            if (reals_ >= 2) {
                own("E - Too many real strings");
                return false;
            }
            RealEdit general{RealForm::G, 15, 8, 2, 1};
            std::string field;
            if (!editReal(values_.reals[reals_++], general, field)) {
                err_.set("E-Error during Internal Write in ZVTOG");
                failure_ = Failure::Conversion;
                return false;
            }
            const std::size_t b = field.find_first_not_of(' ');
            if (b == std::string::npos) {
                own("E - Real string all blank");
                return false;
            }
            const std::size_t e = field.find_last_not_of(' ');
            return append(std::string_view(field).substr(b, e - b + 1));
        }
        case 's':
        case 't': {
            if (texts_ >= 3) {
                own("E -Too many character strings");
                return false;
            }
            std::string_view v = values_.texts[texts_++];
            v = v.substr(0, std::min(v.size(), kValueLen));
            return append(c == 't' ? trimmedView(v) : v);
        }
        default: own("E - Error in percent character"); return false;
        }
    }

    // Adds one item to the pending line, writing out lines as needed.  An
    // item is kept whole unless it alone is longer than a line.
    [[nodiscard]] bool append(std::string_view item)
    {
        newLine_ = false;
        const std::size_t w = static_cast<std::size_t>(width_);
        if (pending_.size() + item.size() <= w) {
            pending_ += item;
            return true;
        }
        // A line marked only with the comment sign, waiting for its text.
        bool markerOnly = false;
        if (mark_ >= 1) {
            const std::string head = pending_.substr(0, mark_);
            if (!writeLine(head)) return false;
            comment_ = isCommentLine(head);
            continuation_ = comment_;
            std::string rest = pending_.substr(mark_);
            if (comment_) {
                // The rest of a broken comment line stays a comment.
                rest.insert(0, rest.size() + 2 <= w ? " !" : "!");
                markerOnly = rest.size() <= 2;
            }
            pending_ = rest;
            mark_ = 0;
            if (pending_.size() + item.size() <= w) {
                pending_ += item;
                return true;
            }
        }
        bool wroteComment = markerOnly;
        if (!pending_.empty() && !markerOnly) {
            if (!writeLine(pending_)) return false;
            wroteComment = isCommentLine(pending_);
        }
        pending_.clear();
        mark_ = 0;
        if (wroteComment && w >= 2) {
            comment_ = continuation_ = true;
            if (item.size() + 1 <= w) {
                pending_ = "!" + std::string(item);
                return true;
            }
            return split(item, true);
        }
        comment_ = continuation_ = false;
        if (item.size() <= w) {
            pending_ = item;
            return true;
        }
        return split(item, false);
    }

    // Cuts an item longer than a line: at the last blank in the second half
    // of the line, else at the full width.  In comment mode every slice
    // begins with "!".
    [[nodiscard]] bool split(std::string_view item, bool commentMode)
    {
        const std::size_t w = static_cast<std::size_t>(width_);
        const std::size_t h = std::max<std::size_t>(static_cast<std::size_t>(half_), 1);
        std::string rest(item);
        bool cm = commentMode && w >= 2;
        while (rest.size() + (cm ? 1 : 0) > w) {
            std::size_t k = 0;
            for (std::size_t p = w; p >= h; --p) {
                if (p <= rest.size() && rest[p - 1] == ' ') {
                    k = p;
                    break;
                }
            }
            // A comment slice must carry at least one character of text.
            if (cm && k < 2) k = 0;
            std::string slice;
            std::size_t consumed = 0;
            if (cm) {
                consumed = k != 0 ? k - 1 : w - 1;
                slice = "!" + rest.substr(0, consumed);
            } else {
                consumed = k != 0 ? k : w;
                slice = rest.substr(0, consumed);
            }
            if (!writeLine(slice)) return false;
            rest.erase(0, consumed);
            cm = isCommentLine(slice) && w >= 2;
        }
        pending_ = (cm && !rest.empty()) ? "!" + rest : rest;
        comment_ = continuation_ = cm;
        mark_ = 0;
        return true;
    }

    std::string_view dest_;
    int unit_;
    std::string mode_;
    int width_;
    int half_;
    const Values& values_;
    ErrMsg& err_;

    std::string pending_;
    std::optional<std::string> failedLine_;   // the line whose write failed
    std::optional<ErrMsg> lost_;               // the report of an output loss, held while the rest goes out
    std::size_t mark_ = 0;       // preferred break: a length within pending_, 0 none
    bool newLine_ = false;       // the last thing done was a line end
    bool noLineEnd_ = true;      // no line end or page throw in this pass yet
    bool comment_ = false;       // the last line written was a comment line
    bool continuation_ = false;  // ... and the pending text continues it
    int texts_ = 0;
    int ints_ = 0;
    int reals_ = 0;
    Failure failure_ = Failure::None;
};

struct PassPlan {
    std::string_view dest;
    int unit;
    char mode;
    int width;
};

void ownFailure(std::string_view message, ErrMsg& err)
{
    RoutineTrace{"ZVTOG"}.internal(message, err);
}

}  // namespace

void zvtog(std::string_view dest, int unit, std::string_view fmt1, std::string_view fmt2,
           std::string_view fmt3, std::string_view text1, std::string_view text2,
           std::string_view text3, std::int32_t int1, std::int32_t int2, float real1, float real2,
           ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVTOG"};
    zvtoxx().count = 0;
    if (err.isError()) {
        // Output is asked for while an error is pending: the caller has lost
        // track of its error, so the run cannot safely go on.
        zvtowe("t", 0, "x", " ");
        zvtowe("t", 0, "x", "(Stopping because ZVTOG called in a fatal error situation.)");
        zvtowe("t", 0, "x", err.text());
        zvstop(ErrMsg("E-Fatal error at start of ZVTOG"));
    }

    const char d = dest.empty() ? ' ' : dest[0];
    std::array<PassPlan, 2> passes{};
    int npass = 0;
    if (d == 't' || (d == 'u' && unit == 0)) {
        passes[npass++] = {dest, unit, 'x', kTerminalWidth - 1};
    } else {
        if (d == 'b' && unit == 0) {
            ownFailure("E Unit number = 0 for 'b' output in ZVTOG", err);
            return;
        }
        int width = 0;
        zvwide(unit, width, err);
        if (kTrace.failed(err)) return;
        if (width < 1) {
            ownFailure("E Output width not positive integer", err);
            return;
        }
        if (d == 'b') {
            passes[npass++] = {"t", 0, 'x', kTerminalWidth - 1};
            passes[npass++] = {"f", unit, 'a', width};
        } else {
            passes[npass++] = {dest, unit, 'a', width};
        }
    }

    const Values values{{text1, text2, text3}, {int1, int2}, {real1, real2}};
    for (int p = 0; p < npass; ++p) {
        const PassPlan& ps = passes[static_cast<std::size_t>(p)];
        Pass pass(ps.dest, ps.unit, ps.mode, ps.width, values, err);
        switch (pass.run({fmt1, fmt2, fmt3})) {
        case Failure::None: break;
        case Failure::Own:
            pass.flush();
            zvpger(0);
            kTrace.report(err);
            return;
        case Failure::Callee:
            pass.flush();
            kTrace.trace();
            return;
        case Failure::Conversion: kTrace.report(err); return;
        }
    }

    if (d == 't' && zvtoxx().count > 0) {
        std::string count(12, ' ');
        std::int32_t len = 0;
        zvaitc(zvtoxx().count, count, len, err);
        if (kTrace.failed(err)) return;
        zvtow("t", 0, "x",
              "[[" + count.substr(0, static_cast<std::size_t>(len)) +
                  " control characters replaced in above by ?]]",
              err);
        if (err.isError()) kTrace.trace();
    }
}

void zvto(std::string_view fmt, ErrMsg& err)
{
    zvtog("t", 0, fmt, R"(\x)", R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
    if (err.isError()) RoutineTrace{"ZVTO"}.trace();
}

void zvto1(std::string_view fmt, std::string_view text, std::int32_t int1, ErrMsg& err)
{
    zvtog("t", 0, fmt, R"(\x)", R"(\x)", text, " ", " ", int1, 0, 0.0f, 0.0f, err);
    if (err.isError()) RoutineTrace{"ZVTO1"}.trace();
}

void zvto2(std::string_view fmt1, std::string_view fmt2, std::string_view text1,
           std::string_view text2, std::int32_t int1, std::int32_t int2, ErrMsg& err)
{
    zvtog("t", 0, fmt1, fmt2, R"(\x)", text1, text2, " ", int1, int2, 0.0f, 0.0f, err);
    if (err.isError()) RoutineTrace{"ZVTO2"}.trace();
}

void zvto2r(std::string_view fmt1, std::string_view fmt2, std::string_view text1,
            std::string_view text2, float real1, float real2, ErrMsg& err)
{
    zvtog("t", 0, fmt1, fmt2, R"(\x)", text1, text2, " ", 0, 0, real1, real2, err);
    if (err.isError()) RoutineTrace{"ZVTO2R"}.trace();
}

void zvto2rb(std::string_view fmt1, std::string_view fmt2, float real1, float real2, ErrMsg& err)
{
    zvtog("t", 0, fmt1, fmt2, " ", " ", " ", " ", 0, 0, real1, real2, err);
    if (err.isError()) RoutineTrace{"ZVTO2RB"}.trace();
}

void zvto2i(std::string_view fmt1, std::string_view fmt2, std::int32_t int1, std::int32_t int2,
            ErrMsg& err)
{
    zvto2(fmt1, fmt2, " ", " ", int1, int2, err);
    if (err.isError()) RoutineTrace{"ZVTO2I"}.trace();
}

void zvto2c(std::string_view fmt1, std::string_view fmt2, std::string_view text1,
            std::string_view text2, ErrMsg& err)
{
    zvto2(fmt1, fmt2, text1, text2, 0, 0, err);
    if (err.isError()) RoutineTrace{"ZVTO2C"}.trace();
}

void zvtol(std::string_view text, int logical, ErrMsg& err)
{
    zvto1(logical != 0 ? " %t is true" : " %t is false", text, 0, err);
    if (err.isError()) RoutineTrace{"ZVTOL"}.trace();
}

}  // namespace services
