/*
 * Tests that a mentor's unsaved grade input in the review sheet is kept as a draft on disk and
 * comes back after the sheet, the store or the whole process goes away. The test executable
 * doubles as a child process: `main` routes a special argument to `typeDraftAndWait`, which the
 * crash test starts and then kills. Most tests go through `openSheet`, which lazily creates a
 * draft store for account 7 in the per-test temporary folder, and an API against the test server
 * if none exists yet. The tests then check the store's contents, the files and their permissions,
 * and what the sheet shows. The shell tests use the store owned by the shell state instead.
 */
#include "macos/components/components.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/pages/logbook_card_view.h"
#include "macos/pages/logbook_list_model.h"
#include "macos/pages/logbook_page.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/shell_actions.h"
#include "macos/shell/shell_content.h"
#include "macos/style/theme.h"
#include "services/review_drafts.h"
#include "support/shell_fixture.h"
#include "support/task_outcome.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// The permission bits of what lies at `path`.
unsigned modeOf(const QString& path) {
    // Zero-initialised so a failed `stat` leaves nothing stale. A missing path yields 0, which
    // never equals the expected 0600 or 0700. The 07777 mask drops the file-type bits and keeps
    // the permission, setuid, setgid and sticky bits.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777u : 0u;
}

// The endpoint grade saves are posted to: the save test scripts its replies and counts the
// requests that reach it.
const QString gradePath = TestServer::apiPath(QStringLiteral("logbook/nilai/"));
// `main` enters child mode only when this is `argv[1]` and exactly one more argument, the drafts
// folder, follows it.
const char* childArgument = "--type-a-draft-and-wait";
// Typed by the child. The parent polls the draft file for it and later expects it back in the
// restored note.
const QString typedInChild = QStringLiteral("Analisis stok sudah rinci, lanjutkan.");

// Builds a logbook with a fixed title pattern, participant and date. By default it is awaiting
// review with no grade; tests change `status` and `grade` to make the logbook look changed on the
// server since the draft was made.
WindowsLogbook sample(qint64 id, const QString& status = QStringLiteral("Menunggu Review"),
                      std::optional<QString> grade = std::nullopt) {
    WindowsLogbook logbook;
    logbook.id = id;
    logbook.title = QStringLiteral("Logbook %1").arg(id);
    logbook.participant = QStringLiteral("Budi Santoso");
    logbook.date = QStringLiteral("2024-05-02");
    logbook.status = status;
    logbook.grade = std::move(grade);
    return logbook;
}

// A save action that finishes at once and does nothing: the child only needs a working sheet and
// never saves.
QCoro::Task<void> accept(QString, qint64, QString) {
    co_return;
}

// The child process of the crash test: types a feedback into a real sheet over a real draft
// store in `folder`, says so, and waits to be killed.
int typeDraftAndWait(int argc, char** argv) {
    QApplication app(argc, argv);
    // Account 7 at the folder the parent passes in `argv[2]`, so the parent's `draftFile()`
    // (…/drafts/7.json) is the file this store writes.
    ReviewDraftStore store(7, QString::fromLocal8Bit(argv[2]));
    QWidget window;
    window.resize(900, 800);
    auto* sheet = new ReviewSheet(sample(11), accept, &window);
    ReviewWorkbench workbench;
    workbench.drafts = &store;
    sheet->setWorkbench(workbench);
    sheet->resize(720, 740);
    window.show();
    // Focus first so the simulated key presses land in the note edit.
    sheet->noteEdit()->setFocus();
    QTest::keyClicks(sheet->noteEdit(), typedInChild);
    // Index 0 is the grade the parent later expects to read back as "A — Baik Sekali".
    sheet->gradeBox()->setCurrentIndex(0);
    std::puts("typed");
    // Without the flush, stdout to a pipe stays buffered and the parent would never see "typed"
    // before its timeout.
    std::fflush(stdout);
    // Runs the event loop with no way out: the draft must reach disk while the process is alive,
    // because it only ends by SIGKILL.
    return app.exec();
}

} // namespace

// Drafts of a grade: what a mentor typed into the review sheet outlives the sheet, the
// window and the process until it is saved or discarded. The stores write real files in a
// temporary folder; the shell runs against the scripted TLS test server.
class TestReviewDrafts : public QObject, ShellFixture {
    Q_OBJECT

private slots:
    void init() {
        setUp();
        QApplication::setPalette(lightPalette());
        // A fresh folder per test, so drafts written by one test never show up in the next.
        folder = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        // The sheet reaches the store through a raw pointer in its workbench, so it is closed
        // before the store is destroyed. The folder goes last, after everything that could write
        // into it.
        closeSheet();
        drafts.reset();
        tearDown();
        folder.reset();
        QApplication::setPalette(lightPalette());
    }

    // Typed input comes back in a new sheet over a new store (a restart), with the notice and
    // "Buang draf", which brings the stored values back and deletes the draft.
    void typedInputSurvivesTheSheet() {
        // Opened on an already graded logbook (grade C), so discarding later has stored values to
        // return to.
        ReviewSheet* sheet = openSheet(sample(3, QStringLiteral("Dinilai"), QStringLiteral("C")));
        QVERIFY(sheet);
        QCOMPARE(sheet->gradeBox()->currentText(), QStringLiteral("C — Cukup"));
        QVERIFY(!sheet->draftNotice()->isVisible());
        sheet->noteEdit()->setFocus();
        QTest::keyClicks(sheet->noteEdit(), QStringLiteral("Perlu contoh data."));
        // Index 1 reads back as "B — Baik" after the restart.
        sheet->gradeBox()->setCurrentIndex(1);
        // Slider value 14 comes back shown as "5 / 5". The logbook's own rating, seen after
        // discarding, shows "4 / 5".
        sheet->ratingSlider()->setValue(14);
        QVERIFY(drafts->contains(3));

        // The window goes with the sheet in it; the draft is on disk, owner-only.
        closeSheet();
        // Dropping the store makes the next `openSheet` build a new one that loads from disk, as a
        // restart would.
        drafts.reset();
        // 0600 is owner read/write only, and the folder's 0700 is owner-only as well.
        QCOMPARE(modeOf(draftFile()), 0600u);
        QCOMPARE(modeOf(folder->path() + u"/drafts"_qs), 0700u);

        sheet = openSheet(sample(3, QStringLiteral("Dinilai"), QStringLiteral("C")));
        QVERIFY(sheet);
        QCOMPARE(sheet->noteEdit()->toPlainText(), QStringLiteral("Perlu contoh data."));
        QCOMPARE(sheet->gradeBox()->currentText(), QStringLiteral("B — Baik"));
        QCOMPARE(sheet->ratingText()->text(), QStringLiteral("5 / 5"));
        QVERIFY(sheet->draftNotice()->isVisible());
        QCOMPARE(sheet->draftNotice()->message(), QStringLiteral("Draf penilaian dipulihkan."));
        QCOMPARE(sheet->draftNotice()->accessibleName(),
                 QStringLiteral("Draf penilaian dipulihkan."));
        // A restored draft counts as unsaved changes, so leaving still asks.
        QVERIFY(sheet->state()->hasChanges());

        // The notice's action is "Buang draf". It puts back the logbook's values: empty note,
        // grade C, 4 / 5.
        QTest::mouseClick(sheet->draftNotice()->action(), Qt::LeftButton);
        QCOMPARE(sheet->noteEdit()->toPlainText(), QString());
        QCOMPARE(sheet->gradeBox()->currentText(), QStringLiteral("C — Cukup"));
        QCOMPARE(sheet->ratingText()->text(), QStringLiteral("4 / 5"));
        QVERIFY(!sheet->draftNotice()->isVisible());
        QVERIFY(!sheet->state()->hasChanges());
        QVERIFY(!drafts->contains(3));
        // Waits for the store's pending work before checking the file, since removal from disk can
        // lag the in-memory removal.
        awaitTask(drafts->settled());
        QVERIFY(!QFile::exists(draftFile()));
    }

    // Each row is the logbook's state at reopening. Only a logbook identical to the one the draft
    // began on gets the plain "restored" notice. Any change in status, grade or both gets the
    // "updated since" notice.
    void changedOnTheServerIsSaid_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QString>>("grade");
        QTest::addColumn<QString>("notice");
        const QString restored = QStringLiteral("Draf penilaian dipulihkan.");
        const QString updated = QStringLiteral("Logbook ini telah diperbarui sejak draf dibuat.");
        QTest::newRow("unchanged") << u"Menunggu Review"_qs << std::optional<QString>() << restored;
        QTest::newRow("graded meanwhile")
            << u"Dinilai"_qs << std::optional<QString>(u"A"_qs) << updated;
        QTest::newRow("status only") << u"Revisi"_qs << std::optional<QString>() << updated;
        QTest::newRow("grade only")
            << u"Menunggu Review"_qs << std::optional<QString>(u"B"_qs) << updated;
    }

    // A draft started on one state of the logbook, opened on another.
    void changedOnTheServerIsSaid() {
        QFETCH(QString, status);
        QFETCH(std::optional<QString>, grade);
        QFETCH(QString, notice);
        // The draft is started on the default state: awaiting review, no grade.
        ReviewSheet* sheet = openSheet(sample(5));
        QVERIFY(sheet);
        sheet->noteEdit()->setPlainText(QStringLiteral("Bagus."));
        // The store is kept, so the reopen reads the same in-memory draft.
        closeSheet();

        sheet = openSheet(sample(5, status, grade));
        QVERIFY(sheet);
        QCOMPARE(sheet->noteEdit()->toPlainText(), QStringLiteral("Bagus."));
        QCOMPARE(sheet->draftNotice()->message(), notice);
        // The discard action is offered whether or not the logbook changed.
        QVERIFY(sheet->draftNotice()->action()->isVisible());
        QCOMPARE(sheet->draftNotice()->action()->text(), QStringLiteral("Buang draf"));
    }

    // Input typed back to what the logbook opened with leaves no draft.
    void unchangedInputKeepsNoDraft() {
        ReviewSheet* sheet = openSheet(sample(4));
        QVERIFY(sheet);
        sheet->noteEdit()->setPlainText(QStringLiteral("Sementara"));
        QVERIFY(drafts->contains(4));
        // Clearing the note back to the logbook's empty value removes the draft. Count 0 shows
        // nothing else was left behind.
        sheet->noteEdit()->setPlainText(QString());
        QVERIFY(!drafts->contains(4));
        QCOMPARE(drafts->count(), qsizetype(0));
    }

    // A failed save keeps the draft, a successful one deletes it, also on disk.
    void saveDeletesTheDraftAndAFailedSaveKeepsIt() {
        // Its own server so the grade endpoint can be scripted before the sheet opens. `openSheet`
        // only starts a server when no API exists.
        server = std::make_unique<TestServer>();
        QVERIFY(server->start());
        makeApi(server->settings());
        server->on("POST", gradePath,
                   ScriptedReply::json(500, R"({"success":false,"message":"Server sibuk."})"));
        // Shared with the sheet's runner, which fills in the outcome. Here it becomes true after a
        // successful save.
        auto result = std::make_shared<std::optional<bool>>();
        ReviewSheet* sheet = openSheet(sample(8), result);
        QVERIFY(sheet);
        sheet->noteEdit()->setPlainText(QStringLiteral("Rapi dan lengkap."));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The failed save finishes asynchronously, so the test polls until the sheet stops saving.
        QTRY_VERIFY(!sheet->state()->saving());
        QVERIFY(sheet->errorNotice()->isVisible());
        QVERIFY(drafts->contains(8));
        awaitTask(drafts->settled());
        // Opening for read proves the draft file still exists after the failed save.
        QVERIFY(QFile(draftFile()).open(QIODevice::ReadOnly));

        server->on("POST", gradePath, ScriptedReply::json(200, R"({"success":true})"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, true);
        QVERIFY(!drafts->contains(8));
        awaitTask(drafts->settled());
        QVERIFY(!QFile::exists(draftFile()));
        // Two POSTs, one per click: the failed one and the successful one.
        QCOMPARE(server->requestsTo(gradePath).size(), qsizetype(2));
    }

    // Each way of leaving (Cancel button, header close button, Escape) is crossed with clicking
    // each of the three answers. Two extra rows leave by Cancel and answer by keyboard: Return
    // picks the focused default, and Escape on the question stays.
    void closeQuestionOffersTheDraft_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("draftKept");
        for (const char* way : {"Batal", "close", "Esc"}) {
            QTest::addRow("%s, draft", way)
                << QString::fromUtf8(way) << u"Simpan sebagai draf"_qs << true << true;
            QTest::addRow("%s, discard", way)
                << QString::fromUtf8(way) << u"Buang perubahan"_qs << true << false;
            QTest::addRow("%s, stay", way)
                << QString::fromUtf8(way) << u"Batal"_qs << false << true;
        }
        QTest::newRow("Return: the default keeps the draft")
            << u"Batal"_qs << u"Return"_qs << true << true;
        QTest::newRow("Esc on the question stays") << u"Batal"_qs << u"Esc"_qs << false << true;
    }

    // Leaving changed input with the drafts at hand asks "Penilaian belum disimpan" with three
    // answers, each saying what it does: "Simpan sebagai draf" (the default) closes and keeps
    // the draft, "Buang perubahan" closes and deletes it, "Batal" stays.
    void closeQuestionOffersTheDraft() {
        QFETCH(QString, way);
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        QFETCH(bool, draftKept);
        auto result = std::make_shared<std::optional<bool>>();
        ReviewSheet* sheet = openSheet(sample(9), result);
        QVERIFY(sheet);
        // The window must be active so keyboard focus, and later Escape, go to the sheet.
        QApplication::setActiveWindow(sheetWindow.get());
        QVERIFY(QTest::qWaitForWindowActive(sheetWindow.get()));
        sheet->noteEdit()->setFocus();
        QTest::keyClicks(sheet->noteEdit(), QStringLiteral("Belum selesai"));
        QVERIFY(drafts->contains(9));

        if (way == u"Batal") {
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        } else if (way == u"close") {
            QTest::mouseClick(sheet->header()->closeButton(), Qt::LeftButton);
        } else {
            // Escape goes to the focused widget, which is the note edit.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        ModalOverlay* question = nullptr;
        // The question overlay appears asynchronously, so the test polls for the topmost overlay
        // with the expected title.
        QTRY_VERIFY((question = ModalOverlay::topmost(sheetWindow.get())) &&
                    question->title() == u"Penilaian belum disimpan");
        auto* message = question->panel()->findChild<QLabel*>(QStringLiteral("alertMessage"));
        QVERIFY(message);
        QCOMPARE(message->text(),
                 QStringLiteral("Simpan sebagai draf untuk melanjutkan penilaian ini nanti, atau "
                                "buang perubahan pada logbook ini. Batal kembali ke penilaian."));
        QPushButton* keep = alertButton(sheetWindow.get(), QStringLiteral("Simpan sebagai draf"));
        QPushButton* discard = alertButton(sheetWindow.get(), QStringLiteral("Buang perubahan"));
        QPushButton* stay = alertButton(sheetWindow.get(), QStringLiteral("Batal"));
        QVERIFY(keep && discard && stay);
        // One above the other, the default first.
        QVERIFY(keep->y() < discard->y() && discard->y() < stay->y());
        // The default answer holds focus, which is why Return in the keyboard row keeps the draft.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(keep));

        if (answer == u"Return") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (answer == u"Esc") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(alertButton(sheetWindow.get(), answer), Qt::LeftButton);
        }
        if (closes) {
            QTRY_VERIFY(result->has_value());
            // Closing without a save reports false.
            QCOMPARE(**result, false);
        } else {
            // Staying: the test waits for the question to close, checks no outcome was reported
            // and that the typed text is intact.
            QTRY_VERIFY(!sheet->isAsking());
            QVERIFY(!result->has_value());
            QCOMPARE(sheet->noteEdit()->toPlainText(), QStringLiteral("Belum selesai"));
            // The keyboard is back where it was when the question came.
            QWidget* keyboard =
                way == u"Batal" ? static_cast<QWidget*>(sheet->cancelButton()) : sheet->noteEdit();
            QTRY_COMPARE(QApplication::focusWidget(), keyboard);
        }
        QCOMPARE(drafts->contains(9), draftKept);
        // A kept draft must also survive a restart, shown by a new store reading it back.
        if (closes && draftKept) {
            // On disk, and the logbook opens with it again.
            closeSheet();
            drafts.reset();
            sheet = openSheet(sample(9));
            QVERIFY(sheet);
            QCOMPARE(sheet->noteEdit()->toPlainText(), QStringLiteral("Belum selesai"));
            QVERIFY(sheet->draftNotice()->isVisible());
        }
    }

    // ⌘[ and ⌘] (and the header's arrows) move on at once: the input of the logbook left waits
    // as its draft, and comes back with it.
    void movingKeepsTheDraftWithoutAsking() {
        // Opened on the middle logbook (id 22) of three, so both next and previous moves are
        // possible.
        ReviewSheet* sheet = openSheet({sample(21), sample(22), sample(23)}, 1);
        QVERIFY(sheet);
        QApplication::setActiveWindow(sheetWindow.get());
        QVERIFY(QTest::qWaitForWindowActive(sheetWindow.get()));
        sheet->noteEdit()->setFocus();
        QTest::keyClicks(sheet->noteEdit(), QStringLiteral("Tengah jalan"));
        sheet->gradeBox()->setCurrentIndex(0);

        // Qt maps ControlModifier to the Command key on macOS, so this is ⌘]. It moves to id 23 at
        // once.
        QTest::keyClick(sheet->noteEdit(), Qt::Key_BracketRight, Qt::ControlModifier);
        QCOMPARE(sheet->logbook().id, qint64(23));
        // No question overlay: the topmost overlay, if any, is the sheet itself.
        QVERIFY(!ModalOverlay::topmost(sheetWindow.get()) ||
                ModalOverlay::topmost(sheetWindow.get())->panel() == sheet);
        QVERIFY(drafts->contains(22));
        // The draft for 22 carries both the note and grade index 0, stored as "A".
        QCOMPARE(drafts->draftFor(22)->note, QStringLiteral("Tengah jalan"));
        QCOMPARE(drafts->draftFor(22)->grade, QStringLiteral("A"));
        // Logbook 23 has no draft, so its sheet starts empty.
        QCOMPARE(sheet->noteEdit()->toPlainText(), QString());

        // Moving back with "Lainnya" typed leaves a draft for 23 and restores 22's note, grade and
        // notice.
        QTest::keyClicks(sheet->noteEdit(), QStringLiteral("Lainnya"));
        QTest::mouseClick(sheet->previousButton(), Qt::LeftButton);
        QCOMPARE(sheet->logbook().id, qint64(22));
        QVERIFY(drafts->contains(23));
        QCOMPARE(sheet->noteEdit()->toPlainText(), QStringLiteral("Tengah jalan"));
        QCOMPARE(sheet->gradeBox()->currentText(), QStringLiteral("A — Baik Sekali"));
        QVERIFY(sheet->draftNotice()->isVisible());
        // ⌘[ to 21 keeps 22's restored input as its draft again.
        QTest::keyClick(sheet->noteEdit(), Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(sheet->logbook().id, qint64(21));
        QVERIFY(drafts->contains(22));
    }

    // A process killed while the mentor types (SIGKILL: nothing runs on the way out) leaves
    // what was typed on disk, and the next run shows it.
    void draftSurvivesAKilledProcess() {
        // The child is this same executable, run in child mode with the drafts folder.
        QProcess child;
        // The child's stderr shows in the test log, while its stdout stays readable for the
        // "typed" signal.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(childArgument), folder->path() + u"/drafts"_qs});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        // Output is collected across polls, since "typed" may arrive in pieces. Polling also stops
        // if the child exits, which the next check turns into a failure.
        QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("typed") ||
                                     child.state() != QProcess::Running,
                                 20000);
        QCOMPARE(child.state(), QProcess::Running);
        // Written while typing, without the process ending.
        QTRY_VERIFY_WITH_TIMEOUT(fileHolds(typedInChild), 20000);
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // A new store for account 7 in the same folder loads the file the killed child left.
        ReviewSheet* sheet = openSheet(sample(11));
        QVERIFY(sheet);
        QCOMPARE(sheet->noteEdit()->toPlainText(), typedInChild);
        QCOMPARE(sheet->gradeBox()->currentText(), QStringLiteral("A — Baik Sekali"));
        QCOMPARE(sheet->draftNotice()->message(), QStringLiteral("Draf penilaian dipulihkan."));
    }

    // One account's drafts are not another's; a damaged file is set aside and read as none.
    void accountsAreApartAndDamageIsSetAside() {
        {
            // Scoped so this store is destroyed after its writes settle, before the other stores
            // read the folder.
            ReviewDraftStore mine(7, folder->path() + u"/drafts"_qs);
            awaitTask(mine.load());
            ReviewDraft draft;
            draft.logbookId = 1;
            draft.grade = QStringLiteral("A");
            draft.note = QStringLiteral("Milik akun 7");
            mine.put(draft);
            awaitTask(mine.settled());
        }
        // Account 8 in the same folder sees nothing: each account has its own file, named by its
        // id.
        ReviewDraftStore other(8, folder->path() + u"/drafts"_qs);
        awaitTask(other.load());
        QCOMPARE(other.count(), qsizetype(0));
        ReviewDraftStore again(7, folder->path() + u"/drafts"_qs);
        awaitTask(again.load());
        QCOMPARE(again.draftFor(1)->note, QStringLiteral("Milik akun 7"));

        // Three damaged files: "drafts" is not a list, the text is not JSON, and logbook_id is a
        // string, not a number. Each is expected to log the same warning.
        for (const QByteArray& damage :
             {QByteArray("{\"drafts\": 3}"), QByteArray("bukan json"),
              QByteArray(R"({"drafts":[{"logbook_id":"1","note":"x","grade":"A","rating":4}]})")}) {
            QFile file(draftFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damage);
            file.close();
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("rusak .*bukan daftar draf")));
            ReviewDraftStore damaged(7, folder->path() + u"/drafts"_qs);
            awaitTask(damaged.load());
            QCOMPARE(damaged.count(), qsizetype(0));
            // The damaged file is moved aside with its exact bytes. Each pass compares against its
            // own bytes, so an earlier .rusak file is replaced.
            QVERIFY(!QFile::exists(draftFile()));
            QFile aside(draftFile() + u".rusak"_qs);
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QCOMPARE(aside.readAll(), damage);
        }
    }

    // ---- in the shell

    // The card of a logbook with a draft says "Draf", also to assistive technology; the
    // sign-out alert counts the drafts, and confirming deletes them.
    void markerAndSignOut() {
        QVERIFY(showLoadedMentorShell());
        state().selectPage(2);
        auto* page = qobject_cast<LogbookPage*>(shell->page(PageId::logbooks));
        QVERIFY(page);
        ReviewDraftStore* store = state().drafts();
        QVERIFY(store);
        // Loaded before `put`, so the new draft is not overwritten by a later load.
        awaitTask(store->load());
        const QModelIndex first = page->model()->index(0, 0);
        const qint64 id = page->model()->logbookAt(0).id;
        // Taken before marking, to show the marker leaves the status badge where it was.
        const QRect badgeBefore = geometry(page, 0).badge.toRect();
        QVERIFY(!first.data(LogbookListModel::HasDraftRole).toBool());
        QVERIFY(!first.data(Qt::AccessibleTextRole).toString().contains(u"Draf"));

        ReviewDraft draft;
        draft.logbookId = id;
        draft.grade = QStringLiteral("B");
        draft.note = QStringLiteral("Setengah jalan");
        store->put(draft);
        // Polled because the model learns of the new draft after `put` returns.
        QTRY_VERIFY(first.data(LogbookListModel::HasDraftRole).toBool());
        QVERIFY(first.data(Qt::AccessibleTextRole).toString().endsWith(u", Draf penilaian"));
        const LogbookCardGeometry marked = geometry(page, 0);
        QVERIFY(!marked.draft.isEmpty());
        QCOMPARE(marked.badge.toRect(), badgeBefore);
        // The marker sits between the title and the badge without overlapping either.
        QVERIFY(marked.draft.right() < marked.badge.left());
        QVERIFY(marked.title.right() < marked.draft.left());
        QVERIFY(geometry(page, 1).draft.isEmpty());
        // KESTREL_RENDER_DIR keeps the page with the marker for review.
        if (const QString dir = qEnvironmentVariable("KESTREL_RENDER_DIR"); !dir.isEmpty()) {
            // Waits for the page transition to finish so the saved image is not mid-fade.
            QTRY_VERIFY(!shell->content()->isFading());
            QDir().mkpath(dir);
            window->grab().save(dir + u"/logbook-draft-marker.png"_qs);
        }
        // The file only exists after the store's write settles.
        awaitTask(store->settled());
        const QString file = store->file();
        QVERIFY(QFile::exists(file));

        // "Batal" keeps them.
        state().startConfirmLogout();
        QTRY_VERIFY(alertMessage());
        // The message gains a count line when drafts exist: one draft here.
        QCOMPARE(alertMessage()->text(),
                 QStringLiteral("Anda perlu login kembali untuk mengakses data desktop.\n\n"
                                "1 draf penilaian akan dihapus."));
        // Cancel neither logs out nor touches the drafts.
        QTest::mouseClick(alertButton(window.get(), QStringLiteral("Batal")), Qt::LeftButton);
        QTRY_VERIFY(!alertMessage());
        QCOMPARE(store->count(), qsizetype(1));
        QCOMPARE(logouts, 0);

        state().startConfirmLogout();
        QTRY_VERIFY(alertMessage());
        QTest::mouseClick(alertButton(window.get(), QStringLiteral("Keluar")), Qt::LeftButton);
        QTRY_COMPARE(logouts, 1);
        // Confirming clears the store, and the file is gone once deletion settles.
        QCOMPARE(store->count(), qsizetype(0));
        awaitTask(store->settled());
        QVERIFY(!QFile::exists(file));
    }

    // Without drafts the alert says what it always said.
    void signOutWithoutDrafts() {
        QVERIFY(showLoadedMentorShell());
        state().startConfirmLogout();
        QTRY_VERIFY(alertMessage());
        // With an empty store, the message has no count line.
        QCOMPARE(alertMessage()->text(),
                 QStringLiteral("Anda perlu login kembali untuk mengakses data desktop."));
    }

    // A session that ends because its token is refused keeps the drafts for the account's
    // next sign-in, and another account sees none of them.
    void expiryKeepsTheDrafts() {
        QVERIFY(showLoadedMentorShell());
        ReviewDraftStore* store = state().drafts();
        awaitTask(store->load());
        ReviewDraft draft;
        draft.logbookId = 1;
        draft.grade = QStringLiteral("A");
        draft.note = QStringLiteral("Untuk nanti");
        store->put(draft);
        // Both the data request and the token refresh are refused, so the refresh ends the session
        // (one logout) without the user signing out.
        server->on("GET", logbooksPath, ScriptedReply::json(401, R"({"detail":"expired"})"));
        server->on("POST", refreshTokenPath, ScriptedReply::json(401, R"({"detail":"revoked"})"));
        awaitTask(state().refresh());
        QCOMPARE(logouts, 1);
        QCOMPARE(store->count(), qsizetype(1));
        const QString file = store->file();
        // Destroys the shell; the drafts file stays on disk.
        window.reset();
        QVERIFY(QFile::exists(file));

        // The single-argument store reads the same file as the shell's store, as the recovered
        // note shows. So the shell's account is 7.
        ReviewDraftStore sameAccount(7);
        awaitTask(sameAccount.load());
        QCOMPARE(sameAccount.draftFor(1)->note, QStringLiteral("Untuk nanti"));
        ReviewDraftStore otherAccount(8);
        awaitTask(otherAccount.load());
        QCOMPARE(otherAccount.count(), qsizetype(0));
    }

private:
    // Account 7's file, the account every store in these tests except the other-account checks
    // uses.
    QString draftFile() const { return folder->path() + u"/drafts/7.json"_qs; }

    bool fileHolds(const QString& text) const {
        QFile file(draftFile());
        // False while the file is missing or unreadable, so it can be polled while the child
        // writes.
        return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text);
    }

    // A sheet on `logbook` over the account's drafts (made anew when there is no store), in
    // a window of its own.
    ReviewSheet* openSheet(const WindowsLogbook& logbook,
                           std::shared_ptr<std::optional<bool>> result = {}) {
        // A single logbook becomes a list of one, opened at index 0.
        return openSheet(QList<WindowsLogbook>{logbook}, 0, std::move(result));
    }

    // The same moving through `list`, opened on `index`.
    ReviewSheet* openSheet(QList<WindowsLogbook> list, int index,
                           std::shared_ptr<std::optional<bool>> result = {}) {
        // Created only when absent. Tests reset `drafts` to force a reload from disk on the next
        // open.
        if (!drafts) {
            drafts = std::make_unique<ReviewDraftStore>(7, folder->path() + u"/drafts"_qs);
            awaitTask(drafts->load());
        }
        // Tests that script the server themselves make the API first, and this is skipped.
        if (!api) {
            server = std::make_unique<TestServer>();
            CHECK_OR_RETURN(QVERIFY(server->start()), nullptr);
            makeApi(server->settings());
        }
        ReviewWorkbench workbench;
        workbench.drafts = drafts.get();
        // Copied before `list` is moved into the navigator.
        const WindowsLogbook opened = list.at(index);
        auto* sheet = makeReviewSheet(
            ReviewNavigator::within(std::move(list), opened),
            gradeSaveAction(*api, [] { return QStringLiteral("akses-1"); }), workbench);
        runSheet(sheet, result);
        return sheet;
    }

    static LogbookCardGeometry geometry(LogbookPage* page, int row) {
        // The cast assumes the logbook page's list view is a card view.
        auto* view = static_cast<LogbookCardView*>(page->listView());
        return view->geometryAt(row);
    }

    // The button reading `text` on the topmost panel over `root`'s window.
    static QPushButton* alertButton(QWidget* root, const QString& text) {
        ModalOverlay* top = ModalOverlay::topmost(root);
        // Null when no overlay is open, so callers can poll on it.
        return top ? visibleButton(top->panel(), text) : nullptr;
    }

    // The message of the sign-out alert, while it is open.
    QLabel* alertMessage() const {
        ModalOverlay* top = ModalOverlay::topmost(window.get());
        // Matched by the panel's accessible name, so other overlays do not count. Null once the
        // alert closes, which `QTRY_VERIFY(!alertMessage())` waits for.
        return top && top->panel()->accessibleName() == u"Keluar dari Kestrel?"
                   ? top->panel()->findChild<QLabel*>(QStringLiteral("alertMessage"))
                   : nullptr;
    }

    // Recreated in `init` for each test and removed last in `cleanup`.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<ReviewDraftStore> drafts;
};

int main(int argc, char** argv) {
    // Checked before any QApplication exists, because the child builds its own and a process may
    // hold only one.
    if (argc == 3 && qstrcmp(argv[1], childArgument) == 0) {
        return typeDraftAndWait(argc, argv);
    }
    QApplication app(argc, argv);
    // Fixes the font DPI at 96, so the card geometry and layout checks do not depend on the
    // display.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestReviewDrafts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_review_drafts.moc"
