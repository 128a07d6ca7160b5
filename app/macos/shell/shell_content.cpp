/*
 * Shows one of three kinds of view in a stack: a spinner, an error with a retry action, or a page
 * column. Page columns are made once per title and kept, so `showPage` with a title seen before
 * brings back the same column. Every change of view goes through `switchTo`, which lays a fading
 * picture of the old view over the new one. `setUpdatedAt` reaches the headings of the columns
 * already made and those made later.
 */
#include "macos/shell/shell_content.h"

#include "macos/components/components.h"
#include "macos/components/spinner.h"
#include "macos/style/accessibility_settings.h"

#include <QBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVariantAnimation>

namespace {

// The picture of what was shown, fading out over what is shown now.
class FadeOut : public QWidget {
public:
    // The overlay lets mouse events through to the view beneath and deletes itself when its
    // animation finishes.
    FadeOut(const QPixmap& picture, int durationMs, QWidget* parent)
        : QWidget(parent), picture_(picture) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(durationMs);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            opacity_ = value.toReal();
            update();
        });
        connect(animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
        animation->start();
    }

protected:
    // Draws the captured picture at the animation's opacity, going from 1 to 0.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
    qreal opacity_ = 1.0;
};

} // namespace

// ---- PageColumn

PageColumn::PageColumn(const QString& title, QWidget* page, QWidget* parent)
    : QScrollArea(parent), title_(title), page_(page) {
    setFrameShape(QFrame::NoFrame);
    // The page follows the column's width and can never scroll sideways, only up and down.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(title);
    // The column is no stop of the Tab key: the keyboard goes from control to control of the
    // page, and the column scrolls each into sight. A click on the page's background gives it
    // the keyboard, so that the arrow and page keys scroll the page.
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setAutoFillBackground(false);

    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(28, 24, 28, 28);
    layout->setSpacing(0);
    heading_ = new PageHeading(title);
    layout->addWidget(heading_);
    layout->addSpacing(20);
    // Without a page, the stretch keeps the heading at the top.
    if (page_) {
        layout->addWidget(page_, 1);
    } else {
        layout->addStretch(1);
    }
    setWidget(column);
}

// ---- ShellContent

ShellContent::ShellContent(std::function<void()> onRetry, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget;
    layout->addWidget(stack_);

    spinnerView_ = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerView_);
    spinner_ = new Spinner(12);
    spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    stack_->addWidget(spinnerView_);

    error_ = new ErrorState(QString(), std::move(onRetry));
    stack_->addWidget(error_);
    // The content starts on the spinner until the first page or error is shown.
    stack_->setCurrentWidget(spinnerView_);
}

QWidget* ShellContent::current() const {
    return stack_->currentWidget();
}

PageColumn* ShellContent::column(const QString& title) const {
    const auto found = columns_.find(title);
    return found != columns_.end() ? found->second : nullptr;
}

void ShellContent::showSpinner() {
    switchTo(spinnerView_);
}

void ShellContent::showError(const QString& message) {
    if (error_->notice()->message() != message) {
        error_->notice()->setMessage(message);
    }
    switchTo(error_);
}

// The factory `page` is called only when no column has this title yet; later calls with the same
// title reuse the kept column and do not call it again.
void ShellContent::showPage(const QString& title, const std::function<QWidget*()>& page) {
    PageColumn* target = column(title);
    if (!target) {
        target = new PageColumn(title, page ? page() : nullptr);
        // A new column starts with the last time given to setUpdatedAt, like the columns already
        // made.
        target->heading()->setUpdatedAt(updatedAt_);
        columns_[title] = target;
        stack_->addWidget(target);
    }
    switchTo(target);
}

void ShellContent::setUpdatedAt(const std::optional<QDateTime>& updatedAt) {
    updatedAt_ = updatedAt;
    for (const auto& [title, column] : columns_) {
        column->heading()->setUpdatedAt(updatedAt);
    }
}

// Switching to the view already shown does nothing, so no fade starts.
void ShellContent::switchTo(QWidget* target) {
    QWidget* previous = stack_->currentWidget();
    if (previous == target) {
        return;
    }
    // No fade while the content is hidden or reduced motion is set; the view simply changes.
    if (previous && isVisible() && !motionReduced(this)) {
        // What is on screen now (including a fade still running) fades out over the new view.
        const QPixmap picture = grab();
        // Deleting the earlier overlay before making a new one keeps at most one fade on screen.
        // Its look is already in the grabbed picture.
        delete fade_.data();
        fade_ = new FadeOut(picture, fadeMs, this);
        fade_->setGeometry(rect());
        fade_->show();
        fade_->raise();
    }
    stack_->setCurrentWidget(target);
}

// Keeps a running fade covering the whole content as it resizes.
void ShellContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (fade_) {
        fade_->setGeometry(rect());
    }
}

void ShellContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The views in the stack do not fill their own backgrounds, so the canvas colour painted here
    // shows through them.
    painter.fillRect(rect(), canvas(this));
}
