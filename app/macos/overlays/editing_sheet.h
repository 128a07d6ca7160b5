#pragma once

#include "macos/overlays/dialogs.h"

#include <QMargins>
#include <QObject>
#include <QSize>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

class AccentButton;
class InlineNotice;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SheetHeader;

// What every editing sheet keeps besides its inputs: whether a save is in flight and the
// message under the form. A sheet's own state class adds the inputs, the check that runs
// before anything is sent and the call of its opener's save action. Emits `changed` after
// every change of its fields, and the sheet shows them again.
class EditingSheetState : public QObject {
    Q_OBJECT

public:
    bool saving() const { return saving_; }
    const std::optional<QString>& error() const { return error_; }

    // The primary button's action: checks the inputs (a fixed message, nothing sent), then
    // sends them through the opener's save action. Once the action succeeded the sheet is
    // asked to close; a failure stays on the sheet as `error` until the next press. Does
    // nothing while a save is in flight.
    QCoro::Task<void> save();

signals:
    void changed();
    // The save action succeeded while the state still existed: the sheet closes with true.
    void saved();

protected:
    // `failurePrefix` starts the message of a failure that is not a failed request, for
    // example "Penilaian gagal: ".
    explicit EditingSheetState(QString failurePrefix, QObject* parent = nullptr);

    // What save() does up to the answer of the opener's action: true once the action
    // succeeded while the state still exists, with `saving` still set, so that nothing can be
    // pressed before the caller has decided what follows (and then calls endSaving()). False
    // when the inputs were refused, the action failed (its message set, `saving` cleared) or
    // the state went away meanwhile.
    QCoro::Task<bool> submit();
    // Clears `saving` after a successful submit().
    void endSaving();
    // Removes the message under the form (other inputs are shown now); the caller announces
    // the change.
    void clearError();
    // Puts `message` under the form (a failure after the save, such as keeping the input for
    // later); the caller announces the change.
    void setError(QString message) { error_ = std::move(message); }

    // The fixed message when the inputs cannot be sent as they are, or nothing.
    virtual std::optional<QString> validationMessage() const = 0;
    // Hands the inputs, as they are now, to the opener's save action. The action's task may
    // outlive the state (its window closed meanwhile).
    virtual QCoro::Task<void> send() = 0;
    // The message under the form after the save action failed: requestErrorMessage's text
    // for a failed request, the failure prefix and the failure's description otherwise.
    virtual QString failureText(std::exception_ptr failure) const;

private:
    QString failurePrefix_;
    bool saving_ = false;
    std::optional<QString> error_;
};

// The size of an editing sheet and the room it keeps around itself.
struct EditingSheetFrame {
    // At most this wide and this high; the form scrolls beyond that.
    QSize maximumSize;
    // Least distance to the window's sides and to its top and bottom.
    int sideMargin = 0;
    int topMargin = 0;
    // Around the form inside the scrolling body.
    QMargins formMargins;
};

// The view every editing sheet is built on: a header with the title and a close button, a
// scrolling form with the message of a failed save under it, and "Batal" beside the primary
// button. While the state saves, neither closes the sheet, both buttons are disabled and the
// primary one reads "Menyimpan...". The sheet asks its opener to close it with
// `finishRequested`: true after a save, a null value when cancelled.
class EditingSheet : public QWidget {
    Q_OBJECT

public:
    ~EditingSheet() override;

    const EditingSheetFrame& sheetFrame() const { return frame_; }
    SheetHeader* header() const { return header_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    AccentButton* saveButton() const { return saveButton_; }
    // The message under the form; not shown while there is none.
    InlineNotice* errorNotice() const { return errorNotice_; }
    EditingSheetState* editingState() const { return state_; }

    // Closes the sheet with no result ("Batal", the close button and Esc); does nothing
    // while saving. When input would be left the sheet asks first, and stays when told to.
    void cancel();
    // True while the sheet asks what becomes of changed input.
    bool isAsking() const { return asking_; }

    QSize sizeHint() const override;

signals:
    void finishRequested(const QVariant& result);

protected:
    // Takes ownership of `state`. `saveLabel` is the primary button's text while not saving.
    EditingSheet(const QString& title, const QString& saveLabel, EditingSheetState* state,
                 const EditingSheetFrame& frame, QWidget* parent);

    // The sheet's own inputs go here, above the message.
    QVBoxLayout* form() const { return form_; }
    // Shows the state again; a sheet calls it once its inputs are built.
    void render();
    // Shows the sheet's own fields of the state again.
    virtual void renderInputs() {}

    // Whether closing now would leave input the user changed; asked before the sheet closes
    // without saving.
    virtual bool hasUnsavedInput() const { return false; }
    // Asks what becomes of changed input: stay, keep it as a draft, or lose it. The default
    // never asks and loses it.
    virtual QCoro::Task<UnsavedInputAnswer> confirmLeave();
    // The user chose to lose the changed input; the sheet forgets whatever it kept of it.
    virtual void inputDiscarded() {}
    // Asks through confirmLeave() (one question at a time) and gives the keyboard back to
    // where it was in the sheet; `stay` when the sheet went away meanwhile.
    QCoro::Task<UnsavedInputAnswer> askBeforeLeaving();

    void setTitle(const QString& title);
    // Puts `action` into the bottom row, just before the primary button.
    void addAction(QPushButton* action);
    // Sizes the sheet again after its form changed, and scrolls the form to its top.
    void refit(bool toTop);
    // Tab goes through the sheet's controls as they stand on screen, top to bottom and left
    // to right within a row: the header's, the form's, then the buttons'. A sheet calls it
    // again when it puts new controls into its form.
    void orderTabStops();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Esc on the sheet's overlay is the same as "Batal".
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToContent();
    // The buttons side by side, or stacked (the primary one on top) when the sheet is too
    // narrow for them in one row.
    void arrangeActions();
    QCoro::Task<void> cancelWhenConfirmed();

    EditingSheetState* state_;
    EditingSheetFrame frame_;
    QString saveLabel_;
    SheetHeader* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* form_ = nullptr;
    QWidget* errorBox_ = nullptr;
    InlineNotice* errorNotice_ = nullptr;
    QWidget* actions_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    AccentButton* saveButton_ = nullptr;
    bool formMeasured_ = false;
    bool asking_ = false;
};

// Opens `sheet` in a modal overlay over the window of `context`: an outside click does not
// close it, and while it saves nothing does. Completes with the sheet's result once it has
// closed (true after a save, a null value otherwise) and gives the keyboard back to where it
// was before.
QCoro::Task<QVariant> runEditingSheet(QWidget* context, EditingSheet* sheet);
