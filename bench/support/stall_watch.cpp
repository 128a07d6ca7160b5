/*
 * Finds the longest gap between ticks of a 1 ms precise timer from start to stop, and the thread
 * CPU time spent in it; ticks only come while the event loop runs. stop takes a last tick so a
 * stall still going at the end counts.
 */
#include "support/stall_watch.h"

double cpuMilliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

StallWatch::StallWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void StallWatch::start() {
    longest_ = 0;
    longestBusy_ = 0;
    clock_.start();
    lastTick_ = 0;
    lastCpu_ = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    timer_.start();
}

void StallWatch::stop() {
    tick();
    timer_.stop();
}

void StallWatch::tick() {
    const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    const double cpu = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    if (now - lastTick_ > longest_) {
        longest_ = now - lastTick_;
        // Taken from the same gap as longest_, never from a shorter one.
        longestBusy_ = cpu - lastCpu_;
    }
    lastTick_ = now;
    lastCpu_ = cpu;
}
