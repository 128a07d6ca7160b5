#pragma once

#include "windows/windows_models.h"

#include <QAbstractListModel>
#include <QWidget>

#include <functional>

class EmptyState;
class LogbookCardView;
class QListView;

// The logbooks of the page as a list model. Each row is one logbook; its display text is the
// title and its accessible text everything the card shows, so a screen reader reads the card.
class LogbookListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The label of the card's button: "Nilai ulang" or "Beri nilai".
        ReviewLabelRole = Qt::UserRole + 1,
        // "N bukti pekerjaan", or empty when the logbook has no evidence files.
        EvidenceCountRole,
        // The status as the badge shows it.
        StatusRole,
    };

    explicit LogbookListModel(QObject* parent = nullptr);

    // Replaces the rows in one reset; the list is shared, not copied.
    void setLogbooks(QList<WindowsLogbook> logbooks);
    const QList<WindowsLogbook>& logbooks() const { return logbooks_; }
    const WindowsLogbook& logbookAt(int row) const { return logbooks_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<WindowsLogbook> logbooks_;
};

// The page "Review Logbook": one card per logbook in the given order (already narrowed by the
// search), each opening the review when clicked. Stays smooth with 10,000 logbooks: the cards
// are painted rows of one list view, not widgets, and their heights are measured with a
// character-width table instead of a text layout per card.
//
// The page scrolls by itself: its host gives it the height left under the page heading and
// does not put it in a scroll area.
class LogbookPage : public QWidget {
    Q_OBJECT
public:
    using Review = std::function<void(const WindowsLogbook&)>;

    LogbookPage(QList<WindowsLogbook> logbooks, Review onReview, QWidget* parent = nullptr);
    // The list after a load or a keystroke in the search field, shown in place. The first
    // logbook in view stays in view when the new list still holds it.
    void setLogbooks(QList<WindowsLogbook> logbooks);

    const QList<WindowsLogbook>& logbooks() const;
    LogbookListModel* model() const { return model_; }
    QListView* listView() const;
    EmptyState* emptyState() const { return empty_; }
    bool isShowingEmptyState() const;

    // Where the card of `row` and its button are, in the list's viewport; empty for a row
    // outside the list.
    QRect cardRect(int row) const;
    QRect reviewButtonRect(int row) const;

    // The label of a card's button: "Nilai ulang" when the status reads "dinilai" in any
    // letter case, otherwise "Beri nilai".
    static QString reviewLabel(const QString& status);
    // "N bukti pekerjaan", or empty for none.
    static QString evidenceCountText(qsizetype count);

private:
    void review(int row);
    void updateEmptyState();

    LogbookListModel* model_;
    LogbookCardView* view_;
    EmptyState* empty_;
    Review onReview_;
};
