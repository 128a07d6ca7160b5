#include "macos/components/components.h"
#include "macos/components/image_decoding.h"
#include "macos/components/image_loader.h"
#include "macos/overlays/photo_viewer.h"
#include "support/test_server.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <array>

// Photo and evidence addresses, and the bytes behind them, come from the server's data:
// the loader fetches only https: addresses (http: as https:), takes at most 20 MiB, and
// decodes only photo formats within a size a photo has.

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage redPicture() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

QByteArray pngBytes() {
    return encoded(redPicture(), "PNG");
}

// A 1 x 1 GIF and a 1 x 1 lossless WebP, written out by hand.
const QByteArray gifBytes = QByteArray::fromHex(
    "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
const QByteArray webpBytes =
    QByteArray::fromBase64("UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA==");

quint32 crc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> made{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            }
            made[n] = c;
        }
        return made;
    }();
    quint32 crc = 0xFFFFFFFFU;
    for (const char byte : bytes) {
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFU;
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return bigEndian(static_cast<quint32>(data.size())) + type + data +
           bigEndian(crc32(type + data));
}

// A PNG declaring `width` x `height` pixels of `bitDepth` bits in colour type `colourType`,
// whose pixel data is `rows` rows of zeros, compressed: a few hundred kilobytes can declare a
// picture of gigabytes.
QByteArray pngDeclaring(quint32 width, quint32 height, char bitDepth, char colourType,
                        quint32 rows) {
    const int channels = colourType == 6 ? 4 : colourType == 2 ? 3 : 1;
    const qint64 rowBytes = (qint64(width) * channels * bitDepth + 7) / 8 + 1;
    const QByteArray zeros(rowBytes * rows, '\0');
    // qCompress puts the length in front of the zlib stream.
    const QByteArray stream = qCompress(zeros, 9).mid(4);
    const QByteArray header =
        bigEndian(width) + bigEndian(height) + bitDepth + colourType + QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", stream) + pngChunk("IEND", {});
}

QUrl withScheme(QUrl url, const QString& scheme) {
    url.setScheme(scheme);
    return url;
}

} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(server.start());
        ImageLoader::instance().setExtraCaCertificates({TestServer::certificate()});
        server.on("GET", QStringLiteral("/foto.png"),
                  ScriptedReply::text(200, pngBytes(), "image/png"));
        QVERIFY(photoDirectory.isValid());
        QFile file(photoDirectory.filePath(QStringLiteral("foto.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes());
    }
    void init() { server.clearRequests(); }

    void cleanupTestCase() {
        // Its network connections close while the application still exists.
        delete &ImageLoader::instance();
    }

    // What each kind of address fetches and what the avatar and the viewer then show: only
    // https: goes out, http: goes out as https: to the same host and path, and everything
    // else is refused without any input or output: initials on the avatar, the viewer's
    // failure notice.
    void fetchesOnlyHttpsAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetched");
        const QUrl https = server.url(QStringLiteral("/foto.png"));
        const QString png = QString::fromLatin1(pngBytes().toBase64());
        // Each address once per run of the table: the loader keeps what it loaded.
        QTest::newRow("https") << https.toString() << true;
        QTest::newRow("http, upgraded") << withScheme(https, u"http"_qs).toString() << true;
        QTest::newRow("file")
            << QUrl::fromLocalFile(photoDirectory.filePath(u"foto.png"_qs)).toString() << false;
        QTest::newRow("qrc") << u"qrc:/branding/logo-final.png"_qs << false;
        QTest::newRow("data") << u"data:image/png;base64,"_qs + png << false;
        QTest::newRow("ftp") << withScheme(https, u"ftp"_qs).toString() << false;
        QTest::newRow("relative") << u"foto.png"_qs << false;
        QTest::newRow("no host") << u"https:foto.png"_qs << false;
        QTest::newRow("blank") << u"   "_qs << false;
    }
    void fetchesOnlyHttpsAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, fetched);
        QSignalSpy requests(&ImageLoader::instance(), &ImageLoader::requestStarted);

        NetworkAvatar avatar(u"Budi Santoso"_qs, address, 20);
        QSignalSpy settled(&avatar, &NetworkAvatar::photoSettled);
        avatar.show();
        if (!address.trimmed().isEmpty()) {
            QVERIFY(settled.wait(10000));
        }
        QCOMPARE(avatar.content(),
                 fetched ? NetworkAvatar::Content::photo : NetworkAvatar::Content::initials);

        PhotoViewer viewer(address);
        QSignalSpy viewerSettled(&viewer, &PhotoViewer::settled);
        QVERIFY(viewerSettled.wait(10000));
        QCOMPARE(viewer.status(),
                 fetched ? PhotoViewer::Status::shown : PhotoViewer::Status::failed);
        if (!fetched) {
            QVERIFY(viewer.notice());
        }

        QCOMPARE(requests.count(), fetched ? 1 : 0);
        QCOMPARE(server.requestsTo(u"/foto.png"_qs).size(), qsizetype(fetched ? 1 : 0));
    }

    // The address an image's address is fetched at: http: becomes https: at the same host,
    // port and path (http's own port 80 becomes https's own 443).
    void upgradesHttpToHttps_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("fetched");
        QTest::newRow("https as it is")
            << u"https://cdn.example/a/b.jpg?x=1"_qs << u"https://cdn.example/a/b.jpg?x=1"_qs;
        QTest::newRow("http") << u"http://cdn.example/a/b.jpg?x=1#f"_qs
                              << u"https://cdn.example/a/b.jpg?x=1#f"_qs;
        QTest::newRow("http's own port")
            << u"http://cdn.example:80/b.jpg"_qs << u"https://cdn.example/b.jpg"_qs;
        QTest::newRow("another port")
            << u"http://cdn.example:8080/b.jpg"_qs << u"https://cdn.example:8080/b.jpg"_qs;
        QTest::newRow("capital letters")
            << u"HTTP://cdn.example/b.jpg"_qs << u"https://cdn.example/b.jpg"_qs;
        QTest::newRow("file") << u"file:///dev/zero"_qs << QString();
        QTest::newRow("file with a host") << u"file://server/share/a.png"_qs << QString();
    }
    void upgradesHttpToHttps() {
        QFETCH(QString, address);
        QFETCH(QString, fetched);
        const std::optional<QUrl> result = ImageLoader::fetchedAddress(QUrl(address));
        QCOMPARE(result.has_value(), !fetched.isEmpty());
        if (result) {
            QCOMPARE(*result, QUrl(fetched));
        }
    }

    // Redirects are followed to https: addresses only.
    void followsRedirectsOnlyToHttps_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("shown");
        const QUrl photo = server.url(u"/foto.png"_qs);
        QTest::newRow("to https") << u"/ke-https"_qs << photo.toEncoded() << true;
        QTest::newRow("relative") << u"/ke-relatif"_qs << QByteArray("/foto.png") << true;
        QTest::newRow("to http") << u"/ke-http"_qs << withScheme(photo, u"http"_qs).toEncoded()
                                 << false;
        QTest::newRow("to a file")
            << u"/ke-berkas"_qs
            << QUrl::fromLocalFile(photoDirectory.filePath(u"foto.png"_qs)).toEncoded() << false;
    }
    void followsRedirectsOnlyToHttps() {
        QFETCH(QString, path);
        QFETCH(QByteArray, target);
        QFETCH(bool, shown);
        ScriptedReply redirect = ScriptedReply::text(302, {});
        redirect.headers = {{"Location", target}};
        server.on("GET", path, redirect);
        PhotoViewer viewer(server.url(path).toString());
        QSignalSpy settled(&viewer, &PhotoViewer::settled);
        QVERIFY(settled.wait(10000));
        QCOMPARE(viewer.status(), shown ? PhotoViewer::Status::shown : PhotoViewer::Status::failed);
    }

    // An image file of up to 20 MiB is taken; a larger one is cut off, by its announced length
    // before its body comes, otherwise once 20 MiB have come, and shows as broken.
    void refusesImagesLargerThanTheLimit_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("shown");
        QCOMPARE(maximumImageBytes, qint64(20) * 1024 * 1024);
        QTest::newRow("20 MiB") << maximumImageBytes << true << true;
        QTest::newRow("20 MiB, not announced") << maximumImageBytes << false << true;
        QTest::newRow("one byte more") << maximumImageBytes + 1 << true << false;
        QTest::newRow("one byte more, not announced") << maximumImageBytes + 1 << false << false;
        QTest::newRow("a gigabyte") << (qint64(1) << 30) << true << false;
        QTest::newRow("a gigabyte, not announced") << (qint64(1) << 30) << false << false;
    }
    void refusesImagesLargerThanTheLimit() {
        QFETCH(qint64, bytes);
        QFETCH(bool, announced);
        QFETCH(bool, shown);
        const QString path = u"/besar-%1-%2.png"_qs.arg(bytes).arg(announced);
        server.on("GET", path,
                  ScriptedReply::streamed("image/png", pngBytes(), bytes, announced, '\0'));
        const qint64 before = server.streamedOut();
        PhotoViewer viewer(server.url(path).toString());
        QSignalSpy settled(&viewer, &PhotoViewer::settled);
        QVERIFY(settled.wait(20000));
        QCOMPARE(viewer.status(), shown ? PhotoViewer::Status::shown : PhotoViewer::Status::failed);
        if (!shown) {
            // The rest of the file is never taken.
            QTRY_COMPARE(server.activeStreams(), 0);
            QVERIFY(server.streamedOut() - before < maximumImageBytes + 16 * 1024 * 1024);
        }
    }

    // Only PNG, JPEG, GIF, BMP and WebP are decoded, told by their bytes whatever the address
    // or the declared type say; every other format the installed plugins know is refused.
    void decodesOnlyPhotoFormats_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        const QImage picture = redPicture();
        QTest::newRow("png") << encoded(picture, "PNG") << true;
        QTest::newRow("jpeg") << encoded(picture, "JPEG") << true;
        QTest::newRow("gif") << gifBytes << true;
        QTest::newRow("bmp") << encoded(picture, "BMP") << true;
        QTest::newRow("webp, where Qt reads it")
            << webpBytes << QImageReader::supportedImageFormats().contains("webp");
        QTest::newRow("svg") << QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                                           R"(width="8" height="6"><rect width="8" height="6" )"
                                           R"(fill="red"/></svg>)")
                             << false;
        QTest::newRow("ico") << encoded(picture, "ICO") << false;
        QTest::newRow("ppm") << encoded(picture, "PPM") << false;
        QTest::newRow("xpm") << encoded(picture, "XPM") << false;
        QTest::newRow("xbm") << encoded(picture, "XBM") << false;
        QTest::newRow("text") << QByteArray("halo") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void decodesOnlyPhotoFormats() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        // Served as a JPEG photo, whatever it is.
        const QString path = u"/format-%1.jpg"_qs.arg(++served);
        server.on("GET", path, ScriptedReply::text(200, bytes, "image/jpeg"));
        PhotoViewer viewer(server.url(path).toString());
        QSignalSpy settled(&viewer, &PhotoViewer::settled);
        QVERIFY(settled.wait(10000));
        QCOMPARE(viewer.status(), shown ? PhotoViewer::Status::shown : PhotoViewer::Status::failed);
        const DecodedImage decoded = decodePhoto(bytes);
        QCOMPARE(!decoded.image.isNull(), shown);
        QCOMPARE(decoded.error.isEmpty(), shown);
    }

    // A small file that declares a huge picture is refused before its pixels are made: by the
    // picture's size (64 megapixels at most), or, for a size within it whose pixels would
    // still need more memory than a decoder may take (256 MiB), by that limit.
    void refusesDecompressionBombs_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("overAllocationLimit");
        // 16384 x 16384 one-bit pixels: 32 MiB of picture from a file of a few hundred KiB.
        QTest::newRow("268 megapixels")
            << pngDeclaring(16384, 16384, 1, 0, 16384) << false << false;
        QTest::newRow("ten gigapixels") << pngDeclaring(100000, 100000, 8, 6, 4) << false << false;
        // 6000 x 6000 at 16 bits a channel: 288 MB of pixels.
        QTest::newRow("36 megapixels of 64 bits")
            << pngDeclaring(6000, 6000, 16, 6, 4) << false << true;
        QTest::newRow("8192 x 8192 of one bit")
            << pngDeclaring(8192, 8192, 1, 0, 8192) << true << false;
    }
    void refusesDecompressionBombs() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        QFETCH(bool, overAllocationLimit);
        QVERIFY(bytes.size() < 1024 * 1024);
        if (overAllocationLimit) {
            // Qt's decoder says so as it refuses.
            QTest::ignoreMessage(QtWarningMsg, "QImageIOHandler: Rejecting image as it exceeds "
                                               "the current allocation limit of 256 megabytes");
        }
        const DecodedImage decoded = decodePhoto(bytes);
        QCOMPARE(!decoded.image.isNull(), shown);
        QCOMPARE(QImageReader::allocationLimit(), imageAllocationLimitMiB);
    }

private:
    TestServer server;
    QTemporaryDir photoDirectory;
    int served = 0;
};

QTEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
