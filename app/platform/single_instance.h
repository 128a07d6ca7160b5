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
// one that was never completed, is taken over. The running instance listens on a local socket whose
// name is a hash of the user and the data directory, so the name never carries a path and differs
// between users; only the owner may connect. The one message is the line "raise".
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,   // this process holds the lock and answers raise requests
        secondary, // another process holds the lock
        unguarded, // no lock file can be created (no data directory): run unguarded
    };

    // `directory` holds the lock file; it is created when missing.
    explicit SingleInstance(QString directory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or finds the instance that holds it. Call once, before the window exists.
    Role claim();
    Role role() const { return role_; }

    // For a secondary: asks the running instance to bring its window to the front. Tries to
    // reach it for up to `timeout` (it may still be starting); true once the request is
    // handed over. Blocks the calling thread, which is meant to exit right after.
    bool requestRaise(std::chrono::milliseconds timeout = std::chrono::seconds(3));

    // The application data directory: the platform's data location followed by the
    // application identifier, as the session store uses it.
    static QString defaultDirectory();
    // The local socket name of the instance that owns `directory`.
    static QString serverNameFor(const QString& directory);

signals:
    // Another start of the program asked this one to bring its window to the front.
    void raiseRequested();

private:
    void listen();
    void acceptConnections();

    QString directory_;
    Role role_ = Role::unguarded;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
