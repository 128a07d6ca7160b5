#pragma once

#include "models/json_value.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class EmptyState;
class SolidCard;

// One figure of the system summary as its card shows it: the member's name made readable and
// the value's text form.
struct SummaryFigure {
    QString label;
    QString value;

    friend bool operator==(const SummaryFigure&, const SummaryFigure&) = default;
};

// The members of a summary object that the page shows, in the order of the reply: numbers and
// texts only (arrays such as "attendance_trend", objects, booleans and null are left out).
// Anything other than an object gives no figures.
QList<SummaryFigure> summaryFigures(const Json& summary);

// The administrator's "Ringkasan Sistem": one card per number or text of the summary, left
// to right and wrapping, 14 apart; one card per row below a width of 700, two from 700 on.
// Without figures it shows "Ringkasan belum tersedia".
class SummaryPage : public QWidget {
    Q_OBJECT
public:
    explicit SummaryPage(const Json& summary, QWidget* parent = nullptr);
    // The next load's summary, shown in place.
    void setSummary(const Json& summary);

    const QList<SummaryFigure>& figures() const { return figures_; }
    // The cards in order; empty while the empty state shows.
    const QList<SolidCard*>& cards() const { return cards_; }
    EmptyState* emptyState() const { return empty_; }
    // Cards per row at a width.
    static int columnsFor(int width);
    // Where each card's visible rectangle goes at a width (shadow room not included).
    QList<QRect> cardRectsFor(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeCards();

    QList<SummaryFigure> figures_;
    QList<SolidCard*> cards_;
    EmptyState* empty_ = nullptr;
};
