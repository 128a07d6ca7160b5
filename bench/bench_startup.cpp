// How long Kestrel takes from the start of its process to the first painted frame of the login
// screen, against a bare QMainWindow with a menu bar started the same way: the same machine,
// the same run, the programs taking turns, each started fresh (no stored session, empty data
// folder) with the same environment. A preloaded probe (startup/first_frame_probe.cpp) reports
// the first frame; neither program is changed for it.
//
// Kestrel runs twice per round: as installed (no extra certificate authority) and with
// --ca-file, as the demo starts it. Reported: the median of each (login_ms, login_ca_ms,
// bare_ms) over the rounds (the argument, at least 10) and the ratios to the bare window.
//
// Runs on the display the environment names (under xvfb-run: Xvfb); without one, offscreen.
// The platform is the benchmark's label. KESTREL_BENCH_PROGRAM names another build of the
// program to start instead of this build's (to compare two builds on the same machine).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr int runTimeoutMs = 30000;

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A made-up certificate authority for --ca-file, as the demo server's own.
QString makeCertificate(const QTemporaryDir& directory) {
    const QString certificate = directory.filePath(QStringLiteral("extra-ca.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), directory.filePath(QStringLiteral("extra-ca.key")),
                   QStringLiteral("-out"), certificate, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=Kestrel bench")});
    openssl.waitForFinished();
    return openssl.exitCode() == 0 ? certificate : QString();
}

// One start of `program`: milliseconds from just before the process is started to the end of
// the first frame of a widget of `probeClass`; none when it did not get there.
std::optional<double> timeFirstFrame(const QString& program, const QStringList& arguments,
                                     const QByteArray& probeClass, const QString& scratch) {
    // A data folder of its own for every start: no session, no single-instance socket left
    // over. Settings and caches (the font cache) are shared, as on a machine in use.
    QTemporaryDir data(scratch + QStringLiteral("/data-XXXXXX"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KESTREL_FIRST_FRAME_PROBE));
    environment.insert(QStringLiteral("KESTREL_PROBE_CLASS"), QString::fromLatin1(probeClass));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), scratch + QStringLiteral("/cache"));
    environment.remove(QStringLiteral("KESTREL_HOST"));
    environment.remove(QStringLiteral("KESTREL_CA_FILE"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = monotonicNs();
    process.start(program, arguments);
    if (!process.waitForFinished(runTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first-frame ")) {
            const qint64 frame = line.mid(12).trimmed().toLongLong();
            return static_cast<double>(frame - started) / 1e6;
        }
    }
    return std::nullopt;
}

void startup(benchmark::State& state) {
    const auto rounds = static_cast<int>(state.range(0));
    QTemporaryDir scratch;
    QDir(scratch.path()).mkpath(QStringLiteral("config"));
    QDir(scratch.path()).mkpath(QStringLiteral("cache"));
    const QString certificate = makeCertificate(scratch);
    if (certificate.isEmpty()) {
        state.SkipWithError("openssl could not make a certificate");
        return;
    }
    const QString kestrel = qEnvironmentVariableIsEmpty("KESTREL_BENCH_PROGRAM")
                                ? QStringLiteral(KESTREL_PROGRAM)
                                : qEnvironmentVariable("KESTREL_BENCH_PROGRAM");
    const QString bare = QStringLiteral(KESTREL_BARE_WINDOW_PROGRAM);
    const QStringList caArguments{QStringLiteral("--ca-file"), certificate};
    const QByteArray login = QByteArrayLiteral("MacosLogin");
    const QByteArray mainWindow = QByteArrayLiteral("QMainWindow");

    std::vector<double> bareTimes;
    std::vector<double> loginTimes;
    std::vector<double> loginCaTimes;
    for (auto _ : state) {
        // One start of each first, not counted: the file system cache and the font cache warm.
        timeFirstFrame(bare, {}, mainWindow, scratch.path());
        timeFirstFrame(kestrel, {}, login, scratch.path());
        for (int round = 0; round < rounds; ++round) {
            // The order turns every round, so that neither program always follows the other.
            const int first = round % 3;
            for (int turn = 0; turn < 3; ++turn) {
                std::optional<double> time;
                switch ((first + turn) % 3) {
                case 0:
                    time = timeFirstFrame(bare, {}, mainWindow, scratch.path());
                    if (time) {
                        bareTimes.push_back(*time);
                    }
                    break;
                case 1:
                    time = timeFirstFrame(kestrel, {}, login, scratch.path());
                    if (time) {
                        loginTimes.push_back(*time);
                    }
                    break;
                default:
                    time = timeFirstFrame(kestrel, caArguments, login, scratch.path());
                    if (time) {
                        loginCaTimes.push_back(*time);
                    }
                    break;
                }
                if (!time) {
                    state.SkipWithError("a program did not show its first frame");
                    return;
                }
            }
        }
        state.SetIterationTime(median(loginTimes) / 1e3);
    }
    const double bareMedian = median(bareTimes);
    state.counters["bare_ms"] = bareMedian;
    state.counters["login_ms"] = median(loginTimes);
    state.counters["login_ca_ms"] = median(loginCaTimes);
    state.counters["ratio"] = median(loginTimes) / bareMedian;
    state.counters["ratio_ca"] = median(loginCaTimes) / bareMedian;
    state.counters["rounds"] = rounds;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    state.SetLabel(platform.isEmpty() ? "xcb" : platform.toStdString());
}
BENCHMARK(startup)->Arg(15)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
