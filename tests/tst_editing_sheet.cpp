/*
 * Tests the behaviour the review and profile editing sheets share. Most slots drive a sheet's
 * state object directly through openEditor, whose save callback records the trimmed input in a
 * shared list and then waits for an Answer signal before it returns or throws. The test therefore
 * decides when each save ends and how. Data rows cover refused input, the saving flag, a second
 * press during a save, and the message for each kind of failure. One slot opens a real sheet in a
 * shown window to check that its form fits without scrolling.
 */
#include "macos/sheets/edit_profile_sheet.h"
#include "macos/sheets/review_sheet.h"
#include "macos/style/accessibility_settings.h"
#include "services/errors.h"
#include "services/http_client.h"
#include "support/session_fixture.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <qcoro/qcorosignal.h>

#include <functional>
#include <memory>
#include <optional>

// Registers the optional string so QTest can use it as a data column type in outcomeOfASave_data.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// How the opener's save action ends.
enum class Outcome { stored, requestFailed, otherFailure, unknownFailure };

// The opener's answer, released by the test. (A signal of our own: awaiting a signal that
// carries Qt's private-signal tag is undefined behaviour in QCoro 0.8 with Qt 6.4.)
class Answer : public QObject {
    Q_OBJECT
signals:
    void given();
};

// Stands in for the opener's save action. It suspends until the test emits given, then either
// returns or throws, so each failing outcome reaches the sheet as a different type: HttpFailure,
// KestrelError, or a plain int.
QCoro::Task<void> answerWhenGiven(Answer* answer, Outcome outcome) {
    co_await qCoro(answer, &Answer::given);
    switch (outcome) {
    case Outcome::stored:
        co_return;
    case Outcome::requestFailed:
        throw HttpFailure(HttpFailureKind::receiveTimeout, {}, std::nullopt,
                          QStringLiteral("stalled"));
    case Outcome::otherFailure:
        throw KestrelError(QStringLiteral("disk penuh"));
    case Outcome::unknownFailure:
        // An int derives from no exception class, so this outcome reaches only a catch-all path;
        // the data rows expect the prefixed unknown-error phrase for it.
        throw 42;
    }
}

// One of the two editing sheets' states, driven without a widget: `sent` collects the input
// that reached the opener's save action (the trimmed feedback, or the trimmed name).
struct Editor {
    std::unique_ptr<EditingSheetState> state;
    std::function<void(const QString&)> type;
    // Shared so the save callbacks, which copy this pointer by value in openEditor, keep appending
    // to the same list after the Editor is returned.
    std::shared_ptr<QStringList> sent = std::make_shared<QStringList>();
};

// The Answer pointer is captured raw, so it must outlive every save task; each test declares
// Answer before Editor, so Answer is destroyed last.
Editor openEditor(const QString& sheet, Answer* answer, Outcome outcome) {
    Editor editor;
    auto sent = editor.sent;
    if (sheet == u"review") {
        WindowsLogbook logbook;
        logbook.id = 4;
        logbook.title = QStringLiteral("Menginput data stok");
        // Only the note argument is recorded; the other two are ignored.
        auto* state = new ReviewSheetState(logbook, [=](QString, qint64, QString note) {
            sent->append(note);
            return answerWhenGiven(answer, outcome);
        });
        editor.state.reset(state);
        // The raw state pointer captured here stays valid only while editor.state still owns the
        // object.
        editor.type = [state](const QString& text) { state->note()->setPlainText(text); };
    } else {
        AppUser user;
        user.name = QStringLiteral("Sari");
        user.email = QStringLiteral("sari@kestrel.test");
        user.role = sheet == u"profile (mentor)" ? UserRole::mentor : UserRole::admin;
        auto* state = new EditProfileSheetState(user, [=](FormFields fields) {
            // Takes the value of the first form field; the expected sent list of just "Bagus"
            // shows it is the trimmed name.
            sent->append(fields.first().second);
            return answerWhenGiven(answer, outcome);
        });
        editor.state.reset(state);
        editor.type = [state](const QString& text) {
            state->setText(EditProfileSheetState::Field::name, text);
        };
    }
    return editor;
}

// One of the two sheets as its opener builds it.
EditingSheet* makeSheet(const QString& sheet) {
    // The review logbook gets text in every shown field so the form has real content height. Both
    // sheets get an empty save action because the only caller cancels.
    if (sheet == u"review") {
        WindowsLogbook logbook;
        logbook.title = QStringLiteral("Menginput data stok");
        logbook.participant = QStringLiteral("Budi Santoso");
        logbook.summary = QStringLiteral("Mencocokkan stok fisik dengan catatan sistem.");
        logbook.participantComment = QStringLiteral("Sudah saya perbaiki.");
        return new ReviewSheet(logbook, {});
    }
    AppUser user;
    user.name = QStringLiteral("Sari");
    user.email = QStringLiteral("sari@kestrel.test");
    user.role = sheet == u"profile (mentor)" ? UserRole::mentor : UserRole::admin;
    return new EditProfileSheet(user, {});
}

} // namespace

// Declared outside the anonymous namespace, after Outcome, so QTest can carry Outcome in a data
// column.
Q_DECLARE_METATYPE(Outcome)

// The pattern the grading sheet and the profile editor share, on their states alone: the
// check before anything is sent, the saving flag, the message of each kind of failure and
// the request to close after a save.
class TestEditingSheet : public QObject {
    Q_OBJECT

private slots:
    // The rows cover whitespace-only feedback, whitespace-only name, and a null QString for the
    // mentor role; each expects its sheet's fixed message.
    void refusedInputsSendNothing_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("message");
        QTest::newRow("review: blank feedback")
            << u"review"_qs << u" \n\t "_qs << u"Feedback mentor wajib diisi."_qs;
        QTest::newRow("profile: blank name")
            << u"profile"_qs << u"   "_qs << u"Nama dan email wajib diisi."_qs;
        QTest::newRow("mentor profile: empty name")
            << u"profile (mentor)"_qs << QString() << u"Nama dan email wajib diisi."_qs;
    }
    void refusedInputsSendNothing() {
        QFETCH(QString, sheet);
        QFETCH(QString, refused);
        QFETCH(QString, message);
        Answer answer;
        Editor editor = openEditor(sheet, &answer, Outcome::stored);
        QSignalSpy changed(editor.state.get(), &EditingSheetState::changed);
        QSignalSpy saved(editor.state.get(), &EditingSheetState::saved);

        editor.type(refused);
        // The refused save never reaches the callback (sent stays empty), so it finishes without
        // the Answer being emitted.
        awaitTask(editor.state->save());
        QCOMPARE(editor.state->error(), std::optional<QString>(message));
        QVERIFY(!editor.state->saving());
        // The spy starts before the refused text is typed, so this single expected emission covers
        // typing and the refused save together.
        QCOMPARE(changed.size(), 1);
        QVERIFY(editor.sent->isEmpty());

        // The message stays until the next press, which clears it as the save starts.
        editor.type(u"  Bagus  "_qs);
        QCOMPARE(editor.state->error(), std::optional<QString>(message));
        auto saving = editor.state->save();
        QVERIFY(editor.state->saving());
        QVERIFY(!editor.state->error());
        QCOMPARE(*editor.sent, QStringList{u"Bagus"_qs});
        // Outcome::stored lets the callback return normally, so saved fires once.
        emit answer.given();
        awaitTask(std::move(saving));
        QCOMPARE(saved.size(), 1);
    }

    // Where the window has room, a sheet opens as tall as its form: nothing scrolls.
    void sheetOpensAsTallAsItsForm_data() {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("review") << u"review"_qs;
        QTest::newRow("profile") << u"profile"_qs;
        QTest::newRow("mentor profile") << u"profile (mentor)"_qs;
    }
    // At 1100 by 900 the window is taller than any of the three forms. A vertical scrollbar
    // maximum of 0 shows the content fits. The sheet must also sit clear of the frame's top
    // margin, counted twice.
    void sheetOpensAsTallAsItsForm() {
        QFETCH(QString, sheet);
        MacosAccessibilitySettings settings;
        MacosAccessibilityScope window(&settings);
        window.resize(1100, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EditingSheet* opened = makeSheet(sheet);
        auto running = runEditingSheet(&window, opened);
        const QScrollBar* scroll = opened->findChild<QScrollArea*>()->verticalScrollBar();
        QTRY_VERIFY(opened->isVisible());
        QCOMPARE(scroll->maximum(), 0);
        QVERIFY(opened->height() < window.height() - 2 * opened->sheetFrame().topMargin);

        opened->cancelButton()->click();
        QTRY_VERIFY(running.isReady());
        // Cancelling resolves the running sheet with an invalid value.
        QVERIFY(!awaitTask(std::move(running)).isValid());
    }

    // Builds eight rows: four outcomes for each of review and profile. A request failure gives the
    // same timeout text for both sheets, with no prefix. Another error gives the sheet's prefix
    // plus the exception's text, for example "Profil gagal disimpan: disk penuh". An unknown throw
    // gives the prefix plus a fixed phrase.
    void outcomeOfASave_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<std::optional<QString>>("error");
        const auto text = [](const QString& value) { return std::optional<QString>(value); };
        const QString timeout = u"Server tidak merespons. Periksa koneksi lalu coba lagi."_qs;
        for (const auto& [sheet, prefix] :
             {std::pair(u"review"_qs, u"Penilaian gagal: "_qs),
              std::pair(u"profile"_qs, u"Profil gagal disimpan: "_qs)}) {
            // Held in a QByteArray so constData stays valid while addRow formats %s.
            const QByteArray name = sheet.toUtf8();
            QTest::addRow("%s: stored", name.constData())
                << sheet << Outcome::stored << std::optional<QString>();
            QTest::addRow("%s: request failed", name.constData())
                << sheet << Outcome::requestFailed << text(timeout);
            QTest::addRow("%s: other failure", name.constData())
                << sheet << Outcome::otherFailure << text(prefix + u"disk penuh"_qs);
            QTest::addRow("%s: unknown failure", name.constData())
                << sheet << Outcome::unknownFailure
                << text(prefix + u"kesalahan tidak diketahui."_qs);
        }
    }
    void outcomeOfASave() {
        QFETCH(QString, sheet);
        QFETCH(Outcome, outcome);
        QFETCH(std::optional<QString>, error);
        Answer answer;
        Editor editor = openEditor(sheet, &answer, outcome);
        QSignalSpy saved(editor.state.get(), &EditingSheetState::saved);
        editor.type(u" Bagus "_qs);

        auto saving = editor.state->save();
        QVERIFY(editor.state->saving());
        // A second press while the first is in flight sends nothing.
        auto again = editor.state->save();
        // A press during a save completes at once and leaves sent unchanged, so the callback ran
        // only for the first press.
        QVERIFY(again.isReady());
        QCOMPARE(*editor.sent, QStringList{u"Bagus"_qs});
        // The first save stays pending until the Answer is emitted.
        QVERIFY(!saving.isReady());

        emit answer.given();
        awaitTask(std::move(saving));
        QCOMPARE(editor.state->error(), error);
        QVERIFY(!editor.state->saving());
        // saved fires only when the save ends without an error message; every failure leaves the
        // count at 0.
        QCOMPARE(saved.size(), error ? 0 : 1);
        QCOMPARE(editor.sent->size(), 1);
    }
};

// QTEST_MAIN builds main; sheetOpensAsTallAsItsForm shows widgets, so it needs an application
// object that supports them.
QTEST_MAIN(TestEditingSheet)
#include "tst_editing_sheet.moc"
