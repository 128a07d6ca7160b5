#include "services/async_fifo_gate.h"

#include <QMetaObject>

bool AsyncFifoGate::EnterOperation::await_ready() noexcept {
    if (gate_->busy_) {
        return false;
    }
    gate_->busy_ = true;
    return true;
}

void AsyncFifoGate::EnterOperation::await_suspend(std::coroutine_handle<> waiter) {
    gate_->waiting_.push_back(waiter);
}

void AsyncFifoGate::leave() {
    if (waiting_.empty()) {
        busy_ = false;
        return;
    }
    // The gate stays busy: it passes straight to the next waiter, so an entrant arriving
    // before that waiter runs still queues behind it.
    const std::coroutine_handle<> next = waiting_.front();
    waiting_.pop_front();
    QMetaObject::invokeMethod(
        &context_, [next] { next.resume(); }, Qt::QueuedConnection);
}
