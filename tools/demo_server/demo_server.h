#pragma once

#include "demo_server/demo_data.h"
#include "services/server_settings.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class AccessTokens;
class DemoMedia;
class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QTemporaryDir;

struct DemoServerOptions {
    // 0 takes any free port.
    quint16 port = 0;
    // PEM files; when both are empty a self-signed EC P-256 certificate for 127.0.0.1 and
    // localhost is made with the openssl program in a temporary directory.
    QString certificateFile;
    QString keyFile;
    // The accounts and the random seed of the data; empty takes defaultSeedFile().
    QString seedFile;
    DemoDataSize size;
    // Lifetime of an access token in seconds.
    qint64 tokenLifetime = 300;
    // Every this many seconds a new logbook waiting for review arrives for the first mentor
    // account; 0 never.
    int newLogbookEvery = 0;
    // A file that keeps the sign-in sessions (the token signing secret and the refresh
    // tokens' digests, owner-only), so that a server started again with it still knows the
    // sessions of the one before; empty keeps them in memory only.
    QString sessionsFile;
    // One line per request on stderr ("GET /path 200"); never headers, bodies or tokens.
    bool logRequests = false;
};

// The monitoring server's API under "/_/mng/api/v1/" over HTTPS on 127.0.0.1, with seeded
// data, so that the client can be used and tested end to end: sign-in, token renewal and
// sign-out, the five live reads, grading a logbook and updating the own profile, and the
// photos and evidence files under "/media/". Runs on the thread that owns it; a test starts
// it in-process and trusts certificate().
class DemoServer : public QObject {
    Q_OBJECT

public:
    explicit DemoServer(DemoServerOptions options = {}, QObject* parent = nullptr);
    ~DemoServer() override;

    // Prepares the certificate, listens on 127.0.0.1 and seeds the data; returns the port.
    // Throws KestrelError (FileSystemError, FormatError) when any of it fails.
    quint16 start();

    quint16 port() const { return port_; }
    // "127.0.0.1:PORT", as the client's host setting takes it.
    QString host() const;
    // "https://127.0.0.1:PORT"
    QUrl origin() const;
    // "https://127.0.0.1:PORT/_/mng/api/v1/"
    QUrl apiBaseUrl() const;
    // The settings that make the client talk to this server and trust its certificate.
    ServerSettings settings() const;

    QSslCertificate certificate() const { return certificate_; }
    QByteArray certificatePem() const { return certificate_.toPem(); }
    // The PEM file of the certificate (in the temporary directory when it was generated).
    QString certificateFile() const { return certificateFile_; }

    QList<DemoAccount> accounts() const;
    // The first seeded account of `role` ("admin", "mentor", "guru_pendamping", ...).
    // Throws KestrelError when the seed has none.
    DemoAccount account(const QString& role) const;

    qint64 tokenLifetime() const { return options_.tokenLifetime; }

    // How many requests reached `path`: an API path relative to the base ("auth/refresh/")
    // or a full path ("/media/...").
    int requestCount(const QString& path) const { return requestCounts_.value(path); }

    // A new logbook waiting for review for the first mentor account of the seed, as
    // `newLogbookEvery` adds them; its id, none without such a mentor or participants.
    std::optional<qint64> addNewLogbook();
    // What a busy minute changes for the first mentor account of the seed (see
    // DemoData::changeSome): some logbooks and participants changed, one of each taken away,
    // those taken the round before back.
    void changeSome(int round, int count);

    // Moves the server's clock forward, so tests can let tokens expire without waiting.
    void advanceClock(qint64 seconds) { clockOffset_ += seconds; }
    // How many refresh tokens this server would still renew: a signed-out session leaves none.
    int usableRefreshTokens() const;

    // The seed file committed with the server: the copy beside the program, else the one in
    // the source tree.
    static QString defaultSeedFile();

private:
    struct Reply;
    struct Route;

    void prepareCertificate();
    // Reads and writes options_.sessionsFile, when there is one.
    void loadSessions();
    void saveSessions();
    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    Reply dispatchApi(const QHttpServerRequest& request, const QString& path);
    qint64 authenticate(const QHttpServerRequest& request, const QStringList& roles) const;
    qint64 now() const;

    Reply login(const QHttpServerRequest& request, qint64 userId);
    Reply refresh(const QHttpServerRequest& request, qint64 userId);
    Reply logout(const QHttpServerRequest& request, qint64 userId);
    Reply companionParticipants(const QHttpServerRequest& request, qint64 userId);
    Reply mentorParticipants(const QHttpServerRequest& request, qint64 userId);
    Reply assignedLogbooks(const QHttpServerRequest& request, qint64 userId);
    Reply activeMentors(const QHttpServerRequest& request, qint64 userId);
    Reply adminSummary(const QHttpServerRequest& request, qint64 userId);
    Reply gradeLogbook(const QHttpServerRequest& request, qint64 userId);
    Reply updateProfile(const QHttpServerRequest& request, qint64 userId);
    Json sessionData(qint64 userId, const QString& accessToken, const QString& refreshToken,
                     qint64 expiresIn) const;

    DemoServerOptions options_;
    std::unique_ptr<QTemporaryDir> certificateDir_;
    QString certificateFile_;
    QSslCertificate certificate_;
    QSslKey key_;
    std::unique_ptr<QHttpServer> server_;
    std::unique_ptr<DemoMedia> media_;
    std::unique_ptr<DemoData> data_;
    std::unique_ptr<AccessTokens> tokens_;
    quint16 port_ = 0;
    qint64 clockOffset_ = 0;
    QHash<QString, int> requestCounts_;
};
