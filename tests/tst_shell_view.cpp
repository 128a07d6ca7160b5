#include "macos/components/components.h"
#include "macos/pages/participant_filter.h"
#include "macos/pages/participant_page.h"
#include "macos/shell/shell_content.h"
#include "macos/shell/shell_menus.h"
#include "macos/shell/shell_sidebar.h"
#include "macos/shell/shell_toolbar.h"
#include "macos/style/theme.h"
#include "support/shell_fixture.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The shell's window: the pages of each role on real data from the demo server, the sidebar,
// the toolbar's search field, the window layout and the cross-fade between pages.
class TestShellView : public QObject, ShellFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void loadsRealDataPerRole_data();
    void loadsRealDataPerRole();
    void searchFollowsTheFieldAndClearsOnPageChange();
    void sidebarFollowsToggleAndWidth();
    void draggingTheSidebarNarrowClosesIt();
    void pageSwitchCrossFades_data();
    void pageSwitchCrossFades();
    void participantChipsNarrowWithTheSearchAndLastTheSession();
    void participantChipsAndPillFollowTheAppearance_data();
    void participantChipsAndPillFollowTheAppearance();

private:
    // A mentor's shell on "Peserta" with `participants` and `logbooks` logbooks (one graded,
    // the others waiting).
    ParticipantPage* openParticipantPage(const Json& participants, int width = 1000,
                                         int logbooks = 2);
};

namespace {

// A participant as the server sends it, with today's times (nullptr: none).
Json attendee(int id, const char* name, const char* checkIn, const char* checkOut) {
    Json today{{"date", "2024-05-02"},
               {"check_in_time", checkIn ? Json(checkIn) : Json()},
               {"check_out_time", checkOut ? Json(checkOut) : Json()}};
    return Json{{"id", id},
                {"name", name},
                {"school", "SMK Negeri 1 Bandung"},
                {"major", "Rekayasa Perangkat Lunak"},
                {"attendance_percent", 80 + id},
                {"attendance_today", today}};
}

QByteArray attendeesBody(const Json& list) {
    return replyBody(Json{{"participants", list}, {"attendance_trend", trend()}});
}

// Budi and Dewi have not come, Siti came and has not left, Rudi came and left.
Json morning() {
    return Json::array({attendee(1, "Budi Santoso", nullptr, nullptr),
                        attendee(2, "Siti Aminah", "07:50", nullptr),
                        attendee(3, "Rudi Hartono", "07:45", "16:00"),
                        attendee(4, "Dewi Sartika", nullptr, nullptr)});
}

QStringList chipTexts(const ParticipantPage* page) {
    QStringList texts;
    for (const ParticipantFilter filter : participantFilters()) {
        texts << page->filterChip(filter)->text();
    }
    return texts;
}

} // namespace

ParticipantPage* TestShellView::openParticipantPage(const Json& participants, int width,
                                                    int logbooks) {
    if (!server) {
        server = std::make_unique<TestServer>();
        CHECK_OR_RETURN(QVERIFY(server->start()), nullptr);
        makeApi(server->settings());
    }
    scriptMentor();
    server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody(logbooks)));
    server->on("GET", mentorParticipantsPath,
               ScriptedReply::json(200, attendeesBody(participants)));
    makeShell(storeSession(UserRole::mentor), true, width);
    CHECK_OR_RETURN(QVERIFY(QTest::qWaitForWindowExposed(window.get())), nullptr);
    CHECK_OR_RETURN(QTRY_VERIFY(state().lastUpdated()), nullptr);
    CHECK_OR_RETURN(QTRY_VERIFY(!state().refreshing()), nullptr);
    state().selectPage(1);
    auto* page = qobject_cast<ParticipantPage*>(shell->page(PageId::participants));
    CHECK_OR_RETURN(QTRY_VERIFY(!shell->content()->isFading()), nullptr);
    return page;
}

void TestShellView::loadsRealDataPerRole_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("admin") << QStringLiteral("admin")
                           << QStringList{QStringLiteral("Dashboard"),
                                          QStringLiteral("Ringkasan Sistem"),
                                          QStringLiteral("Profil")}
                           << QStringList{QStringLiteral("mobile/admin/summary/")};
    QTest::newRow("mentor") << QStringLiteral("mentor")
                            << QStringList{QStringLiteral("Dashboard"), QStringLiteral("Peserta"),
                                           QStringLiteral("Review Logbook"),
                                           QStringLiteral("Daftar Mentor"),
                                           QStringLiteral("Profil")}
                            << QStringList{QStringLiteral("logbook/assigned/"),
                                           QStringLiteral("mobile/mentor/participants/"),
                                           QStringLiteral("mentors/")};
    QTest::newRow("guruPendamping")
        << QStringLiteral("guru_pendamping")
        << QStringList{QStringLiteral("Dashboard"), QStringLiteral("Peserta"),
                       QStringLiteral("Daftar Mentor"), QStringLiteral("Profil")}
        << QStringList{QStringLiteral("mobile/guru/participants/"), QStringLiteral("mentors/")};
}

void TestShellView::loadsRealDataPerRole() {
    QFETCH(QString, role);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, paths);
    demo = std::make_unique<DemoServer>();
    demo->start();
    makeApi(demo->settings());
    makeShell(signIn(role));
    QTRY_VERIFY(state().lastUpdated());
    QVERIFY(!state().errorMessage());

    for (const QString& path : paths) {
        QCOMPARE(demo->requestCount(path), 1);
    }
    QStringList shown;
    for (const Destination& destination : state().destinations()) {
        shown << destination.title;
    }
    QCOMPARE(shown, titles);
    QCOMPARE(shell->sidebar()->items().size(), titles.size());
    QCOMPARE(shell->sidebar()->items().at(1)->accessibleName(), titles.at(1));
    QCOMPARE(shell->sidebar()->roleLabel()->plainText(), UserRoles::label(state().user().role));
    QVERIFY(!state().attendanceTrend().isEmpty());
    if (role == u"mentor") {
        QVERIFY(!state().logbooks().isEmpty());
        QVERIFY(!state().participants().isEmpty());
        QVERIFY(!state().mentors().isEmpty());
    } else if (role == u"admin") {
        QVERIFY(!state().summary().empty());
    } else {
        QVERIFY(!state().participants().isEmpty());
        QVERIFY(!state().mentors().isEmpty());
        QVERIFY(!state().summary().empty());
    }

    // Only the list pages have a search field.
    for (int index = 0; index < titles.size(); ++index) {
        state().selectPage(index);
        const bool searchable = titles.at(index) == u"Peserta" ||
                                titles.at(index) == u"Review Logbook" ||
                                titles.at(index) == u"Daftar Mentor";
        QCOMPARE(shell->toolbar()->searchField()->isVisibleTo(shell), searchable);
        QCOMPARE(shell->toolbar()->title(), titles.at(index));
        auto* column = qobject_cast<PageColumn*>(shell->content()->current());
        QVERIFY(column);
        QCOMPARE(column->title(), titles.at(index));
    }
}

void TestShellView::searchFollowsTheFieldAndClearsOnPageChange() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    QTRY_VERIFY(state().lastUpdated());
    activate();

    state().selectPage(1); // Peserta
    SearchField* field = shell->toolbar()->searchField();
    QVERIFY(field->isVisible());
    QCOMPARE(field->placeholderText(), QStringLiteral("Cari"));
#ifdef Q_OS_MACOS
    QCOMPARE(field->toolTip(), QStringLiteral("Cari (⌘F)"));
#else
    QCOMPARE(field->toolTip(), QStringLiteral("Cari (Ctrl+F)"));
#endif
    QCOMPARE(field->accessibleName(), QStringLiteral("Cari"));
    QCOMPARE(field->width(), 220);
    // Each keystroke filters.
    QTest::keyClicks(field, QStringLiteral("san"));
    QCOMPARE(state().searchText(), QStringLiteral("san"));
    QCOMPARE(namesOf(state().filteredParticipants()), QStringList{QStringLiteral("Budi Santoso")});
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    QCOMPARE(namesOf(state().filteredParticipants()).size(), 2);
    QTest::keyClicks(field, QStringLiteral("iti"));
    QCOMPARE(namesOf(state().filteredParticipants()), QStringList{QStringLiteral("Siti Aminah")});

    // Another page clears the search, in the field too.
    state().selectPage(3); // Daftar Mentor
    QCOMPARE(state().searchText(), QString());
    QCOMPARE(field->text(), QString());
    QCOMPARE(shell->toolbar()->title(), QStringLiteral("Daftar Mentor"));
    // So does choosing the current page again, from the sidebar.
    QTest::keyClicks(field, QStringLiteral("andi"));
    QCOMPARE(namesOf(state().filteredMentors()), QStringList{QStringLiteral("Andi Wijaya")});
    QTest::mouseClick(shell->sidebar()->items().at(3), Qt::LeftButton);
    QCOMPARE(state().selectedIndex(), 3);
    QVERIFY(shell->sidebar()->items().at(3)->isChecked());
    QCOMPARE(field->text(), QString());
    // Out of range: nothing happens.
    QTest::keyClicks(field, QStringLiteral("rina"));
    state().selectPage(5);
    state().selectPage(-1);
    QCOMPARE(state().selectedIndex(), 3);
    QCOMPARE(field->text(), QStringLiteral("rina"));
}

void TestShellView::sidebarFollowsToggleAndWidth() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin), true, 1180);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(shell->sidebarShown());
    QCOMPARE(shell->splitter()->sizes().first(), 238);
    QCOMPARE(shell->sidebar()->minimumWidth(), 210);
    QCOMPARE(shell->sidebar()->maximumWidth(), 280);

    // With the sidebar shown the content keeps 500 beside it: the window cannot be narrowed
    // below the two together, and grows to that when the sidebar comes back.
    const int withSidebar = 238 + shell->splitter()->handleWidth() + 500;
    QCOMPARE(shell->minimumWidth(), withSidebar);
    QTRY_COMPARE(window->minimumWidth(), withSidebar);

    struct Step {
        int width;   // asked for
        bool toggle; // the menu's toggle first
        bool shown;
        int result; // the window's width then
    };
    const Step steps[] = {
        {600, false, true, withSidebar}, {900, true, false, 900},  {520, false, false, 520},
        {520, true, false, 520},         {556, false, false, 556}, {557, false, true, withSidebar},
        {900, false, true, 900},         {900, true, false, 900},  {520, false, false, 520},
        {900, false, false, 900},        {1180, true, true, 1180},
    };
    for (const Step& step : steps) {
        const QByteArray where = QStringLiteral("width %1").arg(step.width).toUtf8();
        if (step.toggle) {
            shell->menus()->sidebarAction()->trigger();
        }
        window->resize(step.width, 700);
        QCoreApplication::processEvents();
        QTRY_COMPARE_WITH_TIMEOUT(window->width(), step.result, 2000);
        QVERIFY2(shell->sidebarShown() == step.shown, where.constData());
        QCOMPARE(shell->minimumWidth(), step.shown ? withSidebar : 500);
        QVERIFY2(shell->content()->width() >= 500, where.constData());
    }
    QVERIFY(state().sidebarOpen());
    QCOMPARE(shell->splitter()->sizes().first(), 238);
}

void TestShellView::draggingTheSidebarNarrowClosesIt() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin), true, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The load ends before the test does, so no request is left in flight at teardown.
    QTRY_VERIFY(state().lastUpdated());
    QSplitterHandle* handle = shell->splitter()->handle(1);
    QVERIFY(handle);
    const auto drag = [handle, this](int toX) {
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        const QPoint target = handle->mapFromGlobal(shell->splitter()->mapToGlobal(QPoint(toX, 5)));
        QTest::mouseMove(handle, QPoint(target.x(), start.y()));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(target.x(), start.y()));
    };
    // Narrower than 210 but not below 105: it stops at 210.
    drag(150);
    QCOMPARE(shell->splitter()->sizes().first(), 210);
    QVERIFY(state().sidebarOpen());
    // Wider than 280: it stops at 280, and the window's least width follows it.
    drag(400);
    QCOMPARE(shell->splitter()->sizes().first(), 280);
    QCOMPARE(shell->minimumWidth(), 280 + shell->splitter()->handleWidth() + 500);
    // Below 105 it closes; the toggle brings it back at its last width.
    drag(60);
    QVERIFY(!state().sidebarOpen());
    QVERIFY(!shell->sidebarShown());
    state().toggleSidebar();
    QVERIFY(shell->sidebarShown());
    QCOMPARE(shell->splitter()->sizes().first(), 280);
}

void TestShellView::pageSwitchCrossFades_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("animated") << false;
    QTest::newRow("reduce motion") << true;
}

void TestShellView::pageSwitchCrossFades() {
    QFETCH(bool, reduceMotion);
    host->reduceMotion = reduceMotion;
    awaitTask(settings->refresh());
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(!state().refreshing());
    QTRY_VERIFY(!shell->content()->isFading());

    state().selectPage(1);
    QCOMPARE(shell->content()->isFading(), !reduceMotion);
    QTRY_VERIFY(!shell->content()->isFading());
    auto* column = qobject_cast<PageColumn*>(shell->content()->current());
    QVERIFY(column);
    QCOMPARE(column->title(), QStringLiteral("Ringkasan Sistem"));
}

// The chips of "Peserta" in the shell: the counts of the loaded list, the cards of the chosen
// chip narrowed by the search, the choice kept across loads, page changes and a later session
// of the same shell, and "Semua" again in a new shell.
void TestShellView::participantChipsNarrowWithTheSearchAndLastTheSession() {
    ParticipantPage* page = openParticipantPage(morning());
    QVERIFY(page);
    activate();
    QCOMPARE(chipTexts(page),
             (QStringList{u"Semua (4)"_s, u"Belum datang (2)"_s, u"Belum pulang (1)"_s}));
    QVERIFY(page->filterChip(ParticipantFilter::all)->isChecked());
    QCOMPARE(page->participants().size(), 4);

    // From the toolbar the keyboard reaches the selected chip, then the cards.
    IconButton* reload = shell->toolbar()->reloadButton();
    reload->setFocus(Qt::TabFocusReason);
    QTest::keyClick(reload, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page->filterChip(ParticipantFilter::all));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page->view());

    QTest::mouseClick(page->filterChip(ParticipantFilter::notArrived), Qt::LeftButton);
    QCOMPARE(state().participantFilter(), ParticipantFilter::notArrived);
    QCOMPARE(namesOf(page->participants()), (QStringList{u"Budi Santoso"_s, u"Dewi Sartika"_s}));
    QCOMPARE(namesOf(state().listedParticipants()), namesOf(page->participants()));
    QTest::mouseClick(page->filterChip(ParticipantFilter::notLeft), Qt::LeftButton);
    QCOMPARE(namesOf(page->participants()), QStringList{u"Siti Aminah"_s});
    QTest::mouseClick(page->filterChip(ParticipantFilter::notArrived), Qt::LeftButton);

    // The search narrows within the chip, never the counts; finding nobody there says so,
    // naming the search.
    QTest::keyClicks(shell->toolbar()->searchField(), u"DEWI"_s);
    QCOMPARE(namesOf(page->participants()), QStringList{u"Dewi Sartika"_s});
    QCOMPARE(chipTexts(page).at(1), u"Belum datang (2)"_s);
    shell->toolbar()->searchField()->clear();
    QTest::keyClicks(shell->toolbar()->searchField(), u"siti"_s);
    QVERIFY(page->isShowingEmptyState());
    QCOMPARE(page->emptyState()->title(), u"Tidak ada hasil untuk “siti”"_s);
    shell->toolbar()->searchField()->clear();
    QCOMPARE(page->participants().size(), 2);

    // A reload: Budi has come. The chip stays, the counts and the cards follow.
    Json later = morning();
    later[0]["attendance_today"]["check_in_time"] = "08:10";
    server->on("GET", mentorParticipantsPath, ScriptedReply::json(200, attendeesBody(later)));
    awaitTask(state().refresh());
    QCOMPARE(state().participantFilter(), ParticipantFilter::notArrived);
    QVERIFY(page->filterChip(ParticipantFilter::notArrived)->isChecked());
    QCOMPARE(chipTexts(page),
             (QStringList{u"Semua (4)"_s, u"Belum datang (1)"_s, u"Belum pulang (2)"_s}));
    QCOMPARE(namesOf(page->participants()), QStringList{u"Dewi Sartika"_s});

    // Then Dewi too: the chip has nobody left and says so.
    later[3]["attendance_today"]["check_in_time"] = "08:20";
    server->on("GET", mentorParticipantsPath, ScriptedReply::json(200, attendeesBody(later)));
    awaitTask(state().refresh());
    QVERIFY(page->isShowingEmptyState());
    QCOMPARE(page->emptyState()->title(), u"Semua peserta sudah datang."_s);
    QCOMPARE(chipTexts(page).at(1), u"Belum datang (0)"_s);

    // Other pages, and a renewed session of the same shell, keep the chip.
    state().selectPage(0);
    state().selectPage(1);
    AppSession renewed = shell->session();
    renewed.accessToken = u"akses-2"_s;
    shell->setSession(renewed);
    QCOMPARE(state().participantFilter(), ParticipantFilter::notArrived);
    QVERIFY(page->filterChip(ParticipantFilter::notArrived)->isChecked());

    // A new shell (the next sign-in) starts with "Semua".
    page = openParticipantPage(morning());
    QVERIFY(page);
    QCOMPARE(state().participantFilter(), ParticipantFilter::all);
    QVERIFY(page->filterChip(ParticipantFilter::all)->isChecked());
    QCOMPARE(page->participants().size(), 4);
}

// With KESTREL_RENDER_DIR set, the window with "Peserta" under a chip and the sidebar's pill
// is written there as PNG files to look at, in both appearances, wide and narrow.
void TestShellView::participantChipsAndPillFollowTheAppearance_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("width");
    QTest::newRow("light wide") << false << 1240;
    QTest::newRow("dark wide") << true << 1240;
    QTest::newRow("light narrow") << false << 760;
    QTest::newRow("dark narrow") << true << 760;
}

void TestShellView::participantChipsAndPillFollowTheAppearance() {
    QFETCH(bool, dark);
    QFETCH(int, width);
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
    const auto restore = qScopeGuard([] { QApplication::setPalette(lightPalette()); });
    Json list = morning();
    list.push_back(attendee(5, "Muhammad Rizky Pratama", nullptr, nullptr));
    list.push_back(attendee(6, "Ayu Lestari", "07:58", nullptr));
    ParticipantPage* page = openParticipantPage(list, width, 5);
    QVERIFY(page);
    if (auto* bar = window->findChild<QMenuBar*>()) {
        bar->hide();
    }
    QTest::mouseClick(page->filterChip(ParticipantFilter::notArrived), Qt::LeftButton);
    QCoreApplication::processEvents();

    // The pill of "Review Logbook": four of five logbooks wait.
    QCOMPARE(shell->sidebar()->items().at(2)->badge(), 4);
    // The selected chip lies on the accent's tint, the others on the surface.
    const auto inside = [](QWidget* chip) {
        return chip->grab().toImage().pixelColor(chip->width() / 2, 3);
    };
    ToggleChip* selected = page->filterChip(ParticipantFilter::notArrived);
    QCOMPARE(isDark(selected), dark);
    QCOMPARE(inside(page->filterChip(ParticipantFilter::all)), surface(selected));
    QVERIFY(inside(selected) != surface(selected));
    // The chips' left edge is the cards' left edge.
    const QPoint chipLeft = selected->parentWidget()->mapTo(page, QPoint(0, 0));
    const QPoint cardLeft =
        page->view()->viewport()->mapTo(page, page->view()->cardRect(0).topLeft());
    QCOMPARE(chipLeft.x(), cardLeft.x());

    const QString dir = qEnvironmentVariable("KESTREL_RENDER_DIR");
    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-');
    const auto save = [&](const QString& name) {
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            window->grab().save(dir + u"/"_s + name + u"-"_s + tag + u".png"_s);
        }
    };
    save(u"participant-chips"_s);
    // A chip with nobody: its own note under the chips.
    Json done = list;
    for (Json& entry : done) {
        entry["attendance_today"]["check_in_time"] = "07:40";
    }
    server->on("GET", mentorParticipantsPath, ScriptedReply::json(200, attendeesBody(done)));
    awaitTask(state().refresh(true));
    QVERIFY(page->isShowingEmptyState());
    QTRY_VERIFY(!shell->content()->isFading());
    QCoreApplication::processEvents();
    save(u"participant-chips-empty"_s);
}

QTEST_MAIN(TestShellView)
#include "tst_shell_view.moc"
