#include "macos/common/key_names.h"
#include "macos/components/components.h"
#include "macos/overlays/dialogs.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/photo_viewer.h"
#include "macos/sheets/detail_sheets.h"
#include "macos/sheets/feedback_bank_manager.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/shell_content.h"
#include "macos/shell/shell_menus.h"
#include "macos/shell/shell_sidebar.h"
#include "macos/shell/shell_toolbar.h"
#include "services/detached_task.h"
#include "support/shell_fixture.h"
#include "support/widget_lookup.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Presses Tab (or Shift+Tab) where the keyboard is, as a user does, and says where it went.
QWidget* pressTab(bool forward) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
    return QApplication::focusWidget();
}

bool inside(const QWidget* overlay, const QWidget* widget) {
    return widget && (widget == overlay || overlay->isAncestorOf(widget));
}

} // namespace

// The menu bar of the workspace and the window's key bindings: the menus and their items,
// the page shortcuts per role, the search shortcut and the sign-out confirmation.
class TestShellMenus : public QObject, ShellFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void searchShortcutOnlyOnSearchablePages();
    void navigationShortcuts_data();
    void navigationShortcuts();
    void menusOfTheWorkspace();
    void confirmLogout_data();
    void confirmLogout();
    void overlaysHoldTheKeyboard_data();
    void overlaysHoldTheKeyboard();
    void onlyTheTopmostOverlayHoldsTheKeyboard();
    void shortcutsAreInertBehindAModalView_data();
    void shortcutsAreInertBehindAModalView();
    void keyNamesOfThePlatform_data();
    void keyNamesOfThePlatform();
    void platformKeysAndAbout();
    void shortcutSheetListsEveryKey();

private:
    // A mentor's shell with its data, the window active, and the keyboard in the search
    // field of "Peserta".
    SearchField* showMentorWithSearchFocused();
    // A mentor's shell 1200 wide, its first load ended and its window active; false (after
    // the failed check) when it did not come up.
    bool showActiveMentorShell();
};

void TestShellMenus::searchShortcutOnlyOnSearchablePages() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    QTRY_VERIFY(state().lastUpdated());
    activate();
    SearchField* field = shell->toolbar()->searchField();

    // The dashboard has no search: ⌘F does nothing.
    QTest::keyClick(shell->body(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!field->hasFocus());
    QVERIFY(!field->isVisible());
    QVERIFY(!state().focusSearch());
    state().selectPage(4); // Profil
    QTest::keyClick(shell->body(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!field->hasFocus());

    state().selectPage(2); // Review Logbook
    QVERIFY(field->isVisible());
    QVERIFY(!field->hasFocus());
    QTest::keyClick(shell->body(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(field->hasFocus());
}

void TestShellMenus::navigationShortcuts_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("admin ⌘2") << int(UserRole::admin) << int(Qt::Key_2)
                              << QStringLiteral("Ringkasan Sistem");
    QTest::newRow("admin ⌘3") << int(UserRole::admin) << int(Qt::Key_3) << QStringLiteral("Profil");
    QTest::newRow("admin ⌘4 does nothing")
        << int(UserRole::admin) << int(Qt::Key_4) << QStringLiteral("Dashboard");
    QTest::newRow("admin ⌘5 does nothing")
        << int(UserRole::admin) << int(Qt::Key_5) << QStringLiteral("Dashboard");
    QTest::newRow("guru ⌘3") << int(UserRole::guruPendamping) << int(Qt::Key_3)
                             << QStringLiteral("Daftar Mentor");
    QTest::newRow("mentor ⌘3") << int(UserRole::mentor) << int(Qt::Key_3)
                               << QStringLiteral("Review Logbook");
    QTest::newRow("mentor ⌘5") << int(UserRole::mentor) << int(Qt::Key_5)
                               << QStringLiteral("Profil");
}

void TestShellMenus::navigationShortcuts() {
    QFETCH(int, role);
    QFETCH(int, key);
    QFETCH(QString, title);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    scriptMentor();
    server->on("GET", companionPath, ScriptedReply::json(200, participantsBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole(role)));
    activate();
    QTRY_VERIFY(!state().refreshing());

    QTest::keyClick(shell->body(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(state().currentTitle(), title);
    QCOMPARE(shell->toolbar()->title(), title);
    auto* column = qobject_cast<PageColumn*>(shell->content()->current());
    QVERIFY(column);
    QCOMPARE(column->title(), title);
}

void TestShellMenus::menusOfTheWorkspace() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    activate();
    // The load ends before the test does, so no request is left in flight at teardown.
    QTRY_VERIFY(state().lastUpdated());

    QMenuBar* bar = shell->menus()->menuBar();
    QVERIFY(bar);
    QStringList menus;
    for (QAction* menu : bar->actions()) {
        menus << menu->text();
    }
    QCOMPARE(menus, (QStringList{QStringLiteral("Kestrel"), QStringLiteral("File"),
                                 QStringLiteral("Navigasi"), QStringLiteral("Tampilan"),
                                 QStringLiteral("Bantuan")}));
    const auto itemsOf = [bar](int index) {
        QStringList items;
        for (QAction* item : bar->actions().at(index)->menu()->actions()) {
            items << (item->isSeparator()
                          ? QStringLiteral("|")
                          : item->text() + QLatin1Char(' ') +
                                item->shortcut().toString(QKeySequence::PortableText));
        }
        return items;
    };
    QCOMPARE(itemsOf(0).mid(0, 3),
             (QStringList{QStringLiteral("Tentang Kestrel "), QStringLiteral("Keluar dari Akun "),
                          QStringLiteral("|")}));
    QCOMPARE(bar->actions().at(0)->menu()->actions().last()->menuRole(), QAction::QuitRole);
    // On macOS these three land in the real application menu.
    QCOMPARE(bar->actions().at(0)->menu()->actions().first()->menuRole(), QAction::AboutRole);
    QCOMPARE(shell->menus()->signOutAction()->menuRole(), QAction::ApplicationSpecificRole);
    QCOMPARE(itemsOf(1),
             (QStringList{QStringLiteral("Muat Ulang Data Ctrl+R"), QStringLiteral("|"),
                          QStringLiteral("Ekspor… Ctrl+E"), QStringLiteral("Cetak… Ctrl+P"),
                          QStringLiteral("Rekap semua peserta… "),
                          QStringLiteral("Cetak rekap semua peserta… "), QStringLiteral("|"),
                          QStringLiteral("Tutup Jendela Ctrl+W")}));
    QCOMPARE(
        itemsOf(2),
        (QStringList{QStringLiteral("Dashboard Ctrl+1"), QStringLiteral("Peserta Ctrl+2"),
                     QStringLiteral("Review Logbook Ctrl+3"),
                     QStringLiteral("Daftar Mentor Ctrl+4"), QStringLiteral("Profil Ctrl+5")}));
#ifdef Q_OS_MACOS
    const QString sidebarKeys = QStringLiteral("Meta+Ctrl+S");
#else
    const QString sidebarKeys = QStringLiteral("F9");
#endif
    QCOMPARE(itemsOf(3),
             (QStringList{QStringLiteral("Cari Ctrl+F"),
                          QStringLiteral("Tampilkan / Sembunyikan Sidebar ") + sidebarKeys,
                          QStringLiteral("Notifikasi logbook baru ")}));
    QCOMPARE(itemsOf(4), (QStringList{QStringLiteral("Shortcut Keyboard Ctrl+/")}));

    // The window's own bindings are the menu's actions.
    const auto bindings = shell->body()->actions();
    QStringList intents;
    for (QAction* binding : bindings) {
        intents << binding->objectName();
        QVERIFY(binding->autoRepeat());
    }
    QCOMPARE(intents, (QStringList{QStringLiteral("RefreshIntent"), QStringLiteral("SearchIntent"),
                                   QStringLiteral("ShortcutHelpIntent")}));

    // ⌘/ opens the shortcut sheet over the window.
    QTest::keyClick(shell->body(), Qt::Key_Slash, Qt::ControlModifier);
    ModalOverlay* sheet = ModalOverlay::topmost(shell);
    QVERIFY(sheet);
    QCOMPARE(sheet->panel()->accessibleName(), QStringLiteral("Shortcut Keyboard"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    QTRY_VERIFY(!ModalOverlay::topmost(shell));

    // ⌘W closes the window.
    QTest::keyClick(shell->body(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!window->isVisible());
}

void TestShellMenus::confirmLogout_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("logoutsExpected");
    QTest::newRow("Keluar") << QStringLiteral("Keluar") << 1;
    QTest::newRow("Batal") << QStringLiteral("Batal") << 0;
    QTest::newRow("Esc") << QString() << 0;
}

void TestShellMenus::confirmLogout() {
    QFETCH(QString, button);
    QFETCH(int, logoutsExpected);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The load ends before the test does, so no request is left in flight at teardown.
    QTRY_VERIFY(state().lastUpdated());

    // The sidebar's sign-out button asks first.
    QTest::mouseClick(shell->sidebar()->profile()->signOutButton(), Qt::LeftButton);
    ModalOverlay* dialog = ModalOverlay::topmost(shell);
    QVERIFY(dialog);
    if (button.isEmpty()) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        QPushButton* answer = visibleButton(dialog, button);
        QVERIFY(answer);
        QTest::mouseClick(answer, Qt::LeftButton);
    }
    QTRY_VERIFY(!ModalOverlay::topmost(shell));
    deliverPostedEvents(); // the answer has been acted on
    QCOMPARE(logouts, logoutsExpected);
}

SearchField* TestShellMenus::showMentorWithSearchFocused() {
    server = std::make_unique<TestServer>();
    if (!server->start()) {
        return nullptr;
    }
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    if (!QTest::qWaitFor([this] { return state().lastUpdated().has_value(); })) {
        return nullptr;
    }
    activate();
    state().selectPage(1); // Peserta
    SearchField* field = shell->toolbar()->searchField();
    field->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([field] { return field->hasFocus(); }) ? field : nullptr;
}

bool TestShellMenus::showActiveMentorShell() {
    server = std::make_unique<TestServer>();
    CHECK_OR_RETURN(QVERIFY(server->start()), false);
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor), true, 1200);
    CHECK_OR_RETURN(QTRY_VERIFY(state().lastUpdated()), false);
    CHECK_OR_RETURN(QTRY_VERIFY(!state().refreshing()), false);
    activate();
    return true;
}

void TestShellMenus::overlaysHoldTheKeyboard_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("stops"); // the least number of controls Tab visits
    QTest::newRow("sign-out alert") << u"confirmation"_qs << u"Keluar dari Kestrel?"_qs << 2;
    QTest::newRow("about") << u"about"_qs << u"Kestrel"_qs << 1;
    QTest::newRow("shortcut sheet") << u"shortcuts"_qs << u"Shortcut Keyboard"_qs << 1;
    QTest::newRow("profile editor") << u"profile"_qs << u"Edit profil"_qs << 5;
    QTest::newRow("participant details") << u"details"_qs << u"Budi Santoso"_qs << 1;
    QTest::newRow("photo viewer") << u"viewer"_qs << u"Foto"_qs << 2;
}

// Every modal view keeps the keyboard while it is open: Tab and Shift+Tab go round its own
// controls and never reach the sidebar, the toolbar or the page behind it; focus taken behind
// it is taken back; closing it gives the keyboard back to where it was. To assistive
// technology it is a modal dialog named by its title.
void TestShellMenus::overlaysHoldTheKeyboard() {
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(int, stops);
    SearchField* field = showMentorWithSearchFocused();
    QVERIFY(field);

    if (kind == u"confirmation") {
        state().startConfirmLogout();
    } else if (kind == u"about") {
        startDetached(showAbout(shell), shell);
    } else if (kind == u"shortcuts") {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Slash, Qt::ControlModifier);
    } else if (kind == u"profile") {
        state().startEditProfile();
    } else if (kind == u"details") {
        showParticipantDetails(shell, state().participants().first());
    } else {
        showNetworkPhoto(shell, server->url(QStringLiteral("/media/none.jpg")).toString());
    }
    ModalOverlay* overlay = ModalOverlay::topmost(shell);
    QVERIFY(overlay);
    QCOMPARE(overlay->title(), title);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(overlay);
    QVERIFY(dialog);
    QCOMPARE(dialog->role(), QAccessible::Dialog);
    QCOMPARE(dialog->text(QAccessible::Name), title);
    QVERIFY(dialog->state().modal);
    QVERIFY(inside(overlay, QApplication::focusWidget()));

    // Round the panel with Tab until the first stop comes again: every stop is the panel's.
    QList<QWidget*> ring;
    for (QWidget* now = pressTab(true); !ring.contains(now) && ring.size() < 50;
         now = pressTab(true)) {
        QVERIFY2(inside(overlay, now), now ? now->metaObject()->className() : "no focus");
        QVERIFY(!shell->isAncestorOf(now));
        ring.append(now);
    }
    QVERIFY2(ring.size() >= stops, qPrintable(QString::number(ring.size())));
    // Tab from the last stop came back to the first; Shift+Tab goes the other way round, from
    // the first stop to the last.
    QCOMPARE(QApplication::focusWidget(), ring.first());
    for (qsizetype step = ring.size() - 1; step >= 0; --step) {
        QCOMPARE(pressTab(false), ring.at(step));
    }

    // A window shortcut that moves the keyboard behind the overlay does not take it there.
    QVERIFY(state().focusSearch());
    QVERIFY(!field->hasFocus());
    QVERIFY(inside(overlay, QApplication::focusWidget()));

    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    QTRY_VERIFY(!ModalOverlay::topmost(shell));
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(logouts, 0);
}

// Over an open sheet a second modal view takes the keyboard; the sheet below does not pull it
// back, and gets it again when the view on top closes.
void TestShellMenus::onlyTheTopmostOverlayHoldsTheKeyboard() {
    SearchField* field = showMentorWithSearchFocused();
    QVERIFY(field);
    state().startEditProfile();
    ModalOverlay* sheet = ModalOverlay::topmost(shell);
    QVERIFY(sheet);
    QWidget* inSheet = pressTab(true);
    QVERIFY(inside(sheet, inSheet));

    startDetached(showAbout(shell), shell);
    ModalOverlay* about = ModalOverlay::topmost(shell);
    QVERIFY(about && about != sheet);
    QPushButton* close = visibleButton(about, QStringLiteral("Tutup"));
    QCOMPARE(QApplication::focusWidget(), close);
    // The alert's one button is its only stop.
    QCOMPARE(pressTab(true), close);
    QCOMPARE(pressTab(false), close);

    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    QTRY_COMPARE(ModalOverlay::topmost(shell), sheet);
    QCOMPARE(QApplication::focusWidget(), inSheet);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    QTRY_VERIFY(!ModalOverlay::topmost(shell));
    QCOMPARE(QApplication::focusWidget(), field);
}

void TestShellMenus::shortcutsAreInertBehindAModalView_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("review sheet") << u"review"_qs;
    QTest::newRow("sign-out alert") << u"confirmation"_qs;
    QTest::newRow("shortcut sheet") << u"shortcuts"_qs;
    QTest::newRow("participant details") << u"details"_qs;
    QTest::newRow("photo viewer") << u"viewer"_qs;
}

// While a sheet, a dialog or the viewer is open, the window's keys do nothing: ⌘1…⌘5 leave the
// page (and the sidebar's highlight) behind it as it is, ⌘R loads nothing, ⌘F, ⌘/, ⌘E and the
// sidebar's key act on nothing. Once it has closed they act again.
void TestShellMenus::shortcutsAreInertBehindAModalView() {
    QFETCH(QString, kind);
    QVERIFY(showActiveMentorShell());
    state().selectPage(2); // Review Logbook

    if (kind == u"review") {
        state().startReviewLogbook(state().logbooks().first());
    } else if (kind == u"confirmation") {
        state().startConfirmLogout();
    } else if (kind == u"shortcuts") {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Slash, Qt::ControlModifier);
    } else if (kind == u"details") {
        showParticipantDetails(shell, state().participants().first());
    } else {
        showNetworkPhoto(shell, server->url(QStringLiteral("/media/none.jpg")).toString());
    }
    ModalOverlay* overlay = nullptr;
    QTRY_VERIFY((overlay = ModalOverlay::topmost(shell)));
    QTRY_VERIFY(inside(overlay, QApplication::focusWidget()));
    const qsizetype loads = server->requestsTo(logbooksPath).size();
    const bool sidebar = state().sidebarOpen();

    for (const Qt::Key page : {Qt::Key_1, Qt::Key_2, Qt::Key_4, Qt::Key_5}) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), page, Qt::ControlModifier);
    }
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_E, Qt::ControlModifier);
    const QKeySequence toggle = sidebarToggleKeys();
    QTest::keyClick(static_cast<QWidget*>(nullptr), toggle[0].key(), toggle[0].keyboardModifiers());
    if (kind != u"shortcuts") {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Slash, Qt::ControlModifier);
    }
    QCoreApplication::processEvents();
    QCOMPARE(state().selectedIndex(), 2);
    QCOMPARE(shell->sidebar()->currentIndex(), 2);
    QCOMPARE(state().currentTitle(), QStringLiteral("Review Logbook"));
    QVERIFY(!state().refreshing());
    QCOMPARE(server->requestsTo(logbooksPath).size(), loads);
    QCOMPARE(state().sidebarOpen(), sidebar);
    QCOMPARE(ModalOverlay::topmost(shell), overlay);
    QVERIFY(!shell->window()->findChild<QFileDialog*>());
    QVERIFY(inside(overlay, QApplication::focusWidget()));

    // Closed, the keys are the window's again.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    if (kind == u"review") {
        QTRY_VERIFY(!shell->findChild<ReviewSheet*>());
    }
    QTRY_VERIFY(!ModalOverlay::topmost(shell));
    QTest::keyClick(shell->body(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(state().currentTitle(), QStringLiteral("Peserta"));
    QCOMPARE(shell->sidebar()->currentIndex(), 1);
    QCOMPARE(logouts, 0);
}

void TestShellMenus::keyNamesOfThePlatform_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("apple");
    QTest::addColumn<QString>("native");
    QTest::newRow("reload") << QKeySequence(Qt::CTRL | Qt::Key_R) << u"⌘R"_qs << u"Ctrl+R"_qs;
    QTest::newRow("save to bank") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K) << u"⌘⇧K"_qs
                                  << u"Ctrl+Shift+K"_qs;
    QTest::newRow("save and next")
        << QKeySequence(Qt::CTRL | Qt::Key_Return) << u"⌘↩"_qs << u"Ctrl+Return"_qs;
    QTest::newRow("sidebar") << QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S) << u"⌘⌃S"_qs
                             << u"Meta+Ctrl+S"_qs;
    QTest::newRow("previous") << QKeySequence(Qt::CTRL | Qt::Key_BracketLeft) << u"⌘["_qs
                              << u"Ctrl+["_qs;
    QTest::newRow("move up") << QKeySequence(Qt::CTRL | Qt::Key_Up) << u"⌘↑"_qs << u"Ctrl+Up"_qs;
    QTest::newRow("shortcut help")
        << QKeySequence(Qt::CTRL | Qt::Key_Slash) << u"⌘/"_qs << u"Ctrl+/"_qs;
    QTest::newRow("escape") << QKeySequence(Qt::Key_Escape) << u"Esc"_qs << u"Esc"_qs;
}

// On macOS the keys read as its menus write them, Command first; elsewhere as the platform
// names them, which is Qt's native text.
void TestShellMenus::keyNamesOfThePlatform() {
    QFETCH(QKeySequence, keys);
    QFETCH(QString, apple);
    QFETCH(QString, native);
    QCOMPARE(appleShortcutText(keys), apple);
#ifdef Q_OS_MACOS
    QCOMPARE(shortcutText(keys), apple);
#else
    QCOMPARE(shortcutText(keys), native);
    QCOMPARE(shortcutText(keys), keys.toString(QKeySequence::NativeText));
#endif
}

// The sidebar's key, the tooltips, the empty bank's hint and the about box say what this
// platform says.
void TestShellMenus::platformKeysAndAbout() {
    QVERIFY(showActiveMentorShell());

#ifdef Q_OS_MACOS
    QCOMPARE(shell->menus()->sidebarAction()->shortcut(),
             QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S));
    QCOMPARE(shell->toolbar()->searchField()->toolTip(), u"Cari (⌘F)"_qs);
#else
    // The desktop keeps Super (Qt's Meta) for itself: the sidebar answers F9.
    QCOMPARE(shell->menus()->sidebarAction()->shortcut(), QKeySequence(Qt::Key_F9));
    QCOMPARE(shell->toolbar()->searchField()->toolTip(), u"Cari (Ctrl+F)"_qs);
    QVERIFY(state().sidebarOpen());
    QTest::keyClick(shell->body(), Qt::Key_F9);
    QVERIFY(!state().sidebarOpen());
    QTest::keyClick(shell->body(), Qt::Key_F9);
    QVERIFY(state().sidebarOpen());
#endif

    startDetached(showAbout(shell), shell);
    ModalOverlay* about = ModalOverlay::topmost(shell);
    QVERIFY(about);
    auto* message = about->findChild<QLabel*>(QStringLiteral("alertMessage"));
    QVERIFY(message);
    QVERIFY(message->text().startsWith(u"Versi 1.0.6 (build 11)\n"_qs));
    QVERIFY(message->text().endsWith(
        u"\n\nMonitoring aktivitas peserta magang dan penilaian logbook pekerjaan."_qs));
#ifdef Q_OS_MACOS
    QVERIFY(message->text().contains(u"\nmacOS universal — Intel & Apple silicon\n"_qs));
#else
    QVERIFY(!message->text().contains(u"macOS"_qs));
    QVERIFY(message->text().contains(QSysInfo::prettyProductName()));
    QVERIFY(message->text().contains(QSysInfo::currentCpuArchitecture()));
#endif
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    QTRY_VERIFY(!ModalOverlay::topmost(shell));
}

// The sheet "Shortcut Keyboard" keeps its title and lists every key: those of every menu item
// (an item added to a menu later included), Esc, and those of the grading sheet and the bank,
// each with what it does.
void TestShellMenus::shortcutSheetListsEveryKey() {
    QVERIFY(showActiveMentorShell());

    // Another command arrives in a menu, as others add theirs.
    QMenu* file = shell->menus()->menus().at(1);
    QAction* added = file->addAction(QStringLiteral("Rekap semua peserta…"));
    added->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));

    const auto sheetRows = [this] {
        QList<std::pair<QString, QString>> rows;
        QTest::keyClick(shell->body(), Qt::Key_Slash, Qt::ControlModifier);
        ModalOverlay* sheet = ModalOverlay::topmost(shell);
        if (!sheet || sheet->title() != u"Shortcut Keyboard") {
            return rows;
        }
        // Each key cap, in order; it reads "<keys>: <description>" to assistive technology,
        // and the description stands beside it.
        for (const QLabel* label : sheet->panel()->findChildren<QLabel*>()) {
            const QString name = label->accessibleName();
            if (label->font().styleHint() == QFont::Monospace &&
                name.startsWith(label->text() + u": "_qs)) {
                rows.append({label->text(), name.mid(label->text().size() + 2)});
            }
        }
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
        return rows;
    };
    const QList<std::pair<QString, QString>> rows = sheetRows();
    QTRY_VERIFY(!ModalOverlay::topmost(shell));
    QVERIFY(rows.size() > 15);
    const auto described = [&rows](const QString& keys) {
        for (const auto& [cap, description] : rows) {
            if (cap == keys) {
                return description;
            }
        }
        return QStringLiteral("(not listed)");
    };

    // The six of the help table, with their descriptions.
    QCOMPARE(described(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_R))), u"Muat ulang data"_qs);
    QCOMPARE(described(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_F))), u"Fokus pencarian"_qs);
    QCOMPARE(described(shortcutRangeText(QKeySequence(Qt::CTRL | Qt::Key_1),
                                         QKeySequence(Qt::CTRL | Qt::Key_5))),
             u"Pindah halaman"_qs);
    QCOMPARE(described(shortcutText(sidebarToggleKeys())), u"Tampilkan/sembunyikan sidebar"_qs);
    QCOMPARE(described(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_Slash))),
             u"Tampilkan shortcut"_qs);
    QCOMPARE(described(u"Esc"_qs), u"Tutup sheet atau viewer"_qs);
    // Every item of every menu with a key is there, the new one by its label.
    for (QMenu* menu : shell->menus()->menus()) {
        for (QAction* action : menu->actions()) {
            if (action->shortcut().isEmpty() ||
                shell->menus()->navigationActions().contains(action)) {
                continue;
            }
            QVERIFY2(described(shortcutText(action->shortcut())) != u"(not listed)",
                     qPrintable(action->text()));
        }
    }
    QCOMPARE(described(shortcutText(added->shortcut())), u"Rekap semua peserta"_qs);
    // The grading sheet's keys and the bank's, from the tables they are bound from.
    for (const QList<ViewShortcut>& table : {reviewSheetShortcuts(), feedbackBankShortcuts()}) {
        for (const ViewShortcut& shortcut : table) {
            const QString keys = shortcutText(shortcut.keys.first());
            const bool listed = std::any_of(rows.cbegin(), rows.cend(), [&keys](const auto& row) {
                return row.first == keys || row.first.split(u" / "_qs).contains(keys);
            });
            QVERIFY2(listed, qPrintable(keys));
        }
    }
    QCOMPARE(described(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_K))), u"Bank komentar"_qs);
    QCOMPARE(described(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)) + u" / "_qs +
                       shortcutText(QKeySequence(Qt::CTRL | Qt::Key_BracketRight))),
             u"Logbook sebelumnya / berikutnya"_qs);
}

QTEST_MAIN(TestShellMenus)
#include "tst_shell_menus.moc"
