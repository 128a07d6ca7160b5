#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class InlineNotice;
class QPushButton;

// The strip under the toolbar while the server cannot be reached: "Tidak ada koneksi ke
// server." with the time of the data on screen ("Data terakhir: 17 Des 10:30") and "Coba
// lagi". The pages below keep what they show.
class ShellOfflineBar : public QWidget {
    Q_OBJECT

public:
    explicit ShellOfflineBar(std::function<void()> onRetry, QWidget* parent = nullptr);

    // The time of the data on screen, or none when there is none.
    void setDataTime(const std::optional<QDateTime>& loadedAt);
    QString message() const;
    QPushButton* retryButton() const;

    // The bar's text for data of `loadedAt`.
    static QString messageFor(const std::optional<QDateTime>& loadedAt);

private:
    InlineNotice* notice_;
};
