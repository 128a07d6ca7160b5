#pragma once

// How long the UI thread could not answer while something ran, and what the threads spent.

#include <QElapsedTimer>
#include <QTimer>

#include <time.h>

#include <algorithm>

// The CPU time of `clock` (CLOCK_THREAD_CPUTIME_ID for the calling thread,
// CLOCK_PROCESS_CPUTIME_ID for all threads of the process), in milliseconds.
double cpuMilliseconds(clockid_t clock);

// Gaps between the ticks of a 1 ms timer on the UI thread, and the UI thread's CPU time
// within the longest one.
class StallWatch {
public:
    StallWatch();
    void start();
    void stop();
    double longest() const { return std::max(0.0, longest_ - 1.0); }
    double longestBusy() const { return longestBusy_; }

private:
    void tick();

    QTimer timer_;
    QElapsedTimer clock_;
    double lastTick_ = 0;
    double lastCpu_ = 0;
    double longest_ = 0;
    double longestBusy_ = 0;
};
