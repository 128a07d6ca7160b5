// How long exporting a large list takes. A mentor's "Review Logbook" can hold ten thousand
// logbooks; writing them to .xlsx or .csv should take well under a second (it runs off the UI
// thread from a copy of the list). PDF is measured too, for the figure: it lays out and paints
// every row, so it takes longer and shows its progress panel.
//
// Each case also measures building the table from the records (on the UI thread).
//
// The records are generated with a fixed seed so that every run measures the same rows.

#include "export/export_table.h"
#include "export/export_writers.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <random>

namespace {

constexpr int rowCount = 10000;

constexpr std::array names{"Budi Santoso",  "Sari Wulandari", "Ñoño Setiawan", "Dewi Lestari",
                           "Rizky Pratama", "Ayu Kusuma",     "Made Wibowo",   "Intan Permata"};
constexpr std::array titles{"Menginput data penjualan harian", "Menyusun laporan stok gudang",
                            "Memperbaiki jaringan kantor cabang", "Menguji aplikasi kasir",
                            "Mendesain poster promosi"};
constexpr std::array summaries{
    "Mengerjakan perbaikan tampilan formulir dan menguji alur login dengan akun mentor.",
    "Merapikan arsip surat masuk, memindai dokumen, dan mencatatnya di buku agenda.",
    "Membantu pelayanan pelanggan di loket dan mencatat keluhan yang masuk hari ini.", ""};

QList<WindowsLogbook> logbooks() {
    std::mt19937 random(20261217);
    QList<WindowsLogbook> list;
    list.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        WindowsLogbook logbook;
        logbook.id = i + 1;
        logbook.participant = QString::fromUtf8(names[random() % names.size()]);
        logbook.title = QString::fromUtf8(titles[random() % titles.size()]);
        logbook.summary = QString::fromUtf8(summaries[random() % summaries.size()]);
        logbook.date = QStringLiteral("2026-12-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        if (random() % 2 == 0) {
            logbook.status = QStringLiteral("Dinilai");
            logbook.grade = QStringLiteral("A");
            logbook.fieldRating = 1 + static_cast<qint64>(random() % 5);
            logbook.note = QStringLiteral("Bagus, pertahankan.");
        } else {
            logbook.status = QStringLiteral("Menunggu Review");
        }
        list.append(logbook);
    }
    return list;
}

void exportLogbooks(benchmark::State& state, ExportFormat format) {
    const QList<WindowsLogbook> list = logbooks();
    const PrintStamp stamp{QStringLiteral("Sari Wulandari"), QDateTime::currentDateTime()};
    QTemporaryDir folder;
    const QString path =
        folder.filePath(QStringLiteral("Review Logbook") + exportExtension(format));
    for (auto _ : state) {
        ExportTable table = logbooksTable(list);
        table.updatedAt = QDateTime::currentDateTime();
        const std::optional<QString> failure = writeExport(table, format, path, stamp);
        if (failure) {
            state.SkipWithError(failure->toUtf8().constData());
            break;
        }
    }
    state.counters["rows"] = rowCount;
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}

void xlsx(benchmark::State& state) {
    exportLogbooks(state, ExportFormat::xlsx);
}
void csv(benchmark::State& state) {
    exportLogbooks(state, ExportFormat::csv);
}
void pdf(benchmark::State& state) {
    exportLogbooks(state, ExportFormat::pdf);
}

} // namespace

BENCHMARK(xlsx)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(csv)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(pdf)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    // The PDF writer lays out text with the application's fonts.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
