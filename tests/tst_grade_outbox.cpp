#include "services/api_service.h"
#include "services/grade_outbox.h"
#include "services/review_drafts.h"
#include "support/session_fixture.h"
#include "support/task_outcome.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const char* childArgument = "--queue-a-grade-and-die";
const QString gradePath = TestServer::apiPath(u"logbook/nilai/"_s);
const QString refreshPath = TestServer::apiPath(u"auth/refresh/"_s);

unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777u : 0u;
}

OutboxGrade queuedGrade(qint64 logbookId, const QString& grade = u"A"_s,
                        const QString& baseStatus = u"Menunggu Review"_s) {
    OutboxGrade item;
    item.logbookId = logbookId;
    item.grade = grade;
    item.fieldRating = 4;
    item.note = u"Catatan untuk logbook %1 • ★"_s.arg(logbookId);
    item.baseStatus = baseStatus;
    item.queuedAt = QDateTime::fromString(u"2024-05-02T08:00:00.000"_s, Qt::ISODateWithMs);
    return item;
}

// The logbook as the server lists it when nothing changed since `item` was queued.
WindowsLogbook unchanged(const OutboxGrade& item) {
    WindowsLogbook logbook;
    logbook.id = item.logbookId;
    logbook.status = item.baseStatus;
    logbook.grade = item.baseGrade;
    return logbook;
}

// The child process of the crash test: queues one grade and, as soon as the outbox says it
// is queued, dies without any chance to write on the way out.
int queueAndDie(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    GradeOutbox outbox(7, QString::fromLocal8Bit(argv[2]));
    awaitTask(outbox.enqueue(queuedGrade(21)));
    ::kill(::getpid(), SIGKILL);
    return 1;
}

} // namespace

class TestGradeOutbox : public QObject {
    Q_OBJECT
private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        server = std::make_unique<TestServer>();
        QVERIFY(server->start());
        sessionStore = std::make_unique<TemporarySessionStore>();
        sessions = sessionStore->makeService();
        AppUser user;
        user.id = 7;
        user.name = u"Sari"_s;
        user.role = UserRole::mentor;
        awaitTask(sessions->save(3600, u"segar-1"_s, u"akses-1"_s, user));
        HttpTimeouts timeouts;
        timeouts.connect = 2s;
        timeouts.receive = 2s;
        api = std::make_unique<ApiService>(*sessions, server->settings(), timeouts);
        outbox = std::make_unique<GradeOutbox>(7, outboxFolder());
        drafts = std::make_unique<ReviewDraftStore>(7, folder->filePath(u"drafts"_s));
        sentIds.clear();
        refusals.clear();
        // The grade request accepts every logbook except those scripted to be refused.
        server->on("POST", gradePath, [this](const RecordedRequest& request) {
            const qint64 id = request.json().value("logbook_id", qint64(0));
            sentIds << id;
            if (refusals.contains(id)) {
                return ScriptedReply::json(refusals.value(id),
                                           R"({"success":false,"message":"Nilai ditolak."})");
            }
            return ScriptedReply::json(200, R"({"success":true})");
        });
    }
    void cleanup() {
        drafts.reset();
        outbox.reset();
        api.reset();
        sessions.reset();
        sessionStore.reset();
        server.reset();
        folder.reset();
    }

    // Grades are kept in the order queued, on disk owner-only before enqueue completes; a
    // second grade for a queued logbook replaces the first in its place and clears its
    // failed mark; removeAll deletes the file.
    void keepsGradesInOrderOnDisk() {
        QSignalSpy changed(outbox.get(), &GradeOutbox::changed);
        awaitTask(outbox->enqueue(queuedGrade(11)));
        awaitTask(outbox->enqueue(queuedGrade(12)));
        awaitTask(outbox->enqueue(queuedGrade(13)));
        awaitTask(outbox->markFailed(12, u"Nilai ditolak."_s));
        QCOMPARE(outbox->pendingCount(), qsizetype(2));
        QCOMPARE(outbox->failedCount(), qsizetype(1));
        QCOMPARE(modeOf(outbox->file()), 0600u);
        QCOMPARE(modeOf(outboxFolder()), 0700u);
        QCOMPARE(changed.size(), 4);

        GradeOutbox reread(7, outboxFolder());
        awaitTask(reread.load());
        QCOMPARE(reread.items(), outbox->items());
        QVERIFY(reread.itemFor(12)->failed);
        QCOMPARE(reread.itemFor(12)->failureMessage, u"Nilai ditolak."_s);

        awaitTask(reread.enqueue(queuedGrade(12, u"B"_s)));
        QCOMPARE(logbookIds(reread), QList<qint64>({11, 12, 13}));
        QCOMPARE(reread.itemFor(12)->grade, u"B"_s);
        QVERIFY(!reread.itemFor(12)->failed);
        QCOMPARE(reread.pendingCount(), qsizetype(3));

        awaitTask(reread.removeAll());
        QCOMPARE(reread.count(), qsizetype(0));
        QVERIFY(!QFile::exists(reread.file()));
        GradeOutbox empty(7, outboxFolder());
        awaitTask(empty.load());
        QCOMPARE(empty.count(), qsizetype(0));
    }

    // A damaged file is set aside and the account starts with an empty outbox.
    void damagedFileIsSetAside() {
        QDir().mkpath(outboxFolder());
        QFile file(outbox->file());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"version":1,"grades":[{"logbook_id":"11"}]})");
        file.close();
        GradeOutbox reread(7, outboxFolder());
        awaitTask(reread.load());
        QCOMPARE(reread.count(), qsizetype(0));
        QVERIFY(QFile::exists(reread.file() + u".rusak"_s));
    }

    // A process killed the moment its grade is reported queued (SIGKILL: nothing runs on the
    // way out) leaves the grade on disk.
    void queuedGradeSurvivesAKilledProcess() {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(childArgument), outboxFolder()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        GradeOutbox reread(7, outboxFolder());
        awaitTask(reread.load());
        QCOMPARE(reread.items(), QList<OutboxGrade>({queuedGrade(21)}));
    }

    // The server back: every grade is sent once, in order, with the fields as queued, and
    // leaves the outbox; a second run sends nothing.
    void sendsEachGradeOnceInOrder() {
        const QList<OutboxGrade> queued = {queuedGrade(13), queuedGrade(11, u"B"_s),
                                           queuedGrade(12, u"C"_s)};
        QList<WindowsLogbook> fresh;
        for (const OutboxGrade& item : queued) {
            awaitTask(outbox->enqueue(item));
            fresh << unchanged(item);
        }
        const OutboxResult result = send(fresh);
        QCOMPARE(result.sent, 3);
        QCOMPARE(result.failed + result.turnedIntoDrafts, 0);
        QVERIFY(!result.stopped);
        QCOMPARE(sentIds, QList<qint64>({13, 11, 12}));
        const Json body = server->requestsTo(gradePath).at(1).json();
        QCOMPARE(body.dump(), Json({{"logbook_id", 11},
                                    {"nilai", "B"},
                                    {"rating_lapangan", 4},
                                    {"catatan", utf8Text(queuedGrade(11).note)}})
                                  .dump());
        QCOMPARE(outbox->count(), qsizetype(0));
        QVERIFY(!QFile::exists(outbox->file()));

        QCOMPARE(send(fresh).sent, 0);
        QCOMPARE(sentIds.size(), 3);
    }

    // A logbook whose status or grade changed on the server since (or that is gone from the
    // list) is not sent: its grade becomes a draft marked as coming from the outbox, on disk
    // in a form an older draft file also reads in.
    void changedLogbookBecomesADraft_data() {
        QTest::addColumn<QString>("freshStatus");
        QTest::addColumn<QString>("freshGrade");
        QTest::addColumn<bool>("listed");
        QTest::newRow("graded meanwhile") << u"Dinilai"_s << u"B"_s << true;
        QTest::newRow("grade changed") << u"Menunggu Review"_s << u"C"_s << true;
        QTest::newRow("no longer listed") << u"Menunggu Review"_s << QString() << false;
    }
    void changedLogbookBecomesADraft() {
        QFETCH(QString, freshStatus);
        QFETCH(QString, freshGrade);
        QFETCH(bool, listed);
        awaitTask(outbox->enqueue(queuedGrade(11)));
        const OutboxGrade changedItem = queuedGrade(12, u"A"_s);
        awaitTask(outbox->enqueue(changedItem));
        QList<WindowsLogbook> fresh = {unchanged(queuedGrade(11))};
        if (listed) {
            WindowsLogbook logbook = unchanged(changedItem);
            logbook.status = freshStatus;
            logbook.grade = freshGrade.isEmpty() ? std::nullopt : std::optional(freshGrade);
            fresh << logbook;
        }
        const OutboxResult result = send(fresh);
        QCOMPARE(result.sent, 1);
        QCOMPARE(result.turnedIntoDrafts, 1);
        QCOMPARE(sentIds, QList<qint64>({11}));
        QCOMPARE(outbox->count(), qsizetype(0));

        ReviewDraftStore reread(7, folder->filePath(u"drafts"_s));
        awaitTask(reread.load());
        const std::optional<ReviewDraft> draft = reread.draftFor(12);
        QVERIFY(draft);
        QVERIFY(draft->fromOutbox);
        QCOMPARE(draft->grade, changedItem.grade);
        QCOMPARE(draft->rating, changedItem.fieldRating);
        QCOMPARE(draft->note, changedItem.note);
        QCOMPARE(draft->baseStatus, changedItem.baseStatus);
        QCOMPARE(draft->startedAt, changedItem.queuedAt);
    }

    // A draft file written before the outbox existed reads as drafts not from the outbox.
    void olderDraftFilesStillRead() {
        const QString draftsFolder = folder->filePath(u"older"_s);
        QDir().mkpath(draftsFolder);
        QFile file(draftsFolder + u"/7.json"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"version":1,"drafts":[{"logbook_id":5,"grade":"A","rating":4,)"
                   R"("note":"x","status":"Menunggu Review","stored_grade":null,)"
                   R"("started_at":"2024-05-02T08:00:00.000"}]})");
        file.close();
        ReviewDraftStore older(7, draftsFolder);
        awaitTask(older.load());
        QVERIFY(older.draftFor(5));
        QVERIFY(!older.draftFor(5)->fromOutbox);
    }

    // A refused grade (4xx other than 401) stays, marked failed with the server's message, and
    // the run goes on; the next run leaves it for the mentor.
    void refusedGradeIsMarkedFailed() {
        refusals.insert(12, 422);
        for (qint64 id : {11, 12, 13}) {
            awaitTask(outbox->enqueue(queuedGrade(id)));
        }
        const QList<WindowsLogbook> fresh = {unchanged(queuedGrade(11)), unchanged(queuedGrade(12)),
                                             unchanged(queuedGrade(13))};
        const OutboxResult result = send(fresh);
        QCOMPARE(result.sent, 2);
        QCOMPARE(result.failed, 1);
        QCOMPARE(logbookIds(*outbox), QList<qint64>({12}));
        QVERIFY(outbox->itemFor(12)->failed);
        QCOMPARE(outbox->itemFor(12)->failureMessage, u"Nilai ditolak."_s);

        QCOMPARE(send(fresh).failed, 0);
        QCOMPARE(sentIds, QList<qint64>({11, 12, 13}));
    }

    // A server that cannot be reached stops the run and leaves every grade queued, unmarked;
    // back again, each is sent once.
    void unreachableServerLeavesGradesQueued_data() {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("stopped") << u"stopped"_s;
        QTest::newRow("503") << u"503"_s;
    }
    void unreachableServerLeavesGradesQueued() {
        QFETCH(QString, trouble);
        for (qint64 id : {11, 12}) {
            awaitTask(outbox->enqueue(queuedGrade(id)));
        }
        const QList<WindowsLogbook> fresh = {unchanged(queuedGrade(11)),
                                             unchanged(queuedGrade(12))};
        if (trouble == u"stopped") {
            server->becomeUnreachable();
        } else {
            refusals.insert(11, 503);
        }
        OutboxResult result = send(fresh);
        QVERIFY(result.stopped);
        QVERIFY(isServerUnreachable(result.stopFailure));
        QCOMPARE(result.sent + result.failed, 0);
        QCOMPARE(outbox->pendingCount(), qsizetype(2));

        QVERIFY(server->becomeReachable());
        refusals.clear();
        const qsizetype before = sentIds.size();
        result = send(fresh);
        QCOMPARE(result.sent, 2);
        QCOMPARE(sentIds.mid(before), QList<qint64>({11, 12}));
        QCOMPARE(outbox->count(), qsizetype(0));
    }

    // A 401 whose renewal the server refuses ends the session: the run stops, the grades stay
    // for the caller to handle.
    void refusedSessionStopsTheRun() {
        refusals.insert(11, 401);
        server->on("POST", refreshPath, ScriptedReply::json(401, "{}"));
        for (qint64 id : {11, 12}) {
            awaitTask(outbox->enqueue(queuedGrade(id)));
        }
        const OutboxResult result = send({unchanged(queuedGrade(11)), unchanged(queuedGrade(12))});
        QVERIFY(result.stopped);
        QCOMPARE(sentIds, QList<qint64>({11}));
        QCOMPARE(outbox->pendingCount(), qsizetype(2));
    }

private:
    QString outboxFolder() const { return folder->filePath(u"outbox"_s); }

    OutboxResult send(const QList<WindowsLogbook>& fresh) {
        return awaitTask(sendOutbox(*outbox, *api, u"akses-1"_s, fresh, *drafts));
    }

    static QList<qint64> logbookIds(const GradeOutbox& box) {
        QList<qint64> ids;
        for (const OutboxGrade& item : box.items()) {
            ids << item.logbookId;
        }
        return ids;
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<TemporarySessionStore> sessionStore;
    std::unique_ptr<SessionService> sessions;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<GradeOutbox> outbox;
    std::unique_ptr<ReviewDraftStore> drafts;
    QList<qint64> sentIds;
    QHash<qint64, int> refusals;
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], childArgument) == 0) {
        return queueAndDie(argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestGradeOutbox test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_grade_outbox.moc"
