#pragma once

#include "macos/overlays/editing_sheet.h"
#include "services/http_client.h"
#include "services/session_service.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class QLineEdit;

// The state of the profile editor: the texts of its six fields (NIP, field of work and
// position exist for every role but are shown and sent only for a mentor). Saving, its
// message and closing are those of every editing sheet.
class EditProfileSheetState : public EditingSheetState {
    Q_OBJECT

public:
    // Completes when the server has accepted the fields and the new user has been handed
    // on; fails with the request's error otherwise.
    using SaveAction = std::function<QCoro::Task<void>(FormFields)>;

    enum class Field { name, email, phone, nip, division, position };

    EditProfileSheetState(AppUser user, SaveAction onSave, QObject* parent = nullptr);

    const AppUser& user() const { return user_; }
    bool showsMentorFields() const;
    // The fields the editor offers for the user's role, in order.
    QList<Field> shownFields() const;

    // A field's text as typed; it starts as the user's value, or empty.
    const QString& text(Field field) const;
    // What the user typed into a field.
    void setText(Field field, const QString& text);

    // The fields as they would be sent now: "name", "email" and "phone", plus "nip",
    // "bidang" and "posisi_jabatan" for a mentor; every value trimmed.
    FormFields fields() const;

protected:
    // A name or e-mail that is empty once trimmed: "Nama dan email wajib diisi.".
    std::optional<QString> validationMessage() const override;
    QCoro::Task<void> send() override;

private:
    // By field, in the order of `Field`.
    std::array<QString, 6> texts_;
    AppUser user_;
    SaveAction onSave_;
};

// The profile editor's sheet: "Edit profil" over the text fields of the role, the message
// under them, and "Batal" and "Simpan".
class EditProfileSheet : public EditingSheet {
    Q_OBJECT

public:
    EditProfileSheet(const AppUser& user, EditProfileSheetState::SaveAction onSave,
                     QWidget* parent = nullptr);

    EditProfileSheetState* state() const {
        return static_cast<EditProfileSheetState*>(editingState());
    }
    // The text field of `field`, or nullptr when the user's role does not show it.
    QLineEdit* input(EditProfileSheetState::Field field) const;

private:
    std::array<QLineEdit*, 6> inputs_{};
};

// What the profile becomes after the server accepted `sent`: with a user map in the reply
// ("data", or "data"."user" when that is an object) its members over the current user's
// JSON form; without one, the current user with the sent values in place. Throws TypeError
// when the merged user cannot be read.
AppUser profileAfterSave(const AppUser& current, const Json& reply, const FormFields& sent);

// The shell's `editProfile`: opens the profile editor over `context` for `user`; "Simpan"
// hands the fields to `onSave` (the shell's action, which sends them and hands the new
// session on). Completes when the editor has closed.
QCoro::Task<void> runProfileEditor(QWidget* context, AppUser user,
                                   EditProfileSheetState::SaveAction onSave);
