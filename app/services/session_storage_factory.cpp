/*
 * Gives the session service its default store: a file store in defaultSessionDirectory.
 */
#include "services/session_storage_factory.h"

#include "services/session_storage_factory_io.h"

std::unique_ptr<SessionStorage> createDefaultSessionStorage() {
    return std::make_unique<MacosFileSessionStorage>(
        &MacosFileSessionStorage::defaultSessionDirectory);
}
