#include "macos/shell/shell_actions.h"

#include "services/api_service.h"
#include "services/detached_task.h"
#include "services/errors.h"

#include <QPointer>

namespace {

QString unavailableText() {
    return QStringLiteral("Layanan server tidak tersedia");
}

// The actions' requests may outlive the sheet that started them (its window closed
// meanwhile): what they need is in their own parameters, not in the captures of the function
// object, which goes with the sheet.
QCoro::Task<void> sendGrade(QPointer<ApiService> api, QString token, qint64 logbookId,
                            QString grade, qint64 rating, QString note) {
    if (!api) {
        throw KestrelError(unavailableText());
    }
    // The reply's content is not needed: completion means the grade was stored.
    co_await api->gradeLogbook(std::move(token), logbookId, std::move(grade), rating,
                               std::move(note));
}

QCoro::Task<void> sendProfile(QPointer<ApiService> api, std::function<AppSession()> currentSession,
                              std::function<QCoro::Task<void>(AppSession)> onSessionChanged,
                              FormFields fields) {
    if (!api) {
        throw KestrelError(unavailableText());
    }
    const QString token = currentSession().accessToken.value_or(QString());
    const HttpReply reply = co_await api->updateProfile(fields, token);
    // The session as it is now: tokens renewed during the request are the ones kept.
    AppSession changed = currentSession();
    changed.user = profileAfterSave(changed.user, reply.data, fields);
    if (onSessionChanged) {
        // Started here and finished whenever the gate is done with it, after the sheet has
        // closed. A failure to store the user shows no message: the shell keeps the user it
        // has.
        startDetached(onSessionChanged(std::move(changed)), api.data(), [](std::exception_ptr) {});
    }
}

} // namespace

ReviewSheetState::SaveLogbook gradeSaveAction(ApiService& api,
                                              std::function<QString()> currentToken) {
    QPointer<ApiService> service(&api);
    return [service, currentToken = std::move(currentToken)](qint64 logbookId, QString grade,
                                                             qint64 rating, QString note) {
        return sendGrade(service, currentToken(), logbookId, std::move(grade), rating,
                         std::move(note));
    };
}

EditProfileSheetState::SaveAction
profileSaveAction(ApiService& api, std::function<AppSession()> currentSession,
                  std::function<QCoro::Task<void>(AppSession)> onSessionChanged) {
    QPointer<ApiService> service(&api);
    return [service, currentSession = std::move(currentSession),
            onSessionChanged = std::move(onSessionChanged)](FormFields fields) {
        return sendProfile(service, currentSession, onSessionChanged, std::move(fields));
    };
}
