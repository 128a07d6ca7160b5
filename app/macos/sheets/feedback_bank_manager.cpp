#include "macos/sheets/feedback_bank_manager.h"

#include "macos/components/components.h"
#include "macos/overlays/dialogs.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/sheet_panel.h"
#include "macos/sheets/feedback_bank_popup.h"
#include "services/detached_task.h"
#include "services/feedback_bank.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <utility>
#include <variant>

namespace {

constexpr QSize managerSize(560, 560);

// The places of the manager's bindings in feedbackBankShortcuts().
enum BankKey { upKey, downKey, editKey, newLineKey, deleteKey };

bool matches(const ViewShortcut& shortcut, const QKeyEvent* event) {
    const QKeySequence pressed(event->keyCombination());
    return std::any_of(shortcut.keys.cbegin(), shortcut.keys.cend(),
                       [&pressed](const QKeySequence& keys) { return keys == pressed; });
}

// The bytes of an export file to import: one byte more than an export may hold is enough to
// refuse it, so a huge file is never read whole. Off the UI thread.
std::optional<QByteArray> readImport(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.read(FeedbackBank::maximumImportBytes + 1);
}

bool writeExport(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

QList<ViewShortcut> feedbackBankShortcuts() {
    const QString move = QStringLiteral("Naikkan / turunkan komentar");
    return {
        {{QKeySequence(Qt::CTRL | Qt::Key_Up)}, QStringLiteral("Naikkan"), move},
            {{QKeySequence(Qt::CTRL | Qt::Key_Down)}, QStringLiteral("Turunkan"), move},
            {{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
             QStringLiteral("Ubah komentar, atau selesai mengubah"),
             {}},
            {{QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter)},
             QStringLiteral("Baris baru saat mengubah komentar"),
             {}},
#ifdef Q_OS_MACOS
            // The key labelled "delete" on a Mac is Backspace.
            {{QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete)},
#else
            {{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)},
#endif
             QStringLiteral("Hapus komentar"),
             {}},
    };
}

FeedbackBankManager::FeedbackBankManager(FeedbackBank& bank, ChooseFile chooseFile, QWidget* parent)
    : QWidget(parent), bank_(&bank),
      chooseFile_(chooseFile ? std::move(chooseFile) : ChooseFile(chooseFeedbackFile)) {
    setAccessibleName(QStringLiteral("Bank komentar"));
    setMaximumWidth(managerSize.width());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        new SheetHeader(QStringLiteral("Bank komentar"), [this] { emit closeRequested(); }));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 14, 20, 14);
    body->setSpacing(10);
    auto* hint = new TextLabel(
        QStringLiteral("Klik dua kali sebuah komentar untuk mengubahnya. Urutan di sini menentukan "
                       "urutan komentar yang sama seringnya dipakai."),
        uiFont(12), textSecondary);
    hint->setWordWrap(true);
    body->addWidget(hint);

    model_ = new FeedbackBankModel(bank, false, this);
    list_ = new QListView;
    list_->setModel(model_);
    list_->setItemDelegate(new FeedbackCommentDelegate(list_));
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setAccessibleName(QStringLiteral("Komentar"));
    list_->setMinimumHeight(260);
    body->addWidget(list_, 1);
    empty_ = new TextLabel(QStringLiteral("Belum ada komentar."), uiFont(13), textSecondary);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(260);
    body->addWidget(empty_, 1);

    auto* rowActions = new QHBoxLayout;
    rowActions->setSpacing(8);
    editButton_ = new QPushButton(QStringLiteral("Ubah"));
    deleteButton_ = new QPushButton(QStringLiteral("Hapus"));
    upButton_ = new QPushButton(QStringLiteral("Naik"));
    const QList<ViewShortcut> keys = feedbackBankShortcuts();
    upButton_->setToolTip(withShortcut(keys.at(upKey).description, keys.at(upKey).keys.first()));
    downButton_ = new QPushButton(QStringLiteral("Turun"));
    downButton_->setToolTip(
        withShortcut(keys.at(downKey).description, keys.at(downKey).keys.first()));
    for (QPushButton* button : {editButton_, deleteButton_, upButton_, downButton_}) {
        button->setFont(uiFont(12));
        button->setAutoDefault(false);
        rowActions->addWidget(button);
    }
    rowActions->addStretch(1);
    body->addLayout(rowActions);
    status_ = new TextLabel(QString(), uiFont(12), textSecondary);
    status_->setWordWrap(true);
    status_->hide();
    body->addWidget(status_);
    layout->addLayout(body, 1);

    importButton_ = new QPushButton(QStringLiteral("Impor…"));
    exportButton_ = new QPushButton(QStringLiteral("Ekspor…"));
    auto* done = new AccentButton(QStringLiteral("Selesai"));
    for (QPushButton* button : {importButton_, exportButton_, static_cast<QPushButton*>(done)}) {
        button->setFont(uiFont(13));
        button->setMinimumHeight(30);
        button->setMinimumWidth(92);
        button->setAutoDefault(false);
    }
    layout->addWidget(new SheetActions({importButton_, exportButton_, done}));

    connect(done, &QPushButton::clicked, this, &FeedbackBankManager::closeRequested);
    connect(editButton_, &QPushButton::clicked, this, [this] {
        if (currentRow() >= 0) {
            list_->edit(list_->currentIndex());
        }
    });
    connect(deleteButton_, &QPushButton::clicked, this,
            [this] { startDetached(deleteCurrent(), this); });
    connect(upButton_, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(downButton_, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    connect(importButton_, &QPushButton::clicked, this,
            [this] { startDetached(importFile(), this); });
    connect(exportButton_, &QPushButton::clicked, this,
            [this] { startDetached(exportFile(), this); });
    // ⌘↑ and ⌘↓ move the selected comment and Return edits it, before the list takes the
    // keys for itself.
    list_->installEventFilter(this);
    for (const QKeySequence& sequence : keys.at(deleteKey).keys) {
        auto* remove = new QShortcut(sequence, list_);
        remove->setContext(Qt::WidgetShortcut);
        connect(remove, &QShortcut::activated, this,
                [this] { startDetached(deleteCurrent(), this); });
    }

    // Every change of the bank lists it anew; the selection stays on its row, and the keyboard
    // in the list when it was there (in a comment's editor, which the new listing closes).
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        keptRow_ = currentRow();
        QWidget* focus = QApplication::focusWidget();
        listHadFocus_ = focus && (focus == list_ || list_->isAncestorOf(focus));
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        const int rows = model_->rowCount();
        if (keptRow_ >= 0 && rows > 0) {
            list_->setCurrentIndex(model_->index(std::min(keptRow_, rows - 1), 0));
        }
        renderButtons();
        if (std::exchange(listHadFocus_, false) && list_->isVisible()) {
            list_->setFocus(Qt::OtherFocusReason);
        }
    });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FeedbackBankManager::renderButtons);
    // An edit that reads like another comment is not kept.
    connect(model_, &FeedbackBankModel::duplicateRefused, this,
            [this] { setStatus(QStringLiteral("Komentar sudah ada di bank")); });
    if (model_->rowCount() > 0) {
        list_->setCurrentIndex(model_->index(0, 0));
    }
    setFocusProxy(list_);
    renderButtons();
}

QSize FeedbackBankManager::sizeHint() const {
    return managerSize;
}

int FeedbackBankManager::currentRow() const {
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FeedbackBankManager::renderButtons() {
    const int row = currentRow();
    const int rows = model_->rowCount();
    const bool empty = rows == 0;
    list_->setVisible(!empty);
    empty_->setVisible(empty);
    editButton_->setEnabled(!busy_ && row >= 0);
    deleteButton_->setEnabled(!busy_ && row >= 0);
    upButton_->setEnabled(!busy_ && row > 0);
    downButton_->setEnabled(!busy_ && row >= 0 && row + 1 < rows);
    importButton_->setEnabled(!busy_);
    exportButton_->setEnabled(!busy_ && !empty);
}

void FeedbackBankManager::setStatus(const QString& text) {
    status_->setText(text);
    if (status_->isHidden() == text.isEmpty()) {
        return;
    }
    status_->setVisible(!text.isEmpty());
    // The line takes room below the buttons: the sheet grows by it (or the list gives it up
    // when the window has no more), rather than the buttons sliding over the list.
    if (auto* overlay = qobject_cast<ModalOverlay*>(parentWidget())) {
        layout()->activate();
        overlay->refitPanel();
    }
}

QCoro::Task<void> FeedbackBankManager::deleteCurrent() {
    const int row = currentRow();
    if (busy_ || row < 0 || !bank_) {
        co_return;
    }
    const QPointer<FeedbackBankManager> self(this);
    busy_ = true;
    renderButtons();
    const QString text = model_->data(model_->index(row, 0)).toString();
    const QString title = QStringLiteral("Hapus komentar ini?");
    const QString message =
        QFontMetrics(uiFont(12)).elidedText(text.simplified(), Qt::ElideRight, 600);
    const QString confirm = QStringLiteral("Hapus");
    const bool remove = co_await showDestructiveQuestion(this, title, message, confirm);
    if (!self) {
        co_return;
    }
    busy_ = false;
    // The comment is found again by its text: the bank may have changed meanwhile.
    if (remove && bank_) {
        for (qsizetype i = 0; i < bank_->comments().size(); ++i) {
            if (bank_->comments().at(i).text == text) {
                bank_->remove(i);
                break;
            }
        }
        const int rows = model_->rowCount();
        if (rows > 0) {
            list_->setCurrentIndex(model_->index(std::min(row, rows - 1), 0));
        }
    }
    renderButtons();
    list_->setFocus(Qt::OtherFocusReason);
}

void FeedbackBankManager::moveCurrent(int step) {
    const int row = currentRow();
    const int to = row + step;
    if (busy_ || !bank_ || row < 0 || to < 0 || to >= model_->rowCount()) {
        return;
    }
    bank_->move(row, to);
    list_->setCurrentIndex(model_->index(to, 0));
}

QCoro::Task<void> FeedbackBankManager::importFile() {
    if (busy_ || !bank_) {
        co_return;
    }
    const QPointer<FeedbackBankManager> self(this);
    busy_ = true;
    renderButtons();
    const QString path = co_await chooseFile_(this, false);
    std::optional<QString> refusal;
    std::optional<QStringList> texts;
    if (self && !path.isEmpty()) {
        QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(readImport, path);
        const std::optional<QByteArray> bytes = co_await reading;
        if (!bytes) {
            refusal = QStringLiteral("Berkas tidak dapat dibaca.");
        } else {
            FeedbackImport read = FeedbackBank::readExport(*bytes);
            if (auto* found = std::get_if<QStringList>(&read)) {
                texts = std::move(*found);
            } else {
                refusal = std::get<QString>(read);
            }
        }
    }
    if (!self) {
        co_return;
    }
    if (refusal) {
        const QString title = QStringLiteral("Impor gagal");
        co_await showFailureAlert(this, title, *refusal);
        if (!self) {
            co_return;
        }
    } else if (texts && bank_) {
        const qsizetype added = bank_->merge(*texts);
        const qsizetype skipped = texts->size() - added;
        setStatus(QStringLiteral("%1 komentar ditambahkan, %2 sudah ada.").arg(added).arg(skipped));
    }
    busy_ = false;
    renderButtons();
}

QCoro::Task<void> FeedbackBankManager::exportFile() {
    if (busy_ || !bank_) {
        co_return;
    }
    const QPointer<FeedbackBankManager> self(this);
    busy_ = true;
    renderButtons();
    const QByteArray bytes = bank_->exportDocument();
    const QString path = co_await chooseFile_(this, true);
    bool written = true;
    if (self && !path.isEmpty()) {
        QFuture<bool> writing = QtConcurrent::run(writeExport, path, bytes);
        written = co_await writing;
    }
    if (!self) {
        co_return;
    }
    if (!written) {
        const QString title = QStringLiteral("Ekspor gagal");
        const QString message = QStringLiteral("Berkas tidak dapat ditulis.");
        co_await showFailureAlert(this, title, message);
        if (!self) {
            co_return;
        }
    } else if (!path.isEmpty()) {
        setStatus(QStringLiteral("Bank komentar diekspor."));
    }
    busy_ = false;
    renderButtons();
}

bool FeedbackBankManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        static const QList<ViewShortcut> keys = feedbackBankShortcuts();
        if (matches(keys.at(upKey), key) || matches(keys.at(downKey), key)) {
            moveCurrent(matches(keys.at(upKey), key) ? -1 : 1);
            return true;
        }
        // The list's own keys: while a comment is edited, its editor has them.
        if (matches(keys.at(editKey), key) && currentRow() >= 0 && !busy_) {
            list_->edit(list_->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FeedbackBankManager::paintEvent(QPaintEvent*) {
    paintSheetPanel(this);
}

QCoro::Task<QString> chooseFeedbackFile(QWidget* context, bool save) {
    QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr,
                                                   save ? QStringLiteral("Ekspor bank komentar")
                                                        : QStringLiteral("Impor bank komentar"));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("JSON (*.json)")});
    dialog->setDefaultSuffix(QStringLiteral("json"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog->setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    if (save) {
        dialog->selectFile(QStringLiteral("bank-komentar.json"));
    }
    const QString path = co_await chosenFile(dialog);
    co_return path;
}

QCoro::Task<void> runFeedbackBankManager(QWidget* context, FeedbackBank& bank,
                                         FeedbackBankManager::ChooseFile chooseFile) {
    if (!context) {
        co_return;
    }
    auto* manager = new FeedbackBankManager(bank, std::move(chooseFile));
    ModalOverlay::Options options;
    options.closeOnOutsideClick = false;
    options.horizontalMargin = 60;
    options.verticalMargin = 38;
    const QPointer<ModalOverlay> overlay = ModalOverlay::open(context, manager, options);
    QObject::connect(manager, &FeedbackBankManager::closeRequested, overlay, [overlay] {
        if (overlay) {
            overlay->finish();
        }
    });
    co_await overlay->result();
}
