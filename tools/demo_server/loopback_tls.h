#pragma once

#include <QByteArray>
#include <QHttpServerRequest>
#include <QString>

// Makes a fresh self-signed EC P-256 certificate for 127.0.0.1 and localhost with the
// `openssl` command, writing the key and the certificate (PEM) to the two paths. The demo
// server and the tests' TLS server both serve loopback HTTPS with such a certificate, which
// the client trusts by name, never by ignoring TLS errors. Throws KestrelError when openssl
// fails.
void makeLoopbackCertificate(const QString& commonName, const QString& certificateFile,
                             const QString& keyFile);

// "GET", "POST", ... for request logs.
QByteArray httpMethodName(QHttpServerRequest::Method method);
