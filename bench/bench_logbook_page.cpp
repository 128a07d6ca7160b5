// How long the page "Review Logbook" takes with ten thousand logbooks: building it and
// painting its first frame, and following one keystroke in the search field (filter, new
// list, layout, repaint). Each should fit in one frame (16 ms).
//
// The logbooks are generated with a fixed seed so that every run measures the same data.

#include "macos/pages/logbook_page.h"
#include "support/page_frame.h"
#include "windows/windows_models.h"
#include "windows/windows_search.h"

#include <benchmark/benchmark.h>

#include <QListView>
#include <QPainter>
#include <QScrollBar>

#include <array>
#include <memory>
#include <random>

namespace {

constexpr int logbookCount = 10000;
constexpr QSize windowSize(1000, 760);

constexpr std::array firstNames{"Budi",  "Sari",  "Ani",   "Dewi",  "Rina",   "Agus",   "Siti",
                                "Putri", "Rizky", "Dimas", "Ayu",   "Fajar",  "Nur",    "Indah",
                                "Bayu",  "Made",  "Wayan", "Joko",  "Eko",    "Sri",    "Yusuf",
                                "Citra", "Galih", "Intan", "Kevin", "Rahmat", "Aisyah", "Larasati"};
constexpr std::array lastNames{"Santoso", "Wijaya",  "Saputra",  "Lestari",  "Pratama",
                               "Hidayat", "Nugroho", "Kusuma",   "Setiawan", "Permata",
                               "Siregar", "Halim",   "Nasution", "Utami",    "Gunawan"};
constexpr std::array activities{"Menginput data",     "Menyusun laporan", "Memperbaiki jaringan",
                                "Mendesain poster",   "Merapikan arsip",  "Mengecek stok",
                                "Membantu pelayanan", "Menguji aplikasi"};
constexpr std::array places{"gudang utama", "kantor cabang",    "bagian keuangan",
                            "ruang server", "divisi pemasaran", "loket pelayanan"};
constexpr std::array sentences{
    "Mencocokkan catatan dengan kondisi di lapangan.",
    "Berdiskusi dengan pembimbing tentang langkah berikutnya dan mencatat masukan yang diberikan.",
    "Menyelesaikan pekerjaan sebelum jam istirahat.",
    "Membuat ringkasan untuk supervisor, mengecek ulang hasilnya, lalu mengirim laporan ke bagian "
    "terkait sebelum pukul empat sore.",
    "Belajar memakai aplikasi internal kantor."};
constexpr std::array statuses{"Menunggu Review", "Dinilai", "Revisi", "DINILAI"};

template <typename List> QString pick(std::mt19937& random, const List& list) {
    return QString::fromUtf8(list[random() % list.size()]);
}

QList<WindowsLogbook> makeLogbooks() {
    std::mt19937 random(20240501);
    QList<WindowsLogbook> logbooks;
    logbooks.reserve(logbookCount);
    for (int i = 0; i < logbookCount; ++i) {
        WindowsLogbook logbook;
        logbook.id = i + 1;
        logbook.participant = pick(random, firstNames) + QLatin1Char(' ') + pick(random, lastNames);
        logbook.title = pick(random, activities) + QStringLiteral(" di ") + pick(random, places);
        // From no summary to one that needs more than three lines.
        const int sentenceCount = static_cast<int>(random() % 5);
        QStringList summary;
        for (int s = 0; s < sentenceCount; ++s) {
            summary << pick(random, sentences);
        }
        logbook.summary = summary.join(QLatin1Char(' '));
        logbook.status = pick(random, statuses);
        logbook.date = QStringLiteral("2024-05-%1").arg(1 + random() % 28, 2, 10, QLatin1Char('0'));
        const int files = static_cast<int>(random() % 3);
        for (int f = 0; f < files; ++f) {
            WindowsEvidenceFile file;
            file.url = QStringLiteral("https://127.0.0.1/media/%1-%2.jpg").arg(i).arg(f);
            logbook.evidenceFiles.append(file);
        }
        logbooks.append(logbook);
    }
    return logbooks;
}

const QList<WindowsLogbook>& logbooks() {
    static const QList<WindowsLogbook> list = makeLogbooks();
    return list;
}

// The page at the window's size. A list view lays its rows out on a timer, not on a posted
// event, so the pending layout runs before each frame, as it would before a shown view paints.
struct Window : PageFrame<LogbookPage> {
    explicit Window(const QList<WindowsLogbook>& list)
        : PageFrame(
              windowSize, [&list](QWidget* parent) { return new LogbookPage(list, {}, parent); },
              [](LogbookPage& page) {
                  QListView* view = page.listView();
                  if (view->model()->rowCount() > 0) {
                      view->visualRect(view->model()->index(0, 0));
                  }
              }) {}

    // Whether the frame shows the first card (its surface inside the first few rows).
    bool showsCards() const { return opaqueAt(QPoint(40, 60)); }
};

// The same logbooks as a new reply gives them: equal texts in buffers of their own. With an
// `idOffset`, they are logbooks the page has never seen.
QList<WindowsLogbook> freshCopy(const QList<WindowsLogbook>& list, qint64 idOffset = 0) {
    const auto copy = [](const QString& text) { return QString(text.constData(), text.size()); };
    QList<WindowsLogbook> fresh = list;
    for (WindowsLogbook& logbook : fresh) {
        logbook.id += idOffset;
        logbook.title = copy(logbook.title);
        logbook.participant = copy(logbook.participant);
        logbook.summary = copy(logbook.summary);
        logbook.status = copy(logbook.status);
    }
    return fresh;
}

// After the first load: a new page with logbooks never measured before.
void firstBuildAndPaint(benchmark::State& state) {
    std::unique_ptr<Window> window;
    qint64 loads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        QList<WindowsLogbook> list = freshCopy(logbooks(), ++loads * logbookCount);
        state.ResumeTiming();
        window = std::make_unique<Window>(std::move(list));
        window->paint();
        benchmark::DoNotOptimize(window->frame.constBits());
    }
    if (window && !window->showsCards()) {
        state.SkipWithError("the frame shows no card");
    }
    state.counters["logbooks"] = static_cast<double>(logbooks().size());
}
BENCHMARK(firstBuildAndPaint)->Unit(benchmark::kMillisecond);

// Coming back to the page: a new page with logbooks already shown once.
void rebuildAndPaint(benchmark::State& state) {
    std::unique_ptr<Window> window;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
        window = std::make_unique<Window>(logbooks());
        window->paint();
        benchmark::DoNotOptimize(window->frame.constBits());
    }
}
BENCHMARK(rebuildAndPaint)->Unit(benchmark::kMillisecond);

// Typing "budi" letter by letter and deleting it again, one keystroke per iteration.
void searchKeystroke(benchmark::State& state) {
    const QList<WindowsLogbook>& list = logbooks();
    Window window(list);
    window.paint();
    static const std::array<QString, 8> typed{
        QStringLiteral("b"),   QStringLiteral("bu"), QStringLiteral("bud"), QStringLiteral("budi"),
        QStringLiteral("bud"), QStringLiteral("bu"), QStringLiteral("b"),   QString()};
    std::size_t step = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        const QString& text = typed[step++ % typed.size()];
        const QList<qsizetype> positions = filterLogbooks(list, text);
        window.page->setLogbooks(entriesAt(list, positions));
        window.paint();
        shown += positions.size();
        benchmark::DoNotOptimize(window.frame.constBits());
    }
    if (!window.showsCards()) {
        state.SkipWithError("the frame shows no card");
    }
    state.counters["shown per keystroke"] =
        static_cast<double>(shown) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

// The minute's reload while the reader is halfway down the list: the same logbooks from a new
// reply, laid out again and painted where the reader was.
void reloadInPlace(benchmark::State& state) {
    Window window(logbooks());
    window.paint();
    QScrollBar* bar = window.page->listView()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    for (auto _ : state) {
        state.PauseTiming();
        QList<WindowsLogbook> reply = freshCopy(logbooks());
        state.ResumeTiming();
        window.page->setLogbooks(std::move(reply));
        window.paint();
        benchmark::DoNotOptimize(window.frame.constBits());
    }
}
BENCHMARK(reloadInPlace)->Unit(benchmark::kMillisecond);

// Scrolling one screen further and painting it.
void scrollOnePage(benchmark::State& state) {
    const QList<WindowsLogbook>& list = logbooks();
    Window window(list);
    window.paint();
    QScrollBar* bar = window.page->listView()->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        window.frame.fill(Qt::transparent);
        window.page->render(&window.frame);
        benchmark::DoNotOptimize(window.frame.constBits());
    }
}
BENCHMARK(scrollOnePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
