/*
 * Tests that lists are exported to CSV, XLSX and PDF correctly, from the pure table builders
 * through the shell's export commands. The table builders are checked first. Each writer's file is
 * then read back by a separate reader: parseCsv and readCsv here, readSheet and pdfPages from the
 * support headers, or pdftotext. The later tests drive ShellExport through the ShellFixture,
 * against a scripted server or a demo server, and watch toasts, modal overlays and the save
 * dialog. init and cleanup give every test a fresh fixture. The tricky logbooks and the print
 * stamp are shared by several tests.
 */
#include "export/export_table.h"
#include "export/export_writers.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/toast.h"
#include "macos/shell/shell_export.h"
#include "macos/shell/shell_menus.h"
#include "services/detached_task.h"
#include "support/export_readback.h"
#include "support/shell_fixture.h"
#include "support/task_outcome.h"
#include "support/widget_lookup.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// ---- Reading CSV back, independently of the writer

// An RFC 4180 reader: the fields of each record, split at `separator`.
QList<QStringList> parseCsv(const QString& text, QChar separator = csvSeparator()) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    // Any quote outside a quoted run starts quoting, even in the middle of a field; nothing here
    // rejects malformed input.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, so the characters "" add a
            // single " to the field and the second one is skipped.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            record << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Flushes a last record that has no closing CRLF. Text ending in CRLF adds nothing more, so no
    // empty trailing record appears, and empty text gives no records at all.
    if (!field.isEmpty() || !record.isEmpty()) {
        record << field;
        records << record;
    }
    return records;
}

QList<QStringList> readCsv(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty list, which fails any comparison with expected records.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray bytes = file.readAll();
    // A missing UTF-8 byte-order mark turns into a one-field record naming the problem, so the
    // failing comparison shows why. Otherwise the three mark bytes are dropped before parsing.
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        return {{QStringLiteral("no byte-order mark")}};
    }
    return parseCsv(QString::fromUtf8(bytes.mid(3)));
}

// A small list with what tends to go wrong: accents, "Ñ", a comma and quotes, a line break,
// formula-looking texts, absent values.
QList<WindowsLogbook> trickyLogbooks() {
    // The first logbook fills every column, including one evidence file. The second leaves
    // summary, grade, rating, note and evidence empty, so its row shows the placeholders.
    WindowsLogbook first;
    first.id = 1;
    first.participant = QStringLiteral("Ñoño Setiawan");
    first.title = QStringLiteral("=HYPERLINK(\"http://x\",\"klik\")");
    first.summary = QStringLiteral("Perbaikan \"modul\", tahap 2\nlanjut besok");
    first.status = QStringLiteral("Dinilai");
    first.date = QStringLiteral("2026-12-01");
    first.grade = QStringLiteral("A");
    first.fieldRating = 5;
    first.note = QStringLiteral("@SUM(A1:A2)");
    first.evidenceFiles = {
        WindowsEvidenceFile{QStringLiteral("Foto"), QStringLiteral("https://x/a.png"), {}, {}}};
    WindowsLogbook second;
    second.id = 2;
    second.participant = QStringLiteral("Dewi Ayu Lestari");
    second.title = QStringLiteral("-1+2");
    second.status = QStringLiteral("Menunggu Review");
    second.date = QStringLiteral("2026-12-02");
    return {first, second};
}

ExportTable trickyTable() {
    // The scope and update time are fixed so the XLSX title rows can be compared exactly, for
    // example "Diperbarui 17 Des 2026 09:05".
    ExportTable table = logbooksTable(trickyLogbooks());
    table.scope = exportScopeText(QStringLiteral("Semua"), QStringLiteral("ñoño"));
    table.updatedAt = QDateTime(QDate(2026, 12, 17), QTime(9, 5));
    return table;
}

// The printer's name and print time, which appear in the PDF as "Dicetak 17 Des 2026 10:30 oleh
// …".
const PrintStamp stamp{QStringLiteral("Sari Wulandari"),
                       QDateTime(QDate(2026, 12, 17), QTime(10, 30))};

QStringList entriesOf(const QString& folder) {
    // Hidden entries are counted too, so a left-behind temporary file is found even if its name
    // starts with a dot.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Lists out of Kestrel: the tables of each page, the three file formats read back by
// independent readers, files that are complete or absent, and the commands of the shell.
class TestExport : public QObject, ShellFixture {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths' writable locations at test folders, away from the user's
    // own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Every test starts from a fresh fixture, and cleanup tears it down, so servers, shells and
    // state never carry over between tests.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void tablesOfThePages();
    void formulaLookingTexts_data();
    void formulaLookingTexts();
    void csvSeparators_data();
    void csvSeparators();
    void csvReadsBack();
    void xlsxReadsBack();
    void pdfReadsBack();
    void pdfBreaksAddressesAtTheirParts();
    void emptyListGivesTheHeadingOnly();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void shellExportsTheListOnScreen();
    void commandsFollowPageAndOverlays();
    void saveDialogProposesNameAndFormats();
    void failureShowsAnAlert();
    void demoServerPendingLogbooksToExcel();
};

void TestExport::tablesOfThePages() {
    WindowsParticipant present;
    present.name = QStringLiteral("Budi Santoso");
    present.school = QStringLiteral("SMK Negeri 1");
    present.attendancePercent = 85;
    present.grade = QStringLiteral("A");
    present.performanceRating = 4.5;
    present.attendanceDate = QStringLiteral("2026-12-17");
    present.checkInTime = QStringLiteral("07:45");
    present.checkInStatus = QStringLiteral("Tepat waktu");
    // A default-constructed participant as the second row shows how each empty field is written.
    const ExportTable participants = participantsTable({present, WindowsParticipant{}});
    QCOMPARE(participants.columns.size(), 12);
    QStringList first;
    for (const ExportCell& cell : participants.rows.at(0)) {
        first << cell.text;
    }
    // Empty texts become "-" and an empty time becomes "--:--". The attendance 85 is shown as
    // "85%" and the rating 4.5 as "4.5".
    QCOMPARE(first, (QStringList{u"Budi Santoso"_s, u"SMK Negeri 1"_s, u"-"_s, u"-"_s, u"85%"_s,
                                 u"A"_s, u"4.5"_s, u"2026-12-17"_s, u"07:45"_s, u"Tepat waktu"_s,
                                 u"--:--"_s, u"-"_s}));
    // The percent cell keeps its value as a fraction, 85 → 0.85, so a spreadsheet can format it as
    // a percentage.
    QCOMPARE(participants.rows.at(0).at(4).kind, ExportCell::Kind::percent);
    QCOMPARE(participants.rows.at(0).at(4).number, 0.85);
    // The second, empty participant has no check-in time, so column 8 holds the time placeholder.
    QCOMPARE(participants.rows.at(1).at(8).text, QStringLiteral("--:--"));

    InternshipMentor mentor;
    mentor.name = QStringLiteral("Andi Wijaya");
    mentor.certifications = {{1, QStringLiteral("ISO 27001"), QStringLiteral("BSI")},
                             {2, QStringLiteral("PMP"), QStringLiteral("PMI")}};
    const ExportTable mentors = mentorsTable({mentor, InternshipMentor{}});
    // Certification names are joined with "; " in list order, and a mentor without any
    // certification gets "-".
    QCOMPARE(mentors.rows.at(0).last().text, QStringLiteral("ISO 27001; PMP"));
    QCOMPARE(mentors.rows.at(1).last().text, QStringLiteral("-"));

    const ExportTable logbooks = logbooksTable(trickyLogbooks());
    // Column 6 is the field rating, stored as an integer. Column 3 (summary) and column 6 fall
    // back to "-" for the second logbook.
    QCOMPARE(logbooks.rows.at(0).at(6).kind, ExportCell::Kind::integer);
    QCOMPARE(logbooks.rows.at(1).at(6).text, QStringLiteral("-"));
    QCOMPARE(logbooks.rows.at(1).at(3).text, QStringLiteral("-"));
    // Column 8 counts evidence files: the first logbook has one, so the number is 1.0.
    QCOMPARE(logbooks.rows.at(0).at(8).number, 1.0);

    // The summary in the server's order, numbers kept as numbers, lists left out as the page
    // leaves them out.
    const Json summary = Json::parse(
        R"({"total_participants": 42, "rata_rata": 87.25, "status_server": "aktif", "trend": []})");
    // Four keys give three rows because the "trend" array is dropped. Keys become words,
    // "total_participants" → "Total Participants". 42 stays an integer, 87.25 a number and "aktif"
    // text.
    const ExportTable figures = summaryTable(summary);
    QCOMPARE(figures.rows.size(), 3);
    QCOMPARE(figures.rows.at(0).at(0).text, QStringLiteral("Total Participants"));
    QCOMPARE(figures.rows.at(0).at(1).kind, ExportCell::Kind::integer);
    QCOMPARE(figures.rows.at(1).at(1).number, 87.25);
    QCOMPARE(figures.rows.at(2).at(1).kind, ExportCell::Kind::text);

    // The search is trimmed and joined to the filter with " · ". With neither a filter nor a
    // search the scope is empty, and the title block has no scope line.
    QCOMPARE(exportScopeText(QStringLiteral("Belum dinilai"), QStringLiteral("  budi ")),
             QStringLiteral("Filter: Belum dinilai · Pencarian: budi"));
    QCOMPARE(exportScopeText(std::nullopt, QString()), QString());
}

void TestExport::formulaLookingTexts_data() {
    // "field" is the exact output expected from csvField for "text".
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    // A text starting with =, +, -, @, a tab or a carriage return gets a leading apostrophe inside
    // its quotes, so a spreadsheet reads it as text.
    QTest::newRow("equals") << QStringLiteral("=1+2") << QStringLiteral("\"'=1+2\"");
    QTest::newRow("plus") << QStringLiteral("+62 812") << QStringLiteral("\"'+62 812\"");
    QTest::newRow("minus") << QStringLiteral("-2+3") << QStringLiteral("\"'-2+3\"");
    QTest::newRow("at") << QStringLiteral("@SUM(A1)") << QStringLiteral("\"'@SUM(A1)\"");
    QTest::newRow("tab") << QStringLiteral("\tx") << QStringLiteral("\"'\tx\"");
    QTest::newRow("carriage return") << QStringLiteral("\rx") << QStringLiteral("\"'\rx\"");
    // Quotes inside the text are doubled after the apostrophe is added: =HYPERLINK("a","b")
    // becomes "'=HYPERLINK(""a"",""b"")".
    QTest::newRow("formula with comma") << QStringLiteral("=HYPERLINK(\"a\",\"b\")")
                                        << QStringLiteral("\"'=HYPERLINK(\"\"a\"\",\"\"b\"\")\"");
    // The placeholders "-" and "--:--" start with a minus but are quoted without an apostrophe. So
    // are texts whose formula-like character is not first.
    QTest::newRow("missing value") << QStringLiteral("-") << QStringLiteral("\"-\"");
    QTest::newRow("missing time") << QStringLiteral("--:--") << QStringLiteral("\"--:--\"");
    QTest::newRow("plain") << QStringLiteral("Budi, S.Kom") << QStringLiteral("\"Budi, S.Kom\"");
    QTest::newRow("inside") << QStringLiteral("a=b") << QStringLiteral("\"a=b\"");
    // Split at ";" by a spreadsheet of Indonesian settings, unquoted this was "Budi" and a
    // formula "=1+1".
    QTest::newRow("semicolon") << QStringLiteral("Budi;=1+1") << QStringLiteral("\"Budi;=1+1\"");
}

// Every text is quoted and every formula-looking text made inert, whichever separator the
// file has.
void TestExport::formulaLookingTexts() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    // The expected field is the same for both separators, because every text is quoted whichever
    // separator the file uses.
    QCOMPARE(csvField(ExportCell::plain(text), QLatin1Char(',')), field);
    QCOMPARE(csvField(ExportCell::plain(text), QLatin1Char(';')), field);
}

void TestExport::csvSeparators_data() {
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QByteArray>("bytes");
    // Hostile texts between numbers, a date and missing values: only the texts are quoted,
    // and a number's decimal point follows the separator.
    QTest::newRow("comma") << QChar(u',')
                           << QByteArray("\xEF\xBB\xBF\"Nama\",\"Rating\",\"Tanggal\",\"Hadir\"\r\n"
                                         "\"Budi;=1+1\",4.5,2026-12-01,85%\r\n"
                                         "\"'=cmd|' /C calc'!A0\",0.0,\"-\",0%\r\n"
                                         "\"a\"\"b\"\"\nc\",3.0,\"kemarin\",100%\r\n");
    QTest::newRow("semicolon") << QChar(u';')
                               << QByteArray(
                                      "\xEF\xBB\xBF\"Nama\";\"Rating\";\"Tanggal\";\"Hadir\"\r\n"
                                      "\"Budi;=1+1\";4,5;2026-12-01;85%\r\n"
                                      "\"'=cmd|' /C calc'!A0\";0,0;\"-\";0%\r\n"
                                      "\"a\"\"b\"\"\nc\";3,0;\"kemarin\";100%\r\n");
}

void TestExport::csvSeparators() {
    QFETCH(QChar, separator);
    QFETCH(QByteArray, bytes);
    ExportTable table;
    table.columns = {u"Nama"_s, u"Rating"_s, u"Tanggal"_s, u"Hadir"_s};
    table.rows = {
        {ExportCell::plain(u"Budi;=1+1"_s), ExportCell::rating(4.5),
         ExportCell::date(u"2026-12-01"_s), ExportCell::percent(85)},
        {ExportCell::plain(u"=cmd|' /C calc'!A0"_s), ExportCell::rating(0),
         ExportCell::date(QString()), ExportCell::percent(0)},
        {ExportCell::plain(u"a\"b\"\nc"_s), ExportCell::rating(3), ExportCell::date(u"kemarin"_s),
         ExportCell::percent(100)},
    };
    // Byte-for-byte, so quoting, decimal marks, line ends and the byte-order mark are all pinned
    // down.
    QCOMPARE(csvDocument(table, separator), bytes);
    // Read back at that separator: one field per column, the texts whole.
    const QList<QStringList> records =
        parseCsv(QString::fromUtf8(csvDocument(table, separator).mid(3)), separator);
    // Four records: the heading and three rows, each split into exactly four fields despite the
    // ";" and the line break inside texts.
    QCOMPARE(records.size(), 4);
    for (const QStringList& record : records) {
        QCOMPARE(record.size(), 4);
    }
    QCOMPARE(records.at(1).at(0), u"Budi;=1+1"_s);
    QCOMPARE(records.at(3).at(0), u"a\"b\"\nc"_s);

    // The separator follows the decimal mark of the settings, and the save dialog names it.
    QCOMPARE(csvSeparatorFor(QLocale(QLocale::Indonesian, QLocale::Indonesia)), QChar(u';'));
    QCOMPARE(csvSeparatorFor(QLocale(QLocale::German, QLocale::Germany)), QChar(u';'));
    QCOMPARE(csvSeparatorFor(QLocale(QLocale::English, QLocale::UnitedStates)), QChar(u','));
    QCOMPARE(csvSeparatorFor(QLocale::c()), QChar(u','));
    // The save dialog's CSV filter names the separator in use, so the user can see which kind of
    // file they get.
    QCOMPARE(csvFilterFor(u';'), u"CSV, pemisah titik koma (*.csv)"_s);
    QCOMPARE(csvFilterFor(u','), u"CSV, pemisah koma (*.csv)"_s);
}

void TestExport::csvReadsBack() {
    QTemporaryDir folder;
    // A file name with a space checks that paths are taken whole.
    const QString path = folder.filePath(QStringLiteral("Review Logbook.csv"));
    // writeExport returns nullopt on success and an error message on failure.
    QCOMPARE(writeExport(trickyTable(), ExportFormat::csv, path, stamp), std::nullopt);
    const QList<QStringList> records = readCsv(path);
    QCOMPARE(records.size(), 3);
    // The heading and two logbook rows. In CSV the formula-looking texts keep their leading
    // apostrophe, and the rating and evidence count are plain numbers.
    QCOMPARE(records.at(0), trickyTable().columns);
    QCOMPARE(records.at(1), (QStringList{u"2026-12-01"_s, u"Ñoño Setiawan"_s,
                                         u"'=HYPERLINK(\"http://x\",\"klik\")"_s,
                                         u"Perbaikan \"modul\", tahap 2\nlanjut besok"_s,
                                         u"Dinilai"_s, u"A"_s, u"5"_s, u"'@SUM(A1:A2)"_s, u"1"_s}));
    QCOMPARE(records.at(2).at(2), QStringLiteral("'-1+2"));
    // Owner-only: the file holds people's data.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther),
             QFileDevice::Permissions());
}

void TestExport::xlsxReadsBack() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rekap.xlsx"));
    QCOMPARE(writeExport(trickyTable(), ExportFormat::xlsx, path, stamp), std::nullopt);
    const QList<QList<SheetCell>> rows = readSheet(path);
    // The title block, a blank row, the heading row, the two logbooks.
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows.at(0).at(0).text, QStringLiteral("Review Logbook"));
    QCOMPARE(rows.at(1).at(0).text, QStringLiteral("Filter: Semua · Pencarian: ñoño"));
    // The time of the data with its day.
    QCOMPARE(rows.at(2).at(0).text, QStringLiteral("Diperbarui 17 Des 2026 09:05"));
    QCOMPARE(textsOf(rows.at(4)), trickyTable().columns);
    // The day is a date cell: the spreadsheet's serial day, shown as the page writes it.
    QCOMPARE(textsOf(rows.at(5)),
             (QStringList{u"46357"_s, u"Ñoño Setiawan"_s, u"=HYPERLINK(\"http://x\",\"klik\")"_s,
                          u"Perbaikan \"modul\", tahap 2\nlanjut besok"_s, u"Dinilai"_s, u"A"_s,
                          u"5"_s, u"@SUM(A1:A2)"_s, u"1"_s}));
    for (const QList<SheetCell>& row : rows) {
        for (const SheetCell& cell : row) {
            QVERIFY2(!cell.formula, qPrintable(cell.text));
        }
    }
    // Texts are texts, counts, ratings and days are numbers.
    QVERIFY(rows.at(5).at(0).number);
    // Both days are numeric cells, shown as dates through the yyyy-mm-dd number format.
    QVERIFY(rows.at(6).at(0).number);
    QVERIFY(zipMember(path, "xl/styles.xml").contains("formatCode=\"yyyy-mm-dd\""));
    QVERIFY(!rows.at(5).at(2).number);
    QVERIFY(rows.at(5).at(6).number);
    QVERIFY(rows.at(5).at(8).number);
    // Title (column 2) is text, while rating (6) and evidence count (8) are numbers. The second
    // logbook's missing rating is the text "-" and not a zero.
    QVERIFY(!rows.at(6).at(6).number); // "-": no rating

    const QByteArray sheet = zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Freezing below row 5 keeps the heading row in view. The filter spans columns A–I, the nine
    // columns, from the heading on row 5 to the last logbook on row 7.
    QVERIFY(sheet.contains("<pane ySplit=\"5\""));
    QVERIFY(sheet.contains("<autoFilter ref=\"A5:I7\""));
    // Column widths are set, and the bold font in the styles belongs to the heading.
    QVERIFY(sheet.contains("<col "));
    QVERIFY(zipMember(path, QStringLiteral("xl/styles.xml")).contains("<b/>"));

    // A percentage keeps its number and shows as one.
    WindowsParticipant participant;
    participant.attendancePercent = 85;
    const QString percentPath = folder.filePath(QStringLiteral("peserta.xlsx"));
    QCOMPARE(writeExport(participantsTable({participant}), ExportFormat::xlsx, percentPath, stamp),
             std::nullopt);
    const QList<QList<SheetCell>> percentRows = readSheet(percentPath);
    // Attendance 85 is stored as 0.85, and the "0%" format shows it as 85%.
    QCOMPARE(percentRows.last().at(4).text, QStringLiteral("0.85"));
    QVERIFY(zipMember(percentPath, QStringLiteral("xl/styles.xml")).contains("formatCode=\"0%\""));
}

void TestExport::pdfReadsBack() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rekap.pdf"));
    // Enough rows for several pages: the heading row repeats on each, the pages are counted.
    QList<WindowsLogbook> many = trickyLogbooks();
    // 2 + 120 = 122 rows, all copies of the second logbook with numbered titles, which is enough
    // for at least three pages.
    for (int i = 0; i < 120; ++i) {
        WindowsLogbook entry = many.at(1);
        entry.id = 100 + i;
        entry.title = QStringLiteral("Catatan harian %1").arg(i + 1);
        many.append(entry);
    }
    ExportTable table = logbooksTable(many);
    table.scope = QStringLiteral("Filter: Semua");
    QCOMPARE(writeExport(table, ExportFormat::pdf, path, stamp), std::nullopt);
    const QStringList pages = pdfPages(path);
    QVERIFY(pages.size() >= 3);
    QVERIFY(pages.at(0).contains(QStringLiteral("Review Logbook")));
    QVERIFY(pages.at(0).contains(QStringLiteral("Filter: Semua")));
    QVERIFY(pages.at(0).contains(QStringLiteral("Dicetak 17 Des 2026 10:30 oleh Sari Wulandari")));
    QVERIFY(pages.at(0).contains(QStringLiteral("Ñoño Setiawan")));
    // Every page repeats the heading row, of which "Rating lapangan" is one column, and carries
    // "Halaman n dari m" with the final page count.
    for (qsizetype page = 0; page < pages.size(); ++page) {
        QVERIFY(pages.at(page).contains(QStringLiteral("Rating lapangan")));
        QVERIFY(pages.at(page).contains(
            QStringLiteral("Halaman %1 dari %2").arg(page + 1).arg(pages.size())));
    }
    QVERIFY(pages.last().contains(QStringLiteral("Catatan harian 120")));

    // Printing paints the same document on the printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = folder.filePath(QStringLiteral("cetak.pdf"));
    printer.setOutputFileName(printed);
    QVERIFY(paintExport(table, stamp, printer));
    QCOMPARE(pdfPages(printed).size(), pages.size());
}

// An e-mail address too long for its column breaks before "@" and "." on paper, not in the
// middle of a word; the lines put together give the address whole.
void TestExport::pdfBreaksAddressesAtTheirParts() {
    QTemporaryDir folder;
    const QString address = u"siti.rahmawati.pembimbing.lapangan@politeknik-negeri-contoh.ac.id"_s;
    InternshipMentor mentor;
    mentor.name = u"Siti Rahmawati, M.T."_s;
    mentor.nip = u"198701012010012001"_s;
    mentor.division = u"Teknologi Informasi dan Komunikasi Pemerintahan Daerah"_s;
    mentor.position = u"Kepala Seksi Pengembangan Aplikasi dan Layanan Digital"_s;
    mentor.email = address;
    mentor.phone = u"081234567890"_s;
    MentorCertification certification;
    certification.name = u"Sertifikasi Manajemen Proyek TI"_s;
    mentor.certifications = {certification};
    const QString path = folder.filePath(QStringLiteral("mentor.pdf"));
    QCOMPARE(writeExport(mentorsTable({mentor}), ExportFormat::pdf, path, stamp), std::nullopt);
    // The text in the order it was painted: a cell's lines one after the other.
    QProcess process;
    // -raw keeps content-stream order, so one cell's wrapped lines come out one after another. The
    // test needs pdftotext on the PATH and waits up to 30 s for it.
    process.start(u"pdftotext"_s, {u"-raw"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    QVERIFY(process.waitForFinished(30000));
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The address's first line is the first line that is a prefix of the address. Lines of
        // four characters or fewer are skipped, so short fragments that happen to match are passed
        // over.
        if (address.startsWith(lines.at(i).trimmed()) && lines.at(i).trimmed().size() > 4) {
            first = i;
            break;
        }
    }
    QVERIFY2(first >= 0, qPrintable(lines.join(u'|')));
    QString joined = lines.at(first).trimmed();
    qsizetype parts = 1;
    // Lines are appended until the joined text is as long as the address. Each piece must start at
    // "@" or ".", the only places the address may break.
    for (qsizetype i = first + 1; i < lines.size() && joined.size() < address.size(); ++i) {
        const QString piece = lines.at(i).trimmed();
        // Each further line starts at a "@" or a ".".
        QVERIFY2(piece.startsWith(u'@') || piece.startsWith(u'.'), qPrintable(piece));
        joined += piece;
        ++parts;
    }
    QCOMPARE(joined, address);
    // At least two parts proves the address was actually wrapped and not printed on one line.
    QVERIFY(parts >= 2);
}

void TestExport::emptyListGivesTheHeadingOnly() {
    QTemporaryDir folder;
    // An empty mentor list must still produce valid files in all three formats.
    const ExportTable table = mentorsTable({});
    const QString csv = folder.filePath(QStringLiteral("kosong.csv"));
    const QString xlsx = folder.filePath(QStringLiteral("kosong.xlsx"));
    const QString pdf = folder.filePath(QStringLiteral("kosong.pdf"));
    QCOMPARE(writeExport(table, ExportFormat::csv, csv, stamp), std::nullopt);
    QCOMPARE(writeExport(table, ExportFormat::xlsx, xlsx, stamp), std::nullopt);
    QCOMPARE(writeExport(table, ExportFormat::pdf, pdf, stamp), std::nullopt);
    // The CSV holds only the heading record, the last XLSX row is the heading, and the PDF has one
    // page.
    QCOMPARE(readCsv(csv), (QList<QStringList>{table.columns}));
    const QList<QList<SheetCell>> rows = readSheet(xlsx);
    QCOMPARE(textsOf(rows.last()), table.columns);
    QCOMPARE(pdfPages(pdf).size(), 1);
}

void TestExport::failedWriteLeavesNothing_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("xlsx") << static_cast<int>(ExportFormat::xlsx);
    QTest::newRow("csv") << static_cast<int>(ExportFormat::csv);
    QTest::newRow("pdf") << static_cast<int>(ExportFormat::pdf);
}

void TestExport::failedWriteLeavesNothing() {
    // The format arrives as an int from the data table and is cast back to ExportFormat.
    QFETCH(int, format);
    const auto chosen = static_cast<ExportFormat>(format);
    QTemporaryDir folder;
    // A folder that is not there.
    const QString missing =
        folder.filePath(QStringLiteral("tidak-ada/rekap") + exportExtension(chosen));
    const std::optional<QString> noFolder = writeExport(trickyTable(), chosen, missing, stamp);
    QVERIFY(noFolder);
    QVERIFY(!noFolder->isEmpty());
    QVERIFY(entriesOf(folder.path()).isEmpty());

    // A target that cannot be replaced (a folder of that name): the temporary file goes, the
    // folder stays as it was.
    const QString blocked = folder.filePath(QStringLiteral("rekap") + exportExtension(chosen));
    // A folder with the target's name cannot be replaced by a file. It is given content so that
    // any attempt to remove or overwrite it would show.
    QVERIFY(QDir().mkdir(blocked));
    QVERIFY(QFile::copy(QStringLiteral(KESTREL_SOURCE_DIR "/README.md"),
                        blocked + QStringLiteral("/isi.md")));
    // The returned message makes the optional engaged. Afterwards only the blocking folder
    // remains, its one file untouched.
    QVERIFY(writeExport(trickyTable(), chosen, blocked, stamp));
    QCOMPARE(entriesOf(folder.path()), QStringList{QFileInfo(blocked).fileName()});
    QCOMPARE(entriesOf(blocked), QStringList{QStringLiteral("isi.md")});

    // An existing file is replaced whole.
    const QString existing = folder.filePath(QStringLiteral("lama") + exportExtension(chosen));
    {
        QFile old(existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("lama");
    }
    // The write succeeds and the file grows past the old 4 bytes. Two entries, the blocking folder
    // and this file, show that no temporary file stayed behind.
    QCOMPARE(writeExport(trickyTable(), chosen, existing, stamp), std::nullopt);
    QVERIFY(QFileInfo(existing).size() > 4);
    QCOMPARE(entriesOf(folder.path()).size(), 2);
}

void TestExport::shellExportsTheListOnScreen() {
    // Scripted replies for the three lists the mentor shell loads; the logbook reply is built with
    // 5 logbooks.
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody(5)));
    server->on("GET", mentorParticipantsPath, ScriptedReply::json(200, participantsBody()));
    server->on("GET", mentorsPath, ScriptedReply::json(200, mentorsBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    // Exporting before the first load has finished would see empty lists.
    QTRY_VERIFY(state().lastUpdated());
    QStringList revealed;
    // The reveal hook is replaced by a recorder, so clicking the toast can be checked without
    // opening a folder window.
    shell->exporter().setReveal([&revealed](const QString& path) { revealed << path; });
    QTemporaryDir folder;

    // "Review Logbook" under "Belum dinilai" with a search: exactly the listed logbooks.
    state().selectPage(2);
    state().setLogbookFilter(LogbookFilter::pending);
    state().setSearchText(QStringLiteral("siti"));
    const QStringList listed = titlesOf(state().listedLogbooks());
    QCOMPARE(listed.size(), 3);
    const QString csv = folder.filePath(QStringLiteral("logbook.csv"));
    // exportListTo writes straight to the given path without a save dialog; its format follows the
    // extension.
    awaitTask(shell->exporter().exportListTo(csv));
    const QList<QStringList> records = readCsv(csv);
    QCOMPARE(records.size(), listed.size() + 1);
    for (qsizetype i = 0; i < listed.size(); ++i) {
        // Column 2 is the title and column 4 the status, in the same order as on screen, so the
        // filter and the order both reach the file.
        QCOMPARE(records.at(i + 1).at(2), listed.at(i));
        QCOMPARE(records.at(i + 1).at(4), QStringLiteral("Menunggu Review"));
    }

    // The toast confirms and shows the file in its folder when clicked.
    Toast* toast = Toast::layerFor(shell)->findChild<Toast*>();
    QVERIFY(toast);
    QCOMPARE(toast->message(), QStringLiteral("Ekspor selesai"));
    QCOMPARE(toast->actionLabel(), QStringLiteral("Tampilkan di folder"));
    // A click inside the toast's box runs its action and reveals exactly the exported path.
    QTest::mouseClick(toast, Qt::LeftButton, {}, toast->boxRect().center());
    QCOMPARE(revealed, QStringList{csv});

    // "Peserta" with a search, to Excel; a name without extension becomes a workbook.
    state().selectPage(1);
    state().setSearchText(QStringLiteral("budi"));
    // With no extension the file gets ".xlsx" added.
    awaitTask(shell->exporter().exportListTo(folder.filePath(QStringLiteral("peserta"))));
    const QList<QList<SheetCell>> rows = readSheet(folder.filePath(QStringLiteral("peserta.xlsx")));
    QCOMPARE(rows.at(0).at(0).text, QStringLiteral("Peserta"));
    QCOMPARE(rows.at(1).at(0).text, QStringLiteral("Filter: Semua · Pencarian: budi"));
    QCOMPARE(rows.last().at(0).text, QStringLiteral("Budi Santoso"));
    // Six rows: three title rows, a blank row, the heading, and the one participant matching
    // "budi".
    QCOMPARE(rows.size(), 6);

    // "Daftar Mentor" to PDF.
    state().selectPage(3);
    awaitTask(shell->exporter().exportListTo(folder.filePath(QStringLiteral("mentor.pdf"))));
    const QStringList pages = pdfPages(folder.filePath(QStringLiteral("mentor.pdf")));
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.at(0).contains(QStringLiteral("Andi Wijaya")));
    // The PDF's print line names the signed-in user.
    QVERIFY(pages.at(0).contains(QStringLiteral("oleh Sari Wulandari")));
}

void TestExport::commandsFollowPageAndOverlays() {
    QVERIFY(showLoadedMentorShell());
    QAction* exportAction = shell->menus()->exportAction();
    QAction* printAction = shell->menus()->printAction();
    // On macOS, Qt's CTRL maps to the Command key, so these are ⌘E and ⌘P.
    QCOMPARE(exportAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(printAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    // Only the three list pages (1–3) can be exported or printed; pages 0 and 4 disable both
    // commands.
    const QList<std::pair<int, bool>> pages = {
        {0, false}, {1, true}, {2, true}, {3, true}, {4, false}};
    for (const auto& [index, exportable] : pages) {
        state().selectPage(index);
        QCOMPARE(exportAction->isEnabled(), exportable);
        QCOMPARE(printAction->isEnabled(), exportable);
    }

    // A sheet over the shell: the menu shows both disabled, and ⌘E does nothing.
    state().selectPage(1);
    int asked = 0;
    // The stub counts how often a save path is asked for and returns an empty string, as if the
    // dialog were cancelled, so nothing is written.
    shell->exporter().setChoosePath([&asked](QWidget*, QString) -> QCoro::Task<QString> {
        ++asked;
        co_return QString();
    });
    // Starting a logbook review opens a modal sheet over the shell.
    state().startReviewLogbook(state().logbooks().first());
    QTRY_VERIFY(ModalOverlay::topmost(shell));
    QVERIFY(!shell->exporter().available());
    QMenu* file = shell->menus()->menus().at(1);
    // The action states are refreshed when the menu is about to show, so the signal is sent by
    // hand, as opening the menu would.
    emit file->aboutToShow();
    QVERIFY(!exportAction->isEnabled());
    // With the sheet open, exportList returns without asking for a path.
    awaitTask(shell->exporter().exportList());
    QCOMPARE(asked, 0);
    ModalOverlay::topmost(shell)->finish();
    QTRY_VERIFY(!ModalOverlay::topmost(shell));
    emit file->aboutToShow();
    QVERIFY(exportAction->isEnabled());
    // Once the sheet is closed the command is enabled again and asks for a path exactly once.
    awaitTask(shell->exporter().exportList());
    QCOMPARE(asked, 1);
}

void TestExport::saveDialogProposesNameAndFormats() {
    QVERIFY(showLoadedMentorShell());
    state().selectPage(3);

    QTemporaryDir folder;
    // The saved export folder becomes the dialog's starting folder.
    QSettings().setValue(QStringLiteral("export/folder"), folder.path());
    bool finished = false;
    // Runs the export as a detached task so the test can work the dialog while exportList waits on
    // it; "finished" is set once exportList returns.
    startDetached(
        [](ShellExport& exporter, bool& done) -> QCoro::Task<void> {
            co_await exporter.exportList();
            done = true;
        }(shell->exporter(), finished),
        shell);
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shell->window()->findChild<QFileDialog*>()));
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // Excel first, then CSV named for the current separator, then PDF. The proposed name is the
    // page title, today's date and ".xlsx".
    QCOMPARE(dialog->nameFilters(),
             (QStringList{QStringLiteral("Excel (*.xlsx)"), csvFilterFor(csvSeparator()),
                          QStringLiteral("PDF (*.pdf)")}));
    const QString proposed = QStringLiteral("Daftar Mentor ") +
                             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                             QStringLiteral(".xlsx");
    // Canonical paths make temporary folders reached through symbolic links compare equal.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), proposed);
    // While the dialog is open the commands wait.
    QVERIFY(!shell->exporter().available());

    // Choosing a ".csv" name switches the format by its extension.
    dialog->selectFile(folder.filePath(QStringLiteral("mentor.csv")));
    QMetaObject::invokeMethod(dialog, "accept");
    QTRY_VERIFY(finished);
    // Three records: the heading and two mentor rows.
    QCOMPARE(readCsv(folder.filePath(QStringLiteral("mentor.csv"))).size(), 3);
    QVERIFY(shell->exporter().available());
}

void TestExport::failureShowsAnAlert() {
    QVERIFY(showLoadedMentorShell());
    state().selectPage(1);
    QTemporaryDir folder;
    // The parent folder is missing, so the write fails.
    const QString path = folder.filePath(QStringLiteral("tidak-ada/peserta.csv"));
    bool finished = false;
    startDetached(
        [](ShellExport& exporter, QString target, bool& done) -> QCoro::Task<void> {
            co_await exporter.exportListTo(target);
            done = true;
        }(shell->exporter(), path, finished),
        shell);
    ModalOverlay* alert = nullptr;
    // The failure is shown as a modal alert with a non-empty message, and no success toast
    // appears.
    QTRY_VERIFY((alert = ModalOverlay::topmost(shell)));
    QCOMPARE(alert->title(), QStringLiteral("Ekspor gagal"));
    const auto* message = alert->findChild<QLabel*>(QStringLiteral("alertMessage"));
    QVERIFY(message);
    QVERIFY(!message->text().isEmpty());
    QVERIFY(!Toast::layerFor(shell)->findChild<Toast*>());
    // exportListTo returns only after the alert is closed; nothing is left in the folder.
    visibleButton(alert, QStringLiteral("Tutup"))->click();
    QTRY_VERIFY(finished);
    QVERIFY(entriesOf(folder.path()).isEmpty());
}

void TestExport::demoServerPendingLogbooksToExcel() {
    demo = std::make_unique<DemoServer>();
    // start() returns a value above zero when the demo server is running.
    QVERIFY(demo->start() > 0);
    makeApi(demo->settings());
    makeShell(signIn(QStringLiteral("mentor")));
    // Signing in and loading from the demo server can take longer than the default wait.
    QTRY_VERIFY_WITH_TIMEOUT(state().lastUpdated(), 20000);
    state().selectPage(2);
    state().setLogbookFilter(LogbookFilter::pending);
    const QList<WindowsLogbook> listed = state().listedLogbooks();
    QVERIFY(!listed.isEmpty());
    // The pending filter must leave some logbooks but not all, so the export shows the filter at
    // work.
    QVERIFY(listed.size() < state().logbooks().size());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Review Logbook.xlsx"));
    awaitTask(shell->exporter().exportListTo(path));
    const QList<QList<SheetCell>> rows = readSheet(path);
    QCOMPARE(rows.at(1).at(0).text, QStringLiteral("Filter: Belum dinilai"));
    QVERIFY(rows.at(2).at(0).text.startsWith(QStringLiteral("Diperbarui ")));
    // Data rows start at index 5, after the title block, the blank row and the heading.
    const qsizetype first = 5;
    QCOMPARE(rows.size(), first + listed.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const QList<SheetCell>& row = rows.at(first + i);
        QCOMPARE(row.at(1).text, listed.at(i).participant);
        QCOMPARE(row.at(2).text, listed.at(i).title);
        QCOMPARE(row.at(4).text, listed.at(i).status);
        // No exported row may carry the graded status under the pending filter.
        QVERIFY(row.at(4).text.toLower() != QStringLiteral("dinilai"));
        // Column 8 is the count of evidence files of each logbook.
        QCOMPARE(row.at(8).text.toLongLong(), listed.at(i).evidenceFiles.size());
    }
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
