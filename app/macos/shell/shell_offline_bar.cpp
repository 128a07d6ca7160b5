/*
 * A fixed-height strip around one InlineNotice whose text is rebuilt from the data time at each
 * setDataTime, with a "Coba lagi" action that calls the callback given at construction.
 */
#include "macos/shell/shell_offline_bar.h"

#include "macos/common/text_format.h"
#include "macos/components/notices.h"

#include <QPushButton>
#include <QVBoxLayout>

ShellOfflineBar::ShellOfflineBar(std::function<void()> onRetry, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 4);
    // Starts without a time, since nothing is known about loaded data yet.
    notice_ = new InlineNotice(messageFor(std::nullopt), false);
    notice_->addAction(QStringLiteral("Coba lagi"), std::move(onRetry));
    layout->addWidget(notice_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString ShellOfflineBar::messageFor(const std::optional<QDateTime>& loadedAt) {
    QString text = QStringLiteral("Tidak ada koneksi ke server.");
    // An invalid QDateTime is treated like none: no "Data terakhir" clause is appended.
    if (loadedAt && loadedAt->isValid()) {
        text += QStringLiteral(" Data terakhir: ") + dayMonthClock(*loadedAt);
    }
    return text;
}

void ShellOfflineBar::setDataTime(const std::optional<QDateTime>& loadedAt) {
    notice_->setMessage(messageFor(loadedAt));
}

QString ShellOfflineBar::message() const {
    return notice_->message();
}

QPushButton* ShellOfflineBar::retryButton() const {
    return notice_->action();
}
