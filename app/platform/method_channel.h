#pragma once

#include "services/errors.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

// What a channel handler answers to one call: a value, an error with a code, or the marker
// that it does not know the method.
class MethodResult {
public:
    enum class Kind { success, error, notImplemented };

    static MethodResult success(QVariant value = {});
    static MethodResult error(QString code, QString message = {}, QVariant details = {});
    static MethodResult notImplemented();

    Kind kind() const { return kind_; }
    const QVariant& value() const { return value_; }
    const QString& errorCode() const { return errorCode_; }
    const QString& errorMessage() const { return errorMessage_; }
    const QVariant& errorDetails() const { return errorDetails_; }

private:
    Kind kind_ = Kind::notImplemented;
    QVariant value_;
    QString errorCode_;
    QString errorMessage_;
    QVariant errorDetails_;
};

// The handler of one channel on the host's side: the method name (compared case-sensitively
// by the handler itself) and the arguments, which may be invalid when the caller sent none.
using MethodCallHandler =
    std::function<MethodResult(const QString& method, const QVariant& arguments)>;

// The far side has no handler for the channel, or its handler does not know the method.
class MissingPluginError : public KestrelError {
public:
    MissingPluginError(QString channel, QString method);
    const QString& channel() const { return channel_; }
    const QString& method() const { return method_; }

private:
    QString channel_;
    QString method_;
};

// The far side's handler answered with an error.
class PlatformError : public KestrelError {
public:
    PlatformError(QString code, QString message, QVariant details);
    const QString& code() const { return code_; }
    const QVariant& details() const { return details_; }

private:
    QString code_;
    QVariant details_;
};

// Where the host installs channel handlers and the library finds them, keyed by channel
// name. The process has one shared registry, the counterpart of the engine's messenger;
// tests may build their own.
class MethodChannelRegistry {
public:
    static MethodChannelRegistry& shared();

    // Installs the handler for a channel name; an empty handler removes it.
    void setHandler(const QString& channel, MethodCallHandler handler);
    // The handler installed for the channel name, or an empty one.
    MethodCallHandler handler(const QString& channel) const;

private:
    QHash<QString, MethodCallHandler> handlers_;
};

// A named channel between the library and the host. Both sides build one with the same name
// over the same registry: the host installs the handler, the library invokes methods.
class MethodChannel {
public:
    explicit MethodChannel(QString name,
                           MethodChannelRegistry& registry = MethodChannelRegistry::shared());

    const QString& name() const { return name_; }

    // Host side: answers every call on this channel with the handler (empty: no handler).
    void setMethodCallHandler(MethodCallHandler handler);

    // Library side: calls a method and yields the handler's value. The handler runs and the
    // reply arrives on a later turn of the event loop, never within this call. Throws
    // MissingPluginError when no handler is installed or it does not know the method, and
    // PlatformError when the handler answers with an error.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;

private:
    QString name_;
    MethodChannelRegistry* registry_;
};
