#include "macos/components/components.h"
#include "macos/overlays/dialogs.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/photo_viewer.h"
#include "macos/sheets/detail_sheets.h"
#include "macos/shell/shell_content.h"
#include "macos/shell/shell_menus.h"
#include "macos/shell/shell_sidebar.h"
#include "macos/shell/shell_toolbar.h"
#include "services/detached_task.h"
#include "support/shell_fixture.h"
#include "support/widget_lookup.h"

#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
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

private:
    // A mentor's shell with its data, the window active, and the keyboard in the search
    // field of "Peserta".
    SearchField* showMentorWithSearchFocused();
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
    QCOMPARE(itemsOf(3), (QStringList{QStringLiteral("Cari Ctrl+F"),
                                      QStringLiteral("Tampilkan / Sembunyikan Sidebar Meta+Ctrl+S"),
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

QTEST_MAIN(TestShellMenus)
#include "tst_shell_menus.moc"
