#pragma once

#include "macos/sheets/edit_profile_sheet.h"
#include "macos/sheets/review_sheet_state.h"
#include "services/session_service.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

class ApiService;

// The save actions the shell hands to its sheets: the sheets edit, the shell talks to the
// server. Each action reads what it needs at the moment of saving, so tokens renewed while a
// sheet was open are the ones sent.

// "Simpan penilaian": sends the grade through ApiService::gradeLogbook with the access token
// `currentToken` gives; completes when the server accepted it.
ReviewSheetState::SaveLogbook gradeSaveAction(ApiService& api,
                                              std::function<QString()> currentToken);

// The profile editor's "Simpan": sends the fields with the session's access token, merges the
// server's answer into the user (profileAfterSave) and hands the new session, with the tokens
// of the moment, to `onSessionChanged`. The hand-over is started, not awaited: the sheet
// closes at once, and a failure to store the user shows no message.
EditProfileSheetState::SaveAction
profileSaveAction(ApiService& api, std::function<AppSession()> currentSession,
                  std::function<QCoro::Task<void>(AppSession)> onSessionChanged);
