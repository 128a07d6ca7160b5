#pragma once

#include <QFuture>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class ModalOverlay;
class QDialog;
class QFileDialog;

// The about dialog: the logo, "Kestrel", the version lines and "Tutup". Completes when it
// closes. An outside click does not close it.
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

// Before a grade that was changed and not saved is lost: "Penilaian belum disimpan" with
// "Batal" and "Buang perubahan" (see showDestructiveQuestion).
QCoro::Task<bool> showUnsavedReviewAlert(QWidget* context);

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

// The sheet "Shortcut Keyboard" with its six rows of key caps. Completes when it closes.
QCoro::Task<void> showKeyboardShortcuts(QWidget* context);

// The texts of the shortcut sheet, in order: key cap, then what it does.
QList<std::pair<QString, QString>> keyboardShortcutRows();
