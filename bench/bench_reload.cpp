// The minute's reload of a mentor's workspace on the demo server with 10,000 participants and
// 10,000 logbooks (its first mentor sees three in four of them): the shell's full refresh
// (three live reads, about 11 MB of replies, read into records and applied to the pages)
// repeated, 60 times unless KESTREL_BENCH_RELOADS says otherwise (an hour of a workspace left
// open). The arguments are the page in view, whether the data changed since the reload before,
// and whether a screen-reader client walked the rows. Reported:
//
//   cpu_ms          CPU time of the client per reload, all of its threads (the UI thread, the
//                   network thread, the thread pool): the median over the reloads, and
//   cpu_mean_ms     their mean
//   ui_cpu_ms       the part of it spent on the UI thread (median)
//   stall_ms        the longest gap between two ticks of a 1 ms timer on the UI thread, less
//                   the 1 ms, in the whole run: how long the UI thread could not answer input
//   stall_median_ms the median over the reloads of each reload's longest gap
//   stall_busy_ms   the UI thread's own CPU time within the longest gap (the rest of the gap is
//                   the machine running something else)
//   walk_cpu_ms     with a screen reader: the CPU time of its walk over the rows after a
//                   reload (median; not part of cpu_ms)
//   walked          with a screen reader: how many elements its last walk read
//   pss_before_MiB  proportional set size of the client before the shell is made,
//   pss_1_MiB       after the first reload (and the walk after it),
//   pss_20_MiB      after the 20th, and
//   pss_last_MiB    after the last one
//   pss_growth_pct  from the first reload to the last
//   private_1_MiB, private_last_MiB, private_growth_pct
//                   the same for the pages only this process uses (PSS also counts a share of
//                   the libraries' pages, which moves with how many other processes map them)
//
// Changed data: before each reload (not counted) the server changes some of the mentor's data
// as a busy minute would: 10 logbooks graded or sent back, 10 participants' attendance and
// grade, one logbook and one participant taken away and those taken the round before back.
//
// A screen reader: the program runs on a display with the platform's accessibility bridge on
// (AT-SPI on a session bus, as bench/reload_cases starts it), and before the first reload and
// after each one a client in the program walks what is shown, as a screen reader's review mode
// does: every accessible element shown and every row of a list shown, asked for its name, its
// rectangle and its state. The bridge gets every event a reload sends.
//
// The server is this program's DemoServer, run in a child process forked at the start, so
// that its work competes for the cores as it would on the same machine while its memory and
// CPU time stay out of the client's figures. Run each case in a process of its own for the
// memory figures, e.g. --benchmark_filter=reload/1/0/0/, or all of them with
// bench/reload_cases.

#include "demo_server/demo_server.h"
#include "macos/shell/shell.h"
#include "macos/shell/shell_state.h"
#include "platform/memory_allocator.h"
#include "services/api_service.h"
#include "services/session_service.h"
#include "services/session_storage_factory_io.h"
#include "support/page_frame.h"
#include "support/stall_watch.h"

#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int entryCount = 10000;
// 60 unless KESTREL_BENCH_RELOADS says otherwise.
const int reloads = qEnvironmentVariableIsSet("KESTREL_BENCH_RELOADS")
                        ? qEnvironmentVariableIntValue("KESTREL_BENCH_RELOADS")
                        : 60;
// How many logbooks and participants a busy minute changes.
constexpr int changedPerMinute = 10;
constexpr QSize windowSize(1200, 800);

// A sum of lines of /proc/self/smaps_rollup (kB), in MiB.
double rollupMiB(std::initializer_list<QByteArrayView> names) {
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly)) {
        return 0;
    }
    double sum = 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        for (const QByteArrayView name : names) {
            if (line.startsWith(name) && line.size() > name.size() && line.at(name.size()) == ':') {
                sum += line.mid(name.size() + 1).trimmed().split(' ').constFirst().toDouble();
            }
        }
    }
    return sum / 1024.0;
}

// Proportional set size of this process, in MiB: its own pages and its share of the pages it
// shares with other processes (the libraries), so it moves with what else runs.
double pssMiB() {
    return rollupMiB({"Pss"});
}

// The pages only this process uses, in MiB: what a reload can make grow.
double privateMiB() {
    return rollupMiB({"Private_Clean", "Private_Dirty"});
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
        int commands[2];
        int answers[2];
        if (pipe(channel) != 0 || pipe(commands) != 0 || pipe(answers) != 0) {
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
            close(commands[1]);
            close(answers[0]);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) {
                std::_Exit(0);
            }
            serve(channel[1], commands[0], answers[1]);
        }
        close(channel[1]);
        close(commands[0]);
        close(answers[1]);
        instance().commands_ = commands[1];
        instance().answers_ = answers[0];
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

    // Has the server change some of the mentor's data, different for every `round`; returns
    // when it is done.
    void changeData(int round) const {
        const unsigned char command = static_cast<unsigned char>(round % 256);
        unsigned char answer = 0;
        if (write(commands_, &command, 1) != 1 || read(answers_, &answer, 1) != 1) {
            std::fprintf(stderr, "bench_reload: the demo server is gone\n");
            std::exit(1);
        }
    }

private:
    [[noreturn]] static void serve(int channel, int commands, int answers) {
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
        QSocketNotifier notifier(commands, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            unsigned char round = 0;
            if (read(commands, &round, 1) != 1) {
                std::_Exit(0);
            }
            server.changeSome(round, changedPerMinute);
            if (write(answers, &round, 1) != 1) {
                std::_Exit(1);
            }
        });
        std::_Exit(application.exec());
    }

    ServerSettings settings_;
    DemoAccount mentor_;
    int commands_ = -1;
    int answers_ = -1;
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

// A screen-reader client in this process: the platform's accessibility bridge switched on (the
// program runs with it, see bench/reload_cases) and a walk over what is shown, as a screen
// reader's review mode reads it.
class ScreenReader {
public:
    // Waits a little for the bridge, which comes up once the accessibility bus answers; true
    // when it did.
    static bool attach() {
        QElapsedTimer waited;
        waited.start();
        while (!QAccessible::isActive() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return QAccessible::isActive();
    }

    // Reads every element under `root` that is shown, and every row of each list shown: its
    // name, rectangle and state. Returns how many were read.
    static int walk(QWidget* root) { return walk(QAccessible::queryAccessibleInterface(root)); }

private:
    static int walk(QAccessibleInterface* element) {
        if (!element || !element->isValid()) {
            return 0;
        }
        // A row scrolled out of the list counts as invisible, but a review of the list reads
        // it all the same.
        QAccessibleInterface* parent = element->parent();
        const bool row = parent && parent->tableInterface();
        if (element->state().invisible && !row) {
            return 0;
        }
        read_ += element->text(QAccessible::Name).size();
        read_ += element->rect().width();
        int count = 1;
        const int children = element->childCount();
        for (int i = 0; i < children; ++i) {
            count += walk(element->child(i));
        }
        return count;
    }

    static inline qint64 read_ = 0;
};

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The first argument is the page shown while reloading: 0 "Dashboard", 1 "Peserta",
// 2 "Review Logbook". The second says whether the data changed since the reload before: 0, the
// minute's reload of the same data; 1, changed by the server before each reload (not counted).
// The third, 1, has a screen-reader client walk what is shown before the first reload and
// after each one.
void reload(benchmark::State& state) {
    Workspace& w = workspace();
    const double pssBeforeShell = pssMiB();
    const bool reader = state.range(2) != 0;
    if (reader && !ScreenReader::attach()) {
        state.SkipWithError("no accessibility bridge: run the screen-reader cases with "
                            "bench/reload_cases");
        return;
    }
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
    int walked = 0;
    std::vector<double> walkCpu;
    const auto walk = [&] {
        if (reader) {
            const double before = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
            walked = ScreenReader::walk(shell);
            walkCpu.push_back(cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - before);
        }
    };
    walk();
    // A screen-reader client outside this process walks the rows meanwhile (see
    // bench/atspi_reader.py): the bridge answers it here.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() <
           1000 * qEnvironmentVariableIntValue("KESTREL_BENCH_SETTLE_SECONDS")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }

    StallWatch watch;
    std::vector<double> cpu;
    std::vector<double> uiCpu;
    std::vector<double> stalls;
    double stall = 0;
    double stallBusy = 0;
    double pssFirst = 0;
    double pss20 = 0;
    double privateFirst = 0;
    int done = 0;
    const bool changing = state.range(1) != 0;
    for (auto _ : state) {
        if (changing) {
            state.PauseTiming();
            ServerProcess::instance().changeData(done);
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
        cpu.push_back(cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore);
        uiCpu.push_back(cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - uiBefore);
        stalls.push_back(watch.longest());
        if (watch.longest() > stall) {
            stall = watch.longest();
            stallBusy = watch.longestBusy();
        }
        state.PauseTiming();
        walk();
        state.ResumeTiming();
        ++done;
        if (done == 1) {
            pssFirst = pssMiB();
            privateFirst = privateMiB();
        } else if (done == 20) {
            pss20 = pssMiB();
        }
    }
    if (shellState.errorMessage()) {
        state.SkipWithError(shellState.errorMessage()->toUtf8().constData());
    }
    const double pssLast = pssMiB();
    const double privateLast = privateMiB();
    double cpuSum = 0;
    for (const double value : cpu) {
        cpuSum += value;
    }
    state.counters["cpu_ms"] = median(cpu);
    state.counters["cpu_mean_ms"] = cpuSum / std::max(1, done);
    state.counters["ui_cpu_ms"] = median(uiCpu);
    state.counters["stall_ms"] = stall;
    state.counters["stall_median_ms"] = median(stalls);
    state.counters["stall_busy_ms"] = stallBusy;
    if (reader) {
        // The first walk, before the reloads, made every element; those after show a reload's
        // effect.
        walkCpu.erase(walkCpu.begin());
        state.counters["walk_cpu_ms"] = median(walkCpu);
        state.counters["walked"] = walked;
    }
    state.counters["pss_before_MiB"] = pssBeforeShell;
    state.counters["pss_1_MiB"] = pssFirst;
    state.counters["pss_20_MiB"] = pss20;
    state.counters["pss_last_MiB"] = pssLast;
    state.counters["pss_growth_pct"] = pssFirst > 0 ? (pssLast / pssFirst - 1) * 100 : 0;
    state.counters["private_1_MiB"] = privateFirst;
    state.counters["private_last_MiB"] = privateLast;
    state.counters["private_growth_pct"] =
        privateFirst > 0 ? (privateLast / privateFirst - 1) * 100 : 0;
    state.counters["logbooks"] = static_cast<double>(shellState.logbooks().size());
    state.counters["participants"] = static_cast<double>(shellState.participants().size());
    delete shell;
    settleEvents();
}
BENCHMARK(reload)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Iterations(reloads)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // As the program sets it at start.
    configureMemoryAllocator();
    ServerProcess::start();
    return runWidgetBenchmarks(argc, argv, [] { sharedWorkspace.reset(); });
}
