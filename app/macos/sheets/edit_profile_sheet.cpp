/*
 * Provides the profile editor: a state object holding the texts of six fields, the sheet that
 * binds one line edit per shown field to that state, and the merge of the server's reply into the
 * user. The state takes its starting texts from the user and is updated by each edit's
 * textChanged. fields() builds the trimmed key/value list in fieldInfos order, and send() hands
 * that list to the save action, while validation and the save flow come from EditingSheetState.
 * profileAfterSave derives the new AppUser from the reply, or from the sent values when the reply
 * has no user map.
 */
#include "macos/sheets/edit_profile_sheet.h"

#include "macos/components/buttons.h"
#include "macos/components/components.h"
#include "services/errors.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace {

using Field = EditProfileSheetState::Field;

const EditingSheetFrame profileFrame{QSize(560, 620), 150, 70, QMargins(20, 18, 20, 18)};

// This ties a Field to its request member and caption; fieldInfos must list the fields in the
// enum's order because infoOf indexes it by the enum value.
struct FieldInfo {
    Field field;
    const char* key; // the member the server takes
    const char* label;
};

// The editor's fields in the order the sheet shows and sends them; the last three only for a
// mentor.
constexpr std::array<FieldInfo, 6> fieldInfos{{
    {Field::name, "name", "Nama"},
    {Field::email, "email", "Email"},
    {Field::phone, "phone", "Nomor HP"},
    {Field::nip, "nip", "NIP"},
    {Field::division, "bidang", "Bidang"},
    {Field::position, "posisi_jabatan", "Jabatan"},
}};

// The enum's value is the index into fieldInfos, texts_ and inputs_; for example Field::division
// is 4, which is "bidang" / "Bidang".
std::size_t indexOf(Field field) {
    return static_cast<std::size_t>(field);
}

const FieldInfo& infoOf(Field field) {
    return fieldInfos.at(indexOf(field));
}

QLineEdit* makeProfileInput(const QString& text) {
    auto* input = new QLineEdit(text);
    input->setFont(uiFont(13));
    input->setMinimumHeight(28);
    input->setTextMargins(4, 0, 4, 0);
    return input;
}

} // namespace

// ---- EditProfileSheetState

EditProfileSheetState::EditProfileSheetState(AppUser user, SaveAction onSave, QObject* parent)
    : EditingSheetState(QStringLiteral("Profil gagal disimpan: "), parent), user_(std::move(user)),
      onSave_(std::move(onSave)) {
    // An absent optional value starts as empty text, so every field has a text whatever the role.
    texts_[indexOf(Field::name)] = user_.name;
    texts_[indexOf(Field::email)] = user_.email;
    texts_[indexOf(Field::phone)] = user_.phoneNumber.value_or(QString());
    texts_[indexOf(Field::nip)] = user_.mentorNip.value_or(QString());
    texts_[indexOf(Field::division)] = user_.mentorDivision.value_or(QString());
    texts_[indexOf(Field::position)] = user_.mentorPosition.value_or(QString());
}

bool EditProfileSheetState::showsMentorFields() const {
    return user_.role == UserRole::mentor;
}

QList<Field> EditProfileSheetState::shownFields() const {
    // A non-mentor gets three fields and a mentor gets all six, always in enum order.
    QList<Field> shown{Field::name, Field::email, Field::phone};
    if (showsMentorFields()) {
        shown << Field::nip << Field::division << Field::position;
    }
    return shown;
}

const QString& EditProfileSheetState::text(Field field) const {
    return texts_.at(indexOf(field));
}

void EditProfileSheetState::setText(Field field, const QString& text) {
    texts_.at(indexOf(field)) = text;
}

// Only shown fields are sent, so text left in a hidden mentor field never reaches the server. For
// example, a typed "  Ani  " is sent as {"name", "Ani"}.
FormFields EditProfileSheetState::fields() const {
    FormFields fields;
    for (const Field field : shownFields()) {
        fields.append({QString::fromLatin1(infoOf(field).key), text(field).trimmed()});
    }
    return fields;
}

std::optional<QString> EditProfileSheetState::validationMessage() const {
    // Only the name and the e-mail are required, and text made only of spaces counts as empty.
    if (text(Field::name).trimmed().isEmpty() || text(Field::email).trimmed().isEmpty()) {
        return QStringLiteral("Nama dan email wajib diisi.");
    }
    return std::nullopt;
}

QCoro::Task<void> EditProfileSheetState::send() {
    // Without a save action, send throws a KestrelError instead of returning a task.
    if (!onSave_) {
        throw KestrelError(QStringLiteral("Tidak ada tindakan simpan"));
    }
    return onSave_(fields());
}

// ---- EditProfileSheet

EditProfileSheet::EditProfileSheet(const AppUser& user, EditProfileSheetState::SaveAction onSave,
                                   QWidget* parent)
    : EditingSheet(QStringLiteral("Edit profil"), QStringLiteral("Simpan"),
                   new EditProfileSheetState(user, std::move(onSave)), profileFrame, parent) {
    form()->setSpacing(14);
    EditProfileSheetState* state = this->state();
    // Only shown fields get an input; the others stay nullptr in inputs_, which is what input()
    // returns for them.
    for (const Field field : state->shownFields()) {
        QLineEdit* edit = makeProfileInput(state->text(field));
        inputs_.at(indexOf(field)) = edit;
        connect(edit, &QLineEdit::textChanged, state,
                [state, field](const QString& text) { state->setText(field, text); });
        // Return in a field is the primary button, as in any macOS sheet.
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            // Return clicks Save only while it is enabled, so it cannot start a save the button
            // itself would refuse.
            if (saveButton()->isEnabled()) {
                saveButton()->click();
            }
        });
        form()->addWidget(new FieldLabel(QString::fromUtf8(infoOf(field).label), edit));
    }
    // The e-mail and phone inputs exist for every role, since shownFields always includes them, so
    // these calls never meet nullptr.
    input(Field::email)->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    input(Field::phone)->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    setFocusProxy(input(Field::name));
    render();
}

QLineEdit* EditProfileSheet::input(Field field) const {
    return inputs_.at(indexOf(field));
}

// ---- Saving

AppUser profileAfterSave(const AppUser& current, const Json& reply, const FormFields& sent) {
    // Example replies: {"data":{"user":{…}}} uses the inner user, {"data":{…}} without an object
    // "user" uses data, and anything without an object "data" falls back to the sent values.
    const Json* userMap = nullptr;
    if (reply.is_object()) {
        const auto data = reply.find("data");
        if (data != reply.end() && data->is_object()) {
            userMap = &*data;
            const auto inner = data->find("user");
            if (inner != data->end() && inner->is_object()) {
                userMap = &*inner;
            }
        }
    }
    if (userMap) {
        // Members in the reply replace the current user's members of the same name; members the
        // reply leaves out keep their current values.
        Json merged = current.toJson();
        for (const auto& [key, value] : userMap->items()) {
            merged[key] = value;
        }
        return AppUser::fromJson(merged);
    }
    // For a field that was not sent, such as a non-mentor's nip, sentValue gives std::nullopt to
    // copyWith.
    const auto sentValue = [&sent](Field field) -> std::optional<QString> {
        const QString name = QString::fromLatin1(infoOf(field).key);
        for (const auto& [key, value] : sent) {
            if (key == name) {
                return value;
            }
        }
        return std::nullopt;
    };
    return current.copyWith(sentValue(Field::name), sentValue(Field::email),
                            sentValue(Field::phone), sentValue(Field::nip),
                            sentValue(Field::division), sentValue(Field::position));
}

QCoro::Task<void> runProfileEditor(QWidget* context, AppUser user,
                                   EditProfileSheetState::SaveAction onSave) {
    // With no context the editor is never opened and onSave is never called.
    if (!context) {
        co_return;
    }
    auto* sheet = new EditProfileSheet(std::move(user), std::move(onSave));
    // The editor's result says nothing the shell acts on: a saved change reaches it as a new
    // session.
    co_await runEditingSheet(context, sheet);
}
