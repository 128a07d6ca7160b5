#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class FeedbackBank;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;

// The comments of a feedback bank, one row per comment, its text as display and accessible
// text: those a search finds, the most used first (`ranked`), or all of them in the bank's
// own order, editable in place.
class FeedbackBankModel : public QAbstractListModel {
    Q_OBJECT

public:
    FeedbackBankModel(FeedbackBank& bank, bool ranked, QObject* parent = nullptr);

    void setQuery(const QString& query);
    const QString& query() const { return query_; }
    // The bank's position of the comment in `row`.
    qsizetype bankIndex(int row) const { return rows_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edited text; refused (false) when it is empty or another comment reads so (then
    // `duplicateRefused` tells it).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // An edit was refused because another comment of the bank reads the same.
    void duplicateRefused();

private:
    void rank();

    FeedbackBank& bank_;
    bool ranked_;
    QString query_;
    QList<qsizetype> rows_;
};

// A comment of the bank on up to two lines, cut with an ellipsis.
class FeedbackCommentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int maximumLines = 2;
    // The editor grows with its text up to this many lines, then scrolls.
    static constexpr int maximumEditorLines = 10;

    // The row being edited is as high as its editor's text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Edited in a multi-line field, so that a comment keeps its lines: Return ends the
    // editing and keeps the text, Shift+Return starts a new line, Esc leaves the comment as
    // it was.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // The editor open now and its row.
    mutable QPointer<QPlainTextEdit> editor_;
    mutable QPersistentModelIndex editing_;
};

// What the popup "Bank komentar" closed with.
struct FeedbackBankChoice {
    // The comment chosen with Return or a click, by its position in the bank.
    std::optional<qsizetype> comment;
    // "Kelola bank komentar…" was pressed.
    bool manage = false;
};

// The popup of the feedback bank beside the feedback field: the search field "Cari komentar",
// the comments found, "Belum ada komentar." when the bank is empty, and the buttons "Simpan
// ke bank komentar" and "Kelola bank komentar…". The arrow keys move through the comments
// while the search field has the keyboard; Return or a click chooses one.
class FeedbackBankPopup : public QWidget {
    Q_OBJECT

public:
    // Room around the panel for its shadow, inside the widget.
    static constexpr int shadowMargin = 10;

    // `saveToBank` runs for "Simpan ke bank komentar".
    FeedbackBankPopup(FeedbackBank& bank, std::function<void()> saveToBank,
                      QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QListView* listView() const { return list_; }
    FeedbackBankModel* model() const { return model_; }
    // "Belum ada komentar." with its hint, shown while the bank is empty.
    QWidget* emptyNote() const { return empty_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* manageButton() const { return manageButton_; }

    QSize sizeHint() const override;

signals:
    void chosen(qsizetype bankIndex);
    void manageRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void chooseCurrent();

    QPointer<FeedbackBank> bank_;
    QLineEdit* search_;
    QListView* list_;
    FeedbackBankModel* model_;
    QWidget* empty_;
    QLabel* noMatch_;
    QPushButton* saveButton_;
    QPushButton* manageButton_;
};

// Opens the popup under `anchor` (the feedback field), or above it when there is no room
// below, over the window without dimming it; an outside click and Esc close it. Completes
// with what it closed with.
QCoro::Task<FeedbackBankChoice> showFeedbackBankPopup(QWidget* anchor, FeedbackBank& bank,
                                                      std::function<void()> saveToBank);

// Puts `comment` at the cursor of `edit`, over its selection, separated from the text
// around it the way a writer would: a space after text on the same line (a new line when the
// comment has several lines), and a space before text that follows directly.
void insertComment(QPlainTextEdit* edit, const QString& comment);
