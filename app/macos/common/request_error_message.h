#pragma once

#include "services/http_client.h"

#include <QString>

// The Indonesian text shown in place of a failed request, first match wins:
// 1. the reply's JSON "message" when its text form is not empty;
// 2. for a connect or receive time-out, "Server tidak merespons. Periksa koneksi lalu coba
//    lagi.";
// 3. the HTTP client's own description of the failure;
// 4. otherwise "Permintaan ke server gagal.".
QString requestErrorMessage(const HttpFailure& failure);
