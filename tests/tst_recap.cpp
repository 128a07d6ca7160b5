/*
 * Tests the recap for the school from three sides: building a recap from participants and
 * logbooks, writing it as PDF or workbook and reading the file back through the support readers,
 * and the shell's commands that start, show and cancel it. The helpers in the anonymous namespace
 * build fixed participants, logbooks and a mentor signer, and requestFor wraps them into a
 * RecapRequest with a fixed date, so every text the checks look for is known in advance. Each test
 * gets a fresh shell fixture through init and cleanup. The shell tests either use the fixture's
 * loaded mentor shell or replace the server and build the API and shell themselves.
 */
#include "export/recap.h"
#include "export/recap_writers.h"
#include "macos/common/text_format.h"
#include "macos/components/components.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/toast.h"
#include "macos/sheets/detail_sheets.h"
#include "macos/shell/recap_progress.h"
#include "macos/shell/shell_menus.h"
#include "macos/shell/shell_recap.h"
#include "macos/style/palette.h"
#include "macos/style/theme.h"
#include "services/detached_task.h"
#include "support/export_readback.h"
#include "support/shell_fixture.h"
#include "support/task_outcome.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

// Fills every field the recap prints with fixed values (attendance 92, grade A, rating 4.5); the
// PDF and workbook checks look for exactly these, for example "92%" and "0.92". Callers that list
// several participants pass distinct ids, so that namesakes stay separate people.
WindowsParticipant intern(const QString& name, qint64 id = 1,
                          const QString& school = u"SMK Negeri 1"_s) {
    WindowsParticipant participant;
    participant.id = id;
    participant.name = name;
    participant.school = school;
    participant.major = u"Rekayasa Perangkat Lunak"_s;
    participant.attendancePercent = 92;
    participant.grade = u"A"_s;
    participant.performanceRating = 4.5;
    return participant;
}

// Title and summary are derived from the id, so "Kegiatan <id>" identifies each entry in order
// checks. Grade and rating default to none and the status to "Dinilai", the graded status.
WindowsLogbook entry(qint64 id, const QString& participant, const QString& date,
                     const QString& status = u"Dinilai"_s,
                     std::optional<QString> grade = std::nullopt,
                     std::optional<qint64> rating = std::nullopt) {
    WindowsLogbook logbook;
    logbook.id = id;
    logbook.participant = participant;
    logbook.title = u"Kegiatan %1"_s.arg(id);
    logbook.summary = u"Ringkasan kegiatan %1"_s.arg(id);
    logbook.date = date;
    logbook.status = status;
    logbook.grade = std::move(grade);
    logbook.fieldRating = rating;
    return logbook;
}

// Only a mentor gets a staff number; for any other role mentorNip is left as it is, which is how
// the teacher recap signs without one.
AppUser signer(UserRole role = UserRole::mentor) {
    AppUser user;
    user.id = 7;
    user.name = u"Sari Wulandari"_s;
    user.role = role;
    if (role == UserRole::mentor) {
        user.mentorNip = u"19870412 201001 1 002"_s;
    }
    return user;
}

// When `everyone` is empty it becomes the recapped list itself, so namesakes are counted among
// those recapped unless a wider list is passed. Logbooks are always included, the signer is a
// mentor and the date is fixed, so the place-and-date lines in the output can be compared exactly.
RecapRequest requestFor(const QList<WindowsParticipant>& participants,
                        const QList<WindowsLogbook>& logbooks,
                        const QList<WindowsParticipant>& everyone = {}) {
    RecapRequest request;
    request.participants = participants;
    request.everyone = everyone.isEmpty() ? participants : everyone;
    request.logbooks = logbooks;
    request.withLogbooks = true;
    request.signer = signer();
    request.date = QDate(2026, 12, 17);
    return request;
}

// Keeps the order of recap.logbooks, so comparing the result checks the sort that buildRecap
// applied.
QStringList titlesOf(const ParticipantRecap& recap) {
    QStringList titles;
    for (const RecapLogbook& logbook : recap.logbooks) {
        titles << logbook.title;
    }
    return titles;
}

// One intern with enough logbooks for several pages, graded and not, with what tends to go
// wrong in a file: a formula-looking title, accents, a line break.
QList<WindowsLogbook> manyLogbooks(const QString& participant, int count) {
    QList<WindowsLogbook> logbooks;
    for (int i = 0; i < count; ++i) {
        // Day is base + (count - i), so the first entry is the latest and the last, i = count - 1,
        // falls one day after the base. With count 45 the ids run 100 to 144 and id 144 is the
        // oldest, which is why oldest-first puts "Kegiatan 144" before "Kegiatan 100".
        const QDate day = QDate(2026, 10, 1).addDays(count - i);
        // Every third entry (i % 3 == 0) is awaiting review with no grade or rating; the rest are
        // graded A with rating 4. With count 6 that is i = 0 and 3, so 2 ungraded and 4 graded A,
        // the counts the workbook test expects.
        WindowsLogbook logbook = entry(100 + i, participant, day.toString(Qt::ISODate),
                                       i % 3 == 0 ? u"Menunggu Review"_s : u"Dinilai"_s,
                                       i % 3 == 0 ? std::nullopt : std::optional(u"A"_s),
                                       i % 3 == 0 ? std::nullopt : std::optional<qint64>(4));
        logbook.note = u"Bagus, pertahankan."_s;
        logbooks << logbook;
    }
    // Index 1 is overwritten, so count must be at least 2. Index 1 has i % 3 == 1, so the tricky
    // entry is a graded one.
    logbooks[1].title = u"=HYPERLINK(\"http://x\",\"klik\")"_s;
    logbooks[1].summary = u"Perbaikan modul, tahap 2\nlanjut besok"_s;
    return logbooks;
}

QStringList entriesOf(const QString& folder) {
    // Hidden entries are listed too, so that any hidden file left behind by a cancelled write
    // would also be counted.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The days Excel counts a date as (its serial number).
QString excelDay(const QDate& date) {
    // The result is returned as text because the sheet reader reports number cells as their text;
    // a date one day after the epoch in the line gives "1".
    return QString::number(QDate(1899, 12, 30).daysTo(date));
}

// A view that makes recaps, as the shell does, and counts what it was asked.
class RecapHostView : public QWidget, public ParticipantRecapHost {
public:
    using QWidget::QWidget;

    // Records the name instead of writing a file, so a test can check that the sheet's buttons
    // reach the host for the intern that is shown.
    void exportParticipantRecap(const WindowsParticipant& participant) override {
        exported << participant.name;
    }
    void printParticipantRecap(const WindowsParticipant& participant) override {
        printed << participant.name;
    }

    // Names in call order, one per button press.
    QStringList exported;
    QStringList printed;
};

} // namespace

// The recap for the school: what it holds (the matching of logbooks by name, the counts, the
// texts), its PDF and workbook read back by independent readers, cancelling, and the
// commands of the shell.
class TestRecap : public QObject, ShellFixture {
    Q_OBJECT
private slots:
    // Standard-paths test mode keeps any location the shell writes, such as a last-used folder,
    // out of the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Each test starts from a fresh fixture; rolesOfTheRecap also calls tearDown and setUp
    // part-way through to build a second shell.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void matchingByName_data();
    void matchingByName();
    void oldestFirst();
    void countsAndAverage();
    void texts();
    void teacherRecapHasNoLogbooks();
    void sheetNames_data();
    void sheetNames();
    void pdfOfOneIntern();
    void pdfOfAll();
    void pdfTextSurvivesTheProductTypeface();
    void xlsxOfOneIntern();
    void xlsxOfAll();
    void cancellingLeavesNoFile_data();
    void cancellingLeavesNoFile();
    void progressIsHeard();
    void screensFollowTheAppearance_data();
    void screensFollowTheAppearance();
    void participantSheetMakesTheRecap();
    void menuRecapsTheListedParticipants();
    void batalStopsTheRecap();
    void rolesOfTheRecap();
};

// The expected state is stored as an int, a type QTest columns accept without registering the
// enum.
void TestRecap::matchingByName_data() {
    QTest::addColumn<QStringList>("everyone");
    QTest::addColumn<QStringList>("writers");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("matched");
    QTest::addColumn<int>("namesakes");

    // Cast once here so the rows below read as short names.
    const auto listed = static_cast<int>(RecapLogbookState::listed);
    const auto shared = static_cast<int>(RecapLogbookState::sharedName);
    const auto unnamed = static_cast<int>(RecapLogbookState::unnamed);
    // The first of `everyone` is recapped; `writers` are the logbooks' participant names.
    QTest::newRow("many, written alike")
        << QStringList{u"Budi Santoso"_s, u"Siti Aminah"_s}
        << QStringList{u"Budi Santoso"_s, u"Siti Aminah"_s, u"Budi Santoso"_s, u"Budi Santoso"_s}
        << listed << 3 << 0;
    // All three writers become the same name once case is folded and runs of blanks are collapsed
    // and trimmed, so all 3 logbooks match.
    QTest::newRow("case and blanks differ")
        << QStringList{u"Budi Santoso"_s}
        << QStringList{u"budi santoso"_s, u"  Budi   Santoso "_s, u"BUDI SANTOSO"_s} << listed << 3
        << 0;
    // The precomposed and decomposed spellings count as one name, so the single logbook matches.
    QTest::newRow("composed and decomposed accents")
        << QStringList{u"Ñoño Setiawan"_s} << QStringList{u"N\u0303on\u0303o Setiawan"_s} << listed
        << 1 << 0;
    // Neither a one-letter difference nor a shorter name is taken as the same person: nothing
    // matches, yet the state stays listed.
    QTest::newRow("a near name is another person")
        << QStringList{u"Budi Santoso"_s} << QStringList{u"Budi Santosa"_s, u"Budi"_s} << listed
        << 0 << 0;
    QTest::newRow("none") << QStringList{u"Dewi Lestari"_s} << QStringList{} << listed << 0 << 0;
    // The recapped first name and the third ("siti aminah " with a trailing blank) normalise
    // alike, giving 2 namesakes and the shared-name state; the two logbooks under that name are
    // then given to nobody, so matched is 0.
    QTest::newRow("tie of names") << QStringList{u"Siti Aminah"_s, u"Budi Santoso"_s,
                                                 u"siti aminah "_s}
                                  << QStringList{u"Siti Aminah"_s, u"Siti Aminah"_s} << shared << 0
                                  << 2;
    // Three identical names give 3 namesakes and the shared-name state even when there are no
    // logbooks at all.
    QTest::newRow("tie without logbooks")
        << QStringList{u"Siti Aminah"_s, u"Siti Aminah"_s, u"Siti Aminah"_s} << QStringList{}
        << shared << 0 << 3;
    // "-" counts as no name: the state is unnamed and none of the logbooks written under "-" are
    // matched.
    QTest::newRow("no name") << QStringList{u"-"_s, u"Budi Santoso"_s}
                             << QStringList{u"-"_s, u"-"_s} << unnamed << 0 << 0;
}

void TestRecap::matchingByName() {
    QFETCH(QStringList, everyone);
    QFETCH(QStringList, writers);
    QFETCH(int, state);
    QFETCH(int, matched);
    QFETCH(int, namesakes);

    QList<WindowsParticipant> participants;
    // Ids i + 1 keep equal names apart as different participants.
    for (qsizetype i = 0; i < everyone.size(); ++i) {
        participants << intern(everyone.at(i), i + 1);
    }
    QList<WindowsLogbook> logbooks;
    for (qsizetype i = 0; i < writers.size(); ++i) {
        // The single-digit day suffix is enough for the at most four writers in the data rows.
        logbooks << entry(10 + i, writers.at(i), u"2026-12-0%1"_s.arg(i + 1));
    }
    // Only the first is recapped; the others are loaded beside it.
    const Recap recap = buildRecap(requestFor({participants.first()}, logbooks, participants));
    QCOMPARE(recap.participants.size(), 1);
    const ParticipantRecap& result = recap.participants.first();
    QCOMPARE(static_cast<int>(result.logbookState), state);
    QCOMPARE(result.logbooks.size(), matched);
    QCOMPARE(result.namesakes, namesakes);
    const QString notice = result.logbookNotice();
    if (state == static_cast<int>(RecapLogbookState::sharedName)) {
        // Said, not mixed: no logbook and no count of anyone's.
        QVERIFY2(notice.contains(
                     u"ada %1 peserta dengan nama “%2”"_s.arg(namesakes).arg(everyone.first())),
                 qPrintable(notice));
        QVERIFY(result.gradeCounts.isEmpty());
    } else if (state == static_cast<int>(RecapLogbookState::unnamed)) {
        QVERIFY(notice.contains(u"nama peserta tidak tersedia"_s));
    } else if (matched == 0) {
        QCOMPARE(notice, u"Belum ada logbook dari peserta ini."_s);
        QCOMPARE(result.averageFieldRatingText(), u"-"_s);
    } else {
        QVERIFY(notice.isEmpty());
    }
}

// Mixes a plain date, a date with a time on the same day, free text and "-", given in an order
// that differs from the expected one, so that sorting is really exercised.
void TestRecap::oldestFirst() {
    const QList<WindowsLogbook> logbooks = {
        entry(5, u"Budi Santoso"_s, u"2026-12-03"_s),
        entry(4, u"Budi Santoso"_s, u"kemarin"_s),
        entry(3, u"Budi Santoso"_s, u"2026-12-01T08:00:00Z"_s),
        entry(2, u"Budi Santoso"_s, u"2026-12-01"_s),
        entry(1, u"Budi Santoso"_s, u"-"_s),
        entry(6, u"Budi Santoso"_s, u"2025-01-31"_s),
    };
    const Recap recap = buildRecap(requestFor({intern(u"Budi Santoso"_s)}, logbooks));
    const ParticipantRecap& result = recap.participants.first();
    // By day, the same day by the order the server numbered them, unreadable dates last.
    QCOMPARE(titlesOf(result), (QStringList{u"Kegiatan 6"_s, u"Kegiatan 2"_s, u"Kegiatan 3"_s,
                                            u"Kegiatan 5"_s, u"Kegiatan 4"_s, u"Kegiatan 1"_s}));
    // The sorted list's first entry is the oldest, shown as a long Indonesian date.
    QCOMPARE(result.logbooks.at(0).dateText, u"31 Januari 2025"_s);
    QCOMPARE(result.logbooks.at(2).dateText, u"1 Desember 2026"_s);
    // Unreadable dates keep their raw text and carry no parsed date. They come last in the order
    // they were given (4 before 1), not sorted by id.
    QCOMPARE(result.logbooks.at(4).dateText, u"kemarin"_s);
    QVERIFY(!result.logbooks.at(4).date);
    QCOMPARE(result.logbooks.at(3).date, QDate(2026, 12, 3));
}

// Traced: status and grade compare without regard to case and blanks, so entries 1 and 2 both
// count as A (2), entry 3 as C, entry 8 as E, entry 4 as A+ and entry 5 under "Tanpa nilai".
// Entries 6 and 7 are not graded (2), which leaves B at 0. Only ratings 5, 4 and 3 are used: 0 and
// 9 are off the scale, and entry 6's rating is dropped because it is not graded.
void TestRecap::countsAndAverage() {
    const QString name = u"Budi Santoso"_s;
    const QList<WindowsLogbook> logbooks = {
        entry(1, name, u"2026-12-01"_s, u"Dinilai"_s, u"A"_s, 5),
        entry(2, name, u"2026-12-02"_s, u"dinilai"_s, u" a "_s, 4),
        entry(3, name, u"2026-12-03"_s, u"DINILAI"_s, u"C"_s, 3),
        // A grade outside the scale counts under itself; no grade under "Tanpa nilai".
        entry(4, name, u"2026-12-04"_s, u"Dinilai"_s, u"A+"_s),
        entry(5, name, u"2026-12-05"_s, u"Dinilai"_s, std::nullopt, 0),
        // Not graded yet: counted as such, its earlier grade and rating left out.
        entry(6, name, u"2026-12-06"_s, u"Menunggu Review"_s, u"B"_s, 1),
        entry(7, name, u"2026-12-07"_s, u"Revisi"_s),
        // A rating off the scale is no rating.
        entry(8, name, u"2026-12-08"_s, u"Dinilai"_s, u"E"_s, 9),
    };
    const ParticipantRecap result =
        buildRecap(requestFor({intern(name)}, logbooks)).participants.first();
    QCOMPARE(result.logbooks.size(), 8);
    QCOMPARE(result.ungraded, 2);
    // The scale's five grades always appear, even at zero, in fixed order; any other grade follows
    // under its own name, and "Tanpa nilai" comes last.
    QCOMPARE(result.gradeCounts, (QList<RecapGradeCount>{{u"A"_s, u"Baik Sekali"_s, 2},
                                                         {u"B"_s, u"Baik"_s, 0},
                                                         {u"C"_s, u"Cukup"_s, 1},
                                                         {u"D"_s, u"Kurang"_s, 0},
                                                         {u"E"_s, u"Tidak mengirim logbook"_s, 1},
                                                         {u"A+"_s, u"A+"_s, 1},
                                                         {u"-"_s, u"Tanpa nilai"_s, 1}}));
    QCOMPARE(result.gradeCounts.first().text(), u"A — Baik Sekali"_s);
    QCOMPARE(result.gradeCounts.last().text(), u"Tanpa nilai"_s);
    // Ungraded plus every grade count must equal the logbooks, 2 + 6 = 8, so no logbook is counted
    // twice or lost.
    qsizetype counted = result.ungraded;
    for (const RecapGradeCount& count : result.gradeCounts) {
        counted += count.count;
    }
    QCOMPARE(counted, result.logbooks.size());
    // (5 + 4 + 3) / 3.
    QCOMPARE(*result.averageFieldRating, 4.0);
    // A whole average still shows one decimal: 12 / 3 gives "4.0".
    QCOMPARE(result.averageFieldRatingText(), u"4.0"_s);
    // Index 1 in date order is entry 2, whose " a " is shown in the canonical form of grade A;
    // index 3 (A+) is shown as written and index 4 (no grade) as "-".
    QCOMPARE(result.logbooks.at(1).gradeText, u"A — Baik Sekali"_s);
    QCOMPARE(result.logbooks.at(3).gradeText, u"A+"_s);
    QCOMPARE(result.logbooks.at(4).gradeText, u"-"_s);

    // An average that is not whole keeps one decimal: (4 + 5 + 4) / 3.
    const ParticipantRecap thirds =
        buildRecap(
            requestFor({intern(name)}, {entry(1, name, u"2026-12-01"_s, u"Dinilai"_s, u"B"_s, 4),
                                        entry(2, name, u"2026-12-02"_s, u"Dinilai"_s, u"A"_s, 5),
                                        entry(3, name, u"2026-12-03"_s, u"Dinilai"_s, u"B"_s, 4)}))
            .participants.first();
    // 13 / 3 = 4.33…, shown as "4.3".
    QCOMPARE(thirds.averageFieldRatingText(), u"4.3"_s);
}

void TestRecap::texts() {
    // longDate writes the day without a leading zero and the month's Indonesian name.
    QCOMPARE(longDate(QDate(2026, 12, 17)), u"17 Desember 2026"_s);
    QCOMPARE(longDate(QDate(2027, 1, 1)), u"1 Januari 2027"_s);
    QCOMPARE(longDateText(u"2026-08-05"_s), u"5 Agustus 2026"_s);
    // A date followed by a time still reads as that date.
    QCOMPARE(longDateText(u"2026-08-05 07:45:00"_s), u"5 Agustus 2026"_s);
    // An impossible day, trailing characters and other layouts are not guessed at: the text comes
    // back unchanged.
    QCOMPARE(longDateText(u"2026-02-30"_s), u"2026-02-30"_s);
    QCOMPARE(longDateText(u"2026-08-05x"_s), u"2026-08-05x"_s);
    QCOMPARE(longDateText(u"05/08/2026"_s), u"05/08/2026"_s);

    WindowsParticipant participant = intern(u"Budi Santoso"_s);
    // The check-in status key becomes a title-cased label in parentheses; with no check-out the
    // time shows "--:--", and an emptied school shows "-".
    participant.attendanceDate = u"2026-12-17"_s;
    participant.checkInTime = u"07:45"_s;
    participant.checkInStatus = u"tepat_waktu"_s;
    participant.school.clear();
    const Recap recap = buildRecap(requestFor({participant}, {}));
    const ParticipantRecap& result = recap.participants.first();
    QCOMPARE(result.attendanceDate, u"17 Desember 2026"_s);
    QCOMPARE(result.checkIn, u"07:45 (Tepat Waktu)"_s);
    QCOMPARE(result.checkOut, u"--:--"_s);
    QCOMPARE(result.school, u"-"_s);
    QCOMPARE(recap.title, u"Rekap Peserta Magang"_s);
    // The place is left to be written by hand before the date.
    QVERIFY(recap.placeAndDateLine().endsWith(u", 17 Desember 2026"_s));
    QVERIFY(recap.placeAndDateLine().startsWith(u"……"_s));
    QCOMPARE(recap.signer.name, u"Sari Wulandari"_s);
    QCOMPARE(recap.signer.role, u"Mentor"_s);
    QCOMPARE(recap.signer.nipLine(), u"NIP. 19870412 201001 1 002"_s);
    // A staff number of blanks only counts as missing, and the line gets dots to be filled in by
    // hand.
    const RecapSigner withoutNumber{u"Rina"_s, u"Mentor"_s, u"  "_s};
    QVERIFY(withoutNumber.nipLine().startsWith(u"NIP. ……"_s));
}

// A recap without logbooks marks each intern as omitted, even one who has a logbook, and prints no
// notice, since leaving the logbooks out is intended.
void TestRecap::teacherRecapHasNoLogbooks() {
    RecapRequest request =
        requestFor({intern(u"Budi Santoso"_s)}, {entry(1, u"Budi Santoso"_s, u"2026-12-01"_s)});
    request.withLogbooks = false;
    request.signer = signer(UserRole::guruPendamping);
    const Recap recap = buildRecap(request);
    QVERIFY(!recap.withLogbooks());
    const ParticipantRecap& result = recap.participants.first();
    QCOMPARE(result.logbookState, RecapLogbookState::omitted);
    QVERIFY(result.logbooks.isEmpty());
    QVERIFY(result.logbookNotice().isEmpty());
    QCOMPARE(recap.signer.role, u"Guru / Dosen Pendamping"_s);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(u"guru.pdf"_s);
    // writeRecap returns nothing on success and a message on failure, so comparing with nullopt
    // shows any message in the failure output.
    QCOMPARE(writeRecap(recap, ExportFormat::pdf, pdf), std::nullopt);
    // Pages are joined with form feeds so a search spans the whole file while page breaks stay a
    // character that no checked text contains.
    const QString text = pdfPages(pdf).join(u'\f');
    QVERIFY(text.contains(u"Budi Santoso"_s));
    QVERIFY(!text.contains(u"Logbook"_s));
    QVERIFY(text.contains(u"Guru / Dosen Pendamping"_s));
}

void TestRecap::sheetNames_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain") << QStringList{u"Budi Santoso"_s} << QStringList{}
                           << QStringList{u"Budi Santoso"_s};
    // Brackets, colon, slash, backslash, star and question mark become blanks that are then
    // collapsed; apostrophes at either end are dropped.
    QTest::newRow("refused characters")
        << QStringList{u"Budi [S]: a/b\\c*d?e"_s, u"'Ani'"_s} << QStringList{}
        << QStringList{u"Budi S a b c d e"_s, u"Ani"_s};
    // Names are held to 31 characters: the first is cut and trimmed to its 30 characters,
    // "…Nugroho". The second would collide, so its base is cut to 27 so that 27 + " (2)" makes
    // exactly 31.
    QTest::newRow("long") << QStringList{u"Muhammad Rizky Pratama Nugroho Wibisono"_s,
                                         u"Muhammad Rizky Pratama Nugroho Wicaksono"_s}
                          << QStringList{}
                          << QStringList{u"Muhammad Rizky Pratama Nugroho"_s,
                                         u"Muhammad Rizky Pratama Nugr (2)"_s};
    // Duplicates are found without regard to case, keep their own spelling and are numbered from
    // 2.
    QTest::newRow("same name, any case")
        << QStringList{u"Siti Aminah"_s, u"siti aminah"_s, u"SITI AMINAH"_s} << QStringList{}
        << QStringList{u"Siti Aminah"_s, u"siti aminah (2)"_s, u"SITI AMINAH (3)"_s};
    // "Ringkasan" is already taken and "History" is refused although not listed, so both get "
    // (2)"; an empty name becomes "Peserta", while "-" stays as it is.
    QTest::newRow("taken and reserved")
        << QStringList{u"Ringkasan"_s, u"History"_s, u""_s, u"-"_s} << QStringList{u"Ringkasan"_s}
        << QStringList{u"Ringkasan (2)"_s, u"History (2)"_s, u"Peserta"_s, u"-"_s};
    // The name is 30 letters and digits plus an emoji of two UTF-16 units; a cut at 31 would split
    // the pair, so the whole emoji goes.
    QTest::newRow("no half a character at the cut")
        << QStringList{u"Abcdefghijklmnopqrstuvwxyz1234😀"_s} << QStringList{}
        << QStringList{u"Abcdefghijklmnopqrstuvwxyz1234"_s};
}

void TestRecap::sheetNames() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, expected);
    const QStringList result = recapSheetNames(names, taken);
    QCOMPARE(result, expected);
    for (const QString& name : result) {
        // size() counts UTF-16 units, the unit the 31 limit is checked in.
        QVERIFY(name.size() <= 31);
    }
}

void TestRecap::pdfOfOneIntern() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"Rekap Budi Santoso.pdf"_s);
    WindowsParticipant budi = intern(u"Budi Santoso"_s);
    // The photo URL is the key that links the participant to the image in request.photos.
    budi.profilePhoto = u"https://x/budi.png"_s;
    RecapRequest request = requestFor({budi}, manyLogbooks(u"Budi Santoso"_s, 45));
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(0x33, 0x66, 0x99));
    request.photos.insert(u"https://x/budi.png"_s, photo);
    const Recap recap = buildRecap(request);
    QCOMPARE(writeRecap(recap, ExportFormat::pdf, path), std::nullopt);
    // The written file must not be readable by group or others.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther),
             QFileDevice::Permissions());

    const QStringList pages = pdfPages(path);
    // 45 logbooks cannot fit on one page.
    QVERIFY(pages.size() >= 2);
    // No listing for one intern: the first page is the intern's.
    QVERIFY(pages.at(0).contains(u"Budi Santoso"_s));
    for (const QString& field : {u"SMK Negeri 1"_s, u"Rekayasa Perangkat Lunak"_s, u"92%"_s,
                                 u"4.5"_s, u"Logbook (45)"_s}) {
        QVERIFY2(pages.at(0).contains(field), qPrintable(field));
    }
    // Oldest first; the heading row on every page of the table.
    const QString all = pages.join(u'\f');
    // In oldest-first order the entry one day after the base (i = 44) comes before the one two
    // days after it (i = 43).
    QVERIFY(all.indexOf(u"2 Oktober 2026"_s) < all.indexOf(u"3 Oktober 2026"_s));
    QVERIFY(all.indexOf(u"Kegiatan 144"_s) < all.indexOf(u"Kegiatan 100"_s));
    QVERIFY(all.contains(u"=HYPERLINK"_s));
    // Every page carries the footer "Halaman n dari N" and the intern's recap title, so the
    // numbering counts this intern's pages only.
    for (qsizetype page = 0; page < pages.size(); ++page) {
        QVERIFY2(pages.at(page).contains(u"Halaman %1 dari %2"_s.arg(page + 1).arg(pages.size())),
                 qPrintable(pages.at(page)));
        QVERIFY(pages.at(page).contains(u"Rekap Budi Santoso"_s));
    }
    // The table's heading row is repeated on the second page.
    QVERIFY(pages.at(1).contains(u"Feedback mentor"_s));
    // The counts and the closing block with the signer's name and NIP.
    const QString last = pages.last();
    QVERIFY(last.contains(u"Ringkasan logbook"_s));
    QVERIFY(last.contains(u"A — Baik Sekali"_s));
    QVERIFY(last.contains(u"Belum dinilai"_s));
    QVERIFY(last.contains(u"Rata-rata rating lapangan"_s));
    QVERIFY(last.contains(u", 17 Desember 2026"_s));
    QVERIFY(last.contains(u"Sari Wulandari"_s));
    QVERIFY(last.contains(u"NIP. 19870412 201001 1 002"_s));
    // The signature block follows the counts rather than preceding them.
    QVERIFY(last.indexOf(u"Sari Wulandari"_s) > last.indexOf(u"Rata-rata rating lapangan"_s));
}

// Two interns share a name at different schools and the last has no logbooks, so one file holds
// all three logbook states.
void TestRecap::pdfOfAll() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"Rekap Peserta.pdf"_s);
    const QList<WindowsParticipant> everyone = {
        intern(u"Budi Santoso"_s, 1), intern(u"Siti Aminah"_s, 2, u"SMA Harapan"_s),
        intern(u"Siti Aminah"_s, 3, u"SMK Bakti"_s), intern(u"Dewi Lestari"_s, 4)};
    QList<WindowsLogbook> logbooks = manyLogbooks(u"Budi Santoso"_s, 30);
    logbooks << entry(1, u"Siti Aminah"_s, u"2026-12-01"_s);
    RecapRequest request = requestFor(everyone, logbooks);
    request.scope = u"Filter: Semua · Pencarian: a"_s;
    const Recap recap = buildRecap(request);
    RecapProgress progress;
    QCOMPARE(writeRecap(recap, ExportFormat::pdf, path, &progress), std::nullopt);
    // Progress advances once per intern, 4 in all.
    QCOMPARE(progress.done(), 4);

    const QStringList pages = pdfPages(path);
    // The first page lists them in order, with what narrowed the list.
    const QString listing = pages.at(0);
    QVERIFY(listing.contains(u"Rekap Peserta Magang"_s));
    QVERIFY(listing.contains(u"Disusun oleh Sari Wulandari (Mentor)"_s));
    QVERIFY(listing.contains(u"Tanggal 17 Desember 2026"_s));
    QVERIFY(listing.contains(u"4 peserta"_s));
    QVERIFY(listing.contains(u"Filter: Semua · Pencarian: a"_s));
    // The listing keeps the order of the request, namesakes included.
    QVERIFY(listing.indexOf(u"Budi Santoso"_s) < listing.indexOf(u"SMA Harapan"_s));
    QVERIFY(listing.indexOf(u"SMA Harapan"_s) < listing.indexOf(u"Dewi Lestari"_s));
    // Four rows fit on one listing page.
    QVERIFY(listing.contains(u"Halaman 1 dari 1"_s));

    // Each intern from a new page, numbered on its own.
    QStringList starts;
    // Each section numbers its own pages from 1, so pages with "Halaman 1 dari" are where sections
    // start, and the title on them says whose.
    for (const QString& page : pages) {
        if (page.contains(u"Halaman 1 dari"_s)) {
            for (const QString& name : {u"Budi Santoso"_s, u"Siti Aminah"_s, u"Dewi Lestari"_s}) {
                if (page.contains(u"Rekap "_s + name)) {
                    starts << name;
                }
            }
        }
    }
    QCOMPARE(starts, (QStringList{u"Budi Santoso"_s, u"Siti Aminah"_s, u"Siti Aminah"_s,
                                  u"Dewi Lestari"_s}));
    const QString all = pages.join(u'\f');
    // The namesakes' logbooks are not mixed: the sentence instead, twice.
    QCOMPARE(all.count(u"tidak dapat ditampilkan karena ada 2 peserta"_s), 2);
    // The trailing blank tells the namesakes' unused entry 1 apart from the titles "Kegiatan 100"
    // to "Kegiatan 129".
    QVERIFY(!all.contains(u"Kegiatan 1 "_s));
    QVERIFY(all.contains(u"Belum ada logbook dari peserta ini."_s));
    // One closing block, with the staff number, per section; the listing has none.
    QCOMPARE(all.count(u"NIP. 19870412 201001 1 002"_s), 4);

    // Printing paints the same pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = folder.filePath(u"cetak.pdf"_s);
    printer.setOutputFileName(printed);
    QVERIFY(paintRecap(recap, printer));
    const QStringList printedPages = pdfPages(printed);
    QCOMPARE(printedPages.size(), pages.size());
    QVERIFY(printedPages.at(0).contains(u"4 peserta"_s));
    QVERIFY(printedPages.last().contains(u"Rekap Dewi Lestari"_s));
}

// The program draws in Inter, whose contextual forms (a colon between digits, parentheses) are
// glyphs without a character of their own: the PDF keeps the plain ones, so that its text can
// be copied, searched and read aloud.
void TestRecap::pdfTextSurvivesTheProductTypeface() {
    // Without the typeface the contextual glyphs never appear, so the test cannot show anything
    // and is skipped.
    if (!QFontDatabase::families().contains(u"Inter"_s)) {
        QSKIP("Inter is not installed");
    }
    const QFont before = QApplication::font();
    // The application font is changed only for the write and restored before any check, since a
    // failing QCOMPARE returns at once and would otherwise leave the font changed for later tests.
    QApplication::setFont(QFont(u"Inter"_s));
    WindowsParticipant budi = intern(u"Budi Santoso"_s);
    budi.checkInTime = u"07:45"_s;
    budi.checkInStatus = u"tepat_waktu"_s;
    QTemporaryDir folder;
    const QString path = folder.filePath(u"inter.pdf"_s);
    const std::optional<QString> failure =
        writeRecap(buildRecap(requestFor({budi}, {entry(1, u"Budi Santoso"_s, u"2026-12-01"_s,
                                                        u"Dinilai"_s, u"A"_s, 4)})),
                   ExportFormat::pdf, path);
    QApplication::setFont(before);
    QCOMPARE(failure, std::nullopt);
    const QString text = pdfPages(path).join(u'\f');
    for (const QString& expected :
         {u"07:45 (Tepat Waktu)"_s, u"Logbook (1)"_s, u"A — Baik Sekali"_s}) {
        QVERIFY2(text.contains(expected), qPrintable(expected));
    }
}

// Six logbooks plus one with an unreadable date, and a note starting with "@" on the entry that
// sorts sixth, so that formula-looking text is tried in two columns.
void TestRecap::xlsxOfOneIntern() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"rekap.xlsx"_s);
    QList<WindowsLogbook> logbooks = manyLogbooks(u"Budi Santoso"_s, 6);
    logbooks[0].note = u"@SUM(A1:A2)"_s;
    logbooks << entry(99, u"Budi Santoso"_s, u"kemarin"_s);
    const Recap recap = buildRecap(requestFor({intern(u"Budi Santoso"_s)}, logbooks));
    QCOMPARE(writeRecap(recap, ExportFormat::xlsx, path), std::nullopt);
    // One intern gives the intern's sheet alone, with no summary sheet.
    QCOMPARE(sheetNamesOf(path), QStringList{u"Budi Santoso"_s});

    const QList<QList<SheetCell>> rows = readSheet(path, 1);
    QCOMPARE(rows.at(0).at(0).text, u"Budi Santoso"_s);
    // Finds the first row whose first cell holds the label; -1 when none does, which makes rows.at
    // fail loudly.
    const auto rowOf = [&rows](const QString& label) -> qsizetype {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!rows.at(i).isEmpty() && rows.at(i).at(0).text == label) {
                return i;
            }
        }
        return -1;
    };
    QCOMPARE(rows.at(rowOf(u"Sekolah / Kampus"_s)).at(1).text, u"SMK Negeri 1"_s);
    const SheetCell attendance = rows.at(rowOf(u"Presensi"_s)).at(1);
    // Attendance is stored as the fraction 0.92 with a percent format rather than as the text
    // "92%".
    QVERIFY(attendance.number);
    QCOMPARE(attendance.text, u"0.92"_s);
    QCOMPARE(numberFormatOf(path, attendance.style), u"0%"_s);

    // The logbooks under their heading row, oldest first, dates as Indonesian dates.
    const qsizetype heading = rowOf(u"Tanggal"_s);
    QVERIFY(heading > 0);
    QCOMPARE(textsOf(rows.at(heading)),
             (QStringList{u"Tanggal"_s, u"Judul"_s, u"Ringkasan"_s, u"Status"_s, u"Nilai"_s,
                          u"Rating lapangan"_s, u"Feedback mentor"_s}));
    const QList<SheetCell>& first = rows.at(heading + 1);
    QVERIFY(first.at(0).number);
    // Dates are spreadsheet day serials with a number format, not texts; the first row is id 105,
    // the entry one day after the base.
    QCOMPARE(first.at(0).text, excelDay(QDate(2026, 10, 2)));
    QCOMPARE(numberFormatOf(path, first.at(0).style), u"[$-421]d mmmm yyyy"_s);
    QCOMPARE(first.at(1).text, u"Kegiatan 105"_s);
    // The entry with free text for its date sorts last, after the six dated ones, and stays a text
    // cell.
    const QList<SheetCell>& unreadable = rows.at(heading + 7);
    QCOMPARE(unreadable.at(0).text, u"kemarin"_s);
    QVERIFY(!unreadable.at(0).number);
    // Texts that look like formulas stay texts.
    const QList<SheetCell>& tricky = rows.at(heading + 5);
    QCOMPARE(tricky.at(1).text, u"=HYPERLINK(\"http://x\",\"klik\")"_s);
    QCOMPARE(tricky.at(2).text, u"Perbaikan modul, tahap 2\nlanjut besok"_s);
    QCOMPARE(rows.at(heading + 6).at(6).text, u"@SUM(A1:A2)"_s);
    // No cell anywhere in the sheet is stored as a formula.
    for (const QList<SheetCell>& row : rows) {
        for (const SheetCell& cell : row) {
            QVERIFY2(!cell.formula, qPrintable(cell.text));
        }
    }
    // 6 + 1 logbooks; the 4 graded A from manyLogbooks; 2 awaiting review; every rating is 4, so
    // the average number reads "4".
    QCOMPARE(rows.at(rowOf(u"Jumlah logbook"_s)).at(1).text, u"7"_s);
    QCOMPARE(rows.at(rowOf(u"A — Baik Sekali"_s)).at(1).text, u"4"_s);
    QCOMPARE(rows.at(rowOf(u"Belum dinilai"_s)).at(1).text, u"2"_s);
    QCOMPARE(rows.at(rowOf(u"Rata-rata rating lapangan"_s)).at(1).text, u"4"_s);

    // The closing block at the end.
    QStringList closing;
    // The last eight rows hold the closing block; the blank ones are dropped, leaving place and
    // date, role, name and staff number.
    for (qsizetype i = rows.size() - 8; i < rows.size(); ++i) {
        closing << textsOf(rows.at(i)).join(QString()).trimmed();
    }
    closing.removeAll(QString());
    QCOMPARE(closing.size(), 4);
    QVERIFY(closing.at(0).endsWith(u", 17 Desember 2026"_s));
    QCOMPARE(closing.mid(1),
             (QStringList{u"Mentor"_s, u"Sari Wulandari"_s, u"NIP. 19870412 201001 1 002"_s}));
}

// Two names that differ only in case, and one longer than a sheet name allows, so the summary's
// sheet links must follow the renamed sheets.
void TestRecap::xlsxOfAll() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"rekap semua.xlsx"_s);
    const QList<WindowsParticipant> everyone = {
        intern(u"Budi Santoso"_s, 1), intern(u"Siti Aminah"_s, 2), intern(u"siti aminah"_s, 3),
        intern(u"Muhammad Rizky Pratama Nugroho Wibisono"_s, 4)};
    RecapRequest request = requestFor(everyone, manyLogbooks(u"Budi Santoso"_s, 3));
    request.scope = u"Filter: Semua"_s;
    const Recap recap = buildRecap(request);
    QCOMPARE(writeRecap(recap, ExportFormat::xlsx, path), std::nullopt);
    // The summary sheet comes first, then one sheet per intern, named as recapSheetNames would
    // name them.
    QCOMPARE(sheetNamesOf(path),
             (QStringList{u"Ringkasan"_s, u"Budi Santoso"_s, u"Siti Aminah"_s, u"siti aminah (2)"_s,
                          u"Muhammad Rizky Pratama Nugroho"_s}));

    const QList<QList<SheetCell>> summary = readSheet(path, 1);
    QCOMPARE(summary.at(0).at(0).text, u"Rekap Peserta Magang"_s);
    QCOMPARE(summary.at(1).at(0).text, u"Disusun oleh Sari Wulandari (Mentor)"_s);
    QCOMPARE(summary.at(2).at(0).text, u"Tanggal 17 Desember 2026"_s);
    QCOMPARE(summary.at(3).at(0).text, u"Filter: Semua"_s);
    // Rows 0 to 3 hold title, signer, date and scope, row 4 is empty and row 5 holds the headings,
    // so data starts at row 6.
    QCOMPARE(textsOf(summary.at(5)),
             (QStringList{u"No"_s, u"Nama"_s, u"Sekolah / Kampus"_s, u"Jurusan"_s, u"Presensi"_s,
                          u"Nilai"_s, u"Rating performa"_s, u"Jumlah logbook"_s, u"Belum dinilai"_s,
                          u"Rata-rata rating lapangan"_s, u"Keterangan"_s, u"Lembar"_s}));
    // Six heading rows plus one row per intern.
    QCOMPARE(summary.size(), 6 + 4);
    const QList<SheetCell>& budi = summary.at(6);
    QCOMPARE(budi.at(1).text, u"Budi Santoso"_s);
    QCOMPARE(budi.at(7).text, u"3"_s);
    QVERIFY(budi.at(7).number);
    QCOMPARE(budi.at(11).text, u"Budi Santoso"_s);
    // Row 8 is the second of the two namesakes: no count ("-"), the namesake sentence under
    // "Keterangan", and a link to the renamed sheet.
    const QList<SheetCell>& namesake = summary.at(8);
    QCOMPARE(namesake.at(7).text, u"-"_s);
    QVERIFY(namesake.at(10).text.contains(u"ada 2 peserta dengan nama"_s));
    QCOMPARE(namesake.at(11).text, u"siti aminah (2)"_s);
    // Each sheet is the intern's, with the intern's name on top.
    for (int sheet = 2; sheet <= 5; ++sheet) {
        QCOMPARE(readSheet(path, sheet).at(0).at(0).text, everyone.at(sheet - 2).name);
    }
    // The summary sheet freezes the six heading rows.
    QVERIFY(zipMember(path, u"xl/worksheets/sheet1.xml"_s).contains("<pane ySplit=\"6\""));
}

void TestRecap::cancellingLeavesNoFile_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("pdf") << static_cast<int>(ExportFormat::pdf);
    QTest::newRow("xlsx") << static_cast<int>(ExportFormat::xlsx);
}

// 300 interns with 8 logbooks each, so that the write is still running when it is cancelled; if it
// finished first, the result would not be the cancelled text and the test would fail.
void TestRecap::cancellingLeavesNoFile() {
    QFETCH(int, format);
    const auto chosen = static_cast<ExportFormat>(format);
    QTemporaryDir folder;
    QList<WindowsParticipant> participants;
    QList<WindowsLogbook> logbooks;
    for (int i = 0; i < 300; ++i) {
        participants << intern(u"Peserta %1"_s.arg(i + 1), i + 1);
        logbooks << manyLogbooks(participants.last().name, 8);
    }
    const Recap recap = buildRecap(requestFor(participants, logbooks));

    // Cancelled before it starts: an existing file stays as it was.
    const QString existing = folder.filePath(u"lama"_s + exportExtension(chosen));
    {
        QFile old(existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("lama");
    }
    RecapProgress early;
    early.cancel();
    // A progress cancelled before the call returns the cancelled text without touching the file
    // already at that path.
    QCOMPARE(writeRecap(recap, chosen, existing, &early), recapCancelledText());
    QCOMPARE(entriesOf(folder.path()), QStringList{u"lama"_s + exportExtension(chosen)});
    QFile old(existing);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("lama"));

    // Cancelled while it runs, after the first intern.
    const QString path = folder.filePath(u"rekap"_s + exportExtension(chosen));
    RecapProgress progress;
    // The write runs on a worker thread and shares `progress` with this one; the loop spins until
    // the first intern is done, then cancels mid-write.
    QFuture<std::optional<QString>> writing =
        QtConcurrent::run([&] { return writeRecap(recap, chosen, path, &progress); });
    while (progress.done() == 0 && !writing.isFinished()) {
        QThread::yieldCurrentThread();
    }
    progress.cancel();
    writing.waitForFinished();
    QCOMPARE(writing.result(), recapCancelledText());
    // Nothing new remains, not even a partial file: only the old file is in the folder.
    QCOMPARE(entriesOf(folder.path()), QStringList{u"lama"_s + exportExtension(chosen)});
}

void TestRecap::progressIsHeard() {
    QWidget window;
    // Parented to the window, so it is destroyed with it.
    auto* panel = new RecapProgressPanel(500, &window);
    window.show();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(panel->bar());
    QVERIFY(bar);
    QCOMPARE(bar->role(), QAccessible::ProgressBar);
    QCOMPARE(bar->text(QAccessible::Name), u"Membuat rekap… 0 dari 500"_s);
    QCOMPARE(panel->text(), u"Membuat rekap… 0 dari 500"_s);
    QAccessibleInterface* label =
        QAccessible::queryAccessibleInterface(panel->findChild<QLabel*>());
    QVERIFY(label);

    // What a screen reader reads as the work advances: the bar's name and value, the label's
    // text, and the panel's name (which names the overlay's dialog).
    for (const int done : {120, 121, 500}) {
        panel->setDone(done);
        const QString text = u"Membuat rekap… %1 dari 500"_s.arg(done);
        QCOMPARE(panel->text(), text);
        QCOMPARE(bar->text(QAccessible::Name), text);
        QCOMPARE(bar->valueInterface()->currentValue().toInt(), done);
        QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 500);
        QCOMPARE(label->text(QAccessible::Name), text);
        QCOMPARE(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name), text);
    }

    // "Batal" says that it stops, and the count no longer moves.
    QSignalSpy cancelled(panel, &RecapProgressPanel::cancelRequested);
    panel->setDone(200);
    panel->cancelButton()->click();
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(panel->text(), u"Membatalkan…"_s);
    QCOMPARE(bar->text(QAccessible::Name), u"Membatalkan…"_s);
    QVERIFY(!panel->cancelButton()->isEnabled());
    panel->setDone(300);
    QCOMPARE(panel->text(), u"Membatalkan…"_s);
}

void TestRecap::screensFollowTheAppearance_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The sheet's recap buttons and the progress panel in both appearances; with
// KESTREL_RENDER_DIR set they are also written there as PNG files to look at.
void TestRecap::screensFollowTheAppearance() {
    QFETCH(bool, dark);
    // The scope gives the widgets under it the settings-driven accessibility context that the
    // sheet is shown in.
    MacosAccessibilityScope scope(settings.get());
    scope.resize(1100, 760);
    scope.setPalette(dark ? darkPalette() : lightPalette());
    scope.setAutoFillBackground(true);
    // The sheet is opened on this host, and the clicks below show its buttons reach it.
    auto* host = new RecapHostView(&scope);
    host->setGeometry(scope.rect());
    scope.show();
    const QString dir = qEnvironmentVariable("KESTREL_RENDER_DIR");
    const QString tag = dark ? u"dark"_s : u"light"_s;
    // Writes a grab only when the render directory is set, so normal runs leave no files.
    const auto save = [&](const QString& name) {
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            scope.grab().save(dir + u"/recap-"_s + name + u"-"_s + tag + u".png"_s);
        }
    };

    WindowsParticipant budi = intern(u"Budi Santoso"_s);
    budi.attendanceDate = u"2026-12-17"_s;
    ModalOverlay* overlay = showParticipantDetails(host, budi);
    auto* sheet = qobject_cast<ParticipantDetailsSheet*>(overlay->panel());
    QVERIFY(sheet && sheet->exportRecapButton());
    // Waits until the sheet no longer carries a graphics effect, so positions and grabs show its
    // settled state.
    QTRY_VERIFY(!sheet->graphicsEffect());
    // The buttons stand whole inside the sheet, below its fields.
    QPushButton* exportButton = sheet->exportRecapButton();
    // The button's rectangle in the sheet's coordinates must lie wholly inside the sheet and below
    // the top of its last field.
    const QRect placed(exportButton->mapTo(sheet, QPoint(0, 0)), exportButton->size());
    QVERIFY(sheet->rect().contains(placed));
    QVERIFY(placed.top() > sheet->fields().last()->mapTo(sheet, QPoint(0, 0)).y());
    save(u"sheet"_s);
    // The buttons ask the view the sheet was opened in, for that intern.
    sheet->exportRecapButton()->click();
    sheet->printRecapButton()->click();
    QCOMPARE(host->exported, QStringList{u"Budi Santoso"_s});
    QCOMPARE(host->printed, QStringList{u"Budi Santoso"_s});

    // The progress over the sheet, on the panel surface of the appearance.
    auto* panel = new RecapProgressPanel(500);
    panel->setDone(120);
    ModalOverlay* progress = ModalOverlay::open(host, panel, {});
    QTRY_VERIFY(!panel->graphicsEffect());
    const QImage image = panel->grab().toImage();
    // Near the top centre of the panel the grabbed pixel must be the appearance's panel surface
    // colour.
    QCOMPARE(image.pixelColor(panel->rect().center().x(), 6), surface(panel));
    QCOMPARE(isDark(panel), dark);
    save(u"progress"_s);
    // Both overlays are closed so that nothing is left over the host for the next row.
    progress->finish();
    overlay->finish();
}

void TestRecap::participantSheetMakesTheRecap() {
    QVERIFY(showLoadedMentorShell());
    // The signer's profile with a staff number.
    AppSession session = state().session();
    AppUser user = session.user;
    user.mentorNip = u"19870412 201001 1 002"_s;
    session.user = user;
    state().setSession(session);
    // Page 1 is the participants page, where the recap commands are offered.
    state().selectPage(1);
    ShellRecap* recaps = shell->recaps();
    QVERIFY(recaps);
    QTemporaryDir folder;
    QStringList asked;
    // Stands in for the file dialog: it records the proposed name and answers with a path without
    // an extension.
    recaps->setChoosePath([&](QWidget*, QString proposed) -> QCoro::Task<QString> {
        asked << proposed;
        co_return folder.filePath(u"budi"_s);
    });

    const WindowsParticipant budi = state().participants().first();
    QWidget* page = shell->page(PageId::participants);
    showParticipantDetails(page, budi);
    ModalOverlay* overlay = ModalOverlay::topmost(shell);
    QVERIFY(overlay);
    auto* sheet = qobject_cast<ParticipantDetailsSheet*>(overlay->panel());
    QVERIFY(sheet);
    QVERIFY(sheet->printRecapButton());
    QCOMPARE(sheet->exportRecapButton()->text(), u"Ekspor rekap…"_s);
    QCOMPARE(sheet->printRecapButton()->text(), u"Cetak rekap…"_s);
    sheet->exportRecapButton()->click();
    // The toast shows once the export ends; waiting until the recaps are idle as well makes sure
    // the file is closed before it is read.
    QTRY_VERIFY(Toast::layerFor(shell)->findChild<Toast*>());
    QTRY_VERIFY(!recaps->busy());
    QCOMPARE(Toast::layerFor(shell)->findChild<Toast*>()->message(), u"Ekspor selesai"_s);
    QCOMPARE(QFileInfo(asked.value(0)).fileName(),
             u"Rekap Budi Santoso "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u".pdf"_s);
    // A name without an extension becomes a PDF.
    const QStringList pages = pdfPages(folder.filePath(u"budi.pdf"_s));
    QCOMPARE(pages.size(), 1);
    const QString page1 = pages.first();
    QVERIFY(page1.contains(u"Budi Santoso"_s));
    QVERIFY(page1.contains(u"SMK Negeri 1"_s));
    // Only this intern's logbook is in the file, not the other participant's.
    QVERIFY(page1.contains(u"Membuat API presensi"_s));
    QVERIFY(!page1.contains(u"Desain halaman profil"_s));
    QVERIFY(page1.contains(u"2 Mei 2024"_s));
    QVERIFY(page1.contains(u"Sari Wulandari"_s));
    QVERIFY(page1.contains(u"NIP. 19870412 201001 1 002"_s));
    QVERIFY(page1.contains(longDate(QDate::currentDate())));
    // The sheet stays open for more.
    QCOMPARE(ModalOverlay::topmost(shell), overlay);
    overlay->finish();
    QTRY_VERIFY(!ModalOverlay::topmost(shell));

    // The dashboard's rows open the same sheet, with the same offer.
    showParticipantDetails(shell->page(PageId::dashboard), budi);
    overlay = ModalOverlay::topmost(shell);
    QVERIFY(overlay);
    QVERIFY(qobject_cast<ParticipantDetailsSheet*>(overlay->panel())->exportRecapButton());
    overlay->finish();
    QTRY_VERIFY(!ModalOverlay::topmost(shell));

    // Outside the workspace there is nobody to make it: no buttons.
    QWidget elsewhere;
    elsewhere.resize(900, 700);
    // A scope outside the shell has no recap host, so the sheet offers no recap buttons.
    MacosAccessibilityScope scope(settings.get(), &elsewhere);
    scope.resize(900, 700);
    elsewhere.show();
    ModalOverlay* lone = showParticipantDetails(&scope, budi);
    QVERIFY(lone);
    QVERIFY(!qobject_cast<ParticipantDetailsSheet*>(lone->panel())->exportRecapButton());
    lone->finish();
}

void TestRecap::menuRecapsTheListedParticipants() {
    QVERIFY(showLoadedMentorShell());
    ShellRecap* recaps = shell->recaps();
    QAction* recapAll = shell->menus()->recapAllAction();
    QAction* printAll = shell->menus()->printRecapAllAction();
    QVERIFY(recapAll);
    QCOMPARE(recapAll->text(), u"Rekap semua peserta…"_s);
    QCOMPARE(printAll->text(), u"Cetak rekap semua peserta…"_s);
    // In File, after "Cetak…".
    const QList<QAction*> file = shell->menus()->menus().at(1)->actions();
    QCOMPARE(file.indexOf(recapAll), file.indexOf(shell->menus()->printAction()) + 1);
    QCOMPARE(file.indexOf(printAll), file.indexOf(recapAll) + 1);
    // On "Peserta" only.
    for (int index = 0; index < 5; ++index) {
        state().selectPage(index);
        QCOMPARE(recapAll->isEnabled(), index == 1);
        QCOMPARE(printAll->isEnabled(), index == 1);
    }

    // The page as it is searched: only those listed, in its order, to a workbook.
    state().selectPage(1);
    state().setSearchText(u"siti"_s);
    QCOMPARE(namesOf(recaps->listedParticipants()), QStringList{u"Siti Aminah"_s});
    QTemporaryDir folder;
    recaps->setChoosePath([&](QWidget*, QString proposed) -> QCoro::Task<QString> {
        // Keeps the proposed base name and forces the workbook extension.
        co_return folder.filePath(QFileInfo(proposed).completeBaseName() + u".xlsx"_s);
    });
    // awaitTask runs the export to its end before the folder is read.
    awaitTask(recaps->exportAll());
    const QStringList files = entriesOf(folder.path());
    QCOMPARE(files.size(), 1);
    // One intern listed: the file is named after her.
    QVERIFY(files.first().startsWith(u"Rekap Siti Aminah "_s));
    const QString path = folder.filePath(files.first());
    // One intern: the intern's sheet alone.
    QCOMPARE(sheetNamesOf(path), QStringList{u"Siti Aminah"_s});
    const QList<QList<SheetCell>> rows = readSheet(path, 1);
    QCOMPARE(rows.at(0).at(0).text, u"Siti Aminah"_s);
    bool logbook = false;
    for (const QList<SheetCell>& row : rows) {
        logbook = logbook || (row.size() > 1 && row.at(1).text == u"Desain halaman profil"_s);
    }
    QVERIFY(logbook);

    // An intern's name never takes the proposed file out of the folder used last.
    WindowsParticipant odd = state().participants().first();
    odd.name = u"../Budi/Santoso: *"_s;
    const QFileInfo proposed(recaps->proposedPath({odd}));
    QCOMPARE(proposed.absolutePath(), QFileInfo(recaps->proposedPath({})).absolutePath());
    QCOMPARE(proposed.fileName(),
             u"Rekap Budi Santoso "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u".pdf"_s);

    // Everyone listed, to PDF: a listing and a section each.
    state().setSearchText(QString());
    // With the search cleared both fixture participants are listed: one listing page and one page
    // each, 3 in all.
    awaitTask(recaps->exportTo(recaps->listedParticipants(), folder.filePath(u"semua.pdf"_s)));
    const QStringList pages = pdfPages(folder.filePath(u"semua.pdf"_s));
    QCOMPARE(pages.size(), 3);
    QVERIFY(pages.at(0).contains(u"2 peserta"_s));

    // While a sheet is open, the menu's recaps wait.
    state().startReviewLogbook(state().logbooks().first());
    QTRY_VERIFY(ModalOverlay::topmost(shell));
    emit shell->menus()->menus().at(1)->aboutToShow();
    QVERIFY(!recapAll->isEnabled());
    ModalOverlay::topmost(shell)->finish();
}

void TestRecap::batalStopsTheRecap() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    // Enough interns that the recap is still being made when "Batal" is pressed.
    Json participants = Json::array();
    Json logbooks = Json::array();
    for (int i = 0; i < 300; ++i) {
        const std::string name = "Peserta " + std::to_string(i + 1);
        participants.push_back(participant(name.c_str(), "SMK Negeri 1", "Akuntansi"));
        for (int day = 1; day <= 10; ++day) {
            logbooks.push_back(logbook(i * 100 + day, "Catatan harian", name.c_str(), "dinilai"));
        }
    }
    server->on("GET", mentorParticipantsPath,
               ScriptedReply::json(200, replyBody(Json{{"participants", participants}})));
    server->on("GET", logbooksPath,
               ScriptedReply::json(200, replyBody(Json{{"logbooks", logbooks}})));
    server->on("GET", mentorsPath, ScriptedReply::json(200, mentorsBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    QTRY_VERIFY_WITH_TIMEOUT(state().lastUpdated(), 20000);
    state().selectPage(1);
    ShellRecap* recaps = shell->recaps();
    // With no delay the progress panel is up at once, so the test can find it straight after
    // starting.
    recaps->setProgressDelay(0);
    QTemporaryDir folder;

    bool finished = false;
    // The coroutine is started detached with the shell as its context; `finished` is taken by
    // reference and outlives it, since the test waits for it below.
    startDetached(
        [](ShellRecap& recap, QList<WindowsParticipant> all, QString path,
           bool& done) -> QCoro::Task<void> {
            co_await recap.exportTo(std::move(all), std::move(path));
            done = true;
        }(*recaps, state().participants(), folder.filePath(u"rekap.pdf"_s), finished),
        shell);
    // The panel is up at once, with the count and "Batal".
    ModalOverlay* overlay = ModalOverlay::topmost(shell);
    QVERIFY(overlay);
    auto* panel = qobject_cast<RecapProgressPanel*>(overlay->panel());
    QVERIFY(panel);
    QVERIFY(panel->text().endsWith(u" dari 300"_s));
    QVERIFY(recaps->busy());
    // While a recap runs, the others are not available.
    QVERIFY(!recaps->allAvailable());
    panel->cancelButton()->click();
    // After "Batal" the coroutine must still finish, leaving the recaps idle and the overlay
    // closed.
    QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
    QVERIFY(!recaps->busy());
    QTRY_VERIFY(!ModalOverlay::topmost(shell));
    // No file, no toast, no alert.
    QVERIFY(entriesOf(folder.path()).isEmpty());
    QVERIFY(!Toast::layerFor(shell)->findChild<Toast*>());
}

void TestRecap::rolesOfTheRecap() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", companionPath, ScriptedReply::json(200, participantsBody()));
    server->on("GET", mentorsPath, ScriptedReply::json(200, mentorsBody()));
    makeApi(server->settings());

    // An accompanying teacher recaps the participants without logbooks, signing as such.
    makeShell(storeSession(UserRole::guruPendamping));
    QTRY_VERIFY_WITH_TIMEOUT(state().lastUpdated(), 20000);
    QVERIFY(shell->recaps());
    QVERIFY(shell->menus()->recapAllAction());
    // The request built for the participants reflects the role: no logbooks, the teacher as
    // signer, today's date.
    const RecapRequest request = shell->recaps()->request(state().participants());
    QVERIFY(!request.withLogbooks);
    QCOMPARE(request.signer.role, UserRole::guruPendamping);
    QCOMPARE(request.date, QDate::currentDate());
    QVERIFY(!buildRecap(request).withLogbooks());
    // The fixture is reset so that a second shell with another role can be built.
    tearDown();
    setUp();

    // An administrator has no participants and no recap.
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));
    QTRY_VERIFY_WITH_TIMEOUT(state().lastUpdated(), 20000);
    // For an administrator the shell makes neither the recap object nor the menu action.
    QVERIFY(!shell->recaps());
    QVERIFY(!shell->menus()->recapAllAction());
}

// QTEST_MAIN builds the application object and runs every private slot in declaration order.
QTEST_MAIN(TestRecap)
#include "tst_recap.moc"
