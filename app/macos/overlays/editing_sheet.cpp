#include "macos/overlays/editing_sheet.h"

#include "macos/common/request_error_message.h"
#include "macos/components/buttons.h"
#include "macos/components/components.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/sheet_panel.h"
#include "macos/style/palette.h"
#include "services/detached_task.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int buttonMinimumWidth = 92;

// The controls Tab may stop at inside `widget`, in the order of its layouts (the order they
// stand on screen), then those of children outside any layout (a scroll area's content), in
// the order made.
void collectTabStops(QWidget* widget, QList<QWidget*>& stops);

void collectLayoutTabStops(QLayout* layout, QList<QWidget*>& stops, QSet<QWidget*>& visited) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* child = item->widget()) {
            visited.insert(child);
            collectTabStops(child, stops);
        } else if (QLayout* inner = item->layout()) {
            collectLayoutTabStops(inner, stops, visited);
        }
    }
}

void collectTabStops(QWidget* widget, QList<QWidget*>& stops) {
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()) {
        stops.append(widget);
    }
    QSet<QWidget*> visited;
    if (QLayout* layout = widget->layout()) {
        collectLayoutTabStops(layout, stops, visited);
    }
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !visited.contains(child)) {
            collectTabStops(child, stops);
        }
    }
}
constexpr int errorGap = 16;

const QString& savingLabel() {
    static const QString label = QStringLiteral("Menyimpan...");
    return label;
}
} // namespace

// ---- EditingSheetState

EditingSheetState::EditingSheetState(QString failurePrefix, QObject* parent)
    : QObject(parent), failurePrefix_(std::move(failurePrefix)) {}

QCoro::Task<void> EditingSheetState::save() {
    const QPointer<EditingSheetState> self(this);
    const bool stored = co_await submit();
    if (!stored || !self) {
        co_return;
    }
    emit saved();
    if (self) {
        endSaving();
    }
}

QCoro::Task<bool> EditingSheetState::submit() {
    if (saving_) {
        co_return false;
    }
    if (std::optional<QString> refusal = validationMessage()) {
        error_ = std::move(refusal);
        emit changed();
        co_return false;
    }
    saving_ = true;
    error_.reset();
    emit changed();

    // The sheet may close (its window too) while the request runs: `self` tells whether there
    // is still a state to update.
    const QPointer<EditingSheetState> self(this);
    std::exception_ptr failure;
    try {
        co_await send();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    if (failure) {
        error_ = failureText(failure);
        saving_ = false;
        emit changed();
        co_return false;
    }
    co_return true;
}

QString EditingSheetState::failureText(std::exception_ptr failure) const {
    return failureMessage(failure, failurePrefix_);
}

void EditingSheetState::endSaving() {
    saving_ = false;
    emit changed();
}

void EditingSheetState::clearError() {
    error_.reset();
}

// ---- EditingSheet

EditingSheet::EditingSheet(const QString& title, const QString& saveLabel, EditingSheetState* state,
                           const EditingSheetFrame& frame, QWidget* parent)
    : QWidget(parent), state_(state), frame_(frame), saveLabel_(saveLabel) {
    state_->setParent(this);
    setMaximumWidth(frame_.maximumSize.width());
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header_ = new SheetHeader(title, [this] { cancel(); });
    layout->addWidget(header_);

    scroll_ = new QScrollArea;
    // The form scrolls to whichever input has the keyboard; the area itself is no stop.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    body_ = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(frame_.formMargins);
    bodyLayout->setSpacing(0);
    form_ = new QVBoxLayout;
    form_->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addLayout(form_);

    // The message of a refused or failed save, under the form.
    errorBox_ = new QWidget;
    auto* errorLayout = new QVBoxLayout(errorBox_);
    errorLayout->setContentsMargins(0, errorGap, 0, 0);
    errorNotice_ = new InlineNotice(QString(), true);
    errorLayout->addWidget(errorNotice_);
    errorBox_->hide();
    bodyLayout->addWidget(errorBox_);
    bodyLayout->addStretch(1);
    scroll_->setWidget(body_);
    // The form lies on the sheet's own surface (setWidget turns filling on).
    body_->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);

    cancelButton_ = new QPushButton(QStringLiteral("Batal"));
    cancelButton_->setFont(uiFont(13));
    saveButton_ = new AccentButton(saveLabel_);
    saveButton_->setDefault(true);
    for (QPushButton* button : {cancelButton_, static_cast<QPushButton*>(saveButton_)}) {
        button->setMinimumHeight(30);
        button->setMinimumWidth(buttonMinimumWidth);
    }
    // Wide enough for both of its labels, so that it keeps its size while saving.
    const QFontMetrics metrics = saveButton_->fontMetrics();
    saveButton_->setMinimumWidth(
        std::max({buttonMinimumWidth, metrics.horizontalAdvance(saveLabel_) + 32,
                  metrics.horizontalAdvance(savingLabel()) + 32}));
    actions_ = new SheetActions({cancelButton_, saveButton_});
    layout->addWidget(actions_);

    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(saveButton_, &QPushButton::clicked, state_,
            [state = state_] { startDetached(state->save(), state); });
    connect(state_, &EditingSheetState::changed, this, &EditingSheet::render);
    connect(state_, &EditingSheetState::saved, this, [this] { emit finishRequested(true); });
}

EditingSheet::~EditingSheet() {
    // The form's fields may show what the state owns (a feedback document): they go first.
    delete scroll_;
}

void EditingSheet::cancel() {
    if (state_->saving() || asking_) {
        return;
    }
    if (!hasUnsavedInput()) {
        emit finishRequested(QVariant());
        return;
    }
    startDetached(cancelWhenConfirmed(), this);
}

QCoro::Task<void> EditingSheet::cancelWhenConfirmed() {
    const QPointer<EditingSheet> self(this);
    const UnsavedInputAnswer answer = co_await askBeforeLeaving();
    if (!self || answer == UnsavedInputAnswer::stay || state_->saving()) {
        co_return;
    }
    if (answer == UnsavedInputAnswer::discard) {
        inputDiscarded();
    }
    emit finishRequested(QVariant());
}

QCoro::Task<UnsavedInputAnswer> EditingSheet::confirmLeave() {
    co_return UnsavedInputAnswer::discard;
}

QCoro::Task<UnsavedInputAnswer> EditingSheet::askBeforeLeaving() {
    if (asking_) {
        co_return UnsavedInputAnswer::stay;
    }
    const QPointer<EditingSheet> self(this);
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (!isAncestorOf(focus)) {
        focus = nullptr;
    }
    asking_ = true;
    const UnsavedInputAnswer answer = co_await confirmLeave();
    if (!self) {
        co_return UnsavedInputAnswer::stay;
    }
    asking_ = false;
    // The alert gave the keyboard to the sheet's overlay; it goes back into the sheet.
    if (focus && focus->isVisible()) {
        focus->setFocus(Qt::OtherFocusReason);
    } else if (focusProxy() && focusProxy()->isVisible()) {
        focusProxy()->setFocus(Qt::OtherFocusReason);
    }
    co_return answer;
}

void EditingSheet::setTitle(const QString& title) {
    header_->setTitle(title);
    setAccessibleName(title);
}

void EditingSheet::addAction(QPushButton* action) {
    auto* row = static_cast<QBoxLayout*>(actions_->layout());
    action->setMinimumHeight(30);
    // The same 16 on either side of the label as the save button.
    QString label = action->text();
    label.replace(QStringLiteral("&&"), QStringLiteral("&"));
    action->setMinimumWidth(
        std::max(buttonMinimumWidth, action->fontMetrics().horizontalAdvance(label) + 32));
    row->insertWidget(row->indexOf(saveButton_), action);
}

void EditingSheet::refit(bool toTop) {
    body_->layout()->invalidate();
    fitToContent();
    if (toTop) {
        scroll_->verticalScrollBar()->setValue(0);
    }
}

void EditingSheet::orderTabStops() {
    QList<QWidget*> stops;
    collectTabStops(this, stops);
    for (qsizetype i = 1; i < stops.size(); ++i) {
        setTabOrder(stops.at(i - 1), stops.at(i));
    }
}

bool EditingSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        cancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EditingSheet::render() {
    if (!formMeasured_) {
        // The body measured itself when it went into the scroll area, before the sheet's own
        // inputs were added to the form; the overlay sizes the sheet by the form as built.
        body_->layout()->invalidate();
        formMeasured_ = true;
    }
    renderInputs();

    const bool saving = state_->saving();
    // The buttons are about to be disabled: a button with the keyboard would hand it to
    // whatever comes next in Tab's order; it goes to the form's first input instead, where it
    // is useful once the save has ended (a failed one especially).
    QWidget* focus = QApplication::focusWidget();
    if (saving && focus && (actions_->isAncestorOf(focus) || focus == header_->closeButton()) &&
        focusProxy()) {
        focusProxy()->setFocus(Qt::OtherFocusReason);
    }
    header_->closeButton()->setEnabled(!saving);
    cancelButton_->setEnabled(!saving);
    saveButton_->setEnabled(!saving);
    saveButton_->setText(saving ? savingLabel() : saveLabel_);

    if (isVisible()) {
        // A button may have come or gone.
        arrangeActions();
    }

    const bool wasShown = !errorBox_->isHidden();
    const std::optional<QString>& error = state_->error();
    errorNotice_->setMessage(error.value_or(QString()));
    errorBox_->setVisible(error.has_value());
    if (error.has_value() == wasShown) {
        return;
    }
    fitToContent();
    if (error) {
        // Bring the new message into view once the form has its new size.
        QTimer::singleShot(0, this, [this] {
            if (!errorBox_->isHidden()) {
                scroll_->ensureWidgetVisible(errorNotice_, 0, 12);
            }
        });
    }
}

QSize EditingSheet::sizeHint() const {
    // As tall as the form, up to the frame's height; the form scrolls beyond that.
    const int width = frame_.maximumSize.width();
    const int bodyHeight =
        body_->hasHeightForWidth() ? body_->heightForWidth(width) : body_->sizeHint().height();
    const int headerHeight = std::max(header_->sizeHint().height(), header_->minimumHeight());
    const int height = headerHeight + bodyHeight + actions_->sizeHint().height();
    return {width, std::min(frame_.maximumSize.height(), height)};
}

void EditingSheet::fitToContent() {
    // The overlay sizes the sheet when it opens and when the window changes, centred; a
    // message that appears or goes away, or other content loaded into it, resizes it in
    // between. On screen its top edge then stays where it is (as long as the sheet fits), so
    // that the header's buttons stay under the pointer from one logbook to the next.
    QWidget* host = parentWidget();
    if (!host) {
        return;
    }
    body_->layout()->activate();
    const QSize available = host->size().shrunkBy(
        QMargins(frame_.sideMargin, frame_.topMargin, frame_.sideMargin, frame_.topMargin));
    QRect area(QPoint(0, 0), sizeHint().boundedTo(available).expandedTo(QSize(1, 1)));
    area.moveCenter(host->rect().center());
    if (isVisible()) {
        const int lowestTop = host->height() - frame_.topMargin - area.height();
        area.moveTop(std::max(frame_.topMargin, std::min(y(), lowestTop)));
    }
    setGeometry(area);
}

void EditingSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeActions();
}

void EditingSheet::arrangeActions() {
    auto* row = static_cast<QBoxLayout*>(actions_->layout());
    const QMargins margins = row->contentsMargins();
    int needed = margins.left() + margins.right();
    int shown = 0;
    for (int i = 0; i < row->count(); ++i) {
        const QWidget* button = row->itemAt(i)->widget();
        if (button && !button->isHidden()) {
            needed += std::max(button->sizeHint().width(), button->minimumWidth());
            ++shown;
        }
    }
    needed += row->spacing() * std::max(0, shown - 1);
    const QBoxLayout::Direction direction =
        needed > width() ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight;
    if (row->direction() == direction) {
        return;
    }
    row->setDirection(direction);
    fitToContent();
}

void EditingSheet::paintEvent(QPaintEvent*) {
    paintSheetPanel(this);
}

// ---- opening a sheet

QCoro::Task<QVariant> runEditingSheet(QWidget* context, EditingSheet* sheet) {
    if (!context) {
        delete sheet;
        co_return QVariant();
    }
    ModalOverlay::Options options;
    options.closeOnOutsideClick = false;
    options.horizontalMargin = sheet->sheetFrame().sideMargin;
    options.verticalMargin = sheet->sheetFrame().topMargin;
    const QPointer<ModalOverlay> overlay = ModalOverlay::open(context, sheet, options);
    // Esc reaches the overlay from anywhere in the sheet: it goes through the sheet's "Batal",
    // which asks before changed input is lost.
    overlay->installEventFilter(sheet);
    QObject::connect(sheet, &EditingSheet::finishRequested, overlay,
                     [overlay](const QVariant& result) {
                         if (overlay) {
                             overlay->finish(result);
                         }
                     });
    // While the inputs are being sent, neither Esc nor anything else closes the sheet.
    EditingSheetState* state = sheet->editingState();
    QObject::connect(state, &EditingSheetState::changed, overlay, [overlay, state] {
        if (overlay) {
            overlay->setDismissible(!state->saving());
        }
    });
    // The overlay gives the keyboard back to where it was before the sheet opened.
    const QVariant result = co_await overlay->result();
    co_return result;
}
