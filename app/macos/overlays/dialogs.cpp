/*
 * Builds the app's modal panels and shows each one on the context widget through ModalOverlay: the
 * alerts (about, sign-out, destructive question, unsaved grade, failure), a progress panel and the
 * shortcut sheet. Each alert coroutine builds an AlertPanel, opens it, connects every button's
 * click to overlay->finish with that button's answer, and awaits overlay->result(). A result that
 * is not a valid QVariant means the overlay closed some other way, and it becomes that function's
 * default answer. dialogResult and chosenFile turn a QDialog opened with open() into a future, so
 * that a file dialog can be awaited. Every panel paints its background through paintPanelSurface.
 */
#include "macos/overlays/dialogs.h"

#include "macos/components/buttons.h"
#include "macos/components/components.h"
#include "macos/components/logo.h"
#include "macos/components/spinner.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/style/palette.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPromise>
#include <QScrollArea>
#include <qcoro/qcorofuture.h>

// The rect is inset by half a pixel on each side because the 0.5-wide pen is centred on the path.
// This keeps the hairline stroke inside the widget so that its edges are not clipped.
void paintPanelSurface(QWidget* panel, qreal radius) {
    QPainter painter(panel);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(divider(panel), 0.5));
    painter.setBrush(surface(panel));
    painter.drawRoundedRect(QRectF(panel->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

namespace {

// The panel of an alert dialog: a rounded surface card with the logo, a bold title, a centred
// message and a row of large buttons.
class AlertPanel : public QWidget {
public:
    // The button row is added last and stays empty here, so the buttons from addButton always sit
    // below the message. The panel is at most 300 wide, and the title and message wrap within that
    // width.
    AlertPanel(qreal logoSize, const QString& title, const QString& message,
               QWidget* parent = nullptr)
        : QWidget(parent) {
        setAttribute(Qt::WA_StyledBackground, false);
        setMaximumWidth(300);
        setAccessibleName(title);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(22, 22, 22, 18);
        layout->setSpacing(0);

        auto* logo = new Logo(logoSize, this);
        layout->addWidget(logo, 0, Qt::AlignHCenter);
        layout->addSpacing(12);

        auto* titleLabel = new QLabel(title, this);
        // Plain text format makes a title or message that contains markup characters show them as
        // they are, instead of being read as rich text.
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setFont(uiFont(14, QFont::Bold));
        titleLabel->setAlignment(Qt::AlignHCenter);
        titleLabel->setWordWrap(true);
        layout->addWidget(titleLabel);
        layout->addSpacing(8);

        auto* messageLabel = new QLabel(message, this);
        messageLabel->setTextFormat(Qt::PlainText);
        messageLabel->setObjectName(QStringLiteral("alertMessage"));
        messageLabel->setFont(uiFont(12));
        messageLabel->setAlignment(Qt::AlignHCenter);
        messageLabel->setWordWrap(true);
        // The message can be selected with the mouse, so a failure reason can be copied.
        messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(messageLabel);
        layout->addSpacing(18);

        buttons_ = new QHBoxLayout();
        buttons_->setSpacing(10);
        layout->addLayout(buttons_);
    }

    // Passing a colour gives an AccentButton, and no colour gives a plain QPushButton. The
    // Expanding policy makes buttons in one row share its width. In a row, each new button becomes
    // the default, so the last one added answers Return. Once the panel is stacked, adding a
    // button leaves the default alone.
    QPushButton* addButton(const QString& text, std::optional<QColor> color) {
        QPushButton* button =
            color ? new AccentButton(text, *color, this) : new QPushButton(text, this);
        button->setMinimumHeight(30);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons_->addWidget(button);
        // As in the platform's alerts, the rightmost button answers Return.
        if (!stacked_) {
            defaultButton_ = button;
        }
        return button;
    }

    // Three answers do not fit side by side: they stand one above the other, in the order
    // added, and the first answers Return, as in the platform's alerts with long answers.
    void stackButtons() {
        stacked_ = true;
        buttons_->setDirection(QBoxLayout::TopToBottom);
        buttons_->setSpacing(8);
    }
    void setDefaultButton(QPushButton* button) { defaultButton_ = button; }

    // The height is passed on from the layout, so the overlay can learn how tall the wrapped title
    // and message become at the width it offers.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->heightForWidth(width); }

protected:
    // Return or Enter that reaches the panel clicks the default button. With no default set, the
    // key goes to the usual QWidget handling.
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && defaultButton_) {
            event->accept();
            defaultButton_->click();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override { paintPanelSurface(this, 12); }

private:
    QHBoxLayout* buttons_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    bool stacked_ = false;
};

// These are the options that every alert shares: an outside click does not close it and it fades
// in 100 ms. showProgressPanel adds its own change on top of them.
ModalOverlay::Options alertOptions() {
    ModalOverlay::Options options;
    options.closeOnOutsideClick = false;
    options.transitionMs = 100;
    return options;
}

// A key cap: at least 72 wide on surfaceAlt with a hairline border, corners 5, the keys
// centred in Menlo 11. Every cap of the sheet has the width of the widest one, so that the
// descriptions line up.
class KeyCap : public QLabel {
public:
    // The monospace style hint lets the font fall back to some monospace face when the named
    // family is missing.
    static QFont capFont() {
        QFont font(QStringLiteral("Menlo"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(11);
        return font;
    }
    // The width is the text's advance plus 14, and never less than 72. For example, keys that
    // measure 80 give 94, while keys that measure 40 give 54, which is raised to 72.
    static int widthFor(const QString& keys) {
        return std::max(72, QFontMetrics(capFont()).horizontalAdvance(keys) + 14);
    }

    KeyCap(const QString& keys, int width, QWidget* parent) : QLabel(keys, parent) {
        setFont(capFont());
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setFixedWidth(width);
        setMinimumHeight(22);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(divider(this), 0.5));
        painter.setBrush(surfaceAlt(this));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        // The custom painter is ended before QLabel paints its text, because QLabel opens its own
        // painter on the same widget.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The shortcut sheet's panel: header, then one row per shortcut, 10 apart, under the headings
// of the views they belong to; the rows scroll when the window is too low for all of them.
class ShortcutSheet : public QWidget {
public:
    // A first pass finds the widest cap over every row, so all caps share one width. Heading rows
    // have empty keys and yield only the minimum of 72, so they never widen the caps. A second
    // pass then builds the rows.
    ShortcutSheet(const QList<ShortcutHelpRow>& shortcuts, std::function<void()> onClose) {
        setMaximumWidth(430);
        setAccessibleName(QStringLiteral("Shortcut Keyboard"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        header_ = new SheetHeader(QStringLiteral("Shortcut Keyboard"), std::move(onClose), this);
        layout->addWidget(header_);

        int capWidth = 0;
        for (const ShortcutHelpRow& row : shortcuts) {
            capWidth = std::max(capWidth, KeyCap::widthFor(row.keys));
        }
        rows_ = new QWidget;
        auto* rows = new QVBoxLayout(rows_);
        rows->setContentsMargins(20, 16, 20, 18);
        rows->setSpacing(10);
        for (const ShortcutHelpRow& shortcut : shortcuts) {
            if (shortcut.keys.isEmpty()) {
                // A heading gets 6 extra on top of the 10 between rows, which sets it apart from
                // the rows above it.
                rows->addSpacing(6);
                rows->addWidget(new FieldHeading(shortcut.description));
                continue;
            }
            auto* row = new QHBoxLayout();
            row->setSpacing(12);
            auto* cap = new KeyCap(shortcut.keys, capWidth, rows_);
            row->addWidget(cap);
            auto* text = new QLabel(shortcut.description, rows_);
            text->setTextFormat(Qt::PlainText);
            text->setFont(uiFont(13));
            text->setWordWrap(true);
            // Read as one line: the keys, then what they do.
            cap->setAccessibleName(shortcut.keys + QStringLiteral(": ") + shortcut.description);
            row->addWidget(text, 1);
            rows->addLayout(row);
        }
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        // A resizable widget keeps the rows as wide as the viewport, so the wrapped descriptions
        // reflow. Horizontal scrolling is off, which leaves only vertical scrolling.
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Both the viewport and the rows leave their background unfilled, so the panel surface
        // painted beneath them shows through.
        scroll_->viewport()->setAutoFillBackground(false);
        scroll_->setWidget(rows_);
        rows_->setAutoFillBackground(false);
        // A stretch of 1 gives the scroll area all the height left below the header.
        layout->addWidget(scroll_, 1);
    }

    // As high as every row, up to what the window leaves it; the rows scroll beyond that.
    QSize sizeHint() const override {
        // The sheet asks for the full height of its rows at its maximum width of 430. When the
        // overlay offers less height, the scroll area takes up the difference.
        const int width = maximumWidth();
        const int rowsHeight =
            rows_->hasHeightForWidth() ? rows_->heightForWidth(width) : rows_->sizeHint().height();
        return {width, header_->sizeHint().height() + rowsHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override { paintPanelSurface(this, 11); }

private:
    SheetHeader* header_ = nullptr;
    QWidget* rows_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

// The panel of a long task: a spinner and what is going on.
class ProgressPanel : public QWidget {
public:
    explicit ProgressPanel(const QString& text) {
        setAccessibleName(text);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(20, 16, 22, 16);
        layout->setSpacing(12);
        layout->addWidget(new Spinner(9, this));
        auto* label = new QLabel(text, this);
        label->setFont(uiFont(13));
        layout->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintPanelSurface(this, 12); }
};

} // namespace

ShortcutHelpRow dismissShortcutRow() {
    return {QStringLiteral("Esc"), QStringLiteral("Tutup sheet atau viewer")};
}

// finish() is called with no value; the result is awaited only to learn when the overlay has
// closed.
QCoro::Task<void> showAbout(QWidget* context) {
    auto* panel =
        new AlertPanel(64, QStringLiteral("Kestrel"),
                       QStringLiteral("Versi 1.0.6 (build 11)\n") + platformDescription() +
                           QStringLiteral("\n\nMonitoring aktivitas peserta magang dan "
                                          "penilaian logbook pekerjaan."));
    QPushButton* close = panel->addButton(QStringLiteral("Tutup"), QColor::fromRgba(0xFF1B5FEEu));
    // Because the overlay is the context of each connection, a click is disconnected once the
    // overlay is destroyed, so the handler never runs on a dead overlay.
    QPointer<ModalOverlay> overlay = ModalOverlay::open(context, panel, alertOptions());
    QObject::connect(close, &QPushButton::clicked, overlay, [overlay] { overlay->finish(); });
    close->setDefault(true);
    close->setFocus();
    co_await overlay->result();
}

QCoro::Task<std::optional<bool>> showConfirmation(QWidget* context, qsizetype drafts,
                                                  qsizetype unsentGrades) {
    // With no context, the result is empty at once and no panel is opened.
    if (!context) {
        co_return std::optional<bool>();
    }
    QString message = QStringLiteral("Anda perlu login kembali untuk mengakses data desktop.");
    if (drafts > 0) {
        message += QStringLiteral("\n\n%1 draf penilaian akan dihapus.").arg(drafts);
    }
    // A blank line separates the base text from the counts, and the two counts are on lines next
    // to each other. For example, drafts 2 and unsent 3 give the base text, a blank line, the
    // draft line, a newline and then the unsent line. With drafts 0 and unsent 3, the unsent line
    // follows the blank line directly.
    if (unsentGrades > 0) {
        message += (drafts > 0 ? QStringLiteral("\n") : QStringLiteral("\n\n")) +
                   QStringLiteral("%1 penilaian belum terkirim akan dihapus.").arg(unsentGrades);
    }
    auto* panel = new AlertPanel(56, QStringLiteral("Keluar dari Kestrel?"), message);
    QPushButton* cancel = panel->addButton(QStringLiteral("Batal"), std::nullopt);
    // "Keluar" is added last, so it becomes the panel's default button, while keyboard focus
    // starts on "Batal".
    QPushButton* confirm =
        panel->addButton(QStringLiteral("Keluar"), QColor::fromRgba(0xFFD70015u));
    QPointer<ModalOverlay> overlay = ModalOverlay::open(context, panel, alertOptions());
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QObject::connect(confirm, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    cancel->setFocus();
    const QVariant answer = co_await overlay->result();
    if (!answer.isValid()) {
        co_return std::optional<bool>();
    }
    co_return std::optional<bool>(answer.toBool());
}

// Without a draft to offer, this hands off to showDestructiveQuestion, which handles a null
// context on its own. On the draft path, a null context means stay.
QCoro::Task<UnsavedInputAnswer> showUnsavedReviewAlert(QWidget* context, bool offerDraft) {
    const QString title = QStringLiteral("Penilaian belum disimpan");
    if (!offerDraft) {
        const QString message = QStringLiteral("Perubahan pada logbook ini akan hilang.");
        const QString confirm = QStringLiteral("Buang perubahan");
        const bool discard = co_await showDestructiveQuestion(context, title, message, confirm);
        co_return discard ? UnsavedInputAnswer::discard : UnsavedInputAnswer::stay;
    }
    if (!context) {
        co_return UnsavedInputAnswer::stay;
    }
    auto* panel = new AlertPanel(
        56, title,
        QStringLiteral("Simpan sebagai draf untuk melanjutkan penilaian ini nanti, atau buang "
                       "perubahan pada logbook ini. Batal kembali ke penilaian."));
    // The buttons are stacked before any is added, so none of the additions takes the default.
    // "Simpan sebagai draf" is then named the default explicitly.
    panel->stackButtons();
    QPushButton* keep =
        panel->addButton(QStringLiteral("Simpan sebagai draf"), QColor::fromRgba(0xFF1B5FEEu));
    QPushButton* discard =
        panel->addButton(QStringLiteral("Buang perubahan"), QColor::fromRgba(0xFFD70015u));
    QPushButton* cancel = panel->addButton(QStringLiteral("Batal"), std::nullopt);
    panel->setDefaultButton(keep);
    QPointer<ModalOverlay> overlay = ModalOverlay::open(context, panel, alertOptions());
    // The answer is passed to finish as an int and cast back at the end. keepDraft is 1 by the
    // order of the enum, so it comes back from toInt as 1 and is cast to keepDraft again.
    const auto answerWith = [overlay](UnsavedInputAnswer answer) {
        return [overlay, answer] { overlay->finish(static_cast<int>(answer)); };
    };
    QObject::connect(keep, &QPushButton::clicked, overlay,
                     answerWith(UnsavedInputAnswer::keepDraft));
    QObject::connect(discard, &QPushButton::clicked, overlay,
                     answerWith(UnsavedInputAnswer::discard));
    QObject::connect(cancel, &QPushButton::clicked, overlay, answerWith(UnsavedInputAnswer::stay));
    keep->setFocus();
    const QVariant answer = co_await overlay->result();
    // An invalid result means the alert closed without a button, and it maps to stay, so the input
    // is not lost.
    co_return answer.isValid() ? static_cast<UnsavedInputAnswer>(answer.toInt())
                               : UnsavedInputAnswer::stay;
}

// Both handlers hold the promise through a shared pointer, so it outlives this function. The
// isFinished check lets it resolve only once. An accepted dialog settles with Accepted on
// finished, and its later destruction finds the future already finished and does nothing. A dialog
// destroyed without finishing settles as Rejected.
QFuture<int> dialogResult(QDialog* dialog) {
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    auto settle = [promise](int result) {
        if (!promise->future().isFinished()) {
            promise->addResult(result);
            promise->finish();
        }
    };
    // With the dialog as its context, this connection goes away with the dialog. The destroyed
    // handler has no context, so it still runs during the destruction.
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    return promise->future();
}

QCoro::Task<QString> chosenFile(QFileDialog* opened) {
    QPointer<QFileDialog> dialog = opened;
    // The result is attached before open(), so a finish that arrives early cannot be missed.
    QFuture<int> result = dialogResult(dialog);
    dialog->open();
    const int answer = co_await result;
    QString path;
    // The QPointer is null if the dialog was destroyed while this was waiting. In that case
    // nothing is read or deleted, and the path stays empty. value(0) also gives an empty path when
    // nothing was selected.
    if (dialog) {
        if (answer == QDialog::Accepted) {
            path = dialog->selectedFiles().value(0);
        }
        dialog->deleteLater();
    }
    co_return path;
}

// "Batal" is added first and the confirm button last, so the confirm button is the Return default
// while focus starts on "Batal". Any close that is not a click on the confirm button yields false.
QCoro::Task<bool> showDestructiveQuestion(QWidget* context, const QString& title,
                                          const QString& message, const QString& confirmLabel) {
    if (!context) {
        co_return false;
    }
    auto* panel = new AlertPanel(56, title, message);
    QPushButton* cancel = panel->addButton(QStringLiteral("Batal"), std::nullopt);
    QPushButton* discard = panel->addButton(confirmLabel, QColor::fromRgba(0xFFD70015u));
    QPointer<ModalOverlay> overlay = ModalOverlay::open(context, panel, alertOptions());
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QObject::connect(discard, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    cancel->setFocus();
    const QVariant answer = co_await overlay->result();
    co_return answer.isValid() && answer.toBool();
}

// This is the same single-button shape as showAbout, but with the caller's title and message.
QCoro::Task<void> showFailureAlert(QWidget* context, const QString& title, const QString& message) {
    auto* panel = new AlertPanel(56, title, message);
    QPushButton* close = panel->addButton(QStringLiteral("Tutup"), QColor::fromRgba(0xFF1B5FEEu));
    QPointer<ModalOverlay> overlay = ModalOverlay::open(context, panel, alertOptions());
    QObject::connect(close, &QPushButton::clicked, overlay, [overlay] { overlay->finish(); });
    close->setFocus();
    co_await overlay->result();
}

// No result is awaited here. The overlay stays until the caller finishes it, because neither an
// outside click nor Esc closes it.
ModalOverlay* showProgressPanel(QWidget* context, const QString& text) {
    ModalOverlay::Options options = alertOptions();
    options.closeOnEscape = false;
    return ModalOverlay::open(context, new ProgressPanel(text), options);
}

// The sheet's close callback is created before the overlay exists, so it reaches the overlay
// through a shared holder that is filled after open. The QPointer in that holder is null before
// then and again after the overlay is destroyed, and in both cases a close does nothing.
QCoro::Task<void> showKeyboardShortcuts(QWidget* context, QList<ShortcutHelpRow> rows) {
    auto overlayHolder = std::make_shared<QPointer<ModalOverlay>>();
    auto* panel = new ShortcutSheet(rows, [overlayHolder] {
        if (*overlayHolder) {
            (*overlayHolder)->finish();
        }
    });
    ModalOverlay::Options options;
    options.closeOnOutsideClick = false;
    options.horizontalMargin = 190;
    options.verticalMargin = 100;
    options.transitionMs = 100;
    *overlayHolder = ModalOverlay::open(context, panel, options);
    co_await (*overlayHolder)->result();
}
