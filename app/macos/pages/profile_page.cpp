#include "macos/pages/profile_page.h"

#include "macos/common/request_error_message.h"
#include "macos/components/components.h"
#include "macos/overlays/modal_overlay.h"
#include "services/api_service.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr qreal avatarRadius = 48;
constexpr int sheetMaxWidth = 560;
constexpr int sheetMaxHeight = 620;
constexpr int sheetSideMargin = 150;
constexpr int sheetTopMargin = 70;

QString valueOrDash(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("-");
}

QLineEdit* makeProfileInput(const QString& text, QWidget* owner) {
    auto* input = new QLineEdit(text, owner);
    input->setFont(uiFont(13));
    input->setMinimumHeight(28);
    input->setTextMargins(4, 0, 4, 0);
    return input;
}

// The sheet's body sizes to its content inside the scroll area.
class SheetBody : public QWidget {
public:
    using QWidget::QWidget;
};

// Hands the changed session on without waiting for it: its store write may still run when
// the sheet has closed, and a failure there shows nothing (the shell keeps the old user).
QCoro::Task<void> handOverSession(std::function<QCoro::Task<void>(AppSession)> onSessionChanged,
                                  AppSession session) {
    try {
        co_await onSessionChanged(std::move(session));
    } catch (...) {
    }
}

QCoro::Task<void> saveProfile(std::function<AppSession()> currentSession, QPointer<ApiService> api,
                              std::function<QCoro::Task<void>(AppSession)> onSessionChanged,
                              FormFields fields) {
    if (!api) {
        throw KestrelError(QStringLiteral("Layanan server tidak tersedia"));
    }
    const QString token = currentSession().accessToken.value_or(QString());
    const HttpReply reply = co_await api->updateProfile(fields, token);
    // The session as it is now: tokens renewed during the request are the ones kept.
    AppSession changed = currentSession();
    changed.user = profileAfterSave(changed.user, reply.data, fields);
    if (onSessionChanged) {
        // Started here, finished whenever the gate is done; deliberately not awaited.
        [[maybe_unused]] auto handOver = handOverSession(onSessionChanged, std::move(changed));
    }
}

} // namespace

// ---- Rows

QList<std::pair<QString, QString>> profileFieldRows(const AppUser& user) {
    QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Nama"), user.name},
        {QStringLiteral("Email"), user.email},
        {QStringLiteral("Peran"), UserRoles::label(user.role)},
        {QStringLiteral("Nomor HP"), valueOrDash(user.phoneNumber)},
    };
    if (user.role == UserRole::mentor) {
        rows.append({QStringLiteral("NIP"), valueOrDash(user.mentorNip)});
        rows.append({QStringLiteral("Bidang"), valueOrDash(user.mentorDivision)});
        rows.append({QStringLiteral("Jabatan"), valueOrDash(user.mentorPosition)});
    } else if (user.role == UserRole::guruPendamping) {
        rows.append({QStringLiteral("Asal sekolah / kampus"), valueOrDash(user.schoolOrigin)});
    }
    return rows;
}

// ---- ProfilePage

ProfilePage::ProfilePage(const AppUser& user, std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent), user_(user), onEdit_(std::move(onEdit)) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(22);
    avatar_ = new PhotoAvatar(user_.name, user_.profilePhoto, avatarRadius, content);
    row->addWidget(avatar_, 0, Qt::AlignTop);

    fieldColumn_ = new QVBoxLayout;
    fieldColumn_->setContentsMargins(0, 4, 0, 0);
    fieldColumn_->setSpacing(0);
    editButton_ = new AccentButton(QStringLiteral("Edit profil"));
    connect(editButton_, &QPushButton::clicked, this, [this] {
        if (onEdit_) {
            onEdit_();
        }
    });
    fieldColumn_->addSpacing(4);
    fieldColumn_->addWidget(editButton_, 0, Qt::AlignLeft);
    row->addLayout(fieldColumn_, 1);
    showFields();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionCard(QStringLiteral("Profil akun"), content));
    layout->addStretch(1);
}

void ProfilePage::setUser(const AppUser& user) {
    if (user == user_) {
        return;
    }
    user_ = user;
    avatar_->setPerson(user_.name, user_.profilePhoto);
    showFields();
}

void ProfilePage::showFields() {
    qDeleteAll(fields_);
    fields_.clear();
    int index = 0;
    for (const auto& [label, value] : profileFieldRows(user_)) {
        auto* field = new ProfileField(label, value);
        fieldColumn_->insertWidget(index++, field);
        fields_.append(field);
    }
}

// ---- EditProfileSheetState

EditProfileSheetState::EditProfileSheetState(AppUser user, SaveAction onSave, QWidget* owner)
    : QObject(owner), user_(std::move(user)), onSave_(std::move(onSave)) {
    name_ = makeProfileInput(user_.name, owner);
    email_ = makeProfileInput(user_.email, owner);
    phone_ = makeProfileInput(user_.phoneNumber.value_or(QString()), owner);
    nip_ = makeProfileInput(user_.mentorNip.value_or(QString()), owner);
    division_ = makeProfileInput(user_.mentorDivision.value_or(QString()), owner);
    position_ = makeProfileInput(user_.mentorPosition.value_or(QString()), owner);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
}

bool EditProfileSheetState::showsMentorFields() const {
    return user_.role == UserRole::mentor;
}

FormFields EditProfileSheetState::fields() const {
    FormFields fields{
        {QStringLiteral("name"), name_->text().trimmed()},
        {QStringLiteral("email"), email_->text().trimmed()},
        {QStringLiteral("phone"), phone_->text().trimmed()},
    };
    if (showsMentorFields()) {
        fields.append({QStringLiteral("nip"), nip_->text().trimmed()});
        fields.append({QStringLiteral("bidang"), division_->text().trimmed()});
        fields.append({QStringLiteral("posisi_jabatan"), position_->text().trimmed()});
    }
    return fields;
}

void EditProfileSheetState::setSaving(bool saving) {
    saving_ = saving;
    emit changed();
}

QCoro::Task<void> EditProfileSheetState::save() {
    if (saving_) {
        co_return;
    }
    if (name_->text().trimmed().isEmpty() || email_->text().trimmed().isEmpty()) {
        error_ = QStringLiteral("Nama dan email wajib diisi.");
        emit changed();
        co_return;
    }
    error_.reset();
    setSaving(true);

    QPointer<EditProfileSheetState> self(this);
    const FormFields sent = fields();
    std::optional<QString> failure;
    try {
        if (!onSave_) {
            throw KestrelError(QStringLiteral("Tidak ada tindakan simpan"));
        }
        co_await onSave_(sent);
    } catch (const HttpFailure& error) {
        failure = requestErrorMessage(error);
    } catch (const std::exception& error) {
        failure = QStringLiteral("Profil gagal disimpan: ") + describeFailure(error);
    } catch (...) {
        failure = QStringLiteral("Profil gagal disimpan: ");
    }
    if (!self) {
        // The sheet went away while the request ran: nothing of it is touched.
        co_return;
    }
    if (!failure) {
        emit closeRequested();
        co_return;
    }
    error_ = std::move(failure);
    setSaving(false);
}

// ---- EditProfileSheet

EditProfileSheet::EditProfileSheet(const AppUser& user, EditProfileSheetState::SaveAction onSave,
                                   QWidget* parent)
    : QWidget(parent) {
    setMaximumWidth(sheetMaxWidth);
    setAccessibleName(QStringLiteral("Edit profil"));
    state_ = new EditProfileSheetState(user, std::move(onSave), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header_ = new SheetHeader(QStringLiteral("Edit profil"), [this] { close(); });
    layout->addWidget(header_);

    body_ = new SheetBody;
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(20, 18, 20, 18);
    bodyLayout_->setSpacing(14);
    QList<std::pair<QString, QLineEdit*>> inputs{
        {QStringLiteral("Nama"), state_->name()},
        {QStringLiteral("Email"), state_->email()},
        {QStringLiteral("Nomor HP"), state_->phone()},
    };
    if (state_->showsMentorFields()) {
        inputs.append({QStringLiteral("NIP"), state_->nip()});
        inputs.append({QStringLiteral("Bidang"), state_->division()});
        inputs.append({QStringLiteral("Jabatan"), state_->position()});
    } else {
        state_->nip()->hide();
        state_->division()->hide();
        state_->position()->hide();
    }
    for (const auto& [label, input] : inputs) {
        bodyLayout_->addWidget(new FieldLabel(label, input));
        // Return in a field is the primary button, as in any macOS sheet.
        connect(input, &QLineEdit::returnPressed, this, [this] {
            if (save_->isEnabled()) {
                save_->click();
            }
        });
    }
    bodyLayout_->addStretch(1);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(body_);
    // The sheet's own surface shows through the scrolling body.
    body_->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);

    cancel_ = new QPushButton(QStringLiteral("Batal"));
    save_ = new AccentButton(QStringLiteral("Simpan"));
    for (QPushButton* button : {cancel_, static_cast<QPushButton*>(save_)}) {
        button->setMinimumHeight(30);
        button->setMinimumWidth(88);
    }
    // Wide enough for both of its labels, so it keeps its size while saving.
    save_->setMinimumWidth(
        std::max(88, save_->fontMetrics().horizontalAdvance(QStringLiteral("Menyimpan...")) + 32));
    cancel_->setFont(uiFont(13));
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    connect(save_, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto saving = state_->save(); });
    layout->addWidget(new SheetActions({cancel_, save_}));

    connect(state_, &EditProfileSheetState::changed, this, [this] { render(); });
    connect(state_, &EditProfileSheetState::closeRequested, this, [this] {
        closed_ = true;
        emit closed();
        if (ModalOverlay* modal = overlay()) {
            modal->finish();
        } else {
            hide();
        }
    });
    setFocusProxy(state_->name());
    render();
}

ModalOverlay* EditProfileSheet::overlay() const {
    return qobject_cast<ModalOverlay*>(parentWidget());
}

void EditProfileSheet::close() {
    if (closed_ || state_->saving()) {
        return;
    }
    closed_ = true;
    emit closed();
    if (ModalOverlay* modal = overlay()) {
        modal->finish();
    } else {
        hide();
    }
}

void EditProfileSheet::render() {
    const bool saving = state_->saving();
    header_->closeButton()->setEnabled(!saving);
    cancel_->setEnabled(!saving);
    save_->setEnabled(!saving);
    save_->setText(saving ? QStringLiteral("Menyimpan...") : QStringLiteral("Simpan"));
    if (ModalOverlay* modal = overlay()) {
        modal->setDismissible(!saving);
    }

    const std::optional<QString>& error = state_->error();
    if (error) {
        if (!notice_) {
            notice_ = new InlineNotice(*error, true);
            // Under the fields, above the stretch.
            bodyLayout_->insertWidget(bodyLayout_->count() - 1, notice_);
            notice_->show();
            fitToOverlay();
        } else {
            notice_->setMessage(*error);
        }
    } else if (notice_) {
        delete notice_;
        notice_ = nullptr;
        fitToOverlay();
    }
}

QSize EditProfileSheet::sizeHint() const {
    const int contentWidth = sheetMaxWidth;
    int height = header_->sizeHint().expandedTo(header_->minimumSize()).height();
    const QLayout* bodyLayout = body_->layout();
    height += bodyLayout->hasHeightForWidth() ? bodyLayout->totalHeightForWidth(contentWidth)
                                              : bodyLayout->totalSizeHint().height();
    height += layout()->itemAt(layout()->count() - 1)->sizeHint().height();
    return {contentWidth, std::min(height, sheetMaxHeight)};
}

void EditProfileSheet::fitToOverlay() {
    // The overlay sizes its panel when it opens and when the window changes; a message
    // appearing or going away resizes the sheet in between, centred as the overlay does.
    ModalOverlay* modal = overlay();
    if (!modal) {
        adjustSize();
        return;
    }
    body_->layout()->activate();
    const QSize available = modal->size().shrunkBy(
        QMargins(sheetSideMargin, sheetTopMargin, sheetSideMargin, sheetTopMargin));
    QSize wanted = sizeHint().boundedTo(available).expandedTo(QSize(1, 1));
    QRect area(QPoint(0, 0), wanted);
    area.moveCenter(modal->rect().center());
    setGeometry(area);
}

void EditProfileSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(divider(this), 0.5));
    painter.setBrush(surface(this));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 11, 11);
}

// ---- Saving

AppUser profileAfterSave(const AppUser& current, const Json& reply, const FormFields& sent) {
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
        Json merged = current.toJson();
        for (const auto& [key, value] : userMap->items()) {
            merged[key] = value;
        }
        return AppUser::fromJson(merged);
    }
    const auto sentValue = [&sent](const char* key) -> std::optional<QString> {
        const QString name = QString::fromLatin1(key);
        for (const auto& [field, value] : sent) {
            if (field == name) {
                return value;
            }
        }
        return std::nullopt;
    };
    return current.copyWith(sentValue("name"), sentValue("email"), sentValue("phone"),
                            sentValue("nip"), sentValue("bidang"), sentValue("posisi_jabatan"));
}

QCoro::Task<void> runProfileEditor(QWidget* context, AppSession session, ApiService& api,
                                   std::function<QCoro::Task<void>(AppSession)> onSessionChanged) {
    auto fixed = [session = std::move(session)] { return session; };
    co_await runProfileEditor(context, std::function<AppSession()>(std::move(fixed)), api,
                              std::move(onSessionChanged));
}

QCoro::Task<void> runProfileEditor(QWidget* context, std::function<AppSession()> currentSession,
                                   ApiService& api,
                                   std::function<QCoro::Task<void>(AppSession)> onSessionChanged) {
    if (!context || !currentSession) {
        co_return;
    }
    QPointer<ApiService> service(&api);
    auto onSave = [currentSession, service, onSessionChanged](FormFields fields) {
        // A plain function handing its copies to the coroutine: the sheet that holds this
        // action may be gone before the request ends.
        return saveProfile(currentSession, service, onSessionChanged, std::move(fields));
    };
    auto* sheet = new EditProfileSheet(currentSession().user, std::move(onSave));
    ModalOverlay::Options options;
    options.closeOnOutsideClick = false;
    options.horizontalMargin = sheetSideMargin;
    options.verticalMargin = sheetTopMargin;
    QPointer<ModalOverlay> overlay = ModalOverlay::open(context, sheet, options);
    if (!overlay) {
        co_return;
    }
    co_await overlay->result();
}
