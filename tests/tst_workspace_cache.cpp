/*
 * Checks the on-disk workspace cache that keeps one account's records per file. store queues
 * records, which are written at once the first time and then at most once per interval; the
 * cache's timer, flush or its destructor writes what waits, and settled gives a task to await
 * until writing is done. load returns waiting records first, otherwise the file, and rejects files
 * that are aged, damaged, oversized or owned by another account. remove and removeAllExcept delete
 * account files. Disk state is proven through a fresh WorkspaceCache, which holds nothing in
 * memory.
 */
#include "services/workspace_cache.h"
#include "support/task_outcome.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Reads the permission bits of a path; the mask drops the file-type bits. A failed stat gives 0,
// so a missing path never equals 0600 or 0700.
unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777u : 0u;
}

// Id 7 by default, matching the fileFor(7) and load(7) calls in the tests.
AppUser mentor(qint64 id = 7) {
    AppUser user;
    user.id = id;
    user.name = u"Sari Wulandari"_s;
    user.email = u"sari@kestrel.test"_s;
    user.role = UserRole::mentor;
    user.mentorNip = u"1987"_s;
    return user;
}

// A workspace with every kind of field set, absent and odd: what it reads back as must be
// exactly what was stored.
WorkspaceRecords fullWorkspace(qint64 userId = 7) {
    WorkspaceRecords records;
    records.user = mentor(userId);
    // Ninety seconds in the past is well inside the 14-day age limit, so load keeps the file. The
    // millisecond value must also survive the round trip exactly.
    records.loadedAt = QDateTime::currentDateTimeUtc().addSecs(-90);

    WindowsLogbook graded;
    graded.id = 11;
    graded.participant = u"Budi • Santoso"_s;
    graded.title = u"Analisis stok ★"_s;
    graded.summary = u"Baris satu\nbaris dua"_s;
    // The second file has no type and no size, checking that absent optionals read back as absent
    // rather than as defaults.
    graded.evidenceFiles = {
        WindowsEvidenceFile{u"foto.jpg"_s, u"https://x.test/a.jpg"_s, u"image/jpeg"_s, 2048},
        WindowsEvidenceFile{u"Bukti pekerjaan"_s, u"https://x.test/b"_s, std::nullopt,
                            std::nullopt}};
    graded.status = u"Dinilai"_s;
    graded.date = u"2024-05-02"_s;
    graded.grade = u"A"_s;
    graded.fieldRating = 5;
    graded.note = u"Rapi"_s;
    graded.participantComment = u"Terima kasih"_s;
    graded.participantCommentedAt = u"2024-05-03 10:00"_s;
    WindowsLogbook waiting;
    waiting.id = 12;
    waiting.status = u"Menunggu Review"_s;
    WindowsLogbook unknown; // every default
    records.logbooks = {graded, waiting, unknown};

    WindowsParticipant present;
    present.id = 3;
    present.name = u"Dewi"_s;
    present.profilePhoto = u"https://x.test/d.png"_s;
    present.phone = u"0812"_s;
    present.school = u"SMK 1"_s;
    present.major = u"RPL"_s;
    present.attendancePercent = 87;
    present.grade = u"B"_s;
    present.performanceRating = 4.5;
    present.attendanceDate = u"2024-05-02"_s;
    present.checkInTime = u"07:58"_s;
    present.checkInStatus = u"hadir"_s;
    records.participants = {present, WindowsParticipant{}};

    // The second day mixes a zero with a nullopt, so zero and absent must stay distinct after
    // reading back.
    records.attendanceTrend = {WindowsAttendanceTrend{u"2024-05-01"_s, 478, 1020, 12, 11},
                               WindowsAttendanceTrend{u"2024-05-02"_s, 0, std::nullopt, 3, 0}};
    InternshipMentor other;
    other.id = 5;
    other.name = u"Rina"_s;
    other.division = u"Produksi"_s;
    other.position = u"Kepala"_s;
    other.certifications = {MentorCertification{1, u"K3"_s, u"Kemnaker"_s}};
    records.mentors = {other, InternshipMentor{}};
    // The keys are out of alphabetical order, and the data includes a 4.0 and a mixed array. The
    // round trip compares dump() text, so key order and number form must both survive.
    records.summary = parseJson(R"({"z_total":4,"a_rate":4.0,"nested":{"x":[1,"2"]}})");
    return records;
}

} // namespace

class TestWorkspaceCache : public QObject {
    Q_OBJECT
private slots:
    // Each test gets its own temporary directory and a cache on a "workspace" subfolder that the
    // test itself never creates.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        cache = std::make_unique<WorkspaceCache>(cacheFolder());
    }
    void cleanup() {
        // The cache goes first because its destructor writes records still waiting, which needs
        // the folder to exist.
        cache.reset();
        folder.reset();
    }

    // Every field of every record reads back as stored, through the server's own readers,
    // and the file and its folder are the owner's alone.
    void writesAndReadsBackTheWholeWorkspace() {
        const WorkspaceRecords stored = fullWorkspace();
        QSignalSpy written(cache.get(), &WorkspaceCache::written);
        cache->store(stored);
        awaitTask(cache->settled());
        QCOMPARE(written.size(), 1);
        QCOMPARE(modeOf(cache->fileFor(7)), 0600u);
        QCOMPARE(modeOf(cacheFolder()), 0700u);

        // A new instance has no waiting records, so this load can only succeed from the file.
        WorkspaceCache fresh(cacheFolder());
        const std::optional<WorkspaceRecords> read = awaitTask(fresh.load(7));
        QVERIFY(read);
        QCOMPARE(read->logbooks, stored.logbooks);
        QCOMPARE(read->participants, stored.participants);
        QCOMPARE(read->attendanceTrend, stored.attendanceTrend);
        QCOMPARE(read->mentors, stored.mentors);
        QCOMPARE(read->user, stored.user);
        QCOMPARE(read->summary.dump(), stored.summary.dump());
        QCOMPARE(read->loadedAt, stored.loadedAt);
        // No store was made for account 8, so its load gives nothing.
        QVERIFY(!awaitTask(fresh.load(8)));
    }

    // Stores within the interval wait for it and are written once, the newest winning;
    // records the same as those written are not written again.
    void writesAtMostOncePerIntervalTheNewestRecords() {
        // The second argument is the write interval, here 60,000 ms; the test comments call it the
        // minute.
        cache = std::make_unique<WorkspaceCache>(cacheFolder(), 60'000);
        QSignalSpy written(cache.get(), &WorkspaceCache::written);
        WorkspaceRecords records = fullWorkspace();
        // The first store is written without waiting for the interval.
        cache->store(records);
        awaitTask(cache->settled());
        QCOMPARE(written.size(), 1);

        records.logbooks.first().grade = u"B"_s;
        cache->store(records);
        records.logbooks.first().grade = u"C"_s;
        cache->store(records);
        // The disk still holds "A": grade "B" was replaced by "C" while it waited, and neither has
        // been written yet.
        QCOMPARE(awaitTask(WorkspaceCache(cacheFolder()).load(7))->logbooks.first().grade,
                 std::optional<QString>(u"A"_s));
        QCOMPARE(written.size(), 1);
        cache->flush(); // the minute is up
        awaitTask(cache->settled());
        QCOMPARE(written.size(), 2);
        QCOMPARE(awaitTask(WorkspaceCache(cacheFolder()).load(7))->logbooks.first().grade,
                 std::optional<QString>(u"C"_s));

        // The same records, loaded again later: nothing to write.
        records.loadedAt = records.loadedAt.addSecs(60);
        // Only loadedAt differs from what was written, yet nothing is written. The comparison with
        // the written records therefore leaves loadedAt out.
        cache->store(records);
        awaitTask(cache->settled());
        QCOMPARE(written.size(), 2);
    }

    // A store that waits is written by the cache's own timer when the interval is up.
    void waitingRecordsAreWrittenWhenTheIntervalIsUp() {
        cache = std::make_unique<WorkspaceCache>(cacheFolder(), 50);
        QSignalSpy written(cache.get(), &WorkspaceCache::written);
        WorkspaceRecords records = fullWorkspace();
        cache->store(records);
        records.logbooks.removeFirst();
        cache->store(records);
        // QTRY_COMPARE keeps the event loop running, so the cache's 50 ms timer can fire and write
        // the second store.
        QTRY_COMPARE(written.size(), 2);
        QCOMPARE(awaitTask(cache->load(7))->logbooks, records.logbooks);
    }

    // What waits for its minute is what a load gets, and goes with the cache to the disk.
    void pendingRecordsAreReadAndWrittenOnTheWayOut() {
        cache = std::make_unique<WorkspaceCache>(cacheFolder(), 60'000);
        WorkspaceRecords records = fullWorkspace();
        cache->store(records);
        records.logbooks.removeLast();
        cache->store(records);
        // The load gives the two waiting logbooks, not the three still on disk.
        QCOMPARE(awaitTask(cache->load(7))->logbooks.size(), qsizetype(2));
        // Destroying the cache writes the waiting records out.
        cache.reset();
        QCOMPARE(awaitTask(WorkspaceCache(cacheFolder()).load(7))->logbooks.size(), qsizetype(2));
    }

    // Sign-out or refusal: the account's file goes (a store still waiting too); another
    // account signing in: every other account's file goes, its own stays.
    void deletesOneAccountOrAllOthers() {
        cache = std::make_unique<WorkspaceCache>(cacheFolder(), 60'000);
        cache->store(fullWorkspace(7));
        // Flushing after accounts 7 and 8 sends each to disk instead of leaving it to wait out the
        // 60 s interval.
        cache->flush();
        cache->store(fullWorkspace(8));
        cache->flush();
        cache->store(fullWorkspace(9));
        awaitTask(cache->settled());
        // A set-aside copy for account 8 and a file the cache never named. Between them they show
        // what removeAllExcept deletes.
        QFile aside(cache->fileFor(8) + u".rusak"_s);
        QVERIFY(aside.open(QIODevice::WriteOnly));
        aside.close();
        QFile stranger(cacheFolder() + u"/catatan.txt"_s);
        QVERIFY(stranger.open(QIODevice::WriteOnly));
        stranger.close();
        cache->store(fullWorkspace(7)); // waits for its minute
        // remove also drops the store waiting for its minute; otherwise a later write would bring
        // account 7's file back.
        cache->remove(7);
        awaitTask(cache->settled());
        QVERIFY(!QFile::exists(cache->fileFor(7)));
        QVERIFY(!awaitTask(cache->load(7)));

        cache->removeAllExcept(9);
        awaitTask(cache->settled());
        // 8.json and its .rusak copy are gone while catatan.txt stays. entryList sorts by name.
        QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files),
                 QStringList({u"9.json"_s, u"catatan.txt"_s}));
        QVERIFY(awaitTask(cache->load(9)));
    }

    // A file whose data is older than 14 days is deleted; a damaged or oversized one is set
    // aside; both read as none.
    void agedDamagedAndOversizedFilesAreIgnored_data() {
        QTest::addColumn<QByteArray>("change"); // what replaces the file's bytes
        QTest::addColumn<QString>("left");      // "none", "aside" or "file"
        // 15 and 13 days fall on either side of the 14-day limit. An aged file is deleted
        // outright, leaving no .rusak copy.
        QTest::newRow("15 days old") << QByteArray("age:15") << u"none"_s;
        QTest::newRow("13 days old") << QByteArray("age:13") << u"file"_s;
        QTest::newRow("cut short") << QByteArray("cut") << u"aside"_s;
        QTest::newRow("not json") << QByteArray("garbage") << u"aside"_s;
        // Still valid JSON, but the stored owner is 8 inside account 7's file.
        QTest::newRow("other account") << QByteArray("owner:8") << u"aside"_s;
        QTest::newRow("no time") << QByteArray("no time") << u"aside"_s;
        QTest::newRow("oversized") << QByteArray("oversized") << u"aside"_s;
    }
    void agedDamagedAndOversizedFilesAreIgnored() {
        QFETCH(QByteArray, change);
        QFETCH(QString, left);
        // A genuine file is written first, so each row changes exactly one thing about it.
        cache->store(fullWorkspace());
        awaitTask(cache->settled());
        const QString path = cache->fileFor(7);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        Json document = parseJson(bytes);
        if (change.startsWith("age:")) {
            const int days = change.mid(4).toInt();
            document["loaded_at"] = utf8Text(
                QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODateWithMs));
            bytes = compactJson(document);
        } else if (change == "cut") {
            // Removing the second half leaves JSON that stops partway through.
            bytes.chop(bytes.size() / 2);
        } else if (change == "garbage") {
            bytes = "\x01\x02 nicht json";
        } else if (change == "owner:8") {
            document["user_id"] = 8;
            bytes = compactJson(document);
        } else if (change == "no time") {
            document.erase("loaded_at");
            bytes = compactJson(document);
        }
        // WriteOnly truncates the old bytes before the new ones go in.
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (change == "oversized") {
            // A hole: the size without the bytes.
            QVERIFY(file.resize(WorkspaceCache::maximumBytes + 1));
        } else {
            file.write(bytes);
        }
        file.close();

        WorkspaceCache fresh(cacheFolder());
        const std::optional<WorkspaceRecords> read = awaitTask(fresh.load(7));
        // "file" means it loads and stays in place; "aside" means it was renamed to .rusak; "none"
        // means neither file is left.
        QCOMPARE(read.has_value(), left == u"file");
        QCOMPARE(QFile::exists(path), left == u"file");
        QCOMPARE(QFile::exists(path + u".rusak"_s), left == u"aside");
    }

private:
    // The folder lies inside the temporary directory, so it is deleted with it in cleanup.
    QString cacheFolder() const { return folder->filePath(u"workspace"_s); }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<WorkspaceCache> cache;
};

QTEST_GUILESS_MAIN(TestWorkspaceCache)
#include "tst_workspace_cache.moc"
