/*
 * Runs the openssl command-line tool synchronously to produce a self-signed loopback key and
 * certificate, turning a timeout, a start failure or a non-zero exit into a KestrelError that
 * carries openssl's own error text. It also maps the Qt HTTP server's request methods to their
 * names for request log lines.
 */
#include "demo_server/loopback_tls.h"

#include "services/errors.h"

#include <QProcess>

void makeLoopbackCertificate(const QString& commonName, const QString& certificateFile,
                             const QString& keyFile) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=") + commonName, QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                   QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certificateFile});
    // Waits at most 60 seconds. A program that cannot start also makes this false, and errorString
    // then names the reason.
    const bool finished = openssl.waitForFinished(60000);
    if (!finished || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        throw KestrelError(
            QStringLiteral("openssl could not create the certificate: %1 %2")
                .arg(openssl.errorString(),
                     QString::fromLocal8Bit(openssl.readAllStandardError()).trimmed()));
    }
}

QByteArray httpMethodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QByteArrayLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QByteArrayLiteral("POST");
    case QHttpServerRequest::Method::Put:
        return QByteArrayLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QByteArrayLiteral("DELETE");
    case QHttpServerRequest::Method::Head:
        return QByteArrayLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QByteArrayLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QByteArrayLiteral("PATCH");
    default:
        // Any method value not listed above, such as CONNECT or TRACE, is logged as OTHER.
        return QByteArrayLiteral("OTHER");
    }
}
