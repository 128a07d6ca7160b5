/*
 * Drives the logbook page and the grading sheet with real widgets inside a Window fixture, against
 * a scripted TLS TestServer for the grading request and a DemoServer for one full run. init builds
 * the session store, the session service, the server, the ApiService and the window in that order,
 * and cleanup drops them in reverse, so each slot starts with a fresh window and no recorded
 * requests. Sheets are run through recordResult, which stores the sheet's bool outcome in a shared
 * optional that the slots poll to learn whether and how the sheet ended. discardChanges answers
 * the unsaved-changes alert that closing a sheet with changed input raises, and ReplyRelease with
 * answerLater holds a save open until the test emits released.
 */
#include "demo_server/demo_server.h"
#include "macos/components/components.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/photo_viewer.h"
#include "macos/pages/logbook_list_model.h"
#include "macos/pages/logbook_page.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/shell_actions.h"
#include "macos/style/accessibility_settings.h"
#include "models/app_user.h"
#include "services/api_service.h"
#include "support/session_fixture.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/widget_lookup.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <QTextDocument>
#include <QTimer>
#include <memory>
#include <qcoro/qcorosignal.h>

#include <QScrollBar>
#include <QSignalSpy>

#include <algorithm>

// Registered so QTest data columns can hold optionals; rows with no stored grade, rating, type or
// size pass std::nullopt.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

using namespace std::chrono_literals;

namespace {

// The address joins the name to a fixed https media path, so a test can compare the viewer's
// address with it; type and size pass through as given, nullopt included.
WindowsEvidenceFile evidenceFile(const QString& name, std::optional<QString> mimeType,
                                 std::optional<qint64> fileSize) {
    WindowsEvidenceFile file;
    file.name = name;
    file.url = QStringLiteral("https://127.0.0.1:1/media/") + name;
    file.mimeType = std::move(mimeType);
    file.fileSize = fileSize;
    return file;
}

// By default a logbook waiting for review with two JPEG files; the id is in the title so cards
// with different ids show different text.
WindowsLogbook logbookWith(qint64 id, const QString& status = QStringLiteral("Menunggu Review"),
                           int evidenceCount = 2) {
    WindowsLogbook logbook;
    logbook.id = id;
    logbook.participant = QStringLiteral("Budi Santoso");
    logbook.title = QStringLiteral("Menginput data stok gudang %1").arg(id);
    logbook.summary = QStringLiteral("Mencocokkan stok fisik dengan catatan sistem dan "
                                     "memperbaiki selisih pada lima jenis barang.");
    logbook.status = status;
    // id % 9 + 1 keeps the day between 1 and 9 behind the fixed zero: id 7 gives day 08, id 8
    // gives day 09.
    logbook.date = QStringLiteral("2024-05-0%1").arg(id % 9 + 1);
    for (int i = 0; i < evidenceCount; ++i) {
        // Files are numbered from 1, each 2560 bytes, which evidenceMetadata shows as "3 KB" (2.5
        // KB rounded half up).
        logbook.evidenceFiles.append(evidenceFile(QStringLiteral("foto-%1.jpg").arg(i + 1),
                                                  QStringLiteral("image/jpeg"), 2560));
    }
    return logbook;
}

// Records the result of the sheet once it has closed. Shared, because a sheet still open when a
// test ends is closed by the cleanup, after the test's own variables are gone.
QCoro::Task<void> recordResult(QCoro::Task<bool> task,
                               std::shared_ptr<std::optional<bool>> result) {
    // The optional stays empty until the sheet finishes, which is what the slots' "!*result"
    // checks rely on.
    const bool value = co_await task;
    *result = value;
}

// A save that waits for `reply` to fire, then completes or fails. A plain function, so that
// nothing it uses lives in the sheet that started it.
// The server's answer, released by the test. (A signal of our own: awaiting a signal that
// carries Qt's private-signal tag is undefined behaviour in QCoro 0.8 with Qt 6.4.)
class ReplyRelease : public QObject {
    Q_OBJECT
signals:
    void released();
};

// answered is set before the throw, so a test can see the save body ran to its end on both the
// accepted and the rejected path; the thrown KestrelError stands for a rejected request.
QCoro::Task<void> answerLater(ReplyRelease* reply, bool* answered, bool fails) {
    co_await qCoro(reply, &ReplyRelease::released);
    *answered = true;
    if (fails) {
        throw KestrelError(QStringLiteral("ditolak"));
    }
}

// A window like the application's: the accessibility scope at its root, where sheets open.
struct Window {
    // Declared before scope, which takes its address; members are built in declaration order.
    MacosAccessibilitySettings settings;
    MacosAccessibilityScope scope{&settings};
    // A child of scope, so it is deleted with the window.
    QWidget* content = new QWidget(&scope);

    Window() {
        scope.resize(1100, 860);
        // The content area covers the whole window, so pages and overlays placed in it get the
        // full 1100 x 860.
        content->setGeometry(scope.rect());
        scope.show();
    }
    // Returns nullptr once no sheet is left, which is how the slots see a sheet has closed.
    ReviewSheet* sheet() const { return scope.findChild<ReviewSheet*>(); }
};

// Logbooks 1 to `count`, waiting for review, with none to two evidence files.
QList<WindowsLogbook> numberedLogbooks(int count) {
    QList<WindowsLogbook> logbooks;
    for (int i = 1; i <= count; ++i) {
        // i % 3 cycles the evidence count 1, 2, 0, so every third logbook has no files.
        logbooks << logbookWith(i, QStringLiteral("Menunggu Review"), i % 3);
    }
    return logbooks;
}

QString gradeRequestPath() {
    // The grading endpoint path as the test server records it, used both to script the reply and
    // to count requests.
    return TestServer::apiPath(QStringLiteral("logbook/nilai/"));
}

} // namespace

// The logbook page and the grading sheet, driven as a mentor would: real widgets offscreen, a
// scripted TLS server for the wire and its failures, and the demo server end to end.
class TestLogbookReview : public QObject {
    Q_OBJECT

private slots:
    // Each slot gets its own session store and server; the ApiService needs both the sessions and
    // the server's settings.
    void init() {
        store = std::make_unique<TemporarySessionStore>();
        sessions = store->makeService();
        server = std::make_unique<TestServer>();
        QVERIFY(server->start());
        HttpTimeouts timeouts;
        // Five-second limits make a stuck request fail within the slot's own waits.
        timeouts.connect = 5s;
        timeouts.receive = 5s;
        api = std::make_unique<ApiService>(*sessions, server->settings(), timeouts);
        window = std::make_unique<Window>();
    }

    // The reverse of init: the window and any open sheet go first, while the API and server they
    // may still use exist.
    void cleanup() {
        window.reset();
        api.reset();
        server.reset();
        sessions.reset();
        store.reset();
    }

    // ---- the page

    void buttonLabelFollowsStatusInAnyCase_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        // Only a status equal to "dinilai" ignoring case gives the regrade label; anything else,
        // longer texts included, gives the first-grade label.
        QTest::newRow("graded") << QStringLiteral("Dinilai") << QStringLiteral("Nilai ulang");
        QTest::newRow("graded, capitals")
            << QStringLiteral("DINILAI") << QStringLiteral("Nilai ulang");
        QTest::newRow("graded, lower case")
            << QStringLiteral("dinilai") << QStringLiteral("Nilai ulang");
        QTest::newRow("waiting") << QStringLiteral("Menunggu Review")
                                 << QStringLiteral("Beri nilai");
        QTest::newRow("no status") << QStringLiteral("-") << QStringLiteral("Beri nilai");
        QTest::newRow("graded with more words")
            << QStringLiteral("Dinilai ulang") << QStringLiteral("Beri nilai");
        // Lower-cased, the dotted capital I becomes an i with a combining dot: not "dinilai".
        QTest::newRow("dotted capital I")
            << QStringLiteral("D\u0130N\u0130LA\u0130") << QStringLiteral("Beri nilai");
    }

    // Both the button and any other part of the card open the review of that logbook.
    void buttonLabelFollowsStatusInAnyCase() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QList<qint64> reviewed;
        // Row 1 carries the status under test; the callback records each id the page asks to
        // review.
        LogbookPage page(
            {logbookWith(1), logbookWith(2, status), logbookWith(3)},
            [&reviewed](const WindowsLogbook& logbook) { reviewed << logbook.id; },
            window->content);
        page.setGeometry(window->content->rect());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        const QModelIndex row = page.model()->index(1, 0);
        QCOMPARE(row.data(LogbookListModel::ReviewLabelRole).toString(), label);
        QCOMPARE(row.data(LogbookListModel::StatusRole).toString(), status);
        // The accessible text of the row includes the status as given.
        QVERIFY(row.data(Qt::AccessibleTextRole).toString().contains(status));

        QWidget* viewport = page.listView()->viewport();
        const QRect button = page.reviewButtonRect(1);
        const QRect card = page.cardRect(1);
        QVERIFY(card.contains(button));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, button.center());
        QCOMPARE(reviewed, QList<qint64>{2});
        // The tile at the left, and the empty space under the button.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, card.topLeft() + QPoint(20, 20));
        // The button's x, 3 pixels above the card's bottom: inside the card but below the button.
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          QPoint(button.center().x(), card.bottom() - 3));
        QCOMPARE(reviewed, (QList<qint64>{2, 2, 2}));
        // The gap between two cards belongs to neither.
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          QPoint(card.center().x(), card.bottom() + 7));
        QCOMPARE(reviewed, (QList<qint64>{2, 2, 2}));
    }

    // The card under the pointer lifts onto the alternate surface and shows the pointing hand;
    // the gap between cards is no card.
    void pointerLiftsTheCardUnderIt() {
        // No review callback: this slot checks only hover.
        LogbookPage page({logbookWith(1), logbookWith(2)}, {}, window->content);
        page.setGeometry(window->content->rect());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QWidget* viewport = page.listView()->viewport();
        const QRect card = page.cardRect(0);
        // A point inside the first card where nothing is drawn, so its pixel is the card's
        // background.
        const QPoint blank(card.left() + 20, card.bottom() - 4);
        // The viewport is grabbed anew on each call, so the colour reflects the latest paint.
        const auto colourAt = [viewport](const QPoint& point) {
            return viewport->grab().toImage().pixelColor(point);
        };
        QCOMPARE(colourAt(blank), surface(viewport));

        // A synthetic move with no buttons, sent straight to the viewport, updates hover without a
        // real pointer.
        const auto moveTo = [viewport](const QPoint& point) {
            QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        };
        moveTo(card.center());
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        // Retried, since the repaint may follow the move event rather than come inside it.
        QTRY_COMPARE(colourAt(blank), surfaceAlt(viewport));
        // The second card stays on the normal surface: only the card under the pointer lifts.
        QCOMPARE(colourAt(page.cardRect(1).bottomLeft() + QPoint(20, -4)), surface(viewport));

        moveTo(QPoint(card.center().x(), card.bottom() + 7));
        // Over the gap the cursor returns to the arrow and the first card drops back.
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
        QTRY_COMPARE(colourAt(blank), surface(viewport));
    }

    // A card is read out with everything it shows, and Return or Space opens the current one.
    void cardsAreReadAndOpenedFromTheKeyboard() {
        QList<qint64> reviewed;
        // Graded, without files and without a summary, so its card loses the count and summary
        // parts.
        WindowsLogbook bare = logbookWith(8, QStringLiteral("Dinilai"), 0);
        bare.summary.clear();
        LogbookPage page(
            {logbookWith(7), bare},
            [&reviewed](const WindowsLogbook& logbook) { reviewed << logbook.id; },
            window->content);
        page.setGeometry(window->content->rect());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.listView());
        QVERIFY(list);
        // One accessible child per card.
        QCOMPARE(list->childCount(), 2);
        const QString first = list->child(0)->text(QAccessible::Name);
        QCOMPARE(first, QStringLiteral("Menginput data stok gudang 7, Budi Santoso • 2024-05-08, "
                                       "Mencocokkan stok fisik dengan catatan sistem dan "
                                       "memperbaiki selisih pada lima jenis barang., "
                                       "2 bukti pekerjaan, Menunggu Review"));
        // Without evidence files the card shows no count.
        const QString second = list->child(1)->text(QAccessible::Name);
        QCOMPARE(second, QStringLiteral("Menginput data stok gudang 8, Budi Santoso • 2024-05-09, "
                                        "Dinilai"));
        // No files gives an empty count string rather than "0 bukti pekerjaan".
        QCOMPARE(page.model()->index(1, 0).data(LogbookListModel::EvidenceCountRole).toString(),
                 QString());
        // The card's height follows its content: fewer lines make a shorter card.
        QVERIFY(page.cardRect(1).height() < page.cardRect(0).height());

        // The window must be active before keyboard focus can land in the list.
        window->scope.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window->scope));
        page.listView()->setFocus(Qt::TabFocusReason);
        QVERIFY(page.listView()->hasFocus());
        // Giving the list focus makes row 0 current.
        QCOMPARE(page.listView()->currentIndex().row(), 0);
        QTest::keyClick(page.listView(), Qt::Key_Down);
        QTest::keyClick(page.listView(), Qt::Key_Return);
        QTest::keyClick(page.listView(), Qt::Key_Up);
        QTest::keyClick(page.listView(), Qt::Key_Space);
        // Down to row 1 and Return opens id 8; Up to row 0 and Space opens id 7.
        QCOMPARE(reviewed, (QList<qint64>{8, 7}));
    }

    void emptyListShowsEmptyState() {
        LogbookPage page({}, {}, window->content);
        page.setGeometry(window->content->rect());
        page.show();
        QVERIFY(page.isShowingEmptyState());
        QVERIFY(page.emptyState()->isVisible());
        QVERIFY(!page.listView()->isVisible());
        QCOMPARE(page.emptyState()->title(), QStringLiteral("Tidak ada logbook"));
        QCOMPARE(page.emptyState()->message(),
                 QStringLiteral("Assignment peserta yang masuk akan tampil di sini."));
        // The full-size empty state, not its compact form.
        QVERIFY(!page.emptyState()->isCompact());

        // setLogbooks switches between the list and the empty state in both directions.
        page.setLogbooks({logbookWith(1)});
        QVERIFY(!page.isShowingEmptyState());
        QVERIFY(page.listView()->isVisible());
        QCOMPARE(page.model()->rowCount(), 1);
        page.setLogbooks({});
        QVERIFY(page.isShowingEmptyState());
    }

    // A reload keeps the logbook at the top of the view in view; a list at its top stays there.
    void reloadKeepsTheReaderInPlace() {
        // 200 logbooks are enough for the list to scroll.
        const QList<WindowsLogbook> logbooks = numberedLogbooks(200);
        LogbookPage page(logbooks, {}, window->content);
        page.setGeometry(window->content->rect());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QListView* view = page.listView();
        view->scrollTo(page.model()->index(120, 0), QAbstractItemView::PositionAtTop);
        // The row under point (40, 5) is the one at the top of the viewport.
        QCOMPARE(view->indexAt(QPoint(40, 5)).row(), 120);

        // A reload with one more logbook in front: the same logbook stays at the top.
        QList<WindowsLogbook> reloaded = logbooks;
        reloaded.prepend(logbookWith(500));
        page.setLogbooks(reloaded);
        // Every row moved down one, and the view followed: row 121 now holds the logbook that was
        // at row 120.
        QCOMPARE(view->indexAt(QPoint(40, 5)).row(), 121);
        QCOMPARE(page.model()->logbookAt(121).id, logbooks[120].id);

        // A search that drops it starts at the top.
        page.setLogbooks(reloaded.mid(0, 50));
        // The first 50 rows hold the new logbook and ids 1 to 49, without id 121, so the scroll
        // value goes back to 0.
        QCOMPARE(view->verticalScrollBar()->value(), 0);
    }

    // A reload where some logbooks left, some came and one changed tells the list only that:
    // the card the reader is on keeps the keyboard and stays current, the list does not move
    // under the reader, the rows that stayed are the same rows, and the view shows the new
    // ones. A reply in another order is shown in its order.
    void reloadChangesOnlyWhatChanged() {
        const QList<WindowsLogbook> logbooks = numberedLogbooks(200);
        LogbookPage page(logbooks, {}, window->content);
        page.setGeometry(window->content->rect());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        window->scope.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window->scope));
        QListView* view = page.listView();
        view->scrollTo(page.model()->index(120, 0), QAbstractItemView::PositionAtTop);
        view->setFocus(Qt::TabFocusReason);
        // Row 122 (id 123) is the current card.
        view->setCurrentIndex(page.model()->index(122, 0));
        // The pixel top of row 120 (id 121), checked again after the reload.
        const int topY = view->visualRect(page.model()->index(120, 0)).top();
        // Row 124 holds id 125; a persistent index survives only if the reload reports moved and
        // removed rows instead of a reset.
        const QPersistentModelIndex stayed = page.model()->index(124, 0);
        // Row 123 holds id 124, the logbook the reload replaces with a graded copy.
        const QPersistentModelIndex graded = page.model()->index(123, 0);
        // A reset would drop persistent indexes, focus and the current card, so none is allowed.
        QSignalSpy reset(page.model(), &QAbstractItemModel::modelReset);

        QList<WindowsLogbook> reloaded = logbooks;
        // Same id, new status and no files: a change in place, not a removal.
        reloaded[123] = logbookWith(124, QStringLiteral("Dinilai"), 0);
        reloaded.remove(150);                   // below the reader
        reloaded.remove(10, 2);                 // above the reader
        reloaded.insert(0, logbookWith(500));   // a new one at the top
        reloaded.insert(140, logbookWith(501)); // and one below
        // Above the reader two rows left and one came, so the reader's rows move up one: id 121
        // from row 120 to 119, id 123 from 122 to 121, id 125 from 124 to 123.
        page.setLogbooks(reloaded);

        QCOMPARE(reset.count(), 0);
        QCOMPARE(page.logbooks(), reloaded);
        QCOMPARE(page.model()->logbookAt(0).id, 500);
        QCOMPARE(page.model()->logbookAt(140).id, 501);
        // The reader's place: the same logbook at the same height, the same current card with
        // the keyboard.
        const int top = view->indexAt(QPoint(40, topY + 5)).row();
        QCOMPARE(page.model()->logbookAt(top).id, 121);
        // The logbook is at the same height: the scroll offset moved with the rows.
        QCOMPARE(view->visualRect(page.model()->index(top, 0)).top(), topY);
        QVERIFY(view->hasFocus());
        // The current card is still id 123 and still has the keyboard.
        QCOMPARE(page.model()->logbookAt(view->currentIndex().row()).id, 123);
        // Rows that stayed are the same rows; the changed one shows its new state.
        QVERIFY(stayed.isValid());
        QCOMPARE(page.model()->logbookAt(stayed.row()).id, 125);
        QVERIFY(graded.isValid());
        // The graded row shows the regrade label and no file count.
        QCOMPARE(graded.data(LogbookListModel::ReviewLabelRole).toString(), u"Nilai ulang"_qs);
        QCOMPARE(graded.data(LogbookListModel::EvidenceCountRole).toString(), QString());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        QVERIFY(list->child(graded.row())->text(QAccessible::Name).endsWith(u", Dinilai"_qs));
        // Its card is measured anew: it ends where the next begins.
        const QRect gradedItem = view->visualRect(graded);
        // The row's height is its new size hint, so it was measured again after losing its files.
        QCOMPARE(gradedItem.height(), view->sizeHintForIndex(graded).height());
        // The next row starts right after it, so no stale height leaves a gap or an overlap.
        QCOMPARE(view->visualRect(page.model()->index(graded.row() + 1, 0)).top(),
                 gradedItem.bottom() + 1);

        // A change alone that makes a card shorter: the cards under it follow.
        view->scrollToTop();
        QList<WindowsLogbook> shorter = reloaded;
        // Row 1 holds id 1; clearing its summary is the only change in this reload.
        shorter[1].summary.clear();
        page.setLogbooks(shorter);
        QCOMPARE(reset.count(), 0);
        const QRect shortItem = view->visualRect(page.model()->index(1, 0));
        QCOMPARE(shortItem.height(), view->sizeHintForIndex(page.model()->index(1, 0)).height());
        // The row under it moves up to meet the shorter card.
        QCOMPARE(view->visualRect(page.model()->index(2, 0)).top(), shortItem.bottom() + 1);

        // Another order is shown as it comes.
        std::reverse(reloaded.begin(), reloaded.end());
        page.setLogbooks(reloaded);
        QCOMPARE(page.logbooks(), reloaded);
        // Reversed, the list starts with id 200, the last logbook of the previous order.
        QCOMPARE(page.model()->logbookAt(0).id, 200);
        // Rows stay packed one after another in the new order.
        QCOMPARE(view->visualRect(page.model()->index(1, 0)).top(),
                 view->visualRect(page.model()->index(0, 0)).bottom() + 1);
    }

    // ---- the sheet

    void initialValues_data() {
        QTest::addColumn<std::optional<QString>>("storedGrade");
        QTest::addColumn<std::optional<qint64>>("storedRating");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("gradeText");
        QTest::addColumn<double>("rating");
        QTest::addColumn<QString>("ratingText");
        const auto text = [](const char* value) {
            return std::optional<QString>(QString::fromUtf8(value));
        };
        const auto none = std::optional<QString>();
        // A lower-case stored grade is shown upper-case.
        QTest::newRow("lower-case grade") << text("c") << std::optional<qint64>(3) << "C"
                                          << "C — Cukup" << 3.0 << "3 / 5";
        QTest::newRow("upper-case grade") << text("A") << std::optional<qint64>(5) << "A"
                                          << "A — Baik Sekali" << 5.0 << "5 / 5";
        QTest::newRow("last grade") << text("e") << std::optional<qint64>(1) << "E"
                                    << "E — Tidak mengirim logbook" << 1.0 << "1 / 5";
        // "A+" is none of the five grades, so B is used; rating 0 is raised to 1.
        QTest::newRow("unknown grade, rating 0") << text("A+") << std::optional<qint64>(0) << "B"
                                                 << "B — Baik" << 1.0 << "1 / 5";
        // An empty grade also falls back to B; rating 9 is lowered to 5.
        QTest::newRow("empty grade, rating 9") << text("") << std::optional<qint64>(9) << "B"
                                               << "B — Baik" << 5.0 << "5 / 5";
        // With nothing stored the sheet starts at B and 4.
        QTest::newRow("nothing stored") << none << std::optional<qint64>() << "B"
                                        << "B — Baik" << 4.0 << "4 / 5";
        // A negative rating is raised to 1.
        QTest::newRow("negative rating") << text("d") << std::optional<qint64>(-3) << "D"
                                         << "D — Kurang" << 1.0 << "1 / 5";
        // Stops lie 4/14 apart (1.857 and 2.143 around 2), yet a stored 2 stays exactly 2.0 and
        // reads "2 / 5".
        QTest::newRow("rating between slider stops") << text("b") << std::optional<qint64>(2) << "B"
                                                     << "B — Baik" << 2.0 << "2 / 5";
    }

    void initialValues() {
        QFETCH(std::optional<QString>, storedGrade);
        QFETCH(std::optional<qint64>, storedRating);
        QFETCH(QString, grade);
        QFETCH(QString, gradeText);
        QFETCH(double, rating);
        QFETCH(QString, ratingText);
        WindowsLogbook logbook = logbookWith(4);
        logbook.grade = storedGrade;
        logbook.fieldRating = storedRating;
        logbook.note = QStringLiteral("Catatan lama");
        ReviewSheet sheet(logbook, {}, window->content);
        // The state holds the letter alone; the pop-up text joins it with its gradeLabel.
        QCOMPARE(sheet.state()->grade(), grade);
        QCOMPARE(sheet.state()->rating(), rating);
        QCOMPARE(sheet.gradeBox()->currentText(), gradeText);
        QCOMPARE(sheet.ratingText()->text(), ratingText);
        QCOMPARE(sheet.noteEdit()->toPlainText(), QStringLiteral("Catatan lama"));
        QVERIFY(!sheet.state()->saving());
        QVERIFY(!sheet.state()->error());
        QCOMPARE(sheet.saveButton()->text(), QStringLiteral("Simpan penilaian"));
        QCOMPARE(sheet.header()->title(), QStringLiteral("Review Menginput data stok gudang 4"));

        // The pop-up offers the five grades in order; the rating follows the slider's stops.
        QStringList items;
        for (int i = 0; i < sheet.gradeBox()->count(); ++i) {
            items << sheet.gradeBox()->itemText(i);
        }
        QCOMPARE(items, (QStringList{u"A — Baik Sekali"_qs, u"B — Baik"_qs, u"C — Cukup"_qs,
                                     u"D — Kurang"_qs, u"E — Tidak mengirim logbook"_qs}));
        // Fifteen stops from 1 to 5.
        QCOMPARE(sheet.ratingSlider()->maximum() - sheet.ratingSlider()->minimum() + 1, 15);
        sheet.ratingSlider()->setValue(sheet.ratingSlider()->minimum() + 6);
        // Stop 6 is 1 + 6 × 4/14 ≈ 2.714, shown rounded as "3 / 5".
        QCOMPARE(sheet.state()->rating(), 1.0 + 6 * 4.0 / 14);
        QCOMPARE(sheet.ratingText()->text(), QStringLiteral("3 / 5"));
    }

    void gradeLabels() {
        QCOMPARE(gradeLabel(QStringLiteral("A")), QStringLiteral("Baik Sekali"));
        QCOMPARE(gradeLabel(QStringLiteral("B")), QStringLiteral("Baik"));
        QCOMPARE(gradeLabel(QStringLiteral("C")), QStringLiteral("Cukup"));
        QCOMPARE(gradeLabel(QStringLiteral("D")), QStringLiteral("Kurang"));
        QCOMPARE(gradeLabel(QStringLiteral("E")), QStringLiteral("Tidak mengirim logbook"));
        // The labels match only upper-case letters; anything else comes back unchanged.
        QCOMPARE(gradeLabel(QStringLiteral("a")), QStringLiteral("a"));
        QCOMPARE(gradeLabel(QStringLiteral("A+")), QStringLiteral("A+"));
        QCOMPARE(gradeLabel(QString()), QString());
    }

    void blankFeedbackSendsNothing_data() {
        QTest::addColumn<QString>("feedback");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("     ");
        // Tabs and newlines count as blank like spaces.
        QTest::newRow("blank lines and tabs") << QStringLiteral(" \n\t\n ");
    }

    void blankFeedbackSendsNothing() {
        QFETCH(QString, feedback);
        // A successful reply is scripted, so only the sheet's own check can keep the request from
        // going out.
        server->on("POST", gradeRequestPath(), ScriptedReply::json(200, R"({"success":true})"));
        auto result = std::make_shared<std::optional<bool>>();
        auto running = recordResult(
            runReviewSheet(window->content, logbookWith(5),
                           gradeSaveAction(*api, [] { return QStringLiteral("akses-1"); })),
            result);
        // The slot expects the sheet to be open as soon as runReviewSheet has been called.
        ReviewSheet* sheet = window->sheet();
        QVERIFY(sheet);
        sheet->noteEdit()->setPlainText(feedback);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(sheet->errorNotice()->isVisible());
        QCOMPARE(sheet->errorNotice()->message(), QStringLiteral("Feedback mentor wajib diisi."));
        QVERIFY(sheet->errorNotice()->isError());
        QVERIFY(!sheet->state()->saving());
        QVERIFY(sheet->saveButton()->isEnabled());
        // Nothing went out, and the sheet stays open.
        QCOMPARE(api->client().transfersInFlight(), 0);
        QVERIFY(server->requests().isEmpty());
        // The sheet has not finished: the optional is still empty.
        QVERIFY(!*result);
        QVERIFY(window->sheet());

        // Changing an input keeps the message until the next press.
        sheet->gradeBox()->setCurrentIndex(0);
        QVERIFY(sheet->errorNotice()->isVisible());
        // The grade change counts as unsaved input, so Cancel raises the discard question even
        // though the feedback is blank.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        discardChanges();
        QTRY_VERIFY(*result);
        QCOMPARE(**result, false);
    }

    void gradeIsSentTrimmedWithRoundedRating_data() {
        QTest::addColumn<std::optional<qint64>>("storedRating");
        QTest::addColumn<int>("stop");
        QTest::addColumn<qint64>("sentRating");
        QTest::addColumn<QString>("ratingText");
        // A stop of -1 leaves the slider untouched; the ratings sent are the rounded slider
        // values.
        QTest::newRow("stored rating, slider untouched")
            << std::optional<qint64>(2) << -1 << qint64(2) << "2 / 5";
        QTest::newRow("no rating, slider untouched")
            << std::optional<qint64>() << -1 << qint64(4) << "4 / 5";
        // Stop 13 is 1 + 13 × 4/14 ≈ 4.714, sent as 5.
        QTest::newRow("stop 13 of 14 (4.71)")
            << std::optional<qint64>() << 13 << qint64(5) << "5 / 5";
        QTest::newRow("stop 6 (2.71)") << std::optional<qint64>() << 6 << qint64(3) << "3 / 5";
        // Stop 5 is 1 + 5 × 4/14 ≈ 2.429, sent as 2.
        QTest::newRow("stop 5 (2.43)") << std::optional<qint64>() << 5 << qint64(2) << "2 / 5";
        // The first stop gives 1, replacing the stored 4.
        QTest::newRow("first stop") << std::optional<qint64>(4) << 0 << qint64(1) << "1 / 5";
    }

    void gradeIsSentTrimmedWithRoundedRating() {
        QFETCH(std::optional<qint64>, storedRating);
        QFETCH(int, stop);
        QFETCH(qint64, sentRating);
        QFETCH(QString, ratingText);
        server->on("POST", gradeRequestPath(),
                   ScriptedReply::json(200, R"({"success":true,"message":"ok"})").after(150ms));
        WindowsLogbook logbook = logbookWith(31);
        logbook.fieldRating = storedRating;
        auto result = std::make_shared<std::optional<bool>>();
        auto running = recordResult(
            runReviewSheet(window->content, logbook,
                           gradeSaveAction(*api, [] { return QStringLiteral("akses-1"); })),
            result);
        ReviewSheet* sheet = window->sheet();
        QVERIFY(sheet);
        // Index 3 is grade D.
        sheet->gradeBox()->setCurrentIndex(3);
        if (stop >= 0) {
            sheet->ratingSlider()->setValue(stop);
        }
        QCOMPARE(sheet->ratingText()->text(), ratingText);
        sheet->noteEdit()->setFocus();
        QTest::keyClicks(sheet->noteEdit(), QStringLiteral("  Rapi dan teliti, pertahankan.  "));
        // The newline from Return and the surrounding spaces are all trimmed before sending (see
        // the "catatan" check).
        QTest::keyClick(sheet->noteEdit(), Qt::Key_Return);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

        // While the grade is on its way nothing closes the sheet.
        QVERIFY(sheet->state()->saving());
        QCOMPARE(sheet->saveButton()->text(), QStringLiteral("Menyimpan..."));
        QVERIFY(!sheet->saveButton()->isEnabled());
        QVERIFY(!sheet->cancelButton()->isEnabled());
        QVERIFY(!sheet->header()->closeButton()->isEnabled());
        // The topmost overlay holds the sheet and refuses to be dismissed while saving.
        ModalOverlay* overlay = ModalOverlay::topmost(window->content);
        QVERIFY(overlay);
        QVERIFY(!overlay->isDismissible());
        QTest::keyClick(overlay, Qt::Key_Escape);
        // Escape changed nothing: the sheet has not finished.
        QVERIFY(!*result);

        QTRY_VERIFY(*result);
        QCOMPARE(**result, true);
        QTRY_VERIFY(!window->sheet());
        const QList<RecordedRequest> sent = server->requestsTo(gradeRequestPath());
        QCOMPARE(sent.size(), qsizetype(1));
        // The token supplier's value is sent as a Bearer token.
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer akses-1"));
        const Json body = sent[0].json();
        // The id and the rating go out as JSON integers, the rating rounded from the slider's real
        // value.
        QVERIFY(body["logbook_id"].is_number_integer());
        QCOMPARE(body["logbook_id"].get<qint64>(), qint64(31));
        QCOMPARE(body["nilai"].get<std::string>(), std::string("D"));
        QVERIFY(body["rating_lapangan"].is_number_integer());
        QCOMPARE(body["rating_lapangan"].get<qint64>(), sentRating);
        QCOMPARE(body["catatan"].get<std::string>(), std::string("Rapi dan teliti, pertahankan."));
    }

    // A rejected grade keeps the sheet open with everything as it was; pressing again sends it.
    void failedGradeKeepsTheSheetOpen() {
        // The server's own message is shown unchanged in the notice, with no prefix.
        server->on(
            "POST", gradeRequestPath(),
            ScriptedReply::json(
                403,
                R"({"success":false,"message":"Logbook ini bukan milik peserta bimbingan Anda."})"));
        auto result = std::make_shared<std::optional<bool>>();
        auto running = recordResult(
            runReviewSheet(window->content, logbookWith(9),
                           gradeSaveAction(*api, [] { return QStringLiteral("akses-1"); })),
            result);
        ReviewSheet* sheet = window->sheet();
        QVERIFY(sheet);
        sheet->gradeBox()->setCurrentIndex(0);
        sheet->ratingSlider()->setValue(10);
        sheet->noteEdit()->setPlainText(QStringLiteral("Sudah baik"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The slot waits for saving to end, not for a result, which stays empty on failure.
        QTRY_VERIFY(!sheet->state()->saving());
        QVERIFY(sheet->errorNotice()->isVisible());
        QCOMPARE(sheet->errorNotice()->message(),
                 QStringLiteral("Logbook ini bukan milik peserta bimbingan Anda."));
        QCOMPARE(sheet->gradeBox()->currentText(), QStringLiteral("A — Baik Sekali"));
        QCOMPARE(sheet->ratingSlider()->value(), 10);
        QCOMPARE(sheet->noteEdit()->toPlainText(), QStringLiteral("Sudah baik"));
        QCOMPARE(sheet->saveButton()->text(), QStringLiteral("Simpan penilaian"));
        QVERIFY(sheet->saveButton()->isEnabled());
        QVERIFY(sheet->cancelButton()->isEnabled());
        // Once the save has failed the overlay may be dismissed again.
        QVERIFY(ModalOverlay::topmost(window->content)->isDismissible());
        QVERIFY(!*result);

        // Scripting the path again changes the answer for the second press.
        server->on("POST", gradeRequestPath(), ScriptedReply::json(200, R"({"success":true})"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // Pressing again hides the old error at once.
        QVERIFY(!sheet->errorNotice()->isVisible());
        QTRY_VERIFY(*result);
        QCOMPARE(**result, true);
        // Two requests: the rejected one and the retry.
        QCOMPARE(server->requestsTo(gradeRequestPath()).size(), qsizetype(2));
    }

    // Failures that are not a rejected request get the fixed prefix.
    void otherSaveFailuresAreNamed() {
        ReviewSheet sheet(
            logbookWith(3),
            [](QString, qint64, QString) -> QCoro::Task<void> {
                throw FileSystemError(QStringLiteral("disk penuh"), QStringLiteral("/tmp/x"));
                co_return;
            },
            window->content);
        sheet.show();
        sheet.noteEdit()->setPlainText(QStringLiteral("Bagus"));
        QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet.state()->saving());
        // A failure other than a rejected request gets the "Penilaian gagal: " prefix before its
        // message.
        QCOMPARE(sheet.state()->error(),
                 std::optional<QString>(QStringLiteral("Penilaian gagal: disk penuh")));
        QCOMPARE(sheet.errorNotice()->message(), QStringLiteral("Penilaian gagal: disk penuh"));
    }

    void closingWithoutSavingGivesFalse_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Batal") << QStringLiteral("cancel");
        QTest::newRow("close button") << QStringLiteral("close");
        QTest::newRow("Esc") << QStringLiteral("escape");
        QTest::newRow("click outside") << QStringLiteral("outside");
    }

    void closingWithoutSavingGivesFalse() {
        QFETCH(QString, how);
        // Two fields: closing a view moves the keyboard to the first one unless it is given
        // back to where it was.
        auto* first = new QLineEdit(window->content);
        auto* before = new QLineEdit(window->content);
        first->show();
        before->show();
        window->scope.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window->scope));
        // Focus is put on the second field, so a return to the first would fail the final check.
        before->setFocus();
        auto result = std::make_shared<std::optional<bool>>();
        auto running = recordResult(
            runReviewSheet(window->content, logbookWith(6),
                           gradeSaveAction(*api, [] { return QStringLiteral("akses-1"); })),
            result);
        ReviewSheet* sheet = window->sheet();
        QVERIFY(sheet);
        sheet->noteEdit()->setPlainText(QStringLiteral("Tidak jadi"));
        ModalOverlay* overlay = ModalOverlay::topmost(window->content);
        if (how == u"cancel") {
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        } else if (how == u"close") {
            QTest::mouseClick(sheet->header()->closeButton(), Qt::LeftButton);
        } else if (how == u"escape") {
            QTest::keyClick(sheet->noteEdit(), Qt::Key_Escape);
        } else {
            // A click near the overlay's corner, away from the sheet's panel.
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
            // The sheet stays open: only its own buttons close it.
            deliverPostedEvents();
            QVERIFY(!*result);
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        }
        // The typed feedback would be lost: the sheet asks first.
        discardChanges();
        QTRY_VERIFY(*result);
        QCOMPARE(**result, false);
        QTRY_VERIFY(!window->sheet());
        // No request went out on any of the four ways.
        QVERIFY(server->requests().isEmpty());
        // The keyboard is back where it was.
        QCOMPARE(QApplication::focusWidget(), before);
    }

    // A sheet that is gone when the reply comes is left alone.
    void sheetClosedBeforeTheReplyIsUntouched_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("accepted") << false;
        QTest::newRow("rejected") << true;
    }

    void sheetClosedBeforeTheReplyIsUntouched() {
        QFETCH(bool, fails);
        ReplyRelease reply;
        bool answered = false;
        // The sheet is created without a parent and handed to runReviewSheet, which shows it in
        // the window.
        auto* sheet =
            new ReviewSheet(logbookWith(12), [&reply, &answered, fails](QString, qint64, QString) {
                // Each save waits on the test's ReplyRelease, so the save stays pending until
                // released is emitted.
                return answerLater(&reply, &answered, fails);
            });
        auto result = std::make_shared<std::optional<bool>>();
        auto running = recordResult(runReviewSheet(window->content, sheet), result);
        // Becomes null when the sheet is deleted.
        const QPointer<ReviewSheet> watched(sheet);
        sheet->noteEdit()->setPlainText(QStringLiteral("Bagus"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(sheet->state()->saving());
        // The window goes away while the grade is on its way.
        window.reset();
        // Deleting the window took the sheet with it.
        QVERIFY(!watched);
        QTRY_VERIFY(*result);
        // A sheet destroyed during a save ends with false, as if closed without saving.
        QCOMPARE(**result, false);
        // Released only after the sheet is gone; answered shows the save then ran on to its end,
        // and for the rejected row threw, with no sheet left.
        emit reply.released();
        QTRY_VERIFY(answered);
    }

    // ---- evidence

    void evidenceMetadataSizes_data() {
        QTest::addColumn<std::optional<QString>>("mimeType");
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::addColumn<QString>("text");
        const auto mime = [](const char* value) {
            return std::optional<QString>(QString::fromUtf8(value));
        };
        const auto size = [](qint64 value) { return std::optional<qint64>(value); };
        const std::optional<QString> noMime;
        const std::optional<qint64> noSize;
        // Below one MiB sizes show in KB rounded half up, but never below 1: 511 bytes is 0.499 KB
        // yet shows "1 KB".
        QTest::newRow("1 byte") << noMime << size(1) << "1 KB";
        QTest::newRow("511 bytes") << noMime << size(511) << "1 KB";
        QTest::newRow("1,536 bytes, a half up") << noMime << size(1536) << "2 KB";
        // 1535 / 1024 ≈ 1.499 rounds down to 1, while 1536 is exactly 1.5 and rounds up.
        QTest::newRow("1,535 bytes") << noMime << size(1535) << "1 KB";
        QTest::newRow("1,048,575 bytes") << noMime << size(1048575) << "1024 KB";
        // From 1,048,576 bytes the unit is MB with one decimal; one byte less still shows "1024
        // KB".
        QTest::newRow("1,048,576 bytes") << noMime << size(1048576) << "1.0 MB";
        QTest::newRow("1,572,864 bytes") << noMime << size(1572864) << "1.5 MB";
        // Type and size join with " • ".
        QTest::newRow("png of 2,560 bytes")
            << mime("image/png") << size(2560) << "image/png • 3 KB";
        QTest::newRow("type only") << mime("application/pdf") << noSize << "application/pdf";
        // A size of zero or less shows nothing, and an empty type counts as no type.
        QTest::newRow("size 0") << noMime << size(0) << "";
        QTest::newRow("negative size") << mime("") << size(-5) << "";
        QTest::newRow("nothing") << noMime << noSize << "";
        QTest::newRow("empty type") << mime("") << noSize << "";
    }

    void evidenceMetadataSizes() {
        QFETCH(std::optional<QString>, mimeType);
        QFETCH(std::optional<qint64>, size);
        QFETCH(QString, text);
        QCOMPARE(evidenceMetadata(evidenceFile(QStringLiteral("bukti.png"), mimeType, size)), text);
    }

    // The sheet warns about a logbook without evidence; with files it lists them, with their
    // description line only where there is one.
    void evidenceInTheSheet() {
        // Without files there is no list, only a notice that is not styled as an error.
        ReviewSheet bare(logbookWith(20, QStringLiteral("Menunggu Review"), 0), {},
                         window->content);
        QVERIFY(!bare.evidenceList());
        QVERIFY(bare.missingEvidenceNotice());
        QCOMPARE(bare.missingEvidenceNotice()->message(),
                 QStringLiteral("Bukti pekerjaan tidak tersedia."));
        QVERIFY(!bare.missingEvidenceNotice()->isError());

        WindowsLogbook logbook = logbookWith(21, QStringLiteral("Dinilai"), 0);
        logbook.evidenceFiles = {
            evidenceFile(QStringLiteral("foto-rak.jpg"), QStringLiteral("image/jpeg"), 2560),
            evidenceFile(QString(), std::nullopt, std::nullopt)};
        ReviewSheet sheet(logbook, {}, window->content);
        QVERIFY(!sheet.missingEvidenceNotice());
        QVERIFY(sheet.evidenceList());
        const auto headings = sheet.evidenceList()->findChildren<FieldHeading*>();
        QCOMPARE(headings.size(), qsizetype(1));
        // The heading carries the file count.
        QCOMPARE(headings[0]->text(), QStringLiteral("Bukti pekerjaan (2)"));
        const auto cards = sheet.evidenceList()->findChildren<HoverCard*>();
        QCOMPARE(cards.size(), qsizetype(2));
        QCOMPARE(cards[0]->accessibleName(), QStringLiteral("foto-rak.jpg, image/jpeg • 3 KB"));
        // An unnamed file is named by its 1-based position.
        QCOMPARE(cards[1]->accessibleName(), QStringLiteral("Bukti pekerjaan 2"));
        // With no type or size the card has only its name line.
        QCOMPARE(cards[1]->findChildren<TextLabel*>().size(), qsizetype(1));
    }

    void uploadedNamesShowAsPlainText_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("markup") << u"<b>laporan</b><img src=x>.png"_qs;
        QTest::newRow("link") << u"<a href=\"https://x\">klik</a>.jpg"_qs;
        QTest::newRow("entities and blanks") << u"R&amp;D  &lt;final&gt;.pdf"_qs;
        QTest::newRow("plain") << u"foto rak.jpg"_qs;
    }

    // A file name (and a title) the server sends is shown in a tooltip as the characters it
    // is made of: a tooltip that looks like markup would otherwise be read as rich text.
    void uploadedNamesShowAsPlainText() {
        QFETCH(QString, name);
        WindowsLogbook logbook = logbookWith(22, QStringLiteral("Menunggu Review"), 0);
        logbook.title = name;
        logbook.evidenceFiles = {evidenceFile(name, QStringLiteral("image/png"), 2560)};
        ReviewSheet sheet(logbook, {}, window->content);
        const auto cards = sheet.evidenceList()->findChildren<HoverCard*>();
        QCOMPARE(cards.size(), qsizetype(1));
        // What the tooltip shows, the way it shows it.
        const auto shown = [](const QString& tip) {
            QTextDocument document;
            if (Qt::mightBeRichText(tip)) {
                document.setHtml(tip);
            } else {
                document.setPlainText(tip);
            }
            return document.toPlainText();
        };
        // Equal only if the name's markup comes out as literal characters, for example "&amp;"
        // staying five characters instead of becoming "&".
        QCOMPARE(shown(cards[0]->toolTip()), name);
        const auto titles = sheet.header()->findChildren<QWidget*>();
        // The title's tooltip may sit on any widget in the header, so all of them are searched.
        const bool titleShown =
            std::any_of(titles.cbegin(), titles.cend(), [&](const QWidget* widget) {
                return !widget->toolTip().isEmpty() &&
                       shown(widget->toolTip()) == QStringLiteral("Review ") + name;
            });
        QVERIFY(titleShown);
        // The card's own line of the name is plain text too.
        QCOMPARE(cards[0]->accessibleName(), name + QStringLiteral(", image/png • 3 KB"));
    }

    // Each evidence file opens the photo viewer on its address, over the sheet, which stays.
    void evidenceOpensInTheViewer() {
        auto result = std::make_shared<std::optional<bool>>();
        auto running = recordResult(
            runReviewSheet(window->content, logbookWith(23),
                           gradeSaveAction(*api, [] { return QStringLiteral("akses-1"); })),
            result);
        ReviewSheet* sheet = window->sheet();
        QVERIFY(sheet);
        const auto cards = sheet->evidenceList()->findChildren<HoverCard*>();
        QCOMPARE(cards.size(), qsizetype(2));
        // The second card opens the second file.
        QTest::mouseClick(cards[1], Qt::LeftButton);
        auto* viewer = window->scope.findChild<PhotoViewer*>();
        QVERIFY(viewer);
        QCOMPARE(viewer->url(), sheet->logbook().evidenceFiles[1].url);
        ModalOverlay* top = ModalOverlay::topmost(window->content);
        QVERIFY(top);
        // The viewer is the topmost overlay's panel, above the sheet.
        QCOMPARE(top->panel(), viewer);

        // Escape closes only the viewer: the sheet stays open with no result.
        QTest::keyClick(top, Qt::Key_Escape);
        QTRY_VERIFY(!window->scope.findChild<PhotoViewer*>());
        QVERIFY(window->sheet());
        QVERIFY(!*result);
        // The sheet is the topmost overlay again.
        QCOMPARE(ModalOverlay::topmost(window->content)->panel(), sheet);
    }

    void participantCommentIsShownWhenPresent() {
        WindowsLogbook logbook = logbookWith(22);
        ReviewSheet without(logbook, {}, window->content);
        // Without a participant comment the sheet has no label for one.
        QVERIFY(!hasLabel(&without, QStringLiteral("Komentar peserta")));

        logbook.participantComment = QStringLiteral("Terima kasih atas masukannya.");
        logbook.participantCommentedAt = QStringLiteral("2024-05-03 09:12");
        ReviewSheet with(logbook, {}, window->content);
        QVERIFY(hasLabel(&with, QStringLiteral("Komentar peserta")));
        QVERIFY(hasLabel(&with, QStringLiteral("Terima kasih atas masukannya.")));
        QVERIFY(hasLabel(&with, QStringLiteral("2024-05-03 09:12")));
    }

    // ---- end to end

    // A mentor signs in, opens a waiting logbook from the page, grades it, and the next read
    // of the assigned logbooks shows it graded.
    void mentorGradesALogbookOnTheDemoServer() {
        DemoServer demo;
        demo.start();
        ApiService demoApi(*sessions, demo.settings());
        const DemoAccount mentor = demo.account(QStringLiteral("mentor"));
        // Signs in with the demo account's credentials; the reply's "data" object carries the
        // tokens, the expiry and the user.
        const HttpReply signedIn = awaitTask(demoApi.login(mentor.email, mentor.password));
        const Json& data = signedIn.data.at("data");
        const QString token = qtText(data.at("token"));
        // Stores the session so the sessions service holds the signed-in mentor, as after a real
        // sign-in.
        awaitTask(sessions->save(data.at("expires_in").get<qint64>(),
                                 qtText(data.at("refresh_token")), token,
                                 AppUser::fromJson(data.at("user"))));

        const QList<WindowsLogbook> before =
            readWindowsLogbooks(awaitTask(demoApi.assignedLogbooks(token)).data);
        // The first logbook whose status is not "dinilai" in lower case; -1 if every one is
        // graded, which fails the next check.
        qsizetype waiting = -1;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before[i].status.toLower() != u"dinilai") {
                waiting = i;
                break;
            }
        }
        QVERIFY(waiting >= 0);
        const qint64 id = before[waiting].id;

        auto result = std::make_shared<std::optional<bool>>();
        // Empty until the page's callback starts the sheet; kept in the slot's scope so the task
        // outlives the callback.
        std::optional<QCoro::Task<void>> running;
        LogbookPage page(
            before,
            [&](const WindowsLogbook& logbook) {
                // emplace keeps the running task after the lambda returns.
                running.emplace(recordResult(
                    runReviewSheet(window->content, logbook,
                                   gradeSaveAction(demoApi, [token] { return token; })),
                    result));
            },
            window->content);
        page.setGeometry(window->content->rect());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Brings the row into view so its button's rectangle is on screen before the click.
        page.listView()->scrollTo(page.model()->index(static_cast<int>(waiting), 0));
        QCOMPARE(page.model()
                     ->index(static_cast<int>(waiting), 0)
                     .data(LogbookListModel::ReviewLabelRole)
                     .toString(),
                 QStringLiteral("Beri nilai"));
        QTest::mouseClick(page.listView()->viewport(), Qt::LeftButton, {},
                          page.reviewButtonRect(static_cast<int>(waiting)).center());
        ReviewSheet* sheet = window->sheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->logbook().id, id);
        sheet->gradeBox()->setCurrentIndex(0);
        // The last stop gives rating 5.
        sheet->ratingSlider()->setValue(sheet->ratingSlider()->maximum());
        sheet->noteEdit()->setFocus();
        // The spaces around the feedback are trimmed before it is stored (see the note check
        // below).
        QTest::keyClicks(sheet->noteEdit(), QStringLiteral(" Laporan lengkap dan rapi. "));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // A longer wait for the round trip through the demo server.
        QTRY_VERIFY_WITH_TIMEOUT(*result, 10000);
        QCOMPARE(**result, true);
        // Exactly one grading request reached the demo server.
        QCOMPARE(demo.requestCount(QStringLiteral("logbook/nilai/")), 1);

        const QList<WindowsLogbook> after =
            readWindowsLogbooks(awaitTask(demoApi.assignedLogbooks(token)).data);
        const auto graded = std::find_if(after.cbegin(), after.cend(),
                                         [id](const WindowsLogbook& l) { return l.id == id; });
        QVERIFY(graded != after.cend());
        QCOMPARE(graded->status, QStringLiteral("Dinilai"));
        QCOMPARE(graded->grade, std::optional<QString>(QStringLiteral("A")));
        QCOMPARE(graded->fieldRating, std::optional<qint64>(5));
        QCOMPARE(graded->note, std::optional<QString>(QStringLiteral("Laporan lengkap dan rapi.")));

        // The page shows the reloaded list with the new label, and the sheet opens from the
        // stored review.
        page.setLogbooks(after);
        // The page shows the list in its given order, so the logbook's position in it is its row.
        const int row = static_cast<int>(std::distance(after.cbegin(), graded));
        QCOMPARE(page.model()->index(row, 0).data(LogbookListModel::ReviewLabelRole).toString(),
                 QStringLiteral("Nilai ulang"));
        ReviewSheet reopened(*graded, {}, window->content);
        // A sheet opened on the stored review starts from the saved grade, rating and note.
        QCOMPARE(reopened.gradeBox()->currentText(), QStringLiteral("A — Baik Sekali"));
        QCOMPARE(reopened.ratingText()->text(), QStringLiteral("5 / 5"));
        QCOMPARE(reopened.noteEdit()->toPlainText(), QStringLiteral("Laporan lengkap dan rapi."));
    }

private:
    // Answers "Buang perubahan" to the question before changed input is lost.
    void discardChanges() {
        QWidget* alert = nullptr;
        // Retried, because the alert appears only after the sheet's close request; the panel is
        // stored in alert as the condition is checked.
        QTRY_VERIFY((alert = ModalOverlay::topmost(window->content)->panel())->accessibleName() ==
                    u"Penilaian belum disimpan");
        // Found by its visible text among the alert's buttons.
        QPushButton* discard = visibleButton(alert, QStringLiteral("Buang perubahan"));
        QVERIFY(discard);
        QTest::mouseClick(discard, Qt::LeftButton);
    }

    // True when any QLabel under root shows exactly this text.
    static bool hasLabel(QWidget* root, const QString& text) {
        const auto labels = root->findChildren<QLabel*>();
        return std::any_of(labels.cbegin(), labels.cend(),
                           [&text](const QLabel* label) { return label->text() == text; });
    }

    // Held by unique_ptr so init and cleanup can build and destroy them for every slot.
    std::unique_ptr<TemporarySessionStore> store;
    std::unique_ptr<SessionService> sessions;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<Window> window;
};

// The slots need a full application because they create widgets.
QTEST_MAIN(TestLogbookReview)
#include "tst_logbook_review.moc"
