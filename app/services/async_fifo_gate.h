#pragma once

#include <QObject>

#include <coroutine>
#include <deque>

// Lets asynchronous work through one at a time, in the order it asked to enter. The HTTP
// client hands its failures to the failure handler through such a gate, so a token renewal
// and its repetition finish before the next rejected request is looked at.
//
//     AsyncFifoGate::Pass pass = co_await gate.enter();
//     ... // nobody else is inside until `pass` is destroyed
//
// The next waiter is resumed from the event loop, never from inside the leaving coroutine.
class AsyncFifoGate {
public:
    // Proof of being inside; leaving the scope that holds it opens the gate for the next one.
    class Pass {
    public:
        Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
        Pass& operator=(Pass&&) = delete;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass() {
            if (gate_) {
                gate_->leave();
            }
        }

    private:
        friend class AsyncFifoGate;
        explicit Pass(AsyncFifoGate* gate) : gate_(gate) {}
        AsyncFifoGate* gate_;
    };

    class EnterOperation {
    public:
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        Pass await_resume() noexcept { return Pass(gate_); }

    private:
        friend class AsyncFifoGate;
        explicit EnterOperation(AsyncFifoGate* gate) : gate_(gate) {}
        AsyncFifoGate* gate_;
    };

    AsyncFifoGate() = default;
    AsyncFifoGate(const AsyncFifoGate&) = delete;
    AsyncFifoGate& operator=(const AsyncFifoGate&) = delete;

    EnterOperation enter() { return EnterOperation(this); }

    bool isBusy() const { return busy_; }
    qsizetype waiting() const { return static_cast<qsizetype>(waiting_.size()); }

private:
    void leave();

    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
    // Resumptions are posted with this object as context: a gate destroyed before they run
    // resumes nobody.
    QObject context_;
};
