#pragma once

#include "services/http_client.h"

#include <QString>

#include <exception>

// The Indonesian text shown in place of a failed request, first match wins:
// 1. the reply's JSON "message" when its text form is not empty;
// 2. for a connect or receive time-out, "Server tidak merespons. Periksa koneksi lalu coba
//    lagi.";
// 3. the HTTP client's own description of the failure;
// 4. otherwise "Permintaan ke server gagal.".
QString requestErrorMessage(const HttpFailure& failure);

// The text a screen shows for any failure of an action it started: a failed request through
// requestErrorMessage, any other failure as `prefix` (for example "Login gagal: ") followed
// by its description, or by "kesalahan tidak diketahui." when it has none.
QString failureMessage(std::exception_ptr failure, const QString& prefix);

// The HTTP status of a failed request, when `failure` is one that got a reply.
std::optional<int> failureStatus(std::exception_ptr failure);
