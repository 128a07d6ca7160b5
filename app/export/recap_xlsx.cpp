/*
 * Builds the Excel recap with libxlsxwriter. writeRecapXlsxFile opens a workbook at the target
 * path, keeps its scratch files in the system temp folder and creates one shared Formats set. It
 * then adds an optional summary sheet, then one sheet per participant, and ends through
 * closeWorkbook. Sheet names come from recapSheetNames with the summary name reserved, so the
 * summary's links match the names the participant sheets receive. Cancellation is polled before
 * each participant and once more before closing; on cancellation or a failed sheet the workbook is
 * freed instead of closed.
 */
#include "export/export_xlsx.h"
#include "export/recap_writers.h"

#include "macos/common/text_format.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <xlsxwriter.h>

namespace {

// Also passed to recapSheetNames as an already used name, so no participant sheet can take it.
const QString summarySheet = QStringLiteral("Ringkasan");

// The formats of a recap workbook.
struct Formats {
    // Formats are added once per workbook and owned by it, so these pointers stay valid only until
    // the workbook is closed or freed.
    explicit Formats(lxw_workbook* workbook) {
        title = workbook_add_format(workbook);
        format_set_bold(title);
        format_set_font_size(title, 14);
        quiet = workbook_add_format(workbook);
        // Colours are written as 0xRRGGBB.
        format_set_font_color(quiet, 0x6E6E73);
        bold = workbook_add_format(workbook);
        format_set_bold(bold);
        heading = workbook_add_format(workbook);
        format_set_bold(heading);
        format_set_bottom(heading, LXW_BORDER_THIN);
        format_set_pattern(heading, LXW_PATTERN_SOLID);
        format_set_bg_color(heading, 0xEEF1F5);
        wrapped = workbook_add_format(workbook);
        format_set_text_wrap(wrapped);
        format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);
        top = workbook_add_format(workbook);
        format_set_align(top, LXW_ALIGN_VERTICAL_TOP);
        integer = workbook_add_format(workbook);
        format_set_num_format(integer, "0");
        format_set_align(integer, LXW_ALIGN_VERTICAL_TOP);
        percent = workbook_add_format(workbook);
        // A "0%" format multiplies by 100 on display, so callers store fractions: 85 percent
        // attendance is written as 0.85 and shows "85%".
        format_set_num_format(percent, "0%");
        rating = workbook_add_format(workbook);
        // One decimal place: 4 shows as "4.0", 3.5 as "3.5".
        format_set_num_format(rating, "0.0");
        // Locale 0421 (Indonesian): "17 Desember 2026" in Excel and LibreOffice alike.
        date = workbook_add_format(workbook);
        format_set_num_format(date, "[$-421]d mmmm yyyy");
        format_set_align(date, LXW_ALIGN_VERTICAL_TOP);
        link = workbook_add_format(workbook);
        format_set_underline(link, LXW_UNDERLINE_SINGLE);
        format_set_font_color(link, 0x1B5FEE);
    }

    lxw_format* title;
    lxw_format* quiet;
    lxw_format* bold;
    lxw_format* heading;
    lxw_format* wrapped;
    lxw_format* top;
    lxw_format* integer;
    lxw_format* percent;
    lxw_format* rating;
    lxw_format* date;
    lxw_format* link;
};

// Writes texts as texts: whatever they begin with, no cell is ever a formula.
void writeText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QString& text,
               lxw_format* format = nullptr) {
    // The std::string from xlsxCellText is a temporary that lives until the end of this statement,
    // which is long enough for the call to use its c_str().
    worksheet_write_string(sheet, row, column, xlsxCellText(text).c_str(), format);
}

void writeHeadings(lxw_worksheet* sheet, lxw_row_t row, const QStringList& headings,
                   const Formats& formats) {
    // Each heading's column is its position in the list, starting at column A.
    for (qsizetype column = 0; column < headings.size(); ++column) {
        writeText(sheet, row, static_cast<lxw_col_t>(column), headings.at(column), formats.heading);
    }
}

// A reference to cell A1 of a sheet, for an internal link.
std::string sheetLink(const QString& name) {
    // Single quotes inside a quoted sheet reference are doubled: a sheet named Rina's becomes
    // internal:'Rina''s'!A1.
    QString quoted = name;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return (QStringLiteral("internal:'") + quoted + QStringLiteral("'!A1")).toStdString();
}

void writeSummary(lxw_worksheet* sheet, const Recap& recap, const QStringList& sheetNames,
                  const Formats& formats) {
    // The four logbook columns appear only when the recap carries logbooks, which changes both the
    // headings and every data row.
    const bool logbooks = recap.withLogbooks();
    lxw_row_t row = 0;
    writeText(sheet, row++, 0, recap.title, formats.title);
    writeText(sheet, row++, 0,
              QStringLiteral("Disusun oleh %1 (%2)").arg(recap.signer.name, recap.signer.role));
    writeText(sheet, row++, 0, QStringLiteral("Tanggal %1").arg(longDate(recap.date)));
    if (!recap.scope.isEmpty()) {
        writeText(sheet, row++, 0, recap.scope);
    }
    ++row;

    QStringList headings = {QStringLiteral("No"),
                            QStringLiteral("Nama"),
                            QStringLiteral("Sekolah / Kampus"),
                            QStringLiteral("Jurusan"),
                            QStringLiteral("Presensi"),
                            QStringLiteral("Nilai"),
                            QStringLiteral("Rating performa")};
    if (logbooks) {
        headings << QStringLiteral("Jumlah logbook") << QStringLiteral("Belum dinilai")
                 << QStringLiteral("Rata-rata rating lapangan") << QStringLiteral("Keterangan");
    }
    headings << QStringLiteral("Lembar");
    // The widths cover every column but the last, which always gets 30. Without logbooks there are
    // 8 headings: columns 0 to 6 use widths[0..6] and column 7 ("Lembar") gets 30. With logbooks
    // there are 12: columns 0 to 10 use all 11 widths.
    const double widths[] = {5, 28, 30, 26, 10, 8, 15, 15, 13, 24, 40};
    const auto columnCount = static_cast<lxw_col_t>(headings.size());
    for (lxw_col_t column = 0; column < columnCount; ++column) {
        const double width = column + 1 == columnCount ? 30 : widths[column];
        worksheet_set_column(sheet, column, column, width, nullptr);
    }
    // Kept for the freeze and the autofilter, which both anchor on the heading row.
    const lxw_row_t headingRow = row;
    writeHeadings(sheet, headingRow, headings, formats);
    for (qsizetype i = 0; i < recap.participants.size(); ++i) {
        const ParticipantRecap& participant = recap.participants.at(i);
        // Advancing first puts the first participant directly under the headings and leaves row at
        // the last written row for the autofilter.
        ++row;
        lxw_col_t column = 0;
        worksheet_write_number(sheet, row, column++, static_cast<double>(i + 1), formats.integer);
        writeText(sheet, row, column++, participant.name);
        writeText(sheet, row, column++, participant.school);
        writeText(sheet, row, column++, participant.major);
        // Converted to a fraction for the percent format, so 100 becomes 1.0.
        worksheet_write_number(sheet, row, column++,
                               static_cast<double>(participant.attendancePercent) / 100.0,
                               formats.percent);
        writeText(sheet, row, column++, participant.grade);
        worksheet_write_number(sheet, row, column++, participant.performanceRating, formats.rating);
        if (logbooks) {
            // Only a listed state has counts. The other states get three dashes so that
            // "Keterangan" stays in its own column.
            if (participant.logbookState == RecapLogbookState::listed) {
                worksheet_write_number(sheet, row, column++,
                                       static_cast<double>(participant.logbooks.size()),
                                       formats.integer);
                worksheet_write_number(sheet, row, column++,
                                       static_cast<double>(participant.ungraded), formats.integer);
                if (participant.averageFieldRating) {
                    worksheet_write_number(sheet, row, column++, *participant.averageFieldRating,
                                           formats.rating);
                } else {
                    writeText(sheet, row, column++, QStringLiteral("-"));
                }
            } else {
                for (int skipped = 0; skipped < 3; ++skipped) {
                    writeText(sheet, row, column++, QStringLiteral("-"));
                }
            }
            writeText(sheet, row, column++, participant.logbookNotice());
        }
        // Index i matches participant i because the names passed to recapSheetNames were built in
        // participant order.
        const QString& sheetName = sheetNames.at(i);
        // A clickable link to the participant's sheet, showing the sheet name as text.
        worksheet_write_url_opt(sheet, row, column, sheetLink(sheetName).c_str(), formats.link,
                                xlsxCellText(sheetName).c_str(), nullptr);
    }
    worksheet_freeze_panes(sheet, headingRow + 1, 0);
    // The filter spans from the heading row to the last participant. With no participants, row
    // equals headingRow and only the headings are covered.
    worksheet_autofilter(sheet, headingRow, 0, row, columnCount - 1);
}

void writeParticipant(lxw_worksheet* sheet, const Recap& recap, const ParticipantRecap& participant,
                      const Formats& formats) {
    // Widths for the seven logbook columns, which the field block above the table shares.
    worksheet_set_column(sheet, 0, 0, 26, nullptr);
    worksheet_set_column(sheet, 1, 1, 30, nullptr);
    worksheet_set_column(sheet, 2, 2, 50, nullptr);
    worksheet_set_column(sheet, 3, 3, 16, nullptr);
    worksheet_set_column(sheet, 4, 4, 20, nullptr);
    worksheet_set_column(sheet, 5, 5, 15, nullptr);
    worksheet_set_column(sheet, 6, 6, 45, nullptr);
    worksheet_set_portrait(sheet);
    worksheet_set_paper(sheet, 9); // A4
    // One page wide and, with 0, as many pages tall as needed.
    worksheet_fit_to_pages(sheet, 1, 0);

    lxw_row_t row = 0;
    writeText(sheet, row++, 0, participant.name, formats.title);
    writeText(sheet, row++, 0, recap.title, formats.quiet);
    ++row;
    // Writes the label in column A and returns the row it used while moving row on, so the caller
    // writes the value beside it in column B.
    const auto field = [&](const QString& label) {
        writeText(sheet, row, 0, label, formats.bold);
        return row++;
    };
    writeText(sheet, field(QStringLiteral("Sekolah / Kampus")), 1, participant.school);
    writeText(sheet, field(QStringLiteral("Jurusan")), 1, participant.major);
    worksheet_write_number(sheet, field(QStringLiteral("Presensi")), 1,
                           static_cast<double>(participant.attendancePercent) / 100.0,
                           formats.percent);
    writeText(sheet, field(QStringLiteral("Nilai")), 1, participant.grade);
    worksheet_write_number(sheet, field(QStringLiteral("Rating performa")), 1,
                           participant.performanceRating, formats.rating);
    writeText(sheet, field(QStringLiteral("Tanggal presensi")), 1, participant.attendanceDate);
    writeText(sheet, field(QStringLiteral("Datang")), 1, participant.checkIn);
    writeText(sheet, field(QStringLiteral("Pulang")), 1, participant.checkOut);
    ++row;

    // An omitted state drops the whole Logbook section. Any other state shows its title followed
    // by either a notice or the table.
    if (participant.logbookState != RecapLogbookState::omitted) {
        writeText(sheet, row++, 0, QStringLiteral("Logbook"), formats.title);
        const QString notice = participant.logbookNotice();
        // A non-empty notice replaces both the table and the counts below it.
        if (!notice.isEmpty()) {
            writeText(sheet, row++, 0, notice);
        } else {
            writeHeadings(sheet, row++,
                          {QStringLiteral("Tanggal"), QStringLiteral("Judul"),
                           QStringLiteral("Ringkasan"), QStringLiteral("Status"),
                           QStringLiteral("Nilai"), QStringLiteral("Rating lapangan"),
                           QStringLiteral("Feedback mentor")},
                          formats);
            for (const RecapLogbook& logbook : participant.logbooks) {
                // Dated logbooks become real Excel dates in the Indonesian date format; undated
                // ones fall back to their text.
                if (logbook.date) {
                    // Hour, minute and second are zero, so the cell holds a date with no time
                    // part.
                    lxw_datetime day{logbook.date->year(),
                                     logbook.date->month(),
                                     logbook.date->day(),
                                     0,
                                     0,
                                     0.0};
                    worksheet_write_datetime(sheet, row, 0, &day, formats.date);
                } else {
                    writeText(sheet, row, 0, logbook.dateText, formats.top);
                }
                writeText(sheet, row, 1, logbook.title, formats.wrapped);
                writeText(sheet, row, 2, logbook.summary, formats.wrapped);
                writeText(sheet, row, 3, logbook.status, formats.top);
                writeText(sheet, row, 4, logbook.gradeText, formats.top);
                if (logbook.fieldRating) {
                    worksheet_write_number(sheet, row, 5, static_cast<double>(*logbook.fieldRating),
                                           formats.integer);
                } else {
                    writeText(sheet, row, 5, QStringLiteral("-"), formats.top);
                }
                writeText(sheet, row, 6, logbook.feedback, formats.wrapped);
                ++row;
            }
            ++row;
            writeText(sheet, row++, 0, QStringLiteral("Ringkasan logbook"), formats.bold);
            // Writes a label and its integer count on one row, then moves to the next.
            const auto count = [&](const QString& label, qsizetype value) {
                writeText(sheet, row, 0, label);
                worksheet_write_number(sheet, row++, 1, static_cast<double>(value),
                                       formats.integer);
            };
            count(QStringLiteral("Jumlah logbook"), participant.logbooks.size());
            // One row per grade, placed between the total and the ungraded count.
            for (const RecapGradeCount& grade : participant.gradeCounts) {
                count(grade.text(), grade.count);
            }
            count(QStringLiteral("Belum dinilai"), participant.ungraded);
            writeText(sheet, row, 0, QStringLiteral("Rata-rata rating lapangan"));
            if (participant.averageFieldRating) {
                worksheet_write_number(sheet, row, 1, *participant.averageFieldRating,
                                       formats.rating);
            } else {
                writeText(sheet, row, 1, QStringLiteral("-"));
            }
            ++row;
        }
        ++row;
    }

    // The closing block, to the right, with rows left for the signature.
    ++row;
    // Column E, so the block sits to the right of the wide summary column.
    const lxw_col_t closing = 4;
    writeText(sheet, row++, closing, recap.placeAndDateLine());
    writeText(sheet, row++, closing, recap.signer.role);
    // Leaves four empty rows for the signature: if the role is on row r, the name lands on row r +
    // 5.
    row += 4;
    writeText(sheet, row++, closing, recap.signer.name, formats.bold);
    writeText(sheet, row, closing, recap.signer.nipLine());
}

} // namespace

std::optional<QString> writeRecapXlsxFile(const Recap& recap, const QString& path,
                                          RecapProgress* progress) {
    // encodeName gives the path in the local file system's byte encoding, which the C library
    // expects.
    const QByteArray fileName = QFile::encodeName(path);
    const QByteArray temporaryFolder = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    // tmpdir points into temporaryFolder's buffer, which stays alive until this function returns
    // and so outlasts the workbook.
    options.tmpdir = const_cast<char*>(temporaryFolder.constData());
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (workbook == nullptr) {
        // The failed open leaves its reason in errno.
        return qt_error_string(errno);
    }
    const Formats formats(workbook);

    QStringList names;
    names.reserve(recap.participants.size());
    for (const ParticipantRecap& participant : recap.participants) {
        names.append(participant.name);
    }
    // Decides both whether the summary sheet exists and whether its name is reserved.
    const bool listing = recap.hasListing();
    const QStringList sheetNames =
        recapSheetNames(names, listing ? QStringList{summarySheet} : QStringList{});
    if (listing) {
        // Added before the participant sheets, so it becomes the first tab.
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, summarySheet.toStdString().c_str());
        writeSummary(sheet, recap, sheetNames, formats);
    }
    for (qsizetype i = 0; i < recap.participants.size(); ++i) {
        // Checked before each sheet so that a cancellation stops the export between participants.
        if (progress && progress->cancelled()) {
            lxw_workbook_free(workbook);
            return recapCancelledText();
        }
        lxw_worksheet* sheet =
            workbook_add_worksheet(workbook, sheetNames.at(i).toStdString().c_str());
        // A sheet that cannot be added ends the export, and nothing is written to the target.
        if (sheet == nullptr) {
            lxw_workbook_free(workbook);
            return QStringLiteral("Lembar kerja tidak dapat dibuat.");
        }
        writeParticipant(sheet, recap, recap.participants.at(i), formats);
        // Advances once per finished participant sheet.
        if (progress) {
            progress->advance();
        }
    }
    // Catches a cancellation made after the last sheet, before the file is written.
    if (progress && progress->cancelled()) {
        lxw_workbook_free(workbook);
        return recapCancelledText();
    }

    // From here closeWorkbook handles the workbook, and its result is returned unchanged.
    return closeWorkbook(workbook);
}
