#pragma once

#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

// The logbook ids an account has had in a loaded list on this computer, so that a logbook is
// "new" only once, across restarts. One small file per account (by the user's id) in an
// owner-only folder; at most `maximumBytes`. A damaged or oversized file is set aside and
// reads as none, as for an account that has never loaded here. Reading and writing run off
// the UI thread, one after the other in the order asked.
class SeenLogbookStore {
public:
    static constexpr qint64 maximumBytes = 4 * 1024 * 1024;

    // `folder` holds the files (the application data folder's "attention" by default).
    explicit SeenLogbookStore(QString folder = {});

    const QString& folder() const { return folder_; }
    QString fileFor(qint64 userId) const;

    // None when the account has no readable record here.
    QCoro::Task<std::optional<QSet<qint64>>> load(qint64 userId) const;
    // Failures of the disk are logged: losing the record only repeats one announcement.
    QCoro::Task<void> save(qint64 userId, QSet<qint64> ids) const;
    void remove(qint64 userId) const;

private:
    QString folder_;
};
