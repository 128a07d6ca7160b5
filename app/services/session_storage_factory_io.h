#pragma once

#include "services/session_storage.h"

#include <QFuture>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

// Keeps each session value in a file of its own, named by its key, in the session directory.
// A value is written to a temporary file that only the owner can read, flushed to disk and
// renamed over the target, so a file always holds either the old or the new value in full.
// The session directory is owner-only (700). A value is read only from a plain file of this
// user of at most 64 KiB, never through a link: anything else reads as no value and is logged.
// Writes and removals of one key run one after the other in the order they were asked for,
// so two never share the temporary file and a later removal is never undone by an earlier
// write.
class MacosFileSessionStorage : public SessionStorage {
public:
    using DirectoryProvider = std::function<QCoro::Task<QString>()>;

    explicit MacosFileSessionStorage(DirectoryProvider directoryProvider);
    ~MacosFileSessionStorage() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // The application support folder followed by the bundle identifier (created when missing,
    // as the platform's path service does), followed by "/session".
    static QCoro::Task<QString> defaultSessionDirectory();

    // Gives the session directory; awaited before every file operation.
    DirectoryProvider directoryProvider;

private:
    class KeyTurn;

    QCoro::Task<QString> fileFor(QString key, bool createDirectory = false);
    // Waits until every earlier write or removal of `key` has finished.
    QCoro::Task<std::unique_ptr<KeyTurn>> awaitTurn(QString key);

    QHash<QString, QFuture<void>> lastChange_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
