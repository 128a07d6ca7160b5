#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One field (part) of a "multipart/form-data" body.
struct FormField {
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType;
    QByteArray data;
};

// Parses a "multipart/form-data" body given the request's Content-Type header. Throws
// FormatError with a message for the client when the header is not a multipart form with a
// boundary, or when the body does not follow the boundary structure.
QList<FormField> parseFormData(const QByteArray& contentType, const QByteArray& body);
