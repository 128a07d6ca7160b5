/*
 * Puts the attendance trend on screen as a widget. AttendanceChart builds an
 * AttendanceChartPainter from the current days and appearance colours, caches its drawing in a
 * pixmap, and paints the marked day's guide and the keyboard focus ring fresh over it on every
 * paint. Pointer moves, arrow, Home, End and Escape keys, and focus changes all route through
 * setMarkedDay, which keeps the mark within the days and refreshes the accessible description.
 * ChartLegend pairs a swatch with a label for one series colour. AttendanceTrendPanel shows either
 * an empty state or the caption, legend and chart, depending on whether the list is empty.
 */
#include "macos/pages/attendance_chart.h"

#include "macos/components/components.h"
#include "macos/components/flow_layout.h"
#include "macos/style/icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Chooses between two fixed ARGB values by the widget's light or dark appearance, so a colour role
// resolves anew each time it is asked.
QColor pickColor(const QWidget* widget, QRgb light, QRgb dark) {
    return QColor::fromRgba(isDark(widget) ? dark : light);
}

// The bar of a legend entry.
class LegendSwatch : public QWidget {
public:
    // The role is called with the swatch itself at paint time, so the bar follows an appearance
    // change without being rebuilt.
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
    // Only AttendanceChart widgets get the Chart role; returning nullptr leaves every other object
    // to the remaining accessibility factories.
    if (className == u"AttendanceChart" && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    }
    return nullptr;
}

} // namespace

QColor checkInSeriesColor(const QWidget* widget) {
    return pickColor(widget, 0xFF1B5FEE, 0xFF8FB2FF);
}

QColor checkOutSeriesColor(const QWidget* widget) {
    return pickColor(widget, 0xFF6B3FA0, 0xFFC7A7F5);
}

// ---- AttendanceChart

AttendanceChart::AttendanceChart(QList<WindowsAttendanceTrend> attendanceTrend, QWidget* parent)
    : QWidget(parent) {
    // A function-local static runs its initialiser once per process, so the factory is installed a
    // single time however many charts are created.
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
    // A mark past the new end is cleared through setMarkedDay, which also emits markedDayChanged.
    // For example, day 19 marked and a new list of 10 days clears it. A mark that survives keeps
    // its index but gets the new day's text.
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
    // An out-of-range request counts as no mark: with 20 days, both -1 and 20 become nullopt.
    if (index && (*index < 0 || *index >= attendanceTrend_.size())) {
        index.reset();
    }
    // An unchanged mark returns here, so repeated pointer moves over one day cause no repaint and
    // no signal.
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
    // The cached drawing is rebuilt only when the painter differs or the device size or pixel
    // ratio changed. shouldRepaint compares the list by shared data, so an equal but separately
    // built list still counts as new. drawCount_ counts these rebuilds.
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
    // The mark is painted over the cached pixmap, so moving the mark never redraws the grid or
    // series.
    if (marked_) {
        painter.paintMark(canvas, area, *marked_, withOpacity(textSecondary(this), 0.6),
                          surface(this));
    }
    // The ring appears only for keyboard focus, not when a click focused the chart.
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
    // dayNearest returns nullopt when the chart cannot be drawn at this size, which clears the
    // mark.
    const std::optional<int> day = currentPainter().dayNearest(event->position().x(), area);
    const bool changed = day != marked_;
    setMarkedDay(day);
    // The tooltip is shown again on a new day, or when it has been hidden while the day stayed the
    // same.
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
    // With no days, or a size too small to draw, no key is taken and the event goes on to the
    // parent.
    if (days == 0 || !currentPainter().drawsAt(size())) {
        QWidget::keyPressEvent(event);
        return;
    }
    std::optional<int> next;
    switch (event->key()) {
    case Qt::Key_Left:
        // With no mark, Left starts at the last day and Right at the first; otherwise they stop at
        // the ends. With 20 days and none marked, Left gives 19; from day 0, Left stays at 0.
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
        // Escape is consumed only when it clears a mark; otherwise it passes on, for example to
        // close an enclosing dialog.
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
    // With no pointer position, the tooltip is anchored at the marked day's x on the top of the
    // plot.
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
    // While the pointer still rests on the chart, hovering owns the mark, so losing focus leaves
    // it in place.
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

    // The empty state has a fixed height of 160, so the card keeps a compact size while there are
    // no days.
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
    // Height-for-width lets the legend row grow taller when the flow layout wraps the entries onto
    // more lines.
    legendPolicy.setHeightForWidth(true);
    legendRow->setSizePolicy(legendPolicy);
    legend_ = {new ChartLegend(checkInSeriesColor, QStringLiteral("Jam datang")),
               new ChartLegend(checkOutSeriesColor, QStringLiteral("Jam pulang"))};
    for (ChartLegend* entry : std::as_const(legend_)) {
        flow->addWidget(entry);
    }
    column->addWidget(legendRow);
    column->addSpacing(10);
    // The chart starts empty; the setAttendanceTrend call at the end of the constructor fills it
    // and picks which box is visible.
    chart_ = new AttendanceChart({});
    column->addWidget(chart_);
    body->addWidget(chartBox_);

    setAttendanceTrend(std::move(attendanceTrend));
}

void AttendanceTrendPanel::setAttendanceTrend(QList<WindowsAttendanceTrend> attendanceTrend) {
    // Emptiness is read before the list is moved into the chart, because the moved-from list can
    // no longer be relied on.
    const bool empty = attendanceTrend.isEmpty();
    chart_->setAttendanceTrend(std::move(attendanceTrend));
    empty_->setVisible(empty);
    chartBox_->setVisible(!empty);
}

bool AttendanceTrendPanel::showsEmptyState() const {
    // isHidden reports the explicit setting, so this answer is right even before the panel itself
    // is shown.
    return !empty_->isHidden();
}
