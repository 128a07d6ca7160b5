#pragma once

#include <QByteArray>

// `bytes` in an array of its own memory with `front` free bytes in front of the data (left by
// removing them, as QByteArray::remove(0, n) does in Qt 6) and `back` free bytes after it: the
// layouts a reader that looks past the end of the data must tell apart.
inline QByteArray laidOut(const QByteArray& bytes, qsizetype front, qsizetype back) {
    QByteArray array;
    array.reserve(front + bytes.size() + back);
    array.append(front, ' ');
    array.append(bytes);
    array.remove(0, front);
    return array;
}
