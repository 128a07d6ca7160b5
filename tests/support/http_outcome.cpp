/*
 * Turns a request's end into an HttpOutcome, catching an HttpFailure before any other
 * std::exception.
 */
#include "support/http_outcome.h"

QCoro::Task<HttpOutcome> captureOutcome(QCoro::Task<HttpReply> task) {
    HttpOutcome outcome;
    try {
        outcome.reply = co_await task;
    } catch (const HttpFailure& failure) {
        outcome.failure = failure;
    } catch (const std::exception& error) {
        outcome.otherError = describeFailure(error);
    }
    co_return outcome;
}

// Blocks in the event loop through QCoro::waitFor.
HttpOutcome waitOutcome(QCoro::Task<HttpReply> task) {
    return QCoro::waitFor(captureOutcome(std::move(task)));
}
