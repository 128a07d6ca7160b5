#pragma once

#include "services/errors.h"
#include "services/http_client.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// The one way a test runs a task to its end.
//
//   awaitTask(task)     runs the event loop until the task has ended; gives its value or
//                       rethrows its failure (QCoro::waitFor never returns when a task throws)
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

template <typename T> TaskOutcome<T> waitOutcome(QCoro::Task<T> task) {
    return QCoro::waitFor(captureTask(std::move(task)));
}

template <typename T> T awaitTask(QCoro::Task<T> task) {
    TaskOutcome<T> outcome = waitOutcome(std::move(task));
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome.value);
    }
}

// The HTTP calls' outcome, as the client and API tests read it.
using HttpOutcome = TaskOutcome<HttpReply>;
