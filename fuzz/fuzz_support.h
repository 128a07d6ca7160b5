#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <qcoro/qcorotask.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <typeinfo>

// What every harness shares: the application object that Qt's file and event machinery need,
// a way to run a task to its end, and the one way a harness reports a broken promise of the
// code under test (an abort, which libFuzzer and the replay both count as a finding).

namespace fuzz {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline void ensureApplication() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "kestrel-fuzz";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// Reports an exception that the code under test promised not to throw.
[[noreturn]] inline void failWith(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz: unexpected %s: %s\n", typeid(e).name(), e.what());
    } catch (...) {
        std::fprintf(stderr, "fuzz: unexpected exception of unknown type\n");
    }
    std::fflush(stderr);
    std::abort();
}

namespace detail {
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};
template <typename T> QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        outcome.value.emplace(co_await task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}
} // namespace detail

// Runs the event loop until `task` has ended; a task that throws is a finding.
template <typename T> T runTask(QCoro::Task<T> task) {
    detail::Outcome<T> outcome = QCoro::waitFor(detail::settle(std::move(task)));
    if (outcome.error) {
        failWith(outcome.error);
    }
    return std::move(*outcome.value);
}

} // namespace fuzz
