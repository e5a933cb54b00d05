// Tab-separated manifest tables: a header line naming the columns, "#"
// comment lines and blank lines skipped, one row a line.  Every row keeps
// its line number so that a fault names the file and the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace standin {

struct TsvRow {
    int line = 0;                       // 1-based line in the file
    std::vector<std::string> fields;
};

struct TsvTable {
    std::string file;                   // the file's own name, for messages
    std::vector<std::string> columns;
    std::vector<TsvRow> rows;

    // Column position of a name, or -1.
    int column(std::string_view name) const;
};

// Reads a table.  A row whose field count differs from the header's, a
// header with a repeated or empty column name, or an unreadable file is an
// error naming the file (and the line).
void readTsv(const std::string& path, TsvTable& table, services::ErrMsg& err);

// "E-<file> line <n>: <what>" cut to the message width.
void rowError(const TsvTable& t, int line, std::string_view what, services::ErrMsg& err);

// The field of a named column in a row; the column must exist.
const std::string& field(const TsvTable& t, const TsvRow& r, std::string_view column);

// A whole decimal number (optional sign, digits only), else false.
[[nodiscard]] bool parseInt(std::string_view text, long long& value);

}  // namespace standin
