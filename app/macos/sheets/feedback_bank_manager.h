#pragma once

#include "macos/common/key_names.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

class FeedbackBank;
class FeedbackBankModel;
class QLabel;
class QListView;
class QPushButton;

// The sheet "Bank komentar": every comment of the bank, in the bank's order, to edit in place
// (double click, Return or "Ubah"), delete after the question "Hapus komentar ini?", move up
// and down (also ⌘↑ and ⌘↓), and to share: "Impor…" merges an export file into the bank
// (skipping what is there already; a file that is refused changes nothing and an alert says
// why), "Ekspor…" writes the bank as one. "Selesai", the close button and Esc close it.
class FeedbackBankManager : public QWidget {
    Q_OBJECT

public:
    // Asks for the file to read (`save` false) or to write (`save` true); the empty text when
    // the user cancelled. Tests hand in their own.
    using ChooseFile = std::function<QCoro::Task<QString>(QWidget* context, bool save)>;

    FeedbackBankManager(FeedbackBank& bank, ChooseFile chooseFile, QWidget* parent = nullptr);

    QListView* listView() const { return list_; }
    FeedbackBankModel* model() const { return model_; }
    QPushButton* editButton() const { return editButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* upButton() const { return upButton_; }
    QPushButton* downButton() const { return downButton_; }
    QPushButton* importButton() const { return importButton_; }
    QPushButton* exportButton() const { return exportButton_; }
    // What the last import or export did ("2 komentar ditambahkan, 1 sudah ada.").
    QLabel* statusText() const { return status_; }

    // The row selected now, or -1.
    int currentRow() const;
    // "Hapus": asks "Hapus komentar ini?" and deletes the selected comment on "Hapus".
    QCoro::Task<void> deleteCurrent();
    // "Naik" (-1) and "Turun" (+1).
    void moveCurrent(int step);
    QCoro::Task<void> importFile();
    QCoro::Task<void> exportFile();

    QSize sizeHint() const override;

signals:
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void renderButtons();
    void setStatus(const QString& text);

    QPointer<FeedbackBank> bank_;
    ChooseFile chooseFile_;
    QListView* list_;
    FeedbackBankModel* model_;
    QLabel* empty_;
    QLabel* status_;
    QPushButton* editButton_;
    QPushButton* deleteButton_;
    QPushButton* upButton_;
    QPushButton* downButton_;
    QPushButton* importButton_;
    QPushButton* exportButton_;
    bool busy_ = false;
    int keptRow_ = -1;
    bool listHadFocus_ = false;
};

// The keys of the manager, as it binds them: ⌘↑ and ⌘↓ move the selected comment, Return edits
// it (and ends the editing; Shift+Return starts a new line), Delete deletes it.
QList<ViewShortcut> feedbackBankShortcuts();

// The platform's file dialog, without a nested event loop: a JSON file to open, or a name to
// save under ("bank-komentar.json" in the documents folder).
QCoro::Task<QString> chooseFeedbackFile(QWidget* context, bool save);

// Opens the manager over the window of `context` and completes once it has closed.
QCoro::Task<void> runFeedbackBankManager(QWidget* context, FeedbackBank& bank,
                                         FeedbackBankManager::ChooseFile chooseFile = {});
