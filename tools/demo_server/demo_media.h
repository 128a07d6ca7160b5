#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// One file served under "/media/...".
struct MediaFile {
    QByteArray bytes;
    QByteArray mimeType;
};

// The demo server's photos and evidence files: real images drawn with QPainter, so that the
// client's image loading, viewer and failure paths meet the real thing. Evidence images are
// drawn when they are added (their size goes into the records); profile photos, of which a
// scaled-up run has thousands, are drawn on their first request and then kept. Text can be
// drawn only inside a GUI application (QFont needs the font database); in a console or
// GUI-less test process the images are drawn from shapes alone.
class DemoMedia {
public:
    // A profile photo: the initials of `name` on a colour of its own.
    void addPhoto(const QString& path, const QString& name);

    // An evidence card with a caption and a detail line; returns its size in bytes.
    qint64 addEvidence(const QString& path, const QString& caption, const QString& detail,
                       bool jpeg);

    // Bytes that claim to be a JPEG image but are not one, for the client's decode failure.
    void addBroken(const QString& path);

    // The file at `path`, drawing it first when needed; absent for an unknown path.
    std::optional<MediaFile> file(const QString& path);

private:
    struct Entry {
        QString name;
        MediaFile file;
    };
    QHash<QString, Entry> entries_;
};
