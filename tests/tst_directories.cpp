/*
 * Exercises the participant and mentor directory pages, their card grid and their detail sheets.
 * Each test builds the pages inside a Window fixture, drives them with QTest mouse and key events,
 * and compares model roles, delegate geometry, accessibility text and the topmost overlay's panel
 * against expected values. The anonymous-namespace helpers make sample participants and mentors
 * whose texts follow from their id, and read back what a card or sheet shows. Each slot builds its
 * own Window, so no overlay or focus carries over from one slot to the next. initTestCase gives
 * the ImageLoader singleton the test server's certificate and cleanupTestCase deletes it; one slot
 * also signs in to a started DemoServer and checks the pages against its replies.
 */
#include "demo_server/demo_server.h"
#include "macos/components/card_grid_view.h"
#include "macos/components/components.h"
#include "macos/components/image_loader.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/photo_viewer.h"
#include "macos/pages/mentor_card_delegate.h"
#include "macos/pages/mentor_list_model.h"
#include "macos/pages/mentor_page.h"
#include "macos/pages/participant_card_delegate.h"
#include "macos/pages/participant_filter.h"
#include "macos/pages/participant_list_model.h"
#include "macos/pages/participant_page.h"
#include "macos/sheets/detail_sheets.h"
#include "macos/style/accessibility_settings.h"
#include "macos/style/theme.h"
#include "services/api_service.h"
#include "support/session_fixture.h"
#include "support/test_server.h"
#include "windows/windows_search.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

// Registers the types that QTest::addColumn and QFETCH carry as data columns: the optional photo
// URL in avatarClick_data, and the participant type held in the QList columns of the chip tests.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(WindowsParticipant)

namespace {

// A window like the application's: the accessibility scope at its root, where sheets open.
struct Window {
    // Declared before scope on purpose: members are built in declaration order, and scope takes
    // this object's address when it is built, so swapping the two would hand it a pointer to an
    // object not yet constructed.
    MacosAccessibilitySettings settings;
    MacosAccessibilityScope scope{&settings};

    // The default 1100 by 860 is wide enough for three card columns, given the thresholds checked
    // in columnsFollowTheWidth.
    explicit Window(QSize size = QSize(1100, 860)) {
        // Sized before it is shown, so the first layout already has the final size.
        scope.resize(size);
        scope.show();
    }
    // Returns null when no overlay is open on the scope; callers pass the result to qobject_cast,
    // so a missing panel and a panel of the wrong kind both end up as null and fail the following
    // QVERIFY.
    QWidget* topPanel() const {
        ModalOverlay* overlay = ModalOverlay::topmost(&scope);
        return overlay ? overlay->panel() : nullptr;
    }
};

// Every text is derived from the id, so tests can predict it: for id 1 the name is "Peserta Nomor
// 1", the school "SMK Negeri 2 Bandung" (1 % 7 + 1 = 2) and the phone "081231"; for id 4 the
// school is "SMK Negeri 5 Bandung".
WindowsParticipant participant(qint64 id, const QString& name = QString()) {
    WindowsParticipant p;
    p.id = id;
    // An empty name falls back to the numbered one, so this helper never yields a participant with
    // a blank name; tests that want a blank or odd name change the field afterwards.
    p.name = name.isEmpty() ? QStringLiteral("Peserta Nomor %1").arg(id) : name;
    p.school = QStringLiteral("SMK Negeri %1 Bandung").arg(id % 7 + 1);
    p.major = QStringLiteral("Teknik Komputer dan Jaringan");
    p.phone = QStringLiteral("08123%1").arg(id);
    // These fixed values produce the card chips the data tables expect: "85% hadir", "Nilai A" and
    // "4.5 ★", and a check-in of 07:55 with a check-out of 16:05.
    p.attendancePercent = 85;
    p.grade = QStringLiteral("A");
    p.performanceRating = 4.5;
    p.attendanceDate = QStringLiteral("2024-05-02");
    p.checkInTime = QStringLiteral("07:55");
    p.checkOutTime = QStringLiteral("16:05");
    return p;
}

// Ids run from 1 to count in list order, so for these lists row i holds id i + 1; a count of zero
// gives an empty list.
QList<WindowsParticipant> participants(int count) {
    QList<WindowsParticipant> list;
    list.reserve(count);
    for (int i = 1; i <= count; ++i) {
        list.append(participant(i));
    }
    return list;
}

// For id 3 the phone is "08113" and for id 2 it is "08112". Certifications are numbered from 1,
// and the second one is given no issuer, which the sheet is expected to show as "-".
InternshipMentor mentor(qint64 id, int certifications = 0) {
    InternshipMentor m;
    m.id = id;
    m.name = QStringLiteral("Mentor Nomor %1").arg(id);
    m.email = QStringLiteral("mentor%1@kestrel.test").arg(id);
    m.phone = QStringLiteral("0811%1").arg(id);
    m.nip = QStringLiteral("1987%1").arg(id);
    m.division = QStringLiteral("Teknologi Informasi");
    m.position = QStringLiteral("Staf Ahli");
    // The loop runs certifications times, so the default of zero leaves the list empty and the
    // card without its certification line.
    for (int i = 1; i <= certifications; ++i) {
        m.certifications.append(
            MentorCertification{i, QStringLiteral("Sertifikat %1").arg(i),
                                i == 2 ? QString() : QStringLiteral("Lembaga %1").arg(i)});
    }
    return m;
}

// Keeps the sheet's field order, so a comparison against a QStringList checks both the labels and
// their order.
QStringList labelsOf(const QList<ProfileField*>& fields) {
    QStringList labels;
    for (const ProfileField* field : fields) {
        labels << field->label();
    }
    return labels;
}

// Like labelsOf, but collects the values; participantTexts compares them with the profile values
// followed by the attendance values.
QStringList valuesOf(const QList<ProfileField*>& fields) {
    QStringList values;
    for (const ProfileField* field : fields) {
        values << field->value();
    }
    return values;
}

// What the card of `row` shows: the model's text in `role`.
QVariant shown(const CardGridPage& page, int row, int role) {
    // Column 0 is used because the grid shows one card per row of its model.
    return page.view()->model()->index(row, 0).data(role);
}

// A spot on the card of `row` away from the avatar, in the view's viewport.
QPoint plainSpot(const CardGridPage& page, int row) {
    // Three quarters across the card and 4 pixels above its bottom, in viewport coordinates; for a
    // card at left 0, width 300, bottom 199 the spot is (225, 195).
    const QRect card = page.view()->cardRect(row);
    return QPoint(card.left() + card.width() * 3 / 4, card.bottom() - 4);
}

void clickCard(const CardGridPage& page, int row) {
    // No modifier keys; the spot is already in viewport coordinates, which is where the view takes
    // mouse events.
    QTest::mouseClick(page.view()->viewport(), Qt::LeftButton, {}, plainSpot(page, row));
}

// The layout of a card as painted now.
ParticipantCardGeometry geometryOf(const ParticipantPage& page, int row) {
    // Lays out the row's model index inside the rectangle the view gives that card right now, so
    // the result follows the current width and scroll position.
    return page.delegate()->geometry(page.model()->index(row, 0), page.view()->cardRect(row));
}
MentorCardGeometry geometryOf(const MentorPage& page, int row) {
    // The mentor delegate returns a whole card description; only its geometry is needed here.
    return page.delegate()->card(page.model()->index(row, 0), page.view()->cardRect(row)).geometry;
}

// The first entry whose card is (at least partly) in sight.
// Shows the page at 1000 by 700, scrolled to the card of row 1500.
void showScrolledToTheMiddle(CardGridPage& page) {
    // At 1000 wide the grid has three columns, so the list needs more than 1500 rows for the
    // scroll target to exist; both callers pass 3000.
    page.setGeometry(0, 0, 1000, 700);
    page.show();
    // Scrolls the view so that card 1500 is in sight; the top card in sight ends up somewhere
    // before it, and newListKeepsTheReadersPlace requires it to be past 1000.
    page.view()->scrollToCard(1500);
}

// Card rectangles are in viewport coordinates, so cards scrolled past have negative bottoms; the
// first row whose bottom is at or below 0 is the top card in sight. The scan relies on rows
// running top to bottom, and returns -1 for an empty model.
int firstInSight(const CardGridPage& page) {
    const int rows = page.view()->model()->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (page.view()->cardRect(row).bottom() >= 0) {
            return row;
        }
    }
    return -1;
}

// A participant with today's times as given; an absent time is std::nullopt, a blank one
// reads as none.
WindowsParticipant attendee(qint64 id, std::optional<QString> checkIn,
                            std::optional<QString> checkOut) {
    // std::nullopt leaves the time absent, while a string of spaces is present but blank; the chip
    // tests expect both to count as no time.
    WindowsParticipant p = participant(id);
    p.checkInTime = std::move(checkIn);
    p.checkOutTime = std::move(checkOut);
    return p;
}

// Follows the order of participantFilters(), which is the order of the expected texts such as
// "Semua (6)", "Belum datang (3)", "Belum pulang (2)".
QStringList chipTexts(const ParticipantPage& page) {
    QStringList texts;
    for (const ParticipantFilter filter : participantFilters()) {
        texts << page.filterChip(filter)->text();
    }
    return texts;
}

// Reduces a list to its ids, so lists can be compared by who is in them and in which order.
QList<qint64> idsOf(const QList<WindowsParticipant>& list) {
    QList<qint64> ids;
    for (const WindowsParticipant& p : list) {
        ids << p.id;
    }
    return ids;
}

} // namespace

// The participant and mentor pages and their detail sheets, driven offscreen as a mentor
// would, and once end to end against the demo server.
class TestDirectories : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test slot, so every image request the pages make can complete a TLS
    // handshake with the test server.
    void initTestCase() {
        ImageLoader::instance().setExtraCaCertificates({TestServer::certificate()});
    }

    // No slot runs after cleanupTestCase, so nothing reaches the singleton once it has been
    // deleted here.
    void cleanupTestCase() {
        // Its network connections close while the application still exists.
        delete &ImageLoader::instance();
    }

    // ---- the grid

    void columnsFollowTheWidth_data() {
        // Each pair of rows sits on the two sides of a step: 619 gives one column and 620 two, 979
        // gives two and 980 three.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("619") << 619 << 1;
        QTest::newRow("620") << 620 << 2;
        QTest::newRow("979") << 979 << 2;
        QTest::newRow("980") << 980 << 3;
    }
    void columnsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The static rule is checked first, then a live grid of that width must follow it.
        QCOMPARE(CardGridView::columnsForWidth(width), columns);

        Window window(QSize(width, 700));
        // Seven cards are more than three, so cardRect(columns) always exists and gives the first
        // card of the second row.
        ParticipantPage page(participants(7), &window.scope);
        page.setGeometry(0, 0, width, 700);
        page.show();
        CardGridView* grid = page.view();
        QCOMPARE(grid->columns(), columns);
        // Cards of equal width, 14 apart in a row and between rows, in list order.
        const QRect first = grid->cardRect(0);
        // Widths may differ by 1 pixel when the width left over does not split evenly among the
        // columns.
        for (int i = 1; i < columns; ++i) {
            const QRect card = grid->cardRect(i);
            QCOMPARE(card.top(), first.top());
            QVERIFY(qAbs(card.width() - first.width()) <= 1);
            // QRect::right() is inclusive, so the gap is left minus right minus 1; a card ending
            // at 299 and the next starting at 314 gives 314 - 299 - 1 = 14.
            QCOMPARE(card.left() - grid->cardRect(i - 1).right() - 1, CardGridView::spacing);
        }
        // Cards in a row can differ in height, so the second row is measured from the bottom of
        // the tallest card in the first row.
        int rowBottom = 0;
        for (int i = 0; i < columns; ++i) {
            rowBottom = std::max(rowBottom, grid->cardRect(i).bottom());
        }
        // Cards fill the grid in list order: card number `columns` wraps back to the first column,
        // one spacing below the first row.
        QCOMPARE(grid->cardRect(columns).left(), first.left());
        QCOMPARE(grid->cardRect(columns).top() - rowBottom - 1, CardGridView::spacing);
        // The cards fill the width the grid gives them, the spacing taken out.
        const int used = grid->cardRect(columns - 1).right() + 1 - first.left();
        QVERIFY(used <= grid->viewport()->width());
        QVERIFY(used >= grid->viewport()->width() - 40);
    }

    // Every card in sight is exactly as tall as its own layout wants it at its width, so the
    // measured grid and the widgets agree (long names and schools wrap to a second line).
    void measuredHeightsMatchTheCards_data() {
        // The three widths fall in the one-, two- and three-column ranges checked by
        // columnsFollowTheWidth.
        QTest::addColumn<int>("width");
        QTest::newRow("one column") << 420;
        QTest::newRow("two columns") << 700;
        QTest::newRow("three columns") << 1200;
    }
    void measuredHeightsMatchTheCards() {
        QFETCH(int, width);
        Window window(QSize(width, 2000));
        QList<WindowsParticipant> list;
        // A short name, two very long ones, one padded with spaces and one with a line break, so
        // that wrapping, trimming and explicit breaks all get measured.
        const QStringList names{
            QStringLiteral("Ani"),
            QStringLiteral("Muhammad Rizky Pratama Wijaya Kusuma Hadiningrat Putra"),
            QStringLiteral("Siti Nur Aisyah"),
            QStringLiteral("Bagus Setiawan bin Ahmad Fauzi dari Kecamatan Cibeunying Kaler"),
            QStringLiteral("  Dewi  "),
            QStringLiteral("Baris\npertama")};
        for (int i = 0; i < names.size(); ++i) {
            WindowsParticipant p = participant(i + 1, names[i]);
            // Rows 1, 3 and 5 get a long school that wraps, so those cards are taller than their
            // neighbours.
            if (i % 2 == 1) {
                p.school = QStringLiteral("Universitas Pendidikan Indonesia Fakultas Pendidikan "
                                          "Teknologi dan Kejuruan");
            }
            // Row 4, the padded name, also has no school, so the "-" placeholder is measured too.
            if (i == 4) {
                p.school.clear();
            }
            list.append(p);
        }
        QList<InternshipMentor> mentors;
        // mentor(i + 1, i) gives 0, 1, 2 and 3 certifications, so only the first mentor has no
        // certification line.
        for (int i = 0; i < 4; ++i) {
            InternshipMentor m = mentor(i + 1, i);
            // The second mentor has a long email, which must wrap to two lines, and no position.
            if (i == 1) {
                m.email = QStringLiteral("alamat.surel.yang.sangat.panjang.sekali@"
                                         "kementerian-pendidikan.example.go.id");
                m.position.clear();
            }
            mentors.append(m);
        }
        ParticipantPage page(list, &window.scope);
        page.setGeometry(0, 0, width, 2000);
        page.show();
        MentorPage mentorPage(mentors, &window.scope);
        mentorPage.setGeometry(0, 0, width, 2000);
        mentorPage.show();
        // Lets pending layout and resize events run before any rectangle is read.
        QCoreApplication::processEvents();
        // Every card box is as tall as its content laid out at its width: the last part of
        // the card ends one inset above the box's bottom.
        for (int i = 0; i < list.size(); ++i) {
            const QRect card = page.view()->cardRect(i);
            QVERIFY(!card.isEmpty());
            // The card's last part, the check-out time, must end exactly 14 pixels above the box's
            // exclusive bottom: a check-out ending at 185.6 rounds to 186, and 186 + 14 = 200
            // requires a card bottom of 199.
            QCOMPARE(qRound(geometryOf(page, i).checkOut.bottom()) + 14, card.bottom() + 1);
        }
        for (int i = 0; i < mentors.size(); ++i) {
            const QRect card = mentorPage.view()->cardRect(i);
            QVERIFY(!card.isEmpty());
            const MentorCardGeometry g = geometryOf(mentorPage, i);
            // Three info lines for each mentor, plus one certification line for mentors 2 to 4,
            // who have at least one certification.
            QCOMPARE(g.info.size(), 3 + (i > 0 ? 1 : 0));
            // The last icon plus 7 and the 14-pixel inset must still fit inside the card, so no
            // content is clipped.
            QVERIFY(g.info.last().icon.bottom() + 7 + 14 <= card.bottom() + 1);
        }
        // The long name takes two lines, the short one and the blank-padded one one, the one
        // with a line break two.
        QCOMPARE(geometryOf(page, 0).heading.nameLines.count, 1);
        QCOMPARE(geometryOf(page, 1).heading.nameLines.count, 2);
        QCOMPARE(geometryOf(page, 4).heading.nameLines.count, 1);
        QCOMPARE(geometryOf(page, 5).heading.nameLines.count, 2);
        QCOMPARE(geometryOf(mentorPage, 1).info.at(1).lines.count, 2);
        // In one column the long-named card must be taller than the first; with more columns the
        // two share a row, and the test accepts any heights there.
        QVERIFY(page.view()->cardRect(1).height() > page.view()->cardRect(0).height() ||
                page.view()->columns() > 1);
    }

    // 10,000 participants make no widget per card: the cards are painted rows, and the grid
    // scrolls to the last of them.
    void noWidgetPerCard() {
        // With the default window the page is 1100 wide, so the grid has three columns and over
        // 3300 rows of cards.
        Window window;
        ParticipantPage page(participants(10000), &window.scope);
        page.setGeometry(0, 0, 1100, 800);
        page.show();
        CardGridView* grid = page.view();
        QCOMPARE(firstInSight(page), 0);
        // The content is more than a hundred viewports tall, yet the widget count below stays
        // small, so cards cannot be widgets.
        QVERIFY(grid->contentHeight() > 100 * grid->viewport()->height());
        // findChildren searches recursively, so this bound covers every descendant: chips, the
        // view, its scroll bars and the empty-state widgets.
        QVERIFY(page.findChildren<QWidget*>().size() < 40);

        // Scrolling to the maximum must bring the last card, row 9999, fully inside the viewport.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QVERIFY(grid->viewport()->rect().contains(grid->cardRect(9999)));
        QVERIFY(firstInSight(page) > 9900);
        QVERIFY(page.findChildren<QWidget*>().size() < 40);
    }

    // ---- participant cards and sheet

    void participantTexts_data() {
        // Each row gives the participant's state and what the card and the sheet should show for
        // it.
        QTest::addColumn<bool>("attendedToday");
        QTest::addColumn<double>("rating");
        QTest::addColumn<QString>("school");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QStringList>("profile");
        QTest::addColumn<QStringList>("attendance");
        QTest::newRow("attended, rating 4.5")
            << true << 4.5 << u"SMK Negeri 2 Bandung"_qs
            << QStringList{u"85% hadir"_qs, u"Nilai A"_qs, u"4.5 ★"_qs}
            << QStringList{u"07:55"_qs, u"16:05"_qs}
            << QStringList{u"SMK Negeri 2 Bandung"_qs,
                           u"Teknik Komputer dan Jaringan"_qs,
                           u"081231"_qs,
                           u"85%"_qs,
                           u"A"_qs,
                           u"4.5"_qs}
            << QStringList{u"2024-05-02"_qs, u"07:55"_qs, u"16:05"_qs};
        // With the date and times reset, the card shows "--:--" for both times and the sheet shows
        // "-" for the date; the empty school also reads as "-".
        QTest::newRow("not today, rating 4, no school")
            << false << 4.0 << QString() << QStringList{u"85% hadir"_qs, u"Nilai A"_qs, u"4.0 ★"_qs}
            << QStringList{u"--:--"_qs, u"--:--"_qs}
            << QStringList{u"-"_qs,      u"Teknik Komputer dan Jaringan"_qs,
                           u"081231"_qs, u"85%"_qs,
                           u"A"_qs,      u"4.0"_qs}
            << QStringList{u"-"_qs, u"--:--"_qs, u"--:--"_qs};
        // A rating of 0 is still shown as a number, "0.0 ★", not left out.
        QTest::newRow("no rating") << true << 0.0 << u"SMK Negeri 2 Bandung"_qs
                                   << QStringList{u"85% hadir"_qs, u"Nilai A"_qs, u"0.0 ★"_qs}
                                   << QStringList{u"07:55"_qs, u"16:05"_qs}
                                   << QStringList{u"SMK Negeri 2 Bandung"_qs,
                                                  u"Teknik Komputer dan Jaringan"_qs,
                                                  u"081231"_qs,
                                                  u"85%"_qs,
                                                  u"A"_qs,
                                                  u"0.0"_qs}
                                   << QStringList{u"2024-05-02"_qs, u"07:55"_qs, u"16:05"_qs};
    }
    void participantTexts() {
        QFETCH(bool, attendedToday);
        QFETCH(double, rating);
        QFETCH(QString, school);
        QFETCH(QStringList, chips);
        QFETCH(QStringList, times);
        QFETCH(QStringList, profile);
        QFETCH(QStringList, attendance);
        // Id 1 fixes the school to "SMK Negeri 2 Bandung" and the phone to "081231", as the data
        // rows expect.
        WindowsParticipant p = participant(1, u"Budi Santoso"_qs);
        p.school = school;
        p.performanceRating = rating;
        // reset() empties the optional fields, so the page sees no attendance at all for today.
        if (!attendedToday) {
            p.attendanceDate.reset();
            p.checkInTime.reset();
            p.checkOutTime.reset();
        }

        Window window;
        ParticipantPage page({p}, &window.scope);
        page.setGeometry(0, 0, 1000, 700);
        page.show();
        QCOMPARE(shown(page, 0, Qt::DisplayRole).toString(), u"Budi Santoso"_qs);
        // The model gives "-" for an empty school rather than an empty string.
        QCOMPARE(shown(page, 0, ParticipantListModel::SchoolRole).toString(),
                 school.isEmpty() ? u"-"_qs : school);
        QCOMPARE(geometryOf(page, 0).heading.avatar.size(), QSizeF(46, 46));
        QCOMPARE(shown(page, 0, ParticipantListModel::ChipsRole).toStringList(), chips);
        QCOMPARE((QStringList{shown(page, 0, ParticipantListModel::CheckInRole).toString(),
                              shown(page, 0, ParticipantListModel::CheckOutRole).toString()}),
                 times);

        // A click on a plain part of the card opens the participant's detail sheet in an overlay
        // on the window's scope.
        clickCard(page, 0);
        auto* sheet = qobject_cast<ParticipantDetailsSheet*>(window.topPanel());
        QVERIFY(sheet);
        QCOMPARE(sheet->header()->title(), u"Budi Santoso"_qs);
        // The sheet's avatar has a radius of 46, while the card's avatar measures 46 across.
        QCOMPARE(sheet->avatar()->radius(), 46.0);
        QCOMPARE(labelsOf(sheet->fields()),
                 (QStringList{u"Sekolah / Kampus"_qs, u"Jurusan"_qs, u"Nomor HP"_qs, u"Presensi"_qs,
                              u"Nilai"_qs, u"Rating performa"_qs, u"Tanggal presensi"_qs,
                              u"Datang"_qs, u"Pulang"_qs}));
        // The sheet lists six profile values followed by three attendance values, in the order of
        // the labels above.
        QCOMPARE(valuesOf(sheet->fields()), profile + attendance);
    }

    void mentorTexts_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("certifications");
        QTest::addColumn<QString>("shownPosition");
        QTest::addColumn<QStringList>("infoLines");
        // Mentor 3 with no position: the card shows "Mentor" in its place, and the three info
        // lines are division, email and phone.
        QTest::newRow("no position, no certifications")
            << QString() << 0 << u"Mentor"_qs
            << QStringList{u"Teknologi Informasi"_qs, u"mentor3@kestrel.test"_qs, u"08113"_qs};
        QTest::newRow("position and two certifications")
            << u"Kepala Seksi"_qs << 2 << u"Kepala Seksi"_qs
            << QStringList{u"Teknologi Informasi"_qs, u"mentor3@kestrel.test"_qs, u"08113"_qs,
                           u"2 sertifikasi"_qs};
    }
    void mentorTexts() {
        QFETCH(QString, position);
        QFETCH(int, certifications);
        QFETCH(QString, shownPosition);
        QFETCH(QStringList, infoLines);
        // The mentor's certifications come from mentor(), so the second one always has an empty
        // issuer.
        InternshipMentor m = mentor(3, certifications);
        m.position = position;
        m.phone = u"08113"_qs;

        Window window;
        MentorPage page({m}, &window.scope);
        page.setGeometry(0, 0, 1000, 700);
        page.show();
        QCOMPARE(geometryOf(page, 0).heading.avatar.size(), QSizeF(50, 50));
        // An empty position shows as "Mentor" on the card, but as "-" in the sheet.
        QCOMPARE(shown(page, 0, MentorListModel::PositionRole).toString(), shownPosition);
        QCOMPARE(shown(page, 0, MentorListModel::InfoLinesRole).toStringList(), infoLines);
        // The card lays out exactly one info row per text line in the model.
        QCOMPARE(geometryOf(page, 0).info.size(), infoLines.size());

        clickCard(page, 0);
        auto* sheet = qobject_cast<MentorDetailsSheet*>(window.topPanel());
        QVERIFY(sheet);
        QCOMPARE(sheet->header()->title(), m.name);
        QCOMPARE(labelsOf(sheet->fields()), (QStringList{u"NIP"_qs, u"Bidang"_qs, u"Jabatan"_qs,
                                                         u"Email"_qs, u"Nomor HP"_qs}));
        QCOMPARE(sheet->fieldValue(u"Jabatan"_qs), position.isEmpty() ? u"-"_qs : position);
        QCOMPARE(sheet->certificationRows().size(), certifications);
        // Looks for a heading titled "Sertifikasi"; the sheet is expected to show it only when
        // there is at least one certification.
        const bool hasHeading = [&] {
            for (const TitleLabel* label : sheet->findChildren<TitleLabel*>()) {
                if (label->plainText() == u"Sertifikasi") {
                    return true;
                }
            }
            return false;
        }();
        QCOMPARE(hasHeading, certifications > 0);
        for (int i = 0; i < certifications; ++i) {
            const DataRow* row = sheet->certificationRows().at(i);
            QCOMPARE(row->icon(), Icon::sealCheck);
            QCOMPARE(row->title(), m.certifications.at(i).name);
            // Row index 1, the second certification, has no issuer from mentor(), so its subtitle
            // must be "-".
            QCOMPARE(row->subtitle(), i == 1 ? u"-"_qs : m.certifications.at(i).issuer);
            QVERIFY(!row->badge());
        }
    }

    // A click on a mentor's avatar opens the photo viewer when there is a photo and the
    // detail sheet otherwise; in the sheets, the avatar opens the viewer above the sheet.
    void avatarClick_data() {
        // A missing photo is an empty optional; a given one is a loopback URL that the test only
        // compares with the viewer's url().
        QTest::addColumn<std::optional<QString>>("photo");
        QTest::newRow("no photo") << std::optional<QString>();
        QTest::newRow("photo") << std::optional<QString>(u"https://127.0.0.1:1/media/m.png"_qs);
    }
    void avatarClick() {
        QFETCH(std::optional<QString>, photo);
        // One certification, so the sheet opened later has a certification row.
        InternshipMentor m = mentor(5, 1);
        m.profilePhoto = photo;
        Window window;
        MentorPage page({m}, &window.scope);
        page.setGeometry(0, 0, 1000, 700);
        page.show();
        // The avatar's centre comes from the delegate's layout in viewport coordinates, the same
        // space clickCard uses.
        const QPoint avatar = geometryOf(page, 0).heading.avatar.center().toPoint();
        QTest::mouseClick(page.view()->viewport(), Qt::LeftButton, {}, avatar);
        QWidget* panel = window.topPanel();
        QVERIFY(panel);
        if (photo) {
            auto* viewer = qobject_cast<PhotoViewer*>(panel);
            QVERIFY(viewer);
            QCOMPARE(viewer->url(), *photo);
            // finish() begins closing the overlay; QTRY_VERIFY keeps processing events until it is
            // gone, since the removal may happen after finish() returns.
            ModalOverlay::topmost(&window.scope)->finish();
            QTRY_VERIFY(!ModalOverlay::topmost(&window.scope));
            // With a photo the avatar click opened the viewer instead, so the sheet is opened by
            // clicking a plain part of the card.
            clickCard(page, 0);
        }
        auto* sheet = qobject_cast<MentorDetailsSheet*>(window.topPanel());
        QVERIFY(sheet);

        // The sheet's avatar: the viewer opens above the sheet, and closes back to it.
        QTest::mouseClick(sheet->avatar(), Qt::LeftButton, {}, sheet->avatar()->rect().center());
        if (photo) {
            QVERIFY(qobject_cast<PhotoViewer*>(window.topPanel()));
            ModalOverlay::topmost(&window.scope)->finish();
            // The cast gives both sides the same pointer type; once the viewer has closed, the
            // sheet must be the top panel again.
            QTRY_COMPARE(window.topPanel(), static_cast<QWidget*>(sheet));
        } else {
            QCOMPARE(window.topPanel(), static_cast<QWidget*>(sheet));
        }

        // The same for a participant's sheet, opened directly as the dashboard opens it.
        ModalOverlay::topmost(&window.scope)->finish();
        QTRY_VERIFY(!ModalOverlay::topmost(&window.scope));
        WindowsParticipant p = participant(9);
        p.profilePhoto = photo;
        // Opened without a page, the way the dashboard opens it.
        showParticipantDetails(&window.scope, p);
        auto* participantSheet = qobject_cast<ParticipantDetailsSheet*>(window.topPanel());
        QVERIFY(participantSheet);
        QTest::mouseClick(participantSheet->avatar(), Qt::LeftButton, {},
                          participantSheet->avatar()->rect().center());
        // The viewer opens exactly when the participant has a photo.
        QCOMPARE(qobject_cast<PhotoViewer*>(window.topPanel()) != nullptr, photo.has_value());
    }

    // The sheets stand 260 from the window's left edge and 50 from the others, at most
    // 560 × 650; an outside click leaves them open, the close button and Esc close them.
    void sheetPlacementAndClosing_data() {
        // In the narrow window the room left is 450 by 420, smaller than the sheet's largest size,
        // so the sheet must shrink.
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide") << QSize(1300, 900);
        QTest::newRow("narrow") << QSize(760, 520);
    }
    void sheetPlacementAndClosing() {
        QFETCH(QSize, window);
        Window host(window);
        ModalOverlay* overlay = showMentorDetails(&host.scope, mentor(1, 6));
        QVERIFY(overlay);
        auto* sheet = qobject_cast<MentorDetailsSheet*>(overlay->panel());
        QVERIFY(sheet);
        // Margins are 260 on the left and 50 on the top, right and bottom; in the wide window the
        // room is 990 by 800, so the sheet is 560 wide and centred at x = 260 + 990 / 2.
        const QRect room = host.scope.rect().marginsRemoved(QMargins(260, 50, 50, 50));
        QVERIFY(room.contains(sheet->geometry()));
        QVERIFY(sheet->width() <= 560 && sheet->height() <= 650);
        // The width is the smaller of 560 and the room: 560 in the wide window, 450 in the narrow
        // one.
        QCOMPARE(sheet->width(), std::min(560, room.width()));
        QCOMPARE(sheet->geometry().center().x(), room.center().x());

        // x = 20 lies inside the 260-pixel left margin, so the click lands on the overlay outside
        // the sheet, which must stay open.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(20, overlay->height() / 2));
        QCOMPARE(ModalOverlay::topmost(&host.scope), overlay);
        QTest::mouseClick(sheet->header()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!ModalOverlay::topmost(&host.scope));

        overlay = showParticipantDetails(&host.scope, participant(2));
        QVERIFY(overlay);
        // Esc is sent to the sheet itself, so the overlay has to react to a key press inside its
        // panel.
        QTest::keyClick(overlay->panel(), Qt::Key_Escape);
        QTRY_VERIFY(!ModalOverlay::topmost(&host.scope));
    }

    // ---- empty lists and the search

    void emptyListsShowTheEmptyState() {
        Window window;
        ParticipantPage participantPage({}, &window.scope);
        QVERIFY(participantPage.isShowingEmptyState());
        // The empty page hides the grid and shows only the note.
        QVERIFY(participantPage.view()->isHidden());
        QCOMPARE(participantPage.emptyState()->title(), u"Belum ada peserta"_qs);
        QCOMPARE(participantPage.emptyState()->message(),
                 u"Daftar peserta akan muncul setelah data tersedia."_qs);
        // The full-size note is used here, not the compact one.
        QVERIFY(!participantPage.emptyState()->isCompact());

        MentorPage mentorPage({}, &window.scope);
        QVERIFY(mentorPage.isShowingEmptyState());
        QCOMPARE(mentorPage.emptyState()->title(), u"Belum ada mentor"_qs);
        QCOMPARE(mentorPage.emptyState()->message(),
                 u"Profil mentor aktif akan muncul di sini."_qs);

        // A search that finds nobody names what was searched, not the empty list's note; a
        // long search text is cut.
        mentorPage.setSearchText(u"  keuangan  "_qs);
        QVERIFY(mentorPage.isShowingEmptyState());
        QCOMPARE(mentorPage.emptyState()->title(), u"Tidak ada hasil untuk “keuangan”"_qs);
        QCOMPARE(mentorPage.emptyState()->message(),
                 u"Coba kata kunci lain atau periksa ejaannya."_qs);
        // An 80-character search is cut to its first 59 characters plus an ellipsis inside the
        // quotes.
        mentorPage.setSearchText(QString(80, u'x'));
        QCOMPARE(mentorPage.emptyState()->title(),
                 u"Tidak ada hasil untuk “"_qs + QString(59, u'x') + u"…”"_qs);
        // Clearing the search brings back the empty list's own note.
        mentorPage.setSearchText(QString());
        QCOMPARE(mentorPage.emptyState()->title(), u"Belum ada mentor"_qs);
    }

    void searchThatMatchesNothingShowsTheEmptyState() {
        Window window;
        const QList<WindowsParticipant> all = participants(50);
        ParticipantPage page(all, &window.scope);
        page.setGeometry(0, 0, 1000, 700);
        page.show();
        QVERIFY(!page.isShowingEmptyState());

        // filterParticipants picks the matches for the text, and entriesAt turns that pick back
        // into entries; the page only shows what it is handed.
        page.setParticipants(entriesAt(all, filterParticipants(all, u"tidak ada yang cocok"_qs)));
        QVERIFY(page.isShowingEmptyState());
        QVERIFY(page.view()->isHidden());
        QCOMPARE(page.view()->model()->rowCount(), 0);

        // The match is expected to ignore case: "nomor 1" finds "Peserta Nomor 1" and 10 to 19
        // among ids 1 to 50, eleven in all.
        page.setParticipants(entriesAt(all, filterParticipants(all, u"nomor 1"_qs)));
        QVERIFY(!page.isShowingEmptyState());
        QCOMPARE(page.participants().size(), 11); // 1, 10 to 19
        QCOMPARE(shown(page, 0, Qt::DisplayRole).toString(), u"Peserta Nomor 1"_qs);
        QVERIFY(!page.view()->cardRect(0).isEmpty());

        const QList<InternshipMentor> mentors{mentor(1), mentor(2)};
        MentorPage mentorPage(mentors, &window.scope);
        // A search with no match among the mentors gives an empty list, and so the empty state.
        mentorPage.setMentors(entriesAt(mentors, filterMentors(mentors, u"zzz"_qs)));
        QVERIFY(mentorPage.isShowingEmptyState());
    }

    // ---- today's attendance chips

    void attendanceChipsCountTheList_data() {
        QTest::addColumn<QList<WindowsParticipant>>("list");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<qint64>>("notArrived");
        QTest::addColumn<QList<qint64>>("notLeft");
        // An empty optional stands for a time that was never recorded.
        const std::optional<QString> none;
        const QString in = u"07:55"_qs;
        const QString out = u"16:05"_qs;
        QTest::newRow("nobody") << QList<WindowsParticipant>{}
                                << QStringList{u"Semua (0)"_qs, u"Belum datang (0)"_qs,
                                               u"Belum pulang (0)"_qs}
                                << QList<qint64>{} << QList<qint64>{};
        // Id 1 (no times), 4 (a blank check-in) and 5 (a check-out without a check-in) have not
        // arrived; 2 (no check-out) and 6 (a blank check-out) have not left; 3 is done.
        QTest::newRow("every kind of day")
            << QList<WindowsParticipant>{attendee(1, none, none), attendee(2, in, none),
                                         attendee(3, in, out),    attendee(4, u"  "_qs, none),
                                         attendee(5, none, out),  attendee(6, in, u" "_qs)}
            << QStringList{u"Semua (6)"_qs, u"Belum datang (3)"_qs, u"Belum pulang (2)"_qs}
            << QList<qint64>{1, 4, 5} << QList<qint64>{2, 6};
        QTest::newRow("everybody came and went")
            << QList<WindowsParticipant>{attendee(1, in, out), attendee(2, in, out)}
            << QStringList{u"Semua (2)"_qs, u"Belum datang (0)"_qs, u"Belum pulang (0)"_qs}
            << QList<qint64>{} << QList<qint64>{};
    }

    // The chips count the list by today's times: no check-in time is "Belum datang", a
    // check-in without a check-out is "Belum pulang"; a blank time is no time. Each chip is a
    // toggle button named by its whole text.
    void attendanceChipsCountTheList() {
        QFETCH(QList<WindowsParticipant>, list);
        QFETCH(QStringList, texts);
        QFETCH(QList<qint64>, notArrived);
        QFETCH(QList<qint64>, notLeft);
        Window window;
        ParticipantPage page(list, &window.scope);
        // The counts come from the list the page was given, whatever chip is selected.
        QCOMPARE(chipTexts(page), texts);
        // A new page starts on "Semua", and that chip is checked.
        QCOMPARE(page.selectedFilter(), ParticipantFilter::all);
        QVERIFY(page.filterChip(ParticipantFilter::all)->isChecked());
        for (const ParticipantFilter filter : participantFilters()) {
            QAccessibleInterface* chip =
                QAccessible::queryAccessibleInterface(page.filterChip(filter));
            // Assistive technology must read the whole chip text, count included, and see the chip
            // as checkable.
            QCOMPARE(chip->text(QAccessible::Name), page.filterChip(filter)->text());
            QVERIFY(chip->state().checkable);
        }
        // Runs participantInFilter over the list in its order, so both membership and order are
        // compared.
        const auto listed = [&list](ParticipantFilter filter) {
            QList<qint64> ids;
            for (const WindowsParticipant& p : list) {
                if (participantInFilter(p, filter)) {
                    ids << p.id;
                }
            }
            return ids;
        };
        QCOMPARE(listed(ParticipantFilter::notArrived), notArrived);
        QCOMPARE(listed(ParticipantFilter::notLeft), notLeft);
        // The "Semua" filter keeps every participant in list order.
        QCOMPARE(listed(ParticipantFilter::all), idsOf(list));
    }

    void chipEmptyStates_data() {
        QTest::addColumn<QList<WindowsParticipant>>("loaded");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const std::optional<QString> none;
        // In `done` everyone has arrived and left; in `mixed` one participant has not arrived and
        // one has not left.
        const QList<WindowsParticipant> done{attendee(1, u"07:55"_qs, u"16:05"_qs),
                                             attendee(2, u"08:01"_qs, u"16:30"_qs)};
        const QList<WindowsParticipant> mixed{attendee(1, none, none),
                                              attendee(2, u"07:55"_qs, none)};
        const QString listTitle = u"Belum ada peserta"_qs;
        const QString listMessage = u"Daftar peserta akan muncul setelah data tersedia."_qs;
        // A chip that lists nobody names its reason in the title and gives no message.
        QTest::newRow("everybody came") << done << int(ParticipantFilter::notArrived) << QString()
                                        << u"Semua peserta sudah datang."_qs << QString();
        QTest::newRow("everybody went") << done << int(ParticipantFilter::notLeft) << QString()
                                        << u"Semua peserta sudah pulang."_qs << QString();
        // The chip's reason wins over the search when the chip alone already lists nobody.
        QTest::newRow("everybody came, and a search")
            << done << int(ParticipantFilter::notArrived) << u"nomor 1"_qs
            << u"Semua peserta sudah datang."_qs << QString();
        const QString noResult = u"Tidak ada hasil untuk “tidak ada”"_qs;
        const QString noResultMessage = u"Coba kata kunci lain atau periksa ejaannya."_qs;
        // The search is trimmed, and it is the search that finds nobody within the chip, so its
        // no-result note is shown.
        QTest::newRow("a search that finds nobody within the chip")
            << mixed << int(ParticipantFilter::notArrived) << u" tidak ada "_qs << noResult
            << noResultMessage;
        // With nothing loaded, the chip's reason gives way to the list's own note.
        QTest::newRow("no participants at all")
            << QList<WindowsParticipant>{} << int(ParticipantFilter::notLeft) << QString()
            << listTitle << listMessage;
        QTest::newRow("search under Semua") << mixed << int(ParticipantFilter::all)
                                            << u"tidak ada"_qs << noResult << noResultMessage;
    }

    // A chip that lists nobody says why, a search that finds nobody names the search, and an
    // empty list keeps the page's own note. The page shows what its owner lists, narrowed by
    // chip and search.
    void chipEmptyStates() {
        QFETCH(QList<WindowsParticipant>, loaded);
        QFETCH(int, filter);
        QFETCH(QString, search);
        QFETCH(QString, title);
        QFETCH(QString, message);
        Window window;
        ParticipantPage page(loaded, &window.scope);
        page.setGeometry(0, 0, 1000, 700);
        page.show();
        QList<WindowsParticipant> listed;
        // Builds what an owner would list: the search first, then the chip. Every data row is
        // chosen so the result is empty, which the next line checks.
        for (const WindowsParticipant& p : entriesAt(loaded, filterParticipants(loaded, search))) {
            if (participantInFilter(p, ParticipantFilter(filter))) {
                listed << p;
            }
        }
        QVERIFY(listed.isEmpty());
        // Same order as an owner: the narrowed entries, then the counts and the chip, then the
        // search text that the note quotes.
        page.setParticipants(listed);
        page.setOverview(countParticipants(loaded), ParticipantFilter(filter));
        page.setSearchText(search);
        QVERIFY(page.isShowingEmptyState());
        QVERIFY(page.emptyState()->isVisible());
        QCOMPARE(page.emptyState()->title(), title);
        QCOMPARE(page.emptyState()->message(), message);
        // The whole title in sight, however long it is.
        QCoreApplication::processEvents();
        const auto* heading = page.emptyState()->findChild<TitleLabel*>();
        QVERIFY(heading->isVisible());
        // The label is at least as wide as its size hint, so the title is not cut off.
        QVERIFY(heading->width() >= heading->sizeHint().width());
        // The chips stay above the note, so another one can be chosen.
        QVERIFY(page.filterChip(ParticipantFilter::all)->isVisible());
        QVERIFY(page.filterChip(ParticipantFilter(filter))->isChecked());

        // Back to everybody: the cards again, and the page's own note is kept for next time.
        page.setSearchText(QString());
        page.setOverview(countParticipants(loaded), ParticipantFilter::all);
        page.setParticipants(loaded);
        QCOMPARE(page.isShowingEmptyState(), loaded.isEmpty());
        QCOMPARE(page.emptyState()->title(), u"Belum ada peserta"_qs);
    }

    // Like a group of radio buttons: one Tab stop on the selected chip, before the cards; the
    // arrow keys move along the chips and choose. A choice nobody takes up is undone.
    void chipsByKeyboard() {
        Window window;
        const QList<WindowsParticipant> list{attendee(1, std::nullopt, std::nullopt),
                                             attendee(2, u"07:55"_qs, std::nullopt),
                                             attendee(3, u"07:55"_qs, u"16:05"_qs)};
        // Both widgets are allocated on the heap and deleted at the end, so the page and its
        // filter callback go away while `list` and `chosen`, which that callback refers to, are
        // still alive.
        auto* page = new ParticipantPage(list, &window.scope);
        page->setGeometry(0, 0, 1000, 700);
        page->show();
        // What the keyboard reaches after the page.
        auto* after = new QPushButton(u"Berikutnya"_qs, &window.scope);
        after->move(0, 710);
        after->show();
        // Focus and key events need an active window.
        window.scope.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.scope));
        ToggleChip* all = page->filterChip(ParticipantFilter::all);
        ToggleChip* notArrived = page->filterChip(ParticipantFilter::notArrived);
        ToggleChip* notLeft = page->filterChip(ParticipantFilter::notLeft);

        // Nobody narrows the list: "Semua" stays selected.
        QTest::mouseClick(notLeft, Qt::LeftButton);
        QVERIFY(all->isChecked());
        QVERIFY(!notLeft->isChecked());

        // The owner narrows the list and hands it back.
        QList<ParticipantFilter> chosen;
        // Plays the owner's part: records the choice, narrows the list and hands it back with the
        // counts for the whole list.
        page->setOnFilter([&](ParticipantFilter filter) {
            chosen << filter;
            QList<WindowsParticipant> narrowed;
            for (const WindowsParticipant& p : list) {
                if (participantInFilter(p, filter)) {
                    narrowed << p;
                }
            }
            page->setParticipants(narrowed);
            page->setOverview(countParticipants(list), filter);
        });
        all->setFocus(Qt::TabFocusReason);
        // Right moves to "Belum datang" and chooses it right away, narrowing the list to id 1, the
        // only participant with no check-in.
        QTest::keyClick(all, Qt::Key_Right);
        QCOMPARE(chosen, QList<ParticipantFilter>{ParticipantFilter::notArrived});
        QCOMPARE(QApplication::focusWidget(), notArrived);
        QVERIFY(notArrived->isChecked());
        QCOMPARE(idsOf(page->participants()), QList<qint64>{1});
        // Right again reaches "Belum pulang", which lists only id 2: it has a check-in but no
        // check-out.
        QTest::keyClick(notArrived, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), notLeft);
        QCOMPARE(idsOf(page->participants()), QList<qint64>{2});
        QTest::keyClick(notLeft, Qt::Key_Left);
        QTest::keyClick(notArrived, Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), all);
        QCOMPARE(page->selectedFilter(), ParticipantFilter::all);
        QCOMPARE(page->participants().size(), 3);
        // Four choices so far: "Belum datang", "Belum pulang", then "Belum datang" and "Semua" on
        // the way back.
        QCOMPARE(chosen.size(), 4);
        // Selects "Belum datang" again, so Backtab below has a chip other than "Semua" to return
        // to.
        QTest::keyClick(all, Qt::Key_Right);

        // Tab leaves the chips for the cards; Backtab comes back to the selected chip only.
        QTest::keyClick(notArrived, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->view());
        QTest::keyClick(page->view(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), notArrived);
        // A second Backtab leaves the chips entirely rather than stepping to another chip.
        QTest::keyClick(notArrived, Qt::Key_Backtab);
        QVERIFY(!qobject_cast<ToggleChip*>(QApplication::focusWidget()));
        delete after;
        delete page;
    }

    // A reload or a keystroke keeps the card at the top of the view in place.
    void newListKeepsTheReadersPlace() {
        Window window;
        // At 1000 wide the grid has three columns, so removing 30 entries removes exactly ten rows
        // of cards.
        QList<WindowsParticipant> list = participants(3000);
        ParticipantPage page(list, &window.scope);
        showScrolledToTheMiddle(page);
        CardGridView* grid = page.view();
        const int top = firstInSight(page);
        QVERIFY(top > 1000);
        const int topY = grid->cardRect(top).top();
        const qint64 topId = list.at(top).id;

        // Only entries above the top card are removed, so it moves up 30 places in the list but
        // must stay at the same height on screen.
        list.remove(0, 30); // ten rows fewer above
        page.setParticipants(list);
        const int moved = firstInSight(page);
        QCOMPARE(page.participants().at(moved).id, topId);
        QCOMPARE(grid->cardRect(moved).top(), topY);
    }

    // A reload where some participants left, some came and some changed tells the grid only
    // that: the current card keeps the keyboard, the card at the top stays at the top, the
    // rows that stayed are the same rows, and a changed card that grew pushes the cards under
    // it down.
    void reloadChangesOnlyWhatChanged() {
        Window window;
        window.scope.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.scope));
        QList<WindowsParticipant> list = participants(3000);
        ParticipantPage page(list, &window.scope);
        showScrolledToTheMiddle(page);
        CardGridView* grid = page.view();
        const int top = firstInSight(page);
        const int topY = grid->cardRect(top).top();
        const qint64 topId = list.at(top).id;
        const int columns = grid->columns();
        // One card to the right, on the next row of cards, so the focused card is neither the top
        // card nor the grown one.
        const int current = top + columns + 1; // on the second row of cards in sight
        grid->focusCard(current);
        const qint64 currentId = list.at(current).id;
        // A persistent index stays valid only if the model moves rows instead of resetting, so its
        // row afterwards shows whether that row was kept.
        const QPersistentModelIndex stayed = page.model()->index(current + 1, 0);
        const qint64 stayedId = list.at(current + 1).id;
        const int grownRow = top + 1; // on the first row
        // The height of one row step before the change, measured from the row below the grown
        // card.
        const int belowGrownTop = grid->cardRect(grownRow + columns).top();
        // Any reset would rebuild every row, so the count must stay 0 through both reloads.
        QSignalSpy reset(page.model(), &QAbstractItemModel::modelReset);

        QList<WindowsParticipant> next = list;
        // Changed data that should not change the card's height.
        next[current].grade = QStringLiteral("C");
        next[current].attendancePercent = 61;
        // A long name and school that wrap, so this card grows.
        next[grownRow].name = QStringLiteral("Raden Ajeng Kartika Sari Dewi Puspitasari "
                                             "Wulandari Ningsih");
        next[grownRow].school = QStringLiteral("Sekolah Menengah Kejuruan Negeri Satu "
                                               "Kabupaten Bandung Barat Jurusan Teknik "
                                               "Komputer dan Jaringan Angkatan Kedua");
        // Removed well below the cards in sight.
        next.remove(2000, 3);
        // Removed above the cards in sight; with three more inserted at the front, every row in
        // sight shifts by 3 minus twice the column count.
        next.remove(10, 2 * columns); // two rows of cards above
        next.insert(0, participant(9001));
        next.insert(0, participant(9000));
        // Three inserted at the front: 9002 ends up first, then 9000 and 9001.
        next.insert(0, participant(9002));
        page.setParticipants(next);

        QCOMPARE(reset.count(), 0);
        QCOMPARE(idsOf(page.participants()), idsOf(next));
        QCOMPARE(page.participants().constFirst().id, 9002);
        QCOMPARE(page.participants().at(firstInSight(page)).id, topId);
        QCOMPARE(grid->cardRect(firstInSight(page)).top(), topY);
        // The grid keeps focus, and its current row follows the same participant to the new row.
        QVERIFY(grid->hasFocus());
        const int nowCurrent = grid->currentIndex().row();
        QCOMPARE(page.participants().at(nowCurrent).id, currentId);
        // The current card shows its new chips; the accessible text must follow the change as
        // well.
        QCOMPARE(shown(page, nowCurrent, ParticipantListModel::ChipsRole).toStringList(),
                 ParticipantListModel::chipTexts(next.at(nowCurrent)));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(grid);
        QCOMPARE(accessible->child(nowCurrent)->text(QAccessible::Name),
                 ParticipantListModel::accessibleText(next.at(nowCurrent)));
        QVERIFY(stayed.isValid());
        QCOMPARE(page.participants().at(stayed.row()).id, stayedId);
        // The grown card is measured anew and the card under it moved down.
        const int grown = nowCurrent - columns;
        QCOMPARE(page.participants().at(grown).school, next.at(grown).school);
        // The step from the grown card to the card below it is now larger than before, so that
        // card moved down.
        QVERIFY(grid->cardRect(grown + columns).top() - grid->cardRect(grown).top() >
                belowGrownTop - topY);
        // The grown card does not overlap the card under it.
        QVERIFY(grid->cardRect(grown).bottom() < grid->cardRect(grown + columns).top());

        // A change alone that makes it short again: the card under it moves back up.
        next[grown] = list.at(grownRow);
        page.setParticipants(next);
        QCOMPARE(reset.count(), 0);
        // The grown card is on the first row in sight, so its top is the top row's height.
        QCOMPARE(grid->cardRect(grown).top(), topY);
        QCOMPARE(grid->cardRect(grown + columns).top(), belowGrownTop);
    }

    // A new list shows its entries in the cards in sight: every text, what assistive
    // technology reads and what a click opens are the new entry's; the same list again leaves
    // the grid as it is.
    void newListShowsItsEntries() {
        Window window;
        ParticipantPage page(participants(30), &window.scope);
        page.setGeometry(0, 0, 1000, 700);
        page.show();

        QList<WindowsParticipant> next;
        // Thirty new ids, from 100 to 129: even indexes have no school, and every third has no
        // check-in.
        for (int i = 0; i < 30; ++i) {
            WindowsParticipant p = participant(100 + i, QStringLiteral("Baru Nomor %1").arg(i));
            p.school = i % 2 == 0 ? QString() : p.school;
            p.grade = QStringLiteral("B");
            p.attendancePercent = 60 + i;
            p.checkInTime =
                i % 3 == 0 ? std::nullopt : std::optional(QStringLiteral("08:1%1").arg(i % 10));
            next.append(p);
        }
        page.setParticipants(next);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.view());
        QVERIFY(list);
        // At 1000 by 700 the first six cards, two rows of three, are in sight.
        for (int index = 0; index < 6; ++index) {
            const WindowsParticipant& p = next.at(index);
            QVERIFY(page.view()->viewport()->rect().intersects(page.view()->cardRect(index)));
            QCOMPARE(shown(page, index, Qt::DisplayRole).toString(), p.name);
            QCOMPARE(shown(page, index, ParticipantListModel::SchoolRole).toString(),
                     p.school.isEmpty() ? u"-"_qs : p.school);
            QCOMPARE(shown(page, index, ParticipantListModel::ChipsRole).toStringList(),
                     ParticipantListModel::chipTexts(p));
            QCOMPARE(shown(page, index, ParticipantListModel::CheckInRole).toString(),
                     ParticipantListModel::timeText(p.checkInTime));
            QCOMPARE(list->child(index)->text(QAccessible::Name),
                     ParticipantListModel::accessibleText(p));
        }
        clickCard(page, 2);
        auto* sheet = qobject_cast<ParticipantDetailsSheet*>(window.topPanel());
        QVERIFY(sheet);
        QCOMPARE(sheet->header()->title(), next.at(2).name);
        // Closed so the overlay does not stay over the grid for the rest of the test.
        ModalOverlay::topmost(&window.scope)->finish();

        // The same records from a new reply: nothing is laid out or shown again.
        const QList<WindowsParticipant> same(next.cbegin(), next.cend());
        // Scrolled first, so that any re-layout would show as a change of the scroll offset.
        page.view()->verticalScrollBar()->setValue(40);
        const int offset = page.view()->verticalScrollBar()->value();
        QSignalSpy reset(page.model(), &QAbstractItemModel::modelReset);
        page.setParticipants(same);
        QCOMPARE(page.view()->verticalScrollBar()->value(), offset);
        QCOMPARE(reset.count(), 0);
    }

    // A mentor card gains and loses the certification line with its new entry.
    void newMentorListFollowsTheCertifications() {
        Window window;
        // Mentor 1 has no certification and mentor 2 has three, so only the second card has the
        // fourth line and is taller.
        MentorPage page({mentor(1, 0), mentor(2, 3)}, &window.scope);
        page.setGeometry(0, 0, 1000, 700);
        page.show();
        QCOMPARE(geometryOf(page, 0).info.size(), 3);
        QCOMPARE(geometryOf(page, 1).info.size(), 4);
        QVERIFY(page.view()->cardRect(1).height() > page.view()->cardRect(0).height());

        // No position and a photo URL; the card must still show "Mentor" for the position.
        InternshipMentor withPhoto = mentor(4, 0);
        withPhoto.position.clear();
        withPhoto.profilePhoto = u"https://127.0.0.1:1/foto.jpg"_qs;
        // The certification counts swap places, so both cards have to be measured again.
        page.setMentors({mentor(3, 2), withPhoto});
        QCOMPARE(shown(page, 0, MentorListModel::InfoLinesRole).toStringList(),
                 (QStringList{u"Teknologi Informasi"_qs, u"mentor3@kestrel.test"_qs, u"08113"_qs,
                              u"2 sertifikasi"_qs}));
        QCOMPARE(shown(page, 1, MentorListModel::InfoLinesRole).toStringList(),
                 (QStringList{u"Teknologi Informasi"_qs, u"mentor4@kestrel.test"_qs, u"08114"_qs}));
        QCOMPARE(shown(page, 1, MentorListModel::PositionRole).toString(), u"Mentor"_qs);
        QCOMPARE(shown(page, 1, Qt::AccessibleTextRole).toString(),
                 MentorListModel::accessibleText(withPhoto));
        QCOMPARE(geometryOf(page, 0).info.size(), 4);
        QCOMPARE(geometryOf(page, 1).info.size(), 3);
        // After the swap the first card is the taller one.
        QVERIFY(page.view()->cardRect(0).height() > page.view()->cardRect(1).height());
    }
    // ---- assistive technology and keyboard

    void cardsReadTheirWholeText() {
        Window window;
        WindowsParticipant p = participant(4, u"Siti Nur Aisyah"_qs);
        // Without a check-out, the accessible text reads "Pulang --:--".
        p.checkOutTime.reset();
        ParticipantPage page({p}, &window.scope);
        page.setGeometry(0, 0, 1000, 700);
        page.show();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.view());
        QVERIFY(list);
        QCOMPARE(list->text(QAccessible::Name), u"Peserta"_qs);
        QCOMPARE(list->childCount(), 1);
        QAccessibleInterface* card = list->child(0);
        QCOMPARE(card->role(), QAccessible::ListItem);
        // The card reads as name, school, chips and the two times, joined with ", ".
        QCOMPARE(card->text(QAccessible::Name),
                 u"Siti Nur Aisyah, SMK Negeri 5 Bandung, 85% hadir, Nilai A, 4.5 ★, Datang 07:55, "
                 "Pulang --:--"_qs);

        InternshipMentor m = mentor(2, 3);
        m.position.clear();
        // An empty position reads as "Mentor" and an empty email as "-".
        m.email.clear();
        MentorPage mentorPage({m}, &window.scope);
        mentorPage.setGeometry(0, 0, 1000, 700);
        mentorPage.show();
        QAccessibleInterface* mentorList = QAccessible::queryAccessibleInterface(mentorPage.view());
        QCOMPARE(mentorList->text(QAccessible::Name), u"Daftar Mentor"_qs);
        QAccessibleInterface* mentorCard = mentorList->child(0);
        QCOMPARE(mentorCard->role(), QAccessible::ListItem);
        QCOMPARE(mentorCard->text(QAccessible::Name),
                 u"Mentor Nomor 2, Mentor, Teknologi Informasi, -, 08112, 3 sertifikasi"_qs);
    }

    void keyboardMovesAndOpens_data() {
        // Either key opens the current card's sheet.
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void keyboardMovesAndOpens() {
        QFETCH(int, key);
        Window window;
        const QList<WindowsParticipant> list = participants(400);
        ParticipantPage page(list, &window.scope);
        page.setGeometry(0, 0, 1000, 700);
        page.show();
        window.scope.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.scope));
        CardGridView* grid = page.view();
        // 1000 is at or above the 980 threshold, so there are three columns.
        QCOMPARE(grid->columns(), 3);
        grid->focusCard(0);
        QTRY_VERIFY(grid->hasFocus());
        QVERIFY(grid->showsFocusRing(0));
        const auto press = [grid](Qt::Key key) { QTest::keyClick(grid, key); };
        const auto current = [grid] { return grid->currentIndex().row(); };

        // Right moves one card; Down moves one row, +3 cards in three columns: 0 → 1 → 4, then
        // Left → 3 and Up → 0.
        press(Qt::Key_Right);
        QCOMPARE(current(), 1);
        press(Qt::Key_Down);
        QCOMPARE(current(), 4);
        press(Qt::Key_Left);
        QCOMPARE(current(), 3);
        press(Qt::Key_Up);
        QCOMPARE(current(), 0);
        press(Qt::Key_Up); // the first row has nothing above
        QCOMPARE(current(), 0);
        QVERIFY(grid->showsFocusRing(0));
        // Far down the list: the card is scrolled into view and shows the focus ring.
        press(Qt::Key_End);
        QCOMPARE(current(), 399);
        QVERIFY(grid->showsFocusRing(399));
        QVERIFY(!grid->showsFocusRing(0));
        QVERIFY(grid->viewport()->rect().contains(grid->cardRect(399)));
        QVERIFY(!grid->viewport()->rect().intersects(grid->cardRect(0)));

        // Opens the sheet of the current card, the last one.
        press(Qt::Key(key));
        auto* sheet = qobject_cast<ParticipantDetailsSheet*>(window.topPanel());
        QVERIFY(sheet);
        QCOMPARE(sheet->header()->title(), list.at(399).name);
    }

    // ---- light and dark

    // The cards and the sheets take the theme's colours; with KESTREL_RENDER_DIR set, the
    // pages and sheets are also written there as PNG files to look at.
    void pagesFollowTheAppearance_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light wide") << false << QSize(1240, 820);
        QTest::newRow("dark wide") << true << QSize(1240, 820);
        QTest::newRow("light narrow") << false << QSize(600, 760);
        QTest::newRow("dark narrow") << true << QSize(600, 760);
    }
    void pagesFollowTheAppearance() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        Window window(size);
        // Set on the scope, so every page and sheet below it inherits the palette.
        window.scope.setPalette(dark ? darkPalette() : lightPalette());
        window.scope.setAutoFillBackground(true);
        QList<WindowsParticipant> list = participants(30);
        // A long name, a participant with no times and one with no school, so the rendered files
        // show those cases.
        list[1].name = u"Muhammad Rizky Pratama Wijaya Kusuma Hadiningrat"_qs;
        list[2].checkInTime.reset();
        list[2].checkOutTime.reset();
        list[3].school.clear();
        QList<InternshipMentor> mentors{mentor(1, 2), mentor(2), mentor(3, 1)};
        mentors[1].position.clear();
        mentors[1].email.clear();

        // The environment variable named above; when it is empty, save does nothing.
        const QString dir = qEnvironmentVariable("KESTREL_RENDER_DIR");
        // Spaces become dashes: "light wide" becomes "light-wide", so the file for the participant
        // page is "participants-light-wide.png".
        const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-');
        const auto save = [&](QWidget* widget, const QString& name) {
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                widget->grab().save(dir + u"/"_qs + name + u"-"_qs + tag + u".png"_qs);
            }
        };

        auto* page = new ParticipantPage(list, &window.scope);
        page->setGeometry(window.scope.rect());
        page->show();
        QCoreApplication::processEvents();
        const QImage image = window.scope.grab().toImage();
        // The card rectangle is shifted by the viewport's offset inside the view before the window
        // image is sampled.
        const QRect box = page->view()->cardRect(0).translated(page->view()->viewport()->pos());
        // A pixel 4 in from the card's bottom-right corner must be the theme's surface colour.
        QCOMPARE(image.pixelColor(box.bottomRight() - QPoint(4, 4)), surface(page->view()));
        QCOMPARE(isDark(page->view()), dark);
        save(&window.scope, u"participants"_qs);
        // Once the sheet has faded in.
        QWidget* participantSheet = showParticipantDetails(&window.scope, list.at(2))->panel();
        // The sheet's graphics effect is taken away once it has faded in; until then grabs would
        // catch it half drawn.
        QTRY_VERIFY(!participantSheet->graphicsEffect());
        save(&window.scope, u"participant-sheet"_qs);
        // Closed before the page is deleted, so the mentor page starts with no overlay.
        ModalOverlay::topmost(&window.scope)->finish();
        delete page;

        auto* mentorPage = new MentorPage(mentors, &window.scope);
        mentorPage->setGeometry(window.scope.rect());
        mentorPage->show();
        QCoreApplication::processEvents();
        save(&window.scope, u"mentors"_qs);
        ModalOverlay* overlay = showMentorDetails(&window.scope, mentors.at(0));
        auto* sheet = qobject_cast<DetailSheet*>(overlay->panel());
        QTRY_VERIFY(!sheet->graphicsEffect());
        const QImage sheetImage = sheet->grab().toImage();
        // A pixel at the centre, 6 above the sheet's bottom edge, must be the surface colour.
        QCOMPARE(sheetImage.pixelColor(sheet->width() / 2, sheet->height() - 6), surface(sheet));
        save(&window.scope, u"mentor-sheet"_qs);
        delete mentorPage;
    }

    // ---- end to end

    // A mentor signs in to the demo server, reads the participants and the mentors, and opens
    // a participant's and a mentor's detail sheet from the pages.
    void mentorOpensPeopleOnTheDemoServer() {
        // A temporary session store, so signing in leaves no saved session behind.
        TemporarySessionStore store;
        auto sessions = store.makeService();
        DemoServer demo;
        demo.start();
        // The demo server's certificate is added next to the test server's, so images served by
        // the demo server load as well.
        ImageLoader::instance().setExtraCaCertificates(
            {TestServer::certificate(), demo.certificate()});
        ApiService api(*sessions, demo.settings());
        const DemoAccount account = demo.account(QStringLiteral("mentor"));
        // awaitTask waits for the request to finish; the token is read from data.token in the
        // reply.
        const HttpReply signedIn = awaitTask(api.login(account.email, account.password));
        const QString token = qtText(signedIn.data.at("data").at("token"));

        const QList<WindowsParticipant> people =
            readWindowsParticipants(awaitTask(api.mentorParticipants(token)).data);
        const QList<InternshipMentor> mentors =
            readWindowsMentors(awaitTask(api.activeMentors(token)).data);
        QVERIFY(!people.isEmpty());
        QVERIFY(!mentors.isEmpty());

        Window window;
        ParticipantPage participantPage(people, &window.scope);
        participantPage.setGeometry(0, 0, 1000, 800);
        participantPage.show();
        // Card 1 must exist, so the demo data must hold at least two participants.
        QVERIFY(!participantPage.view()->cardRect(1).isEmpty());
        clickCard(participantPage, 1);
        auto* sheet = qobject_cast<ParticipantDetailsSheet*>(window.topPanel());
        QVERIFY(sheet);
        QCOMPARE(sheet->header()->title(), people.at(1).name);
        QStringList expected;
        // The values come from the same row builders the sheet is expected to use, profile rows
        // first and then attendance rows, in order.
        for (const auto& [label, value] :
             participantProfileRows(people.at(1)) + participantAttendanceRows(people.at(1))) {
            expected << value;
        }
        QCOMPARE(valuesOf(sheet->fields()), expected);
        QTest::mouseClick(sheet->header()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!ModalOverlay::topmost(&window.scope));
        // Hidden so that the mentor page is the only page taking clicks.
        participantPage.hide();

        MentorPage mentorPage(mentors, &window.scope);
        mentorPage.setGeometry(0, 0, 1000, 800);
        mentorPage.show();
        qsizetype withCertifications = 0;
        // Finds the first mentor with a certification, but stops at the last index, so the index
        // always points at a mentor even when nobody has one.
        while (withCertifications + 1 < mentors.size() &&
               mentors.at(withCertifications).certifications.isEmpty()) {
            ++withCertifications;
        }
        const int index = static_cast<int>(withCertifications);
        mentorPage.view()->scrollToCard(index);
        // The click spot must be inside the viewport after scrolling, or the click would miss the
        // card.
        QVERIFY(mentorPage.view()->viewport()->rect().contains(plainSpot(mentorPage, index)));
        clickCard(mentorPage, index);
        auto* mentorSheet = qobject_cast<MentorDetailsSheet*>(window.topPanel());
        QVERIFY(mentorSheet);
        QCOMPARE(mentorSheet->header()->title(), mentors.at(index).name);
        QCOMPARE(mentorSheet->certificationRows().size(), mentors.at(index).certifications.size());
        QCOMPARE(mentorSheet->fieldValue(u"Email"_qs),
                 mentors.at(index).email.isEmpty() ? u"-"_qs : mentors.at(index).email);
    }
};

// Creates the application object and runs the private slots in the order they are declared, each
// _data slot before its test.
QTEST_MAIN(TestDirectories)
#include "tst_directories.moc"
