/*
 * Tests the toast that confirms a saved grade. The first test drives its timeline through a
 * ManualClock installed as the shell's toast scheduler, so each check can be made just before and
 * exactly at a deadline; the next runs on real timers. Other tests check where the toast sits in
 * the window, its background alpha under reduce transparency, and that only a saved review sheet
 * produces a toast. Each test builds a server, API and shell through ShellFixture, which init sets
 * up and cleanup tears down, so every data row starts fresh.
 */
#include "macos/components/buttons.h"
#include "macos/overlays/toast.h"
#include "macos/sheets/review_sheet.h"
#include "macos/style/palette.h"
#include "support/shell_fixture.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A clock for the toasts' timelines that only moves when the test says so.
struct ManualClock {
    // One scheduled step: its absolute due time on the clock, the object it belongs to (a
    // QPointer, so it reads null once that object is destroyed), and the work to run.
    struct Pending {
        qint64 due;
        QPointer<QObject> context;
        std::function<void()> step;
    };
    // Current clock time in milliseconds, starting at 0; each scheduled delay is added to it.
    qint64 now = 0;
    QList<Pending> pending;

    // Returns a callback that records requests instead of starting timers. It captures this, so
    // the ManualClock must outlive every use of the scheduler by the shell.
    ToastState::Scheduler scheduler() {
        return
            [this](std::chrono::milliseconds delay, QObject* context, std::function<void()> step) {
                pending.append({now + delay.count(), context, std::move(step)});
            };
    }
    // Runs every step due at or before time, earliest first, moving now to each step's due time
    // before running it so that steps it schedules count from that moment and are picked up by the
    // next pass. For example, with steps at 2400 and 2580, advanceTo(2580) runs 2400 first, then
    // 2580. Among equal due times the strict comparison keeps the one added first.
    void advanceTo(qint64 time) {
        for (;;) {
            qsizetype next = -1;
            for (qsizetype i = 0; i < pending.size(); ++i) {
                if (pending.at(i).due <= time &&
                    (next < 0 || pending.at(i).due < pending.at(next).due)) {
                    next = i;
                }
            }
            if (next < 0) {
                break;
            }
            // Taken out before it runs, so a step that schedules more work cannot shift the
            // indices being scanned.
            Pending step = pending.takeAt(next);
            now = step.due;
            // A step whose context object is gone is dropped unrun, as a Qt timer bound to that
            // object would be.
            if (step.context) {
                step.step();
            }
        }
        // The clock rests at the requested time even when no step ran, so later delays count from
        // there.
        now = time;
    }
};

} // namespace

// The toast that confirms a saved grade: its timeline on a clock the test moves and on the
// real one, its place over the window, and its background under reduce transparency.
class TestToast : public QObject, ShellFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void toastTimeline_data();
    void toastTimeline();
    void toastOnTheRealClock();
    void toastOpacity_data();
    void toastOpacity();
    void savedGradeShowsTheToast_data();
    void savedGradeShowsTheToast();
};

void TestToast::toastTimeline_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("animated") << false;
    QTest::newRow("reduce motion") << true;
}

void TestToast::toastTimeline() {
    QFETCH(bool, reduceMotion);
    // Set before the settings refresh so that the shell built below sees it.
    host->reduceMotion = reduceMotion;
    awaitTask(settings->refresh());
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin), true, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ManualClock clock;
    // Installed before the first showToast, so every step of both toasts lands on this clock,
    // scheduled from time 0.
    shell->setToastScheduler(clock.scheduler());

    QPointer<Toast> toast = shell->showToast();
    QVERIFY(toast);
    QCOMPARE(toast->parentWidget(), window.get());
    QCOMPARE(toast->message(), QStringLiteral("Penilaian tersimpan"));
    QVERIFY(!toast->state()->visible());
    // Shown once its first frame is out.
    QTRY_VERIFY(toast->state()->visible());
    // Under reduce motion the change to visible is immediate, with no animation running.
    QCOMPARE(toast->isAnimating(), !reduceMotion);
    QTRY_COMPARE(toast->presence(), 1.0);

    // In the corner, above the content; clicks go through.
    const QRect box = toast->boxRect().translated(toast->pos());
    // boxRect is in the toast's own coordinates; translating by pos puts it in the window's, so
    // these are the gaps to the window's right and bottom edges.
    QCOMPARE(window->width() - (box.x() + box.width()), Toast::edgeDistance);
    QCOMPARE(window->height() - (box.y() + box.height()), Toast::edgeDistance);
    QVERIFY(box.width() <= Toast::maximumWidth);
    QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
    // After the resize the toast must follow the new right edge.
    window->resize(800, 600);
    const QRect moved = toast->boxRect().translated(toast->pos());
    QCOMPARE(800 - (moved.x() + moved.width()), Toast::edgeDistance);

    // A second toast is its own, on top.
    QPointer<Toast> second = shell->showToast();
    QCOMPARE(window->findChildren<Toast*>().size(), 2);

    // Both toasts were scheduled at time 0, so they hide at 2400 ms and are removed 180 ms later,
    // at 2580.
    clock.advanceTo(2399);
    QVERIFY(toast->state()->visible());
    clock.advanceTo(2400);
    QVERIFY(!toast->state()->visible());
    QCOMPARE(toast->isAnimating(), !reduceMotion);
    QTRY_COMPARE(toast->presence(), 0.0);
    clock.advanceTo(2579);
    // Lets any deferred deletion run, so the QPointer check shows the toast really is still alive
    // at 2579.
    QCoreApplication::processEvents();
    QVERIFY(toast);
    // Removed at 2580 ms, also when nothing animates.
    clock.advanceTo(2580);
    QTRY_VERIFY(!toast);
    QTRY_VERIFY(!second);
}

// No scheduler is set, so real timers run; elapsed times are only checked as lower bounds because
// timers may fire late.
void TestToast::toastOnTheRealClock() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QElapsedTimer elapsed;
    elapsed.start();
    QPointer<Toast> toast = shell->showToast();
    QTRY_VERIFY(toast && toast->state()->visible());
    QTRY_VERIFY_WITH_TIMEOUT(!toast || toast->state()->leaving(), 4000);
    QVERIFY(elapsed.elapsed() >= 2400);
    QVERIFY(toast);
    QTRY_VERIFY_WITH_TIMEOUT(!toast, 2000);
    QVERIFY(elapsed.elapsed() >= 2580);

    // A toast whose shell goes away does nothing further.
    QPointer<Toast> orphan = shell->showToast();
    // Destroying the window deletes its child toasts at once, which clears the QPointer; their
    // pending steps lose their context.
    window.reset();
    QVERIFY(!orphan);
}

void TestToast::toastOpacity_data() {
    QTest::addColumn<bool>("reduceTransparency");
    QTest::newRow("translucent") << false;
    QTest::newRow("reduce transparency") << true;
}

void TestToast::toastOpacity() {
    QFETCH(bool, reduceTransparency);
    host->reduceTransparency = reduceTransparency;
    awaitTask(settings->refresh());
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin), false);
    ManualClock clock;
    shell->setToastScheduler(clock.scheduler());
    Toast* toast = shell->showToast();
    QVERIFY(toast);
    // 0.94 × 255 = 239.7, which rounds to 240; under reduce transparency the background is fully
    // opaque.
    QCOMPARE(toast->backgroundColor().alpha(), reduceTransparency ? 255 : qRound(0.94 * 255));
    QCOMPARE(toast->backgroundColor().rgb(), surface(toast).rgb());
}

void TestToast::savedGradeShowsTheToast_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

// Saving posts the grade once and reloads the data, so the logbooks path sees two requests (first
// load plus reload); cancelling leaves only the first load.
void TestToast::savedGradeShowsTheToast() {
    QFETCH(bool, save);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    const QString gradePath = TestServer::apiPath(QStringLiteral("logbook/nilai/"));
    server->on("POST", gradePath, ScriptedReply::json(200, R"({"success":true})"));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(state().lastUpdated());
    QTRY_VERIFY(!state().refreshing());
    QVERIFY(!state().logbooks().isEmpty());

    auto review = captureTask(shell->reviewLogbook(state().logbooks().first()));
    ReviewSheet* sheet = nullptr;
    // The assignment inside the doubled parentheses stores the sheet once QTRY finds it.
    QTRY_VERIFY((sheet = window->findChild<ReviewSheet*>()));
    if (save) {
        sheet->noteEdit()->setPlainText(QStringLiteral("Rapi dan lengkap."));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    } else {
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    }
    // Cancelling is not a failure: the review task succeeds in both rows.
    const TaskOutcome<void> ended = awaitTask(std::move(review));
    QVERIFY(ended.succeeded());

    // Only a stored grade is confirmed, and only it reloads the data.
    const QList<Toast*> toasts = window->findChildren<Toast*>();
    QCOMPARE(server->requestsTo(gradePath).size(), save ? 1 : 0);
    QCOMPARE(toasts.size(), save ? 1 : 0);
    if (save) {
        QCOMPARE(toasts.first()->message(), QStringLiteral("Penilaian tersimpan"));
    }
    QCOMPARE(server->requestsTo(logbooksPath).size(), save ? 2 : 1);
}

QTEST_MAIN(TestToast)
#include "tst_toast.moc"
