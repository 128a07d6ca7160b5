/*
 * Awaits a task that nobody else awaits and routes the exception it ends with to the caller's
 * handler or to a logged warning.
 */
#include "services/detached_task.h"

#include "services/errors.h"

#include <QDebug>

namespace detail {

void reportDetachedFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Kestrel: an action failed unexpectedly:" << describeFailure(error);
    } catch (...) {
        qWarning("Kestrel: an action failed unexpectedly.");
    }
}

QCoro::Task<void> runDetached(QCoro::Task<void> task, QPointer<QObject> context,
                              DetachedFailureHandler onFailure) {
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    // A null context reads as gone, so a handler given without a context is never called.
    if (onFailure && context) {
        onFailure(failure);
    } else {
        reportDetachedFailure(failure);
    }
}

} // namespace detail
