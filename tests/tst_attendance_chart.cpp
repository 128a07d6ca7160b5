/*
 * Tests the attendance trend chart through its text helpers, its painter and its widget. Pure
 * helpers (short dates, clock labels, the spoken description, the range and grid labels) are
 * compared with expected strings. The painter is drawn into an offscreen image by render and
 * checked with paintedIn, isBlank and inkCentre, which work in logical coordinates so one check
 * holds at any device pixel ratio. Widget tests build a shown ChartWindow, drive it with pointer
 * moves, keys and palette switches, and read back the marked day, the draw count and the
 * accessible texts. init restores the light palette before each test, which the widget's colour
 * checks expect.
 */
#include "macos/common/text_format.h"
#include "macos/components/components.h"
#include "macos/pages/attendance_chart.h"
#include "macos/style/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <optional>

namespace {

// Colours passed to every painter built by lightPainter; the pixel checks compare against the same
// values, and the panel test expects the light legend to use the first two.
constexpr QRgb checkInLight = 0xFF1B5FEE;
constexpr QRgb checkOutLight = 0xFF6B3FA0;
constexpr QRgb gridLight = 0x18000000;
constexpr QRgb labelLight = 0xFF6E6E73;

// An empty optional stands for a day with no check-in or no check-out, which the painter leaves as
// a gap between its neighbours.
WindowsAttendanceTrend day(const QString& date, std::optional<int> checkIn,
                           std::optional<int> checkOut) {
    WindowsAttendanceTrend entry;
    entry.date = date;
    entry.checkInMinutes = checkIn;
    entry.checkOutMinutes = checkOut;
    return entry;
}

AttendanceChartPainter lightPainter(const QList<WindowsAttendanceTrend>& days) {
    return AttendanceChartPainter(days, QColor::fromRgba(checkInLight),
                                  QColor::fromRgba(checkOutLight), QColor::fromRgba(gridLight),
                                  QColor::fromRgba(labelLight));
}

// The chart drawn on a transparent canvas of `size` logical pixels at `ratio`.
QImage render(const AttendanceChartPainter& painter, QSize size, qreal ratio = 1.0) {
    // The buffer is size × ratio device pixels, e.g. 566×250 at ratio 2 gives 1132×500; setting
    // the ratio lets the painter keep drawing in logical units.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Starting transparent lets isBlank and the ink scans treat any nonzero alpha as something the
    // chart drew.
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    painter.paint(canvas, QSizeF(size));
    return image;
}

// True only when no pixel has any alpha, so even faint antialiasing counts as drawing.
bool isBlank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Whether the pixel holding the logical point is (nearly) the opaque colour.
bool paintedIn(const QImage& image, QPointF point, QRgb color) {
    // Logical points are scaled to device pixels and truncated, so (52, 189.08) at ratio 2 reads
    // pixel (104, 378).
    const qreal ratio = image.devicePixelRatio();
    const QColor pixel =
        image.pixelColor(static_cast<int>(point.x() * ratio), static_cast<int>(point.y() * ratio));
    const QColor wanted = QColor::fromRgba(color);
    // An alpha of at least 200 and channels within 40 of the wanted colour tolerate antialiased
    // edges of lines and dots.
    return pixel.alpha() >= 200 && std::abs(pixel.red() - wanted.red()) <= 40 &&
           std::abs(pixel.green() - wanted.green()) <= 40 &&
           std::abs(pixel.blue() - wanted.blue()) <= 40;
}

// Where the plot puts a value, by the chart's geometry: P = H − 46.
qreal valueY(int minutes, int bottom, int span, qreal height) {
    // With a 250-high canvas the plot is 204 high, from y = 12 down to 216. Example: 455 in
    // 360..1080 lies 95/720 of the way up, 216 − 26.9 ≈ 189.1; 1000 gives 216 − 181.3 ≈ 34.7.
    const qreal plot = height - 46;
    return 12 + plot - static_cast<qreal>(minutes - bottom) / span * plot;
}

// The mean x of the painted pixels in a band of rows: where a text stands.
std::optional<qreal> inkCentre(const QImage& image, int top, int bottom, int left, int right) {
    // Weighting each column by its alpha finds the centre of antialiased text; full ink only at x
    // = 50 and x = 54 gives 52.
    qreal sum = 0;
    qreal weight = 0;
    for (int y = top; y < bottom; ++y) {
        // Columns are clamped to the image so a band wider than the canvas reads nothing out of
        // range.
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            sum += x * alpha;
            weight += alpha;
        }
    }
    // A band with no ink yields nullopt instead of dividing by zero.
    return weight > 0 ? std::optional<qreal>(sum / weight) : std::nullopt;
}

void switchPalette(const QPalette& palette) {
    QApplication::setPalette(palette);
    // Processing events delivers the palette change to the widgets before the next check, so a
    // repaint sees the new colours.
    QCoreApplication::processEvents();
}

// A chart in a shown window, as the dashboard holds it.
struct ChartWindow {
    // The window owns the chart through its layout, so the chart is destroyed with the struct.
    QWidget window;
    AttendanceChart* chart;

    // 566 wide fits six days 100 apart at x = 52 + 100·i, the positions the widget tests point at;
    // zero margins give the chart the full width.
    explicit ChartWindow(const QList<WindowsAttendanceTrend>& days, int width = 566) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        chart = new AttendanceChart(days);
        layout->addWidget(chart);
        // The chart's own height is used, so it gets the 250-high geometry that valueY is called
        // with.
        window.resize(width, AttendanceChart::chartHeight);
        window.show();
        // Waiting for exposure lets the first paint, and with it the first draw count, happen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

// Check-ins miss days 1 and 3 and check-outs miss day 2, the gap pattern the line tests look for;
// the values 450..1000 give the range 360..1080.
const QList<WindowsAttendanceTrend> sixDays{
    day(QStringLiteral("2024-05-13"), 450, 1000), day(QStringLiteral("2024-05-14"), {}, 1000),
    day(QStringLiteral("2024-05-15"), 470, {}),   day(QStringLiteral("2024-05-16"), {}, 1000),
    day(QStringLiteral("2024-05-17"), 455, 1000), day(QStringLiteral("2024-05-18"), 465, 1000)};

} // namespace

// The attendance trend chart: its text rules, its range, its drawing checked on rendered
// pixels, when it draws again, and the marking of a day by pointer and keyboard.
class TestAttendanceChart : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from the light palette because an earlier one may have switched to dark.
    void init() { switchPalette(lightPalette()); }

    void textRules_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shortDate");
        // A well-formed date becomes day and month name, the day without a leading zero.
        QTest::newRow("plain date") << QStringLiteral("2024-05-13") << QStringLiteral("13 Mei");
        QTest::newRow("no leading zero") << QStringLiteral("2024-01-01") << QStringLiteral("1 Jan");
        // A time after T or a blank is ignored.
        QTest::newRow("date and time")
            << QStringLiteral("2024-08-05T10:00:00.000Z") << QStringLiteral("5 Agu");
        QTest::newRow("blank before the time")
            << QStringLiteral("2024-12-31 23:59") << QStringLiteral("31 Des");
        // Anything that isn't a real date, including an impossible day, month 13 or words after
        // the date, is returned as given.
        QTest::newRow("a word") << QStringLiteral("kemarin") << QStringLiteral("kemarin");
        QTest::newRow("no such day")
            << QStringLiteral("2024-02-30") << QStringLiteral("2024-02-30");
        QTest::newRow("day first") << QStringLiteral("13/05/2024") << QStringLiteral("13/05/2024");
        QTest::newRow("trailing words")
            << QStringLiteral("2024-05-13 besok") << QStringLiteral("2024-05-13 besok");
        QTest::newRow("letters for the year")
            << QStringLiteral("abcd-05-13") << QStringLiteral("abcd-05-13");
        QTest::newRow("month 13") << QStringLiteral("2024-13-01") << QStringLiteral("2024-13-01");
        QTest::newRow("empty") << QString() << QString();
    }
    void textRules() {
        QFETCH(QString, date);
        QFETCH(QString, shortDate);
        // The leading :: picks the free function shortDate over the local of the same name that
        // QFETCH declares.
        QCOMPARE(::shortDate(date), shortDate);
    }

    void clockLabels() {
        QCOMPARE(clockFromMinutes(0), QStringLiteral("00:00"));
        QCOMPARE(clockFromMinutes(65), QStringLiteral("01:05"));
        QCOMPARE(clockFromMinutes(1439), QStringLiteral("23:59"));
        // Out-of-range minutes are clamped to the day: 1440 shows as 23:59 and −30 as 00:00.
        QCOMPARE(clockFromMinutes(1440), QStringLiteral("23:59"));
        QCOMPARE(clockFromMinutes(-30), QStringLiteral("00:00"));
    }

    void spokenDescription() {
        const QList<WindowsAttendanceTrend> days{day(QStringLiteral("2024-05-13"), 465, 990),
                                                 day(QStringLiteral("2024-05-14"), {}, 965)};
        // Days are joined by "; ", a missing time is spoken as "tidak ada data", and 465 minutes
        // reads 07:45.
        QCOMPARE(chartSemantics(days),
                 QStringLiteral("13 Mei, datang 07:45, pulang 16:30; "
                                "14 Mei, datang tidak ada data, pulang 16:05"));
        QCOMPARE(chartSemantics({day(QStringLiteral("kemarin"), 480, {})}),
                 QStringLiteral("kemarin, datang 08:00, pulang tidak ada data"));
        QCOMPARE(chartSemantics({}), QString());
    }

    // The range and the grid labels, and where a value lands on the drawn plot.
    void rangeAndLabels_data() {
        QTest::addColumn<QList<WindowsAttendanceTrend>>("days");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("top");
        QTest::addColumn<QStringList>("labels");
        // Values 455..1000 widen to whole hours 360..1080 with labels three hours apart, listed
        // from the top down.
        QTest::newRow("07:35 to 16:40")
            << QList{day(QStringLiteral("2024-05-13"), 455, 1000)} << 360 << 1080
            << QStringList{QStringLiteral("18:00"), QStringLiteral("15:00"),
                           QStringLiteral("12:00"), QStringLiteral("09:00"),
                           QStringLiteral("06:00")};
        // A 30-minute spread still gets a 240-minute span, 330..570, with labels an hour apart.
        QTest::newRow("only check-ins 07:30 to 08:00")
            << QList{day(QStringLiteral("2024-05-13"), 450, {}),
                     day(QStringLiteral("2024-05-14"), 480, {})}
            << 330 << 570
            << QStringList{QStringLiteral("09:30"), QStringLiteral("08:30"),
                           QStringLiteral("07:30"), QStringLiteral("06:30"),
                           QStringLiteral("05:30")};
        // Near midnight the range ends at 1440, whose label prints as 23:59 through
        // clockFromMinutes' clamp; labels are 45 minutes apart.
        QTest::newRow("all at 23:20")
            << QList{day(QStringLiteral("2024-05-13"), 1400, 1400)} << 1260 << 1440
            << QStringList{QStringLiteral("23:59"), QStringLiteral("23:15"),
                           QStringLiteral("22:30"), QStringLiteral("21:45"),
                           QStringLiteral("21:00")};
        // Near 00:00 the range starts at 0, giving 0..240.
        QTest::newRow("all at 00:30")
            << QList{day(QStringLiteral("2024-05-13"), 30, 30)} << 0 << 240
            << QStringList{QStringLiteral("04:00"), QStringLiteral("03:00"),
                           QStringLiteral("02:00"), QStringLiteral("01:00"),
                           QStringLiteral("00:00")};
    }
    void rangeAndLabels() {
        QFETCH(QList<WindowsAttendanceTrend>, days);
        QFETCH(int, bottom);
        QFETCH(int, top);
        QFETCH(QStringList, labels);
        const std::optional<AttendanceChartPainter::Range> range =
            AttendanceChartPainter::rangeOf(days);
        // Every case has at least one time, so rangeOf must produce a range.
        QVERIFY(range);
        QCOMPARE(range->bottom, bottom);
        QCOMPARE(range->top, top);
        // span is top − bottom, the divisor valueY uses.
        QCOMPARE(range->span, top - bottom);
        QCOMPARE(AttendanceChartPainter::gridLabels(*range), labels);

        // The first day's check-in is drawn where the range puts it.
        const QImage image = render(lightPainter(days), QSize(400, 250));
        const int checkIn = *days.first().checkInMinutes;
        // A single day stands at x = 52. When check-in and check-out are equal the check-out
        // colour is expected there, covering the check-in dot.
        QVERIFY(paintedIn(image, QPointF(52, valueY(checkIn, bottom, top - bottom, 250)),
                          days.first().checkOutMinutes == checkIn ? checkOutLight : checkInLight));
    }

    void singleDayStandsAtThePlotsLeftEdge() {
        const QList<WindowsAttendanceTrend> days{day(QStringLiteral("2024-05-13"), 455, 1000)};
        const QImage image = render(lightPainter(days), QSize(400, 250));
        // The range 360..1080 puts 455 at y ≈ 189.1 and 1000 at y ≈ 34.7.
        QVERIFY(paintedIn(image, QPointF(52, valueY(455, 360, 720, 250)), checkInLight));
        QVERIFY(paintedIn(image, QPointF(52, valueY(1000, 360, 720, 250)), checkOutLight));
        // Nothing of either series further right: a dot, no line.
        QVERIFY(!paintedIn(image, QPointF(70, valueY(455, 360, 720, 250)), checkInLight));
        QVERIFY(!paintedIn(image, QPointF(70, valueY(1000, 360, 720, 250)), checkOutLight));
        // The date "13 Mei" is centred under x = 52 (the box: 12 + P + 9 = 225, 16 high).
        const std::optional<qreal> centre = inkCentre(image, 225, 241, 0, 400);
        QVERIFY(centre);
        // A 3-pixel tolerance allows for glyph shapes; on failure the message shows the measured
        // centre.
        QVERIFY2(std::abs(*centre - 52) < 3, qPrintable(QString::number(*centre)));
    }

    // Six days 100 apart (W = 66 + 5 × 100): check-ins 450, -, 470, -, 455, 465 and check-outs
    // 1000, 1000, -, 1000, 1000, 1000 over the range 06:00 to 18:00.
    void missingValuesBreakTheLines() {
        // Day i stands at x = 52 + 100·i, so the midpoints between days are at 102, 202, 302 and
        // on.
        const QImage image = render(lightPainter(sixDays), QSize(566, 250));
        const auto inY = [](int minutes) { return valueY(minutes, 360, 720, 250); };
        const qreal outY = valueY(1000, 360, 720, 250);

        // Check-in: lone dots on days 0 and 2, a line from day 4 to day 5 only.
        QVERIFY(paintedIn(image, QPointF(52, inY(450)), checkInLight));
        QVERIFY(paintedIn(image, QPointF(252, inY(470)), checkInLight));
        // Day 1 has no check-in, so neither midpoint on its sides, at 102 and 202, may carry a
        // line.
        QVERIFY(!paintedIn(image, QPointF(102, (inY(450) + inY(470)) / 2), checkInLight));
        QVERIFY(!paintedIn(image, QPointF(202, (inY(450) + inY(470)) / 2), checkInLight));
        // 10 to each side of day 2 is outside its dot, so that dot stands alone.
        QVERIFY(!paintedIn(image, QPointF(262, inY(470)), checkInLight));
        QVERIFY(!paintedIn(image, QPointF(242, inY(470)), checkInLight));
        // Days 4 and 5 both have check-ins, so their line's midpoint at 502 is painted.
        QVERIFY(paintedIn(image, QPointF(502, (inY(455) + inY(465)) / 2), checkInLight));

        // Check-out: joined from day 0 to 1, broken around day 2, joined from day 3 to 5.
        QVERIFY(paintedIn(image, QPointF(102, outY), checkOutLight));
        // Day 2 has no check-out, so both segments touching it, at 202 and 302, stay empty.
        QVERIFY(!paintedIn(image, QPointF(202, outY), checkOutLight));
        QVERIFY(!paintedIn(image, QPointF(302, outY), checkOutLight));
        QVERIFY(paintedIn(image, QPointF(402, outY), checkOutLight));
        QVERIFY(paintedIn(image, QPointF(502, outY), checkOutLight));
    }

    void smallOrEmptyCanvasesStayEmpty_data() {
        QTest::addColumn<QList<WindowsAttendanceTrend>>("days");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("blank");
        const QList<WindowsAttendanceTrend> one{day(QStringLiteral("2024-05-13"), 455, 1000)};
        // A side of 100 or less draws nothing at all; 101 by 101 is the case here that does draw.
        QTest::newRow("100 wide") << one << QSize(100, 250) << true;
        QTest::newRow("100 high") << one << QSize(400, 100) << true;
        QTest::newRow("101 square") << one << QSize(101, 101) << false;
        QTest::newRow("no days") << QList<WindowsAttendanceTrend>() << QSize(400, 250) << true;
        // Without any time there is nothing to draw, not even grid lines or labels.
        QTest::newRow("days without times")
            << QList{day(QStringLiteral("2024-05-13"), {}, {})} << QSize(400, 250) << true;
    }
    void smallOrEmptyCanvasesStayEmpty() {
        QFETCH(QList<WindowsAttendanceTrend>, days);
        QFETCH(QSize, size);
        QFETCH(bool, blank);
        QCOMPARE(isBlank(render(lightPainter(days), size)), blank);
    }

    void wordsForDatesAreWrittenUnchanged() {
        // "kemarin" is drawn in full under its day, where a date would be "13 Mei".
        const QList<WindowsAttendanceTrend> days{day(QStringLiteral("kemarin"), 455, 1000),
                                                 day(QStringLiteral("2024-05-13"), 460, 990)};
        const QImage word = render(lightPainter(days), QSize(400, 250));
        // This copy differs only in day 0's date, so any width difference in the label band comes
        // from that label's text.
        QList<WindowsAttendanceTrend> dated = days;
        dated[0].date = QStringLiteral("2024-05-12");
        const QImage date = render(lightPainter(dated), QSize(400, 250));
        const auto inkWidth = [](const QImage& image) {
            int left = image.width();
            int right = -1;
            for (int y = 225; y < 241; ++y) {
                // Columns below 200 cover only day 0's label; on a 400-wide canvas day 1 stands at
                // x = 386.
                for (int x = 0; x < 200; ++x) {
                    if (qAlpha(image.pixel(x, y)) > 0) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            return right - left;
        };
        QVERIFY(inkWidth(word) > inkWidth(date));
    }

    // At a device pixel ratio of 2 a grid line covers exactly one row of device pixels.
    void gridLinesAreSharpAtEveryRatio_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void gridLinesAreSharpAtEveryRatio() {
        QFETCH(qreal, ratio);
        const QImage image = render(lightPainter(sixDays), QSize(566, 250), ratio);
        // Right of the last day, inside the plot, only the grid is drawn; the top line is at 12.
        const int x = static_cast<int>((566 - 16) * ratio);
        QList<int> rows;
        for (int y = 0; y < static_cast<int>(30 * ratio); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                rows.append(y);
            }
        }
        QCOMPARE(rows.size(), 1);
        // At ratio 2 the top grid line must fill device row 24 alone; a line straddling two rows
        // would be found twice.
        QCOMPARE(rows.first(), static_cast<int>(12 * ratio));
    }

    void redrawsForANewListOrAnotherColour() {
        const AttendanceChartPainter first = lightPainter(sixDays);
        // A painter over the same shared list with equal colours needs no repaint.
        QVERIFY(!lightPainter(sixDays).shouldRepaint(first));
        // Equal days in a list of their own: a new load.
        QList<WindowsAttendanceTrend> reloaded(sixDays.cbegin(), sixDays.cend());
        // Built from iterators, the list has storage of its own; equal contents still count as a
        // new load.
        QVERIFY(lightPainter(reloaded).shouldRepaint(first));
        const QColor other = QColor::fromRgba(0xFF8FB2FF);
        // Each painter changes exactly one of the four colours, and every one must ask for a
        // repaint.
        const QList<AttendanceChartPainter> recoloured{
            AttendanceChartPainter(sixDays, other, first.checkOutColor(), first.gridColor(),
                                   first.labelColor()),
            AttendanceChartPainter(sixDays, first.checkInColor(), other, first.gridColor(),
                                   first.labelColor()),
            AttendanceChartPainter(sixDays, first.checkInColor(), first.checkOutColor(), other,
                                   first.labelColor()),
            AttendanceChartPainter(sixDays, first.checkInColor(), first.checkOutColor(),
                                   first.gridColor(), other)};
        for (const AttendanceChartPainter& painter : recoloured) {
            QVERIFY(painter.shouldRepaint(first));
        }
    }

    void chartWidgetKeepsItsDrawingUntilSomethingChanges() {
        ChartWindow window(sixDays);
        AttendanceChart* chart = window.chart;
        // QTRY waits for the first paint after showing, which draws the painter once.
        QTRY_COMPARE(chart->drawCount(), 1);
        chart->repaint();
        // A repaint with nothing changed reuses the kept drawing, so the count stays at 1.
        QCOMPARE(chart->drawCount(), 1);
        // The same days from the next load: a new list, drawn again.
        chart->setAttendanceTrend(QList<WindowsAttendanceTrend>(sixDays.cbegin(), sixDays.cend()));
        chart->repaint();
        QCOMPARE(chart->drawCount(), 2);
        // A marked day is drawn over the kept drawing.
        chart->setMarkedDay(1);
        chart->repaint();
        QCOMPARE(chart->drawCount(), 2);
        // The dark appearance re-colours it.
        switchPalette(darkPalette());
        chart->repaint();
        // The palette change alone brings a painter with the dark colours, counted as draw 3.
        QCOMPARE(chart->drawCount(), 3);
        QCOMPARE(chart->currentPainter().checkInColor(), QColor::fromRgba(0xFF8FB2FF));
        QCOMPARE(chart->currentPainter().checkOutColor(), QColor::fromRgba(0xFFC7A7F5));
        QCOMPARE(chart->currentPainter().gridColor(), QColor::fromRgba(0x24FFFFFF));
        QCOMPARE(chart->currentPainter().labelColor(), QColor::fromRgba(0xFF98989D));
    }

    void pointingMarksTheNearestDay() {
        ChartWindow window(sixDays);
        AttendanceChart* chart = window.chart;
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(chart);
        QVERIFY(element);
        // The chart is one accessible element with no children; its name speaks every day, and its
        // description is filled only while a day is marked.
        QCOMPARE(element->role(), QAccessible::Chart);
        QCOMPARE(element->childCount(), 0);
        QCOMPARE(element->text(QAccessible::Name), chartSemantics(sixDays));
        QVERIFY(element->text(QAccessible::Description).isEmpty());

        // Day 2 stands at x = 252; 40 to its right is still nearer to it than to day 3.
        QTest::mouseMove(chart, QPoint(292, 120));
        // Day 3 stands at 352, so 292 is 40 from day 2 and 60 from day 3.
        QCOMPARE(chart->markedDay(), std::optional<int>(2));
        QCOMPARE(element->text(QAccessible::Description),
                 QStringLiteral("15 Mei, datang 07:50, pulang tidak ada data"));
        QTRY_COMPARE(QToolTip::text(),
                     QStringLiteral("15 Mei, datang 07:50, pulang tidak ada data"));

        // The guide runs down the plot at the day, with the day's dot enlarged.
        const QImage marked = chart->grab().toImage();
        const qreal ratio = marked.devicePixelRatio();
        const auto pixelAt = [&](qreal x, qreal y) {
            return marked.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
        };
        // The guide at x = 252 differs from the background at 240, which matches 200 further left,
        // so the guide is narrow and nothing else lies between.
        QVERIFY(pixelAt(252, 120) != pixelAt(240, 120));
        QCOMPARE(pixelAt(240, 120), pixelAt(200, 120));
        const qreal dotY = valueY(470, 360, 720, 250);
        // For 470 the dot's centre is at y ≈ 184.8; the marked dot reaches at least 4.5 from it.
        QVERIFY(paintedIn(marked, QPointF(252 + 4.5, dotY), checkInLight));

        // Near either end the pointer marks the nearest day: 60 marks day 0 at 52, and 560 marks
        // day 5 at 552.
        QTest::mouseMove(chart, QPoint(60, 120));
        QCOMPARE(chart->markedDay(), std::optional<int>(0));
        QTest::mouseMove(chart, QPoint(560, 120));
        QCOMPARE(chart->markedDay(), std::optional<int>(5));
        // Leaving the widget clears the mark and with it the accessible description.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chart, &leave);
        QCOMPARE(chart->markedDay(), std::nullopt);
        QVERIFY(element->text(QAccessible::Description).isEmpty());
    }

    void arrowKeysMoveTheMark() {
        ChartWindow window(sixDays);
        AttendanceChart* chart = window.chart;
        chart->setFocus(Qt::TabFocusReason);
        QVERIFY(chart->hasFocus());
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(chart);

        QTest::keyClick(chart, Qt::Key_Right);
        // With no mark, the first Right marks day 0.
        QCOMPARE(chart->markedDay(), std::optional<int>(0));
        QCOMPARE(element->text(QAccessible::Description),
                 QStringLiteral("13 Mei, datang 07:30, pulang 16:40"));
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(chart->markedDay(), std::optional<int>(1));
        QCOMPARE(element->text(QAccessible::Description),
                 QStringLiteral("14 Mei, datang tidak ada data, pulang 16:40"));
        QTest::keyClick(chart, Qt::Key_Left);
        QTest::keyClick(chart, Qt::Key_Left);
        // Left at day 0 stays at day 0; the mark doesn't wrap.
        QCOMPARE(chart->markedDay(), std::optional<int>(0));
        QTest::keyClick(chart, Qt::Key_End);
        QCOMPARE(chart->markedDay(), std::optional<int>(5));
        QTest::keyClick(chart, Qt::Key_Right);
        // Right at the last day keeps the mark there.
        QCOMPARE(chart->markedDay(), std::optional<int>(5));
        QTest::keyClick(chart, Qt::Key_Escape);
        QCOMPARE(chart->markedDay(), std::nullopt);
        QTest::keyClick(chart, Qt::Key_Left);
        // Left with no mark starts from the last day.
        QCOMPARE(chart->markedDay(), std::optional<int>(5));

        // A shorter list from the next load drops a mark beyond its end.
        chart->setAttendanceTrend(sixDays.mid(0, 3));
        // Index 5 is past the three new days, and the accessible name follows the new list.
        QCOMPARE(chart->markedDay(), std::nullopt);
        QCOMPARE(element->text(QAccessible::Name), chartSemantics(sixDays.mid(0, 3)));
    }

    void panelShowsTheChartOrItsEmptyState() {
        AttendanceTrendPanel panel({});
        panel.resize(600, 500);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.title(), QStringLiteral("Rata-rata waktu presensi"));
        // An empty list shows the compact empty state, 160 high, and hides the chart.
        QVERIFY(panel.showsEmptyState());
        QVERIFY(panel.emptyState()->isCompact());
        QCOMPARE(panel.emptyState()->title(), QStringLiteral("Belum ada tren presensi"));
        QCOMPARE(panel.emptyState()->message(),
                 QStringLiteral("Data 20 hari terakhir akan tampil di sini."));
        QCOMPARE(panel.emptyState()->height(), 160);
        QVERIFY(!panel.chart()->isVisible());

        panel.setAttendanceTrend(sixDays);
        QVERIFY(!panel.showsEmptyState());
        QVERIFY(panel.chart()->isVisible());
        QCOMPARE(panel.chart()->height(), 250);
        // The chart fills the content's width and keeps its fixed height of 250.
        QCOMPARE(panel.chart()->width(), panel.content()->width());
        QCOMPARE(panel.legend().size(), 2);
        QCOMPARE(panel.legend()[0]->label(), QStringLiteral("Jam datang"));
        QCOMPARE(panel.legend()[1]->label(), QStringLiteral("Jam pulang"));
        // The legend colours equal the light painter colours because init selected the light
        // palette.
        QCOMPARE(panel.legend()[0]->color(), QColor::fromRgba(checkInLight));
        QCOMPARE(panel.legend()[1]->color(), QColor::fromRgba(checkOutLight));
        // The legend sits 10 below the caption and the chart 10 below the legend.
        const int legendBottom =
            panel.legend()[0]->mapTo(panel.content(), QPoint(0, panel.legend()[0]->height())).y();
        // Mapping both points into the content's coordinates measures the 10-pixel gap however the
        // widgets are nested.
        QCOMPARE(panel.chart()->mapTo(panel.content(), QPoint(0, 0)).y(), legendBottom + 10);
    }
};

QTEST_MAIN(TestAttendanceChart)
#include "tst_attendance_chart.moc"
