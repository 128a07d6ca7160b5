/*
 * Parses a multipart/form-data body into named fields. parseHeaderValue splits the Content-Type
 * into its media type and parameters to find the boundary. parseFormData then walks the body from
 * delimiter to delimiter, keeps only each part's Content-Disposition and Content-Type headers, and
 * slices the content up to the next CRLF-led delimiter. Every structural problem throws
 * FormatError through malformed with a detail message.
 */
#include "demo_server/multipart_form.h"

#include "services/errors.h"

#include <QMap>

namespace {

// A header value split into its main value (lower-cased) and its parameters (names
// lower-cased, quoted values unquoted), as in `multipart/form-data; boundary="x"`.
struct HeaderValue {
    QByteArray value;
    QMap<QByteArray, QByteArray> parameters;
};

// All structural errors end here; [[noreturn]] lets callers go on without returning after it.
[[noreturn]] void malformed(const char* detail) {
    throw FormatError(QStringLiteral("Format multipart/form-data tidak valid: %1.")
                          .arg(QString::fromUtf8(detail)));
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads a token or a quoted string starting at `pos`; leaves `pos` after it.
QByteArray readParameterValue(const QByteArray& text, qsizetype& pos) {
    QByteArray value;
    // In a quoted string a backslash keeps the next byte, e.g. "a\"b" gives a"b.
    if (pos < text.size() && text[pos] == '"') {
        ++pos;
        while (pos < text.size() && text[pos] != '"') {
            if (text[pos] == '\\' && pos + 1 < text.size()) {
                ++pos;
            }
            value += text[pos++];
        }
        if (pos >= text.size()) {
            malformed("tanda kutip tidak ditutup");
        }
        ++pos;
        return value;
    }
    // An unquoted value runs to the next ';' or the end and is trimmed, e.g. `name=title ;` gives
    // "title".
    while (pos < text.size() && text[pos] != ';') {
        value += text[pos++];
    }
    return value.trimmed();
}

HeaderValue parseHeaderValue(const QByteArray& header) {
    HeaderValue result;
    qsizetype pos = header.indexOf(';');
    // Only the main value is lower-cased: "Multipart/Form-Data; boundary=AbC" gives
    // "multipart/form-data" with boundary "AbC" unchanged.
    result.value = header.left(pos < 0 ? header.size() : pos).trimmed().toLower();
    if (pos < 0) {
        return result;
    }
    while (pos < header.size()) {
        ++pos; // the ';'
        while (pos < header.size() && isBlank(header[pos])) {
            ++pos;
        }
        const qsizetype equals = header.indexOf('=', pos);
        const qsizetype nextSemicolon = header.indexOf(';', pos);
        // A ';' before the next '=' means this parameter has no value.
        if (equals < 0 || (nextSemicolon >= 0 && nextSemicolon < equals)) {
            // A parameter without a value: skip it.
            if (nextSemicolon < 0) {
                break;
            }
            pos = nextSemicolon;
            continue;
        }
        const QByteArray name = header.mid(pos, equals - pos).trimmed().toLower();
        pos = equals + 1;
        while (pos < header.size() && isBlank(header[pos])) {
            ++pos;
        }
        // A repeated parameter name replaces the earlier one in the map, so the last one wins.
        result.parameters.insert(name, readParameterValue(header, pos));
        // Skips anything after a quoted value, so the next pass starts at the ';'.
        while (pos < header.size() && header[pos] != ';') {
            ++pos;
        }
    }
    return result;
}

} // namespace

QList<FormField> parseFormData(const QByteArray& contentType, const QByteArray& body) {
    const HeaderValue type = parseHeaderValue(contentType);
    if (type.value != "multipart/form-data") {
        throw FormatError(QStringLiteral("Permintaan harus berupa multipart/form-data."));
    }
    const QByteArray boundary = type.parameters.value("boundary");
    // RFC 2046 limits a boundary to 70 characters.
    if (boundary.isEmpty() || boundary.size() > 70) {
        malformed("boundary tidak ada");
    }

    const QByteArray delimiter = "--" + boundary;
    const QByteArray nextDelimiter = "\r\n" + delimiter;
    // Searching for CRLF plus the delimiter skips boundary text that sits in the middle of a
    // preamble line.
    qsizetype pos = body.startsWith(delimiter) ? 0 : body.indexOf(nextDelimiter);
    if (pos < 0) {
        malformed("boundary tidak ditemukan");
    }
    if (pos > 0) {
        // Leaves pos on the first '-' of the delimiter, as it is for a body that starts with it.
        pos += 2; // a preamble ends with the line break before the first delimiter
    }

    QList<FormField> parts;
    for (;;) {
        // Steps past "--boundary", e.g. with boundary x, from "--x\r\n" onto "\r\n".
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--") {
            return parts; // the closing delimiter; anything after it is an epilogue
        }
        // Blanks after a delimiter are allowed before its line break.
        while (pos < body.size() && isBlank(body[pos])) {
            ++pos;
        }
        if (body.mid(pos, 2) != "\r\n") {
            malformed("baris boundary rusak");
        }
        pos += 2;

        qsizetype contentStart = 0;
        QByteArray headerBlock;
        // A CRLF right after the delimiter line means the part has no headers.
        if (body.mid(pos, 2) == "\r\n") {
            contentStart = pos + 2;
        } else {
            const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
            if (headersEnd < 0) {
                malformed("header bagian tidak lengkap");
            }
            headerBlock = body.mid(pos, headersEnd - pos);
            contentStart = headersEnd + 4;
        }
        // The CRLF before the next delimiter belongs to the delimiter, not to the data, so the
        // content may hold any bytes except that sequence.
        const qsizetype contentEnd = body.indexOf(nextDelimiter, contentStart);
        if (contentEnd < 0) {
            malformed("boundary penutup tidak ditemukan");
        }

        FormField part;
        bool hasDisposition = false;
        // Splitting on LF and trimming drops the CR; a line with no name before a colon is
        // refused.
        for (const QByteArray& line : headerBlock.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.isEmpty()) {
                continue;
            }
            const qsizetype colon = trimmed.indexOf(':');
            if (colon <= 0) {
                malformed("header bagian rusak");
            }
            const QByteArray name = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                const HeaderValue disposition = parseHeaderValue(value);
                if (disposition.value != "form-data" || !disposition.parameters.contains("name")) {
                    malformed("Content-Disposition bukan form-data bernama");
                }
                hasDisposition = true;
                part.name = QString::fromUtf8(disposition.parameters.value("name"));
                if (disposition.parameters.contains("filename")) {
                    // fileName is set whenever the parameter exists, even when empty, which still
                    // marks the field as a file.
                    part.fileName = QString::fromUtf8(disposition.parameters.value("filename"));
                }
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        if (!hasDisposition || part.name.isEmpty()) {
            malformed("bagian tanpa nama");
        }
        part.data = body.mid(contentStart, contentEnd - contentStart);
        parts.append(std::move(part));
        // Moves to the '-' after the CRLF so the next pass skips the delimiter. The loop ends only
        // at the closing "--" or by throwing.
        pos = contentEnd + 2;
    }
}
