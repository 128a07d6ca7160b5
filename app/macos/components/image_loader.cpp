#include "macos/components/image_loader.h"

#include "macos/components/image_decoding.h"
#include "services/http_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <coroutine>

namespace {

// The decoded images kept in memory, in bytes.
constexpr qsizetype cacheBytes = 96 * 1024 * 1024;
// Redirects followed for one image.
constexpr int maximumRedirects = 5;

qsizetype costOf(const QImage& image) {
    return std::max<qsizetype>(1, image.sizeInBytes());
}

} // namespace

// One request in flight and what it ended with; every caller for the address waits for
// `done`.
class PendingImage : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    QImage image;
    QString error;

signals:
    void done();
};

ImageLoadError::ImageLoadError(QUrl url, QString message)
    : KestrelError(std::move(message)), url_(std::move(url)) {}

ImageLoader& ImageLoader::instance() {
    static QPointer<ImageLoader> loader;
    if (!loader) {
        loader = new ImageLoader(QCoreApplication::instance());
    }
    return *loader;
}

ImageLoader::ImageLoader(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {
    cache_.setMaxCost(cacheBytes);
}

ImageLoader::~ImageLoader() = default;

void ImageLoader::setExtraCaCertificates(const QList<QSslCertificate>& certificates) {
    extraCaCertificates_ = certificates;
    ssl_.reset();
}

void ImageLoader::setTransferTimeout(int milliseconds) {
    transferTimeout_ = milliseconds;
}

std::optional<QImage> ImageLoader::cached(const QUrl& url) const {
    if (const QImage* image = cache_.object(url)) {
        return *image;
    }
    return std::nullopt;
}

std::optional<QUrl> ImageLoader::fetchedAddress(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme();
    if (scheme == u"https") {
        return url;
    }
    if (scheme == u"http") {
        // Fetched over TLS at the same host and path, as browsers upgrade the images of a
        // secure page; a plain connection could have the photo swapped on the way.
        QUrl upgraded = url;
        upgraded.setScheme(QStringLiteral("https"));
        if (upgraded.port() == 80) {
            upgraded.setPort(-1);
        }
        return upgraded;
    }
    return std::nullopt;
}

PendingImage* ImageLoader::pendingFor(const QUrl& url) {
    if (PendingImage* pending = pending_.value(url)) {
        return pending;
    }
    auto* pending = new PendingImage(this);
    pending_.insert(url, pending);

    // Any other scheme (file:, qrc:, data:, ftp: ...) would reach local files or other
    // services: refused before any input or output.
    const std::optional<QUrl> address = fetchedAddress(url);
    if (!address) {
        // Answer on a later turn, like a request would.
        QTimer::singleShot(0, this, [this, url] { finish(url, nullptr, nullptr); });
        return pending;
    }
    if (!ssl_) {
        ssl_ = trustConfiguration(extraCaCertificates_);
    }
    QNetworkRequest request(*address);
    request.setSslConfiguration(*ssl_);
    request.setTransferTimeout(transferTimeout_);
    // Every redirect is looked at: only one to another https: address is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (reply->url().resolved(target).scheme() == u"https") {
            emit reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    auto* body = new CappedBody(reply, maximumImageBytes);
    connect(reply, &QNetworkReply::finished, this,
            [this, url, reply, body] { finish(url, reply, body); });
    emit requestStarted(url);
    return pending;
}

void ImageLoader::finish(const QUrl& url, QNetworkReply* reply, CappedBody* body) {
    PendingImage* pending = pending_.take(url);
    if (!pending) {
        return;
    }
    if (!reply) {
        pending->error = QStringLiteral("Alamat gambar tidak valid");
    } else {
        reply->deleteLater();
        const QByteArray bytes = body->take();
        if (body->exceeded()) {
            pending->error = QStringLiteral("Berkas gambar terlalu besar");
        } else if (reply->error() != QNetworkReply::NoError) {
            pending->error = reply->errorString();
        } else {
            const DecodedImage decoded = decodePhoto(bytes);
            if (decoded.image.isNull()) {
                pending->error = decoded.error;
            } else {
                pending->image = decoded.image;
                cache_.insert(url, new QImage(decoded.image), costOf(decoded.image));
            }
        }
    }
    emit pending->done();
    pending->deleteLater();
}

void ImageLoader::load(const QUrl& url, QObject* context, Callback callback) {
    if (const auto image = cached(url)) {
        const QImage copy = *image;
        QTimer::singleShot(0, context, [callback, copy] { callback(copy, QString()); });
        return;
    }
    PendingImage* pending = pendingFor(url);
    connect(pending, &PendingImage::done, context,
            [pending, callback] { callback(pending->image, pending->error); });
}

namespace {

// Suspends a coroutine until the loader's callback for one address has run.
struct ImageAwaiter {
    ImageLoader* loader;
    QUrl url;
    QImage image;
    QString error;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        loader->load(url, loader, [this, waiting](const QImage& loaded, const QString& failure) {
            image = loaded;
            error = failure;
            waiting.resume();
        });
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<QImage> ImageLoader::load(const QUrl& url) {
    ImageAwaiter awaiter{this, url, {}, {}};
    co_await awaiter;
    if (awaiter.image.isNull()) {
        throw ImageLoadError(url, awaiter.error);
    }
    co_return awaiter.image;
}

#include "image_loader.moc"
