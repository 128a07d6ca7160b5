#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

class QSettings;

// Where the monitoring server is and what to trust besides the system's certificate
// authorities. The host is the product's only setting; the extra CA certificate lets a server
// with its own authority (the demo server, the tests) be trusted without ever turning TLS
// verification off.
struct ServerSettings {
    // Used when no source names a host.
    static constexpr auto defaultHost = "localhost";

    QString host = QString::fromLatin1(defaultHost); // "name" or "name:port"
    QList<QSslCertificate> extraCaCertificates;

    // "https://" + host + "/_/mng/api/v1/". Throws InvalidArgumentError for a host that is not
    // a plain host name or address with an optional port (no user, path, query or fragment).
    QUrl baseUrl() const;

    // Reads the settings: the host from "--host" (or "--host=..."), then KESTREL_HOST, then the
    // stored setting "server/host", then the default; the CA file from "--ca-file", then
    // KESTREL_CA_FILE. Throws FileSystemError when the CA file cannot be read and FormatError
    // when it holds no certificate; throws InvalidArgumentError for an unusable host.
    static ServerSettings fromSources(const QStringList& arguments,
                                      const QProcessEnvironment& environment,
                                      const QSettings& stored);
    // The same from the running program's arguments, environment and QSettings.
    static ServerSettings fromApplication();

    // The certificates in a PEM (one or more) or DER file.
    static QList<QSslCertificate> readCaCertificates(const QString& path);
};
