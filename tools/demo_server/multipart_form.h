#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A header value split into its main value (lower-cased) and its parameters (names
// lower-cased, quoted values unquoted), as in `multipart/form-data; boundary="x"`.
struct HeaderValue {
    QByteArray value;
    QMap<QByteArray, QByteArray> parameters;
};
HeaderValue parseHeaderValue(const QByteArray& header);

// One part of a "multipart/form-data" body.
struct FormPart {
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType;
    QByteArray data;
};

// Parses a "multipart/form-data" body given the request's Content-Type header. Throws
// FormatError with a message for the client when the header is not a multipart form with a
// boundary, or when the body does not follow the boundary structure.
QList<FormPart> parseMultipartForm(const QByteArray& contentType, const QByteArray& body);
