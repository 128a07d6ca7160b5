// The minute's reload of a mentor's workspace on the demo server with 10,000 participants and
// 10,000 logbooks (its first mentor sees three in four of them): the shell's full refresh
// (three live reads, about 11 MB of replies, read into records and applied to the pages)
// repeated. Reported per page in view:
//
//   cpu_ms          CPU time of the client per reload, all of its threads (the UI thread, the
//                   network thread, the thread pool), the server's thread left out
//   ui_cpu_ms       the part of it spent on the UI thread
//   stall_ms        the longest gap between two ticks of a 1 ms timer on the UI thread, less
//                   the 1 ms: how long the UI thread could not answer input
//   stall_busy_ms   the UI thread's own CPU time within that gap (the rest of the gap is the
//                   machine running something else)
//   pss_first_MiB   proportional set size of the process after the first reload, and
//   pss_last_MiB    after the last one (20), each less the server's share
//   server_MiB      that share: what starting the server and serving one reload to a bare
//                   client (that drops the replies) added, before the shell existed
//
// The server runs in this process on a thread of its own, so its work (serialising the
// replies) competes for the cores as it would on the same machine but is not counted as the
// client's. Run each page in a process of its own for the memory figures, e.g.
// --benchmark_filter=reload/1.

#include "demo_server/demo_server.h"
#include "macos/shell/shell.h"
#include "macos/shell/shell_state.h"
#include "services/api_service.h"
#include "services/session_service.h"
#include "services/session_storage_factory_io.h"
#include "support/page_frame.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace {

constexpr int entryCount = 10000;
constexpr int reloads = 20;
constexpr QSize windowSize(1200, 800);

double cpuMilliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Proportional set size of this process, in MiB.
double pssMiB() {
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:")) {
            return line.mid(4).trimmed().split(' ').constFirst().toDouble() / 1024.0;
        }
    }
    return 0;
}

// Runs the event loop until `task` has ended; its value, or its failure rethrown.
template <typename T> T finish(QCoro::Task<T> task) {
    bool done = false;
    std::exception_ptr failure;
    std::optional<T> value;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    auto runner = run();
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return std::move(*value);
}

void finish(QCoro::Task<void> task) {
    bool done = false;
    std::exception_ptr failure;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    auto runner = run();
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// The demo server with 10,000 participants and logbooks on a thread of its own.
class ServerThread {
public:
    ServerThread() {
        thread_.start();
        anchor_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &anchor_,
            [this] {
                DemoServerOptions options;
                options.size.participants = entryCount;
                options.size.logbooks = entryCount;
                options.tokenLifetime = 24 * 3600;
                server_ = new DemoServer(options);
                server_->start();
                settings_ = server_->settings();
                mentor_ = server_->account(QStringLiteral("mentor"));
                pthread_getcpuclockid(pthread_self(), &clock_);
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread() {
        QMetaObject::invokeMethod(
            &anchor_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    const ServerSettings& settings() const { return settings_; }
    const DemoAccount& mentor() const { return mentor_; }
    double cpuMs() const { return cpuMilliseconds(clock_); }

private:
    QThread thread_;
    QObject anchor_;
    DemoServer* server_ = nullptr;
    ServerSettings settings_;
    DemoAccount mentor_;
    clockid_t clock_{};
};

// The server, a session store, the API service and a signed-in mentor, made once. The server's
// share of the memory is what it adds once it has served a reload: to a bare client that reads
// the replies and drops them, so that nothing of the client under test is in it.
struct Workspace {
    double pssBeforeServer = pssMiB();
    ServerThread server;
    QTemporaryDir directory;
    SessionService sessions{std::make_unique<MacosFileSessionStorage>(
        [path = directory.filePath(QStringLiteral("session"))]() -> QCoro::Task<QString> {
            co_return QString(path);
        })};
    ApiService api{sessions, server.settings()};
    AppSession session = signIn();
    double serverShare = serveBareReload() - pssBeforeServer;

    AppSession signIn() {
        const HttpReply reply = finish(api.login(server.mentor().email, server.mentor().password));
        const Json& data = reply.data.at("data");
        finish(sessions.save(readInt(data.at("expires_in")), jsonText(data.at("refresh_token")),
                             jsonText(data.at("token")), AppUser::fromJson(data.at("user"))));
        return *finish(sessions.load());
    }

    // The PSS after the three reads of a reload were served to a bare client.
    double serveBareReload() {
        QNetworkAccessManager network;
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.setCaCertificates(server.settings().extraCaCertificates);
        int open = 0;
        for (const char* path : {"logbook/assigned/", "mobile/mentor/participants/", "mentors/"}) {
            QNetworkRequest request(
                server.settings().baseUrl().resolved(QUrl(QString::fromLatin1(path))));
            request.setSslConfiguration(trust);
            request.setRawHeader("Authorization",
                                 "Bearer " + session.accessToken.value_or(QString()).toUtf8());
            QNetworkReply* reply = network.get(request);
            ++open;
            QObject::connect(reply, &QNetworkReply::readyRead, reply,
                             [reply] { reply->readAll(); });
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &open] {
                reply->readAll();
                reply->deleteLater();
                --open;
            });
        }
        while (open > 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        settleEvents();
        return pssMiB();
    }
};

std::unique_ptr<Workspace> sharedWorkspace;

Workspace& workspace() {
    if (!sharedWorkspace) {
        sharedWorkspace = std::make_unique<Workspace>();
    }
    return *sharedWorkspace;
}

// Gaps between the ticks of a 1 ms timer on the UI thread, and the UI thread's CPU time
// within the longest one.
class StallWatch {
public:
    StallWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        longest_ = 0;
        longestBusy_ = 0;
        clock_.start();
        lastTick_ = 0;
        lastCpu_ = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        timer_.start();
    }
    void stop() {
        tick();
        timer_.stop();
    }
    double longest() const { return std::max(0.0, longest_ - 1.0); }
    double longestBusy() const { return longestBusy_; }

private:
    void tick() {
        const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        const double cpu = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        if (now - lastTick_ > longest_) {
            longest_ = now - lastTick_;
            longestBusy_ = cpu - lastCpu_;
        }
        lastTick_ = now;
        lastCpu_ = cpu;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    double lastTick_ = 0;
    double lastCpu_ = 0;
    double longest_ = 0;
    double longestBusy_ = 0;
};

// The page shown while reloading: 0 "Dashboard", 1 "Peserta", 2 "Review Logbook".
void reload(benchmark::State& state) {
    Workspace& w = workspace();
    auto* shell = new MacosShell(
        w.session, w.api, []() -> QCoro::Task<void> { co_return; },
        [](AppSession) -> QCoro::Task<void> { co_return; }, &benchWindow(windowSize));
    shell->setGeometry(QRect(QPoint(0, 0), windowSize));
    shell->show();
    MacosShellState& shellState = shell->state();
    // The first load starts when the shell is shown.
    while (shellState.loading() || shellState.logbooks().isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Every page made once, as a user who looked at each would have them; then the one under
    // test in view.
    for (int index = 0; index < shellState.destinations().size(); ++index) {
        shellState.selectPage(index);
        settleEvents();
    }
    shellState.selectPage(static_cast<int>(state.range(0)));
    settleEvents();

    StallWatch watch;
    double cpu = 0;
    double uiCpu = 0;
    double stall = 0;
    double stallBusy = 0;
    double pssFirst = 0;
    int done = 0;
    for (auto _ : state) {
        const double processBefore = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
        const double serverBefore = w.server.cpuMs();
        const double uiBefore = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        QElapsedTimer wall;
        wall.start();
        watch.start();
        finish(shellState.refresh(true));
        // What the load changed is painted before the reload counts as done.
        settleEvents();
        QCoreApplication::processEvents();
        watch.stop();
        state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
        cpu += (cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore) -
               (w.server.cpuMs() - serverBefore);
        uiCpu += cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - uiBefore;
        if (watch.longest() > stall) {
            stall = watch.longest();
            stallBusy = watch.longestBusy();
        }
        if (++done == 1) {
            pssFirst = pssMiB() - w.serverShare;
        }
    }
    if (shellState.errorMessage()) {
        state.SkipWithError(shellState.errorMessage()->toUtf8().constData());
    }
    state.counters["cpu_ms"] = cpu / std::max(1, done);
    state.counters["ui_cpu_ms"] = uiCpu / std::max(1, done);
    state.counters["stall_ms"] = stall;
    state.counters["stall_busy_ms"] = stallBusy;
    state.counters["pss_first_MiB"] = pssFirst;
    state.counters["pss_last_MiB"] = pssMiB() - w.serverShare;
    state.counters["server_MiB"] = w.serverShare;
    state.counters["logbooks"] = static_cast<double>(shellState.logbooks().size());
    state.counters["participants"] = static_cast<double>(shellState.participants().size());
    state.counters["mentors"] = static_cast<double>(shellState.mentors().size());
    delete shell;
    settleEvents();
}
BENCHMARK(reload)->Arg(0)->Arg(1)->Arg(2)->Iterations(reloads)->UseManualTime()->Unit(
    benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv, [] { sharedWorkspace.reset(); });
}
