#pragma once

#include "services/http_client.h"
#include "services/session_service.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

class AccentButton;
class ApiService;
class InlineNotice;
class ModalOverlay;
class PhotoAvatar;
class ProfileField;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SheetHeader;

// The rows of the profile page for a user, as (label, value), in order: name, e-mail, role
// and phone for everyone, then NIP, field and position for a mentor, or the school or campus
// for an accompanying teacher. An absent value reads "-".
QList<std::pair<QString, QString>> profileFieldRows(const AppUser& user);

// The page "Profil": the signed-in user's own account in a card "Profil akun" (the avatar,
// which opens the photo viewer when the user has a photo address, and the fields of the
// role) and the button "Edit profil".
class ProfilePage : public QWidget {
    Q_OBJECT
public:
    ProfilePage(const AppUser& user, std::function<void()> onEdit, QWidget* parent = nullptr);
    // The user of a changed session, shown in place.
    void setUser(const AppUser& user);

    const AppUser& user() const { return user_; }
    PhotoAvatar* avatar() const { return avatar_; }
    QPushButton* editButton() const { return editButton_; }
    const QList<ProfileField*>& fields() const { return fields_; }

private:
    void showFields();

    AppUser user_;
    std::function<void()> onEdit_;
    PhotoAvatar* avatar_ = nullptr;
    QVBoxLayout* fieldColumn_ = nullptr;
    QList<ProfileField*> fields_;
    QPushButton* editButton_ = nullptr;
};

// The state of the profile editor: the six text fields (NIP, field and position exist for
// every role but are shown and sent only for a mentor), whether a save is in flight, and the
// message under the form. Emits `changed` after every change of `saving` or `error`.
class EditProfileSheetState : public QObject {
    Q_OBJECT
public:
    // Completes when the server has accepted the fields and the new user has been handed
    // on; fails with the request's error otherwise.
    using SaveAction = std::function<QCoro::Task<void>(FormFields)>;

    // The fields are created as children of `owner`, the sheet that shows them.
    EditProfileSheetState(AppUser user, SaveAction onSave, QWidget* owner);

    const AppUser& user() const { return user_; }
    bool showsMentorFields() const;

    QLineEdit* name() const { return name_; }
    QLineEdit* email() const { return email_; }
    QLineEdit* phone() const { return phone_; }
    QLineEdit* nip() const { return nip_; }
    QLineEdit* division() const { return division_; }
    QLineEdit* position() const { return position_; }
    bool saving() const { return saving_; }
    const std::optional<QString>& error() const { return error_; }

    // The fields as they would be sent now: "name", "email" and "phone", plus "nip",
    // "bidang" and "posisi_jabatan" for a mentor; every value trimmed.
    FormFields fields() const;

    // The primary button's action: checks the name and the e-mail, sends the fields through
    // the save action and asks the sheet to close on success, or shows the failure.
    QCoro::Task<void> save();

signals:
    void changed();
    // The save succeeded while the sheet was still shown.
    void closeRequested();

private:
    void setSaving(bool saving);

    AppUser user_;
    SaveAction onSave_;
    QLineEdit* name_;
    QLineEdit* email_;
    QLineEdit* phone_;
    QLineEdit* nip_;
    QLineEdit* division_;
    QLineEdit* position_;
    bool saving_ = false;
    std::optional<QString> error_;
};

// The profile editor's sheet: "Edit profil" over the text fields of the role, the message
// under them, and "Batal" and "Simpan". While saving it cannot be closed. It closes with no
// result, after a save as after a cancel.
class EditProfileSheet : public QWidget {
    Q_OBJECT
public:
    EditProfileSheet(const AppUser& user, EditProfileSheetState::SaveAction onSave,
                     QWidget* parent = nullptr);

    EditProfileSheetState* state() const { return state_; }
    SheetHeader* header() const { return header_; }
    QPushButton* cancelButton() const { return cancel_; }
    AccentButton* saveButton() const { return save_; }
    // The message under the form, or nullptr while there is none.
    InlineNotice* notice() const { return notice_; }
    // Closes the sheet (its modal overlay when it has one); does nothing while saving.
    void close();

    QSize sizeHint() const override;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    ModalOverlay* overlay() const;
    void fitToOverlay();

    EditProfileSheetState* state_;
    SheetHeader* header_;
    QScrollArea* scroll_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    InlineNotice* notice_ = nullptr;
    QPushButton* cancel_;
    AccentButton* save_;
    bool closed_ = false;
};

// What the profile becomes after the server accepted `sent`: with a user map in the reply
// ("data", or "data"."user" when that is an object) its members over the current user's
// JSON form; without one, the current user with the sent values in place. Throws TypeError
// when the merged user cannot be read.
AppUser profileAfterSave(const AppUser& current, const Json& reply, const FormFields& sent);

// The shell's `editProfile`: opens the profile editor over `context` for the session's user;
// a saved change goes to the server with the session's access token, is merged into the user
// and handed to `onSessionChanged` as a new session with the same tokens. The hand-over is
// started, not awaited: the sheet closes at once, and a failure to store the user shows no
// message. Completes when the editor has closed.
QCoro::Task<void> runProfileEditor(QWidget* context, AppSession session, ApiService& api,
                                   std::function<QCoro::Task<void>(AppSession)> onSessionChanged);
// The same, asking `currentSession` at the moment of saving, so that tokens renewed while
// the sheet was open are the ones used and handed on.
QCoro::Task<void> runProfileEditor(QWidget* context, std::function<AppSession()> currentSession,
                                   ApiService& api,
                                   std::function<QCoro::Task<void>(AppSession)> onSessionChanged);
