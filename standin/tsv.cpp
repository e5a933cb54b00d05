/*
 * Loads a tab-separated file into memory in one pass and offers lookups by column name and strict
 * integer parsing of its fields. The first line that is neither blank nor a comment fixes the
 * columns, and each later row must match their count, which lets field index a row by column
 * position. Errors end the read at once, leaving the rows already stored in the table.
 */
#include "standin/tsv.hpp"

#include <charconv>
#include <fstream>

#include "services/errors.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"READTSV"};

std::string baseName(const std::string& path)
{
    // Only '/' separates: "a/b.tsv" gives "b.tsv", and a path without one is returned whole.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> split(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The piece after the last tab is added before the loop ends, so n tabs give n + 1 fields.
    // Empty ones are kept: two adjacent tabs yield an empty field between them.
    while (true) {
        const auto tab = line.find('\t', start);
        out.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return out;
}

}  // namespace

int TsvTable::column(std::string_view name) const
{
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (columns[k] == name) return static_cast<int>(k);
    return -1;
}

const std::string& field(const TsvTable& t, const TsvRow& r, std::string_view column)
{
    // The reference points into the row and lasts only as long as its fields.
    return r.fields[static_cast<std::size_t>(t.column(column))];
}

void rowError(const TsvTable& t, int line, std::string_view what, ErrMsg& err)
{
    std::string text = "E-" + t.file + " line " + std::to_string(line) + ": ";
    text += what;
    kTrace.fail(text, err);
}

bool parseInt(std::string_view text, long long& value)
{
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a leading minus but no plus, so the plus is skipped here.
    if (*first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Requiring the end to be reached rejects "12a", although value already holds 12 by then; use
    // value only on true. Overflow is reported through ec.
    return ec == std::errc{} && end == last && first != last;
}

void readTsv(const std::string& path, TsvTable& table, ErrMsg& err)
{
    table = TsvTable{};
    table.file = baseName(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) return kTrace.fail("E-Cannot read " + table.file, err);
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line)) {
        // Counted before any line is skipped, so messages match the line numbers of the file
        // itself.
        ++number;
        // Binary mode leaves the carriage return of CRLF files in place; kept, it would become
        // part of the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto fields = split(line);
        if (!header) {
            for (std::size_t k = 0; k < fields.size(); ++k) {
                if (fields[k].empty()) return rowError(table, number, "empty column name", err);
                for (std::size_t j = 0; j < k; ++j)
                    if (fields[j] == fields[k]) return rowError(table, number, "column " + fields[k] + " twice", err);
            }
            table.columns = std::move(fields);
            header = true;
            continue;
        }
        if (fields.size() != table.columns.size())
            return rowError(table, number,
                            std::to_string(fields.size()) + " fields, header has " +
                                std::to_string(table.columns.size()),
                            err);
        table.rows.push_back(TsvRow{number, std::move(fields)});
    }
    // getline stops alike at the end of the file and on a read error. Testing this first keeps a
    // failed read from being reported as a missing header.
    if (in.bad()) return kTrace.fail("E-Error reading " + table.file, err);
    if (!header) return kTrace.fail("E-" + table.file + " has no header line", err);
}

}  // namespace standin
