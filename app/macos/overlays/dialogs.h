#pragma once

#include "macos/common/key_names.h"

#include <QFuture>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class ModalOverlay;
class QDialog;
class QFileDialog;

// The about dialog: the logo, "Kestrel", the version, the platform it runs on (see
// platformDescription), what Kestrel is for, and "Tutup". Completes when it closes. An outside
// click does not close it.
QCoro::Task<void> showAbout(QWidget* context);

// The sign-out confirmation: true for "Keluar", false for "Batal", none when it was closed any
// other way (Esc, or the window went away). An outside click does not close it. With drafts
// of grades, the message adds "n draf penilaian akan dihapus."; with grades waiting to be
// sent, "n penilaian belum terkirim akan dihapus.".
QCoro::Task<std::optional<bool>> showConfirmation(QWidget* context, qsizetype drafts = 0,
                                                  qsizetype unsentGrades = 0);

// A question before something is lost: `title` over `message`, with "Batal" and the red
// `confirmLabel`. True for `confirmLabel`; false for "Batal" and for any other way it closed
// (Esc, or the window went away). An outside click does not close it.
QCoro::Task<bool> showDestructiveQuestion(QWidget* context, const QString& title,
                                          const QString& message, const QString& confirmLabel);

// The answers to a question before changed input is left.
enum class UnsavedInputAnswer {
    // "Batal", or the question went away: the input stays on screen.
    stay,
    // "Simpan sebagai draf": the view closes and the input waits as a draft.
    keepDraft,
    // "Buang perubahan": the view closes and the input is gone.
    discard,
};

// Before a grade that was changed and not saved is left: "Penilaian belum disimpan". Where
// the input is kept as a draft (`offerDraft`), "Simpan sebagai draf" (the default, Return),
// "Buang perubahan" and "Batal" stacked, with a message saying what each does; otherwise
// "Perubahan pada logbook ini akan hilang." with "Batal" and "Buang perubahan" (see
// showDestructiveQuestion).
QCoro::Task<UnsavedInputAnswer> showUnsavedReviewAlert(QWidget* context, bool offerDraft);

// Resolves once with the result of a dialog opened without a nested event loop (open(), not
// exec()); a dialog that goes away unanswered (its window closed) counts as rejected.
QFuture<int> dialogResult(QDialog* dialog);

// Opens a prepared file dialog (see dialogResult) and completes with the file chosen, or the
// empty text when it was cancelled or went away; the dialog is deleted afterwards.
QCoro::Task<QString> chosenFile(QFileDialog* dialog);

// An alert for an action that failed ("Ekspor gagal") with the reason as its message and
// "Tutup". Completes when it closes.
QCoro::Task<void> showFailureAlert(QWidget* context, const QString& title, const QString& message);

// The rounded surface with a hairline border that every dialog panel lies on, painted from the
// panel's paint event.
void paintPanelSurface(QWidget* panel, qreal radius);

// A small panel with a spinner and `text` ("Mengekspor…") over the window while a long task
// runs; Esc does not close it. The caller finishes the returned overlay when the task ends.
ModalOverlay* showProgressPanel(QWidget* context, const QString& text);

// The sheet "Shortcut Keyboard": one key cap and description per row of `rows`, a row without
// keys as the heading of the rows below it, scrolling when the window is too low for all.
// Completes when it closes.
QCoro::Task<void> showKeyboardShortcuts(QWidget* context, QList<ShortcutHelpRow> rows);

// The row of the kit's standard dismissal of the topmost modal view: Esc, "Tutup sheet atau
// viewer".
ShortcutHelpRow dismissShortcutRow();
