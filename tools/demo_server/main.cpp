// kestrel-demo-server: the monitoring API over HTTPS on 127.0.0.1 with seeded data, for
// using and testing the client without the programme's own server.

#include "demo_server/demo_server.h"
#include "services/errors.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connected socket pair. The signal handler writes to [0] and the event loop's notifier reads
// [1]; both stay -1 until installSignalHandlers succeeds.
int signalSockets[2] = {-1, -1};

// Only async-signal-safe work here: the event loop picks the byte up and quits.
void onTerminationSignal(int) {
    const char byte = 1;
    // A failed write is ignored: nothing more can be done inside a handler, and one waiting byte
    // is enough to quit.
    [[maybe_unused]] const auto written = ::write(signalSockets[0], &byte, 1);
}

bool installSignalHandlers() {
    // The pair is made before any handler is installed, so the handler never writes to -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupted instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    // SIGINT and SIGTERM share the handler; if either cannot be installed, the result is false and
    // main stops.
    return ::sigaction(SIGINT, &action, nullptr) == 0 &&
           ::sigaction(SIGTERM, &action, nullptr) == 0;
}

void printLine(const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    // Flushing each line lets a script reading through a pipe see it at once, since piped stdout
    // is otherwise fully buffered.
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "kestrel-demo-server: %s\n", message.toLocal8Bit().constData());
    // Every usage or start-up error exits with status 2. std::exit does not unwind, so main's
    // local objects are not destroyed.
    std::exit(2);
}

qint64 numberOption(const QCommandLineParser& parser, const QString& name, qint64 lowest,
                    qint64 highest) {
    bool ok = false;
    // An option left out yields its default, e.g. "0" for port. A value like "8x" fails toLongLong
    // and leaves ok false.
    const qint64 value = parser.value(name).toLongLong(&ok);
    // The bounds are inclusive, e.g. --port 70000 is above 65535 and stops the program with that
    // range in the message.
    if (!ok || value < lowest || value > highest) {
        fail(QStringLiteral("--%1 takes a whole number from %2 to %3.")
                 .arg(name)
                 .arg(lowest)
                 .arg(highest));
    }
    return value;
}

} // namespace

int main(int argc, char* argv[]) {
    // The images carry text, which needs a GUI application; no display is needed for that.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        // This is set only when absent, so a platform chosen by the user stands. It has to happen
        // before QGuiApplication is constructed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrel-demo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The Kestrel monitoring API over HTTPS on 127.0.0.1 with seeded demo data."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port to listen on; 0 takes a free one."),
         QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("cert"), QStringLiteral("PEM certificate (with --key)."),
         QStringLiteral("file")},
        {QStringLiteral("key"), QStringLiteral("PEM private key (with --cert)."),
         QStringLiteral("file")},
        {QStringLiteral("write-cert"),
         QStringLiteral("Copy the server's certificate to this file, for the client to trust."),
         QStringLiteral("file")},
        {QStringLiteral("seed"), QStringLiteral("Seed file with the accounts (JSON)."),
         QStringLiteral("file")},
        {QStringLiteral("scale"),
         QStringLiteral("Number of participants and of logbooks (default 24 and 48)."),
         QStringLiteral("n")},
        {QStringLiteral("token-lifetime"),
         QStringLiteral("Lifetime of an access token in seconds."), QStringLiteral("seconds"),
         QStringLiteral("300")},
        {QStringLiteral("new-logbook-every"),
         QStringLiteral("Add a new logbook waiting for review for the demo mentor at this "
                        "interval."),
         QStringLiteral("seconds"), QStringLiteral("0")},
        {QStringLiteral("sessions"),
         QStringLiteral("Keep the sign-in sessions in this file (owner-only), so that the server "
                        "started again with it still knows them."),
         QStringLiteral("file")},
        {QStringLiteral("quiet"), QStringLiteral("Do not log requests on stderr.")},
    });
    // Handles --help and --version by printing and exiting, and stops on unknown options.
    parser.process(app);

    DemoServerOptions options;
    options.port = static_cast<quint16>(numberOption(parser, QStringLiteral("port"), 0, 65535));
    options.certificateFile = parser.value(QStringLiteral("cert"));
    options.keyFile = parser.value(QStringLiteral("key"));
    // Both or neither: one alone is refused, because the server generates a certificate only when
    // both are empty.
    if (options.certificateFile.isEmpty() != options.keyFile.isEmpty()) {
        fail(QStringLiteral("--cert and --key go together."));
    }
    options.seedFile = parser.value(QStringLiteral("seed"));
    if (parser.isSet(QStringLiteral("scale"))) {
        const int scale =
            static_cast<int>(numberOption(parser, QStringLiteral("scale"), 1, 1000000));
        // One number sets both counts; without --scale, DemoDataSize keeps its own defaults.
        options.size = DemoDataSize{scale, scale};
    }
    // From 1 second up to 30 days (2,592,000 s); 0 is refused.
    options.tokenLifetime = numberOption(parser, QStringLiteral("token-lifetime"), 1, 86400 * 30);
    options.newLogbookEvery =
        static_cast<int>(numberOption(parser, QStringLiteral("new-logbook-every"), 0, 86400));
    options.logRequests = !parser.isSet(QStringLiteral("quiet"));
    options.sessionsFile = parser.value(QStringLiteral("sessions"));

    if (!installSignalHandlers()) {
        fail(QStringLiteral("cannot install the signal handlers."));
    }
    QSocketNotifier signalNotifier(signalSockets[1], QSocketNotifier::Read);
    // Reads the byte the handler wrote so the notifier does not fire again, then ends app.exec.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalSockets[1], &byte, 1);
        QCoreApplication::quit();
    });

    // The handlers are already in place here, so a signal during start() leaves its byte waiting
    // and quits as soon as the loop runs.
    DemoServer server(options);
    try {
        server.start();
    } catch (const std::exception& error) {
        // describeFailure turns the exception into a message, and fail exits with status 2.
        fail(describeFailure(error));
    }

    if (parser.isSet(QStringLiteral("write-cert"))) {
        // QSaveFile writes a temporary file and renames it only on commit, so the target never
        // holds half a certificate.
        QSaveFile copy(parser.value(QStringLiteral("write-cert")));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(server.certificatePem()) < 0 ||
            !copy.commit()) {
            fail(QStringLiteral("cannot write the certificate to %1: %2")
                     .arg(copy.fileName(), copy.errorString()));
        }
    }

    // The first line is for scripts: they wait for it and take the address from it.
    printLine(QStringLiteral("listening %1").arg(server.origin().toString()));
    printLine(QStringLiteral("host %1").arg(server.host()));
    printLine(QStringLiteral("api %1").arg(server.apiBaseUrl().toString()));
    printLine(QStringLiteral("certificate %1").arg(server.certificateFile()));
    printLine(QStringLiteral("token-lifetime %1").arg(server.tokenLifetime()));
    // Demo accounts with their passwords: showing them is what this tool is for.
    const QList<DemoAccount> accounts = server.accounts();
    for (const DemoAccount& account : accounts) {
        printLine(QStringLiteral("account %1 %2 %3 %4")
                      .arg(account.role, account.email, account.password, account.name));
    }
    // Printed after every account line, so a reader can stop at it.
    printLine(QStringLiteral("ready"));

    // Returns when the signal notifier quits the loop; the sockets are closed only after that.
    const int status = app.exec();
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    return status;
}
