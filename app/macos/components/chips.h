#pragma once

#include "macos/components/buttons.h"
#include "macos/components/labels.h"
#include "macos/style/icons.h"
#include "macos/style/palette.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

// Chips, badges, the progress line and the value tile.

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
