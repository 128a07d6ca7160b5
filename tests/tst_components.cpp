/*
 * Qt Test suite that drives the shared UI components, the theme palette and the accessibility
 * settings through real widgets, events and local network servers. Before every test, `init`
 * restores the light palette and clears the appearance and accessibility environment variables,
 * because the application palette and these variables are shared by all tests. Photo loading goes
 * through the `ImageLoader` singleton. `initTestCase` makes it trust the test certificate so it
 * can reach `PhotoServer` over TLS, and `closedPortUrl` gives it an address that refuses
 * connections. Accessibility flags travel from an `AccessibilityHost` handler over a
 * `MethodChannelRegistry` into `MacosAccessibilitySettings`, which widgets find through the
 * nearest `MacosAccessibilityScope`. `buildGallery` puts every component on one page so a single
 * test can check live recolouring in both themes.
 */
#include "macos/components/components.h"
#include "macos/components/image_loader.h"
#include "macos/shell/sidebar_profile.h"
#include "macos/style/accessibility_settings.h"
#include "macos/style/theme.h"
#include "platform/accessibility_channel.h"
#include "platform/accessibility_settings_reader.h"
#include "platform/method_channel.h"
#include "support/accessibility_host.h"
#include "support/session_fixture.h"
#include "support/test_server.h"
#include "windows/windows_models.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

namespace {

// An address on 127.0.0.1 where nothing listens: connections are refused at once.
QUrl closedPortUrl(const QString& path) {
    // Listening on port 0 lets the system choose a free port; closing the probe right away leaves
    // that port unbound. If listening fails, the function returns an empty `QUrl`, which is
    // invalid, and the avatar test checks for that before use.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        return {};
    }
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

// Encodes an 8×6 image filled with one colour as PNG in memory. Because every pixel has the same
// colour, the photo test can read any pixel, such as (0, 0), and expect exactly this colour.
QByteArray pngBytes(const QColor& color) {
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A real photo host on 127.0.0.1 (over TLS, with the test servers' certificate) that counts
// requests and remembers their headers.
struct PhotoServer {
    // Owned by value, so the server stops listening when the `PhotoServer` goes out of scope at
    // the end of each test.
    QHttpServer server;
    // Stays 0 when listening fails; each test that uses the server checks this first.
    quint16 port = 0;
    // Counted by both routes, so it shows how many requests really reached the host, including
    // undecodable ones.
    int hits = 0;
    // Written only by the photo route and overwritten by each request, so it holds the headers of
    // the most recent photo request.
    QList<QPair<QByteArray, QByteArray>> lastHeaders;

    PhotoServer() {
        // Returns a red PNG for every request, so a correct load leaves red pixels in the avatar's
        // photo.
        server.route(QStringLiteral("/photo.png"), [this](const QHttpServerRequest& request) {
            ++hits;
            lastHeaders = request.headers();
            return QHttpServerResponse(QByteArrayLiteral("image/png"), pngBytes(Qt::red));
        });
        // Answers with a text body, which the loader receives successfully but cannot decode as an
        // image.
        server.route(QStringLiteral("/not-an-image"), [this](const QHttpServerRequest&) {
            ++hits;
            return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArrayLiteral("halo"));
        });
        // TLS is set up before `listen` so the listener serves https from the start. The loader
        // accepts this certificate only because `initTestCase` registered it as an extra CA
        // certificate.
        server.sslSetup(TestServer::certificate(), TestServer::privateKey());
        // `listen` with port 0 returns the port the system chose, or 0 on failure.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url(const QString& path) const {
        // Uses the numeric loopback address together with the chosen port, so the URL targets this
        // server only.
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path));
    }
};

// Widgets learn of a new application palette on the next turn of the event loop.
void switchPalette(const QPalette& palette) {
    QApplication::setPalette(palette);
    // Without this turn of the event loop, a palette read made right after the switch would still
    // see the old colours.
    QCoreApplication::processEvents();
}

// `findChildren` searches all descendants, so labels nested inside inner layouts and widgets are
// included. Tests use this to check what text is actually shown, as opposed to what a getter
// returns.
QStringList labelTexts(const QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

// Every component on one page, the way screens combine them.
QWidget* buildGallery(MacosAccessibilitySettings* settings) {
    // The scope is the top-level widget and owns the whole tree through its layouts. The caller
    // owns the returned scope, and components inside read their accessibility settings from it.
    auto* scope = new MacosAccessibilityScope(settings);
    auto* root = new QVBoxLayout(scope);
    root->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget;
    // Without auto-fill the page would not paint its palette's window colour, and the gallery test
    // samples that colour at pixel (4, 4).
    page->setAutoFillBackground(true);
    root->addWidget(page);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(14);

    // The heading spans all three grid columns in row 0 and carries a fixed timestamp, so its
    // stamp text is the same on every run.
    grid->addWidget(
        new PageHeading(QStringLiteral("Dashboard"), QDateTime(QDate(2024, 5, 2), QTime(9, 3))), 0,
        0, 1, 3);

    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->addWidget(new RoleChip(QStringLiteral("Admin")));
    chipRow->addWidget(new RoleChip(QStringLiteral("Mentor")));
    chipRow->addWidget(new StatusBadge(QStringLiteral("Dinilai")));
    chipRow->addWidget(new StatusBadge(QStringLiteral("Menunggu Review")));
    chipRow->addWidget(new ValueChip(QStringLiteral("SMK Negeri 1")));
    chipRow->addWidget(new TimeChip(QStringLiteral("Masuk"), QStringLiteral("07:58")));
    chipRow->addStretch(1);
    grid->addWidget(chips, 1, 0, 1, 3);

    auto* people = new QWidget;
    auto* peopleRow = new QHBoxLayout(people);
    peopleRow->setContentsMargins(0, 0, 0, 0);
    // The three avatars have no address, an empty address, or no address again, so none of them
    // starts a network request. Their radii of 17, 22 and 40 cover the case where the initials
    // font is raised to its minimum and the case where it is not.
    peopleRow->addWidget(new NetworkAvatar(QStringLiteral("Siti Nur Aisyah"), std::nullopt, 17));
    peopleRow->addWidget(new NetworkAvatar(QStringLiteral("budi santoso"), QString(), 22));
    peopleRow->addWidget(new NetworkAvatar(QStringLiteral("Ani"), std::nullopt, 40));
    peopleRow->addWidget(new Logo(30));
    peopleRow->addWidget(new Logo(64));
    peopleRow->addWidget(new MiniValue(QStringLiteral("Kehadiran"), QStringLiteral("92%")));
    peopleRow->addWidget(new MiniValue(QStringLiteral("Logbook"), QStringLiteral("14")));
    peopleRow->addStretch(1);
    grid->addWidget(people, 2, 0, 1, 3);

    AppUser user;
    user.name = QStringLiteral("Rahmawati Kusumaningrum Wulandari Putri");
    user.email = QStringLiteral("rahmawati.kusumaningrum@kestrel.example");
    // A long name and email in a sidebar fixed to 240 px force the profile to shorten its text.
    // The no-op lambda stands in for the sign-out action.
    auto* sidebar = new SolidCard(new SidebarProfile(user, [] {}), QMargins(12, 10, 12, 10));
    sidebar->setFixedWidth(240);
    grid->addWidget(sidebar, 3, 0);

    auto* info = new QWidget;
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(0);
    infoColumn->addWidget(new InfoLine(Icon::envelope, QStringLiteral("mentor@kestrel.example")));
    // An empty text makes the line show "-" instead, as `infoLineShowsDashForEmptyText` checks.
    infoColumn->addWidget(new InfoLine(Icon::phone, QString()));
    infoColumn->addWidget(new InfoLine(
        Icon::building,
        QStringLiteral(
            "Divisi Pengembangan Sumber Daya Manusia dan Hubungan Industrial Regional")));
    grid->addWidget(new SectionCard(QStringLiteral("Mentor"), info), 3, 1);

    auto* card = new QWidget;
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(new FieldHeading(QStringLiteral("Catatan harian")));
    cardColumn->addWidget(new TextLabel(QStringLiteral("Menyusun laporan mingguan"), uiFont(12)));
    // This is the only `HoverCard` in the gallery, so `findChild` in the gallery test reaches it
    // directly.
    auto* hover = new HoverCard(
        card, [] {}, QMargins(12, 10, 12, 10));
    grid->addWidget(hover, 3, 2);

    auto* profile = new QWidget;
    auto* profileColumn = new QVBoxLayout(profile);
    profileColumn->setContentsMargins(0, 0, 0, 0);
    profileColumn->setSpacing(0);
    profileColumn->addWidget(new ProfileField(QStringLiteral("Nama"), QStringLiteral("Ani")));
    profileColumn->addWidget(new ProfileField(QStringLiteral("Email"), QStringLiteral("ani@x.id")));
    profileColumn->addWidget(
        new RowDivider(new TextLabel(QStringLiteral("Baris dengan garis bawah"), uiFont(12))));
    grid->addWidget(new SectionCard(QStringLiteral("Profil"), profile), 4, 0);

    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->addWidget(new FieldLabel(QStringLiteral("Email"), new QLineEdit));
    formColumn->addWidget(new InlineNotice(
        QStringLiteral("Email atau kata sandi salah. Periksa kembali lalu coba lagi."), true));
    formColumn->addWidget(
        new InlineNotice(QStringLiteral("Akun ini tidak dapat memakai aplikasi ini."), false));
    grid->addWidget(new SolidCard(form, QMargins(16, 16, 16, 16)), 4, 1);

    // The card is built with no child and filled later through `setChild`, which exercises setting
    // the content after construction.
    auto* sheet = new SolidCard(nullptr, {});
    auto* sheetColumn = new QWidget;
    auto* sheetLayout = new QVBoxLayout(sheetColumn);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->setSpacing(0);
    sheetLayout->addWidget(new SheetHeader(QStringLiteral("Review Logbook"), [] {}));
    sheetLayout->addSpacing(40);
    sheetLayout->addWidget(new SheetActions(
        {new QPushButton(QStringLiteral("Batal")), new AccentButton(QStringLiteral("Simpan"))}));
    sheet->setChild(sheetColumn);
    grid->addWidget(sheet, 4, 2);

    grid->addWidget(new EmptyState(Icon::tray, QStringLiteral("Belum ada logbook"),
                                   QStringLiteral("Logbook peserta akan tampil di sini."), true),
                    5, 0);
    // The error state spans columns 1 and 2 of row 5, next to the empty state in column 0.
    grid->addWidget(new ErrorState(QStringLiteral("Tidak dapat terhubung ke server."), [] {}), 5, 1,
                    1, 2);

    auto* icons = new QWidget;
    auto* iconRow = new QHBoxLayout(icons);
    iconRow->setContentsMargins(0, 0, 0, 0);
    // Every icon from `allIcons()` is drawn at 20 px. `textPrimary` is passed as the colour role
    // itself, a function of the widget, rather than as a fixed colour.
    for (const Icon icon : allIcons()) {
        iconRow->addWidget(new IconView(icon, 20, textPrimary));
    }
    iconRow->addStretch(1);
    grid->addWidget(icons, 6, 0, 1, 3);
    return scope;
}

} // namespace

// QtTest runs the private slots in declaration order. `init` runs before each test function, and
// before each data row of data-driven ones.
class TestComponents : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Must run before any TLS request to `PhotoServer`; otherwise the loader would reject the
        // test certificate and every photo would fall back to initials.
        ImageLoader::instance().setExtraCaCertificates({TestServer::certificate()});
    }

    void cleanupTestCase() {
        // Its network connections close while the application still exists.
        delete &ImageLoader::instance();
    }

    void init() {
        // Each test starts in the light theme with motion not reduced and no appearance override.
        // This covers tests that set environment variables and then stop early on a failed check
        // before unsetting them.
        switchPalette(lightPalette());
        qputenv("KESTREL_REDUCE_MOTION", "0");
        qunsetenv("KESTREL_REDUCE_TRANSPARENCY");
        qunsetenv("KESTREL_APPEARANCE");
    }

    // Empty or blank-only names give "?". Otherwise only the first letters of the first and last
    // words count, upper-cased, with any run of spaces or a tab acting as one separator.
    void initialsFor_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << QString() << QStringLiteral("?");
        QTest::newRow("blanks only") << QStringLiteral(" \t\n ") << QStringLiteral("?");
        QTest::newRow("one word") << QStringLiteral("ani") << QStringLiteral("A");
        QTest::newRow("blanks around and between")
            << QStringLiteral("  budi   santoso  ") << QStringLiteral("BS");
        QTest::newRow("middle words ignored")
            << QStringLiteral("siti nur aisyah") << QStringLiteral("SA");
        QTest::newRow("tab between") << QStringLiteral("dewi\tlestari") << QStringLiteral("DL");
    }
    void initialsFor() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        // The leading `::` selects the free function, because this slot has the same name.
        QCOMPARE(::initialsFor(name), initials);
    }

    void clockReadsTheTimesOwnZone_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("morning") << QDateTime(QDate(2024, 5, 2), QTime(9, 3))
                                 << QStringLiteral("09:03");
        QTest::newRow("midnight") << QDateTime(QDate(2024, 5, 2), QTime(0, 0))
                                  << QStringLiteral("00:00");
        // 23:59 at UTC+7 is 16:59 in UTC. Expecting "23:59" shows that `clock` formats in the
        // offset stored in the value, not in UTC or the machine's zone.
        QTest::newRow("other zone")
            << QDateTime(QDate(2024, 5, 2), QTime(23, 59), Qt::OffsetFromUTC, 7 * 3600)
            << QStringLiteral("23:59");
    }
    void clockReadsTheTimesOwnZone() {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(clock(time), text);
    }

    // Only the whole text "Dinilai", in any case, counts as graded. A status that merely contains
    // the word is pending. The dotted capital I (U+0130) does not fold to a plain "i", so that row
    // stays pending as well.
    void statusBadgeTone_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("graded");
        QTest::newRow("Dinilai") << QStringLiteral("Dinilai") << true;
        QTest::newRow("capitals") << QStringLiteral("DINILAI") << true;
        QTest::newRow("waiting") << QStringLiteral("Menunggu Review") << false;
        QTest::newRow("dash") << QStringLiteral("-") << false;
        QTest::newRow("word inside") << QStringLiteral("Belum dinilai") << false;
        QTest::newRow("dotted capital I") << QStringLiteral("D\u0130N\u0130LA\u0130") << false;
    }
    void statusBadgeTone() {
        QFETCH(QString, status);
        QFETCH(bool, graded);
        StatusBadge badge(status);
        const Tone expected = graded ? Tone::graded : Tone::pending;
        QCOMPARE(badge.tone(), expected);
        // The badge shows the status text unchanged, even when the tone was chosen
        // case-insensitively.
        QCOMPARE(badge.text(), status);
        QCOMPARE(badge.foregroundColor(), toneColor(expected, false));
        // The background is the tone's foreground colour at 12% opacity, so both follow the same
        // tone.
        QCOMPARE(badge.backgroundColor(), withOpacity(toneColor(expected, false), 0.12));
    }

    void avatarInitialsFontSize_data() {
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("size");
        // Row name and values state the rule: a radius of 17 gets an initials font of 11, while a
        // radius of 40 gets 22.
        QTest::newRow("small radius raised to 11") << 17.0 << 11.0;
        QTest::newRow("large radius") << 40.0 << 22.0;
    }
    void avatarInitialsFontSize() {
        QFETCH(qreal, radius);
        QFETCH(qreal, size);
        NetworkAvatar avatar(QStringLiteral("Ani"), std::nullopt, radius);
        QCOMPARE(avatar.initialsFontSize(), size);
        // The size hint is the diameter, for example 17 → 34×34 and 40 → 80×80.
        QCOMPARE(avatar.sizeHint(), QSize(qRound(2 * radius), qRound(2 * radius)));
    }

    void avatarWithoutAddressShowsInitialsWithoutRequest_data() {
        // Absent, empty and blank-only addresses must all be treated as "no photo".
        QTest::addColumn<std::optional<QString>>("address");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  "));
    }
    void avatarWithoutAddressShowsInitialsWithoutRequest() {
        QFETCH(std::optional<QString>, address);
        // The spy is attached before the avatar is constructed, so a request started from the
        // constructor would also be counted.
        QSignalSpy requests(&ImageLoader::instance(), &ImageLoader::requestStarted);
        NetworkAvatar avatar(QStringLiteral("budi santoso"), address, 22);
        QVERIFY(avatar.showsInitials());
        avatar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&avatar));
        // Showing the window and turning the event loop gives any deferred load a chance to start;
        // `showsInitials` and the request count are then checked again after that.
        QCoreApplication::processEvents();
        QVERIFY(avatar.showsInitials());
        QCOMPARE(avatar.initials(), QStringLiteral("BS"));
        QCOMPARE(requests.count(), 0);
    }

    void avatarFallsBackToInitialsWhenThePhotoFails() {
        // A refused connection makes the load fail quickly, without waiting for a timeout.
        const QUrl url = closedPortUrl(QStringLiteral("/foto.jpg"));
        QVERIFY(url.isValid());
        QSignalSpy requests(&ImageLoader::instance(), &ImageLoader::requestStarted);
        NetworkAvatar avatar(QStringLiteral("Ani"), url.toString(), 17);
        QSignalSpy settled(&avatar, &NetworkAvatar::photoSettled);
        avatar.show();
        // The request starts during `show()`, before any event-loop turn, and the avatar reports
        // `loading` until the load settles.
        QCOMPARE(requests.count(), 1);
        QCOMPARE(avatar.content(), NetworkAvatar::Content::loading);
        // `photoSettled` fires after the load fails. The avatar then shows initials and holds a
        // null photo rather than a partial one.
        QVERIFY(settled.wait(10000));
        QCOMPARE(avatar.content(), NetworkAvatar::Content::initials);
        QVERIFY(avatar.photo().isNull());
    }

    void avatarFallsBackWhenTheReplyIsNotAnImage() {
        PhotoServer server;
        QVERIFY(server.port != 0);
        NetworkAvatar avatar(QStringLiteral("Ani"),
                             server.url(QStringLiteral("/not-an-image")).toString(), 17);
        QSignalSpy settled(&avatar, &NetworkAvatar::photoSettled);
        avatar.show();
        // The server answers successfully but with text, so decoding fails and the avatar falls
        // back to initials just as it does after a network error.
        QVERIFY(settled.wait(10000));
        QVERIFY(avatar.showsInitials());
    }

    void photoLoadsOnceForConcurrentAvatarsWithoutAuthorization() {
        PhotoServer server;
        QVERIFY(server.port != 0);
        const QString address = server.url(QStringLiteral("/photo.png")).toString();
        QSignalSpy requests(&ImageLoader::instance(), &ImageLoader::requestStarted);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        // Both avatars share one address but have different radii (20 and 30), so the shared photo
        // must not depend on the avatar's size.
        auto* first = new NetworkAvatar(QStringLiteral("Ani"), address, 20);
        auto* second = new NetworkAvatar(QStringLiteral("Ani"), address, 30);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        QTRY_COMPARE(first->content(), NetworkAvatar::Content::photo);
        QTRY_COMPARE(second->content(), NetworkAvatar::Content::photo);
        // One hit at the server and one `requestStarted` mean the second avatar joined the first
        // avatar's request instead of starting its own.
        QCOMPARE(server.hits, 1);
        QCOMPARE(requests.count(), 1);
        // Red matches the colour `PhotoServer` encodes, which proves the decoded image came from
        // that reply.
        QCOMPARE(first->photo().pixelColor(0, 0), QColor(Qt::red));
        // Header names are compared in lower case because HTTP header names are case-insensitive;
        // no Authorization header of any spelling may reach the photo host.
        for (const auto& header : server.lastHeaders) {
            QVERIFY2(header.first.toLower() != "authorization", header.first.constData());
        }

        // Later avatars of the same address take the photo from memory at once.
        NetworkAvatar later(QStringLiteral("Ani"), address, 17);
        // The content is `photo` before `show()`, so a cached photo is applied at construction.
        QCOMPARE(later.content(), NetworkAvatar::Content::photo);
        later.show();
        QCOMPARE(requests.count(), 1);
        QCOMPARE(server.hits, 1);
    }

    void imageLoaderReportsFailureToAwaitingCaller() {
        const QUrl url = closedPortUrl(QStringLiteral("/x.png"));
        bool failed = false;
        try {
            // `awaitTask` runs the load to completion and rethrows its failure as an
            // `ImageLoadError`. The `failed` flag makes the test fail if no exception arrives at
            // all.
            awaitTask(ImageLoader::instance().load(url));
        } catch (const ImageLoadError& error) {
            failed = true;
            // The error carries the exact URL that was requested.
            QCOMPARE(error.url(), url);
        }
        QVERIFY(failed);
    }

    void infoLineShowsDashForEmptyText() {
        InfoLine empty(Icon::envelope, QString());
        QCOMPARE(empty.text(), QStringLiteral("-"));
        // The dash appears in an actual child label, not only in the value returned by `text()`.
        QVERIFY(labelTexts(&empty).contains(QStringLiteral("-")));
        InfoLine filled(Icon::envelope, QStringLiteral("ani@x.id"));
        QCOMPARE(filled.text(), QStringLiteral("ani@x.id"));
    }

    void elidedLabelKeepsWholeTextAndCutsTheLastLine() {
        const QString name = QStringLiteral("Rahmawati Kusumaningrum Wulandari Putri Anggraini");
        // Allows at most 2 lines. At 120 px the name needs more than that, so the second line is
        // cut and ends with an ellipsis (U+2026).
        ElidedLabel label(name, uiFont(12, QFont::DemiBold), 2);
        const QStringList lines = label.visibleLines(120);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
        // The full text is kept even though the display is shortened.
        QCOMPARE(label.text(), name);
        // At 2000 px the whole name fits on one line with no ellipsis.
        QCOMPARE(label.visibleLines(2000), QStringList{name});
    }

    // The lines are kept per width between layout passes: a new text or font at a width
    // already asked about is laid out afresh.
    void elidedLabelFollowsItsTextAndFont() {
        const QString longName =
            QStringLiteral("Rahmawati Kusumaningrum Wulandari Putri Anggraini");
        ElidedLabel label(QStringLiteral("Ani"), uiFont(12), 3);
        // The height of a single short line, used as the baseline for the longer text below.
        const int oneLine = label.heightForWidth(120);
        QCOMPARE(label.visibleLines(120), QStringList{QStringLiteral("Ani")});
        label.setPlainText(longName);
        // `wrappedLines` is the static layout. Matching it after `setPlainText` at the same width
        // of 120 shows the cached lines for that width were dropped.
        QCOMPARE(label.visibleLines(120), ElidedLabel::wrappedLines(longName, uiFont(12), 3, 120));
        QVERIFY(label.heightForWidth(120) > oneLine);
        const QStringList small = label.visibleLines(120);
        // A font change must also drop the cached lines. `large != small` confirms the larger font
        // really changed the result.
        label.setFont(uiFont(20));
        const QStringList large = label.visibleLines(120);
        QCOMPARE(large, ElidedLabel::wrappedLines(longName, uiFont(20), 3, 120));
        QVERIFY(large != small);
        // `setText` resets the lines at every width already asked about, 120 and 2000 alike.
        label.setText(QStringLiteral("Budi"));
        QCOMPARE(label.visibleLines(120), QStringList{QStringLiteral("Budi")});
        QCOMPARE(label.visibleLines(2000), QStringList{QStringLiteral("Budi")});
    }

    void pageHeadingStamp() {
        PageHeading plain(QStringLiteral("Peserta"));
        // Without a timestamp no stamp text exists, and no child label shows the "Diperbarui"
        // prefix.
        QVERIFY(plain.stampText().isEmpty());
        for (const QString& text : labelTexts(&plain)) {
            QVERIFY2(!text.contains(QStringLiteral("Diperbarui")), qPrintable(text));
        }

        PageHeading stamped(QStringLiteral("Peserta"), QDateTime(QDate(2024, 5, 2), QTime(9, 3)));
        // The stamp is "Diperbarui" followed by the time in the same 24-hour form that `clock`
        // produces.
        QCOMPARE(stamped.stampText(), QStringLiteral("Diperbarui 09:03"));
        QVERIFY(labelTexts(&stamped).contains(QStringLiteral("Diperbarui 09:03")));
        // Clearing the time removes the stamp again.
        stamped.setUpdatedAt(std::nullopt);
        QVERIFY(stamped.stampText().isEmpty());
    }

    void fixedTextsAndActions() {
        int closed = 0;
        SheetHeader header(QStringLiteral("Detail Peserta"), [&closed] { ++closed; });
        // The sheet header has a fixed height of 50.
        QCOMPARE(header.height(), 50);
        QCOMPARE(header.closeButton()->accessibleName(), QStringLiteral("Tutup"));
        QTest::mouseClick(header.closeButton(), Qt::LeftButton);
        QCOMPARE(closed, 1);
        // The close button is exposed to assistive technology as a Button whose name matches its
        // accessible name.
        QAccessibleInterface* close = QAccessible::queryAccessibleInterface(header.closeButton());
        QVERIFY(close);
        QCOMPARE(close->role(), QAccessible::Button);
        QCOMPARE(close->text(QAccessible::Name), QStringLiteral("Tutup"));

        AppUser user;
        user.name = QStringLiteral("Ani");
        user.email = QStringLiteral("ani@x.id");
        int signedOut = 0;
        SidebarProfile profile(user, [&signedOut] { ++signedOut; });
        QCOMPARE(profile.signOutButton()->accessibleName(), QStringLiteral("Keluar"));
        QCOMPARE(profile.signOutButton()->toolTip(), QStringLiteral("Keluar"));
        // The sidebar avatar always uses radius 17, the same small radius used in the avatar font
        // tests.
        QCOMPARE(profile.avatar()->radius(), 17.0);
        QTest::mouseClick(profile.signOutButton(), Qt::LeftButton);
        QCOMPARE(signedOut, 1);

        int retried = 0;
        ErrorState error(QStringLiteral("Server tidak dapat dihubungi"), [&retried] { ++retried; });
        QCOMPARE(error.retryButton()->text(), QStringLiteral("Coba lagi"));
        // The retry button uses the same value as the light `accent` row in
        // `paletteFollowsTheApplicationPalette`, which is the palette `init` sets.
        QCOMPARE(error.retryButton()->color(), QColor::fromRgba(0xFF1B5FEE));
        QVERIFY(error.notice()->isError());
        QCOMPARE(error.notice()->message(), QStringLiteral("Server tidak dapat dihubungi"));
        error.resize(1200, 400);
        error.show();
        // At a width of 1200 the notice is held to at most 520 px instead of stretching across the
        // whole state.
        QVERIFY(error.notice()->width() <= 520);
        QTest::mouseClick(error.retryButton(), Qt::LeftButton);
        QCOMPARE(retried, 1);

        auto* field = new QLineEdit;
        FieldLabel labelled(QStringLiteral("Kata sandi"), field);
        // `FieldLabel` gives its field the label text as its accessible name, so the field is
        // announced by its label.
        QCOMPARE(field->accessibleName(), QStringLiteral("Kata sandi"));

        EmptyState compact(Icon::tray, QStringLiteral("Kosong"), QStringLiteral("Belum ada data"),
                           true);
        // The compact empty state uses 20 px margins on every side; the default one uses 48.
        QCOMPARE(compact.layout()->contentsMargins(), QMargins(20, 20, 20, 20));
        EmptyState roomy(Icon::tray, QStringLiteral("Kosong"), QStringLiteral("Belum ada data"));
        QCOMPARE(roomy.layout()->contentsMargins(), QMargins(48, 48, 48, 48));
    }

    void hoverCardFollowsReduceMotion_data() {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("animated") << false;
        QTest::newRow("reduced") << true;
    }
    void hoverCardFollowsReduceMotion() {
        QFETCH(bool, reduceMotion);
        // The host answers the accessibility channel with the chosen flag. `refresh` is awaited so
        // the settings already hold the flag before the card exists.
        AccessibilityHost host;
        host.reduceMotion = reduceMotion;
        MacosAccessibilitySettings settings(host.registry);
        awaitTask(settings.refresh());
        QCOMPARE(settings.reduceMotion(), reduceMotion);

        // The scope makes these settings the ones the card finds when it decides whether to
        // animate.
        MacosAccessibilityScope scope(&settings);
        auto* layout = new QVBoxLayout(&scope);
        int taps = 0;
        auto* label = new QLabel(QStringLiteral("Isi kartu"));
        auto* card = new HoverCard(
            label, [&taps] { ++taps; }, QMargins(12, 12, 12, 12));
        layout->addWidget(card);
        scope.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scope));
        QCOMPARE(card->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(card->hoverProgress(), 0.0);

        // The enter event is sent straight to the card, so the test does not depend on real
        // pointer movement.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(card, &enter);
        QVERIFY(card->hovered());
        // With reduced motion, hovering jumps straight to full progress with no animation.
        // Otherwise an animation starts below 1 and reaches 1 over later event-loop turns.
        if (reduceMotion) {
            QVERIFY(!card->isAnimating());
            QCOMPARE(card->hoverProgress(), 1.0);
        } else {
            QVERIFY(card->isAnimating());
            QVERIFY(card->hoverProgress() < 1.0);
            QTRY_COMPARE(card->hoverProgress(), 1.0);
        }

        // A click on the child or on the card's own margin runs onTap; the flag stays.
        QTest::mouseClick(label, Qt::LeftButton);
        // With 12 px margins, a point 8 px from the right edge lies in the card's own margin,
        // outside the label.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 8, card->height() / 2));
        QCOMPARE(taps, 2);
        // Clicking does not clear the hover state.
        QVERIFY(card->hovered());

        // Keyboard and assistive technology press it as a button.
        QTest::keyClick(card, Qt::Key_Space);
        QCOMPARE(taps, 3);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(card);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QVERIFY(accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The accessible press action runs `onTap` the same way a click or the space key does,
        // bringing the count to 4.
        QCOMPARE(taps, 4);

        QEvent leave(QEvent::Leave);
        // After leaving, progress returns to 0, either at once or through another animation.
        QApplication::sendEvent(card, &leave);
        QVERIFY(!card->hovered());
        if (reduceMotion) {
            QCOMPARE(card->hoverProgress(), 0.0);
        } else {
            QVERIFY(card->isAnimating());
            QTRY_COMPARE(card->hoverProgress(), 0.0);
        }
    }

    void hoverCardLookFollowsTheTheme() {
        // Needs no child, since only the colour and shadow functions are read.
        HoverCard card(nullptr, {});
        // Progress 0 gives the `surface` colour and progress 1 the `surfaceAlt` colour from the
        // palette table, in both themes.
        QCOMPARE(card.backgroundAt(0), QColor::fromRgba(0xFFFFFFFF));
        QCOMPARE(card.backgroundAt(1), QColor::fromRgba(0xFFF0F0F3));
        QCOMPARE(card.shadowOpacityAt(0), 0.045);
        QCOMPARE(card.shadowOpacityAt(1), 0.09);
        switchPalette(darkPalette());
        QCOMPARE(card.backgroundAt(0), QColor::fromRgba(0xFF2C2C2E));
        QCOMPARE(card.backgroundAt(1), QColor::fromRgba(0xFF3A3A3C));
        // In the dark theme the shadow is stronger at both ends of the hover.
        QCOMPARE(card.shadowOpacityAt(0), 0.16);
        QCOMPARE(card.shadowOpacityAt(1), 0.26);
    }

    void paletteFollowsTheApplicationPalette_data() {
        // The integer indexes the `roles` array below, so the row order here must match the array
        // order.
        QTest::addColumn<int>("role");
        QTest::addColumn<QRgb>("light");
        QTest::addColumn<QRgb>("dark");
        QTest::newRow("canvas") << 0 << QRgb(0xFFF5F5F7) << QRgb(0xFF1C1C1E);
        QTest::newRow("surface") << 1 << QRgb(0xFFFFFFFF) << QRgb(0xFF2C2C2E);
        QTest::newRow("surfaceAlt") << 2 << QRgb(0xFFF0F0F3) << QRgb(0xFF3A3A3C);
        QTest::newRow("divider") << 3 << QRgb(0x18000000) << QRgb(0x24FFFFFF);
        QTest::newRow("textPrimary") << 4 << QRgb(0xFF1D1D1F) << QRgb(0xFFF5F5F7);
        QTest::newRow("textSecondary") << 5 << QRgb(0xFF6E6E73) << QRgb(0xFF98989D);
        QTest::newRow("accent") << 6 << QRgb(0xFF1B5FEE) << QRgb(0xFF72A2FF);
        QTest::newRow("error") << 7 << QRgb(0xFFD70015) << QRgb(0xFFFF6961);
        QTest::newRow("warning") << 8 << QRgb(0xFF8A6500) << QRgb(0xFFFFD60A);
        QTest::newRow("graded") << 9 << QRgb(0xFF248A3D) << QRgb(0xFF30D158);
        QTest::newRow("pending") << 10 << QRgb(0xFF946C00) << QRgb(0xFFFFD60A);
        // A grade kept for later ("Menunggu kirim"): apart from "Menunggu Review".
        QTest::newRow("queued") << 11 << QRgb(0xFF8944AB) << QRgb(0xFFDA8FFF);
    }
    void paletteFollowsTheApplicationPalette() {
        QFETCH(int, role);
        QFETCH(QRgb, light);
        QFETCH(QRgb, dark);
        // Entries 0 to 6 are the palette role functions themselves. Entries 7 to 11 wrap
        // `toneColor` so every entry has the same signature, taking the widget.
        const std::function<QColor(const QWidget*)> roles[] = {
            canvas,
            surface,
            surfaceAlt,
            divider,
            textPrimary,
            textSecondary,
            accent,
            [](const QWidget* w) { return toneColor(Tone::error, w); },
            [](const QWidget* w) { return toneColor(Tone::warning, w); },
            [](const QWidget* w) { return toneColor(Tone::graded, w); },
            [](const QWidget* w) { return toneColor(Tone::pending, w); },
            [](const QWidget* w) { return toneColor(Tone::queued, w); },
        };
        QWidget parent;
        // A child of another widget is used, so the colour has to be resolved through the widget's
        // place in the tree rather than on a lone widget.
        QWidget child(&parent);
        QVERIFY(!isDark(&child));
        QCOMPARE(roles[role](&child).rgba(), light);
        switchPalette(darkPalette());
        QVERIFY(isDark(&child));
        // With `nullptr` as the widget, `isDark` still reports the dark application palette.
        QVERIFY(isDark(nullptr));
        QCOMPARE(roles[role](&child).rgba(), dark);
        switchPalette(lightPalette());
        // Switching back must restore the light value, so no colour stays stuck in the dark theme.
        QCOMPARE(roles[role](&child).rgba(), light);
    }

    void labelsAndTitleRecolourOnThemeSwitch() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The label gets the `textSecondary` role, not a fixed colour, so its WindowText changes
        // when the palette does.
        auto* secondary = new TextLabel(QStringLiteral("Keterangan"), uiFont(12), textSecondary);
        auto* title = new TitleLabel(QStringLiteral("Judul"), 26);
        layout->addWidget(secondary);
        layout->addWidget(title);
        QCOMPARE(secondary->palette().color(QPalette::WindowText).rgba(), QRgb(0xFF6E6E73));
        QCOMPARE(title->palette().color(QPalette::WindowText).rgba(), QRgb(0xFF1D1D1F));
        switchPalette(darkPalette());
        QCOMPARE(secondary->palette().color(QPalette::WindowText).rgba(), QRgb(0xFF98989D));
        QCOMPARE(title->palette().color(QPalette::WindowText).rgba(), QRgb(0xFFF5F5F7));

        const TextStyle style = titleStyle(title, 26);
        QCOMPARE(style.font.weight(), QFont::Bold);
        QCOMPARE(style.font.pixelSize(), 26);
        // The expected letter spacing is -0.02 × 26 = -0.52, allowing an error of 0.02.
        QVERIFY(qAbs(style.font.letterSpacing() - (-0.02 * 26)) < 0.02);
        // The line height factor is 32/26 ≈ 1.23, which gives a 32 px line at 26 px.
        QCOMPARE(style.lineHeight, 32.0 / 26.0);
        QCOMPARE(style.color.rgba(), QRgb(0xFFF5F5F7));
        // The hint must leave room for that full 32 px line.
        QVERIFY(title->sizeHint().height() >= 32);
    }

    void themeControllerFollowsTheSystemAppearance() {
        // The environment override is read in the constructor, so the dark palette is already
        // applied when `controller.dark()` is checked.
        qputenv("KESTREL_APPEARANCE", "dark");
        ThemeController controller(qApp);
        QVERIFY(controller.dark());
        QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), QRgb(0xFF1C1C1E));
        QSignalSpy changed(&controller, &ThemeController::appearanceChanged);

        qputenv("KESTREL_APPEARANCE", "light");
        QWidget window;
        window.show();
        QEvent themeChange(QEvent::ThemeChange);
        // Sending a ThemeChange event to a shown window simulates the system changing appearance,
        // and makes the controller read the override again.
        QApplication::sendEvent(&window, &themeChange);
        QTRY_COMPARE(changed.count(), 1);
        // The signal's only argument is the new dark flag, here false, and it fires exactly once
        // for one change.
        QCOMPARE(changed.first().first().toBool(), false);
        QVERIFY(!controller.dark());
        QTRY_VERIFY(!isDark(&window));
        QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), QRgb(0xFFF5F5F7));
        qunsetenv("KESTREL_APPEARANCE");
    }

    void themeControllerRestoresAReplacedPalette() {
        // No override: the offscreen platform's light appearance is read through the
        // platform palette, which must not start an endless round of readings.
        ThemeController controller(qApp);
        QVERIFY(!controller.dark());
        // Replacing the palette with an unrelated one makes the controller put the light palette
        // back.
        QApplication::setPalette(QPalette(Qt::darkRed));
        QTRY_COMPARE(QApplication::palette().color(QPalette::Window).rgba(), QRgb(0xFFF5F5F7));
        // Five extra turns of the event loop give a reading loop the chance to show itself. The
        // palette must still equal `lightPalette()` afterwards.
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(QApplication::palette(), lightPalette());
        QVERIFY(!controller.dark());
    }

    void systemAppearanceReadsThroughOurOwnPalette() {
        // The offscreen platform's own palette is light; a dark palette of ours must not
        // be mistaken for the system's, and must still be in force afterwards.
        switchPalette(darkPalette());
        // Although the application palette is dark, the system appearance still reads as light.
        QVERIFY(!systemAppearanceIsDark());
        QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), QRgb(0xFF1C1C1E));
        qputenv("KESTREL_APPEARANCE", "dark");
        // The environment override decides the answer ahead of the platform.
        QVERIFY(systemAppearanceIsDark());
        qunsetenv("KESTREL_APPEARANCE");
    }

    void accessibilityChannelAnswersGetSettings() {
        MethodChannelRegistry registry;
        installAccessibilityChannelHandler(registry);
        const MethodChannel channel(accessibilityChannelName(), registry);
        QCOMPARE(channel.name(), QStringLiteral("id.kestrel.desktop/accessibility"));

        // The handler reads both variables at call time, and "1" and "0" turn into the boolean
        // values in the reply.
        qputenv("KESTREL_REDUCE_MOTION", "1");
        qputenv("KESTREL_REDUCE_TRANSPARENCY", "0");
        QVariant reply = awaitTask(channel.invokeMethod(QStringLiteral("getSettings")));
        QCOMPARE(reply.typeId(), QMetaType::QVariantMap);
        QVariantMap map = reply.toMap();
        // A `QVariantMap` keeps its keys sorted, so "reduceMotion" comes before
        // "reduceTransparency" and the comparison also checks that there are no extra keys.
        QCOMPARE(map.keys(), (QStringList{QStringLiteral("reduceMotion"),
                                          QStringLiteral("reduceTransparency")}));
        QCOMPARE(map.value(QStringLiteral("reduceMotion")).typeId(), QMetaType::Bool);
        QCOMPARE(map.value(QStringLiteral("reduceTransparency")).typeId(), QMetaType::Bool);
        QCOMPARE(map.value(QStringLiteral("reduceMotion")).toBool(), true);
        QCOMPARE(map.value(QStringLiteral("reduceTransparency")).toBool(), false);

        // Read at every call, whatever the arguments.
        qputenv("KESTREL_REDUCE_MOTION", "0");
        qputenv("KESTREL_REDUCE_TRANSPARENCY", "1");
        QVariantMap arguments;
        arguments.insert(QStringLiteral("x"), 1);
        // The unrelated "x" argument is ignored; the reply still has exactly the two keys, with
        // the new values.
        reply = awaitTask(channel.invokeMethod(QStringLiteral("getSettings"), arguments));
        map = reply.toMap();
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(QStringLiteral("reduceMotion")).toBool(), false);
        QCOMPARE(map.value(QStringLiteral("reduceTransparency")).toBool(), true);

        bool missing = false;
        try {
            // Method names are case-sensitive. "getsettings" matches no handler and raises
            // `MissingPluginError`, which carries the name as it was sent.
            awaitTask(channel.invokeMethod(QStringLiteral("getsettings")));
        } catch (const MissingPluginError& error) {
            missing = true;
            QCOMPARE(error.method(), QStringLiteral("getsettings"));
        }
        QVERIFY(missing);
    }

    void channelRepliesOnALaterTurn() {
        MethodChannelRegistry registry;
        MethodChannel host(QStringLiteral("probe"), registry);
        bool handled = false;
        host.setMethodCallHandler([&handled](const QString&, const QVariant& arguments) {
            handled = true;
            return MethodResult::success(arguments);
        });
        const MethodChannel library(QStringLiteral("probe"), registry);
        // The handler does not run inside `invokeMethod`; the task is not ready until the event
        // loop turns inside `awaitTask`.
        auto task = library.invokeMethod(QStringLiteral("echo"), 42);
        QVERIFY(!handled);
        QVERIFY(!task.isReady());
        // The success result passes the arguments through, so 42 comes back unchanged.
        QCOMPARE(awaitTask(std::move(task)).toInt(), 42);
        QVERIFY(handled);

        host.setMethodCallHandler([](const QString&, const QVariant&) {
            // An error result reaches the caller as a `PlatformError` that carries the code.
            return MethodResult::error(QStringLiteral("E1"), QStringLiteral("gagal"));
        });
        bool failed = false;
        try {
            awaitTask(library.invokeMethod(QStringLiteral("echo")));
        } catch (const PlatformError& error) {
            failed = true;
            QCOMPARE(error.code(), QStringLiteral("E1"));
        }
        QVERIFY(failed);

        // With no handler installed, the call fails with `MissingPluginError` just as it would if
        // the channel had never had one.
        host.setMethodCallHandler({});
        bool missing = false;
        try {
            awaitTask(library.invokeMethod(QStringLiteral("echo")));
        } catch (const MissingPluginError&) {
            missing = true;
        }
        QVERIFY(missing);
    }

    void settingsNotifyOnlyOnChange() {
        AccessibilityHost host;
        MacosAccessibilitySettings settings(host.registry);
        QSignalSpy changed(&settings, &MacosAccessibilitySettings::changed);

        awaitTask(settings.refresh());
        // The first refresh calls the host once and reads both flags as false, which equals the
        // starting state, so no change is signalled.
        QCOMPARE(host.calls, 1);
        QCOMPARE(changed.count(), 0);

        host.reduceMotion = true;
        awaitTask(settings.refresh());
        QCOMPARE(changed.count(), 1);
        QVERIFY(settings.reduceMotion());
        QVERIFY(!settings.reduceTransparency());

        awaitTask(settings.refresh());
        // A refresh that returns the same values emits nothing.
        QCOMPARE(changed.count(), 1);

        // An error keeps the flags as they are, quietly.
        host.answerError = true;
        awaitTask(settings.refresh());
        QCOMPARE(changed.count(), 1);
        QVERIFY(settings.reduceMotion());

        // Only a boolean true counts.
        host.answerError = false;
        QVariantMap loose;
        // A string "true" and an integer 1 are not booleans, so both flags read as false. Since
        // `reduceMotion` was true, this counts as one change.
        loose.insert(reduceTransparencyKey(), QStringLiteral("true"));
        loose.insert(reduceMotionKey(), 1);
        host.reply = loose;
        awaitTask(settings.refresh());
        QCOMPARE(changed.count(), 2);
        QVERIFY(!settings.reduceMotion());
        QVERIFY(!settings.reduceTransparency());

        // A reply that is not a map reads as both false.
        host.reply.reset();
        host.reduceTransparency = true;
        awaitTask(settings.refresh());
        QCOMPARE(changed.count(), 3);
        host.reply = QStringLiteral("tidak");
        awaitTask(settings.refresh());
        QCOMPARE(changed.count(), 4);
        QVERIFY(!settings.reduceMotion());
    }

    void settingsStayFalseWithoutHandler() {
        MethodChannelRegistry empty;
        MacosAccessibilitySettings settings(empty);
        QSignalSpy changed(&settings, &MacosAccessibilitySettings::changed);
        // Without a handler the missing-plugin failure is absorbed. Both flags stay false and no
        // change is signalled.
        awaitTask(settings.refresh());
        QVERIFY(!settings.reduceMotion());
        QVERIFY(!settings.reduceTransparency());
        QCOMPARE(changed.count(), 0);
    }

    void scopeLookupFindsTheNearestScope() {
        MacosAccessibilitySettings outerSettings;
        MacosAccessibilitySettings innerSettings;
        MacosAccessibilityScope outer(&outerSettings);
        auto* middle = new QWidget(&outer);
        auto* inner = new MacosAccessibilityScope(&innerSettings, middle);
        auto* leaf = new QWidget(inner);
        // `of` walks up the parents to the first scope. The leaf sits under the inner scope and so
        // gets `innerSettings`.
        QCOMPARE(&MacosAccessibilityScope::of(leaf), &innerSettings);
        // `middle` is a child of the outer scope, not of the inner one, so it resolves to the
        // outer settings.
        QCOMPARE(&MacosAccessibilityScope::of(middle), &outerSettings);
        // A scope resolves to its own settings.
        QCOMPARE(&MacosAccessibilityScope::of(&outer), &outerSettings);
    }

    void logoImageIsDelivered() {
        const QImage image = logoImage();
        // The delivered logo image is 512×512 regardless of the size it is drawn at.
        QCOMPARE(image.size(), QSize(512, 512));
        Logo logo(56);
        // The disc is exactly the requested size, 56×56; the size hint may be larger but never
        // smaller.
        QCOMPARE(logo.discRect().size(), QSizeF(56, 56));
        QVERIFY(logo.sizeHint().width() >= 56);
    }

    // The whole catalogue in both themes: the page background and the cards take the
    // theme's colours on a live switch. KESTREL_RENDER_DIR keeps the pictures for review.
    void galleryRecoloursLive() {
        MacosAccessibilitySettings settings;
        // The `unique_ptr` owns the scope and, through it, every widget in the gallery.
        std::unique_ptr<QWidget> gallery(buildGallery(&settings));
        gallery->resize(1080, 900);
        gallery->show();
        QVERIFY(QTest::qWaitForWindowExposed(gallery.get()));
        auto* hovered = gallery->findChild<HoverCard*>();
        QVERIFY(hovered);
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        // The card is hovered before the pictures are taken, so they show its fully hovered look.
        QApplication::sendEvent(hovered, &enter);
        QTRY_COMPARE(hovered->hoverProgress(), 1.0);
        const QString directory = qEnvironmentVariable("KESTREL_RENDER_DIR");
        for (const bool dark : {false, true}) {
            switchPalette(dark ? darkPalette() : lightPalette());
            const QImage image = gallery->grab().toImage();
            // The root and the page have no outer margins, and the grid starts 24 px and 20 px in,
            // so pixel (4, 4) is always page background.
            QCOMPARE(image.pixelColor(4, 4).rgba(), dark ? QRgb(0xFF1C1C1E) : QRgb(0xFFF5F5F7));
            const auto* card = gallery->findChild<SectionCard*>();
            QVERIFY(card);
            QCOMPARE(card->cardColor().rgba(), dark ? QRgb(0xFF2C2C2E) : QRgb(0xFFFFFFFF));
            // The point sits 6 px inside the top-right corner of the first `SectionCard`, mapped
            // into gallery coordinates. The grabbed image is in device pixels, so with a ratio of
            // 2 a point at (300, 6) is read at (600, 12).
            const QPoint corner = card->mapTo(gallery.get(), QPoint(card->width() - 6, 6));
            QCOMPARE(image.pixelColor(corner * image.devicePixelRatio()).rgba(),
                     dark ? QRgb(0xFF2C2C2E) : QRgb(0xFFFFFFFF));
            // Pictures are written only when `KESTREL_RENDER_DIR` is set, and the directory is
            // created first if it is missing.
            if (!directory.isEmpty()) {
                QDir().mkpath(directory);
                image.save(directory + (dark ? QStringLiteral("/gallery-dark.png")
                                             : QStringLiteral("/gallery-light.png")));
            }
        }
    }
};

// Creates the application and runs every private slot of `TestComponents`. The included .moc file
// is needed because the `Q_OBJECT` class is declared in this .cpp file.
QTEST_MAIN(TestComponents)
#include "tst_components.moc"
