/*
 * Rethrows the captured failure to match its HttpFailure kind against the causes that should pass.
 * A null pointer or any other exception type gives false.
 */
#include "services/reachability.h"

#include "services/http_client.h"

bool serverUnreachable(const std::exception_ptr& failure) {
    if (!failure) {
        return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& http) {
        switch (http.kind()) {
        case HttpFailureKind::connectTimeout:
        case HttpFailureKind::receiveTimeout:
        case HttpFailureKind::connectionError:
            return true;
        case HttpFailureKind::badResponse:
            // A bad response without a status counts as 0, so only 500 and above pass.
            return http.statusCode().value_or(0) >= 500;
        case HttpFailureKind::other:
            return false;
        }
    } catch (...) {
    }
    return false;
}
