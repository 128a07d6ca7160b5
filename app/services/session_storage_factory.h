#pragma once

#include "services/session_storage.h"

#include <memory>

// The store the session service uses on this platform: the file store in the private
// "session" directory of the application support folder.
std::unique_ptr<SessionStorage> createDefaultSessionStorage();
