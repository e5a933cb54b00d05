/*
 * Turns runs of numbers and lists of strings into text lines. zvoare and zvoaie check the run,
 * choose a RunLayout and a formatter and pass both to writeRun, which composes each line in a
 * fixed buffer, adds labels by column and hands it to emit for the terminal, the file or both.
 * txwcar writes a statement and then one string a line, while txwiss builds lines of its own and
 * writes them directly to the unit's file. Number runs have a 1-based first position and a step,
 * so a row of a column-major array needs no copy.
 */
#include "harray/textwrite.hpp"

#include <algorithm>
#include <cstring>

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"

namespace harray {
namespace {

using services::RoutineTrace;

constexpr std::size_t kLine = 80;

// The columns of one kind of value (1-based, inclusive starts).
struct RunLayout {
    std::int64_t perLine;
    int valueWidth;
    // Reals start at 1, 17, 33, 49 and 65, labelled integers at 5, 17, 29, 41 and 53, plain
    // integers at 2, 13, 24, 35 and 46.
    int valueStart(int j) const { return real ? 16 * j - 15 : (labelled ? 12 * j - 7 : 11 * j - 9); }
    int labelStart(int j) const
    {
        if (!real) return 12 * j - 7;
        // Indexed by j - 1, so j has to be 1 to 5; labelled reals use the first four.
        static constexpr int kStarts[5] = {6, 21, 37, 53, 68};
        return kStarts[j - 1];
    }
    int labelWidth() const { return real ? 12 : 11; }
    // The row label follows the k values: four reals end at column 63 and the label starts at 64;
    // five labelled integers also end at 63 and it starts at 65.
    int rowLabelAt(std::int64_t k) const { return real ? static_cast<int>(16 * k) : static_cast<int>(12 * k + 5); }
    // Room after the 5-character tag: with four reals the tag fills 64 to 68 and a name gets 75 -
    // 64 = 11 columns, 69 to 79. A number may also use column 80.
    int rowNameRoom(std::int64_t k) const { return std::max(0, real ? 75 - 16 * int(k) : 70 - 12 * int(k)); }
    int rowNumberRoom(std::int64_t k) const { return std::max(0, real ? 76 - 16 * int(k) : 71 - 12 * int(k)); }
    // zvoare and zvoaie fill this struct by position (perLine, valueWidth, real, labelled), so the
    // order of the fields matters.
    bool real;
    bool labelled;
};

// Overwrites in place and never changes the line's length: text past the end is cut, and a column
// beyond the line is ignored. Column 0 is ignored too, since column - 1 then wraps to a huge size.
void put(std::string& line, int column, std::string_view text)
{
    const auto at = static_cast<std::size_t>(column - 1);
    if (at >= line.size()) return;
    const std::size_t n = std::min(text.size(), line.size() - at);
    std::memcpy(line.data() + at, text.data(), n);
}

[[nodiscard]] bool toTerminal(std::string_view dest, int unit)
{
    return dest == "t" || dest == "b" || (dest == "u" && unit == 0);
}
[[nodiscard]] bool toFile(std::string_view dest, int unit) { return dest == "f" || dest == "b" || (dest == "u" && unit != 0); }

// One composed line to the destinations; on the file after one blank.
[[nodiscard]] bool emit(std::string_view dest, int unit, std::string_view line, ErrMsg& err)
{
    if (toTerminal(dest, unit)) {
        services::zvtog("t", 0, "%t", R"(\x)", R"(\x)", line, " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (err.isError()) return false;
    }
    if (toFile(dest, unit)) {
        std::string withBlank;
        withBlank.reserve(line.size() + 1);
        withBlank += ' ';
        withBlank += line;
        services::zvtog("f", unit, "%t", R"(\x)", R"(\x)", withBlank, " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (err.isError()) return false;
    }
    return true;
}

std::string_view elementName(const SetNameTables& t, std::int32_t set, std::int64_t element)
{
    // elad gives the place of the set's first element: if that is 21, element 3 is at 23.
    return t.stel(t.elad(set) + static_cast<std::int32_t>(element) - 1);
}

[[nodiscard]] bool namesKnown(const RunLabels& labels, std::int32_t set)
{
    // The order counts: tables is tested before it is followed, and set before its status is asked
    // for. When one test fails, writeRun prints numbers in place of names.
    return labels.names != 0 && labels.tables != nullptr && set >= 1 && labels.tables->stelst(set) == 'k';
}

template <class T, class Format>
void writeRun(std::string_view name, std::string_view dest, int unit, std::span<const T> values, std::int64_t first,
              std::int64_t n, std::int64_t step, const RunLabels& labels, const RunLayout& layout, Format format,
              ErrMsg& err)
{
    const RoutineTrace kTrace{name};
    if (labels.labelled != 0 && (labels.rowSet < 0 || labels.colSet < 0))
        return kTrace.internal("E-Bad SETNO", err);
    const std::int64_t p = layout.perLine;
    // Rounds up: n = 12 with p = 5 gives 11 / 5 + 1 = 3 lines, the last with 2 values. Division
    // truncates toward zero, so n = 0 still gives one line, which stays blank.
    const std::int64_t lines = (n - 1) / p + 1;
    if (lines <= 0) return;
    std::string line(kLine, ' ');
    std::string labelRow(kLine, ' ');
    std::string field;
    std::int64_t pos = first;
    for (std::int64_t l = 1; l <= lines; ++l) {
        const std::int64_t k = l < lines ? p : n - (lines - 1) * p;
        std::fill(line.begin(), line.end(), ' ');
        for (std::int64_t j = 1; j <= k; ++j) {
            const T v = values[static_cast<std::size_t>(pos + (j - 1) * step - 1)];
            // format writes straight into the buffer, so its width has to fit the layout's column.
            format(v, line.data() + layout.valueStart(static_cast<int>(j)) - 1);
        }
        // A run that fits one line gets column labels only if always is set; a longer one repeats
        // them above each line.
        const bool labelThis =
            labels.labelled != 0 && labels.colSet >= 1 && (n > p || labels.always != 0);
        if (labelThis) {
            std::fill(labelRow.begin(), labelRow.end(), ' ');
            // The tag takes columns 1 to 4 and the first label starts at 5 or 6, so they do not
            // overlap.
            if (labels.colTag != ' ') {
                put(labelRow, 1, "!%");
                labelRow[2] = labels.colTag;
                labelRow[3] = '=';
            } else {
                put(labelRow, 1, "!");
            }
            for (std::int64_t j = 1; j <= k; ++j) {
                const std::int64_t c = (l - 1) * p + j;
                // Reset for each label, because the length of field is the room a label has and
                // the row label below gives it another length.
                field.assign(static_cast<std::size_t>(layout.labelWidth()), ' ');
                if (namesKnown(labels, labels.colSet)) {
                    const std::string_view nm = elementName(*labels.tables, labels.colSet, c);
                    if (layout.real) services::assign(field, nm);
                    else zvptcs('r', services::trimmedView(nm), field, err);
                } else if (layout.real) {
                    zvptcs('c', std::to_string(c), field, err);
                } else {
                    zvptcs('r', "#" + std::to_string(c), field, err);
                }
                if (kTrace.failed(err)) return;
                put(labelRow, layout.labelStart(static_cast<int>(j)), field);
            }
        }
        // k > 0 keeps the row's label off the blank line of an empty run.
        if (labels.labelled != 0 && labels.rowSet >= 1 && l == 1 && k > 0) {
            const int at = layout.rowLabelAt(k);
            std::string tag = " !%";
            tag += labels.rowTag;
            tag += '=';
            put(line, at, tag);
            if (namesKnown(labels, labels.rowSet)) {
                field.assign(static_cast<std::size_t>(layout.rowNameRoom(k)), ' ');
                zvptcs('l', services::trimmedView(elementName(*labels.tables, labels.rowSet, labels.rowElement)),
                       field, err);
            } else {
                field.assign(static_cast<std::size_t>(layout.rowNumberRoom(k)), ' ');
                std::int32_t used = 0;
                if (!field.empty()) services::zvpitc(labels.rowElement, field, used, err);
            }
            if (kTrace.failed(err)) return;
            put(line, at + 5, field);
        }
        if (labelThis && l == 1 && !emit(dest, unit, " ", err)) return kTrace.trace();
        if (labelThis && !emit(dest, unit, labelRow, err)) return kTrace.trace();
        if (!emit(dest, unit, line, err)) return kTrace.trace();
        pos += p * step;
    }
}

[[nodiscard]] bool runInside(std::size_t size, std::int64_t first, std::int64_t n, std::int64_t step)
{
    // The step may be negative: first 5, n 3, step -2 ends at 1 and passes.
    if (n <= 0) return true;
    const std::int64_t last = first + (n - 1) * step;
    return std::min(first, last) >= 1 && std::max(first, last) <= static_cast<std::int64_t>(size);
}

}  // namespace

void zvoare(std::string_view dest, int unit, std::span<const float> values, std::int64_t first, std::int64_t n,
            std::int64_t step, const RunLabels& labels, ErrMsg& err)
{
    if (!runInside(values.size(), first, n, step)) return RoutineTrace{"ZVOARE"}.internal("E-Bad FIRST or N", err);
    const RunLayout layout{labels.labelled != 0 ? 4 : 5, 15, true, labels.labelled != 0};
    // The width 15 is shared with the layout above and the copy below; all three have to change
    // together.
    const services::RealEdit general{services::RealForm::G, 15, 8, 2, 1};
    std::string field;
    writeRun<float>("ZVOARE", dest, unit, values, first, n, step, labels, layout,
                    [&](float v, char* out) {
                        (void)services::editReal(v, general, field);
                        std::memcpy(out, field.data(), 15);
                    },
                    err);
}

void zvoaie(std::string_view dest, int unit, std::span<const std::int32_t> values, std::int64_t first,
            std::int64_t n, std::int64_t step, const RunLabels& labels, ErrMsg& err)
{
    if (!runInside(values.size(), first, n, step)) return RoutineTrace{"ZVOAIE"}.internal("E-Bad FIRST or N", err);
    const bool labelled = labels.labelled != 0;
    const RunLayout layout{5, labelled ? 11 : 10, false, labelled};
    // Same width as in the layout: 11 in columns 12 apart, or 10 in columns 11 apart, so one blank
    // parts the values either way.
    const services::IntEdit edit{labelled ? 11 : 10, -1};
    writeRun<std::int32_t>("ZVOAIE", dest, unit, values, first, n, step, labels, layout,
                           [&](std::int32_t v, char* out) { (void)services::editIntTo(v, edit, out); }, err);
}

void txwcar(int unit, std::span<const std::string> strings, std::int32_t declared, std::int32_t first,
            std::int32_t n, std::int32_t m, std::int32_t header, std::string_view headerText,
            std::string_view longName, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TXWCAR"};
    // The first string's size stands for all. With no strings w is 0, and no m meets both 1 <= m
    // and m <= w, so an empty span is refused even for n = 0.
    const std::int32_t w = strings.empty() ? 0 : static_cast<std::int32_t>(strings.front().size());
    services::tstlei(1, m, "E 1 110", err);
    if (!err.isError()) services::tstlei(m, w, "E 1 120", err);
    if (!err.isError()) services::tstlei(m, 2048, "E 1 130", err);
    if (!err.isError()) services::tstlei(1, first, "E 1 140", err);
    if (!err.isError()) services::tstlei(0, n, "E 1 150", err);
    if (!err.isError())
        services::tstlei(std::int64_t{first} + n - 1,
                         std::min<std::int64_t>(declared, static_cast<std::int64_t>(strings.size())), "E 1 160", err);
    if (kTrace.checkFailed(err)) return;
    if (header == 0) {
        services::zvtog("u", unit, " %i strings length %i ;", R"(\x)", R"(\x)", " ", " ", " ", n, m, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    } else {
        // The statement takes two lines here: the first ends in the word longname, the second
        // holds the quoted name and the closing semicolon.
        const std::string tail = R"(")" + std::string(headerText) + R"("  longname)";
        services::zvtog("u", unit, " %i strings length %i header %t", R"(\x)", R"(\x)", tail, " ", " ", n, m, 0.0f,
                        0.0f, err);
        if (kTrace.failed(err)) return;
        const std::string second = R"(  ")" + std::string(services::trimmedView(longName)) + R"(" ;)";
        services::zvtog("u", unit, "%t", R"(\x)", R"(\x)", second, " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    for (std::int32_t k = 0; k < n; ++k) {
        const std::string& s = strings[static_cast<std::size_t>(first - 1 + k)];
        services::zvtog("u", unit, "%s", R"(\x)", R"(\x)", std::string_view(s).substr(0, static_cast<std::size_t>(m)),
                        " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
}

void txwiss(int unit, std::span<const std::int32_t> values, std::int64_t first, std::int64_t n, std::int64_t step,
            std::int32_t width, std::string_view separator, std::int32_t& done, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TXWISS"};
    if (!runInside(values.size(), first, n, step)) return kTrace.internal("E-Bad FIRST or N", err);
    // A width of 80 gives 79 / 12 = 6 a line. Widths 1 to 12 give 0, which is raised to 1 because
    // the loop advances by v and would not end otherwise.
    std::int64_t v = width >= 1 ? (width - 1) / 12 : n;
    v = std::max<std::int64_t>(v, 1);
    services::RecordFile* file = services::unitFile(unit);
    std::string line;
    // Only a starting capacity, capped at 4096 values; append still grows the line when v is
    // larger.
    line.reserve(static_cast<std::size_t>(1 + std::min<std::int64_t>(v, 4096) * (10 + std::int64_t(separator.size()))));
    const services::IntEdit edit{10, -1};
    std::int64_t pos = first;
    for (std::int64_t at = 0; at < n; at += v) {
        const std::int64_t k = std::min(v, n - at);
        line.assign(1, ' ');
        for (std::int64_t j = 0; j < k; ++j) {
            // Kept as an offset, because append may move the buffer; the address is formed
            // afterwards.
            const std::size_t here = line.size();
            line.append(10, ' ');
            (void)services::editIntTo(values[static_cast<std::size_t>(pos - 1)], edit, line.data() + here);
            line.append(separator);
            pos += step;
        }
        services::IoStatus st;
        // The file is tested only when there is a line to write, so n = 0 ends with done = 1 even
        // without a file. Lines written before a failure stay written.
        if (file == nullptr || !file->writeLine(line, st)) {
            services::zvto1(R"(\n Error writing integer data to text file in %s)", "spreadsheet form.", 0, err);
            done = 0;
            if (kTrace.failed(err)) return;
            return;
        }
    }
    done = 1;
}

}  // namespace harray
