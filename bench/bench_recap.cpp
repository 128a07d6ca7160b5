// The recap of every participant of a mentor with 500 interns and 10,000 logbooks (20 each),
// every intern with a photo the application holds: the budget is under 3 s of work for one PDF
// and no stall of the UI thread over 16 ms while it is made.
//
//   recap/pdf, recap/xlsx   the work itself, as the worker thread does it: the recap built
//                           from the records, laid out and written to a file. The CPU column is
//                           this thread's CPU time, which is all of the work (no other thread
//                           takes part); noisy neighbours on the machine do not add to it.
//   recap/build             the recap built from the records alone (part of the above).
//   recap_ui                the recap as the shell makes it: the UI thread takes the photos the
//                           application holds, hands the work to the thread pool and shows the
//                           progress panel at once (the worst case: it is painted and updated
//                           throughout) until the file is written. Reported:
//       stall_ms            the longest gap between two ticks of a 1 ms timer on the UI thread,
//                           less the 1 ms: how long the UI thread could not answer input
//       stall_busy_ms       the UI thread's own CPU time within that gap (the rest is the
//                           machine running something else)
//       ui_cpu_ms           the UI thread's CPU time for the whole recap
//       cpu_ms              all threads' CPU time for it (the worker's work included)
//
// The records are generated with a fixed seed, names unique, so that every run measures the
// same recap and no logbooks are held back by shared names; every logbook's title, summary and
// feedback is its own text, as they are in a real programme.

#include "export/recap.h"
#include "export/recap_writers.h"
#include "macos/shell/shell_recap.h"
#include "support/page_frame.h"
#include "support/stall_watch.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <array>
#include <random>

namespace {

constexpr int internCount = 500;
constexpr int logbooksPerIntern = 20;

constexpr std::array firstNames{"Aditya", "Ayu",   "Bagus", "Bima",   "Citra", "Dewi",  "Dimas",
                                "Eka",    "Fajar", "Fitri", "Gilang", "Hana",  "Indah", "Intan",
                                "Joko",   "Maya",  "Nanda", "Putri",  "Raka",  "Ñoño"};
constexpr std::array lastNames{"Pratama",   "Saputra",    "Wijaya",      "Permata",   "Nugroho",
                               "Kurniawan", "Rahmawati",  "Hidayat",     "Setiawan",  "Ramadhan",
                               "Anggraini", "Firmansyah", "Maharani",    "Santoso",   "Utami",
                               "Wibowo",    "Siregar",    "Nasution",    "Hutapea",   "Sinaga",
                               "Halim",     "Gunawan",    "Purnamasari", "Syahputra", "Lestari"};
constexpr std::array titles{"Menginput data penjualan harian", "Menyusun laporan stok gudang",
                            "Memperbaiki jaringan kantor cabang", "Menguji aplikasi kasir",
                            "Mendesain poster promosi"};
constexpr std::array summaries{
    "Mengerjakan perbaikan tampilan formulir dan menguji alur login dengan akun mentor.",
    "Merapikan arsip surat masuk, memindai dokumen, dan mencatatnya di buku agenda. Setelah "
    "itu membantu staf menyiapkan bahan rapat mingguan bagian keuangan.",
    "Membantu pelayanan pelanggan di loket dan mencatat keluhan yang masuk hari ini.", ""};
constexpr std::array notes{"Bagus, pertahankan.",
                           "Laporan sudah rapi. Perhatikan ketepatan waktu pengumpulan dan "
                           "lengkapi bukti pekerjaan dengan foto hasil kerja."};

struct Records {
    QList<WindowsParticipant> participants;
    QList<WindowsLogbook> logbooks;
    QHash<QString, QImage> photos;
};

const Records& records() {
    static const Records generated = [] {
        Records made;
        std::mt19937 random(20261217);
        for (int i = 0; i < internCount; ++i) {
            WindowsParticipant participant;
            participant.id = 1001 + i;
            participant.name =
                QString::fromUtf8(firstNames[static_cast<std::size_t>(i) % firstNames.size()]) +
                QLatin1Char(' ') +
                QString::fromUtf8(lastNames[static_cast<std::size_t>(i) / firstNames.size()]);
            participant.school = QStringLiteral("SMK Negeri %1 Surabaya").arg(1 + i % 9);
            participant.major = QStringLiteral("Rekayasa Perangkat Lunak");
            participant.attendancePercent = 62 + static_cast<qint64>(random() % 39);
            participant.grade = QStringLiteral("A");
            participant.performanceRating = 3.0 + static_cast<double>(random() % 20) / 10.0;
            participant.attendanceDate = QStringLiteral("2026-12-17");
            participant.checkInTime = QStringLiteral("07:4%1").arg(random() % 10);
            participant.profilePhoto =
                QStringLiteral("https://demo.example/media/peserta/%1.png").arg(participant.id);
            // A photo of its own for everyone, as the image loader would hold it.
            QImage photo(256, 256, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv(static_cast<int>(random() % 360), 90, 200));
            QPainter painter(&photo);
            painter.setBrush(QColor(0xF0, 0xD0, 0xB0));
            painter.drawEllipse(QPoint(128, 100), 60, 70);
            painter.end();
            made.photos.insert(*participant.profilePhoto, photo);
            made.participants.append(participant);
        }
        for (int round = 0; round < logbooksPerIntern; ++round) {
            for (int i = 0; i < internCount; ++i) {
                WindowsLogbook logbook;
                logbook.id = round * internCount + i + 1;
                logbook.participant = made.participants.at(i).name;
                // Every title and summary its own, as interns write them.
                logbook.title = QString::fromUtf8(titles[random() % titles.size()]) +
                                QStringLiteral(" (bagian %1)").arg(logbook.id);
                logbook.summary = QString::fromUtf8(summaries[random() % summaries.size()]);
                if (!logbook.summary.isEmpty()) {
                    logbook.summary += QStringLiteral(" Catatan nomor %1.").arg(logbook.id);
                }
                logbook.date = QDate(2026, 12, 17).addDays(-round * 2).toString(Qt::ISODate);
                if (random() % 3 != 0) {
                    logbook.status = QStringLiteral("Dinilai");
                    logbook.grade = QString(QLatin1Char(static_cast<char>('A' + random() % 4)));
                    logbook.fieldRating = 2 + static_cast<qint64>(random() % 4);
                    logbook.note = QString::fromUtf8(notes[random() % notes.size()]) +
                                   QStringLiteral(" (%1)").arg(logbook.id);
                } else {
                    logbook.status = QStringLiteral("Menunggu Review");
                }
                made.logbooks.append(logbook);
            }
        }
        return made;
    }();
    return generated;
}

RecapRequest request() {
    const Records& all = records();
    RecapRequest request;
    request.participants = all.participants;
    request.everyone = all.participants;
    request.logbooks = all.logbooks;
    request.withLogbooks = true;
    request.signer.name = QStringLiteral("Sari Wulandari");
    request.signer.role = UserRole::mentor;
    request.signer.mentorNip = QStringLiteral("19870412 201001 1 002");
    request.date = QDate(2026, 12, 17);
    request.photos = all.photos;
    return request;
}

void recapTo(benchmark::State& state, ExportFormat format) {
    const RecapRequest made = request();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Rekap Peserta") + exportExtension(format));
    for (auto _ : state) {
        if (const std::optional<QString> failure = writeRecap(buildRecap(made), format, path)) {
            state.SkipWithError(failure->toUtf8().constData());
            break;
        }
    }
    state.counters["interns"] = internCount;
    state.counters["logbooks"] = static_cast<double>(made.logbooks.size());
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}

void pdf(benchmark::State& state) {
    recapTo(state, ExportFormat::pdf);
}
void xlsx(benchmark::State& state) {
    recapTo(state, ExportFormat::xlsx);
}

void build(benchmark::State& state) {
    const RecapRequest made = request();
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildRecap(made));
    }
}

void recapUi(benchmark::State& state) {
    RecapRequest made = request();
    // The photos are taken from the image loader on the UI thread; here it holds none, so
    // the lookups are measured and the request keeps the bench's own photos.
    const QList<WindowsParticipant> participants = made.participants;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Rekap Peserta.pdf"));
    QWidget& window = benchWindow(QSize(1200, 800));
    StallWatch watch;
    double longest = 0;
    double longestBusy = 0;
    double uiCpu = 0;
    double cpu = 0;
    for (auto _ : state) {
        settleEvents();
        watch.start();
        const double processBefore = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
        const double uiBefore = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        const QHash<QString, QImage> held = heldPhotos(participants);
        benchmark::DoNotOptimize(held);
        RecapWork work = [made, path](RecapProgress& progress) {
            return writeRecap(buildRecap(made), ExportFormat::pdf, path, &progress);
        };
        const std::optional<QString> failure = QCoro::waitFor(runRecapWork(
            &window, internCount, std::make_shared<RecapProgress>(), std::move(work), 0));
        uiCpu += cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - uiBefore;
        cpu += cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        watch.stop();
        if (watch.longest() > longest) {
            longest = watch.longest();
            longestBusy = watch.longestBusy();
        }
        if (failure) {
            state.SkipWithError(failure->toUtf8().constData());
            break;
        }
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["stall_ms"] = longest;
    state.counters["stall_busy_ms"] = longestBusy;
    state.counters["ui_cpu_ms"] = uiCpu / runs;
    state.counters["cpu_ms"] = cpu / runs;
}

} // namespace

BENCHMARK(pdf)->Name("recap/pdf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(xlsx)->Name("recap/xlsx")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(build)->Name("recap/build")->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(recapUi)->Name("recap_ui")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
