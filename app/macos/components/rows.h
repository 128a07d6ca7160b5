#pragma once

#include "macos/components/buttons.h"
#include "macos/components/chips.h"
#include "macos/components/labels.h"
#include "macos/style/icons.h"
#include "macos/style/palette.h"

#include <QWidget>

// Rows of information: icon lines, profile fields and data rows with their divider.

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
