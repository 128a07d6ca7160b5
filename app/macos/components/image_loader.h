#pragma once

#include "services/errors.h"

#include <QCache>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class CappedBody;
class PendingImage;

// An image address could not be loaded or its bytes are not an image.
class ImageLoadError : public KestrelError {
public:
    ImageLoadError(QUrl url, QString message);
    const QUrl& url() const { return url_; }

private:
    QUrl url_;
};

// Loads images from the addresses in the server's replies (profile photos, evidence files).
// One loader serves the whole application: it keeps decoded images in memory, and callers
// asking for the same address while it loads share one request. Requests carry no
// "Authorization" header: these addresses are public and must not see the session's token.
// TLS is always verified, with the same trust as the API client.
//
// The addresses are outside input: only https: is fetched (http: as https: at the same host
// and path), redirects only to https:, at most maximumImageBytes are taken, and the bytes are
// decoded by decodePhoto. Whatever is refused fails like an address that cannot be loaded.
class ImageLoader : public QObject {
    Q_OBJECT

public:
    // The application's loader, created on first use and owned by the application object.
    static ImageLoader& instance();

    explicit ImageLoader(QObject* parent = nullptr);
    ~ImageLoader() override;

    // Trusts these authorities in addition to the system's, as the API client does (the
    // server settings' CA file): every request from now on uses `trustConfiguration` of them.
    void setExtraCaCertificates(const QList<QSslCertificate>& certificates);
    // Time-out of a transfer without progress.
    void setTransferTimeout(int milliseconds);

    // Whether a request for an image is still on its way.
    bool loading() const { return !pending_.isEmpty(); }

    // The decoded image of an address loaded before, if it is still in memory.
    std::optional<QImage> cached(const QUrl& url) const;

    // Loads the image, from memory when it is there. The callback runs later, on the UI
    // thread, with the image, or with a null image and the failure's description; it does
    // not run once the context object is gone.
    using Callback = std::function<void(const QImage& image, const QString& error)>;
    void load(const QUrl& url, QObject* context, Callback callback);

    // The same as an awaitable: yields the image, throws ImageLoadError on failure.
    QCoro::Task<QImage> load(const QUrl& url);

    // The address requested for an image's address, or none when it is not fetched at all.
    static std::optional<QUrl> fetchedAddress(const QUrl& url);

signals:
    // A network request for the address has been sent (not emitted for images in memory or
    // for callers that join a request in flight).
    void requestStarted(const QUrl& url);

private:
    PendingImage* pendingFor(const QUrl& url);
    void finish(const QUrl& url, QNetworkReply* reply, CappedBody* body);

    QNetworkAccessManager* network_;
    QList<QSslCertificate> extraCaCertificates_;
    // Built at the first request, not before: reading the system's store is slow.
    std::optional<QSslConfiguration> ssl_;
    int transferTimeout_ = 30000;
    QCache<QUrl, QImage> cache_;
    QHash<QUrl, PendingImage*> pending_;
};
