#pragma once

#include "services/http_client.h"

#include <qcoro/qcorotask.h>

#include <optional>

// How a request ended: its reply or its failure (exactly one is set), or another error's text.
struct HttpOutcome {
    std::optional<HttpReply> reply;
    std::optional<HttpFailure> failure;
    std::optional<QString> otherError;
};

// Captures the outcome of a running request; start several, then wait for each.
QCoro::Task<HttpOutcome> captureOutcome(QCoro::Task<HttpReply> task);
// Runs the event loop until the request has ended.
HttpOutcome waitOutcome(QCoro::Task<HttpReply> task);
