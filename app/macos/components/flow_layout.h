#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

// Lays its items out in rows, `horizontalSpacing` apart along a row and `verticalSpacing`
// between rows, starting a new row when the next item does not fit; each row is centred or
// aligned to the leading edge. Every item keeps the size of its size hint. The role chips of
// the sign-in screen, the filter chips above a list, the chart's legend and the value
// chips of a participant card wrap this way.
class FlowLayout : public QLayout {
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, bool centred = false,
               QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Where items of `sizes` go inside `area` (their count is the size of `sizes`), and the
    // height they take. For measuring a flow without widgets, exactly as the layout places it.
    static int arrange(const QList<QSize>& sizes, const QRect& area, int horizontalSpacing,
                       int verticalSpacing, bool centred, QList<QRect>* places = nullptr);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    // Every item on one row.
    QSize sizeHint() const override;
    // One item per row, as narrow as the widest item.
    QSize minimumSize() const override;

private:
    QList<QSize> itemSizes() const;

    int horizontalSpacing_;
    int verticalSpacing_;
    bool centred_;
    QList<QLayoutItem*> items_;
};
