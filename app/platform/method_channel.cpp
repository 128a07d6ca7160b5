/*
 * Carries calls from the library's side of a named channel to the handler the host installed for
 * that name in a registry, and turns the handler's answer into a value or an exception.
 * MethodResult is the handler's answer, built only through its three factories. invokeMethod
 * copies the channel name and registry pointer, yields to the event loop, then finds the handler
 * by name at that moment and maps success to the returned value, error to PlatformError, and
 * notImplemented or no handler to MissingPluginError.
 */
#include "platform/method_channel.h"

#include <QCoro/QCoroTimer>

#include <chrono>

MethodResult MethodResult::success(QVariant value) {
    MethodResult result;
    result.kind_ = Kind::success;
    result.value_ = std::move(value);
    return result;
}

MethodResult MethodResult::error(QString code, QString message, QVariant details) {
    MethodResult result;
    result.kind_ = Kind::error;
    result.errorCode_ = std::move(code);
    result.errorMessage_ = std::move(message);
    result.errorDetails_ = std::move(details);
    return result;
}

// A default result already has kind notImplemented, which invokeMethod reports the same way as a
// missing handler.
MethodResult MethodResult::notImplemented() {
    return MethodResult();
}

MissingPluginError::MissingPluginError(QString channel, QString method)
    : KestrelError(QStringLiteral("No implementation found for method %1 on channel %2")
                       .arg(method, channel)),
      channel_(std::move(channel)), method_(std::move(method)) {}

// An empty message falls back to the code, so error("busy") carries "busy" as the base error's
// message.
PlatformError::PlatformError(QString code, QString message, QVariant details)
    : KestrelError(message.isEmpty() ? code : message), code_(std::move(code)),
      details_(std::move(details)) {}

MethodChannelRegistry& MethodChannelRegistry::shared() {
    static MethodChannelRegistry registry;
    return registry;
}

// QHash::insert replaces an earlier handler for the same name, so each channel has at most one.
void MethodChannelRegistry::setHandler(const QString& channel, MethodCallHandler handler) {
    if (handler) {
        handlers_.insert(channel, std::move(handler));
    } else {
        handlers_.remove(channel);
    }
}

MethodCallHandler MethodChannelRegistry::handler(const QString& channel) const {
    return handlers_.value(channel);
}

MethodChannel::MethodChannel(QString name, MethodChannelRegistry& registry)
    : name_(std::move(name)), registry_(&registry) {}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    registry_->setHandler(name_, std::move(handler));
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const {
    // Copies: the channel object may be gone by the time the reply is due.
    const QString channel = name_;
    MethodChannelRegistry* registry = registry_;

    // The far side answers on a later turn of the event loop, as a real channel does, so
    // that callers never depend on a reply arriving within the call.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));

    // Looked up after the yield, so a handler installed or removed in the meantime decides the
    // reply.
    const MethodCallHandler handler = registry->handler(channel);
    if (!handler) {
        throw MissingPluginError(channel, method);
    }
    const MethodResult result = handler(method, arguments);
    switch (result.kind()) {
    case MethodResult::Kind::success:
        co_return result.value();
    case MethodResult::Kind::error:
        throw PlatformError(result.errorCode(), result.errorMessage(), result.errorDetails());
    case MethodResult::Kind::notImplemented:
        break;
    }
    throw MissingPluginError(channel, method);
}
