#include "macos/shell/logbook_attention.h"
#include "macos/shell/shell_menus.h"
#include "macos/shell/shell_sidebar.h"
#include "platform/desktop_notifier.h"
#include "services/private_files.h"
#include "services/seen_logbooks.h"
#include "support/shell_fixture.h"
#include "support/task_outcome.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

WindowsLogbook entry(qint64 id, const QString& status = u"Menunggu Review"_s) {
    WindowsLogbook logbook;
    logbook.id = id;
    logbook.participant = u"Budi Santoso"_s;
    logbook.title = u"Logbook %1"_s.arg(id);
    logbook.status = status;
    return logbook;
}

// A session bus of the test's own: a dbus-daemon child that goes with the test.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start(u"dbus-daemon"_s,
                      {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        if (daemon_.waitForStarted(10000) && daemon_.waitForReadyRead(10000)) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
    }
    ~PrivateBus() {
        for (const QString& name : names_) {
            QDBusConnection::disconnectFromBus(name);
        }
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
    bool running() const { return !address_.isEmpty(); }
    // A new connection to the bus, as another program would have.
    QDBusConnection connect() {
        const QString name = u"kestrel-test-%1"_s.arg(names_.size());
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// Shows `other` and makes it the active window, as when the user works in another program.
void activateOther(QWidget& other) {
    other.resize(200, 100);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
}

} // namespace

// A stand-in for the desktop's notification service on the private bus: it answers Notify as
// a real one does and can send the signal of a click.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit NotificationService(QDBusConnection bus) : bus_(std::move(bus)) {
        bus_.registerObject(u"/org/freedesktop/Notifications"_s, this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        bus_.registerService(u"org.freedesktop.Notifications"_s);
    }

    QList<Shown> shown;
    // What the service says it can do, and how often it was asked.
    QStringList capabilities{u"body"_s, u"actions"_s};
    int capabilityQuestions = 0;

    void click(uint id) { emit ActionInvoked(id, u"default"_s); }

public slots:
    QStringList GetCapabilities() {
        ++capabilityQuestions;
        return capabilities;
    }

    uint Notify(const QString& appName, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        shown.append({appName, icon, summary, body, actions, hints});
        return static_cast<uint>(shown.size());
    }

signals:
    void ActionInvoked(uint id, const QString& action);

private:
    QDBusConnection bus_;
};

// Listens to the launcher-entry signal that docks read.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    explicit LauncherListener(QDBusConnection bus) {
        bus.connect(QString(), QString(), u"com.canonical.Unity.LauncherEntry"_s, u"Update"_s, this,
                    SLOT(update(QString, QVariantMap)));
    }
    QList<std::pair<QString, QVariantMap>> updates;

public slots:
    void update(const QString& application, const QVariantMap& properties) {
        updates.append({application, properties});
    }
};

// What needs a mentor now: new logbooks remembered per account across restarts, the
// notification texts, the desktop's notification service and launcher count on a private
// session bus, and the shell's pill, notification and activation.
class TestAttention : public QObject, ShellFixture {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        setUp();
        QDir(privateDataPath(u"attention"_s)).removeRecursively();
        MacosShell::setNewLogbookNotificationsEnabled(true);
    }
    void cleanup() { tearDown(); }

    void newLogbooksOncePerAccount();
    void announcementTexts_data();
    void announcementTexts();
    void notificationBodyFollowsTheServicesMarkup_data();
    void notificationBodyFollowsTheServicesMarkup();
    void damagedRecordStartsAnew_data();
    void damagedRecordStartsAnew();
    void notificationsOnThePrivateBus();
    void noNotificationService();
    void shellPillNotificationAndActivation();
    void activeWindowAndSettingKeepQuiet();
};

void TestAttention::newLogbooksOncePerAccount() {
    QTemporaryDir folder;
    const SeenLogbookStore store(folder.path());
    auto attention = std::make_unique<LogbookAttention>(7, store);

    // The first load of the account here records silently.
    QCOMPARE(awaitTask(attention->loaded({entry(1), entry(2)}, true)), std::nullopt);
    QCOMPARE(awaitTask(attention->loaded({entry(1), entry(2)}, true)), std::nullopt);
    // A new one waiting for a grade is announced once; a graded new one is not.
    const auto first = awaitTask(attention->loaded({entry(1), entry(2), entry(3)}, true));
    QVERIFY(first);
    QCOMPARE(first->body, u"Budi Santoso — Logbook 3"_s);
    QCOMPARE(awaitTask(attention->loaded({entry(1), entry(2), entry(3)}, true)), std::nullopt);
    QCOMPARE(awaitTask(attention->loaded({entry(1), entry(3), entry(4, u"DINILAI"_s)}, true)),
             std::nullopt);
    // Not announced while it may not be (window active, setting off): still not news later.
    QCOMPARE(awaitTask(attention->loaded({entry(1), entry(5)}, false)), std::nullopt);
    QCOMPARE(awaitTask(attention->loaded({entry(1), entry(5)}, true)), std::nullopt);

    // After a restart nothing is repeated; what came meanwhile is announced at the first load.
    QTRY_VERIFY(QFile::exists(store.fileFor(7)));
    attention = std::make_unique<LogbookAttention>(7, store);
    const auto restarted =
        awaitTask(attention->loaded({entry(1), entry(5), entry(6), entry(7)}, true));
    QVERIFY(restarted);
    QCOMPARE(restarted->body, u"2 logbook baru menunggu review"_s);
    // Owner-only, beside nothing of another account: another account starts silently.
    QCOMPARE(QFile::permissions(store.fileFor(7)) &
                 ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFileDevice::Permissions());
    LogbookAttention other(8, store);
    QCOMPARE(awaitTask(other.loaded({entry(1), entry(99)}, true)), std::nullopt);
    QTRY_VERIFY(awaitTask(store.load(8)).has_value());
}

void TestAttention::announcementTexts_data() {
    QTest::addColumn<QString>("participant");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain") << u"Ñoño Setiawan"_s << u"Instalasi jaringan"_s
                           << u"Ñoño Setiawan — Instalasi jaringan"_s;
    // Markup is text here; escaping it is the notifier's business (it depends on the service).
    QTest::newRow("markup and ampersand") << u"Budi"_s << u"R&D <a href=\"https://x\">klik</a>"_s
                                          << u"Budi — R&D <a href=\"https://x\">klik</a>"_s;
    // Control characters become blanks and runs of blanks one; bidirectional overrides go.
    QTest::newRow("control characters") << u"Budi\nSantoso\t\u0007"_s << u"Laporan\r\nharian"_s
                                        << u"Budi Santoso — Laporan harian"_s;
    QTest::newRow("direction overrides")
        << u"\u202EBudi\u202C"_s << u"Instalasi \u2066jaringan\u2069 \u202Dfdp.exe"_s
        << u"Budi — Instalasi jaringan fdp.exe"_s;
    // Each part at most 100 characters, cut with an ellipsis.
    QTest::newRow("long parts") << QString(150, u'a') << u"Judul "_s + QString(200, u'b')
                                << QString(99, u'a') + u"… — Judul "_s + QString(93, u'b') + u"…"_s;
    // Never between the halves of a character beyond the basic plane.
    QTest::newRow("long with emoji")
        << QString(98, u'a') + u"😀😀😀"_s << u"x"_s << QString(98, u'a') + u"…"_s + u" — x"_s;
}

// The body of one new logbook: "<participant> — <title>", the server's texts made fit for a
// notification that another program shows.
void TestAttention::announcementTexts() {
    QFETCH(QString, participant);
    QFETCH(QString, title);
    QFETCH(QString, body);
    WindowsLogbook one = entry(1);
    one.participant = participant;
    one.title = title;
    const LogbookAttention::Announcement announcement = LogbookAttention::announcementFor({one});
    QCOMPARE(announcement.title, u"Logbook baru"_s);
    QCOMPARE(announcement.body, body);
    QCOMPARE(LogbookAttention::announcementFor({one, entry(2), entry(3)}).body,
             u"3 logbook baru menunggu review"_s);
}

void TestAttention::notificationBodyFollowsTheServicesMarkup_data() {
    QTest::addColumn<bool>("markup");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain body") << false << u"Budi — R&D <a href=\"https://x\">klik</a>"_s;
    QTest::newRow("markup body") << true
                                 << u"Budi — R&amp;D &lt;a href=\"https://x\"&gt;klik&lt;/a&gt;"_s;
}

// A service that renders markup in the body gets it escaped, so that "R&D" reads as it is and
// a link in a logbook's title stays text; a service without markup gets it as it is. The
// service is asked what it can do once, before the first notification.
void TestAttention::notificationBodyFollowsTheServicesMarkup() {
    QFETCH(bool, markup);
    QFETCH(QString, body);
    PrivateBus bus;
    QVERIFY(bus.running());
    NotificationService service(bus.connect());
    if (markup) {
        service.capabilities.append(u"body-markup"_s);
    }
    DesktopNotifier notifier(bus.connect());
    const QString sent = u"Budi — R&D <a href=\"https://x\">klik</a>"_s;
    notifier.notify(u"Logbook baru"_s, sent);
    notifier.notify(u"Logbook baru"_s, sent);
    QTRY_COMPARE(service.shown.size(), 2);
    notifier.notify(u"Logbook baru"_s, sent);
    QTRY_COMPARE(service.shown.size(), 3);
    for (const NotificationService::Shown& shown : std::as_const(service.shown)) {
        QCOMPARE(shown.summary, u"Logbook baru"_s);
        QCOMPARE(shown.body, body);
    }
    QCOMPARE(service.capabilityQuestions, 1);
}

void TestAttention::damagedRecordStartsAnew_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("setAside");
    QTest::newRow("not JSON") << QByteArray("{\"ids\": [1, 2") << true;
    QTest::newRow("wrong shape") << QByteArray("{\"ids\": [\"a\"]}") << true;
    // Never read into memory; the next record replaces it.
    QTest::newRow("oversized") << QByteArray(SeenLogbookStore::maximumBytes + 10, ' ') << false;
}

void TestAttention::damagedRecordStartsAnew() {
    QFETCH(QByteArray, content);
    QFETCH(bool, setAside);
    QTemporaryDir folder;
    const SeenLogbookStore store(folder.path());
    {
        QFile file(store.fileFor(7));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    LogbookAttention attention(7, store);
    // Read as an account's first load here: silent, and recorded anew.
    QCOMPARE(awaitTask(attention.loaded({entry(1), entry(2)}, true)), std::nullopt);
    QVERIFY(awaitTask(attention.loaded({entry(1), entry(2), entry(3)}, true)));
    QTRY_VERIFY(awaitTask(store.load(7)).has_value());
    QCOMPARE(awaitTask(store.load(7))->size(), 3);
    QCOMPARE(QFile::exists(store.fileFor(7) + u".rusak"_s), setAside);
}

void TestAttention::notificationsOnThePrivateBus() {
    PrivateBus bus;
    QVERIFY2(bus.running(), "dbus-daemon did not start");
    NotificationService service(bus.connect());
    LauncherListener launcher(bus.connect());
    DesktopNotifier notifier(bus.connect());
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);

    notifier.notify(u"Logbook baru"_s, u"Budi Santoso — Instalasi jaringan"_s);
    QTRY_COMPARE(service.shown.size(), 1);
    const NotificationService::Shown& shown = service.shown.first();
    QCOMPARE(shown.appName, u"Kestrel"_s);
    QCOMPARE(shown.icon, u"id.kestrel.desktop"_s);
    QCOMPARE(shown.summary, u"Logbook baru"_s);
    QCOMPARE(shown.body, u"Budi Santoso — Instalasi jaringan"_s);
    QVERIFY(shown.actions.contains(u"default"_s));
    QCOMPARE(shown.hints.value(u"desktop-entry"_s).toString(), u"id.kestrel.desktop"_s);

    // A click on another program's notification is not ours; a click on ours is.
    service.click(42);
    service.click(1);
    QTRY_COMPARE(activated.size(), 1);

    notifier.setBadgeCount(5);
    notifier.setBadgeCount(5);
    notifier.setBadgeCount(0);
    QTRY_COMPARE(launcher.updates.size(), 2);
    QCOMPARE(launcher.updates.at(0).first, u"application://id.kestrel.desktop.desktop"_s);
    QCOMPARE(launcher.updates.at(0).second.value(u"count"_s).toLongLong(), 5);
    QCOMPARE(launcher.updates.at(0).second.value(u"count-visible"_s).toBool(), true);
    QCOMPARE(launcher.updates.at(1).second.value(u"count-visible"_s).toBool(), false);
}

void TestAttention::noNotificationService() {
    PrivateBus bus;
    QVERIFY(bus.running());
    DesktopNotifier notifier(bus.connect());
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(u"^Desktop notifications are not available"_s));
    notifier.notify(u"Logbook baru"_s, u"x"_s);
    notifier.notify(u"Logbook baru"_s, u"y"_s);
    // Both calls are answered (with an error) before a call that follows them.
    QDBusMessage ping =
        QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                       u"org.freedesktop.DBus"_s, u"GetId"_s);
    QVERIFY(bus.connect().call(ping).type() == QDBusMessage::ReplyMessage);
    QTest::qWait(100);
    QCOMPARE(activated.size(), 0);
}

void TestAttention::shellPillNotificationAndActivation() {
    PrivateBus bus;
    QVERIFY(bus.running());
    NotificationService service(bus.connect());
    QVERIFY(showLoadedMentorShell());
    shell->setNotifier(new DesktopNotifier(bus.connect()));
    // Another program's window is the active one.
    QWidget other;
    activateOther(other);

    SidebarItem* logbooks = shell->sidebar()->items().at(2);
    QCOMPARE(logbooks->title(), u"Review Logbook"_s);
    // One of the two fixed logbooks waits for a grade.
    QCOMPARE(logbooks->badge(), 1);
    QCOMPARE(logbooks->accessibleName(), u"Review Logbook, 1 belum dinilai"_s);

    // The next load brings three new ones (one more fixed, two waiting): one notification.
    server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody(5)));
    awaitTask(state().refresh(true));
    QTRY_COMPARE(service.shown.size(), 1);
    QCOMPARE(service.shown.first().body, u"3 logbook baru menunggu review"_s);
    QCOMPARE(logbooks->badge(), 4);
    QCOMPARE(logbooks->accessibleName(), u"Review Logbook, 4 belum dinilai"_s);
    awaitTask(state().refresh(true));
    QTest::qWait(200);
    QCOMPARE(service.shown.size(), 1);

    // Activating it shows "Review Logbook" with the logbooks waiting for a grade.
    QCOMPARE(state().selectedIndex(), 0);
    service.click(1);
    QTRY_COMPARE(state().selectedIndex(), 2);
    QCOMPARE(state().logbookFilter(), LogbookFilter::pending);

    // All graded: the pill goes.
    Json graded = Json::array({logbook(11, "Membuat API presensi", "Budi Santoso", "dinilai")});
    server->on("GET", logbooksPath,
               ScriptedReply::json(200, replyBody(Json{{"logbooks", graded}})));
    awaitTask(state().refresh(true));
    QCOMPARE(logbooks->badge(), 0);
    QCOMPARE(logbooks->accessibleName(), u"Review Logbook"_s);
}

void TestAttention::activeWindowAndSettingKeepQuiet() {
    PrivateBus bus;
    QVERIFY(bus.running());
    NotificationService service(bus.connect());
    QVERIFY(showLoadedMentorShell());
    shell->setNotifier(new DesktopNotifier(bus.connect()));

    QAction* setting = shell->menus()->notificationsAction();
    QVERIFY(setting);
    QVERIFY(setting->isChecked());

    // The window is active: the pill tells, no notification.
    activate();
    server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody(3)));
    awaitTask(state().refresh(true));
    QCOMPARE(shell->sidebar()->items().at(2)->badge(), 2);

    // Turned off in the menu: none while in the background either, and it is remembered.
    setting->trigger();
    QVERIFY(!MacosShell::newLogbookNotificationsEnabled());
    QWidget other;
    activateOther(other);
    server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody(4)));
    awaitTask(state().refresh(true));
    QCOMPARE(shell->sidebar()->items().at(2)->badge(), 3);
    // A round trip on the bus after the loads: any Notify would have arrived by now.
    QDBusMessage ping =
        QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                       u"org.freedesktop.DBus"_s, u"GetId"_s);
    QVERIFY(bus.connect().call(ping).type() == QDBusMessage::ReplyMessage);
    QTest::qWait(200);
    QCOMPARE(service.shown.size(), 0);
}

QTEST_MAIN(TestAttention)
#include "tst_attention.moc"
