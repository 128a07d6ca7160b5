/*
 * Tests for the summary page, the profile page, the profile editor sheet and the photo viewer,
 * each inside a Host window and against a scripted TLS TestServer. init builds a fresh server,
 * session store, session service, API client and window for every test, and cleanup tears them
 * down in the reverse order. Editor tests start runProfileEditor through startEditor and find the
 * sheet as the panel of the topmost modal overlay. They type through fill, press save, and then
 * read the server's recorded requests and the sessions collected in handedOver. One test swaps the
 * scripted server for the demo server and a real session gate, so the edit is followed into the
 * gate and the stored session.
 */
#include "demo_server/demo_server.h"
#include "macos/components/components.h"
#include "macos/components/image_loader.h"
#include "macos/components/spinner.h"
#include "macos/login/login.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/photo_viewer.h"
#include "macos/pages/profile_page.h"
#include "macos/pages/summary_page.h"
#include "macos/session_gate.h"
#include "macos/sheets/edit_profile_sheet.h"
#include "macos/shell/shell_actions.h"
#include "macos/style/accessibility_settings.h"
#include "services/api_service.h"
#include "support/session_fixture.h"
#include "support/test_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

// Declared as metatypes so QTest data columns and QFETCH can carry roles, users and optional photo
// addresses; UserRole is also registered at run time in initTestCase.
Q_DECLARE_METATYPE(UserRole)
Q_DECLARE_METATYPE(AppUser)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Rows = QList<std::pair<QString, QString>>;
using Field = EditProfileSheetState::Field;

// The root every screen sits in: an accessibility scope as the window.
struct Host {
    // Declared before scope, so it is built first and destroyed last; the scope is given its
    // address.
    MacosAccessibilitySettings settings;
    MacosAccessibilityScope scope{&settings};

    // The default 1100 × 800 is the window size the viewer geometry checks depend on: 44 pixels
    // from each edge leaves at most 1012 × 712.
    explicit Host(QSize size = QSize(1100, 800)) {
        scope.resize(size);
        scope.show();
    }
    // Waits until the window system has shown the scope; init fails the test if it never does.
    bool exposed() { return QTest::qWaitForWindowExposed(&scope); }
};

// A user of the given role with id, name, e-mail and phone set and every role-specific field left
// unset; the profile rows and the merged-session checks compare against these values.
AppUser sampleUser(UserRole role) {
    AppUser user;
    user.id = 7;
    user.name = QStringLiteral("Sari Wulandari");
    user.email = QStringLiteral("sari@kestrel.test");
    user.role = role;
    user.phoneNumber = QStringLiteral("0800");
    return user;
}

// Tokens and an expiry one hour after now. savedProfileIsMergedAndHandedOn expects all three
// unchanged in the handed-on session, and the editor tests expect this access token in the Bearer
// header.
AppSession sampleSession(UserRole role) {
    AppSession session;
    session.user = sampleUser(role);
    session.accessToken = QStringLiteral("akses-lama");
    session.refreshToken = QStringLiteral("segar-lama");
    session.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
    return session;
}

// Encodes a single-colour image of `size` as PNG into memory through a QBuffer, so the server
// serves real image bytes whose decoded size the viewer checks compare with.
QByteArray pngBytes(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0x30, 0x90, 0xd0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A photo as a media host serves it.
ScriptedReply imageReply(const QByteArray& bytes,
                         const QByteArray& contentType = QByteArrayLiteral("image/png")) {
    // Always status 200. viewerTellsWhenTheImageCannotBeLoaded passes text with text/plain to
    // serve bytes that do not decode as an image.
    return ScriptedReply::text(200, bytes, contentType);
}

// The rows' labels in the page's order, for a QCOMPARE against the expected list; valuesOf does
// the same for the values.
QStringList labelsOf(const QList<ProfileField*>& fields) {
    QStringList labels;
    for (const ProfileField* field : fields) {
        labels << field->label();
    }
    return labels;
}

QStringList valuesOf(const QList<ProfileField*>& fields) {
    QStringList values;
    for (const ProfileField* field : fields) {
        values << field->value();
    }
    return values;
}

// The texts a summary card shows, top to bottom.
QStringList cardTexts(const SolidCard* card) {
    // The comparison expects exactly the label followed by the value, so a card with any other
    // QLabel child fails it.
    QStringList texts;
    for (const QLabel* label : card->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

void clickCentre(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class TestPages : public QObject {
    Q_OBJECT

private:
    // The profile editor against a scripted TLS server.
    std::unique_ptr<TestServer> server;
    // Rebuilt by init for every test and released by cleanup, so no state carries over between
    // tests.
    std::unique_ptr<TemporarySessionStore> store;
    std::unique_ptr<SessionService> sessions;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<Host> host;
    // The running editor, held so that tests and cleanup can wait for isReady after the sheet
    // closes or the window is gone.
    std::optional<QCoro::Task<void>> editor;
    // Every session the save action handed on, in order; cleared in init, so each count starts at
    // zero.
    QList<AppSession> handedOver;

    // The session getter returns the copy captured here. The hand-over coroutine only records the
    // session, so tests can inspect what a real gate would store.
    void startEditor(const AppSession& session) {
        editor.emplace(runProfileEditor(&host->scope, session.user,
                                        profileSaveAction(
                                            *api, [session] { return session; },
                                            [this](AppSession changed) -> QCoro::Task<void> {
                                                handedOver.append(changed);
                                                co_return;
                                            })));
    }
    // Null when no overlay is open or when the topmost panel is not an EditProfileSheet; this lets
    // a test assert that the sheet is still the same one after a refused save.
    EditProfileSheet* openSheet() const {
        ModalOverlay* overlay = ModalOverlay::topmost(&host->scope);
        return overlay ? qobject_cast<EditProfileSheet*>(overlay->panel()) : nullptr;
    }
    // Types `inputs` into the fields in order: name, e-mail, phone, NIP, field, position. A
    // field the role does not show gets its text in the state, which must not send it.
    void fill(EditProfileSheet* sheet, const QStringList& inputs) {
        // The loop stops at the shorter list: three inputs fill only name, e-mail and phone, and
        // the mentor fields stay as the sheet had them.
        const QList<Field> order{Field::name, Field::email,    Field::phone,
                                 Field::nip,  Field::division, Field::position};
        for (qsizetype i = 0; i < order.size() && i < inputs.size(); ++i) {
            if (QLineEdit* input = sheet->input(order[i])) {
                input->setText(inputs[i]);
            } else {
                sheet->state()->setText(order[i], inputs[i]);
            }
        }
    }
    QList<FormPart> sentParts() const {
        const auto requests = server->requestsTo(TestServer::apiPath(QStringLiteral("profile/")));
        // Anything other than exactly one request yields no parts, so a doubled or missing send
        // fails the name and value comparisons.
        if (requests.size() != 1) {
            return {};
        }
        // Splits the multipart body into named parts, in the order they were sent, using the
        // boundary from its Content-Type header.
        return parseMultipartForm(requests.first().header("Content-Type"), requests.first().body);
    }

private slots:
    void initTestCase() {
        // Run-time registration for the UserRole data column, alongside the compile-time
        // declaration.
        qRegisterMetaType<UserRole>();
        // The shared loader must trust the test server's certificate before any avatar or viewer
        // loads an image from it over TLS.
        ImageLoader::instance().setExtraCaCertificates({TestServer::certificate()});
    }

    void cleanupTestCase() {
        // Its network connections close while the application still exists.
        delete &ImageLoader::instance();
    }

    void init() {
        // The server starts first because the API client is built from its settings.
        server = std::make_unique<TestServer>();
        QVERIFY(server->start());
        store = std::make_unique<TemporarySessionStore>();
        sessions = store->makeService();
        api = std::make_unique<ApiService>(*sessions, server->settings());
        // A new window for every test, so an overlay left over from one test can never be topmost
        // in the next.
        host = std::make_unique<Host>();
        QVERIFY(host->exposed());
        handedOver.clear();
    }

    void cleanup() {
        // The window goes first, closing any sheet. The editor task is then awaited before the API
        // client it was given is destroyed.
        host.reset();
        if (editor) {
            QTRY_VERIFY(editor->isReady());
            editor.reset();
        }
        api.reset();
        sessions.reset();
        store.reset();
        server.reset();
    }

    // ---- Summary

    void summaryShowsNumbersAndTextsInReplyOrder_data() {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");
        // The array under attendance_trend gives no card. Keys become labels with underscores as
        // spaces and each word capitalised, and text values are shown as the reply gave them.
        QTest::newRow("integer, text and trend")
            << QByteArray(R"({"total_peserta":12,"attendance_trend":[{"date":"2025-01-02"}],)"
                          R"("periode_magang":"Juli – Desember"})")
            << QStringList{u"Total Peserta"_qs, u"Periode Magang"_qs}
            << QStringList{u"12"_qs, u"Juli – Desember"_qs};
        QTest::newRow("reply order, not sorted")
            << QByteArray(R"({"zeta":1,"alpha":2,"mid_value":3})")
            << QStringList{u"Zeta"_qs, u"Alpha"_qs, u"Mid Value"_qs}
            << QStringList{u"1"_qs, u"2"_qs, u"3"_qs};
        // 85.0 shows as "85.0" while 85 shows as "85": a real keeps its fraction even when the
        // fraction is zero, and a negative real keeps its sign.
        QTest::newRow("real keeps its fraction")
            << QByteArray(R"({"rata_rata_kehadiran":85.0,"hadir":85,"nilai":-2.5})")
            << QStringList{u"Rata Rata Kehadiran"_qs, u"Hadir"_qs, u"Nilai"_qs}
            << QStringList{u"85.0"_qs, u"85"_qs, u"-2.5"_qs};
        // Blanks at the ends and repeated underscores collapse and case is normalised. A key made
        // only of underscores gives an empty label, and the text "3" shows like a number.
        QTest::newRow("odd names") << QByteArray(R"({"-":1,"___":2,"  LOGBOOK__dinilai ":"3"})")
                                   << QStringList{u"-"_qs, QString(), u"Logbook Dinilai"_qs}
                                   << QStringList{u"1"_qs, u"2"_qs, u"3"_qs};
        // Only the string yields a card. Booleans, null and objects give none, but an empty string
        // still makes a card with an empty value.
        QTest::newRow("empty text is still a text")
            << QByteArray(R"({"catatan":"","aktif":true,"kosong":null,"info":{"a":1}})")
            << QStringList{u"Catatan"_qs} << QStringList{QString()};
    }
    void summaryShowsNumbersAndTextsInReplyOrder() {
        QFETCH(QByteArray, summary);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        // The page builds its cards from the parsed reply when it is constructed.
        SummaryPage page(parseJson(summary), &host->scope);
        page.setGeometry(0, 0, 900, 600);
        page.show();
        // emptyState() is null while there are cards to show.
        QVERIFY(!page.emptyState());
        QCOMPARE(page.cards().size(), labels.size());
        for (qsizetype i = 0; i < labels.size(); ++i) {
            QCOMPARE(page.figures()[i].label, labels[i]);
            QCOMPARE(page.figures()[i].value, values[i]);
            // Each card's own labels must read the figure's label and then its value, in the same
            // order as figures().
            QCOMPARE(cardTexts(page.cards()[i]), (QStringList{labels[i], values[i]}));
            QVERIFY(page.cards()[i]->isVisible());
        }
    }

    void summaryWithoutFiguresShowsEmptyState_data() {
        QTest::addColumn<QByteArray>("summary");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("only arrays, objects, booleans and null")
            << QByteArray(R"({"attendance_trend":[],"detail":{"a":1},"ok":false,"x":null})");
        QTest::newRow("not an object") << QByteArray("[1,2]");
    }
    void summaryWithoutFiguresShowsEmptyState() {
        QFETCH(QByteArray, summary);
        // Starts with one card, so the later setSummary has to take it away.
        SummaryPage page(parseJson(R"({"total":1})"), &host->scope);
        page.setGeometry(0, 0, 800, 400);
        page.show();
        QCOMPARE(page.cards().size(), 1);

        // A later load without figures replaces the cards by the empty state.
        page.setSummary(parseJson(summary));
        QVERIFY(page.cards().isEmpty());
        QVERIFY(page.emptyState());
        QVERIFY(page.emptyState()->isVisible());
        QVERIFY(!page.emptyState()->isCompact());
        QCOMPARE(page.emptyState()->title(), u"Ringkasan belum tersedia"_qs);
        QCOMPARE(page.emptyState()->message(), u"Tekan refresh untuk mencoba kembali."_qs);
        // Counting SolidCard children checks that the old cards are gone from the page, not only
        // from cards().
        QCOMPARE(page.findChildren<SolidCard*>().size(), 0);

        // A summary with figures again removes the empty state and makes one card for each figure.
        page.setSummary(parseJson(R"({"a":1,"b":2})"));
        QVERIFY(!page.emptyState());
        QCOMPARE(page.findChildren<SolidCard*>().size(), 2);
    }

    void summaryCardsFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardWidth");
        // The switch to two columns happens at 700. Two columns share the width less one 14-pixel
        // gap, so 700 gives (700 − 14) / 2 = 343 and 1000 gives 493; a single column takes the
        // whole width.
        QTest::newRow("699: one per row") << 699 << 1 << 699;
        QTest::newRow("700: two per row") << 700 << 2 << 343;
        QTest::newRow("1000: two per row") << 1000 << 2 << 493;
        QTest::newRow("narrow") << 320 << 1 << 320;
    }
    void summaryCardsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, cardWidth);
        // Five figures, a text and a real among them, so with two columns the fifth card sits
        // alone in a third row.
        SummaryPage page(parseJson(R"({"a":1,"b":2,"c":"tiga","d":4.5,"e":5})"), &host->scope);
        // Start at another width: the layout must follow every change.
        page.setGeometry(0, 0, width < 700 ? 900 : 500, 700);
        page.show();
        // The height comes from heightForWidth, so the page is exactly as tall as it reports
        // needing.
        page.resize(width, page.heightForWidth(width));
        QCOMPARE(SummaryPage::columnsFor(width), columns);

        QList<QRect> shown;
        for (const SolidCard* card : page.cards()) {
            // cardRect is in the card's own coordinates; translating it by pos gives where the
            // card sits on the page.
            shown << card->cardRect().toRect().translated(card->pos());
        }
        QCOMPARE(shown.size(), 5);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const QRect& rect = shown[i];
            QCOMPARE(rect.width(), cardWidth);
            const qsizetype column = i % columns;
            // Column c starts at c × (cardWidth + 14), so with 343 the second column starts at
            // 357.
            QCOMPARE(rect.left(), int(column) * (cardWidth + 14));
            if (column > 0) {
                QCOMPARE(rect.top(), shown[i - 1].top());
            }
            if (i >= columns) {
                // 14 between rows.
                QCOMPARE(rect.top(), shown[i - columns].bottom() + 1 + 14);
            }
        }
        QCOMPARE(shown.first().top(), 0);
        // The reported height must cover the last card's bottom edge.
        QVERIFY(page.heightForWidth(width) >= shown.last().bottom() + 1);
    }

    // ---- Profile page

    void profilePageShowsTheFieldsOfTheRole_data() {
        QTest::addColumn<AppUser>("user");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");

        // Values are set for fields the admin role does not show, so the expected rows prove those
        // fields are left out.
        AppUser admin = sampleUser(UserRole::admin);
        admin.schoolOrigin = QStringLiteral("tidak tampil");
        admin.mentorNip = QStringLiteral("tidak tampil");
        QTest::newRow("admin") << admin
                               << QStringList{u"Nama"_qs, u"Email"_qs, u"Peran"_qs, u"Nomor HP"_qs}
                               << QStringList{u"Sari Wulandari"_qs, u"sari@kestrel.test"_qs,
                                              u"Admin"_qs, u"0800"_qs};

        AppUser mentor = sampleUser(UserRole::mentor);
        mentor.mentorNip = QStringLiteral("1985");
        mentor.mentorDivision = QStringLiteral("Bidang Aplikasi Informatika");
        mentor.mentorPosition = QStringLiteral("Pranata Komputer Ahli Muda");
        // A mentor gets NIP, Bidang and Jabatan after the four common rows, seven rows in all.
        QTest::newRow("mentor") << mentor << QStringList{u"Nama"_qs,     u"Email"_qs, u"Peran"_qs,
                                                         u"Nomor HP"_qs, u"NIP"_qs,   u"Bidang"_qs,
                                                         u"Jabatan"_qs}
                                << QStringList{u"Sari Wulandari"_qs,
                                               u"sari@kestrel.test"_qs,
                                               UserRoles::label(UserRole::mentor),
                                               u"0800"_qs,
                                               u"1985"_qs,
                                               u"Bidang Aplikasi Informatika"_qs,
                                               u"Pranata Komputer Ahli Muda"_qs};

        // A reset phone and the unset mentor fields each show "-".
        AppUser bareMentor = sampleUser(UserRole::mentor);
        bareMentor.phoneNumber.reset();
        QTest::newRow("mentor without values")
            << bareMentor << QStringList{u"Nama"_qs, u"Email"_qs,  u"Peran"_qs,  u"Nomor HP"_qs,
                                         u"NIP"_qs,  u"Bidang"_qs, u"Jabatan"_qs}
            << QStringList{u"Sari Wulandari"_qs,
                           u"sari@kestrel.test"_qs,
                           UserRoles::label(UserRole::mentor),
                           u"-"_qs,
                           u"-"_qs,
                           u"-"_qs,
                           u"-"_qs};

        // A teacher gets the school row but not the NIP, even though one is set.
        AppUser teacher = sampleUser(UserRole::guruPendamping);
        teacher.schoolOrigin = QStringLiteral("SMK Negeri 2 Surabaya");
        teacher.mentorNip = QStringLiteral("tidak tampil");
        QTest::newRow("accompanying teacher")
            << teacher
            << QStringList{u"Nama"_qs, u"Email"_qs, u"Peran"_qs, u"Nomor HP"_qs,
                           u"Asal sekolah / kampus"_qs}
            << QStringList{u"Sari Wulandari"_qs, u"sari@kestrel.test"_qs,
                           u"Guru / Dosen Pendamping"_qs, u"0800"_qs, u"SMK Negeri 2 Surabaya"_qs};

        // An empty phone is not a missing one: it shows as empty text, while the missing school
        // shows "-".
        AppUser bareTeacher = sampleUser(UserRole::guruPendamping);
        bareTeacher.phoneNumber = QString();
        QTest::newRow("accompanying teacher without school, empty phone")
            << bareTeacher
            << QStringList{u"Nama"_qs, u"Email"_qs, u"Peran"_qs, u"Nomor HP"_qs,
                           u"Asal sekolah / kampus"_qs}
            << QStringList{u"Sari Wulandari"_qs, u"sari@kestrel.test"_qs,
                           u"Guru / Dosen Pendamping"_qs, QString(), u"-"_qs};
    }
    void profilePageShowsTheFieldsOfTheRole() {
        QFETCH(AppUser, user);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        // Counts calls of the edit callback; one click must give exactly one.
        int edits = 0;
        ProfilePage page(
            user, [&edits] { ++edits; }, &host->scope);
        page.setGeometry(0, 0, 800, 500);
        page.show();

        QCOMPARE(labelsOf(page.fields()), labels);
        QCOMPARE(valuesOf(page.fields()), values);
        // Each row is as tall as its text needs at the width it got (no gap after a value
        // whose narrow size hint would wrap).
        for (ProfileField* field : page.fields()) {
            const QLabel* value = field->valueLabel();
            // Empty values are skipped because they have no text whose wrapped height could be
            // checked.
            if (value->text().isEmpty()) {
                continue;
            }
            // A row is the value's wrapped height at its actual width plus 11; a value 17 pixels
            // tall makes a 28-pixel row.
            QCOMPARE(field->height(), value->heightForWidth(value->width()) + 11);
        }
        auto* card = page.findChild<SectionCard*>();
        QVERIFY(card);
        QCOMPARE(card->title(), u"Profil akun"_qs);
        QCOMPARE(page.avatar()->radius(), 48.0);
        QCOMPARE(page.avatar()->name(), user.name);

        // The button sits under the fields, at their left edge, and is always enabled.
        QPushButton* edit = page.editButton();
        QCOMPARE(edit->text(), u"Edit profil"_qs);
        QVERIFY(edit->isEnabled());
        const QWidget* lastField = page.fields().last();
        // The button's top is at or below the last field's bottom, and its left edge matches the
        // first field's, both measured in page coordinates.
        QVERIFY(edit->mapTo(&page, QPoint(0, 0)).y() >=
                lastField->mapTo(&page, QPoint(0, lastField->height())).y());
        QCOMPARE(edit->mapTo(&page, QPoint(0, 0)).x(),
                 page.fields().first()->mapTo(&page, QPoint(0, 0)).x());
        clickCentre(edit);
        QCOMPARE(edits, 1);
    }

    void profilePageFollowsTheSession() {
        ProfilePage page(sampleUser(UserRole::admin), {}, &host->scope);
        page.show();
        AppUser changed = sampleUser(UserRole::mentor);
        changed.name = QStringLiteral("Nama Baru");
        // Switching to a mentor must rebuild the rows: seven fields, with no admin rows left
        // behind as children.
        page.setUser(changed);
        QCOMPARE(page.fields().size(), 7);
        QCOMPARE(page.fields().first()->value(), u"Nama Baru"_qs);
        QCOMPARE(page.avatar()->name(), u"Nama Baru"_qs);
        // The initials are the first letters of the new name's two words: "Nama Baru" gives "NB".
        QCOMPARE(page.avatar()->initials(), u"NB"_qs);
        QCOMPARE(page.findChildren<ProfileField*>().size(), 7);
    }

    void avatarOpensTheViewerOnlyWithAPhotoAddress_data() {
        QTest::addColumn<std::optional<QString>>("photo");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("fails");
        // An absent photo shows initials and opens nothing. An empty address still opens the
        // viewer, which then fails, and a real address loads.
        QTest::newRow("absent") << std::optional<QString>() << false << false;
        QTest::newRow("empty text") << std::optional<QString>(QString()) << true << true;
        QTest::newRow("address") << std::optional<QString>(u"/media/profil.png"_qs) << true
                                 << false;
    }
    void avatarOpensTheViewerOnlyWithAPhotoAddress() {
        QFETCH(std::optional<QString>, photo);
        QFETCH(bool, opens);
        QFETCH(bool, fails);
        server->on("GET", u"/media/profil.png"_qs, imageReply(pngBytes(QSize(40, 30))));
        AppUser user = sampleUser(UserRole::admin);
        // A relative path is made absolute against the test server; an empty string stays empty,
        // so that row keeps its meaning.
        if (photo && !photo->isEmpty()) {
            photo = server->url(*photo).toString();
        }
        user.profilePhoto = photo;
        ProfilePage page(user, {}, &host->scope);
        page.setGeometry(0, 0, 800, 500);
        page.show();
        QCOMPARE(page.avatar()->showsInitials(), !photo || photo->isEmpty());

        clickCentre(page.avatar());
        ModalOverlay* overlay = ModalOverlay::topmost(&host->scope);
        // Whether any overlay appeared must match `opens`.
        QCOMPARE(overlay != nullptr, opens);
        if (!overlay) {
            return;
        }
        auto* viewer = qobject_cast<PhotoViewer*>(overlay->panel());
        QVERIFY(viewer);
        // Waits for loading to end, then checks whether it ended as failed.
        QTRY_VERIFY(viewer->status() != PhotoViewer::Status::loading);
        QCOMPARE(viewer->status() == PhotoViewer::Status::failed, fails);
    }

    // ---- Profile editor

    void editorRefusesBlankNameOrEmail_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        // Spaces and tabs alone count as empty.
        QTest::newRow("name of blanks") << u"   "_qs << u"sari@kestrel.test"_qs;
        QTest::newRow("empty e-mail") << u"Sari"_qs << QString();
        QTest::newRow("both blank") << u"\t"_qs << u" "_qs;
    }
    void editorRefusesBlankNameOrEmail() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        server->on("POST", TestServer::apiPath(u"profile/"_qs),
                   ScriptedReply::json(200, R"({"success":true})"));
        startEditor(sampleSession(UserRole::admin));
        EditProfileSheet* sheet = openSheet();
        QVERIFY(sheet);
        sheet->input(Field::name)->setText(name);
        sheet->input(Field::email)->setText(email);
        clickCentre(sheet->saveButton());

        // Validation runs before any request: the sheet stays open and is not saving, with the
        // refusal shown as an error.
        QVERIFY(sheet->errorNotice()->isVisible());
        QVERIFY(sheet->errorNotice()->isError());
        QCOMPARE(sheet->errorNotice()->message(), u"Nama dan email wajib diisi."_qs);
        QVERIFY(!sheet->state()->saving());
        QCOMPARE(sheet->saveButton()->text(), u"Simpan"_qs);
        QVERIFY(openSheet() == sheet);

        // Corrected, the next press sends exactly one request: the refused one sent none.
        sheet->input(Field::name)->setText(u"Sari"_qs);
        sheet->input(Field::email)->setText(u"sari@kestrel.test"_qs);
        clickCentre(sheet->saveButton());
        // The editor finishes only after the corrected save succeeds and the session has been
        // handed on.
        QTRY_VERIFY(editor->isReady());
        QCOMPARE(server->requestsTo(TestServer::apiPath(u"profile/"_qs)).size(), 1);
        QCOMPARE(handedOver.size(), 1);
    }

    void editorSendsTheFieldsOfTheRole_data() {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");
        // Every input has blanks around it; the expected sent values are trimmed.
        const QStringList inputs{u"  Sari W  "_qs, u" sari@baru.id "_qs, u" 0811 "_qs,
                                 u" 1985 "_qs,     u" Aplikasi "_qs,     u" Kepala "_qs};
        const QStringList three{u"name"_qs, u"email"_qs, u"phone"_qs};
        QTest::newRow("admin: three") << UserRole::admin << inputs << three
                                      << QStringList{u"Sari W"_qs, u"sari@baru.id"_qs, u"0811"_qs};
        // A phone made only of blanks is sent as an empty value, not dropped.
        QStringList cleared = inputs;
        cleared[2] = u"   "_qs;
        QTest::newRow("teacher with a cleared phone: three")
            << UserRole::guruPendamping << cleared << three
            << QStringList{u"Sari W"_qs, u"sari@baru.id"_qs, QString()};
        // A mentor's extra parts are named nip, bidang and posisi_jabatan, and they follow the
        // three common parts.
        QTest::newRow("mentor: six") << UserRole::mentor << inputs
                                     << QStringList{u"name"_qs, u"email"_qs,  u"phone"_qs,
                                                    u"nip"_qs,  u"bidang"_qs, u"posisi_jabatan"_qs}
                                     << QStringList{u"Sari W"_qs, u"sari@baru.id"_qs, u"0811"_qs,
                                                    u"1985"_qs,   u"Aplikasi"_qs,     u"Kepala"_qs};
        QStringList emptyMentor = inputs;
        emptyMentor[3] = QString();
        emptyMentor[5] = QString();
        // Empty mentor values are still sent, so there are still six parts.
        QTest::newRow("mentor with empty values: still six")
            << UserRole::mentor << emptyMentor
            << QStringList{u"name"_qs, u"email"_qs,  u"phone"_qs,
                           u"nip"_qs,  u"bidang"_qs, u"posisi_jabatan"_qs}
            << QStringList{u"Sari W"_qs, u"sari@baru.id"_qs, u"0811"_qs,
                           QString(),    u"Aplikasi"_qs,     QString()};
    }
    void editorSendsTheFieldsOfTheRole() {
        QFETCH(UserRole, role);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        server->on("POST", TestServer::apiPath(u"profile/"_qs),
                   ScriptedReply::json(200, R"({"success":true})"));
        startEditor(sampleSession(role));
        EditProfileSheet* sheet = openSheet();
        QVERIFY(sheet);
        // Only a mentor sees the NIP, field and position.
        const bool mentor = role == UserRole::mentor;
        // A hidden field either has no input or has one that is not visible.
        for (const Field field : {Field::nip, Field::division, Field::position}) {
            QLineEdit* input = sheet->input(field);
            QCOMPARE(input && input->isVisible(), mentor);
        }
        // One FieldLabel for each shown field: six for a mentor, three for any other role.
        QCOMPARE(sheet->findChildren<FieldLabel*>().size(), mentor ? 6 : 3);
        fill(sheet, inputs);
        clickCentre(sheet->saveButton());
        QTRY_VERIFY(editor->isReady());

        const auto requests = server->requestsTo(TestServer::apiPath(u"profile/"_qs));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("POST"));
        // The session's access token goes out as a Bearer header.
        QCOMPARE(requests.first().header("Authorization"), QByteArray("Bearer akses-lama"));
        const QList<FormPart> parts = sentParts();
        QStringList sentNames;
        QStringList sentValues;
        for (const FormPart& part : parts) {
            sentNames << QString::fromUtf8(part.name);
            sentValues << QString::fromUtf8(part.value);
        }
        // Names and values are compared as ordered lists, so the order of the parts matters as
        // well.
        QCOMPARE(sentNames, names);
        QCOMPARE(sentValues, values);
    }

    void savedProfileIsMergedAndHandedOn_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<std::optional<QString>>("phone");
        // The user may sit under data.user; each key it holds replaces the current value.
        QTest::newRow("user under data.user")
            << QByteArray(R"({"success":true,"data":{"user":{"name":"Dari Server",)"
                          R"("email":"server@kestrel.test","phone":"0899"}}})")
            << u"Dari Server"_qs << u"server@kestrel.test"_qs << std::optional<QString>(u"0899"_qs);
        // Keys absent from the reply keep the session's values, so e-mail and phone stay the
        // sample user's and not the typed ones.
        QTest::newRow("data is the user; missing keys keep the current values")
            << QByteArray(R"({"data":{"id":7,"name":"Dari Server"}})") << u"Dari Server"_qs
            << u"sari@kestrel.test"_qs << std::optional<QString>(u"0800"_qs);
        // When data.user is not an object, data itself is read as the user: the name stays and
        // only the e-mail changes.
        QTest::newRow("data.user that is no object: data is the user")
            << QByteArray(R"({"data":{"user":"7","email":"server@kestrel.test"}})")
            << u"Sari Wulandari"_qs << u"server@kestrel.test"_qs
            << std::optional<QString>(u"0800"_qs);
        // Without a user map in the reply, the session takes the values that were typed and sent.
        QTest::newRow("no user map: the sent values")
            << QByteArray(R"({"success":true,"message":"Profil diperbarui."})") << u"Dikirim"_qs
            << u"dikirim@kestrel.test"_qs << std::optional<QString>(u"0811"_qs);
        QTest::newRow("data that is no map: the sent values")
            << QByteArray(R"({"data":[1,2]})") << u"Dikirim"_qs << u"dikirim@kestrel.test"_qs
            << std::optional<QString>(u"0811"_qs);
    }
    void savedProfileIsMergedAndHandedOn() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(std::optional<QString>, phone);
        server->on("POST", TestServer::apiPath(u"profile/"_qs), ScriptedReply::json(200, reply));
        const AppSession before = sampleSession(UserRole::admin);
        startEditor(before);
        EditProfileSheet* sheet = openSheet();
        QVERIFY(sheet);
        fill(sheet, {u"Dikirim"_qs, u"dikirim@kestrel.test"_qs, u"0811"_qs});
        clickCentre(sheet->saveButton());
        QTRY_VERIFY(editor->isReady());
        // The overlay is gone once the editor has finished.
        QVERIFY(!ModalOverlay::topmost(&host->scope));

        QCOMPARE(handedOver.size(), 1);
        const AppSession& after = handedOver.first();
        QCOMPARE(after.user.name, name);
        QCOMPARE(after.user.email, email);
        QCOMPARE(after.user.phoneNumber, phone);
        // Id, role, tokens and expiry must come through the merge untouched.
        QCOMPARE(after.user.id, before.user.id);
        QCOMPARE(after.user.role, before.user.role);
        QCOMPARE(after.accessToken, before.accessToken);
        QCOMPARE(after.refreshToken, before.refreshToken);
        QCOMPARE(after.expiresAt, before.expiresAt);
    }

    void savingLocksTheSheetUntilTheReply() {
        server->on("POST", TestServer::apiPath(u"profile/"_qs),
                   ScriptedReply::json(200, R"({"success":true})").after(400ms));
        startEditor(sampleSession(UserRole::mentor));
        QPointer<ModalOverlay> overlay = ModalOverlay::topmost(&host->scope);
        EditProfileSheet* sheet = openSheet();
        QVERIFY(sheet);
        // The overlay can be dismissed before the save, but not during it.
        QVERIFY(overlay->isDismissible());
        clickCentre(sheet->saveButton());

        QVERIFY(sheet->state()->saving());
        QCOMPARE(sheet->saveButton()->text(), u"Menyimpan..."_qs);
        QVERIFY(!sheet->saveButton()->isEnabled());
        QVERIFY(!sheet->cancelButton()->isEnabled());
        QVERIFY(!sheet->header()->closeButton()->isEnabled());
        QVERIFY(!overlay->isDismissible());
        // Neither Esc nor the close actions end a save in flight.
        QTest::keyClick(sheet->input(Field::name), Qt::Key_Escape);
        // Called directly as well as through Esc; neither one closes the overlay.
        sheet->cancel();
        QVERIFY(overlay);
        QVERIFY(overlay->isVisible());

        QTRY_VERIFY(editor->isReady());
        // Once the save completes, the overlay may be deleted or merely hidden.
        QVERIFY(!overlay || !overlay->isVisible());
        QCOMPARE(handedOver.size(), 1);
    }

    void cancelClosesWithoutRequest_data() {
        QTest::addColumn<bool>("viaHeader");
        QTest::newRow("Batal") << false;
        QTest::newRow("header close") << true;
    }
    void cancelClosesWithoutRequest() {
        QFETCH(bool, viaHeader);
        startEditor(sampleSession(UserRole::admin));
        EditProfileSheet* sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->header()->title(), u"Edit profil"_qs);
        QCOMPARE(sheet->cancelButton()->text(), u"Batal"_qs);
        sheet->input(Field::name)->setText(u"Tidak Disimpan"_qs);
        // Either the Batal button or the header's close button.
        clickCentre(viaHeader ? static_cast<QWidget*>(sheet->header()->closeButton())
                              : sheet->cancelButton());
        QTRY_VERIFY(editor->isReady());
        // No request to any path, not only to the profile one.
        QVERIFY(server->requests().isEmpty());
        QVERIFY(handedOver.isEmpty());
    }

    void outsideClickKeepsTheSheet() {
        startEditor(sampleSession(UserRole::admin));
        QPointer<ModalOverlay> overlay = ModalOverlay::topmost(&host->scope);
        QVERIFY(overlay);
        // The sheet keeps 150 from the sides: the left edge is backdrop.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(20, overlay->height() / 2));
        QVERIFY(overlay);
        QVERIFY(overlay->isVisible());
        QVERIFY(!editor->isReady());
        EditProfileSheet* sheet = openSheet();
        // The sheet stays within 560 × 620 and at least 150 from the left and 70 from the top of
        // the overlay.
        QVERIFY(sheet->width() <= 560);
        QVERIFY(sheet->x() >= 150);
        QVERIFY(sheet->height() <= 620);
        QVERIFY(sheet->y() >= 70);
        clickCentre(sheet->cancelButton());
    }

    void failedSaveKeepsTheSheetAndShowsWhy_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("rejected request")
            << 422 << QByteArray(R"({"message":"Email sudah digunakan oleh akun lain."})")
            << u"Email sudah digunakan oleh akun lain."_qs;
        // A 200 reply whose user has a non-numeric id cannot be read. The message starts with this
        // prefix and adds detail, so only its start is compared.
        QTest::newRow("unreadable user in the reply")
            << 200 << QByteArray(R"({"data":{"user":{"id":"tujuh"}}})")
            << u"Profil gagal disimpan: "_qs;
    }
    void failedSaveKeepsTheSheetAndShowsWhy() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        server->on("POST", TestServer::apiPath(u"profile/"_qs), ScriptedReply::json(status, reply));
        startEditor(sampleSession(UserRole::mentor));
        EditProfileSheet* sheet = openSheet();
        QVERIFY(sheet);
        const QStringList inputs{u"Sari W"_qs, u"sari@baru.id"_qs, u"0811"_qs,
                                 u" 1985 "_qs, u"Aplikasi"_qs,     u"Kepala"_qs};
        fill(sheet, inputs);
        clickCentre(sheet->saveButton());
        QTRY_VERIFY(!sheet->state()->saving());

        QVERIFY(sheet->errorNotice()->isVisible());
        if (status == 200) {
            QVERIFY(sheet->errorNotice()->message().startsWith(message));
            QVERIFY(sheet->errorNotice()->message().size() > message.size());
        } else {
            QCOMPARE(sheet->errorNotice()->message(), message);
        }
        // The state holds the same message the notice shows.
        QCOMPARE(sheet->state()->error(), std::optional<QString>(sheet->errorNotice()->message()));
        // Everything stays as typed, and the user can try again.
        QCOMPARE(sheet->input(Field::nip)->text(), u" 1985 "_qs);
        QCOMPARE(sheet->input(Field::name)->text(), u"Sari W"_qs);
        QVERIFY(sheet->saveButton()->isEnabled());
        QVERIFY(sheet->cancelButton()->isEnabled());
        QCOMPARE(sheet->saveButton()->text(), u"Simpan"_qs);
        QVERIFY(ModalOverlay::topmost(&host->scope)->isDismissible());
        QVERIFY(!editor->isReady());
        QVERIFY(handedOver.isEmpty());

        // The message stays until the next press, which clears it while saving.
        sheet->input(Field::name)->setText(u"Sari Wulan"_qs);
        QVERIFY(sheet->errorNotice()->isVisible());
        // A new reply with a 200 ms delay, so the cleared notice can be checked while the second
        // save is in flight.
        server->on("POST", TestServer::apiPath(u"profile/"_qs),
                   ScriptedReply::json(200, R"({"success":true})").after(200ms));
        clickCentre(sheet->saveButton());
        // The notice clears as soon as the press starts the save, before any reply arrives.
        QVERIFY(!sheet->errorNotice()->isVisible());
        QTRY_VERIFY(editor->isReady());
        QCOMPARE(handedOver.size(), 1);
        QCOMPARE(handedOver.first().user.name, u"Sari Wulan"_qs);
    }

    void sheetGoneBeforeTheReplyIsLeftAlone() {
        // The 300 ms delay lets the window be destroyed while the request is still in flight.
        server->on("POST", TestServer::apiPath(u"profile/"_qs),
                   ScriptedReply::json(200, R"({"data":{"name":"Baru"}})").after(300ms));
        startEditor(sampleSession(UserRole::admin));
        QPointer<EditProfileSheet> sheet = openSheet();
        QVERIFY(sheet);
        clickCentre(sheet->saveButton());
        QVERIFY(sheet->state()->saving());
        // The window goes away with the request in flight.
        host.reset();
        // The QPointer is now null: the sheet was destroyed along with the window.
        QVERIFY(!sheet);
        QTRY_VERIFY(editor->isReady());
        // The server took the change, so the session still follows it.
        QTRY_COMPARE(handedOver.size(), 1);
        // The name comes from the server's reply, not from the sheet.
        QCOMPARE(handedOver.first().user.name, u"Baru"_qs);
    }

    // A real gate against the demo server: the store and the gate hold the edited user.
    void editedProfileReachesTheStoreAndTheGate() {
        DemoServer demo;
        // Started before the gate, which is built from the demo server's settings.
        demo.start();
        TemporarySessionStore demoStore;
        MacosAccessibilitySettings settings;
        MacosAccessibilityScope scope(&settings);
        // Parented to the scope, so it is destroyed with the scope when the test returns.
        auto* gate = new MacosSessionGate(demo.settings(), demoStore.makeService(), &scope);
        auto* layout = new QVBoxLayout(&scope);
        layout->addWidget(gate);
        scope.resize(1100, 800);
        scope.show();
        // The temporary store starts empty, so the gate settles signed out.
        QTRY_COMPARE(gate->state(), MacosSessionGate::State::signedOut);

        // Signed in through the login screen, the only way in.
        const DemoAccount mentor = demo.account(u"mentor"_qs);
        auto* login = gate->currentView()->findChild<MacosLogin*>();
        QVERIFY(login);
        login->emailField()->setText(mentor.email);
        login->passwordField()->setText(mentor.password);
        login->submit();
        QTRY_COMPARE(gate->state(), MacosSessionGate::State::signedIn);

        auto edit =
            runProfileEditor(gate, gate->session()->user,
                             profileSaveAction(
                                 gate->api(), [session = *gate->session()] { return session; },
                                 [gate](AppSession s) { return gate->setSession(std::move(s)); }));
        ModalOverlay* overlay = ModalOverlay::topmost(gate);
        QVERIFY(overlay);
        auto* sheet = qobject_cast<EditProfileSheet*>(overlay->panel());
        QVERIFY(sheet);
        // The sheet opens filled from the signed-in user, and this NIP must survive the save
        // unchanged.
        QCOMPARE(sheet->input(Field::nip)->text(), u"198503122010011004"_qs);
        sheet->input(Field::name)->setText(u"  Bambang Baru  "_qs);
        sheet->input(Field::division)->setText(u"Bidang Statistik"_qs);
        clickCentre(sheet->saveButton());
        QTRY_VERIFY(edit.isReady());
        // The name was typed with blanks around it and comes back trimmed.
        QTRY_COMPARE(gate->session()->user.name, u"Bambang Baru"_qs);
        QCOMPARE(gate->session()->user.mentorDivision,
                 std::optional<QString>(u"Bidang Statistik"_qs));

        // Loading again from the session service shows the edit was written to storage, with the
        // same access token as the gate.
        const std::optional<AppSession> stored = awaitTask(gate->sessionService().load());
        QVERIFY(stored);
        QCOMPARE(stored->user.name, u"Bambang Baru"_qs);
        QCOMPARE(stored->user.mentorDivision, std::optional<QString>(u"Bidang Statistik"_qs));
        QCOMPARE(stored->user.mentorNip, std::optional<QString>(u"198503122010011004"_qs));
        QCOMPARE(stored->accessToken, gate->session()->accessToken);
        // Exactly one profile request reached the demo server.
        QCOMPARE(demo.requestCount(u"profile/"_qs), 1);
    }

    // ---- Photo viewer

    void viewerShowsTheServedImage_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSizeF>("shownSize");
        // A small picture at its own size, not blown up; a large one fitted inside, aspect
        // kept.
        QTest::newRow("small") << QSize(400, 200) << QSizeF(400, 200);
        // Fitting scales both sides by one factor. 2000 × 1000 into 1000 × 712 uses min(1000/2000,
        // 712/1000) = 0.5, giving 1000 × 500; 500 × 1424 uses 712/1424 = 0.5, giving 250 × 712.
        QTest::newRow("wide") << QSize(2000, 1000) << QSizeF(1000, 500);
        QTest::newRow("tall") << QSize(500, 1424) << QSizeF(250, 712);
        QTest::newRow("just fits") << QSize(1000, 712) << QSizeF(1000, 712);
    }

    void viewerShowsTheServedImage() {
        QFETCH(QSize, size);
        QFETCH(QSizeF, shownSize);
        // The 150 ms delay lets the viewer be seen while it is still loading.
        server->on("GET", u"/media/bukti.png"_qs, imageReply(pngBytes(size)).after(150ms));
        showNetworkPhoto(&host->scope, server->url(u"/media/bukti.png"_qs).toString());
        // Open at once, loading.
        ModalOverlay* overlay = ModalOverlay::topmost(&host->scope);
        QVERIFY(overlay);
        auto* viewer = qobject_cast<PhotoViewer*>(overlay->panel());
        QVERIFY(viewer);
        QCOMPARE(viewer->status(), PhotoViewer::Status::loading);
        QVERIFY(viewer->spinner()->isVisible());
        // At most 1000 × 760, 44 from the window's edges (the window is 1100 × 800).
        QCOMPARE(viewer->geometry(), QRect(50, 44, 1000, 712));
        QCOMPARE(viewer->closeButton()->accessibleName(), u"Tutup viewer"_qs);
        // QRect::topRight has x = left + width − 1, so 1000 − 12 − 1 puts the button 12 pixels
        // from the viewer's right edge and 12 from its top.
        QCOMPARE(viewer->closeButton()->geometry().topRight(), QPoint(1000 - 12 - 1, 12));

        QTRY_COMPARE(viewer->status(), PhotoViewer::Status::shown);
        QVERIFY(!viewer->spinner()->isVisible());
        QVERIFY(!viewer->notice());
        QCOMPARE(viewer->canvas()->image().size(), size);
        // Centred, at its size or fitted inside.
        const QRectF shown = viewer->canvas()->imageRect();
        QCOMPARE(shown.size(), shownSize);
        // The shown image is centred in the canvas.
        QCOMPARE(shown.center(), QRectF(viewer->canvas()->rect()).center());

        const auto requests = server->requestsTo(u"/media/bukti.png"_qs);
        QCOMPARE(requests.size(), 1);
        // The image request carries no Authorization header at all.
        QVERIFY(requests.first().header("Authorization").isNull());
        // Grabbing the viewer with the photo on screen must produce an image.
        const QImage picture = viewer->grab().toImage();
        QVERIFY(!picture.isNull());
    }

    // Images come over verified TLS with the API client's trust: a loader that was not given
    // the server's authority refuses the server; one that was given it loads the image.
    void imageLoaderTrustsWhatTheClientTrusts() {
        server->on("GET", u"/media/tls.png"_qs, imageReply(pngBytes(QSize(12, 8))));
        const QUrl url = server->url(u"/media/tls.png"_qs);
        ImageLoader untrusting;
        ImageLoader trusting;
        trusting.setExtraCaCertificates({TestServer::certificate()});
        QObject context;
        std::optional<QString> refusal;
        std::optional<QImage> loaded;
        untrusting.load(url, &context, [&refusal](const QImage& image, const QString& error) {
            // A null image records the loader's error; a loaded image records an empty string,
            // which the later non-empty check rejects.
            refusal = image.isNull() ? error : QString();
        });
        trusting.load(url, &context,
                      [&loaded](const QImage& image, const QString&) { loaded = image; });
        // Waits for both callbacks; the context object ties them to this test's scope.
        QTRY_VERIFY(refusal && loaded);
        QVERIFY(!refusal->isEmpty());
        QCOMPARE(loaded->size(), QSize(12, 8));
        // Only one request reached the path: the refused loader's request never got to the
        // server's HTTP side.
        QCOMPARE(server->requestsTo(u"/media/tls.png"_qs).size(), 1);
    }

    void viewerTellsWhenTheImageCannotBeLoaded_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("not found") << u"/media/hilang.png"_qs;
        QTest::newRow("not an image") << u"/media/teks.png"_qs;
        // An empty address must fail as well, without any request.
        QTest::newRow("empty address") << QString();
    }
    void viewerTellsWhenTheImageCannotBeLoaded() {
        QFETCH(QString, path);
        // Used by the not-an-image row: text bytes served under an image path.
        server->on("GET", u"/media/teks.png"_qs, imageReply("bukan gambar", "text/plain"));
        showNetworkPhoto(&host->scope, path.isEmpty() ? QString() : server->url(path).toString());
        ModalOverlay* overlay = ModalOverlay::topmost(&host->scope);
        QVERIFY(overlay);
        auto* viewer = qobject_cast<PhotoViewer*>(overlay->panel());
        QVERIFY(viewer);
        QTRY_COMPARE(viewer->status(), PhotoViewer::Status::failed);
        QVERIFY(viewer->notice());
        QVERIFY(viewer->notice()->isVisible());
        QVERIFY(viewer->notice()->isError());
        QCOMPARE(viewer->notice()->message(), u"Foto atau bukti tidak dapat dimuat."_qs);
        QVERIFY(!viewer->spinner()->isVisible());
        QVERIFY(viewer->closeButton()->isVisible());
        QVERIFY(overlay->isVisible());
    }

    void viewerCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("outside click") << u"outside"_qs;
        QTest::newRow("Esc") << u"escape"_qs;
        QTest::newRow("Tutup viewer") << u"button"_qs;
    }
    void viewerCloses() {
        QFETCH(QString, how);
        server->on("GET", u"/media/foto.png"_qs, imageReply(pngBytes(QSize(30, 60))));
        showNetworkPhoto(&host->scope, server->url(u"/media/foto.png"_qs).toString());
        QPointer<ModalOverlay> overlay = ModalOverlay::topmost(&host->scope);
        QVERIFY(overlay);
        auto* viewer = qobject_cast<PhotoViewer*>(overlay->panel());
        QTRY_COMPARE(viewer->status(), PhotoViewer::Status::shown);
        // A click on the image itself keeps the viewer open.
        clickCentre(viewer->canvas());
        QVERIFY(overlay && overlay->isVisible());

        if (how == u"outside") {
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
        } else if (how == u"escape") {
            // Esc goes to the focused widget, or to the viewer when nothing has focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                        : static_cast<QWidget*>(viewer),
                            Qt::Key_Escape);
        } else {
            clickCentre(viewer->closeButton());
        }
        // The overlay is deleted, not just hidden.
        QTRY_VERIFY(!overlay);
        QVERIFY(!ModalOverlay::topmost(&host->scope));
    }

    void viewerZoomsAndPansWithinTheImage() {
        server->on("GET", u"/media/zoom.png"_qs, imageReply(pngBytes(QSize(2000, 1000))));
        showNetworkPhoto(&host->scope, server->url(u"/media/zoom.png"_qs).toString());
        auto* viewer = qobject_cast<PhotoViewer*>(ModalOverlay::topmost(&host->scope)->panel());
        QTRY_COMPARE(viewer->status(), PhotoViewer::Status::shown);
        PhotoCanvas* canvas = viewer->canvas();
        // The fitted rect before any zoom; the last check expects key 0 to return to it.
        const QRectF fitted = canvas->imageRect();

        // Zooming keeps the point under the pointer in place (here on the middle line: an
        // image no taller than the view stays centred vertically).
        const QPointF anchor(fitted.left() + fitted.width() / 4, fitted.center().y());
        // An angleDelta of 240 is two standard wheel steps of 120 upward, which zooms in.
        QWheelEvent wheel(anchor, canvas->mapToGlobal(anchor), QPoint(), QPoint(0, 240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
        QVERIFY(canvas->zoom() > 1.0);
        const QRectF zoomed = canvas->imageRect();
        // The point a quarter of the way across the image must stay under the pointer, to within
        // half a pixel.
        QVERIFY(qAbs(zoomed.left() + zoomed.width() / 4 - anchor.x()) < 0.5);
        QVERIFY(qAbs(zoomed.center().y() - anchor.y()) < 0.5);

        // Dragging moves the image, but never past its edges.
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
        // Dragging far towards the bottom right would move the image away; its left edge stops at
        // the canvas's left edge, 0.
        QTest::mouseMove(canvas, QPoint(5000, 5000));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(5000, 5000));
        const QRectF moved = canvas->imageRect();
        QCOMPARE(moved.left(), 0.0);
        // Vertically the image is either held at the top or, if it is no taller than the canvas
        // once zoomed, centred.
        QVERIFY(moved.top() <= 0.0 || moved.height() <= canvas->height());

        // The zoom stays between the fitted size and the largest zoom; 0 fits again.
        canvas->setZoom(100);
        QCOMPARE(canvas->zoom(), PhotoCanvas::maxZoom);
        canvas->setZoom(0.1);
        QCOMPARE(canvas->zoom(), 1.0);
        canvas->setZoom(3);
        QTest::keyClick(canvas, Qt::Key_0);
        QCOMPARE(canvas->imageRect(), fitted);
    }
};

// Builds the QApplication the widgets need and runs each private slot as a test, with init and
// cleanup around every one.
QTEST_MAIN(TestPages)
#include "tst_pages.moc"
