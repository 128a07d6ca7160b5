/*
 * Builds the shell's top bar: a search line edit that paints its own rounded box, focus ring and
 * magnifier under its text, and a toolbar that lays out the title, the search field, a stretch and
 * a reload area. The reload area stacks the reload button and a spinner cell in the same 30×30
 * square, and setRefreshing switches between them. It does this by disabling the button, shrinking
 * its glyph to zero and showing the spinner cell. The toolbar paints its own background and a
 * hairline divider along its bottom edge.
 */
#include "macos/shell/shell_toolbar.h"

#include "macos/common/key_names.h"
#include "macos/components/buttons.h"
#include "macos/components/components.h"
#include "macos/components/spinner.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QStackedLayout>

// ---- SearchField

SearchField::SearchField(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("Cari"));
    setToolTip(withShortcut(QStringLiteral("Cari"), QKeySequence(Qt::CTRL | Qt::Key_F)));
    setAccessibleName(QStringLiteral("Cari"));
    setClearButtonEnabled(true);
    setFrame(false);
    setFont(uiFont(13));
    // The left margin of 24 keeps the text clear of the magnifier that paintEvent draws from x 8
    // to x 22.
    setTextMargins(24, 0, 4, 0);
    // The platform focus rectangle is turned off because paintEvent draws its own accent ring
    // while the field has focus.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    applyPalette();
}

QSize SearchField::sizeHint() const {
    return {ShellToolbar::searchWidth, 28};
}

void SearchField::applyPalette() {
    // The field paints its own rounded box; the line edit only draws the text on it.
    QPalette own = palette();
    // A transparent Base stops the line edit's own background from covering the rounded box that
    // paintEvent draws first.
    own.setColor(QPalette::Base, Qt::transparent);
    setPalette(own);
}

void SearchField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // The box, ring and magnifier colours are read from the palette at paint time, so a repaint
    // picks up the new palette.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        update();
    }
}

void SearchField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Gaining or losing focus swaps the accent ring for the divider outline, so the box must be
    // repainted.
    update();
}

void SearchField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}

void SearchField::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the thin outline on pixel centres, inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(surface(this));
        if (hasFocus()) {
            painter.setPen(QPen(withOpacity(accent(this), 0.8), 1.5));
            // The 1.5-wide ring is inset a further half pixel so that its outer edge isn't
            // clipped.
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        } else {
            painter.setPen(QPen(divider(this), 0.5));
            painter.drawRoundedRect(box, 7, 7);
        }
        // The 14×14 magnifier sits vertically centred: at the hinted height of 28 its top is (28 −
        // 14) / 2 = 7.
        const QRectF glass(8, (height() - 14) / 2.0, 14, 14);
        paintIcon(painter, Icon::search, glass, textSecondary(this));
    }
    // The base class then draws the text, cursor and clear button over the box.
    QLineEdit::paintEvent(event);
}

// ---- ShellToolbar

ShellToolbar::ShellToolbar(std::function<void()> onRefresh, QWidget* parent) : QWidget(parent) {
    setFixedHeight(barHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 0, 14, 0);
    layout->setSpacing(12);

    title_ = new TitleLabel(QString(), 15);
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A long title gives way before the window does.
    title_->setMinimumWidth(40);
    layout->addWidget(title_, 0, Qt::AlignVCenter);

    search_ = new SearchField;
    search_->setFixedWidth(searchWidth);
    layout->addWidget(search_, 0, Qt::AlignVCenter);
    // The stretch pushes the reload area to the right edge.
    layout->addStretch(1);

    // The reload button and, in its place while a load runs, a small spinner.
    auto* reloadArea = new QWidget;
    reloadArea->setFixedSize(30, 30);
    auto* stack = new QStackedLayout(reloadArea);
    // StackAll keeps every page shown at once rather than only the current one, so setRefreshing
    // controls visibility by hand.
    stack->setStackingMode(QStackedLayout::StackAll);
    reload_ = new IconButton(Icon::refresh, QStringLiteral("Muat ulang"), std::move(onRefresh));
    reload_->setToolTip(
        withShortcut(QStringLiteral("Muat ulang data"), QKeySequence(Qt::CTRL | Qt::Key_R)));
    reload_->setSizes(30, 17);
    spinner_ = new Spinner(7);
    // The spinner and its cell pass clicks through to the button beneath them.
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* spinnerCell = new QWidget;
    spinnerCell->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* spinnerLayout = new QVBoxLayout(spinnerCell);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    stack->addWidget(reload_);
    stack->addWidget(spinnerCell);
    layout->addWidget(reloadArea, 0, Qt::AlignVCenter);
    // This sets the starting state: the button is enabled, the glyph is 17 and the spinner cell is
    // hidden. Without it, StackAll would leave the spinner cell showing.
    setRefreshing(false);
}

void ShellToolbar::setTitle(const QString& title) {
    title_->setPlainText(title);
    // The title also becomes the accessible name, so assistive tools read the page title.
    title_->setAccessibleName(title);
}

QString ShellToolbar::title() const {
    return title_->plainText();
}

void ShellToolbar::setSearchVisible(bool visible) {
    search_->setVisible(visible);
}

void ShellToolbar::setRefreshing(bool refreshing) {
    reload_->setEnabled(!refreshing);
    reload_->setIcon(Icon::refresh);
    // The icon gives way to the spinner: a disabled button without its glyph.
    reload_->setSizes(30, refreshing ? 0 : 17);
    // This hides or shows the spinner's parent, which is spinnerCell from the constructor, so the
    // whole cell toggles.
    spinner_->parentWidget()->setVisible(refreshing);
}

void ShellToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), canvas(this));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(divider(this), 0.5));
    // A 0.5-wide line centred at height − 0.25 covers the last half pixel: at a height of 52 it
    // spans 51.5 to 52.
    const qreal y = height() - 0.25;
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
}
