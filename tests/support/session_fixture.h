#pragma once

#include "services/session_service.h"
#include "services/session_storage_factory_io.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

// A session store of real files in a temporary directory, for the screens that own or use a
// SessionService (gate, login, shell, profile editor).
class TemporarySessionStore {
public:
    QString directory() const { return temporary_.filePath(QStringLiteral("session")); }
    QString fileOf(const QString& key) const { return directory() + QLatin1Char('/') + key; }
    bool holds(const QString& key) const { return QFile::exists(fileOf(key)); }

    std::unique_ptr<SessionService> makeService() const {
        const QString path = directory();
        auto storage = std::make_unique<MacosFileSessionStorage>(
            [path]() -> QCoro::Task<QString> { co_return QString(path); });
        return std::make_unique<SessionService>(std::move(storage));
    }

private:
    QTemporaryDir temporary_;
};

namespace detail {
// How a task ended: its value, or the failure it threw.
template <typename T> struct Settled {
    std::optional<T> value;
    std::exception_ptr error;
};
struct SettledVoid {
    std::exception_ptr error;
};

template <typename T> QCoro::Task<Settled<T>> settleTask(QCoro::Task<T> task) {
    Settled<T> settled;
    try {
        settled.value.emplace(co_await task);
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

inline QCoro::Task<SettledVoid> settleVoidTask(QCoro::Task<void> task) {
    SettledVoid settled;
    try {
        co_await task;
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}
} // namespace detail

// Runs the event loop until the task has ended and gives its value or rethrows its failure.
// (QCoro::waitFor never returns when the task throws.)
template <typename T> T awaitTask(QCoro::Task<T> task) {
    detail::Settled<T> settled = QCoro::waitFor(detail::settleTask(std::move(task)));
    if (settled.error) {
        std::rethrow_exception(settled.error);
    }
    return std::move(*settled.value);
}

inline void awaitTask(QCoro::Task<void> task) {
    const detail::SettledVoid settled = QCoro::waitFor(detail::settleVoidTask(std::move(task)));
    if (settled.error) {
        std::rethrow_exception(settled.error);
    }
}
