/*
 * Turns a failed action into the Indonesian text a screen shows, and reads the HTTP status out of
 * a stored exception. Both functions rethrow the exception_ptr and branch on its type, so
 * `failure` must hold an exception.
 */
#include "macos/common/request_error_message.h"

QString requestErrorMessage(const HttpFailure& failure) {
    if (const auto& reply = failure.reply()) {
        // A message whose text form is empty falls through to the time-out and description checks.
        if (const Json* message = presentMember(reply->data, "message")) {
            const QString text = jsonText(*message);
            if (!text.isEmpty()) {
                return text;
            }
        }
    }
    if (failure.kind() == HttpFailureKind::connectTimeout ||
        failure.kind() == HttpFailureKind::receiveTimeout) {
        return QStringLiteral("Server tidak merespons. Periksa koneksi lalu coba lagi.");
    }
    if (!failure.description().isEmpty()) {
        return failure.description();
    }
    return QStringLiteral("Permintaan ke server gagal.");
}

QString failureMessage(std::exception_ptr failure, const QString& prefix) {
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& requestFailure) {
        return requestErrorMessage(requestFailure);
    } catch (const std::exception& other) {
        return prefix + describeFailure(other);
    } catch (...) {
        return prefix + QStringLiteral("kesalahan tidak diketahui.");
    }
}

std::optional<int> failureStatus(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& requestFailure) {
        return requestFailure.statusCode();
    } catch (...) {
        return std::nullopt;
    }
}
