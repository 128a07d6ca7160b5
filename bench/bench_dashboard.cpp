// How long the dashboard takes for a mentor with ten thousand participants and ten thousand
// logbooks: building the page and painting its first frame, the reload that follows every
// minute, the figures alone, and drawing the attendance chart of sixty days. The page should
// fit in one frame (16 ms); the chart within a millisecond or two.
//
// The data is generated with a fixed seed so that every run measures the same lists.

#include "macos/pages/attendance_chart.h"
#include "macos/pages/dashboard_page.h"
#include "support/page_frame.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QImage>
#include <QPainter>

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>

namespace {

constexpr int entryCount = 10000;
constexpr int trendDays = 60;
constexpr QSize windowSize(1000, 1500);
constexpr QSize chartSize(948, 250);

constexpr std::array names{"Budi Santoso", "Sari Wijaya",    "Ani Lestari",  "Dewi Pratama",
                           "Rina Hidayat", "Agus Nugroho",   "Siti Kusuma",  "Putri Permata",
                           "Rizky Halim",  "Dimas Siregar",  "Ayu Utami",    "Fajar Gunawan",
                           "Nur Aisyah",   "Indah Larasati", "Bayu Saputra", "Made Wirawan"};
constexpr std::array schools{"SMK Negeri 1 Denpasar", "SMK Negeri 2 Bandung", "Universitas Udayana",
                             "Politeknik Negeri Bali", ""};
constexpr std::array statuses{"Menunggu Review", "Dinilai", "Revisi", "DINILAI"};

template <typename List> QString pick(std::mt19937& random, const List& list) {
    return QString::fromUtf8(list[random() % list.size()]);
}

QString clockText(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QList<WindowsParticipant> makeParticipants(std::mt19937& random) {
    QList<WindowsParticipant> list;
    list.reserve(entryCount);
    for (int i = 0; i < entryCount; ++i) {
        WindowsParticipant participant;
        participant.id = i + 1;
        participant.name = pick(random, names);
        participant.school = pick(random, schools);
        participant.attendancePercent = 60 + static_cast<qint64>(random() % 41);
        if (random() % 5 != 0) {
            participant.checkInTime = clockText(7 * 60 + static_cast<int>(random() % 60));
        }
        if (random() % 3 != 0) {
            participant.checkOutTime = clockText(16 * 60 + static_cast<int>(random() % 60));
        }
        list.append(participant);
    }
    return list;
}

QList<WindowsLogbook> makeLogbooks(std::mt19937& random) {
    QList<WindowsLogbook> list;
    list.reserve(entryCount);
    for (int i = 0; i < entryCount; ++i) {
        WindowsLogbook logbook;
        logbook.id = i + 1;
        logbook.participant = pick(random, names);
        logbook.title = QStringLiteral("Kegiatan harian %1").arg(i + 1);
        logbook.status = pick(random, statuses);
        logbook.date = QStringLiteral("2024-05-%1").arg(1 + random() % 28, 2, 10, QLatin1Char('0'));
        list.append(logbook);
    }
    return list;
}

QList<WindowsAttendanceTrend> makeTrend(std::mt19937& random) {
    QList<WindowsAttendanceTrend> days;
    const QDate first(2024, 3, 1);
    for (int i = 0; i < trendDays; ++i) {
        WindowsAttendanceTrend day;
        day.date = first.addDays(i).toString(Qt::ISODate);
        // Now and then a day without one of the times: the lines break there.
        if (random() % 9 != 0) {
            day.checkInMinutes = 7 * 60 + 30 + static_cast<int>(random() % 30);
        }
        if (random() % 9 != 0) {
            day.checkOutMinutes = 16 * 60 + static_cast<int>(random() % 40);
        }
        days.append(day);
    }
    return days;
}

struct Data {
    QList<WindowsParticipant> participants;
    QList<WindowsLogbook> logbooks;
    QList<InternshipMentor> mentors;
    QList<WindowsAttendanceTrend> trend;
    AppUser user;
};

const Data& data() {
    static const Data shared = [] {
        std::mt19937 random(20240513);
        Data made;
        made.participants = makeParticipants(random);
        made.logbooks = makeLogbooks(random);
        made.trend = makeTrend(random);
        InternshipMentor mentor;
        mentor.name = QStringLiteral("Bambang Wibowo");
        made.mentors = {mentor};
        made.user.name = QStringLiteral("Bambang Wibowo");
        return made;
    }();
    return shared;
}

// The page at the window's width, laid out and painted as one frame.
struct Window : PageFrame<DashboardPage> {
    // The page with the first `count` participants and logbooks.
    explicit Window(qsizetype count = entryCount)
        : PageFrame(windowSize, [count](QWidget* parent) {
              const Data& d = data();
              return new DashboardPage(d.user, d.participants.mid(0, count),
                                       d.logbooks.mid(0, count), d.mentors, Json::object(), d.trend,
                                       parent);
          }) {}
};

// The same records as a new reply gives them: lists of their own.
template <typename T> QList<T> freshCopy(const QList<T>& list) {
    return QList<T>(list.cbegin(), list.cend());
}

// Building the page and painting its first frame, with 10,000 participants and logbooks and,
// for comparison, with 10 of each: the page makes the same 8 + 5 rows either way.
void buildAndPaint(benchmark::State& state) {
    data();
    const qsizetype count = state.range(0);
    std::unique_ptr<Window> window;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
        window = std::make_unique<Window>(count);
        window->paint();
        benchmark::DoNotOptimize(window->frame.constBits());
    }
    if (window && window->page->attendanceRows().size() != 8) {
        state.SkipWithError("not eight attendance rows");
    }
    state.counters["participants"] = static_cast<double>(count);
    state.counters["logbooks"] = static_cast<double>(count);
}
BENCHMARK(buildAndPaint)->Arg(10)->Arg(entryCount)->Unit(benchmark::kMillisecond);

// The minute's reload: new lists with the same records, applied to the page and painted.
void reloadAndPaint(benchmark::State& state) {
    Window window;
    window.paint();
    const Data& d = data();
    for (auto _ : state) {
        state.PauseTiming();
        QList<WindowsParticipant> participants = freshCopy(d.participants);
        QList<WindowsLogbook> logbooks = freshCopy(d.logbooks);
        QList<WindowsAttendanceTrend> trend = freshCopy(d.trend);
        state.ResumeTiming();
        window.page->setData(d.user, participants, logbooks, d.mentors, Json::object(), trend);
        window.paint();
        benchmark::DoNotOptimize(window.frame.constBits());
    }
}
BENCHMARK(reloadAndPaint)->Unit(benchmark::kMillisecond);

// A reload after a grade: the first logbook's status changed, and with it its row among the
// latest logbooks and the key figures. Alternates between the two states.
void gradedReloadAndPaint(benchmark::State& state) {
    Window window;
    window.paint();
    const Data& d = data();
    bool graded = false;
    for (auto _ : state) {
        state.PauseTiming();
        QList<WindowsParticipant> participants = freshCopy(d.participants);
        QList<WindowsLogbook> logbooks = freshCopy(d.logbooks);
        graded = !graded;
        if (graded) {
            logbooks[0].status = QStringLiteral("Dinilai");
            logbooks[0].grade = QStringLiteral("A");
        }
        QList<WindowsAttendanceTrend> trend = freshCopy(d.trend);
        state.ResumeTiming();
        window.page->setData(d.user, participants, logbooks, d.mentors, Json::object(), trend);
        window.paint();
        benchmark::DoNotOptimize(window.frame.constBits());
    }
}
BENCHMARK(gradedReloadAndPaint)->Unit(benchmark::kMillisecond);

// The four figures: one pass over each list.
void metrics(benchmark::State& state) {
    const Data& d = data();
    for (auto _ : state) {
        QList<Metric> figures = dashboardMetrics(d.participants, d.logbooks, d.mentors, {});
        benchmark::DoNotOptimize(figures.data());
    }
}
BENCHMARK(metrics)->Unit(benchmark::kMicrosecond);

// Sixty days drawn on the chart's canvas at a device pixel ratio of 1 and of 2.
void paintChart(benchmark::State& state) {
    const qreal ratio = static_cast<qreal>(state.range(0));
    QImage canvas(chartSize * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    const AttendanceChartPainter painter(data().trend, QColor::fromRgba(0xFF1B5FEE),
                                         QColor::fromRgba(0xFF6B3FA0), QColor::fromRgba(0x18000000),
                                         QColor::fromRgba(0xFF6E6E73));
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter target(&canvas);
        painter.paint(target, QSizeF(chartSize));
        target.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["days"] = trendDays;
}
BENCHMARK(paintChart)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
