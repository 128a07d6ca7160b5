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
#include <qcoro/qcorofuture.h>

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
        titleLabel->setFont(uiFont(14, QFont::Bold));
        titleLabel->setAlignment(Qt::AlignHCenter);
        titleLabel->setWordWrap(true);
        layout->addWidget(titleLabel);
        layout->addSpacing(8);

        auto* messageLabel = new QLabel(message, this);
        messageLabel->setObjectName(QStringLiteral("alertMessage"));
        messageLabel->setFont(uiFont(12));
        messageLabel->setAlignment(Qt::AlignHCenter);
        messageLabel->setWordWrap(true);
        messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(messageLabel);
        layout->addSpacing(18);

        buttons_ = new QHBoxLayout();
        buttons_->setSpacing(10);
        layout->addLayout(buttons_);
    }

    QPushButton* addButton(const QString& text, std::optional<QColor> color) {
        QPushButton* button =
            color ? new AccentButton(text, *color, this) : new QPushButton(text, this);
        button->setMinimumHeight(30);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons_->addWidget(button);
        // As in the platform's alerts, the rightmost button answers Return.
        defaultButton_ = button;
        return button;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->heightForWidth(width); }

protected:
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
};

ModalOverlay::Options alertOptions() {
    ModalOverlay::Options options;
    options.closeOnOutsideClick = false;
    options.transitionMs = 100;
    return options;
}

// A key cap: fixed width 72 on surfaceAlt with a hairline border, corners 5, the keys centred
// in Menlo 11.
class KeyCap : public QLabel {
public:
    KeyCap(const QString& keys, QWidget* parent) : QLabel(keys, parent) {
        QFont font(QStringLiteral("Menlo"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(11);
        setFont(font);
        setAlignment(Qt::AlignCenter);
        setFixedWidth(72);
        setMinimumHeight(22);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(divider(this), 0.5));
        painter.setBrush(surfaceAlt(this));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The shortcut sheet's panel: header, then one row per shortcut, 10 apart.
class ShortcutSheet : public QWidget {
public:
    explicit ShortcutSheet(std::function<void()> onClose) {
        setMaximumWidth(430);
        setAccessibleName(QStringLiteral("Shortcut Keyboard"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 18);
        layout->setSpacing(0);
        layout->addWidget(
            new SheetHeader(QStringLiteral("Shortcut Keyboard"), std::move(onClose), this));
        auto* rows = new QVBoxLayout();
        rows->setContentsMargins(20, 16, 20, 0);
        rows->setSpacing(10);
        for (const auto& [keys, description] : keyboardShortcutRows()) {
            auto* row = new QHBoxLayout();
            row->setSpacing(12);
            row->addWidget(new KeyCap(keys, this));
            auto* text = new QLabel(description, this);
            text->setFont(uiFont(13));
            row->addWidget(text, 1);
            rows->addLayout(row);
        }
        layout->addLayout(rows);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintPanelSurface(this, 11); }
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

QList<std::pair<QString, QString>> keyboardShortcutRows() {
    return {
        {QStringLiteral("⌘R"), QStringLiteral("Muat ulang data")},
        {QStringLiteral("⌘F"), QStringLiteral("Fokus pencarian")},
        {QStringLiteral("⌘1…⌘5"), QStringLiteral("Pindah halaman")},
        {QStringLiteral("⌘⌃S"), QStringLiteral("Tampilkan/sembunyikan sidebar")},
        {QStringLiteral("⌘/"), QStringLiteral("Tampilkan shortcut")},
        {QStringLiteral("Esc"), QStringLiteral("Tutup sheet atau viewer")},
    };
}

QCoro::Task<void> showAbout(QWidget* context) {
    auto* panel = new AlertPanel(64, QStringLiteral("Kestrel"),
                                 QStringLiteral("Versi 1.0.6 (build 11)\n"
                                                "macOS universal — Intel & Apple silicon\n\n"
                                                "Monitoring aktivitas peserta magang dan penilaian "
                                                "logbook pekerjaan."));
    QPushButton* close = panel->addButton(QStringLiteral("Tutup"), QColor::fromRgba(0xFF1B5FEEu));
    QPointer<ModalOverlay> overlay = ModalOverlay::open(context, panel, alertOptions());
    QObject::connect(close, &QPushButton::clicked, overlay, [overlay] { overlay->finish(); });
    close->setDefault(true);
    close->setFocus();
    co_await overlay->result();
}

QCoro::Task<std::optional<bool>> showConfirmation(QWidget* context, qsizetype drafts,
                                                  qsizetype unsentGrades) {
    if (!context) {
        co_return std::optional<bool>();
    }
    QString message = QStringLiteral("Anda perlu login kembali untuk mengakses data desktop.");
    if (drafts > 0) {
        message += QStringLiteral("\n\n%1 draf penilaian akan dihapus.").arg(drafts);
    }
    if (unsentGrades > 0) {
        message += (drafts > 0 ? QStringLiteral("\n") : QStringLiteral("\n\n")) +
                   QStringLiteral("%1 penilaian belum terkirim akan dihapus.").arg(unsentGrades);
    }
    auto* panel = new AlertPanel(56, QStringLiteral("Keluar dari Kestrel?"), message);
    QPushButton* cancel = panel->addButton(QStringLiteral("Batal"), std::nullopt);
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

QCoro::Task<bool> showUnsavedReviewAlert(QWidget* context) {
    const QString title = QStringLiteral("Penilaian belum disimpan");
    const QString message = QStringLiteral("Perubahan pada logbook ini akan hilang.");
    const QString confirm = QStringLiteral("Buang perubahan");
    const bool discard = co_await showDestructiveQuestion(context, title, message, confirm);
    co_return discard;
}

QFuture<int> dialogResult(QDialog* dialog) {
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    auto settle = [promise](int result) {
        if (!promise->future().isFinished()) {
            promise->addResult(result);
            promise->finish();
        }
    };
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    return promise->future();
}

QCoro::Task<QString> chosenFile(QFileDialog* opened) {
    QPointer<QFileDialog> dialog = opened;
    QFuture<int> result = dialogResult(dialog);
    dialog->open();
    const int answer = co_await result;
    QString path;
    if (dialog) {
        if (answer == QDialog::Accepted) {
            path = dialog->selectedFiles().value(0);
        }
        dialog->deleteLater();
    }
    co_return path;
}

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

QCoro::Task<void> showFailureAlert(QWidget* context, const QString& title, const QString& message) {
    auto* panel = new AlertPanel(56, title, message);
    QPushButton* close = panel->addButton(QStringLiteral("Tutup"), QColor::fromRgba(0xFF1B5FEEu));
    QPointer<ModalOverlay> overlay = ModalOverlay::open(context, panel, alertOptions());
    QObject::connect(close, &QPushButton::clicked, overlay, [overlay] { overlay->finish(); });
    close->setFocus();
    co_await overlay->result();
}

ModalOverlay* showProgressPanel(QWidget* context, const QString& text) {
    ModalOverlay::Options options = alertOptions();
    options.closeOnEscape = false;
    return ModalOverlay::open(context, new ProgressPanel(text), options);
}

QCoro::Task<void> showKeyboardShortcuts(QWidget* context) {
    auto overlayHolder = std::make_shared<QPointer<ModalOverlay>>();
    auto* panel = new ShortcutSheet([overlayHolder] {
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
