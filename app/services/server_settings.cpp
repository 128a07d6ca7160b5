/*
 * Builds the server settings from command-line options, environment variables and stored
 * QSettings, taking for each value the first source that gives non-blank text. fromSources()
 * validates the host at once through baseUrl(). It loads extra CA certificates from a PEM or DER
 * file when one is named. fromApplication() only supplies the running process's sources.
 */
#include "services/server_settings.h"

#include "services/errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

namespace {

std::optional<QString> optionValue(const QStringList& arguments, const QString& option) {
    const QString withValue = option + u'=';
    // Index 0 is skipped as the program name. Both "--host x" and "--host=x" are accepted and the
    // first match wins; a bare "--host" as the last argument is ignored.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == option && i + 1 < arguments.size()) {
            return arguments.at(i + 1);
        }
        if (argument.startsWith(withValue)) {
            return argument.mid(withValue.size());
        }
    }
    return std::nullopt;
}

QString firstGiven(std::initializer_list<std::optional<QString>> candidates) {
    for (const auto& candidate : candidates) {
        // Values are trimmed and a blank one falls through: KESTREL_HOST set to spaces, with no
        // option given, leads to the stored setting.
        if (candidate && !candidate->trimmed().isEmpty()) {
            return candidate->trimmed();
        }
    }
    return {};
}

std::optional<QString> environmentValue(const QProcessEnvironment& environment,
                                        const QString& name) {
    // A variable set to empty text counts as present here, and firstGiven then skips it as blank.
    if (!environment.contains(name)) {
        return std::nullopt;
    }
    return environment.value(name);
}

} // namespace

QUrl ServerSettings::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // In StrictMode, malformed authority text leaves the URL invalid, which the check below
    // catches.
    url.setAuthority(host, QUrl::StrictMode);
    // Each of these characters would begin a path, query, fragment or user part, so a host
    // containing any of them is refused.
    const bool plainAuthority = !host.contains(u'/') && !host.contains(u'?') &&
                                !host.contains(u'#') && !host.contains(u'@') &&
                                !host.contains(u'\\');
    if (!plainAuthority || !url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        throw InvalidArgumentError(QStringLiteral("host"), host,
                                   QStringLiteral("Host server tidak valid: ") + host);
    }
    url.setPath(QStringLiteral("/_/mng/api/v1/"));
    return url;
}

QList<QSslCertificate> ServerSettings::readCaCertificates(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileSystemError(QStringLiteral("File sertifikat CA tidak dapat dibaca: ") + path +
                                  QStringLiteral(" (") + file.errorString() + u')',
                              path);
    }
    const QByteArray bytes = file.readAll();
    // PEM is tried first; only when it yields nothing is the file read as DER.
    QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (certificates.isEmpty()) {
        certificates = QSslCertificate::fromData(bytes, QSsl::Der);
    }
    // Null certificates are dropped, so a file whose entries all fail to parse ends in
    // FormatError.
    certificates.removeIf([](const QSslCertificate& certificate) { return certificate.isNull(); });
    if (certificates.isEmpty()) {
        throw FormatError(QStringLiteral("File sertifikat CA tidak berisi sertifikat: ") + path);
    }
    return certificates;
}

ServerSettings ServerSettings::fromSources(const QStringList& arguments,
                                           const QProcessEnvironment& environment,
                                           const QSettings& stored) {
    ServerSettings settings;
    const QString host = firstGiven(
        {optionValue(arguments, QStringLiteral("--host")),
         environmentValue(environment, QStringLiteral("KESTREL_HOST")),
         stored.contains(QStringLiteral("server/host"))
             ? std::optional<QString>(stored.value(QStringLiteral("server/host")).toString())
             : std::nullopt});
    if (!host.isEmpty()) {
        settings.host = host;
    }
    settings.baseUrl(); // an unusable host is reported now, not at the first request
    // The CA file has no stored setting, only the option and the environment variable.
    const QString caFile =
        firstGiven({optionValue(arguments, QStringLiteral("--ca-file")),
                    environmentValue(environment, QStringLiteral("KESTREL_CA_FILE"))});
    if (!caFile.isEmpty()) {
        settings.extraCaCertificates = readCaCertificates(caFile);
    }
    return settings;
}

ServerSettings ServerSettings::fromApplication() {
    // A default-constructed QSettings uses the application's organization and name.
    const QSettings stored;
    return fromSources(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment(),
                       stored);
}
