// How long the page "Peserta" takes with ten thousand participants: building it and painting
// its first frame, following one keystroke in the search field (filter, new list, layout,
// repaint), and scrolling one screen. Each should fit in one frame (16 ms).
//
// The participants are generated with a fixed seed so that every run measures the same data.

#include "macos/components/card_grid_view.h"
#include "macos/pages/participant_page.h"
#include "support/page_frame.h"
#include "windows/windows_models.h"
#include "windows/windows_search.h"

#include <benchmark/benchmark.h>

#include <QScrollBar>

#include <array>
#include <memory>
#include <random>

namespace {

constexpr int participantCount = 10000;
constexpr QSize windowSize(1000, 760);

constexpr std::array givenNames{"Ahmad", "Bunga",  "Candra",  "Dinda", "Erlangga", "Fitri",
                                "Gita",  "Hendra", "Ilham",   "Jihan", "Kurnia",   "Lukman",
                                "Maya",  "Nanda",  "Oktavia", "Pandu", "Qori",     "Ratna",
                                "Surya", "Tegar",  "Umi",     "Vina",  "Wulan",    "Yoga"};
constexpr std::array familyNames{"Ramadhan",  "Maharani",       "Saputri", "Firmansyah",
                                 "Anggraini", "Kurniawan",      "Puspita", "Wibowo",
                                 "Syahputra", "Rahmawati Dewi", "Hakim",   "Prasetyo Adi Nugraha"};
constexpr std::array schools{"SMK Negeri 1 Bandung",
                             "SMK Telkom Malang",
                             "Universitas Pendidikan Indonesia",
                             "Politeknik Negeri Jakarta",
                             "SMA Negeri 3 Yogyakarta",
                             "Institut Teknologi Sepuluh Nopember",
                             ""};
constexpr std::array grades{"A", "B", "C", "-", "A-"};

template <typename List> QString pick(std::mt19937& random, const List& list) {
    return QString::fromUtf8(list[random() % list.size()]);
}

QString clockText(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QList<WindowsParticipant> makeParticipants() {
    std::mt19937 random(20240502);
    QList<WindowsParticipant> list;
    list.reserve(participantCount);
    for (int i = 0; i < participantCount; ++i) {
        WindowsParticipant p;
        p.id = i + 1;
        p.name = pick(random, givenNames) + QLatin1Char(' ') + pick(random, familyNames);
        p.school = pick(random, schools);
        p.major = QStringLiteral("Rekayasa Perangkat Lunak");
        p.phone = QStringLiteral("0812%1").arg(1000000 + i);
        p.attendancePercent = static_cast<qint64>(random() % 101);
        p.grade = pick(random, grades);
        p.performanceRating = (random() % 51) / 10.0;
        if (random() % 4 != 0) {
            p.attendanceDate = QStringLiteral("2024-05-02");
            p.checkInTime = clockText(7 * 60 + static_cast<int>(random() % 90));
            if (random() % 3 != 0) {
                p.checkOutTime = clockText(16 * 60 + static_cast<int>(random() % 90));
            }
        }
        list.append(p);
    }
    return list;
}

const QList<WindowsParticipant>& participants() {
    static const QList<WindowsParticipant> list = makeParticipants();
    return list;
}

// The page at the window's size.
struct Window : PageFrame<ParticipantPage> {
    explicit Window(const QList<WindowsParticipant>& list)
        : PageFrame(windowSize,
                    [&list](QWidget* parent) { return new ParticipantPage(list, parent); }) {}

    // Whether the frame shows a card (its surface near the top left).
    bool showsCards() const { return opaqueAt(QPoint(40, 60)); }
};

// The same participants as a new reply gives them: equal texts in buffers of their own, with
// ids the page has never seen.
QList<WindowsParticipant> freshCopy(const QList<WindowsParticipant>& list, qint64 idOffset) {
    const auto copy = [](const QString& text) { return QString(text.constData(), text.size()); };
    QList<WindowsParticipant> fresh = list;
    for (WindowsParticipant& p : fresh) {
        p.id += idOffset;
        p.name = copy(p.name);
        p.school = copy(p.school);
    }
    return fresh;
}

// The first time the page is shown: every card measured, the cards in sight painted.
void firstBuildAndPaint(benchmark::State& state) {
    std::unique_ptr<Window> window;
    qint64 loads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        QList<WindowsParticipant> list = freshCopy(participants(), ++loads * participantCount);
        state.ResumeTiming();
        window = std::make_unique<Window>(std::move(list));
        window->paint();
        benchmark::DoNotOptimize(window->frame.constBits());
    }
    if (window && !window->showsCards()) {
        state.SkipWithError("the frame shows no card");
    }
    state.counters["participants"] = participantCount;
    state.counters["widgets"] =
        window ? static_cast<double>(window->page->findChildren<QWidget*>().size()) : 0;
}
BENCHMARK(firstBuildAndPaint)->Unit(benchmark::kMillisecond);

// Typing "ratna" letter by letter and deleting it again, one keystroke per iteration.
void searchKeystroke(benchmark::State& state) {
    const QList<WindowsParticipant>& list = participants();
    Window window(list);
    window.paint();
    static const std::array<QString, 10> typed{QStringLiteral("r"),     QStringLiteral("ra"),
                                               QStringLiteral("rat"),   QStringLiteral("ratn"),
                                               QStringLiteral("ratna"), QStringLiteral("ratn"),
                                               QStringLiteral("rat"),   QStringLiteral("ra"),
                                               QStringLiteral("r"),     QString()};
    std::size_t step = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        const QString& text = typed[step++ % typed.size()];
        const QList<qsizetype> positions = filterParticipants(list, text);
        window.page->setParticipants(entriesAt(list, positions));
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

// The minute's reload while the reader is halfway down the grid: the same participants from a
// new reply (equal records, texts in buffers of their own), applied and painted where the
// reader was.
void reloadInPlace(benchmark::State& state) {
    Window window(participants());
    window.paint();
    QScrollBar* bar = window.page->view()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    window.paint();
    for (auto _ : state) {
        state.PauseTiming();
        QList<WindowsParticipant> reply = freshCopy(participants(), 0);
        state.ResumeTiming();
        window.page->setParticipants(std::move(reply));
        window.paint();
        benchmark::DoNotOptimize(window.frame.constBits());
    }
    if (!window.showsCards()) {
        state.SkipWithError("the frame shows no card");
    }
}
BENCHMARK(reloadInPlace)->Unit(benchmark::kMillisecond);

// Scrolling one screen further and painting it: the cards that come into sight are painted.
void scrollOnePage(benchmark::State& state) {
    Window window(participants());
    window.paint();
    QScrollBar* bar = window.page->view()->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        window.paint();
        benchmark::DoNotOptimize(window.frame.constBits());
    }
}
BENCHMARK(scrollOnePage)->Unit(benchmark::kMillisecond);

// Painting the cards in sight again, with nothing measured: what a frame costs once the
// cards are laid out (hover, a theme switch).
void repaintInPlace(benchmark::State& state) {
    Window window(participants());
    window.paint();
    for (auto _ : state) {
        window.paint();
        benchmark::DoNotOptimize(window.frame.constBits());
    }
}
BENCHMARK(repaintInPlace)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
