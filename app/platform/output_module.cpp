#include "platform/output_module.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace {

// The module's one exported function (export/output_module_entry.cpp).
using Entry = OutputModule* (*)();
constexpr char entryName[] = "kestrelOutputModule";

struct Loaded {
    OutputModule* module = nullptr;
    QString problem;
};

// The folder the application library was loaded from: the module is installed beside it,
// in the build tree as in the package or the application bundle.
QString libraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&outputModule), &info) == 0 || info.dli_fname == nullptr) {
        return QString();
    }
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

Loaded load() {
    Loaded loaded;
    // Never unloaded: the module's objects live as long as the process may use them.
    QLibrary library(libraryFolder() + QStringLiteral("/KestrelOutput"));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto entry = reinterpret_cast<Entry>(library.resolve(entryName));
    loaded.module = entry ? entry() : nullptr;
    if (!loaded.module) {
        loaded.problem = library.errorString();
        qWarning("The export, print and notification module could not be loaded: %s",
                 qUtf8Printable(loaded.problem));
    }
    return loaded;
}

const Loaded& loadedModule() {
    // Opened once, on the thread that first asks (the UI thread).
    static const Loaded loaded = load();
    return loaded;
}

} // namespace

OutputModule* outputModule() {
    return loadedModule().module;
}

QString outputModuleProblem() {
    return loadedModule().problem;
}
