#pragma once

// The shared building blocks of every screen. This header also brings in the palette, the
// icons, the labels, the cards, the buttons, the avatar and the logo.

#include "macos/components/avatar.h"
#include "macos/components/buttons.h"
#include "macos/components/cards.h"
#include "macos/components/labels.h"
#include "macos/components/logo.h"
#include "macos/style/icons.h"
#include "macos/style/palette.h"
#include "models/app_user.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QList>
#include <QProgressBar>
#include <QWidget>

#include <functional>
#include <optional>

// Short text on a tinted, rounded background; the base of the chips and the badge. It is a
// label to assistive technology, with its text.
class Chip : public QLabel {
    Q_OBJECT

public:
    Chip(const QString& text, const QFont& font, ColorRole foreground, ColorRole background,
         qreal radius, QMargins padding, QWidget* parent = nullptr);

    QColor foregroundColor() const { return foreground_(this); }
    QColor backgroundColor() const { return background_(this); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRole foreground_;
    ColorRole background_;
    qreal radius_;
    QMargins padding_;
};

// A role name in the accent: 12 semi-bold, accent text on the accent 0xFF1B5FEE at 0.08
// (light) or 0.18 (dark), corners 6.
class RoleChip : public Chip {
    Q_OBJECT

public:
    explicit RoleChip(const QString& label, QWidget* parent = nullptr);
};

// A logbook status: the text unchanged, 10 semi-bold, in the tone of `statusTone` (graded
// when it reads "dinilai" in any case, pending otherwise), on the tone at 0.12, corners 4.
class StatusBadge : public Chip {
    Q_OBJECT

public:
    explicit StatusBadge(const QString& status, QWidget* parent = nullptr);

    Tone tone() const { return tone_; }

private:
    Tone tone_;
};

// A value (10) on surfaceAlt, corners 4.
class ValueChip : public Chip {
    Q_OBJECT

public:
    explicit ValueChip(const QString& text, QWidget* parent = nullptr);
};

// "label time" as one text (10) on surfaceAlt, corners 4.
class TimeChip : public Chip {
    Q_OBJECT

public:
    TimeChip(const QString& label, const QString& time, QWidget* parent = nullptr);
};

// A chip that is a toggle button: one choice of a row of filters. It is reached with Tab,
// toggled with Space (the arrow keys move between the chips of one exclusive group), and its
// whole text is its accessible name. Checked it reads in the accent on the accent's tint;
// unchecked it lies on the surface with a hairline border. 12, corners 7.
class ToggleChip : public TrackedButton<QAbstractButton> {
    Q_OBJECT

public:
    explicit ToggleChip(const QString& text, QWidget* parent = nullptr);

    // A new text, which is also the accessible name.
    void setLabel(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A thin progress bar: a rounded track in the divider colour filled from the left in the
// graded tone. It is a progress bar to assistive technology, with its value.
class ProgressLine : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressLine(QWidget* parent = nullptr);

    // `done` of `total`; an empty total shows an empty track.
    void setProgress(qsizetype done, qsizetype total);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A tile on surfaceAlt, corners 6: the label (10, textSecondary), a gap of 2 and the value
// (12 semi-bold).
class MiniValue : public QWidget {
    Q_OBJECT

public:
    MiniValue(const QString& label, const QString& value, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* label_;
    TextLabel* value_;
};

// The top bar of a sheet: 50 high on surfaceAlt with a hairline below and rounded top
// corners (11); the title in titleStyle 15 on one line (cut with an ellipsis when it does not
// fit) and a close cross ("Tutup") at the right.
class SheetHeader : public QWidget {
    Q_OBJECT

public:
    SheetHeader(const QString& title, std::function<void()> onClose, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    // Puts `widget` between the title and the close button, after those added before.
    void addAccessory(QWidget* widget);
    IconButton* closeButton() const { return closeButton_; }

    // Always 50 high, however the title is cut.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ElidedLabel* title_;
    IconButton* closeButton_;
};

// The bottom row of a sheet: a hairline above, the actions right-aligned in the given order,
// 8 apart.
class SheetActions : public QWidget {
    Q_OBJECT

public:
    explicit SheetActions(const QList<QWidget*>& actions, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The signed-in user at the foot of the sidebar: avatar (radius 17), name (12 semi-bold, at
// most 2 lines) above the e-mail (10, textSecondary, 1 line), and the sign-out button
// ("Keluar") at the right.
class SidebarProfile : public QWidget {
    Q_OBJECT

public:
    SidebarProfile(const AppUser& user, std::function<void()> onLogout, QWidget* parent = nullptr);

    void setUser(const AppUser& user);
    NetworkAvatar* avatar() const { return avatar_; }
    ElidedLabel* nameLabel() const { return name_; }
    IconButton* signOutButton() const { return signOut_; }

private:
    NetworkAvatar* avatar_;
    ElidedLabel* name_;
    ElidedLabel* email_;
    IconButton* signOut_;
};

// A page's title in titleStyle 26 and, when the data has a time, "Diperbarui HH:mm" (11,
// textSecondary) at the right, level with the bottom of the title.
class PageHeading : public QWidget {
    Q_OBJECT

public:
    PageHeading(const QString& title, std::optional<QDateTime> updatedAt = std::nullopt,
                QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    void setUpdatedAt(std::optional<QDateTime> updatedAt);
    // The stamp as shown; empty when there is none.
    QString stampText() const;

private:
    TitleLabel* title_;
    TextLabel* stamp_;
};

// A form field under its label (12 semi-bold) with a gap of 6. The label names the field
// for assistive technology when the field has no name of its own.
class FieldLabel : public QWidget {
    Q_OBJECT

public:
    FieldLabel(const QString& label, QWidget* field, QWidget* parent = nullptr);

    QWidget* field() const { return field_; }
    QString label() const;

private:
    TextLabel* label_;
    QWidget* field_;
};

// A heading inside a form: 13 semi-bold.
class FieldHeading : public TextLabel {
    Q_OBJECT

public:
    explicit FieldHeading(const QString& text, QWidget* parent = nullptr);
};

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isError_;
    IconView* icon_;
    ElidedLabel* message_;
};

// An icon (14, textSecondary), a gap of 7 and the text (12, at most 2 lines), "-" for an
// empty text; 7 of space below.
class InfoLine : public QWidget {
    Q_OBJECT

public:
    InfoLine(Icon icon, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

private:
    ElidedLabel* text_;
};

// A label (12, textSecondary) in a column 155 wide and the value (13) as selectable text
// with the standard copy menu; 11 of space below.
class ProfileField : public QWidget {
    Q_OBJECT

public:
    ProfileField(const QString& label, const QString& value, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    TextLabel* valueLabel() const { return value_; }

private:
    TextLabel* label_;
    TextLabel* value_;
};

// The child with a hairline along its bottom edge.
class RowDivider : public QWidget {
    Q_OBJECT

public:
    explicit RowDivider(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* child_;
};

// An information row without action: a RowDivider around the icon (18, textSecondary), 11
// to its right the title (13 semi-bold) above the subtitle (11, textSecondary), and at the
// right the badge when there is one; 9 of space above and below. The dashboard's latest
// logbooks and a mentor's certifications are such rows.
class DataRow : public RowDivider {
    Q_OBJECT

public:
    // Takes ownership of `badge`.
    DataRow(Icon icon, const QString& title, const QString& subtitle, StatusBadge* badge = nullptr,
            QWidget* parent = nullptr);

    Icon icon() const;
    QString title() const;
    QString subtitle() const;
    // The badge, or nullptr when the row has none.
    StatusBadge* badge() const { return badge_; }

private:
    IconView* icon_;
    ElidedLabel* title_;
    ElidedLabel* subtitle_;
    StatusBadge* badge_;
};

// A centred note for an empty list: the icon (30, textSecondary), the title (titleStyle 15)
// and the message (12, textSecondary); outer margin 20 when compact, 48 otherwise.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    EmptyState(Icon icon, const QString& title, const QString& message, bool compact = false,
               QWidget* parent = nullptr);

    bool isCompact() const { return compact_; }
    QString title() const;
    QString message() const;

private:
    bool compact_;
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
