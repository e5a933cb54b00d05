/*
 * Prints an array of up to seven dimensions, or a part of one, as titled two-dimensional tables. A
 * display starts in pqdsp, which builds heading, title and footer lines, writes the notice for an
 * empty part itself and otherwise passes everything to wr7dmt. That routine copies one submatrix
 * at a time into the caller's work array, rewrites two title lines for it and calls wr2dmt. Page
 * number and lines used travel in the page block and, when displays share pages, go back into the
 * settings for the next display. Each step checks the error state before the next one starts.
 */
#include "harray/display.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "harray/pagetext.hpp"
#include "services/arrayutil.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace harray {
namespace {

using services::RoutineTrace;

// Lines of the page header, page footer and title blocks, and their room.
constexpr std::size_t kTextLine = 200;
// On a new page the heading, the size line and the dashes take three of these, which leaves two
// for labels.
constexpr std::size_t kHeaderRoom = 5;
constexpr std::size_t kFooterRoom = 4;
// Without a new page the title has four lines of its own (plus signs, heading, size line, closing
// blank), and wr7dmt needs two more free behind those in use. Two label lines therefore fill the
// block: 4 + 2 + 2 = 8.
constexpr std::size_t kTitleRoom = 8;
// Component texts of a display.
constexpr std::size_t kComponentText = 128;

// Lines are padded to the widest page pqdsp accepts, 200 columns. This also meets the minimum of
// 70 characters that wr7dmt demands of the title lines.
std::string textLine(std::string_view s) { return services::padded(s, kTextLine); }

// The component text as a string of its significant length.
[[nodiscard]] bool componentText(const RoutineTrace& trace, std::int32_t ndim, std::span<const std::int32_t> sets,
                   std::span<const std::int32_t> elements, const SetNameTables* tables, std::string& out,
                   ErrMsg& err)
{
    // The tables are dereferenced below, so a null pointer has to be refused here. The message
    // goes through the caller's trace, and out is left unchanged on failure.
    if (tables == nullptr) {
        trace.internal("E-Set tables not given", err);
        return false;
    }
    // zvsesz works on a text that already has its full size and reports the used length
    // separately, hence the blanks first and the cut afterwards.
    std::string text(kComponentText, ' ');
    std::int32_t length = 0;
    zvsesz(ndim, sets, elements, *tables, text, length, err);
    if (trace.failed(err)) return false;
    out = text.substr(0, static_cast<std::size_t>(length));
    return true;
}

// The kind's storage array must hold every position its sizes name.
[[nodiscard]] bool holdsSizes(const DisplayArray& a)
{
    // The extents are multiplied in 64 bits through a checked product, since seven 32-bit sizes
    // can overflow. The storage may be longer than the product but not shorter. wr7dmt calls this
    // only once the sizes are known to be positive, which keeps the unsigned comparison valid.
    const Sizes7& sizes = a.kind == 'r' ? a.realSizes : a.intSizes;
    std::array<std::int64_t, 7> wide{};
    std::copy(sizes.begin(), sizes.end(), wide.begin());
    std::int64_t product = 0;
    if (!services::checkedProduct(wide, product)) return false;
    const std::size_t held = a.kind == 'r' ? a.reals.size() : a.ints.size();
    return static_cast<std::uint64_t>(product) <= held;
}

}  // namespace

void zvsesz(std::int32_t ndim, std::span<const std::int32_t> sets, std::span<const std::int32_t> elements,
            const SetNameTables& tables, std::string& text, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVSESZ"};
    zvses2(ndim, ',', sets, elements, tables, text, length, err);
    if (kTrace.failed(err)) return;
}

// The array description is checked before anything is changed. Once the title count has been
// raised, every exit goes through restore, so the caller finds its text counts and page[3] as they
// were, while the other page values stay advanced.
void wr7dmt(const DisplayArray& a, const WorkArrays& work, PageBlock& page, LayoutBlock& layout,
            NumberBlock& number, PageTexts& texts, PrintRun& run, std::int32_t labels, std::int32_t oneDimAsRow,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WR7DMT"};
    if (a.kind != 'r' && a.kind != 'i') return kTrace.internal("E-Unexpected DTYPE", err);
    const bool real = a.kind == 'r';
    const Sizes7& sizes = real ? a.realSizes : a.intSizes;
    bool inputsOk = a.ndim >= 0 && a.ndim <= 7;
    for (std::size_t d = 0; d < 7 && inputsOk; ++d) {
        // The last position shown must lie inside the extent: first 3 with count 4 needs a size of
        // at least 6. The sum is widened to 64 bits so that large values cannot wrap. A count of 0
        // is accepted.
        inputsOk = a.realSizes[d] >= 1 && sizes[d] >= 1 && a.counts[d] >= 0 && a.first[d] >= 1 &&
                   std::int64_t{a.first[d]} + a.counts[d] - 1 <= sizes[d];
    }
    inputsOk = inputsOk && holdsSizes(a);
    if (!inputsOk) return kTrace.fail("E-Check failure on inputs", err);

    // The varying dimensions, in order: rows, columns, then the looped ones.
    std::vector<std::size_t> varying;
    // A dimension with a single position does not vary and takes no part in the table. Counts 3,
    // 1, 4, 2 give rows from the first dimension, columns from the third and a loop over the
    // fourth.
    for (std::size_t d = 0; d < 7; ++d)
        if (a.counts[d] >= 2) varying.push_back(d);
    // One zero count empties the whole part, even where other dimensions vary, so rows and columns
    // both become 0.
    const bool empty = std::any_of(a.counts.begin(), a.counts.end(), [](std::int32_t c) { return c == 0; });
    const std::int32_t rows = empty ? 0 : varying.size() >= 1 ? a.counts[varying[0]] : 1;
    const std::int32_t cols = empty ? 0 : varying.size() >= 2 ? a.counts[varying[1]] : 1;
    const auto isRowOrCol = [&](std::size_t d) {
        return (varying.size() >= 1 && d == varying[0]) || (varying.size() >= 2 && d == varying[1]);
    };

    const std::int32_t entryHeader = texts.headerCount;
    const std::int32_t entryFooter = texts.footerCount;
    const std::int32_t entryTitle = texts.titleCount;
    const std::int32_t entryMode = page[3];
    const auto restore = [&] {
        texts.headerCount = entryHeader;
        texts.footerCount = entryFooter;
        texts.titleCount = entryTitle;
        page[3] = entryMode;
    };
    std::size_t header1 = 0;
    if (a.ndim >= 1) {
        if (!texts.title.empty() && texts.title.front().size() < 70) {
            run.second.set("E-Matrix headers too short");
            return kTrace.fail("E-Matrix headers too short", err);
        }
        if (static_cast<std::size_t>(texts.titleCount) + 2 > texts.title.size()) {
            run.second.set("E-Too many matrix headers already defined");
            return kTrace.fail("E-Too many matrix headers already defined", err);
        }
        // Zero-based place of the first of the two submatrix lines: with four title lines in use
        // they go to entries 4 and 5. Both are overwritten for each submatrix.
        header1 = static_cast<std::size_t>(texts.titleCount);
        texts.titleCount += 2;
    }

    const std::int64_t cells = std::int64_t{rows} * cols;
    const std::int64_t room = real ? static_cast<std::int64_t>(work.reals.size()) : static_cast<std::int64_t>(work.ints.size());
    // The work array has to hold one submatrix, not the whole part. The comparison is done in 64
    // bits, and the figures are capped for the message because incpar is given 32-bit values.
    if (cells > room) {
        services::incpar(static_cast<std::int32_t>(std::min<std::int64_t>(cells, INT32_MAX)),
                         static_cast<std::int32_t>(std::min<std::int64_t>(room, INT32_MAX)),
                         real ? work.realName : work.intName, err);
        restore();
        return kTrace.trace();
    }

    const std::string name(a.name.substr(0, services::sigLen(a.name)));
    std::string whole;
    // All elements are zero here, so the text names the set of each argument. It stays the same
    // for all submatrices and is built once.
    if (a.ndim >= 1 && !componentText(kTrace, a.ndim, a.shownSets, Sizes7{}, a.tables, whole, err)) return restore();

    // The looped dimensions' current indices; the first submatrix at their
    // first positions.
    Sizes7 index = a.first;
    const bool asRow = oneDimAsRow != 0 && varying.size() == 1;
    const std::size_t looped = varying.size() > 2 ? varying.size() - 2 : 0;
    // One pass for each combination of the looped dimensions: counts 3, 4, 2, 5 give 2 x 5 = 10
    // tables of 3 by 4. An empty part still gets one pass, with no values copied.
    std::int64_t submatrices = 1;
    for (std::size_t v = 2; v < varying.size(); ++v) submatrices *= a.counts[varying[v]];
    if (empty) submatrices = 1;

    // A working copy, because wholeTitle is switched off after the first submatrix and the
    // caller's own setting must survive.
    PrintRun call = run;
    for (std::int64_t sub = 1; sub <= submatrices; ++sub) {
        // Values of this submatrix into the work array, column by column.
        for (std::int32_t c = 1; c <= cols && !empty; ++c) {
            for (std::int32_t r = 1; r <= rows; ++r) {
                Sizes7 at = index;
                if (varying.size() >= 1) at[varying[0]] = a.first[varying[0]] + r - 1;
                if (varying.size() >= 2) at[varying[1]] = a.first[varying[1]] + c - 1;
                std::int64_t pos = 0;
                // Zero-based storage position with the first index fastest, built from the last
                // dimension down. With sizes 3 and 4, element (2,3) gives 2, then 2 * 3 + 1 = 7.
                // Unused dimensions have size 1 and index 1 and add nothing.
                for (std::size_t d = 7; d-- > 0;) pos = pos * sizes[d] + (at[d] - 1);
                // Columns are packed without gaps using the rows shown, not the storage extent:
                // with 3 rows, row 1 of column 2 goes to entry 3.
                const std::size_t to = static_cast<std::size_t>(std::int64_t{c - 1} * rows + r - 1);
                if (real) work.reals[to] = a.reals[static_cast<std::size_t>(pos)];
                else work.ints[to] = a.ints[static_cast<std::size_t>(pos)];
            }
        }

        if (a.ndim >= 1) {
            Sizes7 shown{};
            std::string positions;
            for (std::size_t d = 0; d < static_cast<std::size_t>(a.ndim); ++d) {
                const bool loopedDim = a.counts[d] >= 2 && !isRowOrCol(d);
                // A looped dimension is shown by its current element, the others by their fixed
                // element or, at 0, by their set name. The positions text gives ranges for rows
                // and columns and single numbers elsewhere, such as "1-3, 1-4, 2" for the second
                // table of a 3 x 4 x 2 array.
                shown[d] = loopedDim ? index[d] : a.fixed[d];
                const std::int32_t start = a.fixed[d] != 0 ? a.fixed[d] : a.first[d];
                if (!positions.empty()) positions += ", ";
                if (isRowOrCol(d)) positions += std::to_string(start) + "-" + std::to_string(std::int64_t{start} + a.counts[d] - 1);
                else if (loopedDim) positions += std::to_string(a.fixed[d] != 0 ? a.fixed[d] : index[d]);
                else positions += std::to_string(start);
            }
            std::string part;
            if (!componentText(kTrace, a.ndim, a.shownSets, shown, a.tables, part, err)) return restore();
            texts.title[header1] = textLine(" Next submatrix contains numbers from " + name + part + " part, which are");
            texts.title[header1 + 1] = textLine("  positions (" + positions + ") of " + name + whole + ".");
        }

        const bool firstSub = sub == 1;
        const bool lastSub = sub == submatrices;
        // Bit 1 of the entry mode is passed on with the first submatrix only and bit 2 with the
        // last only. Entry mode 3 over three submatrices gives 1, 0, 2; a single submatrix gets 3.
        page[3] = (firstSub && (entryMode & 1) != 0 ? 1 : 0) + (lastSub && (entryMode & 2) != 0 ? 2 : 0);

        MatrixNames names;
        names.names = labels;
        names.tables = a.tables;
        layout[1] = varying.size() >= 1 ? a.first[varying[0]] : 1;
        layout[2] = varying.size() >= 2 ? a.first[varying[1]] : 1;
        if (varying.size() >= 1) {
            names.rowSet = a.shownSets[varying[0]];
            names.rowFlag = a.fixed[varying[0]];
        }
        if (varying.size() >= 2) {
            names.colSet = a.shownSets[varying[1]];
            names.colFlag = a.fixed[varying[1]];
        }
        MatrixBlock block{rows, cols, 1, 1};
        // With one varying dimension the values lie consecutively in the work array, so a column
        // of 5 can be read as a 1 by 5 block without moving data. Only the names, flags and
        // starting positions change places.
        if (asRow) {
            std::swap(names.rowSet, names.colSet);
            std::swap(names.rowFlag, names.colFlag);
            std::swap(layout[1], layout[2]);
            block = MatrixBlock{1, rows, 1, 1};
        }
        MatrixValues values;
        values.kind = a.kind;
        // An empty block has 0 rows and columns, but the extents given for the work array are kept
        // at 1 or more.
        const std::int32_t workRows = std::max(block.rows, 1);
        const std::int32_t workCols = std::max(block.cols, 1);
        if (real) {
            values.reals = work.reals;
            values.realRows = workRows;
            values.realCols = workCols;
        } else {
            values.ints = work.ints;
            values.intRows = workRows;
            values.intCols = workCols;
        }
        call.wholeTitle = firstSub ? run.wholeTitle : 0;
        wr2dmt(values, block, page, layout, number, texts, call, names, err);
        // Handed back before the error test, so that the caller also sees the message and answer
        // of a submatrix that failed.
        run.pause = call.pause;
        run.answer = call.answer;
        run.second = call.second;
        if (err.isError() || run.second.first() == 'E') {
            restore();
            return kTrace.trace();
        }
        // An answer of 'f' skips the remaining submatrices without counting as an error; the
        // counts are still restored below.
        if (run.answer == 'f') break;

        // Next combination of the looped dimensions, the first fastest.
        for (std::size_t v = 0; v < looped; ++v) {
            const std::size_t d = varying[v + 2];
            if (index[d] < a.first[d] + a.counts[d] - 1) {
                ++index[d];
                break;
            }
            index[d] = a.first[d];
        }
    }
    restore();
}

void pqdsp(const DisplayRequest& r, blocks::Pqdspi& settings, const blocks::Pqdspl& switches, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQDSP"};
    const std::int32_t width = settings(1);
    const std::int32_t length = settings(2);
    if (width < 70 || width > 200 || length < 20) return kTrace.internal("E-DSPWID or DSPLPG not as expected", err);
    settings(3) = std::clamp(settings(3), 0, 10);
    if (r.caller != "pq" && r.caller != "bq") return kTrace.internal("E-Unexpected CALLER", err);

    const bool newPage = switches(1) != 0;
    const DisplayArray& a = r.array;
    const std::size_t n = static_cast<std::size_t>(std::clamp(a.ndim, 0, 7));
    bool whole = true;
    for (std::size_t d = 0; d < n; ++d) {
        // The display counts as whole only if each dimension starts at 1, covers at least the
        // declared set, is not fixed to an element and runs over the declared set itself. A single
        // departure selects the "part of" heading.
        whole = whole && a.first[d] == 1 && a.counts[d] >= r.fullSizes[d] && a.fixed[d] == 0 &&
                a.shownSets[d] == r.declaredSets[d];
    }

    // Headings.
    const std::string name(a.name.substr(0, services::sigLen(a.name)));
    std::string declared;
    std::string part;
    if (a.ndim >= 1 && !componentText(kTrace, a.ndim, r.declaredSets, Sizes7{}, a.tables, declared, err)) return;
    if (!whole && !componentText(kTrace, a.ndim, a.shownSets, a.fixed, a.tables, part, err)) return;
    std::string size(kComponentText, ' ');
    std::int32_t sizeLength = 0;
    zvcxsz(a.ndim, a.counts, size, sizeLength, err);
    if (kTrace.failed(err)) return;
    size.resize(static_cast<std::size_t>(sizeLength));

    // The %1 stands for the page number and is left in the text, since the heading is built once
    // and serves every page.
    const std::string pagePrefix = newPage ? "Page %1 of " : "";
    std::string heading;
    std::string sizeLine;
    if (whole) {
        heading = pagePrefix + "Display of (all of) '" + name + declared + "'.";
        sizeLine = " This coefficient is of size " + size + ".";
    } else {
        heading = pagePrefix + "Display of the " + name + part + " part of";
        sizeLine = " '" + name + declared + "'." + " This part is of size " + size + ".";
    }
    std::vector<std::string> labels;
    for (const std::string& l : r.labels)
        if (!services::isBlank(l)) labels.push_back(textLine(l));

    const std::string dashes = textLine(std::string(static_cast<std::size_t>(width - 4), '-'));
    PageTexts texts;
    // The blocks are filled to their full room, not just to the lines in use, because wr7dmt
    // measures the free title lines by the size of the vector.
    texts.header.assign(kHeaderRoom, textLine(""));
    texts.footer.assign(kFooterRoom, textLine(""));
    texts.title.assign(kTitleRoom, textLine(""));
    std::vector<std::string> headerLines;
    std::vector<std::string> titleLines;
    std::vector<std::string> footerLines;
    if (newPage) {
        headerLines = {textLine(heading), textLine(sizeLine)};
        headerLines.insert(headerLines.end(), labels.begin(), labels.end());
        headerLines.push_back(dashes);
        footerLines = {dashes, textLine(heading)};
    } else {
        titleLines = {std::string(kTextLine, '+'), textLine(heading), textLine(sizeLine)};
        titleLines.insert(titleLines.end(), labels.begin(), labels.end());
        titleLines.push_back(textLine(""));
        headerLines = {textLine(r.caller == "bq" ? "Page %1 of this BELDRAM output" : "Page %1 of this Display file"),
                       dashes};
    }
    // Room for the label lines: the header and title blocks are of fixed size.
    services::incpar(static_cast<std::int32_t>(headerLines.size()), kHeaderRoom, "page header lines", err);
    if (!err.isError())
        services::incpar(static_cast<std::int32_t>(titleLines.size()), kTitleRoom, "display title lines", err);
    // The copies below write into blocks of fixed size, so too many label lines must have ended
    // the display by this point.
    if (kTrace.failed(err)) return;
    std::copy(headerLines.begin(), headerLines.end(), texts.header.begin());
    std::copy(footerLines.begin(), footerLines.end(), texts.footer.begin());
    std::copy(titleLines.begin(), titleLines.end(), texts.title.begin());
    texts.headerCount = static_cast<std::int32_t>(headerLines.size());
    texts.footerCount = static_cast<std::int32_t>(footerLines.size());
    texts.titleCount = static_cast<std::int32_t>(titleLines.size());

    const bool empty = std::any_of(a.counts.begin(), a.counts.end(), [](std::int32_t c) { return c == 0; });
    // An empty part is finished here and does not reach wr7dmt, so this branch writes its own
    // headings and keeps its own line count.
    if (empty) {
        std::int32_t page = settings(4);
        std::int32_t used = settings(5);
        const std::array<std::string, 1> repl = {std::to_string(1)};
        const std::array<std::int32_t, 1> replLength = {1};
        if (newPage) {
            const std::string ff(1, static_cast<char>(services::zvbnf1("ff", err)));
            if (kTrace.failed(err)) return;
            services::zvtog("u", r.unit, "%s", R"(\x)", R"(\x)", ff, " ", " ", 0, 0, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            page = 1;
            wrparl(r.unit, texts.header, 1, texts.headerCount, repl, replLength, width, err);
            if (kTrace.failed(err)) return;
            used = texts.headerCount;
        } else {
            services::zvtog("u", r.unit, R"(\n\n\n )", R"(\x)", R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            wrparl(r.unit, texts.title, 1, texts.titleCount, repl, replLength, width, err);
            if (kTrace.failed(err)) return;
            // The three extra lines are the line feeds written ahead of the title.
            used += texts.titleCount + 3;
        }
        services::zvtog("u", r.unit, R"(\n\n  (There is no data to show since one of the %s.)\n\n)", R"(\x)",
                        R"(\x)", "sets is empty", " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        used += 5;
        settings(4) = page;
        settings(5) = used;
        if (newPage && r.unit != 0) {
            // Blank lines push the footer to the bottom of the page. With length 60 and 8 lines
            // used, 49 are written; a count of zero or less writes none. The terminal gets neither
            // the filling nor the footer.
            for (std::int32_t j = 0; j < length - used - 3; ++j) {
                services::zvtog("u", r.unit, " ", R"(\x)", R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
                if (kTrace.failed(err)) return;
            }
            wrparl(r.unit, texts.footer, 1, texts.footerCount, repl, replLength, width, err);
            if (kTrace.failed(err)) return;
        }
        return;
    }

    // With a new page the page number and line count start at 0 and both mode bits are set. On
    // shared pages they continue from the settings, and the mode is 0.
    PageBlock page{length, width, newPage ? 0 : settings(4), newPage ? 3 : 0, newPage ? 0 : settings(5), 9};
    LayoutBlock layout{1, 1, 1, 1};
    NumberBlock number{9, settings(3), 1, switches(2) != 0 ? 0 : 1, 1};
    PrintRun run;
    run.unit = r.unit;
    run.pause = 0;
    run.wholeTitle = 1;
    // Taken before wr7dmt adds its two lines, so it covers the display's own title but not the
    // submatrix headers.
    run.titleOnce = texts.titleCount;
    wr7dmt(a, r.work, page, layout, number, texts, run, 1, switches(3), err);
    // A message left in run.second while err holds no error is turned into one: its first
    // character becomes 'E' whatever it was. An error already in err takes precedence.
    if (!run.second.blank() && !err.isError()) {
        err = run.second;
        err.at(1) = 'E';
        return kTrace.report(err);
    }
    if (err.isError()) return kTrace.trace();
    // The page state is carried on only after a display that succeeded; a failed one leaves the
    // stored page number and line count as they were.
    if (!newPage) {
        settings(4) = page[2];
        settings(5) = page[4];
    }
}

}  // namespace harray
