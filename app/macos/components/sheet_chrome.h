#pragma once

#include "macos/components/buttons.h"
#include "macos/components/labels.h"
#include "macos/style/icons.h"
#include "macos/style/palette.h"

#include <QList>
#include <QWidget>

#include <functional>

// The header and the action row that frame every sheet.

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
