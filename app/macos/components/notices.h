#pragma once

#include "macos/components/buttons.h"
#include "macos/components/labels.h"
#include "macos/style/icons.h"
#include "macos/style/palette.h"

#include <QWidget>

#include <functional>

// What stands in place of content: an inline notice, an empty list, a failed load.

// A full-width notice in the error tone (a circle with an exclamation mark) or the warning
// tone (a triangle), the message wrapping (12, line height 1.35); background the tone at
// 0.1, border the tone at 0.25, corners 7.
class InlineNotice : public QWidget {
    Q_OBJECT

public:
    InlineNotice(const QString& message, bool isError, QWidget* parent = nullptr);

    QString message() const;
    void setMessage(const QString& message);
    bool isError() const { return isError_; }
    Tone tone() const { return isError_ ? Tone::error : Tone::warning; }

    // A small button at the notice's right edge that runs `run` ("Buang draf"); one per
    // notice.
    QPushButton* addAction(const QString& label, std::function<void()> run);
    QPushButton* action() const { return action_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isError_;
    IconView* icon_;
    ElidedLabel* message_;
    QPushButton* action_ = nullptr;
    std::function<void()> run_;
};

// A centred note for an empty list: the icon (30, textSecondary), the title (titleStyle 15)
// and the message (12, textSecondary), no message line when the message is empty; outer
// margin 20 when compact, 48 otherwise.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    EmptyState(Icon icon, const QString& title, const QString& message, bool compact = false,
               QWidget* parent = nullptr);

    bool isCompact() const { return compact_; }
    Icon icon() const;
    QString title() const;
    QString message() const;
    // Another note in the same place (a list that is empty for another reason).
    void setContent(Icon icon, const QString& title, const QString& message);

private:
    bool compact_;
    IconView* icon_;
    TitleLabel* title_;
    TextLabel* message_;
};

// A failed load in place of a page: the message as an error notice and "Coba lagi" in the
// accent, centred, at most 520 wide, with an outer margin of 32.
class ErrorState : public QWidget {
    Q_OBJECT

public:
    ErrorState(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr);

    InlineNotice* notice() const { return notice_; }
    AccentButton* retryButton() const { return retry_; }

private:
    InlineNotice* notice_;
    AccentButton* retry_;
};
