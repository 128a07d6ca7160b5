/*
 * Writes an ExportTable into a one-sheet workbook through libxlsxwriter in constant-memory mode,
 * so everything must reach the sheet in row order. Column widths are set first, then the title
 * block, the heading row and the data rows, and last the frozen panes and an autofilter over the
 * heading and data. Text cells pass through xlsxCellText, which cuts them to the cell limit and
 * converts them to UTF-8. Numeric kinds get a number format through formatOf. closeWorkbook writes
 * the file and turns a library error into a message, preferring the system's text when the file
 * could not be created.
 */
#include "export/export_xlsx.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <xlsxwriter.h>

namespace {

// Excel keeps at most this many characters in a cell.
constexpr qsizetype cellCharacterLimit = 32767;
// Column widths in characters: room for the widest text, within reason.
constexpr double narrowestColumn = 6;
constexpr double widestColumn = 60;

// The width of the longest line of `text`, in characters.
qsizetype longestLine(const QString& text) {
    // Measures each newline-separated line and keeps the longest. For "ab\ncde" the first pass
    // measures 2 and moves to 3, and the second finds no newline, takes the end 6 and measures 3.
    // An empty text gives 0.
    qsizetype longest = 0;
    qsizetype start = 0;
    // The `<=` lets a text that ends in a newline measure its empty last line (0) before the loop
    // stops.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            end = text.size();
        }
        longest = std::max(longest, end - start);
        // Steps past the newline; after the last line this goes beyond the size and ends the loop.
        start = end + 1;
    }
    return longest;
}

// Cuts the title to 31 characters before the forbidden characters become spaces, so replacing
// never changes the length. A title that is blank after that gives "Data".
std::string sheetName(const QString& title) {
    QString name = title.left(31);
    for (const QChar forbidden : QStringLiteral("[]:*?/\\")) {
        name.replace(forbidden, QLatin1Char(' '));
    }
    return name.trimmed().isEmpty() ? std::string("Data") : name.toStdString();
}

} // namespace

std::optional<QString> writeXlsxFile(const ExportTable& table, const QString& path) {
    // Converts the path to the file-system encoding expected by the C library.
    const QByteArray fileName = QFile::encodeName(path);
    // Holds the bytes that options.tmpdir points into. It lives until the function returns, which
    // is after closeWorkbook has finished with the temporary files.
    const QByteArray temporaryFolder = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    // Rows go straight to disk as they are written: 10,000 rows never sit in memory twice.
    options.constant_memory = LXW_TRUE;
    // The options field is a non-const char pointer, so the const is cast away for the library to
    // read it.
    options.tmpdir = const_cast<char*>(temporaryFolder.constData());
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (workbook == nullptr) {
        // A null workbook leaves the cause in errno, reported as the system's message.
        return qt_error_string(errno);
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName(table.title).c_str());

    lxw_format* titleFormat = workbook_add_format(workbook);
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);
    lxw_format* headingFormat = workbook_add_format(workbook);
    format_set_bold(headingFormat);
    format_set_bottom(headingFormat, LXW_BORDER_THIN);
    lxw_format* integerFormat = workbook_add_format(workbook);
    format_set_num_format(integerFormat, "0");
    lxw_format* percentFormat = workbook_add_format(workbook);
    format_set_num_format(percentFormat, "0%");
    lxw_format* ratingFormat = workbook_add_format(workbook);
    format_set_num_format(ratingFormat, "0.0");
    // A day reads as the page writes it.
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy-mm-dd");

    // Maps a cell kind to its number format. Decimal gets none (the default format), and text
    // never reaches this lambda because the row loop writes text separately.
    const auto formatOf = [&](ExportCell::Kind kind) -> lxw_format* {
        switch (kind) {
        case ExportCell::Kind::integer:
            return integerFormat;
        case ExportCell::Kind::percent:
            return percentFormat;
        case ExportCell::Kind::rating:
            return ratingFormat;
        case ExportCell::Kind::date:
            return dateFormat;
        case ExportCell::Kind::decimal:
        case ExportCell::Kind::text:
            return nullptr;
        }
        return nullptr;
    };

    // Column widths first: the sheet's column settings come before its rows in the file.
    const auto columnCount = static_cast<lxw_col_t>(table.columns.size());
    for (lxw_col_t column = 0; column < columnCount; ++column) {
        qsizetype widest = longestLine(table.columns.at(column));
        for (const QList<ExportCell>& row : table.rows) {
            // Rows shorter than the heading list are skipped for this column.
            if (column < row.size()) {
                widest = std::max(widest, longestLine(row.at(column).text));
            }
        }
        const double width =
            std::clamp(static_cast<double>(widest) + 2, narrowestColumn, widestColumn);
        worksheet_set_column(sheet, column, column, width, nullptr);
    }

    // The title block: the page, the filter and search in force, the time of the data.
    lxw_row_t row = 0;
    worksheet_write_string(sheet, row++, 0, xlsxCellText(table.title).c_str(), titleFormat);
    for (const QString& line : {table.scope, table.updatedText()}) {
        if (!line.isEmpty()) {
            worksheet_write_string(sheet, row++, 0, xlsxCellText(line).c_str(), nullptr);
        }
    }
    ++row;

    const lxw_row_t headingRow = row;
    for (lxw_col_t column = 0; column < columnCount; ++column) {
        worksheet_write_string(sheet, headingRow, column,
                               xlsxCellText(table.columns.at(column)).c_str(), headingFormat);
    }
    for (const QList<ExportCell>& cells : table.rows) {
        // Incrementing before writing puts the first data row at headingRow + 1. After the loop
        // `row` is the last data row, or the heading row when there is no data.
        ++row;
        for (lxw_col_t column = 0; column < cells.size() && column < columnCount; ++column) {
            const ExportCell& cell = cells.at(column);
            if (cell.kind == ExportCell::Kind::text) {
                // Always a text cell: whatever it begins with, it is never run as a formula.
                worksheet_write_string(sheet, row, column, xlsxCellText(cell.text).c_str(),
                                       nullptr);
            } else {
                // For numeric kinds only cell.number is written; cell.text is not used.
                worksheet_write_number(sheet, row, column, cell.number, formatOf(cell.kind));
            }
        }
    }
    // Freezes every row down to and including the heading, so the heading stays visible while
    // scrolling.
    worksheet_freeze_panes(sheet, headingRow + 1, 0);
    // Guards `columnCount - 1`, which would wrap around for an unsigned zero. With no data rows
    // the filter covers the heading row alone.
    if (columnCount > 0) {
        worksheet_autofilter(sheet, headingRow, 0, row, columnCount - 1);
    }

    // workbook_close frees the workbook, so the pointer must not be used after this call.
    return closeWorkbook(workbook);
}

std::string xlsxCellText(const QString& text) {
    // The limit counts UTF-16 units, as QString::size does.
    return (text.size() > cellCharacterLimit ? text.left(cellCharacterLimit) : text).toStdString();
}

std::optional<QString> closeWorkbook(lxw_workbook* workbook) {
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        // Captured right after workbook_close, before any other call can change errno.
        const int systemError = errno;
        // Only a failure to create the file uses the system's reason, and only when errno is set.
        // Every other error uses the library's own message.
        return error == LXW_ERROR_CREATING_XLSX_FILE && systemError != 0
                   ? qt_error_string(systemError)
                   : QString::fromUtf8(lxw_strerror(error));
    }
    return std::nullopt;
}
