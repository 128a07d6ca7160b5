#include "macos/components/components.h"
#include "macos/components/image_loader.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/toast.h"
#include "macos/pages/logbook_list_model.h"
#include "macos/pages/logbook_page.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/shell.h"
#include "macos/shell/shell_content.h"
#include "macos/shell/shell_sidebar.h"
#include "macos/shell/shell_state.h"
#include "macos/shell/sidebar_profile.h"
#include "macos/style/theme.h"
#include "services/grade_outbox.h"
#include "services/review_drafts.h"
#include "support/shell_fixture.h"
#include "support/task_outcome.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
const QString gradePath = TestServer::apiPath(u"logbook/nilai/"_s);
} // namespace

// Grading while the server cannot be reached: the grade waits in the outbox, the cards and the
// sidebar say so, and it goes out once, in order, after the next load that reaches the
// server; a logbook changed meanwhile gets a draft instead, a refused grade stays marked. The
// mentor's shell runs against the TLS test server, which stops listening and listens again on
// the same port.
class TestOffline : public QObject, ShellFixture {
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void gradesKeptOfflineGoOutOnceInOrder();
    void changedLogbookBecomesADraft();
    void refusedGradeStaysMarked();
    void signOutSaysHowManyGradesGo();
    void failureBesideTheOutboxIsIndonesian_data();
    void failureBesideTheOutboxIsIndonesian();
    void keptForLaterAndNextKeepsTheKeyboardInTheFeedback();
    void sidebarPhotoComesWithTheConnection();

private:
    // Opens the review sheet on logbook `id` over the shell; the review's run goes to `review`.
    ReviewSheet* openSheet(qint64 id) {
        std::optional<WindowsLogbook> logbook;
        for (const WindowsLogbook& entry : state().logbooks()) {
            if (entry.id == id) {
                logbook = entry;
            }
        }
        CHECK_OR_RETURN(QVERIFY(logbook), nullptr);
        review.emplace(captureTask(shell->reviewLogbook(*logbook)));
        ReviewSheet* sheet = nullptr;
        CHECK_OR_RETURN(QTRY_VERIFY((sheet = window->findChild<ReviewSheet*>())), nullptr);
        return sheet;
    }

    // Grades logbook `id` while the server cannot be reached and keeps the grade for later.
    void queueGrade(qint64 id, const QString& feedback) {
        QPointer<ReviewSheet> sheet = openSheet(id);
        QVERIFY(sheet);
        sheet->noteEdit()->setPlainText(feedback);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet->state()->saving());
        QVERIFY(sheet->errorNotice()->isVisible());
        QPushButton* later = sheet->errorNotice()->action();
        QVERIFY(later);
        QCOMPARE(later->text(), u"Simpan untuk dikirim nanti"_s);
        QVERIFY(later->isVisible());
        if (renderSheet) {
            render(u"offline-sheet"_s);
            renderSheet = false;
        }
        QTest::mouseClick(later, Qt::LeftButton);
        // The sheet closes as after a save, without the toast of a stored grade.
        QTRY_VERIFY(!sheet);
        QTRY_VERIFY(review->isReady());
        review.reset();
    }

    LogbookListModel* logbookModel() {
        auto* page = qobject_cast<LogbookPage*>(shell->page(PageId::logbooks));
        return page ? page->model() : nullptr;
    }

    // The text of the badge on logbook `id`'s card (empty: its status).
    QString badgeOf(qint64 id) {
        LogbookListModel* model = logbookModel();
        for (int row = 0; model && row < model->rowCount(); ++row) {
            if (model->logbookAt(row).id == id) {
                return model->badgeText(row);
            }
        }
        return u"(no card)"_s;
    }

    // KESTREL_RENDER_DIR keeps the window, light and dark, for review.
    void render(const QString& name) {
        const QString dir = qEnvironmentVariable("KESTREL_RENDER_DIR");
        if (dir.isEmpty()) {
            return;
        }
        QDir().mkpath(dir);
        for (const bool dark : {false, true}) {
            window->setPalette(dark ? darkPalette() : lightPalette());
            QTRY_VERIFY(!shell->content()->isFading());
            QTest::qWait(50);
            window->grab().save(dir + u"/"_s + name + (dark ? u"-dark.png"_s : u"-light.png"_s));
        }
        window->setPalette(lightPalette());
    }

    QStringList toasts() const {
        QStringList messages;
        for (const Toast* toast : window->findChildren<Toast*>()) {
            messages << toast->message();
        }
        return messages;
    }

    std::optional<QCoro::Task<TaskOutcome<void>>> review;
    bool renderSheet = false;
};

void TestOffline::gradesKeptOfflineGoOutOnceInOrder() {
    QVERIFY(showLoadedMentorShell());
    QTRY_VERIFY(!state().refreshing());
    server->becomeUnreachable();

    renderSheet = true;
    queueGrade(11, u"Lengkap dan rapi."_s);
    queueGrade(12, u"Perlu contoh kode."_s);
    GradeOutbox* outbox = state().outbox();
    QVERIFY(outbox);
    QCOMPARE(outbox->count(), qsizetype(2));
    QCOMPARE(outbox->items().at(0).logbookId, 11);
    QCOMPARE(outbox->items().at(1).note, u"Perlu contoh kode."_s);
    QCOMPARE(badgeOf(11), u"Menunggu kirim"_s);
    QCOMPARE(badgeOf(12), u"Menunggu kirim"_s);
    QVERIFY(shell->sidebar()->unsentLabel()->isVisible());
    QCOMPARE(shell->sidebar()->unsentLabel()->plainText(), u"2 menunggu kirim"_s);
    QVERIFY(server->requestsTo(gradePath).isEmpty());

    // A load while the server is away leaves them queued.
    awaitTask(state().refresh());
    QVERIFY(state().offline());
    state().selectPage(2);
    render(u"offline-logbooks"_s);
    QCOMPARE(outbox->count(), qsizetype(2));

    // The server is back: the load that reaches it sends both, in order, once.
    server->on("POST", gradePath, ScriptedReply::json(201, R"({"success":true})"));
    QVERIFY(server->becomeReachable());
    awaitTask(state().refresh());
    QVERIFY(!state().offline());
    const QList<RecordedRequest> sent = server->requestsTo(gradePath);
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent.at(0).body.contains("Lengkap dan rapi."));
    QVERIFY(sent.at(1).body.contains("Perlu contoh kode."));
    QCOMPARE(outbox->count(), qsizetype(0));
    QVERIFY(toasts().contains(u"2 penilaian terkirim"_s));
    // One more load follows for the cards, and nothing is sent again.
    QTRY_VERIFY(!state().refreshing());
    awaitTask(state().refresh());
    QCOMPARE(server->requestsTo(gradePath).size(), 2);
    QCOMPARE(badgeOf(11), QString());
    QVERIFY(shell->sidebar()->unsentLabel()->isHidden());
}

void TestOffline::changedLogbookBecomesADraft() {
    QVERIFY(showLoadedMentorShell());
    QTRY_VERIFY(!state().refreshing());
    server->becomeUnreachable();
    queueGrade(11, u"Lengkap dan rapi."_s);

    // Meanwhile someone graded it on the server.
    const Json changed =
        Json::array({logbook(11, "Membuat API presensi", "Budi Santoso", "dinilai"),
                     logbook(12, "Desain halaman profil", "Siti Aminah", "dinilai")});
    server->on("GET", logbooksPath,
               ScriptedReply::json(200, replyBody(Json{{"logbooks", changed}})));
    server->on("POST", gradePath, ScriptedReply::json(201, R"({"success":true})"));
    QVERIFY(server->becomeReachable());
    awaitTask(state().refresh());

    QVERIFY(server->requestsTo(gradePath).isEmpty());
    QCOMPARE(state().outbox()->count(), qsizetype(0));
    QVERIFY(toasts().contains(u"1 penilaian tidak dikirim: logbook berubah"_s));
    const std::optional<ReviewDraft> draft = state().drafts()->draftFor(11);
    QVERIFY(draft);
    QVERIFY(draft->fromOutbox);
    QCOMPARE(draft->note, u"Lengkap dan rapi."_s);

    // The sheet shows the grade again, with why it was not sent.
    ReviewSheet* sheet = openSheet(11);
    QVERIFY(sheet);
    QCOMPARE(sheet->noteEdit()->toPlainText(), u"Lengkap dan rapi."_s);
    QVERIFY(sheet->draftNotice()->isVisible());
    QCOMPARE(sheet->draftNotice()->message(),
             u"Logbook ini telah diperbarui sejak penilaian dibuat."_s);
    sheet->cancel();
}

void TestOffline::refusedGradeStaysMarked() {
    QVERIFY(showLoadedMentorShell());
    QTRY_VERIFY(!state().refreshing());
    server->becomeUnreachable();
    queueGrade(11, u"Lengkap dan rapi."_s);

    server->on("POST", gradePath,
               ScriptedReply::json(422, R"({"success":false,"message":"Nilai ditolak."})"));
    QVERIFY(server->becomeReachable());
    awaitTask(state().refresh());
    QCOMPARE(server->requestsTo(gradePath).size(), 1);
    GradeOutbox* outbox = state().outbox();
    QCOMPARE(outbox->count(), qsizetype(1));
    QVERIFY(outbox->items().at(0).failed);
    QCOMPARE(badgeOf(11), u"Gagal dikirim"_s);
    // A failed grade waits for the mentor, not for the next load.
    awaitTask(state().refresh());
    QCOMPARE(server->requestsTo(gradePath).size(), 1);

    // The sheet shows the server's message with the queued grade; "Buang" lets it go.
    ReviewSheet* sheet = openSheet(11);
    QVERIFY(sheet);
    QVERIFY(sheet->failedNotice()->isVisible());
    QCOMPARE(sheet->failedNotice()->message(), u"Gagal dikirim: Nilai ditolak."_s);
    QCOMPARE(sheet->noteEdit()->toPlainText(), u"Lengkap dan rapi."_s);
    QTest::mouseClick(sheet->failedNotice()->action(), Qt::LeftButton);
    QTRY_COMPARE(outbox->count(), qsizetype(0));
    QTRY_VERIFY(sheet->failedNotice()->isHidden());
    QCOMPARE(badgeOf(11), QString());
    sheet->cancel();
}

void TestOffline::signOutSaysHowManyGradesGo() {
    QVERIFY(showLoadedMentorShell());
    QTRY_VERIFY(!state().refreshing());
    server->becomeUnreachable();
    queueGrade(11, u"Lengkap dan rapi."_s);
    const QString file = state().outbox()->file();
    QVERIFY(QFile::exists(file));

    state().startConfirmLogout();
    QLabel* message = nullptr;
    QTRY_VERIFY((message = [this]() -> QLabel* {
        ModalOverlay* top = ModalOverlay::topmost(window.get());
        return top ? top->panel()->findChild<QLabel*>(u"alertMessage"_s) : nullptr;
    }()));
    QCOMPARE(message->text(), u"Anda perlu login kembali untuk mengakses data desktop.\n\n"
                              "1 penilaian belum terkirim akan dihapus."_s);
    QTest::mouseClick(visibleButton(ModalOverlay::topmost(window.get())->panel(), u"Keluar"_s),
                      Qt::LeftButton);
    QTRY_COMPARE(logouts, 1);
    QCOMPARE(state().outbox()->count(), qsizetype(0));
    QVERIFY(!QFile::exists(file));
}

void TestOffline::failureBesideTheOutboxIsIndonesian_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    // The network library's English description ("The connection errored: …") is not shown.
    QTest::newRow("no server") << u"unreachable"_s << u"Server tidak dapat dihubungi."_s;
    QTest::newRow("server error without a message")
        << u"503"_s << u"Server tidak dapat dihubungi."_s;
    // What a server said stays.
    QTest::newRow("server error with a message")
        << u"503 message"_s << u"Server sedang dalam pemeliharaan."_s;
}

// Where the grade can be kept for later, a failure that reached no usable server reads in
// Indonesian; a server's own message stays as it was.
void TestOffline::failureBesideTheOutboxIsIndonesian() {
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QVERIFY(showLoadedMentorShell());
    QTRY_VERIFY(!state().refreshing());
    if (failure == u"unreachable") {
        server->becomeUnreachable();
    } else if (failure == u"503") {
        server->on("POST", gradePath, ScriptedReply::text(503, QByteArray(), QByteArray()));
    } else {
        server->on("POST", gradePath,
                   ScriptedReply::json(
                       503, R"({"success":false,"message":"Server sedang dalam pemeliharaan."})"));
    }
    QPointer<ReviewSheet> sheet = openSheet(11);
    QVERIFY(sheet);
    activate();
    sheet->noteEdit()->setPlainText(u"Lengkap dan rapi."_s);
    // Pressed from the keyboard: while it saves the button is disabled, and the keyboard waits
    // in the feedback, not on some other button.
    sheet->saveButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->saveButton(), Qt::Key_Space);
    QVERIFY(sheet->state()->saving());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->noteEdit()));
    QTRY_VERIFY(!sheet->state()->saving());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->noteEdit()));
    QVERIFY(sheet->errorNotice()->isVisible());
    QCOMPARE(sheet->errorNotice()->message(), message);
    QVERIFY(sheet->errorNotice()->action()->isVisible());
    QCOMPARE(sheet->errorNotice()->action()->text(), u"Simpan untuk dikirim nanti"_s);
}

// "Simpan & berikutnya" while the server is away, then "Simpan untuk dikirim nanti": the next
// logbook waiting for a grade is on screen with the keyboard in its feedback.
void TestOffline::keptForLaterAndNextKeepsTheKeyboardInTheFeedback() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody(4)));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    QTRY_VERIFY(state().lastUpdated());
    QTRY_VERIFY(!state().refreshing());
    activate();
    server->becomeUnreachable();
    QPointer<ReviewSheet> sheet = openSheet(11);
    QVERIFY(sheet);
    sheet->noteEdit()->setFocus();
    QTest::keyClicks(sheet->noteEdit(), u"Lengkap dan rapi."_s);
    QTest::keyClick(sheet->noteEdit(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(!sheet->state()->saving());
    QPushButton* later = sheet->errorNotice()->action();
    QVERIFY(later && later->isVisible());
    later->setFocus();
    QTest::keyClick(later, Qt::Key_Space);
    // 12 is graded: on to 22.
    QTRY_COMPARE(sheet->logbook().id, qint64(22));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->noteEdit()));
    QVERIFY(!sheet->errorNotice()->isVisible());
    QCOMPARE(state().outbox()->count(), qsizetype(1));
}

// After a start without the server, the user's photo in the sidebar comes once the
// connection is back; until then the initials stand in its place.
void TestOffline::sidebarPhotoComesWithTheConnection() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    server->on("GET", u"/media/sari.png"_s, ScriptedReply::text(200, png, "image/png"));
    ImageLoader::instance().setExtraCaCertificates({TestServer::certificate()});
    makeApi(server->settings());
    AppSession session = storeSession(UserRole::mentor);
    session.user.profilePhoto = server->url(u"/media/sari.png"_s).toString();
    server->becomeUnreachable();
    makeShell(session);
    QTRY_VERIFY(state().offline());
    NetworkAvatar* avatar = shell->sidebar()->profile()->avatar();
    QTRY_VERIFY(avatar->showsInitials());
    QTRY_VERIFY(!ImageLoader::instance().loading());
    QCOMPARE(avatar->initials(), u"SW"_s);

    QVERIFY(server->becomeReachable());
    awaitTask(state().refresh());
    QVERIFY(!state().offline());
    QTRY_COMPARE(avatar->content(), NetworkAvatar::Content::photo);
    QCOMPARE(server->requestsTo(u"/media/sari.png"_s).size(), 1);
}

QTEST_MAIN(TestOffline)
#include "tst_offline.moc"
