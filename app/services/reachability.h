#pragma once

#include <exception>

// Whether a failed request means the server cannot be reached now: no connection (refused,
// host not found, cut off), a time-out, or a 5xx answer. Such a failure is expected to pass
// when the network or the server comes back; a refusal (4xx), an unreadable reply or a
// certificate the client does not trust is not.
bool serverUnreachable(const std::exception_ptr& failure);
