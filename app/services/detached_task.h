#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

// What to do with the failure of a task that nobody awaits.
using DetachedFailureHandler = std::function<void(std::exception_ptr)>;

namespace detail {
// Reports a failure that no handler took: it is a fault of the program, so it is made loud
// (a warning with the failure's description) rather than lost inside a discarded task.
void reportDetachedFailure(std::exception_ptr failure);

QCoro::Task<void> runDetached(QCoro::Task<void> task, QPointer<QObject> context,
                              DetachedFailureHandler onFailure);
} // namespace detail

// Starts `task` without awaiting it, for actions a button, a menu item or a timer sets off.
// A failure the task ends with is never lost: it goes to `onFailure` while `context` is alive
// (a view that has gone away has nowhere to show it), and is reported otherwise.
inline void startDetached(QCoro::Task<void> task, QObject* context = nullptr,
                          DetachedFailureHandler onFailure = {}) {
    detail::runDetached(std::move(task), QPointer<QObject>(context), std::move(onFailure));
}
