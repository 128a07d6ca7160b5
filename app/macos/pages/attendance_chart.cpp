#include "macos/pages/attendance_chart.h"

#include "macos/components/flow_layout.h"

#include "macos/components/components.h"
#include "macos/style/icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int minutesPerDay = 1440;
constexpr int minimumSpan = 240;
constexpr qreal drawableMinimum = 100;
constexpr qreal gridWidth = 0.5;
constexpr qreal seriesWidth = 2.25;
constexpr qreal dotRadius = 3.5;
constexpr qreal markedDotRadius = 5;
constexpr qreal markRingWidth = 2;
constexpr QSizeF clockLabelBox(44, 16);
constexpr QSizeF dateLabelBox(56, 16);
constexpr qreal labelFontSize = 10;
// Space kept between two date labels when the days stand too close for all of them.
constexpr qreal dateLabelGap = 6;
// Room kept free between a label and the canvas's left and right edges.
constexpr qreal labelEdge = 4;

QFont labelFont() {
    static const QFont font = uiFont(labelFontSize);
    return font;
}

// Where a hairline of `width` logical pixels along `coordinate` lands on whole device pixels
// of a canvas with `ratio`: centred in the device row it falls in, so it covers whole pixels.
qreal snapHairline(qreal coordinate, qreal width, qreal ratio) {
    const qreal devicePixels = std::max<qreal>(1, std::round(width * ratio));
    const qreal device = coordinate * ratio;
    const qreal start =
        std::fmod(devicePixels, 2.0) == 1.0 ? std::floor(device) + 0.5 : std::round(device);
    return start / ratio;
}

qreal canvasRatio(const QPainter& canvas) {
    return canvas.device() != nullptr ? canvas.device()->devicePixelRatioF() : 1.0;
}

QColor pickColor(const QWidget* widget, QRgb light, QRgb dark) {
    return QColor::fromRgba(isDark(widget) ? dark : light);
}

// The bar of a legend entry.
class LegendSwatch : public QWidget {
public:
    explicit LegendSwatch(ColorRole color) : color_(std::move(color)) { setFixedSize(18, 3); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_(this));
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    ColorRole color_;
};

// The chart is one element to assistive technology, a chart with its spoken name.
QAccessibleInterface* attendanceChartAccessibleFactory(const QString& className, QObject* object) {
    if (className == u"AttendanceChart" && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    }
    return nullptr;
}

} // namespace

// ---- Text rules

QString chartDaySemantics(const WindowsAttendanceTrend& day) {
    const auto time = [](const std::optional<int>& minutes) {
        return minutes ? clockFromMinutes(*minutes) : QStringLiteral("tidak ada data");
    };
    return shortDate(day.date) + QStringLiteral(", datang ") + time(day.checkInMinutes) +
           QStringLiteral(", pulang ") + time(day.checkOutMinutes);
}

QString chartSemantics(const QList<WindowsAttendanceTrend>& attendanceTrend) {
    QString text;
    for (const WindowsAttendanceTrend& day : attendanceTrend) {
        if (!text.isEmpty()) {
            text += QStringLiteral("; ");
        }
        text += chartDaySemantics(day);
    }
    return text;
}

// ---- AttendanceChartPainter

AttendanceChartPainter::AttendanceChartPainter(QList<WindowsAttendanceTrend> attendanceTrend,
                                               QColor checkInColor, QColor checkOutColor,
                                               QColor gridColor, QColor labelColor)
    : attendanceTrend_(std::move(attendanceTrend)), checkInColor_(checkInColor),
      checkOutColor_(checkOutColor), gridColor_(gridColor), labelColor_(labelColor),
      range_(rangeOf(attendanceTrend_)) {}

std::optional<AttendanceChartPainter::Range>
AttendanceChartPainter::rangeOf(const QList<WindowsAttendanceTrend>& attendanceTrend) {
    std::optional<int> lowest;
    std::optional<int> highest;
    const auto take = [&](const std::optional<int>& value) {
        if (value) {
            lowest = lowest ? std::min(*lowest, *value) : *value;
            highest = highest ? std::max(*highest, *value) : *value;
        }
    };
    for (const WindowsAttendanceTrend& day : attendanceTrend) {
        take(day.checkInMinutes);
        take(day.checkOutMinutes);
    }
    if (!lowest) {
        return std::nullopt;
    }
    // Whole hours around the values with an hour to spare, at least four hours tall, never
    // outside the day. Division cuts towards zero, as the clock labels expect.
    int top = std::min((*highest + 119) / 60 * 60, minutesPerDay);
    int bottom = std::max((*lowest - 60) / 60 * 60, 0);
    if (top - bottom < minimumSpan) {
        const int centre = (bottom + top) / 2;
        bottom = std::max(centre - minimumSpan / 2, 0);
        top = std::min(bottom + minimumSpan, minutesPerDay);
    }
    return Range{bottom, top, std::max(top - bottom, 1)};
}

QStringList AttendanceChartPainter::gridLabels(const Range& range) {
    QStringList labels;
    for (int i = 0; i <= 4; ++i) {
        const auto offset = static_cast<int>(std::round(i / 4.0 * range.span));
        labels.append(clockFromMinutes(range.top - offset));
    }
    return labels;
}

bool AttendanceChartPainter::drawsAt(const QSizeF& size) const {
    return !attendanceTrend_.isEmpty() && size.width() > drawableMinimum &&
           size.height() > drawableMinimum && range_.has_value();
}

qreal AttendanceChartPainter::stepAt(const QSizeF& size) const {
    const qsizetype days = attendanceTrend_.size();
    return days >= 2 ? (size.width() - plotLeft - rightMargin) / static_cast<qreal>(days - 1) : 0;
}

qreal AttendanceChartPainter::dayX(int index, const QSizeF& size) const {
    return plotLeft + index * stepAt(size);
}

std::optional<int> AttendanceChartPainter::dayNearest(qreal x, const QSizeF& size) const {
    if (!drawsAt(size)) {
        return std::nullopt;
    }
    const qreal step = stepAt(size);
    if (step <= 0) {
        return 0;
    }
    const auto last = static_cast<int>(attendanceTrend_.size() - 1);
    return std::clamp(static_cast<int>(std::lround((x - plotLeft) / step)), 0, last);
}

std::optional<QPointF> AttendanceChartPainter::pointAt(int index, int minutes,
                                                       const QSizeF& size) const {
    if (!drawsAt(size)) {
        return std::nullopt;
    }
    const qreal plotHeight = size.height() - plotTop - bottomMargin;
    const qreal t =
        std::clamp(static_cast<qreal>(minutes - range_->bottom) / range_->span, 0.0, 1.0);
    return QPointF(dayX(index, size), plotTop + plotHeight - t * plotHeight);
}

void AttendanceChartPainter::paint(QPainter& canvas, const QSizeF& size) const {
    if (!drawsAt(size)) {
        return;
    }
    const Range range = *range_;
    const qreal width = size.width();
    const qreal plotHeight = size.height() - plotTop - bottomMargin;
    const qreal plotRight = width - rightMargin;
    const qreal ratio = canvasRatio(canvas);

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    canvas.setFont(labelFont());

    // The grid and its clock labels, the top of the range on the top line. Each line lies on
    // whole device pixels (a 0.5 line is one pixel at half strength at a ratio of 1, one full
    // pixel at 2), so it is filled as such: antialiasing a long thin line costs far more.
    const QStringList clocks = gridLabels(range);
    const qreal deviceRows = std::max<qreal>(1, std::round(gridWidth * ratio));
    const QColor gridFill = withOpacity(gridColor_, std::min<qreal>(1, gridWidth * ratio));
    canvas.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i <= 4; ++i) {
        const qreal y = plotTop + plotHeight * i / 4;
        const qreal top = snapHairline(y, gridWidth, ratio) - deviceRows / ratio / 2;
        canvas.fillRect(QRectF(plotLeft, top, plotRight - plotLeft, deviceRows / ratio), gridFill);
    }
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(labelColor_);
    for (int i = 0; i <= 4; ++i) {
        const qreal y = plotTop + plotHeight * i / 4;
        paintLabel(canvas, clocks[i], QPointF(0, y - 7), clockLabelBox, Qt::AlignRight, width);
    }

    // A date under every day; when the days stand closer than the dates are wide, every
    // second (third, ...) one, so that none is written over another.
    const qreal step = stepAt(size);
    const QFontMetricsF metrics(canvas.font());
    QVarLengthArray<QString, 64> dates;
    QVarLengthArray<qreal, 64> advances;
    qreal widest = 0;
    for (const WindowsAttendanceTrend& day : attendanceTrend_) {
        dates.append(shortDate(day.date));
        advances.append(metrics.horizontalAdvance(dates.back()));
        widest = std::max(widest, std::min(advances.back(), dateLabelBox.width()));
    }
    const int stride =
        step > 0 ? std::max(1, static_cast<int>(std::ceil((widest + dateLabelGap) / step))) : 1;
    const qreal dateTop = plotTop + plotHeight + 9;
    for (int i = 0; i < attendanceTrend_.size(); i += stride) {
        const qreal x = plotLeft + i * step;
        paintLabel(canvas, dates[i], QPointF(x - dateLabelBox.width() / 2, dateTop), dateLabelBox,
                   Qt::AlignHCenter, width, advances[i]);
    }

    // Check-out last, so that it lies on top where the lines meet.
    paintSeries(canvas, checkInColor_, range.bottom, range.span,
                &WindowsAttendanceTrend::checkInMinutes, plotHeight, step);
    paintSeries(canvas, checkOutColor_, range.bottom, range.span,
                &WindowsAttendanceTrend::checkOutMinutes, plotHeight, step);
    canvas.restore();
}

void AttendanceChartPainter::paintSeries(QPainter& canvas, const QColor& color, int bottom,
                                         int span, Value value, qreal plotHeight,
                                         qreal step) const {
    // The points of this series and the segments that join neighbouring days.
    QVarLengthArray<QPointF, 64> points;
    QVarLengthArray<QLineF, 64> segments;
    bool joined = false;
    for (int i = 0; i < attendanceTrend_.size(); ++i) {
        const std::optional<int>& minutes = attendanceTrend_.at(i).*value;
        if (!minutes) {
            joined = false;
            continue;
        }
        const qreal t = std::clamp(static_cast<qreal>(*minutes - bottom) / span, 0.0, 1.0);
        const QPointF point(plotLeft + i * step, plotTop + plotHeight - t * plotHeight);
        if (joined) {
            segments.append(QLineF(points.back(), point));
        }
        joined = true;
        points.append(point);
    }
    // Each segment on its own: for an opaque colour that is the stretch stroked as one path,
    // and the rasteriser takes short segments in a fraction of the time a line across the
    // whole plot takes. The round caps and joins of the line lie inside the dots (radius
    // 3.5 around every point, the line's half width is 1.125), so plain ends draw the same
    // picture without flattening two arcs per segment.
    canvas.setPen(QPen(color, seriesWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawLines(segments.constData(), static_cast<int>(segments.size()));

    // A dot on every point: a value between two missing days shows as a dot of its own. The
    // dot is drawn once and copied to each point's nearest device pixel (at most half a
    // device pixel away).
    const qreal ratio = canvasRatio(canvas);
    const int side = static_cast<int>(std::ceil((2 * dotRadius + 2) * ratio));
    QImage dot(side, side, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    {
        QPainter sprite(&dot);
        sprite.setRenderHint(QPainter::Antialiasing);
        sprite.setPen(Qt::NoPen);
        sprite.setBrush(color);
        sprite.drawEllipse(QPointF(side / 2.0, side / 2.0), dotRadius * ratio, dotRadius * ratio);
    }
    dot.setDevicePixelRatio(ratio);
    const qreal half = side / 2.0;
    for (const QPointF& point : points) {
        const QPointF corner(std::round(point.x() * ratio - half) / ratio,
                             std::round(point.y() * ratio - half) / ratio);
        canvas.drawImage(corner, dot);
    }
}

void AttendanceChartPainter::paintLabel(QPainter& canvas, const QString& text,
                                        const QPointF& topLeft, const QSizeF& size,
                                        Qt::Alignment alignment, qreal canvasWidth,
                                        std::optional<qreal> advance) {
    const QFontMetricsF metrics(canvas.font());
    QString shown = text;
    qreal textWidth = advance ? *advance : metrics.horizontalAdvance(text);
    if (textWidth > size.width()) {
        // A text wider than its box ends in an ellipsis.
        shown = metrics.elidedText(text, Qt::ElideRight, size.width());
        textWidth = metrics.horizontalAdvance(shown);
    }
    qreal x = topLeft.x();
    if (alignment & Qt::AlignRight) {
        x += size.width() - textWidth;
    } else if (alignment & Qt::AlignHCenter) {
        x += (size.width() - textWidth) / 2;
    }
    // The dates of the first and the last day stay whole inside the canvas, clear of the
    // focus ring along its edges.
    x = std::clamp(x, labelEdge, std::max(labelEdge, canvasWidth - labelEdge - textWidth));
    canvas.drawText(QPointF(x, topLeft.y() + metrics.ascent()), shown);
}

void AttendanceChartPainter::paintMark(QPainter& canvas, const QSizeF& size, int index,
                                       const QColor& guideColor, const QColor& ringColor) const {
    if (!drawsAt(size) || index < 0 || index >= attendanceTrend_.size()) {
        return;
    }
    const qreal ratio = canvasRatio(canvas);
    const qreal plotHeight = size.height() - plotTop - bottomMargin;
    const qreal x = snapHairline(dayX(index, size), 1, ratio);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(QPen(guideColor, 1, Qt::SolidLine, Qt::FlatCap));
    canvas.drawLine(QPointF(x, plotTop), QPointF(x, plotTop + plotHeight));
    const WindowsAttendanceTrend& day = attendanceTrend_[index];
    const std::array<std::pair<std::optional<int>, QColor>, 2> dots{
        std::pair{day.checkInMinutes, checkInColor_},
        std::pair{day.checkOutMinutes, checkOutColor_}};
    for (const auto& [minutes, color] : dots) {
        if (!minutes) {
            continue;
        }
        // The enlarged dot on a ring of the surface, which sets it off from the line.
        const QPointF point = *pointAt(index, *minutes, size);
        const qreal ring = markedDotRadius + markRingWidth;
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(ringColor);
        canvas.drawEllipse(point, ring, ring);
        canvas.setBrush(color);
        canvas.drawEllipse(point, markedDotRadius, markedDotRadius);
    }
    canvas.restore();
}

bool AttendanceChartPainter::shouldRepaint(const AttendanceChartPainter& oldPainter) const {
    return !attendanceTrend_.isSharedWith(oldPainter.attendanceTrend_) ||
           checkInColor_ != oldPainter.checkInColor_ ||
           checkOutColor_ != oldPainter.checkOutColor_ || gridColor_ != oldPainter.gridColor_ ||
           labelColor_ != oldPainter.labelColor_;
}

QColor checkInSeriesColor(const QWidget* widget) {
    return pickColor(widget, 0xFF1B5FEE, 0xFF8FB2FF);
}

QColor checkOutSeriesColor(const QWidget* widget) {
    return pickColor(widget, 0xFF6B3FA0, 0xFFC7A7F5);
}

// ---- AttendanceChart

AttendanceChart::AttendanceChart(QList<WindowsAttendanceTrend> attendanceTrend, QWidget* parent)
    : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&attendanceChartAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(chartHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttendanceTrend(std::move(attendanceTrend));
}

void AttendanceChart::setAttendanceTrend(QList<WindowsAttendanceTrend> attendanceTrend) {
    attendanceTrend_ = std::move(attendanceTrend);
    setAccessibleName(chartSemantics(attendanceTrend_));
    if (marked_ && *marked_ >= attendanceTrend_.size()) {
        setMarkedDay(std::nullopt);
    } else if (marked_) {
        setAccessibleDescription(chartDaySemantics(attendanceTrend_.at(*marked_)));
    }
    update();
}

AttendanceChartPainter AttendanceChart::currentPainter() const {
    return AttendanceChartPainter(attendanceTrend_, checkInSeriesColor(this),
                                  checkOutSeriesColor(this), divider(this), textSecondary(this));
}

void AttendanceChart::setMarkedDay(std::optional<int> index) {
    if (index && (*index < 0 || *index >= attendanceTrend_.size())) {
        index.reset();
    }
    if (index == marked_) {
        return;
    }
    marked_ = index;
    setAccessibleDescription(marked_ ? chartDaySemantics(attendanceTrend_.at(*marked_))
                                     : QString());
    update();
    emit markedDayChanged();
}

QSize AttendanceChart::sizeHint() const {
    return {480, chartHeight};
}

QSize AttendanceChart::minimumSizeHint() const {
    return {0, chartHeight};
}

void AttendanceChart::paintEvent(QPaintEvent*) {
    const QSizeF area = size();
    const qreal ratio = devicePixelRatioF();
    const AttendanceChartPainter painter = currentPainter();
    const QSize deviceSize = (area * ratio).toSize();
    if (!drawn_ || painter.shouldRepaint(*drawn_) || drawing_.size() != deviceSize ||
        drawing_.devicePixelRatio() != ratio) {
        drawing_ = QPixmap(deviceSize);
        drawing_.setDevicePixelRatio(ratio);
        drawing_.fill(Qt::transparent);
        QPainter canvas(&drawing_);
        painter.paint(canvas, area);
        drawn_ = painter;
        ++drawCount_;
    }
    QPainter canvas(this);
    canvas.drawPixmap(0, 0, drawing_);
    if (marked_) {
        painter.paintMark(canvas, area, *marked_, withOpacity(textSecondary(this), 0.6),
                          surface(this));
    }
    if (hasFocus() && keyboardFocus_) {
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setPen(QPen(withOpacity(accent(this), 0.6), 2));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void AttendanceChart::showMarkTip(const QPoint& globalPos) {
    if (marked_) {
        QToolTip::showText(globalPos, chartDaySemantics(attendanceTrend_.at(*marked_)), this);
    } else {
        QToolTip::hideText();
    }
}

void AttendanceChart::mouseMoveEvent(QMouseEvent* event) {
    const QSizeF area = size();
    const std::optional<int> day = currentPainter().dayNearest(event->position().x(), area);
    const bool changed = day != marked_;
    setMarkedDay(day);
    if (changed || !QToolTip::isVisible()) {
        showMarkTip(event->globalPosition().toPoint());
    }
    QWidget::mouseMoveEvent(event);
}

void AttendanceChart::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setMarkedDay(std::nullopt);
    QToolTip::hideText();
}

void AttendanceChart::keyPressEvent(QKeyEvent* event) {
    const auto days = static_cast<int>(attendanceTrend_.size());
    if (days == 0 || !currentPainter().drawsAt(size())) {
        QWidget::keyPressEvent(event);
        return;
    }
    std::optional<int> next;
    switch (event->key()) {
    case Qt::Key_Left:
        next = marked_ ? std::max(*marked_ - 1, 0) : days - 1;
        break;
    case Qt::Key_Right:
        next = marked_ ? std::min(*marked_ + 1, days - 1) : 0;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = days - 1;
        break;
    case Qt::Key_Escape:
        if (marked_) {
            setMarkedDay(std::nullopt);
            QToolTip::hideText();
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    setMarkedDay(next);
    const QPointF anchor(currentPainter().dayX(*marked_, size()), AttendanceChartPainter::plotTop);
    showMarkTip(mapToGlobal(anchor.toPoint()));
}

void AttendanceChart::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = isKeyboardFocusReason(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void AttendanceChart::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QWidget::focusOutEvent(event);
    if (!underMouse()) {
        setMarkedDay(std::nullopt);
        QToolTip::hideText();
    }
    update();
}

void AttendanceChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The colours come from the appearance; the next paint compares them.
        update();
    }
}

// ---- ChartLegend

ChartLegend::ChartLegend(ColorRole color, const QString& label, QWidget* parent)
    : QWidget(parent), color_(std::move(color)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new LegendSwatch(color_), 0, Qt::AlignVCenter);
    label_ = new TextLabel(label, uiFont(12), textPrimary);
    layout->addWidget(label_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ChartLegend::label() const {
    return label_->plainText();
}

// ---- AttendanceTrendPanel

AttendanceTrendPanel::AttendanceTrendPanel(QList<WindowsAttendanceTrend> attendanceTrend,
                                           QWidget* parent)
    : SectionCard(QStringLiteral("Rata-rata waktu presensi"), new QWidget, parent) {
    auto* body = new QVBoxLayout(content());
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    empty_ = new EmptyState(Icon::chart, QStringLiteral("Belum ada tren presensi"),
                            QStringLiteral("Data 20 hari terakhir akan tampil di sini."), true);
    empty_->setFixedHeight(160);
    body->addWidget(empty_);

    chartBox_ = new QWidget;
    auto* column = new QVBoxLayout(chartBox_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* caption =
        new TextLabel(QStringLiteral("Rerata jam datang dan pulang dari hari presensi terbaru."),
                      uiFont(12), textSecondary);
    caption->setWordWrap(true);
    column->addWidget(caption);
    column->addSpacing(10);
    auto* legendRow = new QWidget;
    auto* flow = new FlowLayout(18, 8);
    legendRow->setLayout(flow);
    QSizePolicy legendPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    legendPolicy.setHeightForWidth(true);
    legendRow->setSizePolicy(legendPolicy);
    legend_ = {new ChartLegend(checkInSeriesColor, QStringLiteral("Jam datang")),
               new ChartLegend(checkOutSeriesColor, QStringLiteral("Jam pulang"))};
    for (ChartLegend* entry : std::as_const(legend_)) {
        flow->addWidget(entry);
    }
    column->addWidget(legendRow);
    column->addSpacing(10);
    chart_ = new AttendanceChart({});
    column->addWidget(chart_);
    body->addWidget(chartBox_);

    setAttendanceTrend(std::move(attendanceTrend));
}

void AttendanceTrendPanel::setAttendanceTrend(QList<WindowsAttendanceTrend> attendanceTrend) {
    const bool empty = attendanceTrend.isEmpty();
    chart_->setAttendanceTrend(std::move(attendanceTrend));
    empty_->setVisible(empty);
    chartBox_->setVisible(!empty);
}

bool AttendanceTrendPanel::showsEmptyState() const {
    return !empty_->isHidden();
}
