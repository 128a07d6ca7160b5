/*
 * RecapProgressPanel shows how many interns are done as a label and a bar out of a fixed total,
 * with a "Batal" button. Pressing the button disables it, shows "Membatalkan…" and emits
 * cancelRequested. After that, setDone changes nothing, so a count that arrives late cannot
 * overwrite the cancelling text.
 */
#include "macos/shell/recap_progress.h"

#include "macos/overlays/dialogs.h"
#include "macos/style/palette.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

QString recapProgressText(int done, int total) {
    return QStringLiteral("Membuat rekap… %1 dari %2").arg(done).arg(total);
}

RecapProgressPanel::RecapProgressPanel(int total, QWidget* parent)
    : QWidget(parent), total_(std::max(total, 0)) {
    setMinimumWidth(320);
    setMaximumWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(10);
    label_ = new QLabel(this);
    label_->setFont(uiFont(13));
    layout->addWidget(label_);
    bar_ = new QProgressBar(this);
    // Even with a total of 0 the range stays 0 to 1, since a 0 to 0 range makes QProgressBar show
    // a busy indicator.
    bar_->setRange(0, std::max(total_, 1));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(8);
    layout->addWidget(bar_);
    cancel_ = new QPushButton(QStringLiteral("Batal"), this);
    cancel_->setMinimumHeight(28);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        showCancelling();
        emit cancelRequested();
    });
    // done_ starts at -1, so this first call passes the "unchanged" check and sets the text to "…
    // 0 dari N".
    setDone(0);
}

void RecapProgressPanel::setDone(int done) {
    // Out-of-range counts are clamped: with a total of 500, setDone(620) shows "500 dari 500". A
    // disabled button means cancelling has begun, so the count is ignored.
    done = std::clamp(done, 0, total_);
    if (done == done_ || !cancel_->isEnabled()) {
        return;
    }
    done_ = done;
    bar_->setValue(done);
    showText(recapProgressText(done, total_));
}

QString RecapProgressPanel::text() const {
    return label_->text();
}

void RecapProgressPanel::showCancelling() {
    cancel_->setEnabled(false);
    showText(QStringLiteral("Membatalkan…"));
}

void RecapProgressPanel::showText(const QString& text) {
    label_->setText(text);
    // The overlay is announced by the panel's name; the bar reads the same text.
    setAccessibleName(text);
    bar_->setAccessibleName(text);
}

void RecapProgressPanel::paintEvent(QPaintEvent*) {
    paintPanelSurface(this, 12);
}
