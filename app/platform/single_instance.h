#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;

// Keeps Kestrel to one running instance per user. Two instances side by side would each renew
// the session with the same rotating refresh token and sign each other out, so a second start
// hands over to the first: it asks the running instance to bring its window to the front and
// ends.
//
// The instance that holds the lock file "instance.lock" in the application data directory is
// the running one; a lock left behind by a process that no longer runs (killed, crashed), or
// one that was never completed, is taken over. The running instance listens on a local socket
// in the user's private runtime folder, named by a hash of the data directory; it acts on a
// connection only when the peer is the same user. The one message is the line "raise".
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,   // this process holds the lock and answers raise requests
        secondary, // another process holds the lock
        unguarded, // no lock file can be created (no data directory): run unguarded
        blocked,   // the lock is held from another computer: this one cannot tell it is stale
    };

    // `directory` holds the lock file; it is created when missing.
    explicit SingleInstance(QString directory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or finds the instance that holds it. Call once, before the window exists.
    Role claim();
    Role role() const { return role_; }
    // The lock file of `directory`.
    QString lockFilePath() const;
    // Why the lock could not be used, naming the lock file, for the user to read; empty when
    // nothing went wrong.
    QString lockProblem() const { return lockProblem_; }

    // For a secondary: asks the running instance to bring its window to the front. Tries to
    // reach it for up to `timeout` (it may still be starting); true once the request is
    // handed over. Blocks the calling thread, which is meant to exit right after.
    bool requestRaise(std::chrono::milliseconds timeout = std::chrono::seconds(3));

    // The application data directory: the platform's data location followed by the
    // application identifier, as the session store uses it.
    static QString defaultDirectory();
    // The local socket of the instance that owns `directory`: a path in runtimeDirectory(), or
    // empty when there is no such folder.
    static QString serverNameFor(const QString& directory);
    // The user's private folder for the socket: XDG_RUNTIME_DIR on Linux, the per-user
    // temporary folder on macOS, else an owner-only folder of its own below the temporary
    // folder. Each is used only when it is a real folder (not a link) of this user that nobody
    // else may enter; empty when none is.
    static QString runtimeDirectory();

signals:
    // Another start of the program asked this one to bring its window to the front.
    void raiseRequested();

private:
    void listen();
    void acceptConnections();

    QString directory_;
    Role role_ = Role::unguarded;
    QString lockProblem_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
