#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

// One outcome that any number of coroutines can await: a QCoro::Task has exactly one awaiter,
// but one token renewal in flight is joined by every request that needs it. Hold it in a
// shared_ptr; whoever produces the outcome calls setValue or setError once, which resumes
// every waiter in the order it started waiting. Each waiter receives a copy of the value, or
// the error rethrown.
template <typename T> class SharedResult {
public:
    SharedResult() = default;
    SharedResult(const SharedResult&) = delete;
    SharedResult& operator=(const SharedResult&) = delete;

    bool isSettled() const { return value_.has_value() || error_ != nullptr; }

    void setValue(T value) {
        if (isSettled()) {
            return;
        }
        value_.emplace(std::move(value));
        resumeWaiters();
    }

    void setError(std::exception_ptr error) {
        if (isSettled()) {
            return;
        }
        error_ = std::move(error);
        resumeWaiters();
    }

    class WaitOperation {
    public:
        bool await_ready() const noexcept { return result_->isSettled(); }
        void await_suspend(std::coroutine_handle<> waiter) { result_->waiting_.push_back(waiter); }
        T await_resume() const {
            if (result_->error_) {
                std::rethrow_exception(result_->error_);
            }
            return *result_->value_;
        }

    private:
        friend class SharedResult;
        explicit WaitOperation(const SharedResult* result) : result_(result) {}
        const SharedResult* result_;
    };

    // The caller must keep the SharedResult alive until the wait ends (hold the shared_ptr).
    WaitOperation wait() const { return WaitOperation(this); }

private:
    void resumeWaiters() {
        // A resumed waiter may start waiting on something else or finish; it never waits on
        // this result again, so the list is taken before anyone runs.
        std::vector<std::coroutine_handle<>> waiting = std::move(waiting_);
        waiting_.clear();
        for (const auto& waiter : waiting) {
            waiter.resume();
        }
    }

    std::optional<T> value_;
    std::exception_ptr error_;
    mutable std::vector<std::coroutine_handle<>> waiting_;
};
