/*
 * Tests a file-backed session store, both through SessionService and through its
 * MacosFileSessionStorage directly. init builds a fresh temporary root and a service whose storage
 * asks a coroutine for its folder; that folder does not exist yet, and the coroutine counts how
 * often it is asked. Tests save, update, load, clear or expire through the service, or read, write
 * and remove single keys through the storage. They then check the plain files on disk with the
 * local helpers: names, contents, permission bits and leftovers. cleanup destroys the service
 * before the temporary root, so every test starts from an empty disk and a zero counter.
 */
#include "services/errors.h"
#include "services/session_service.h"
#include "services/session_storage_factory_io.h"
#include "support/session_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The file names the store uses: each key is written as one file named exactly after it, directly
// inside the session folder.
const QString tokenKey = QStringLiteral("active_session_token");
const QString refreshKey = QStringLiteral("active_session_refresh_token");
const QString expiresKey = QStringLiteral("active_session_token_expires_at");
const QString userKey = QStringLiteral("active_session_user");
// Lets tests check that exactly these four files exist after a save, or that none of them is left
// after a clear.
const QStringList allKeys{tokenKey, refreshKey, expiresKey, userKey};

// The failure a task ends with, or none.
template <typename T> std::exception_ptr waitForFailure(QCoro::Task<T> task) {
    // awaitTask drives the task to its end; anything it throws is caught and returned, so callers
    // can assert on the failure's type instead of the test aborting.
    try {
        awaitTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    // An empty exception_ptr tests false, which is what the QVERIFY(!waitForFailure(...)) checks
    // below rely on.
    return {};
}

// Gives the permission bits of a path as an int comparable to octal literals such as 0600, or -1
// when stat fails, for example because the file is missing; -1 never equals a real mode.
int permissionBits(const QString& path) {
    struct stat status {};
    // stat follows symbolic links, so for a link this reports the target's mode.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return -1;
    }
    // Masking with 07777 drops the file-type bits of st_mode and keeps permission, setuid, setgid
    // and sticky bits: a regular file created with 0600 yields 0600, which is 384.
    return static_cast<int>(status.st_mode & 07777);
}

// A fully filled user with the mentor role; tests compare loaded users against a fresh call, so
// every field must come out the same each time.
AppUser mentor() {
    AppUser user;
    user.id = 7;
    user.name = QStringLiteral("Rina Mentor");
    user.email = QStringLiteral("rina@example.id");
    user.role = UserRole::mentor;
    user.mentorNip = QStringLiteral("198701");
    return user;
}

} // namespace

class TestSessionStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root;
    // Sits two levels below the temporary root and is not created by init, so tests can see
    // whether an operation creates the folder or leaves it absent.
    QString directory;
    // Reset in init and raised on every directory request; a zero after an operation proves that
    // operation never asked where the files live.
    int providerCalls = 0;
    std::unique_ptr<SessionService> service;

    // The path of a key's file, built exactly as the store is expected to build it.
    QString fileOf(const QString& key) const { return directory + u'/' + key; }
    // A missing or unreadable file reads as the literal "<missing>", so absence can be compared
    // like any content.
    QByteArray contentOf(const QString& key) const {
        QFile file(fileOf(key));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Writes raw bytes under a key while bypassing the store, creating the folder first; used to
    // plant malformed or unusual files. A failing QVERIFY here only returns from this helper, not
    // from the test.
    void put(const QString& key, const QByteArray& bytes) const {
        QDir().mkpath(directory);
        QFile file(fileOf(key));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    std::unique_ptr<MacosFileSessionStorage> makeStorage() {
        // Each request for the directory increments providerCalls and hands back the test's folder
        // path.
        return std::make_unique<MacosFileSessionStorage>([this]() -> QCoro::Task<QString> {
            ++providerCalls;
            // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
            co_return QString(directory);
        });
    }
    // Runs the service's load to its end; std::nullopt means the store holds no usable session.
    std::optional<AppSession> load() { return awaitTask(service->load()); }

private slots:
    // Runs before every test and every data row, so no file, counter or service carries over
    // between them.
    void init() {
        root = std::make_unique<QTemporaryDir>();
        // A temporary directory that could not be created would make every path below meaningless,
        // so the test stops here.
        QVERIFY(root->isValid());
        directory = root->path() + QStringLiteral("/support/session");
        providerCalls = 0;
        service = std::make_unique<SessionService>(makeStorage());
    }
    // The service goes first so its storage never outlives the folder it points into; destroying
    // the QTemporaryDir then deletes everything written.
    void cleanup() {
        service.reset();
        root.reset();
    }

    void saveWritesFourPrivateFilesAndAnnouncesAfterwards() {
        awaitTask(
            service->save(3600, QStringLiteral("refresh-1"), QStringLiteral("access-1"), mentor()));
        // Listening only now: the announcement comes after save returned.
        QSignalSpy updated(service.get(), &SessionService::onSessionUpdated);
        // Zero right after the spy is created shows the announcement was queued rather than
        // emitted inside save; QTRY_COMPARE then runs the event loop until it is delivered.
        QCOMPARE(updated.count(), 0);
        QTRY_COMPARE(updated.count(), 1);

        // Hidden files are listed too, so a leftover dot-file would also break the set comparison
        // below.
        const QStringList files = QDir(directory).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(QSet<QString>(files.cbegin(), files.cend()),
                 QSet<QString>(allKeys.cbegin(), allKeys.cend()));
        for (const QString& key : allKeys) {
            // Every session file is readable and writable by its owner only.
            QCOMPARE(permissionBits(fileOf(key)), 0600);
        }
        QCOMPARE(contentOf(tokenKey), QByteArray("access-1"));
        QCOMPARE(contentOf(refreshKey), QByteArray("refresh-1"));
        // The user file holds the compact JSON of the user, compared byte for byte.
        QCOMPARE(contentOf(userKey), compactJson(mentor().toJson()));

        const std::optional<AppSession> loaded = load();
        QVERIFY(loaded);
        // The announced session must equal what a fresh load returns, so the signal carries the
        // state exactly as stored.
        QCOMPARE(updated.at(0).at(0).value<AppSession>(), *loaded);
        QCOMPARE(loaded->user, mentor());
        QCOMPARE(loaded->accessToken, QStringLiteral("access-1"));
        QCOMPARE(loaded->refreshToken, QStringLiteral("refresh-1"));
        // Saved with 3600 seconds of lifetime, the access token is still fresh immediately after
        // the save.
        QVERIFY(loaded->hasFreshAccessToken());
    }

    void emptyTokensDeleteTheirFiles() {
        awaitTask(service->save(60, QStringLiteral("r"), QStringLiteral("a"), mentor()));
        QVERIFY(QFile::exists(fileOf(refreshKey)));
        // An empty refresh token deletes that key's file instead of writing an empty one.
        awaitTask(service->updateTokens(60, QString(), QStringLiteral("a2"), mentor()));
        QVERIFY(!QFile::exists(fileOf(refreshKey)));
        std::optional<AppSession> loaded = load();
        QVERIFY(loaded);
        QCOMPARE(loaded->accessToken, QStringLiteral("a2"));
        // With its file gone, the refresh token loads as an empty optional while the session
        // itself still loads.
        QVERIFY(!loaded->refreshToken);

        // The same rule holds for the access token through save.
        awaitTask(service->save(60, QStringLiteral("r"), QString(), mentor()));
        QVERIFY(!QFile::exists(fileOf(tokenKey)));
        loaded = load();
        QVERIFY(loaded);
        QVERIFY(!loaded->accessToken);
        // Without an access token the session can never report a fresh one.
        QVERIFY(!loaded->hasFreshAccessToken());
    }

    void expiryIsLocalTimeWithoutZone() {
        // The save is bracketed by two clock readings, so the stored expiry must fall between
        // before + 3600 s and after + 3600 s however long the save took.
        const QDateTime before = QDateTime::currentDateTime();
        awaitTask(service->save(3600, QStringLiteral("r"), QStringLiteral("a"), mentor()));
        const QDateTime after = QDateTime::currentDateTime();

        const QString text = QString::fromUtf8(contentOf(expiresKey));
        // Accepts a three- or six-digit fraction of a second and nothing after it, so any zone
        // suffix fails the match.
        static const QRegularExpression form(
            QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)"));
        QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
        // Only the first 23 characters, through the milliseconds, are parsed; a six-digit fraction
        // is cut to its millisecond part.
        const QDateTime stored =
            QDateTime::fromString(text.left(23), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
        // Text without a zone parses as local time, so the stored value must have been written in
        // local time.
        QCOMPARE(stored.timeSpec(), Qt::LocalTime);
        QVERIFY(stored >= before.addSecs(3600));
        QVERIFY(stored <= after.addSecs(3600));

        const std::optional<AppSession> loaded = load();
        QVERIFY(loaded && loaded->expiresAt);
        // Compared as milliseconds since the epoch, so the same instant matches whatever time spec
        // each side carries.
        QCOMPARE(loaded->expiresAt->toMSecsSinceEpoch(), stored.toMSecsSinceEpoch());
    }

    void storedExpiryForms_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("expiry"); // invalid: no expiry
        // A local-time instant; every row without a zone expects it.
        const QDateTime local(QDate(2031, 5, 6), QTime(7, 8, 9, 123));
        QTest::newRow("milliseconds") << QByteArray("2031-05-06T07:08:09.123") << local;
        // The digits beyond milliseconds are dropped on load: .123456 loads as the same instant as
        // .123.
        QTest::newRow("microseconds") << QByteArray("2031-05-06T07:08:09.123456") << local;
        // A trailing Z is read as UTC, which is a different instant from the local rows unless the
        // machine runs on UTC.
        QTest::newRow("with zone") << QByteArray("2031-05-06T07:08:09.123Z")
                                   << QDateTime(local.date(), local.time(), Qt::UTC);
        // Text that is not a date, and an empty file, give a session with no expiry rather than no
        // session.
        QTest::newRow("not a date") << QByteArray("besok") << QDateTime();
        QTest::newRow("empty") << QByteArray() << QDateTime();
    }
    void storedExpiryForms() {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, expiry);
        // A bare "{}" user file is enough for load to return a session, so only the expiry parsing
        // is under test.
        put(userKey, "{}");
        put(expiresKey, text);
        const std::optional<AppSession> loaded = load();
        QVERIFY(loaded);
        if (expiry.isValid()) {
            QVERIFY(loaded->expiresAt);
            QCOMPARE(loaded->expiresAt->toMSecsSinceEpoch(), expiry.toMSecsSinceEpoch());
        } else {
            QVERIFY(!loaded->expiresAt);
        }
    }

    // Each row is a user file that load must treat as corrupt: JSON of the wrong kind, text that
    // is not JSON, an id given as a string, and bytes that are not valid UTF-8, including a
    // multi-byte character cut off at the end.
    void brokenUserFileClearsTheStore_data() {
        QTest::addColumn<QByteArray>("user");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("not json") << QByteArray("bukan json");
        QTest::newRow("text id") << QByteArray(R"({"id": "12"})");
        QTest::newRow("not utf-8") << QByteArray("{\"name\": \"\xff\"}");
        QTest::newRow("character cut off at the end") << QByteArray("{}\xe2\x82");
        QTest::newRow("only a cut-off character") << QByteArray("\xc3");
    }
    // Starts from a complete saved session, so the test shows that one corrupt user file makes
    // load remove all four files, not only the bad one.
    void brokenUserFileClearsTheStore() {
        QFETCH(QByteArray, user);
        awaitTask(service->save(60, QStringLiteral("r"), QStringLiteral("a"), mentor()));
        put(userKey, user);
        QVERIFY(!load());
        for (const QString& key : allKeys) {
            QVERIFY2(!QFile::exists(fileOf(key)), qPrintable(key));
        }
    }

    // A token file that ends inside a multi-byte character counts as corrupt in the same way and
    // clears every key.
    void cutOffTokenFileClearsTheStore() {
        QCoro::waitFor(service->save(60, QStringLiteral("r"), QStringLiteral("a"), mentor()));
        put(tokenKey, "abc\xe2\x82");
        QVERIFY(!load());
        for (const QString& key : allKeys) {
            QVERIFY2(!QFile::exists(fileOf(key)), qPrintable(key));
        }
    }

    // A missing user file, and then an empty one, both give no session, but neither counts as
    // corrupt: the token file keeps its value and the empty user file stays in place.
    void missingOrEmptyUserLeavesTheOtherFiles() {
        put(tokenKey, "a");
        QVERIFY(!load());
        put(userKey, "");
        QVERIFY(!load());
        QCOMPARE(contentOf(tokenKey), QByteArray("a"));
        QVERIFY(QFile::exists(fileOf(userKey)));
    }

    // "{}" loads as a user with default values, id 0 and name "-"; each token comes from its own
    // file, and a missing file gives an empty optional.
    void emptyUserObjectGivesDefaultsWithStoredTokens() {
        put(userKey, "{}");
        put(tokenKey, "a");
        const std::optional<AppSession> loaded = load();
        QVERIFY(loaded);
        QCOMPARE(loaded->user.id, 0);
        QCOMPARE(loaded->user.name, QStringLiteral("-"));
        QCOMPARE(loaded->accessToken, QStringLiteral("a"));
        QVERIFY(!loaded->refreshToken);
        QVERIFY(!loaded->expiresAt);
    }

    void updateUserLeavesTokensUntouched() {
        awaitTask(service->save(3600, QStringLiteral("r"), QStringLiteral("a"), mentor()));
        QSignalSpy updated(service.get(), &SessionService::onSessionUpdated);
        QTRY_COMPARE(updated.count(), 1); // the save
        // The expiry's exact bytes, to show below that a user update leaves them unchanged.
        const QByteArray expiry = contentOf(expiresKey);

        const AppUser renamed = mentor().copyWith(QStringLiteral("Rina Baru"));
        awaitTask(service->updateUser(renamed));
        // The second announcement comes from updateUser and carries the renamed user.
        QTRY_COMPARE(updated.count(), 2);
        QCOMPARE(updated.at(1).at(0).value<AppSession>().user, renamed);
        // Only the user file is rewritten; the token, refresh token and expiry files keep the
        // bytes the save wrote.
        QCOMPARE(contentOf(userKey), compactJson(renamed.toJson()));
        QCOMPARE(contentOf(tokenKey), QByteArray("a"));
        QCOMPARE(contentOf(refreshKey), QByteArray("r"));
        QCOMPARE(contentOf(expiresKey), expiry);
    }

    void expireAnnouncesOnceAndClearNever() {
        // The spy exists before the save, so an expired signal from save, clear or expire would
        // all be counted.
        QSignalSpy expired(service.get(), &SessionService::onSessionExpired);
        awaitTask(service->save(60, QStringLiteral("r"), QStringLiteral("a"), mentor()));
        // clear removes every file and, as the final checks show, never announces an expiry.
        awaitTask(service->clear());
        for (const QString& key : allKeys) {
            QVERIFY(!QFile::exists(fileOf(key)));
        }
        QVERIFY(!load());

        awaitTask(service->save(60, QStringLiteral("r"), QStringLiteral("a"), mentor()));
        awaitTask(service->expire());
        // Still zero when expire returns: its announcement is queued, and by then the files are
        // already gone.
        QCOMPARE(expired.count(), 0);
        for (const QString& key : allKeys) {
            QVERIFY(!QFile::exists(fileOf(key)));
        }
        QTRY_COMPARE(expired.count(), 1);
        // Anything clear had announced would have been delivered before expire's event; a
        // zero-delay marker posted now runs after every announcement already queued.
        bool drained = false;
        // Using this as the context object ties the marker to the test object, and the zero delay
        // puts it behind events already posted.
        QTimer::singleShot(0, this, [&drained] { drained = true; });
        QTRY_VERIFY(drained);
        // Exactly one announcement in total: the expire, none from the earlier clear.
        QCOMPARE(expired.count(), 1);
    }

    void disposeSilencesTheStreams() {
        QSignalSpy updated(service.get(), &SessionService::onSessionUpdated);
        QSignalSpy expired(service.get(), &SessionService::onSessionExpired);
        awaitTask(service->save(60, QStringLiteral("r"), QStringLiteral("a"), mentor()));
        awaitTask(service->expire());
        service->dispose(); // before the queued announcements are delivered
        awaitTask(service->save(60, QStringLiteral("r"), QStringLiteral("a"), mentor()));
        bool drained = false;
        QTimer::singleShot(0, this, [&drained] { drained = true; });
        QTRY_VERIFY(drained);
        // Both spies stay at zero: announcements queued before dispose are dropped, and the save
        // after dispose announces nothing.
        QCOMPARE(updated.count(), 0);
        QCOMPARE(expired.count(), 0);
        QVERIFY(load()); // the store itself still works
    }

    void readingDoesNotCreateTheDirectory() {
        SessionStorage& storage = service->storage();
        // Reading a key that has no file gives an empty optional and does not create the folder.
        QCOMPARE(awaitTask(storage.read(tokenKey)), std::optional<QString>());
        // Removing a key that has no file succeeds without creating anything.
        awaitTask(storage.remove(tokenKey));
        QVERIFY(!QFileInfo::exists(directory));
        // A load over a store that was never written reads keys but still leaves the folder
        // uncreated.
        QVERIFY(!load());
        QVERIFY(!QFileInfo::exists(directory));

        // The first write creates the folder; the value holds non-ASCII characters to check that
        // UTF-8 survives the round trip.
        awaitTask(storage.write(tokenKey, QStringLiteral("nilai • ★")));
        QVERIFY(QFileInfo(directory).isDir());
        QCOMPARE(awaitTask(storage.read(tokenKey)), QStringLiteral("nilai • ★"));
        QCOMPARE(contentOf(tokenKey), QStringLiteral("nilai • ★").toUtf8()); // no line end
    }

    // Every valid key above is lower-case ASCII letters and underscores; each row breaks that
    // shape with capitals, emptiness, a dash, a relative path, a trailing line end or a non-ASCII
    // letter.
    void invalidKeysAreRefusedBeforeTheDisk_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("upper case") << QStringLiteral("Active");
        QTest::newRow("empty") << QString();
        QTest::newRow("dash") << QStringLiteral("a-b");
        QTest::newRow("path") << QStringLiteral("../token");
        QTest::newRow("trailing line end") << QStringLiteral("token\n");
        QTest::newRow("non-ascii") << QStringLiteral("tōken");
    }
    void invalidKeysAreRefusedBeforeTheDisk() {
        QFETCH(QString, key);
        SessionStorage& storage = service->storage();
        // All three operations are tried with the same key, and each failure is captured so it can
        // be checked below.
        const std::exception_ptr failures[] = {
            waitForFailure(storage.read(key)),
            waitForFailure(storage.write(key, QStringLiteral("x"))),
            waitForFailure(storage.remove(key)),
        };
        for (const std::exception_ptr& failure : failures) {
            QVERIFY(failure);
            // Rethrowing lets the catch check the exact type; an exception of any other type is
            // not caught here and escapes the test function.
            try {
                std::rethrow_exception(failure);
            } catch (const InvalidArgumentError& error) {
                QCOMPARE(error.name(), QStringLiteral("key"));
                QCOMPARE(error.invalidValue(), key);
                QCOMPARE(error.message(), QStringLiteral("Kunci sesi tidak valid."));
            }
        }
        // Zero directory requests shows the key is checked before the storage even asks where its
        // folder is.
        QCOMPARE(providerCalls, 0);
        QVERIFY(!QFileInfo::exists(directory));
    }

    // The first change of a key meets a slow directory look-up; the second must still land
    // after it, and the two must not meet in the temporary file.
    void changesOfOneKeyRunInOrder_data() {
        // Whether the second change of the key is a removal rather than a second write.
        QTest::addColumn<bool>("thenRemove");
        QTest::newRow("write, write") << false;
        QTest::newRow("write, remove") << true;
    }
    void changesOfOneKeyRunInOrder() {
        QFETCH(bool, thenRemove);
        MacosFileSessionStorage storage([this]() -> QCoro::Task<QString> {
            // Only the first request sleeps 50 ms; later ones return at once, so without per-key
            // ordering the second change would reach the disk before the first.
            if (++providerCalls == 1) {
                co_await QCoro::sleepFor(50ms);
            }
            co_return QString(directory);
        });
        // All three changes are started before any is awaited, and the second is awaited first, so
        // the order on disk comes from the store, not from the order of waiting.
        auto first = storage.write(userKey, QStringLiteral("pertama"));
        auto second =
            thenRemove ? storage.remove(userKey) : storage.write(userKey, QStringLiteral("kedua"));
        auto other = storage.write(tokenKey, QStringLiteral("lain")); // other keys do not wait
        QVERIFY(!waitForFailure(std::move(second)));
        QVERIFY(!waitForFailure(std::move(first)));
        QVERIFY(!waitForFailure(std::move(other)));
        // The later change wins: the second value for two writes, no file after a write then a
        // remove.
        QCOMPARE(contentOf(userKey), thenRemove ? QByteArray("<missing>") : QByteArray("kedua"));
        QCOMPARE(contentOf(tokenKey), QByteArray("lain"));
        // Neither change may leave a temporary file behind.
        QCOMPARE(QDir(directory).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void temporaryFileIsNewAndOwnerOnly() {
        // Under a permissive umask, with a world-readable file hard-linked under the temporary
        // name (left by a crash, or planted), the value must land only in an owner-only file.
        const mode_t oldMask = ::umask(0);
        // The temporary name is the key's file followed by this process's id and ".tmp"; the test
        // runs in the same process as the store, so it can predict the name.
        const QString temporary =
            fileOf(tokenKey) + u'.' + QString::number(::getpid()) + QStringLiteral(".tmp");
        const QString witness = root->path() + QStringLiteral("/witness");
        // Writing an unrelated key only creates the folder for the link below.
        put(QStringLiteral("unused"), "");
        QFile witnessFile(witness);
        QVERIFY(witnessFile.open(QIODevice::WriteOnly));
        witnessFile.close();
        QVERIFY(::chmod(QFile::encodeName(witness).constData(), 0666) == 0);
        // The planted temporary file is a hard link to the world-readable witness, so writing into
        // it would also fill the witness.
        QVERIFY(::link(QFile::encodeName(witness).constData(),
                       QFile::encodeName(temporary).constData()) == 0);

        awaitTask(service->storage().write(tokenKey, QStringLiteral("rahasia")));
        ::umask(oldMask);
        QCOMPARE(permissionBits(fileOf(tokenKey)), 0600);
        QCOMPARE(contentOf(tokenKey), QByteArray("rahasia"));
        // The witness stays empty, so the store did not reuse the existing file under the
        // temporary name.
        QCOMPARE(QFileInfo(witness).size(), 0); // the token never went into the linked file
        // The temporary name is gone afterwards, whether renamed over or removed.
        QVERIFY(!QFile::exists(temporary));
    }

    void failedWriteKeepsTheOldValue() {
        awaitTask(service->storage().write(tokenKey, QStringLiteral("lama")));
        // A directory where the temporary file belongs makes the write fail before the rename.
        const QString temporary =
            fileOf(tokenKey) + u'.' + QString::number(::getpid()) + QStringLiteral(".tmp");
        // A folder at the temporary file's path cannot be opened as a file, so the write fails
        // before anything replaces the old value.
        QVERIFY(QDir().mkpath(temporary));

        const std::exception_ptr failure = waitForFailure(
            service->save(60, QStringLiteral("r"), QStringLiteral("baru"), mentor()));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const FileSystemError& error) {
            // The reported path is the temporary file's, not the key's own file.
            QCOMPARE(error.path(), temporary);
        }
        // The failed write leaves the previous value in place.
        QCOMPARE(contentOf(tokenKey), QByteArray("lama"));
        QVERIFY(!QFile::exists(fileOf(userKey))); // save stopped at the failing step
    }

    void plantedLinkIsNotFollowed() {
        const QString outside = root->path() + QStringLiteral("/outside");
        const QString temporary =
            fileOf(tokenKey) + u'.' + QString::number(::getpid()) + QStringLiteral(".tmp");
        put(QStringLiteral("unused"), "");
        // A symbolic link under the temporary name pointing at a path that does not exist yet.
        QVERIFY(QFile::link(outside, temporary));
        awaitTask(service->storage().write(tokenKey, QStringLiteral("rahasia")));
        // The target was never created, so the store did not write through the link.
        QVERIFY(!QFileInfo::exists(outside));
        // Whatever is at the temporary name afterwards is no longer the planted link.
        QVERIFY(!QFileInfo(temporary).isSymLink());
        QCOMPARE(contentOf(tokenKey), QByteArray("rahasia"));
    }

    // What lies under a key's name but is not a plain session file of this user reads as no
    // value, with a log line naming it, and is left where it is: a link (to a file that would
    // read as a session), a FIFO (read without waiting for a writer), a folder, a file over
    // 64 KiB, a file of another user.
    void unusualFilesReadAsNoValue_data() {
        // Which unusual thing is placed under the user key's name.
        QTest::addColumn<QString>("kind");
        // The reason text the warning must contain for that kind.
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("link") << u"link"_s << QByteArray("tautan simbolik");
        QTest::newRow("fifo") << u"fifo"_s << QByteArray("bukan file biasa");
        QTest::newRow("folder") << u"folder"_s << QByteArray("bukan file biasa");
        QTest::newRow("over 64 KiB") << u"large"_s << QByteArray("lebih besar dari 64 KiB");
        QTest::newRow("another user's") << u"foreign"_s << QByteArray("milik pengguna lain");
    }
    void unusualFilesReadAsNoValue() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, reason);
        // A valid user, so only the file's kind can make it read as absent.
        const QByteArray user = R"({"id":7,"name":"Rina Mentor","role":"mentor"})";
        // A token file is present to show below that nothing is cleared.
        put(tokenKey, "akses");
        const QByteArray path = QFile::encodeName(fileOf(userKey));
        if (kind == u"link") {
            const QString outside = root->path() + QStringLiteral("/outside");
            QFile file(outside);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(user);
            file.close();
            QVERIFY(QFile::link(outside, fileOf(userKey)));
        } else if (kind == u"fifo") {
            // A FIFO with no writer; the read must not block waiting for one.
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(fileOf(userKey)));
        } else if (kind == u"large") {
            // The padding makes the file one byte over the limit: 45 bytes of JSON plus 65536 − 45
            // + 1 spaces is 65537 bytes.
            put(userKey, user + QByteArray(64 * 1024 - user.size() + 1, ' '));
        } else {
            // Changing a file's owner needs root, so the row is skipped for other users.
            if (::geteuid() != 0) {
                QSKIP("only root can give a file to another user");
            }
            put(userKey, user);
            QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
        }
        // Both the path and the reason are escaped, so characters in the temporary path are not
        // read as regular-expression syntax.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(
                                               u"file "_s + fileOf(userKey) + u" diabaikan: "_s +
                                               QString::fromUtf8(reason))));
        // The storage reads the key as no value and logs the expected warning.
        QCOMPARE(awaitTask(service->storage().read(userKey)), std::nullopt);
        // load reads the key again and logs again; any message containing the marker word is
        // accepted this time.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"diabaikan"_s));
        QCOMPARE(load(), std::nullopt);
        // Left alone: the store is not cleared over it.
        struct stat status {};
        // lstat does not follow a link, so this shows the entry itself, link or not, is still
        // there.
        QCOMPARE(::lstat(path.constData(), &status), 0);
        // The token file is untouched, so load did not clear the store over the unusual file.
        QCOMPARE(contentOf(tokenKey), QByteArray("akses"));
    }

    // A file of exactly 64 KiB is still a session file.
    void sixtyFourKibibytesAreRead() {
        // Exactly 65536 bytes, one less than the over-limit row above, still reads in full.
        const QByteArray value(64 * 1024, 'a');
        put(tokenKey, value);
        QCOMPARE(awaitTask(service->storage().read(tokenKey)),
                 std::optional<QString>(QString::fromLatin1(value)));
    }

    // The session folder is created owner-only, and one found open to others is closed.
    void sessionFolderIsOwnerOnly_data() {
        // The permission bits of a folder that already exists before the save.
        QTest::addColumn<int>("existing"); // -1: none yet
        QTest::newRow("new, permissive umask") << -1;
        QTest::newRow("found with 0755") << 0755;
        QTest::newRow("found with 0777") << 0777;
    }
    void sessionFolderIsOwnerOnly() {
        QFETCH(int, existing);
        // umask 0 so that a folder created with the default mode would come out open to others.
        const mode_t oldMask = ::umask(0);
        if (existing >= 0) {
            // A pre-existing folder is given the row's loose mode before the store touches it.
            QVERIFY(QDir().mkpath(directory));
            QCOMPARE(::chmod(QFile::encodeName(directory).constData(), mode_t(existing)), 0);
        }
        awaitTask(service->save(60, QStringLiteral("r"), QStringLiteral("a"), mentor()));
        ::umask(oldMask);
        // The save leaves the folder owner-only, whether it created it or found it open.
        QCOMPARE(permissionBits(directory), 0700);
        for (const QString& key : allKeys) {
            QCOMPARE(permissionBits(fileOf(key)), 0600);
        }
    }

    void defaultDirectoryIsBelowTheSupportFolder() {
        // The old value is kept so the environment is restored right after the call.
        const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
        // Points the platform data location at the temporary root, so the computed path is
        // predictable.
        qputenv("XDG_DATA_HOME", QFile::encodeName(root->path() + QStringLiteral("/data")));
        const QString session = awaitTask(MacosFileSessionStorage::defaultSessionDirectory());
        qputenv("XDG_DATA_HOME", oldHome);
        const QString support = root->path() + QStringLiteral("/data/id.kestrel.desktop");
        QCOMPARE(session, support + QStringLiteral("/session"));
        // Computing the default creates the application's support folder, but not the session
        // folder under it.
        QVERIFY(QFileInfo(support).isDir());
        QVERIFY(!QFileInfo::exists(session));
    }
};

// A core application without widgets is enough, since only files, signals and timers are involved.
QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_session_store.moc"
