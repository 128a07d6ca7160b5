#include "macos/components/components.h"
#include "macos/shell/shell_content.h"
#include "macos/shell/shell_menus.h"
#include "macos/shell/shell_sidebar.h"
#include "macos/shell/shell_toolbar.h"
#include "support/shell_fixture.h"

#include <QSplitter>
#include <QTest>

using namespace std::chrono_literals;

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
};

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
    QCOMPARE(field->toolTip(), QStringLiteral("Cari (⌘F)"));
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

QTEST_MAIN(TestShellView)
#include "tst_shell_view.moc"
