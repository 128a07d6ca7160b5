/*
 * Builds the dashboard page: a greeting, a subtitle, a grid of metric cards, the attendance trend
 * panel and up to three section cards (today's attendance, a desktop note, recent logbooks), each
 * held in a slot that hides while it has no card. The constructor lays the widgets out once and
 * then hands the data to setData, which later refreshes use too. showAttendance and showLogbooks
 * rebuild their card only when the part of the list they show has changed, and setSlotCard swaps
 * cards in place. Cards keep room around them for their shadows, so MetricGrid and CardColumn
 * shift their geometry by shadowRoom to put the visible edges on the column's edges. AttendanceRow
 * is a pressable row that opens the participant's details, and an accessibility factory makes it a
 * button to assistive technology.
 */
#include "macos/pages/dashboard_page.h"

#include "macos/common/text_format.h"

#include "macos/components/components.h"
#include "macos/pages/attendance_chart.h"
#include "macos/sheets/detail_sheets.h"
#include "macos/style/icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The vertical gap between the visible edges of two cards, not between their shadows.
constexpr int sectionGap = 22;
// MetricGrid uses four columns from 980 pixels up, two from 620, and one below that.
constexpr int fourColumnWidth = 980;
constexpr int twoColumnWidth = 620;
constexpr int cardInset = 16;
constexpr int rowPadding = 9;

// Every card geometry on the page adds or removes these margins, so that the visible edges line up
// and the shadows can still be drawn.
QMargins shadowRoom() {
    return SolidCard::shadowMargins();
}

// A section card in a slot that keeps the space above it and hides with it.
QWidget* makeSlot(QWidget* parent) {
    auto* slot = new QWidget(parent);
    auto* layout = new QVBoxLayout(slot);
    // The gap counts from card to card as seen, not from their shadows' room.
    layout->setContentsMargins(0, sectionGap - shadowRoom().bottom() - shadowRoom().top(), 0, 0);
    layout->setSpacing(0);
    // A slot starts hidden, so a section without a card takes neither space nor gap until
    // setSlotCard gives it one.
    slot->hide();
    return slot;
}

// Deletes the slot's current card, stores the replacement through the reference so the page's
// member follows it, and shows the slot only while it holds a card. A null replacement empties and
// hides the slot.
void setSlotCard(QWidget* slot, SectionCard*& card, SectionCard* replacement) {
    delete card;
    card = replacement;
    if (card) {
        slot->layout()->addWidget(card);
    }
    slot->setVisible(card != nullptr);
}

// AttendanceRow is a button to assistive technology: the participant's name, today's times
// as its description, and the press action.
class AttendanceRowAccessible : public QAccessibleWidget {
public:
    explicit AttendanceRowAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    // Only the press action exists, and it does what a click does.
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // The cast holds because the factory makes this interface only for widgets whose class
            // name is AttendanceRow.
            static_cast<AttendanceRow*>(widget())->open();
        }
    }
};

// Qt asks each installed factory about an object. Returning nullptr for anything else leaves those
// objects to the other factories.
QAccessibleInterface* attendanceRowAccessibleFactory(const QString& className, QObject* object) {
    if (className == u"AttendanceRow" && object && object->isWidgetType()) {
        return new AttendanceRowAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

// The page's section cards, one under the other, with their visible edges on the column's
// edges: the cards reach sideways into the room kept for their shadows, which lies beyond
// the column. (A layout cannot place its items outside its widget.)
class CardColumn : public QWidget {
public:
    // inner_ is in no layout. placeInner alone sets its geometry, which lets it stick out past the
    // column's left and right edges.
    CardColumn() : inner_(new QWidget(this)), layout_(new QVBoxLayout(inner_)) {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QVBoxLayout* cardLayout() const { return layout_; }

    bool hasHeightForWidth() const override { return true; }
    // The inner widget is wider than the column by the shadow room on both sides, so the height is
    // asked at that width. With 6 pixels each side, a 600-pixel column asks the cards about 612.
    int heightForWidth(int width) const override { return inner_->heightForWidth(width + bleed()); }
    // The cards' preferred width includes their side shadows, and the column reports it without
    // them.
    QSize sizeHint() const override { return inner_->sizeHint() - QSize(bleed(), 0); }
    // No minimum width, so the column never holds the window wider; its height follows
    // heightForWidth.
    QSize minimumSizeHint() const override { return {0, inner_->minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        placeInner();
    }
    bool event(QEvent* event) override {
        // The cards changed what they need (a section shown or hidden): so does the column.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            placeInner();
        }
        return QWidget::event(event);
    }

private:
    static int bleed() { return shadowRoom().left() + shadowRoom().right(); }
    // Moving the inner widget left by the left shadow room puts the cards' visible left edge at x
    // = 0, and the extra width puts the right edge on the column's right edge.
    void placeInner() { inner_->setGeometry(-shadowRoom().left(), 0, width() + bleed(), height()); }

    QWidget* inner_;
    QVBoxLayout* layout_;
};

} // namespace

// Greets by the first word only: "Ani Putri" gives "Selamat datang, Ani", a name without a space
// is used whole, and a name that starts with a space gives an empty word.
QString dashboardGreeting(const QString& name) {
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    return QStringLiteral("Selamat datang, ") + (blank < 0 ? name : name.left(blank));
}

// ---- MetricCard

// The figure's icon on a tile of its accent.
class MetricTile : public QWidget {
public:
    // A fixed 40 × 40 tile; the 20 × 20 icon at (10, 10) sits in its middle.
    explicit MetricTile(const MetricCard* card) : card_(card) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The accent is read on each paint, so the tile follows both setMetric and a change of
        // appearance.
        const QColor accent = card_->accentColor();
        painter.setPen(Qt::NoPen);
        // The tile is the accent at 18 % opacity in dark appearance and 12 % in light.
        painter.setBrush(withOpacity(accent, isDark(this) ? 0.18 : 0.12));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        paintIcon(painter, card_->metric().icon, QRectF(10, 10, 20, 20), accent);
    }

private:
    const MetricCard* card_;
};

MetricCard::MetricCard(Metric metric, QWidget* parent)
    : SolidCard(
          nullptr, QMargins(cardInset, cardInset, cardInset, cardInset),
          [this](const QWidget* widget) {
              // The background reads metric_ each time it is asked, so it follows the current
              // metric and appearance, not the metric the card was built with.
              return QColor::fromRgba(isDark(widget) ? metric_.darkBackground : metric_.background);
          },
          parent),
      metric_(std::move(metric)) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    tile_ = new MetricTile(this);
    layout->addWidget(tile_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Both labels start empty; setMetric at the end of the constructor fills them.
    value_ = new TitleLabel(QString(), 20);
    label_ = new ElidedLabel(QString(), uiFont(12), 2, textSecondary);
    column->addWidget(value_);
    column->addWidget(label_);
    layout->addLayout(column, 1);
    layout->setAlignment(column, Qt::AlignVCenter);
    setChild(row);
    setMetric(metric_);
}

void MetricCard::setMetric(Metric metric) {
    metric_ = std::move(metric);
    value_->setPlainText(metric_.value);
    // The figure's label also carries the caption as its description, so assistive technology
    // reads the number together with what it counts.
    value_->setAccessibleDescription(metric_.label);
    label_->setPlainText(metric_.label);
    // Schedules a repaint so the card's colours follow the new metric.
    update();
}

QColor MetricCard::accentColor() const {
    return QColor::fromRgba(isDark(this) ? metric_.darkAccent : metric_.accent);
}

QString MetricCard::valueText() const {
    return value_->plainText();
}

QString MetricCard::labelText() const {
    return label_->plainText();
}

// ---- MetricGrid

MetricGrid::MetricGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Reuses cards by position: extra cards are deleted from the end, kept cards are updated only when
// their metric differs, and missing cards are created. The cards are in no layout; placeCards
// positions them.
void MetricGrid::setMetrics(const QList<Metric>& metrics) {
    while (cards_.size() > metrics.size()) {
        delete cards_.takeLast();
    }
    for (qsizetype i = 0; i < metrics.size(); ++i) {
        if (i < cards_.size()) {
            if (cards_[i]->metric() != metrics[i]) {
                cards_[i]->setMetric(metrics[i]);
            }
        } else {
            auto* card = new MetricCard(metrics[i], this);
            cards_.append(card);
            // A child made after its parent is shown stays hidden until it is shown itself.
            card->show();
        }
    }
    // The number of cards can change the grid's height, so the layout has to ask again.
    updateGeometry();
    placeCards();
}

int MetricGrid::columnsFor(int width) {
    if (width >= fourColumnWidth) {
        return 4;
    }
    return width >= twoColumnWidth ? 2 : 1;
}

QList<QRectF> MetricGrid::cardRectsFor(int width) const {
    QList<QRectF> rects;
    const int columns = columnsFor(width);
    // The width is shared out after the gaps between columns. For example, with a width of 1000
    // and a gap of 16, four columns get (1000 − 48) / 4 = 238 each.
    const qreal cardWidth = static_cast<qreal>(width - gap * (columns - 1)) / columns;
    const QMargins room = shadowRoom();
    // A card widget includes its shadow room, so it is asked for its height at that larger width.
    // The shadow room above and below is then taken off to get the visible card's height.
    const int widgetWidth = qRound(cardWidth) + room.left() + room.right();
    qreal top = 0;
    // Each pass covers one row of `columns` cards. The last row may be short, and its cards keep
    // the same width as the rest.
    for (qsizetype first = 0; first < cards_.size(); first += columns) {
        const qsizetype end = std::min<qsizetype>(first + columns, cards_.size());
        // The cards of a row are as tall as its tallest.
        int rowHeight = 0;
        for (qsizetype i = first; i < end; ++i) {
            rowHeight = std::max(rowHeight, cards_[i]->heightForWidth(widgetWidth) - room.top() -
                                                room.bottom());
        }
        for (qsizetype i = first; i < end; ++i) {
            const qreal left = static_cast<qreal>(i - first) * (cardWidth + gap);
            rects.append(QRectF(left, top, cardWidth, rowHeight));
        }
        // After the last row, top runs one gap past the bottom. That value is never read, because
        // heightForWidth uses the last rectangle's bottom.
        top += rowHeight + gap;
    }
    return rects;
}

void MetricGrid::placeCards() {
    const QList<QRectF> rects = cardRectsFor(width());
    const QMargins room = shadowRoom();
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        // Whole pixels that keep the gaps exact: each edge rounded on its own.
        const QRectF& r = rects[i];
        const int left = qRound(r.left());
        const int right = qRound(r.right());
        // The rectangles start at y = 0 for the visible cards, so each card moves down by the top
        // shadow room that the grid keeps above the first row.
        const QRect card(left, qRound(r.top()) + room.top(), right - left, qRound(r.height()));
        // Growing the rectangle by the shadow room lets the widget draw its shadow while the
        // visible card fills the computed rectangle.
        cards_[i]->setGeometry(card.marginsAdded(room));
    }
}

// The bottom of the last card plus the shadow room above and below the grid; 0 without cards.
int MetricGrid::heightForWidth(int width) const {
    const QList<QRectF> rects = cardRectsFor(width);
    if (rects.isEmpty()) {
        return 0;
    }
    const QMargins room = shadowRoom();
    return room.top() + qRound(rects.last().bottom()) + room.bottom();
}

QSize MetricGrid::sizeHint() const {
    // Uses the current width, or 320 while the widget is narrower, for example before it is first
    // laid out.
    const int width = std::max(this->width(), 320);
    return {width, heightForWidth(width)};
}

QSize MetricGrid::minimumSizeHint() const {
    // The grid can shrink to any width; its height comes from heightForWidth.
    return {0, 0};
}

void MetricGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCards();
    if (event->oldSize().width() != event->size().width()) {
        // Another number of columns may need another height.
        updateGeometry();
    }
}

// ---- AttendanceRow

AttendanceRow::AttendanceRow(WindowsParticipant participant, QWidget* parent)
    : PressableWidget(parent), participant_(std::move(participant)) {
    // A function-local static is set up once, so the factory is installed when the first row is
    // built and never again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&attendanceRowAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, rowPadding, 0, rowPadding);
    layout->setSpacing(0);
    layout->addWidget(new NetworkAvatar(participant_.name, participant_.profilePhoto, 18));
    layout->addSpacing(11);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(1);
    names->addWidget(new ElidedLabel(participant_.name, uiFont(13, QFont::DemiBold), 1));
    const QString school = orDash(participant_.school);
    names->addWidget(new ElidedLabel(school, uiFont(11), 1, textSecondary));
    layout->addLayout(names, 1);
    layout->setAlignment(names, Qt::AlignVCenter);
    layout->addSpacing(11);
    // The same texts feed the time chips and the accessible description, so what is seen and what
    // is spoken agree.
    const QString checkIn = shownTime(participant_.checkInTime);
    const QString checkOut = shownTime(participant_.checkOutTime);
    layout->addWidget(new TimeChip(QStringLiteral("Datang"), checkIn), 0, Qt::AlignVCenter);
    layout->addSpacing(7);
    layout->addWidget(new TimeChip(QStringLiteral("Pulang"), checkOut), 0, Qt::AlignVCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new RowDivider(row));

    setCursor(Qt::PointingHandCursor);
    // Tab can reach the row, but a click does not give it focus; a click opens it through the
    // pressable base.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(participant_.name);
    setAccessibleDescription(school + QStringLiteral(", Datang ") + checkIn +
                             QStringLiteral(", Pulang ") + checkOut);
}

// A missing time reads "--:--"; a present time is shown as it came.
QString AttendanceRow::shownTime(const std::optional<QString>& time) {
    return time ? *time : QStringLiteral("--:--");
}

void AttendanceRow::open() {
    showParticipantDetails(this, participant_);
}

void AttendanceRow::paintEvent(QPaintEvent*) {
    // Apart from its children, the row draws only its focus ring, and nothing at all while
    // showsFocusRing is false.
    if (!showsFocusRing()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(accent(this), 0.6), 2));
    painter.setBrush(Qt::NoBrush);
    // With a 2-pixel pen, insetting the outline keeps it within the row.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 6, 6);
}

// ---- DashboardPage

DashboardPage::DashboardPage(const AppUser& user, const QList<WindowsParticipant>& participants,
                             const QList<WindowsLogbook>& logbooks,
                             const QList<InternshipMentor>& mentors, const Json& summary,
                             const QList<WindowsAttendanceTrend>& attendanceTrend, QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const QMargins room = shadowRoom();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    greeting_ = new TitleLabel(QString(), 22);
    column->addWidget(greeting_);
    column->addSpacing(4);
    auto* subtitle = new TextLabel(
        QStringLiteral("Monitoring aktivitas peserta magang dan penilaian logbook pekerjaan."),
        uiFont(13), textSecondary);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    // The metric grid's height includes the shadow room above it, so that much comes off the gap.
    column->addSpacing(sectionGap - room.top());
    metrics_ = new MetricGrid;
    column->addWidget(metrics_);

    // The gap is cut by the grid's bottom shadow room and the first card's top shadow room.
    column->addSpacing(sectionGap - room.bottom() - room.top());
    auto* cardColumn = new CardColumn;
    QVBoxLayout* cards = cardColumn->cardLayout();
    // The trend panel starts empty; setData gives it its days.
    trend_ = new AttendanceTrendPanel({});
    cards->addWidget(trend_);
    // The slots join the card column's layout below, which moves them under the column's inner
    // widget.
    attendanceSlot_ = makeSlot(this);
    infoSlot_ = makeSlot(this);
    logbookSlot_ = makeSlot(this);
    cards->addWidget(attendanceSlot_);
    cards->addWidget(infoSlot_);
    cards->addWidget(logbookSlot_);
    column->addWidget(cardColumn);
    // The stretch takes up any height the content leaves, keeping the cards at the top.
    column->addStretch(1);

    // The first data goes through setData, the same path as every later refresh.
    setData(user, participants, logbooks, mentors, summary, attendanceTrend);
}

void DashboardPage::setData(const AppUser& user, const QList<WindowsParticipant>& participants,
                            const QList<WindowsLogbook>& logbooks,
                            const QList<InternshipMentor>& mentors, const Json& summary,
                            const QList<WindowsAttendanceTrend>& attendanceTrend) {
    greeting_->setPlainText(dashboardGreeting(user.name));
    metrics_->setMetrics(dashboardMetrics(participants, logbooks, mentors, summary));
    trend_->setAttendanceTrend(attendanceTrend);
    showAttendance(participants);

    // The note appears only while there are no participants and no logbooks; mentors do not count.
    const bool showInfo = participants.isEmpty() && logbooks.isEmpty();
    // The note's text never changes, so its card is rebuilt only when it has to appear or
    // disappear.
    if (showInfo != (info_ != nullptr)) {
        SectionCard* card = nullptr;
        if (showInfo) {
            auto* text = new TextLabel(
                QStringLiteral("Versi macOS digunakan untuk pemantauan dan administrasi. "
                               "Presensi peserta tetap dilakukan melalui aplikasi Android."),
                uiFont(13), textSecondary);
            text->setWordWrap(true);
            card = new SectionCard(QStringLiteral("Informasi desktop"), text);
        }
        setSlotCard(infoSlot_, info_, card);
    }
    showLogbooks(logbooks);
}

void DashboardPage::showAttendance(const QList<WindowsParticipant>& participants) {
    // At most attendanceRowLimit participants, from the front of the list.
    QList<WindowsParticipant> shown = participants.mid(0, attendanceRowLimit);
    // An unchanged prefix keeps the existing card and rows. Without a card, the empty case runs
    // through again and setSlotCard just keeps the slot hidden.
    if (attendance_ && shown == shownParticipants_) {
        return;
    }
    shownParticipants_ = std::move(shown);
    SectionCard* card = nullptr;
    if (!shownParticipants_.isEmpty()) {
        auto* rows = new QWidget;
        auto* layout = new QVBoxLayout(rows);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const WindowsParticipant& participant : std::as_const(shownParticipants_)) {
            layout->addWidget(new AttendanceRow(participant));
        }
        card = new SectionCard(QStringLiteral("Presensi peserta hari ini"), rows);
    }
    setSlotCard(attendanceSlot_, attendance_, card);
}

void DashboardPage::showLogbooks(const QList<WindowsLogbook>& logbooks) {
    QList<WindowsLogbook> shown = logbooks.mid(0, logbookRowLimit);
    if (logbook_ && shown == shownLogbooks_) {
        return;
    }
    shownLogbooks_ = std::move(shown);
    SectionCard* card = nullptr;
    if (!shownLogbooks_.isEmpty()) {
        auto* rows = new QWidget;
        auto* layout = new QVBoxLayout(rows);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const WindowsLogbook& logbook : std::as_const(shownLogbooks_)) {
            layout->addWidget(
                new DataRow(Icon::document, logbook.title,
                            logbook.participant + QStringLiteral(" • ") + logbook.date,
                            new StatusBadge(logbook.status)));
        }
        card = new SectionCard(QStringLiteral("Logbook terbaru"), rows);
    }
    setSlotCard(logbookSlot_, logbook_, card);
}

QString DashboardPage::greeting() const {
    return greeting_->plainText();
}

SectionCard* DashboardPage::attendanceSection() const {
    return attendance_;
}

SectionCard* DashboardPage::desktopInfoSection() const {
    return info_;
}

SectionCard* DashboardPage::logbookSection() const {
    return logbook_;
}

// The rows come from searching the card's descendants, in the order of the children; the list is
// empty while there is no card.
QList<AttendanceRow*> DashboardPage::attendanceRows() const {
    return attendance_ ? attendance_->findChildren<AttendanceRow*>() : QList<AttendanceRow*>();
}

QList<DataRow*> DashboardPage::logbookRows() const {
    return logbook_ ? logbook_->findChildren<DataRow*>() : QList<DataRow*>();
}
