// The minute's reload of a mentor's workspace on the demo server with 10,000 participants and
// 10,000 logbooks (its first mentor sees three in four of them): the shell's full refresh
// (three live reads, about 11 MB of replies, read into records and applied to the pages)
// repeated. Reported per page in view:
//
//   cpu_ms          CPU time of the client per reload, all of its threads (the UI thread, the
//                   network thread, the thread pool)
//   ui_cpu_ms       the part of it spent on the UI thread
//   stall_ms        the longest gap between two ticks of a 1 ms timer on the UI thread, less
//                   the 1 ms: how long the UI thread could not answer input
//   stall_busy_ms   the UI thread's own CPU time within that gap (the rest of the gap is the
//                   machine running something else)
//   pss_before_MiB  proportional set size of the client before the shell is made,
//   pss_first_MiB   after the first reload, and
//   pss_last_MiB    after the last one (20)
//
// The server is this program's DemoServer, run in a child process forked at the start, so
// that its work competes for the cores as it would on the same machine while its memory and
// CPU time stay out of the client's figures. Run each case in a process of its own for the
// memory figures, e.g. --benchmark_filter=reload/1/0/.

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
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace {

constexpr int entryCount = 10000;
// 20 unless KESTREL_BENCH_RELOADS says otherwise (to see whether the memory settles).
const int reloads = qEnvironmentVariableIsSet("KESTREL_BENCH_RELOADS")
                        ? qEnvironmentVariableIntValue("KESTREL_BENCH_RELOADS")
                        : 20;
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

// The same for a task without a value.
void finish(QCoro::Task<void> task) {
    finish([](QCoro::Task<void> run) -> QCoro::Task<bool> {
        co_await std::move(run);
        co_return true;
    }(std::move(task)));
}

// The demo server with 10,000 participants and logbooks, in a child process forked before
// the application object exists: the DemoServer of this program, whose memory and CPU time
// stay out of the client's figures. It ends with this process.
class ServerProcess {
public:
    // Forks the server; call before anything else starts (no threads, no application object).
    static void start() {
        int channel[2];
        if (pipe(channel) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            std::exit(1);
        }
        if (child == 0) {
            close(channel[0]);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) {
                std::_Exit(0);
            }
            serve(channel[1]);
        }
        close(channel[1]);
        QFile pipeEnd;
        pipeEnd.open(channel[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        const QList<QByteArray> lines = pipeEnd.readAll().split('\n');
        if (lines.size() < 4) {
            std::fprintf(stderr, "bench_reload: the demo server did not start\n");
            std::exit(1);
        }
        instance().settings_.host = QString::fromLatin1(lines.at(0));
        instance().mentor_.email = QString::fromUtf8(lines.at(1));
        instance().mentor_.password = QString::fromUtf8(lines.at(2));
        instance().settings_.extraCaCertificates =
            QSslCertificate::fromData(QByteArray::fromBase64(lines.at(3)), QSsl::Pem);
    }

    static ServerProcess& instance() {
        static ServerProcess server;
        return server;
    }
    const ServerSettings& settings() const { return settings_; }
    const DemoAccount& mentor() const { return mentor_; }

private:
    [[noreturn]] static void serve(int channel) {
        int argc = 1;
        char name[] = "kestrel-bench-server";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        DemoServerOptions options;
        options.size.participants = entryCount;
        options.size.logbooks = entryCount;
        options.tokenLifetime = 24 * 3600;
        DemoServer server(options);
        server.start();
        const DemoAccount mentor = server.account(QStringLiteral("mentor"));
        const QByteArray description = server.host().toLatin1() + '\n' + mentor.email.toUtf8() +
                                       '\n' + mentor.password.toUtf8() + '\n' +
                                       server.certificatePem().toBase64() + '\n';
        if (write(channel, description.constData(), static_cast<std::size_t>(description.size())) <
            0) {
            std::_Exit(1);
        }
        close(channel);
        std::_Exit(application.exec());
    }

    ServerSettings settings_;
    DemoAccount mentor_;
};

// A session store, the API service and a signed-in mentor, made once.
struct Workspace {
    QTemporaryDir directory;
    SessionService sessions{std::make_unique<MacosFileSessionStorage>(
        [path = directory.filePath(QStringLiteral("session"))]() -> QCoro::Task<QString> {
            co_return QString(path);
        })};
    ApiService api{sessions, ServerProcess::instance().settings()};
    AppSession session = signIn();

    AppSession signIn() {
        const DemoAccount& mentor = ServerProcess::instance().mentor();
        const HttpReply reply = finish(api.login(mentor.email, mentor.password));
        const Json& data = reply.data.at("data");
        finish(sessions.save(readInt(data.at("expires_in")), jsonText(data.at("refresh_token")),
                             jsonText(data.at("token")), AppUser::fromJson(data.at("user"))));
        return *finish(sessions.load());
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

// The first argument is the page shown while reloading: 0 "Dashboard", 1 "Peserta",
// 2 "Review Logbook". The second says whether the data changed since the reload before: 0, the
// minute's reload of the same data; 1, a logbook graded just before each reload (through the
// API, not counted), so that the logbooks reply differs every time.
void reload(benchmark::State& state) {
    Workspace& w = workspace();
    const double pssBeforeShell = pssMiB();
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
    const bool changing = state.range(1) != 0;
    for (auto _ : state) {
        if (changing) {
            state.PauseTiming();
            const WindowsLogbook graded = shellState.logbooks().at(done % 50);
            const QString grade = graded.grade == u"A" ? QStringLiteral("B") : QStringLiteral("A");
            finish(w.api.gradeLogbook(shellState.token(), graded.id, grade, 4,
                                      QStringLiteral("Rapi dan lengkap.")));
            state.ResumeTiming();
        }
        const double processBefore = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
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
        cpu += cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        uiCpu += cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - uiBefore;
        if (watch.longest() > stall) {
            stall = watch.longest();
            stallBusy = watch.longestBusy();
        }
        if (++done == 1) {
            pssFirst = pssMiB();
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
    state.counters["pss_last_MiB"] = pssMiB();
    state.counters["pss_before_MiB"] = pssBeforeShell;
    state.counters["logbooks"] = static_cast<double>(shellState.logbooks().size());
    state.counters["participants"] = static_cast<double>(shellState.participants().size());
    state.counters["mentors"] = static_cast<double>(shellState.mentors().size());
    delete shell;
    settleEvents();
}
BENCHMARK(reload)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Iterations(reloads)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ServerProcess::start();
    return runWidgetBenchmarks(argc, argv, [] { sharedWorkspace.reset(); });
}
