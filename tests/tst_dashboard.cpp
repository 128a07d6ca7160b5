/*
 * Tests the dashboard page with Qt Test data tables, both as pure functions and as a page shown in
 * a window. Helper builders make predictable participants, logbooks and mentors. `Window` hosts a
 * `DashboardPage` at a chosen width inside an accessibility scope. Each slot checks that
 * `dashboardMetrics` and the cards agree, then covers grid columns, section presence and spacing,
 * the greeting, row content and clicks, and reloads that keep or replace rows. The last case logs
 * into a `DemoServer` for each role and recounts the expected figures from the raw replies.
 */
#include "demo_server/demo_server.h"
#include "macos/components/avatar.h"
#include "macos/components/components.h"
#include "macos/pages/attendance_chart.h"
#include "macos/pages/dashboard_page.h"
#include "macos/sheets/detail_sheets.h"
#include "macos/style/accessibility_settings.h"
#include "macos/style/theme.h"
#include "services/api_service.h"
#include "support/session_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

// These declarations let `QTest::addColumn` and `QFETCH` carry these types as data-table columns;
// without them the data functions would not compile.
Q_DECLARE_METATYPE(QList<WindowsParticipant>)
Q_DECLARE_METATYPE(QList<WindowsLogbook>)
Q_DECLARE_METATYPE(QList<InternshipMentor>)
Q_DECLARE_METATYPE(Json)

namespace {

// Builds a predictable participant: name and school carry the id, and the times use the id modulo
// 10, so id 1 gives check-in 07:41 and check-out 16:01, while id 12 gives 07:42. Attendance
// defaults to 90.
WindowsParticipant participant(qint64 id, qint64 attendance = 90) {
    WindowsParticipant entry;
    entry.id = id;
    entry.name = QStringLiteral("Peserta %1").arg(id);
    entry.school = QStringLiteral("SMK Negeri %1").arg(id);
    entry.attendancePercent = attendance;
    entry.checkInTime = QStringLiteral("07:4%1").arg(id % 10);
    entry.checkOutTime = QStringLiteral("16:0%1").arg(id % 10);
    return entry;
}

// Ids run from 1 to count, each with the default 90% attendance; a count of zero or less gives an
// empty list.
QList<WindowsParticipant> participants(int count) {
    QList<WindowsParticipant> list;
    for (int i = 1; i <= count; ++i) {
        list.append(participant(i));
    }
    return list;
}

// Each id is the list size plus one at the moment of appending, so {100, 67, 66} yields ids 1, 2,
// 3 with those percentages in that order.
QList<WindowsParticipant> attending(std::initializer_list<qint64> percents) {
    QList<WindowsParticipant> list;
    for (const qint64 percent : percents) {
        list.append(participant(list.size() + 1, percent));
    }
    return list;
}

// Every logbook names the same participant, which the logbook-row subtitle test relies on; the day
// in the date is the id padded to two digits, so id 3 ends in -03.
WindowsLogbook logbook(qint64 id, const QString& status = QStringLiteral("Menunggu Review")) {
    WindowsLogbook entry;
    entry.id = id;
    entry.participant = QStringLiteral("Budi Santoso");
    entry.title = QStringLiteral("Logbook %1").arg(id);
    entry.status = status;
    entry.date = QStringLiteral("2024-05-%1").arg(id, 2, 10, QLatin1Char('0'));
    return entry;
}

// All entries get the default status, which is not the graded one, so they count as waiting for
// review.
QList<WindowsLogbook> logbooks(int count) {
    QList<WindowsLogbook> list;
    for (int i = 1; i <= count; ++i) {
        list.append(logbook(i));
    }
    return list;
}

// One logbook per status, in the given order, with ids 1, 2, 3 and so on.
QList<WindowsLogbook> withStatuses(const QStringList& statuses) {
    QList<WindowsLogbook> list;
    for (const QString& status : statuses) {
        list.append(logbook(list.size() + 1, status));
    }
    return list;
}

// A single mentor; in the metric rows its presence alone turns the first card from the summary
// count into the participant count.
QList<InternshipMentor> oneMentor() {
    InternshipMentor mentor;
    mentor.id = 7;
    mentor.name = QStringLiteral("Bambang Wibowo");
    return {mentor};
}

// Only the name is set, since the greeting is the only part of the user these tests read.
AppUser userNamed(const QString& name) {
    AppUser user;
    user.name = name;
    return user;
}

// Joins each metric as "label: value" in order, the same form the tests build from the cards, so
// one comparison covers labels, values and order.
QStringList figures(const QList<Metric>& metrics) {
    QStringList list;
    for (const Metric& metric : metrics) {
        list << metric.label + QStringLiteral(": ") + metric.value;
    }
    return list;
}

// Processing events after setting the palette delivers the palette change to existing widgets
// before their colours are read.
void switchPalette(const QPalette& palette) {
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
}

// A window like the application's, with the page at a given width.
struct Window {
    // Declared before `scope` on purpose: members are built in declaration order, so the settings
    // exist when the scope takes their address.
    MacosAccessibilitySettings settings;
    MacosAccessibilityScope scope{&settings};
    // The page is created with the scope as its parent, so Qt deletes it along with the scope when
    // the `Window` goes out of scope.
    DashboardPage* page = nullptr;

    // Shows the page at the requested width; `trend` may be empty, and every test except the
    // end-to-end one passes an empty trend.
    Window(const AppUser& user, const QList<WindowsParticipant>& participantList,
           const QList<WindowsLogbook>& logbookList, const QList<InternshipMentor>& mentors,
           const Json& summary, const QList<WindowsAttendanceTrend>& trend, int width = 1000) {
        page =
            new DashboardPage(user, participantList, logbookList, mentors, summary, trend, &scope);
        // The page's geometry is set directly to the width and to at least 1400 tall, or to its
        // height for that width if larger, so the layout runs at exactly the width under test.
        scope.resize(width, 1400);
        page->setGeometry(0, 0, width, std::max(1400, page->heightForWidth(width)));
        scope.show();
        // Waiting until the window is exposed lets later `grab()` calls and mouse or key events
        // reach a mapped window.
        QVERIFY(QTest::qWaitForWindowExposed(&scope));
    }
};

} // namespace

// The dashboard: its figures for each kind of workspace, which sections show together, the
// greeting, the metric grid's columns, the rows, the appearance, and the page built from the
// demo server's real replies for each staff role.
class TestDashboard : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and data row, so the dark palette set by `metricLooks` never
    // leaks into later cases.
    void init() { switchPalette(lightPalette()); }

    // The summary is read only when there are neither participants nor mentors: the first card is
    // then "Data ringkasan" with the summary's top-level key count. Otherwise it is "Peserta" with
    // the participant count.
    void metrics_data() {
        QTest::addColumn<QList<WindowsParticipant>>("participantList");
        QTest::addColumn<QList<WindowsLogbook>>("logbookList");
        QTest::addColumn<QList<InternshipMentor>>("mentors");
        QTest::addColumn<Json>("summary");
        QTest::addColumn<QStringList>("expected");

        // Six top-level keys, counting the one whose value is null and the nested array, which
        // gives "Data ringkasan: 6"; the nested values themselves are not counted.
        const Json adminSummary = Json::parse(R"({"total_peserta": 24, "total_mentor": 5,
            "instansi": "Diskominfo", "aktif": true, "catatan": null,
            "attendance_trend": [{"date": "2024-05-13"}]})");
        QTest::newRow("administrator") << QList<WindowsParticipant>() << QList<WindowsLogbook>()
                                       << QList<InternshipMentor>() << adminSummary
                                       << QStringList{QStringLiteral("Data ringkasan: 6"),
                                                      QStringLiteral("Menunggu review: 0"),
                                                      QStringLiteral("Rata-rata hadir: 0%"),
                                                      QStringLiteral("Assignment dinilai: 0")};
        QTest::newRow("mentor with nothing")
            << QList<WindowsParticipant>() << QList<WindowsLogbook>() << QList<InternshipMentor>()
            << Json::object()
            << QStringList{
                   QStringLiteral("Data ringkasan: 0"), QStringLiteral("Menunggu review: 0"),
                   QStringLiteral("Rata-rata hadir: 0%"), QStringLiteral("Assignment dinilai: 0")};
        // No participants and no summary, but one mentor: the label still switches to "Peserta"
        // and the count comes from the empty participant list, giving 0.
        QTest::newRow("mentor with only mentors")
            << QList<WindowsParticipant>() << QList<WindowsLogbook>() << oneMentor()
            << Json::object()
            << QStringList{QStringLiteral("Peserta: 0"), QStringLiteral("Menunggu review: 0"),
                           QStringLiteral("Rata-rata hadir: 0%"),
                           QStringLiteral("Assignment dinilai: 0")};
        // The summary's `total_peserta` and empty participants array are ignored in favour of the
        // list; the mean is (100 + 67 + 66) / 3 = 233 / 3 = 77.67, truncated to 77.
        QTest::newRow("teacher with participants")
            << attending({100, 67, 66}) << QList<WindowsLogbook>() << oneMentor()
            << Json::parse(R"({"total_peserta": 3, "participants": []})")
            << QStringList{QStringLiteral("Peserta: 3"), QStringLiteral("Menunggu review: 0"),
                           QStringLiteral("Rata-rata hadir: 77%"),
                           QStringLiteral("Assignment dinilai: 0")};
        // (50 + 51) / 2 = 50.5 is truncated, not rounded, to 50; with no mentors the participants
        // alone still select the "Peserta" label.
        QTest::newRow("average cut down")
            << attending({50, 51}) << QList<WindowsLogbook>() << QList<InternshipMentor>()
            << Json::object()
            << QStringList{QStringLiteral("Peserta: 2"), QStringLiteral("Menunggu review: 0"),
                           QStringLiteral("Rata-rata hadir: 50%"),
                           QStringLiteral("Assignment dinilai: 0")};
        // Only an exact, case-insensitive "dinilai" counts as graded, so "DINILAI" and "Dinilai"
        // give 2. "Dinilai ulang", "-" and "Menunggu Review" all fall into waiting, giving 5 - 2 =
        // 3.
        QTest::newRow("statuses in any case")
            << participants(1)
            << withStatuses({QStringLiteral("DINILAI"), QStringLiteral("-"),
                             QStringLiteral("Dinilai"), QStringLiteral("Menunggu Review"),
                             QStringLiteral("Dinilai ulang")})
            << oneMentor() << Json::object()
            << QStringList{QStringLiteral("Peserta: 1"), QStringLiteral("Menunggu review: 3"),
                           QStringLiteral("Rata-rata hadir: 90%"),
                           QStringLiteral("Assignment dinilai: 2")};
    }
    // Checks the pure function first and then the cards built from the same inputs, so a mismatch
    // shows whether the counting or the display differs.
    void metrics() {
        QFETCH(QList<WindowsParticipant>, participantList);
        QFETCH(QList<WindowsLogbook>, logbookList);
        QFETCH(QList<InternshipMentor>, mentors);
        QFETCH(Json, summary);
        QFETCH(QStringList, expected);
        const QList<Metric> metrics =
            dashboardMetrics(participantList, logbookList, mentors, summary);
        QCOMPARE(figures(metrics), expected);

        // The cards show the same figures, in the same order.
        Window window(userNamed(QStringLiteral("Ani")), participantList, logbookList, mentors,
                      summary, {});
        // Exactly four cards are expected whatever the inputs, matching the four metrics.
        const QList<MetricCard*>& cards = window.page->metricGrid()->cards();
        QCOMPARE(cards.size(), 4);
        QStringList shown;
        for (const MetricCard* card : cards) {
            shown << card->labelText() + QStringLiteral(": ") + card->valueText();
        }
        QCOMPARE(shown, expected);
    }

    // The expected values require the mean to be taken without overflowing a 64-bit sum. Two
    // maxima average to the maximum. The maximum and one give (2^63 - 1 + 1) / 2 = 2^62, which
    // equals max / 2 + 1. -7 and 0 give -3.5, truncated toward zero to -3. 5 and -2 give 1.5,
    // truncated to 1. An empty list gives 0.
    void averageAttendanceIsExactForAnyValues_data() {
        QTest::addColumn<QList<WindowsParticipant>>("participantList");
        QTest::addColumn<qint64>("average");
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        constexpr qint64 smallest = std::numeric_limits<qint64>::min();
        QTest::newRow("none") << QList<WindowsParticipant>() << qint64(0);
        QTest::newRow("100 67 66") << attending({100, 67, 66}) << qint64(77);
        QTest::newRow("negative, cut towards zero") << attending({-7, 0}) << qint64(-3);
        QTest::newRow("mixed signs") << attending({5, -2}) << qint64(1);
        QTest::newRow("largest values") << attending({largest, largest}) << largest;
        QTest::newRow("smallest values") << attending({smallest, smallest}) << smallest;
        QTest::newRow("largest and one") << attending({largest, 1}) << largest / 2 + 1;
    }
    void averageAttendanceIsExactForAnyValues() {
        QFETCH(QList<WindowsParticipant>, participantList);
        QFETCH(qint64, average);
        QCOMPARE(averageAttendance(participantList), average);
    }

    // Card icons depend on position, except the first, which shows people when there are
    // participants and a chart when only the summary is shown.
    void metricLooks() {
        const QList<Metric> people =
            dashboardMetrics(participants(1), logbooks(1), {}, Json::object());
        const QList<Metric> summary = dashboardMetrics({}, {}, {}, Json::object());
        QCOMPARE(people[0].icon, Icon::peopleFill);
        QCOMPARE(summary[0].icon, Icon::chartFill);
        QCOMPARE(people[1].icon, Icon::documentFill);
        QCOMPARE(people[2].icon, Icon::calendar);
        QCOMPARE(people[3].icon, Icon::sealCheckFill);

        Window window(userNamed(QStringLiteral("Ani")), participants(1), logbooks(1), {},
                      Json::object(), {});
        const QList<MetricCard*>& cards = window.page->metricGrid()->cards();
        // One row per card in grid order; columns 0 and 2 are the light-mode card and accent
        // colours, and columns 1 and 3 are the dark-mode card and accent colours.
        const QList<std::array<QRgb, 4>> colours{{0xFFEAF2FF, 0xFF24344D, 0xFF1B5FEE, 0xFF8FB2FF},
                                                 {0xFFFFF3E4, 0xFF49341F, 0xFF9D5D00, 0xFFFFC46B},
                                                 {0xFFEAF7EE, 0xFF243D2B, 0xFF0F7B0F, 0xFF7BD66F},
                                                 {0xFFF2ECFF, 0xFF382C4D, 0xFF6B3FA0, 0xFFC7A7F5}};
        for (qsizetype i = 0; i < cards.size(); ++i) {
            QCOMPARE(cards[i]->cardColor(), QColor::fromRgba(colours[i][0]));
            QCOMPARE(cards[i]->accentColor(), QColor::fromRgba(colours[i][2]));
        }
        // The card's tint as painted, away from the tile and the text.
        const auto paintedCard = [&](int i) {
            // Grabbing renders the card afresh, so after the palette switch the sampled pixel
            // reflects the dark appearance. The point six pixels inside the bottom-right corner of
            // the visible card avoids the icon tile and the text.
            const QImage image = cards[i]->grab().toImage();
            const QRectF card = cards[i]->cardRect();
            return image.pixelColor(static_cast<int>(card.right() - 6),
                                    static_cast<int>(card.bottom() - 6));
        };
        QCOMPARE(paintedCard(0), QColor::fromRgba(colours[0][0]));

        // The same cards, without being rebuilt, must report the dark colours once the application
        // palette changes.
        switchPalette(darkPalette());
        for (qsizetype i = 0; i < cards.size(); ++i) {
            QCOMPARE(cards[i]->cardColor(), QColor::fromRgba(colours[i][1]));
            QCOMPARE(cards[i]->accentColor(), QColor::fromRgba(colours[i][3]));
        }
        QCOMPARE(paintedCard(3), QColor::fromRgba(colours[3][1]));
    }

    // The greeting keeps the text before the first single space. A leading blank therefore leaves
    // an empty first word, and two spaces still cut after "Siti"; a name with no space, such as
    // "-", is kept whole.
    void greeting_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("two words")
            << QStringLiteral("Budi Santoso") << QStringLiteral("Selamat datang, Budi");
        QTest::newRow("one word") << QStringLiteral("Ani") << QStringLiteral("Selamat datang, Ani");
        QTest::newRow("no name") << QStringLiteral("-") << QStringLiteral("Selamat datang, -");
        QTest::newRow("leading blank")
            << QStringLiteral(" Budi Santoso") << QStringLiteral("Selamat datang, ");
        QTest::newRow("two blanks")
            << QStringLiteral("Siti  Nur") << QStringLiteral("Selamat datang, Siti");
    }
    // The free function and the page must agree; the page here is never shown, so the greeting is
    // fixed at construction.
    void greeting() {
        QFETCH(QString, name);
        QFETCH(QString, greeting);
        QCOMPARE(dashboardGreeting(name), greeting);
        DashboardPage page(userNamed(name), {}, {}, {}, Json::object(), {});
        QCOMPARE(page.greeting(), greeting);
    }

    // Rows are capped: 12 participants show 8 attendance rows and 7 logbooks show 5 logbook rows.
    // In these rows the desktop information appears only when both the participant and logbook
    // lists are empty, whatever the mentors.
    void sectionsThatShowTogether_data() {
        QTest::addColumn<QList<WindowsParticipant>>("participantList");
        QTest::addColumn<QList<WindowsLogbook>>("logbookList");
        QTest::addColumn<QList<InternshipMentor>>("mentors");
        QTest::addColumn<int>("attendanceRows");
        QTest::addColumn<bool>("desktopInfo");
        QTest::addColumn<int>("logbookRows");
        QTest::newRow("administrator") << QList<WindowsParticipant>() << QList<WindowsLogbook>()
                                       << QList<InternshipMentor>() << 0 << true << 0;
        QTest::newRow("mentor with only mentors")
            << QList<WindowsParticipant>() << QList<WindowsLogbook>() << oneMentor() << 0 << true
            << 0;
        QTest::newRow("teacher with participants")
            << participants(3) << QList<WindowsLogbook>() << oneMentor() << 3 << false << 0;
        QTest::newRow("mentor with many")
            << participants(12) << logbooks(7) << oneMentor() << 8 << false << 5;
        QTest::newRow("logbooks only")
            << QList<WindowsParticipant>() << logbooks(2) << oneMentor() << 0 << false << 2;
    }
    void sectionsThatShowTogether() {
        QFETCH(QList<WindowsParticipant>, participantList);
        QFETCH(QList<WindowsLogbook>, logbookList);
        QFETCH(QList<InternshipMentor>, mentors);
        QFETCH(int, attendanceRows);
        QFETCH(bool, desktopInfo);
        QFETCH(int, logbookRows);
        Window window(userNamed(QStringLiteral("Ani")), participantList, logbookList, mentors,
                      Json::object(), {});
        DashboardPage* page = window.page;

        // Each section is expected to exist (non-null) exactly when it has rows, or, for the
        // desktop information, when the row says so.
        QCOMPARE(page->attendanceSection() != nullptr, attendanceRows > 0);
        QCOMPARE(page->desktopInfoSection() != nullptr, desktopInfo);
        QCOMPARE(page->logbookSection() != nullptr, logbookRows > 0);
        const QList<AttendanceRow*> rows = page->attendanceRows();
        QCOMPARE(rows.size(), attendanceRows);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The shown rows are the first participants in their given order.
            QCOMPARE(rows[i]->participant(), participantList[i]);
        }
        QCOMPARE(page->logbookRows().size(), logbookRows);
        if (page->attendanceSection()) {
            QCOMPARE(page->attendanceSection()->title(),
                     QStringLiteral("Presensi peserta hari ini"));
        }
        if (page->logbookSection()) {
            QCOMPARE(page->logbookSection()->title(), QStringLiteral("Logbook terbaru"));
            QVERIFY(page->logbookSection()->isVisible());
        }
        if (page->desktopInfoSection()) {
            QCOMPARE(page->desktopInfoSection()->title(), QStringLiteral("Informasi desktop"));
            const QStringList texts = [&] {
                QStringList list;
                for (const QLabel* label : page->desktopInfoSection()->findChildren<QLabel*>()) {
                    list << label->text();
                }
                return list;
            }();
            QVERIFY(texts.contains(
                QStringLiteral("Versi macOS digunakan untuk pemantauan dan administrasi. "
                               "Presensi peserta tetap dilakukan melalui aplikasi Android.")));
        }
        // The trend panel always shows; each section 22 below what precedes it, card to card.
        QWidget* previous = page->trendPanel();
        // Sections are checked in page order, skipping absent ones, so each present section is
        // measured against whichever card precedes it, starting from the trend panel.
        for (SectionCard* section :
             {page->attendanceSection(), page->desktopInfoSection(), page->logbookSection()}) {
            if (!section) {
                continue;
            }
            // Gaps are measured between the visible card rectangles, not the widget bounds; each
            // card rectangle is mapped into page coordinates by adding the widget's offset within
            // the page.
            const qreal previousBottom = static_cast<SolidCard*>(previous)->cardRect().bottom() +
                                         previous->mapTo(page, QPoint(0, 0)).y();
            const qreal top = section->cardRect().top() + section->mapTo(page, QPoint(0, 0)).y();
            QCOMPARE(top - previousBottom, 22.0);
            // Visible edges on the page's edges, like the text above.
            QCOMPARE(section->mapTo(page, QPoint(0, 0)).x() + section->cardRect().left(), 0.0);
            QCOMPARE(section->mapTo(page, QPoint(0, 0)).x() + section->cardRect().right(),
                     qreal(page->width()));
            previous = section;
        }
    }

    // Fewer than 620 pixels gives one column, 620 to 979 gives two, and 980 or more gives four,
    // with 14-pixel gutters. At 620: (620 - 14) / 2 = 303. At 979: (979 - 14) / 2 = 482.5. At 980:
    // (980 - 3 × 14) / 4 = 938 / 4 = 234.5.
    void metricGridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("cardWidth");
        QTest::newRow("619") << 619 << 1 << 619.0;
        QTest::newRow("620") << 620 << 2 << 303.0;
        QTest::newRow("979") << 979 << 2 << 482.5;
        QTest::newRow("980") << 980 << 4 << 234.5;
    }
    void metricGridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(qreal, cardWidth);
        QCOMPARE(MetricGrid::columnsFor(width), columns);

        Window window(userNamed(QStringLiteral("Ani")), participants(2), logbooks(2), {},
                      Json::object(), {}, width);
        MetricGrid* grid = window.page->metricGrid();
        QCOMPARE(grid->width(), width);
        // The computed rectangles place column c at c × (cardWidth + 14), and each card past the
        // first row sits 14 below the card in the same column of the row above.
        const QList<QRectF> rects = grid->cardRectsFor(width);
        QCOMPARE(rects.size(), 4);
        for (qsizetype i = 0; i < rects.size(); ++i) {
            QCOMPARE(rects[i].width(), cardWidth);
            QCOMPARE(rects[i].left(), (i % columns) * (cardWidth + 14));
            if (i >= columns) {
                QCOMPARE(rects[i].top(), rects[i - columns].bottom() + 14);
            }
        }
        // The cards as placed: their visible edges 14 apart, the last one on the right edge.
        const QList<MetricCard*>& cards = grid->cards();
        // Only the first row's neighbours are compared, pairing each card with the next one across
        // the columns.
        for (qsizetype i = 0; i + 1 < columns; ++i) {
            const qreal right = cards[i]->geometry().left() + cards[i]->cardRect().right();
            const qreal nextLeft =
                cards[i + 1]->geometry().left() + cards[i + 1]->cardRect().left();
            QCOMPARE(nextLeft - right, 14.0);
        }
        // The last card in the first row must end exactly on the grid's right edge, and the first
        // card must begin at the page's left edge, so the grid spans the page's full width.
        QCOMPARE(cards[columns - 1]->geometry().left() + cards[columns - 1]->cardRect().right(),
                 qreal(width));
        QCOMPARE(grid->mapTo(window.page, QPoint(0, 0)).x() + cards[0]->geometry().left() +
                     cards[0]->cardRect().left(),
                 0.0);
    }

    // Resizes one page through all three column counts without rebuilding it. The `QTRY` forms
    // wait because the grid may relayout only after events are processed.
    void metricGridFollowsTheWidth() {
        Window window(userNamed(QStringLiteral("Ani")), participants(2), logbooks(2), {},
                      Json::object(), {}, 1000);
        MetricGrid* grid = window.page->metricGrid();
        const auto rowOf = [grid](int i) { return grid->cards()[i]->geometry().top(); };
        // At 1000 pixels there are four columns, so the fourth card shares the first card's row.
        QCOMPARE(rowOf(3), rowOf(0));
        const int fourColumnHeight = grid->height();
        // At 700 pixels there are two columns: card 2 moves to a second row while card 1 stays
        // beside card 0, and the grid grows taller.
        window.page->resize(700, window.page->heightForWidth(700));
        QTRY_VERIFY(rowOf(2) > rowOf(0));
        QCOMPARE(rowOf(1), rowOf(0));
        QTRY_VERIFY(grid->height() > fourColumnHeight);
        // At 500 pixels there is one column, so even card 1 drops below card 0.
        window.page->resize(500, window.page->heightForWidth(500));
        QTRY_VERIFY(rowOf(1) > rowOf(0));
    }

    // Times are shown exactly as sent, seconds included, and a missing time shows as "--:--"
    // rather than being omitted. The rows are built without a parent or window.
    void attendanceRowShowsTheTimesAsSent() {
        WindowsParticipant present = participant(1);
        present.checkInTime = QStringLiteral("07:45:10");
        WindowsParticipant absent = participant(2);
        // An empty school must show as "-" in the row, and the accessible description must use
        // that same "-".
        absent.school.clear();
        absent.checkInTime.reset();
        absent.checkOutTime.reset();
        AttendanceRow presentRow(present);
        AttendanceRow absentRow(absent);
        const auto chipTexts = [](const AttendanceRow& row) {
            QStringList texts;
            for (const TimeChip* chip : row.findChildren<TimeChip*>()) {
                texts << chip->text();
            }
            return texts;
        };
        QCOMPARE(chipTexts(presentRow),
                 (QStringList{QStringLiteral("Datang 07:45:10"), QStringLiteral("Pulang 16:01")}));
        QCOMPARE(chipTexts(absentRow),
                 (QStringList{QStringLiteral("Datang --:--"), QStringLiteral("Pulang --:--")}));
        const auto labelTexts = [](const AttendanceRow& row) {
            QStringList texts;
            for (const ElidedLabel* label : row.findChildren<ElidedLabel*>()) {
                texts << label->text();
            }
            return texts;
        };
        QCOMPARE(labelTexts(absentRow),
                 (QStringList{QStringLiteral("Peserta 2"), QStringLiteral("-")}));
        QCOMPARE(labelTexts(presentRow),
                 (QStringList{QStringLiteral("Peserta 1"), QStringLiteral("SMK Negeri 1")}));
        // The row is exposed to assistive tools as one button: its name is the participant, and
        // its description joins school, check-in and check-out with commas.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&absentRow);
        QCOMPARE(element->role(), QAccessible::Button);
        QCOMPARE(element->text(QAccessible::Name), QStringLiteral("Peserta 2"));
        QCOMPARE(element->text(QAccessible::Description),
                 QStringLiteral("-, Datang --:--, Pulang --:--"));
    }

    // Anywhere on the row, its gaps included, and Return or Space with the focus on it.
    void attendanceRowOpensTheParticipantsDetails() {
        // The sheet is looked up among the scope's children, so it must open inside this window.
        Window window(userNamed(QStringLiteral("Ani")), participants(3), {}, {}, Json::object(),
                      {});
        const QList<AttendanceRow*> rows = window.page->attendanceRows();
        QCOMPARE(rows.size(), 3);
        const auto openSheet = [&]() { return window.scope.findChild<ParticipantDetailsSheet*>(); };
        // Closing may not remove the sheet at once, so this waits until none is found; otherwise
        // the next check could see the old sheet.
        const auto closeSheet = [&]() {
            openSheet()->closeSheet();
            QTRY_VERIFY(openSheet() == nullptr);
        };
        QCOMPARE(openSheet(), nullptr);

        // The padding above the name, in the middle of the row.
        QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(rows[1]->width() / 2, 3));
        QVERIFY(openSheet());
        QCOMPARE(openSheet()->header()->title(), QStringLiteral("Peserta 2"));
        closeSheet();

        // On a time chip.
        TimeChip* chip = rows[2]->findChildren<TimeChip*>().last();
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        QVERIFY(openSheet());
        QCOMPARE(openSheet()->header()->title(), QStringLiteral("Peserta 3"));
        closeSheet();

        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            // Focus is set again on each pass, before each key is sent to the row.
            rows[0]->setFocus(Qt::TabFocusReason);
            QTest::keyClick(rows[0], key);
            QVERIFY(openSheet());
            QCOMPARE(openSheet()->header()->title(), QStringLiteral("Peserta 1"));
            closeSheet();
        }
    }

    // Each logbook row uses the document icon and shows the title. Its subtitle is participant and
    // date joined by " • ", and the status appears as a badge, even "-".
    void logbookRowsShowTitleParticipantDateAndStatus() {
        QList<WindowsLogbook> list = withStatuses(
            {QStringLiteral("Dinilai"), QStringLiteral("Menunggu Review"), QStringLiteral("-")});
        Window window(userNamed(QStringLiteral("Ani")), {}, list, {}, Json::object(), {});
        const QList<DataRow*> rows = window.page->logbookRows();
        QCOMPARE(rows.size(), 3);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i]->icon(), Icon::document);
            QCOMPARE(rows[i]->title(), list[i].title);
            QCOMPARE(rows[i]->subtitle(), QStringLiteral("Budi Santoso • ") + list[i].date);
            QVERIFY(rows[i]->badge());
            QCOMPARE(rows[i]->badge()->text(), list[i].status);
        }
    }

    // A load with the same first rows keeps them (and the keyboard focus on them); other
    // rows replace them.
    void reloadKeepsUnchangedRows() {
        // Ten participants with only the first 8 shown: changing the 10th and adding an 11th
        // leaves the visible rows' data equal, so the same row objects and their focus must
        // survive.
        QList<WindowsParticipant> list = participants(10);
        Window window(userNamed(QStringLiteral("Ani")), list, logbooks(3), {}, Json::object(), {});
        DashboardPage* page = window.page;
        AttendanceRow* first = page->attendanceRows().first();
        first->setFocus(Qt::TabFocusReason);
        QVERIFY(first->hasFocus());

        list[9].name = QStringLiteral("Berubah"); // beyond the first 8
        list.append(participant(11));
        page->setData(userNamed(QStringLiteral("Ani")), list, logbooks(3), {}, Json::object(), {});
        QCOMPARE(page->attendanceRows().first(), first);
        QVERIFY(first->hasFocus());
        // The count still reflects all 11 participants, not just the 8 shown.
        QCOMPARE(page->metricGrid()->cards()[0]->valueText(), QStringLiteral("11"));

        // Changing the first participant's check-out time must reach the displayed row, whether
        // the row is updated or replaced.
        list[0].checkOutTime = QStringLiteral("17:00");
        // Dropping the logbooks removes their section. The desktop information stays absent
        // because participants remain, and the greeting follows the new user.
        page->setData(userNamed(QStringLiteral("Budi Santoso")), list, {}, {}, Json::object(), {});
        QCOMPARE(page->attendanceRows().size(), 8);
        QCOMPARE(page->attendanceRows().first()->participant().checkOutTime,
                 std::optional<QString>(QStringLiteral("17:00")));
        QCOMPARE(page->logbookSection(), nullptr);
        QCOMPARE(page->desktopInfoSection(), nullptr);
        QCOMPARE(page->greeting(), QStringLiteral("Selamat datang, Budi"));

        // With no participants, logbooks or mentors, the attendance section goes and the desktop
        // information takes its place.
        page->setData(userNamed(QStringLiteral("Budi Santoso")), {}, {}, {}, Json::object(), {});
        QCOMPARE(page->attendanceSection(), nullptr);
        SectionCard* info = page->desktopInfoSection();
        QVERIFY(info != nullptr);
        QVERIFY(info->isVisible());
        // Laid out in place of the attendance: 22 under the trend panel, card to card.
        const auto infoGap = [&] {
            SolidCard* trend = page->trendPanel();
            return info->mapTo(page, QPoint(0, 0)).y() + info->cardRect().top() -
                   (trend->mapTo(page, QPoint(0, 0)).y() + trend->cardRect().bottom());
        };
        // `QTRY` waits for the deferred relayout that moves the information card up to sit 22
        // below the trend panel.
        QTRY_COMPARE(infoGap(), 22.0);
    }

    // ---- end to end

    void dashboardFromTheDemoServer_data() {
        QTest::addColumn<QString>("role");
        QTest::newRow("admin") << QStringLiteral("admin");
        QTest::newRow("mentor") << QStringLiteral("mentor");
        QTest::newRow("guru_pendamping") << QStringLiteral("guru_pendamping");
    }
    // Runs the real login and the role's reads against the demo server, then checks the page
    // against figures counted independently from the raw JSON.
    void dashboardFromTheDemoServer() {
        QFETCH(QString, role);
        DemoServer server;
        // The test stops here unless `start` returns a positive value.
        QVERIFY(server.start() > 0);
        TemporarySessionStore store;
        std::unique_ptr<SessionService> sessions = store.makeService();
        ApiService api(*sessions, server.settings());
        const DemoAccount account = server.account(role);
        // `awaitTask` blocks until the request finishes. The session must carry a non-empty token,
        // since every later read sends it.
        const HttpReply login = awaitTask(api.login(account.email, account.password));
        const Json session = dataMap(login.data);
        const AppUser user = AppUser::fromJson(session["user"]);
        const QString token = jsonText(session.value("token", Json()));
        QVERIFY(!token.isEmpty());

        // The reads of the role, as the shell makes them.
        Json participantsReply;
        Json logbooksReply;
        Json mentorsReply;
        Json summary = Json::object();
        QList<WindowsAttendanceTrend> trend;
        // The admin reads only the summary, which also carries the trend. The mentor reads
        // participants, assigned logbooks and mentors. The remaining role reads participants and
        // mentors, and its summary is the participants reply.
        if (role == QLatin1String("admin")) {
            const HttpReply reply = awaitTask(api.adminSummary(token));
            trend = readWindowsAttendanceTrend(reply.data);
            summary = dataMap(reply.data);
        } else if (role == QLatin1String("mentor")) {
            participantsReply = awaitTask(api.mentorParticipants(token)).data;
            logbooksReply = awaitTask(api.assignedLogbooks(token)).data;
            mentorsReply = awaitTask(api.activeMentors(token)).data;
            trend = readWindowsAttendanceTrend(participantsReply);
        } else {
            participantsReply = awaitTask(api.companionParticipants(token)).data;
            mentorsReply = awaitTask(api.activeMentors(token)).data;
            trend = readWindowsAttendanceTrend(participantsReply);
            summary = dataMap(participantsReply);
        }
        const QList<WindowsParticipant> participantList =
            readWindowsParticipants(participantsReply);
        const QList<WindowsLogbook> logbookList = readWindowsLogbooks(logbooksReply);
        const QList<InternshipMentor> mentors = readWindowsMentors(mentorsReply);

        Window window(user, participantList, logbookList, mentors, summary, trend);
        DashboardPage* page = window.page;
        // The rows' photos arrive from the server before the test ends, so no image request
        // is left in flight at exit.
        QTRY_VERIFY(std::ranges::none_of(page->findChildren<NetworkAvatar*>(), [](auto* avatar) {
            return avatar->content() == NetworkAvatar::Content::loading;
        }));
        QStringList shown;
        for (const MetricCard* card : page->metricGrid()->cards()) {
            shown << card->labelText() + QStringLiteral(": ") + card->valueText();
        }

        // The figures, counted here straight from the replies' members.
        const Json rawParticipants =
            dataMap(participantsReply).value("participants", Json::array());
        const Json rawLogbooks = dataMap(logbooksReply).value("logbooks", Json::array());
        qint64 attendanceSum = 0;
        for (const Json& entry : rawParticipants) {
            attendanceSum += entry.value("attendance_percent", qint64(0));
        }
        int graded = 0;
        for (const Json& entry : rawLogbooks) {
            graded +=
                QString::fromStdString(entry.value("status", std::string())).toLower() == u"dinilai"
                    ? 1
                    : 0;
        }
        const auto participantCount = static_cast<qint64>(rawParticipants.size());
        const QString average =
            QString::number(participantCount == 0 ? 0 : attendanceSum / participantCount) +
            QLatin1Char('%');
        // The first name is the text before the first space, the same rule the greeting rows
        // exercise.
        const QString firstName = user.name.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(page->greeting(), QStringLiteral("Selamat datang, ") + firstName);
        // Every role's reads must produce a non-empty trend, so the chart shows data and its
        // accessible name equals the trend's semantic description.
        QVERIFY(!trend.isEmpty());
        QVERIFY(!page->trendPanel()->showsEmptyState());
        QCOMPARE(page->trendPanel()->chart()->accessibleName(), chartSemantics(trend));

        // For the admin the first card counts the summary's keys. More than five keys confirms a
        // real summary arrived. Only the desktop information section is present, so the test
        // returns before the participant checks.
        if (role == QLatin1String("admin")) {
            QCOMPARE(shown, (QStringList{QStringLiteral("Data ringkasan: %1").arg(summary.size()),
                                         QStringLiteral("Menunggu review: 0"),
                                         QStringLiteral("Rata-rata hadir: 0%"),
                                         QStringLiteral("Assignment dinilai: 0")}));
            QVERIFY(summary.size() > 5);
            QVERIFY(page->desktopInfoSection() != nullptr);
            QCOMPARE(page->attendanceSection(), nullptr);
            QCOMPARE(page->logbookSection(), nullptr);
            return;
        }
        // The other roles need at least one participant; waiting is every logbook not graded,
        // which matches the status rule used for the expected figures.
        QVERIFY(participantCount > 0);
        const auto waiting = static_cast<qsizetype>(rawLogbooks.size()) - graded;
        QCOMPARE(shown, (QStringList{QStringLiteral("Peserta: %1").arg(participantCount),
                                     QStringLiteral("Menunggu review: %1").arg(waiting),
                                     QStringLiteral("Rata-rata hadir: ") + average,
                                     QStringLiteral("Assignment dinilai: %1").arg(graded)}));
        QCOMPARE(page->desktopInfoSection(), nullptr);
        const QList<AttendanceRow*> rows = page->attendanceRows();
        // At most 8 attendance rows, and the first row is the reply's first participant, so the
        // order from the server is kept.
        QCOMPARE(rows.size(), std::min<qsizetype>(8, participantCount));
        QCOMPARE(rows.first()->participant().name,
                 QString::fromStdString(rawParticipants[0].value("name", std::string())));
        // The mentor's data must contain at least 5 logbooks with both graded and waiting ones, so
        // the cap of 5 rows and both figures are exercised; the other role reads no logbooks and
        // gets no logbook section.
        if (role == QLatin1String("mentor")) {
            QVERIFY(rawLogbooks.size() >= 5);
            QVERIFY(graded > 0 && waiting > 0);
            QCOMPARE(page->logbookRows().size(), 5);
        } else {
            QCOMPARE(page->logbookSection(), nullptr);
        }
    }
};

// Supplies `main`, creating the application object the widgets need and running each private slot
// as a test; the moc include below is required because the `Q_OBJECT` class is declared in this
// source file.
QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
