#pragma once

#include "services/errors.h"
#include "services/http_client.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// The one way a test runs a task to its end.
//
//   awaitTask(task)     runs the event loop until the task has ended; gives its value or
//                       rethrows its failure (QCoro::waitFor never returns when a task throws).
//                       A task that has not ended within `taskTimeLimit` stops the test
//                       program with a message, rather than hanging until CTest's time-out
//   waitOutcome(task)   the same, but gives the TaskOutcome instead of throwing
//   captureTask(task)   a task that ends with the TaskOutcome: start several, then wait for
//                       each with awaitTask, to see calls run side by side

// How a task ended without its value: nothing thrown, or the failure, which `failure` (a
// failed request) and `errorText` (the description of any failure) read.
struct TaskEnd {
    std::exception_ptr error;
    std::optional<HttpFailure> failure;
    std::optional<QString> errorText;

    bool succeeded() const { return !error; }
    void take(std::exception_ptr thrown) {
        error = thrown;
        try {
            std::rethrow_exception(thrown);
        } catch (const HttpFailure& httpFailure) {
            failure = httpFailure;
            errorText = httpFailure.description();
        } catch (const std::exception& other) {
            errorText = describeFailure(other);
        } catch (...) {
            errorText = QStringLiteral("unknown failure");
        }
    }
};

// How a task ended: its value, or its failure.
template <typename T> struct TaskOutcome : TaskEnd { std::optional<T> value; };

template <> struct TaskOutcome<void> : TaskEnd {};

template <typename T> QCoro::Task<TaskOutcome<T>> captureTask(QCoro::Task<T> task) {
    TaskOutcome<T> outcome;
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            outcome.value.emplace(co_await task);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        outcome.take(error);
    }
    co_return outcome;
}

// The longest a test waits for one task.
inline constexpr std::chrono::milliseconds taskTimeLimit{120000};

template <typename T>
TaskOutcome<T> waitOutcome(QCoro::Task<T> task, std::chrono::milliseconds limit = taskTimeLimit) {
    std::optional<TaskOutcome<T>> outcome;
    QEventLoop loop;
    const auto run = [](QCoro::Task<T> task, std::optional<TaskOutcome<T>>* ended,
                        QEventLoop* waiting) -> QCoro::Task<void> {
        *ended = co_await captureTask(std::move(task));
        waiting->quit();
    };
    QCoro::Task<void> running = run(std::move(task), &outcome, &loop);
    if (!outcome) {
        QTimer::singleShot(limit, &loop, [&loop] { loop.exit(1); });
        if (loop.exec() != 0 && !outcome) {
            qFatal("A task the test waits for did not end within %lld ms.",
                   static_cast<long long>(limit.count()));
        }
    }
    return std::move(*outcome);
}

template <typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds limit = taskTimeLimit) {
    TaskOutcome<T> outcome = waitOutcome(std::move(task), limit);
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome.value);
    }
}

// The HTTP calls' outcome, as the client and API tests read it.
using HttpOutcome = TaskOutcome<HttpReply>;
