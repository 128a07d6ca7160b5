/*
 * Builds the workspace menu bar and wires each item to the shell state, the exporter or the recap
 * through QPointer guards, so an action triggered after its target is destroyed does nothing. The
 * export, print and recap items take their enabled state from available() or allAvailable(),
 * refreshed both on the owner's availabilityChanged and each time File opens. Refresh, search and
 * shortcut help are also added to the child widget with window shortcut context, so their keys
 * work inside the window through the same QAction. addRecapCommands runs later and inserts its
 * items before the separator the constructor stored in fileTail_.
 */
#include "macos/shell/shell_menus.h"

#include "macos/overlays/dialogs.h"
#include "macos/sheets/feedback_bank_manager.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/shell.h"
#include "macos/shell/shell_export.h"
#include "macos/shell/shell_recap.h"
#include "macos/shell/shell_state.h"
#include "platform/window_manager.h"
#include "services/detached_task.h"

#include <QKeySequence>
#include <QPointer>

namespace {

// Qt::CTRL is the Command key on macOS and Qt::META the Control key.
const Qt::Key pageKeys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                            Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9};

} // namespace

// Chosen at compile time; on macOS Qt::CTRL | Qt::META is Command plus Control.
QKeySequence sidebarToggleKeys() {
#ifdef Q_OS_MACOS
    return QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S);
#else
    // Control+Command+S would be Ctrl+Super+S here, and the desktop keeps Super for itself;
    // the file managers of Linux toggle their sidebar with F9.
    return QKeySequence(Qt::Key_F9);
#endif
}

ShellPlatformMenu::ShellPlatformMenu(MacosShellState& state, ShellExport& exporter, QWidget* child,
                                     QWidget* parent)
    : PlatformMenuHost(child, parent) {
    QPointer<MacosShellState> shell(&state);

    QMenu* application = addMenu(QStringLiteral("Kestrel"));
    addAboutAction(application, this);
    signOut_ = application->addAction(QStringLiteral("Keluar dari Akun"));
    // On macOS the item belongs in the real application menu, beside "Tentang Kestrel".
    signOut_->setMenuRole(QAction::ApplicationSpecificRole);
    // Sign-out only starts the confirmation; the state decides what follows.
    connect(signOut_, &QAction::triggered, this, [shell] {
        if (shell) {
            shell->startConfirmLogout();
        }
    });
    addQuitAction(application);

    QMenu* file = addMenu(QStringLiteral("File"));
    refresh_ = file->addAction(QStringLiteral("Muat Ulang Data"));
    refresh_->setObjectName(QStringLiteral("RefreshIntent"));
    refresh_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    setShortcutHelp(refresh_, QStringLiteral("Muat ulang data"));
    connect(refresh_, &QAction::triggered, this, [shell] {
        if (shell) {
            shell->startRefresh();
        }
    });
    file->addSeparator();
    QPointer<ShellExport> exports(&exporter);
    export_ = file->addAction(QStringLiteral("Ekspor…"));
    export_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    setShortcutHelp(export_, QStringLiteral("Ekspor daftar"));
    connect(export_, &QAction::triggered, this, [exports] {
        if (exports) {
            startDetached(exports->exportList(), exports);
        }
    });
    print_ = file->addAction(QStringLiteral("Cetak…"));
    print_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    setShortcutHelp(print_, QStringLiteral("Cetak daftar"));
    connect(print_, &QAction::triggered, this, [exports] {
        if (exports) {
            startDetached(exports->printList(), exports);
        }
    });
    // Enabled on the pages with a list to export, and never while a sheet or alert is open
    // over the shell: the overlays come and go without a signal, so the state is taken again
    // whenever the menu opens.
    const auto follow = [this, exports] {
        const bool available = exports && exports->available();
        export_->setEnabled(available);
        print_->setEnabled(available);
    };
    // Run once now so the items start in the right state before any signal arrives.
    follow();
    connect(&exporter, &ShellExport::availabilityChanged, this, follow);
    connect(file, &QMenu::aboutToShow, this, follow);
    file_ = file;
    // Kept so that addRecapCommands can insert its items exactly before "Tutup Jendela" and the
    // separator above it.
    fileTail_ = file->addSeparator();
    closeWindow_ = file->addAction(QStringLiteral("Tutup Jendela"));
    closeWindow_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    setShortcutHelp(closeWindow_, QStringLiteral("Tutup jendela"));
    // Falls back to the host itself when no child was given; the window is looked up only when the
    // item is triggered.
    QPointer<QWidget> context(child ? child : this);
    connect(closeWindow_, &QAction::triggered, this, [context] {
        // The host ends the application when its last window closes.
        if (context) {
            WindowManager(context->window()).close();
        }
    });

    QMenu* navigation = addMenu(QStringLiteral("Navigasi"));
    const QList<Destination>& destinations = state.destinations();
    // Only the first nine destinations get a key: index 0 gets ⌘1, index 8 gets ⌘9, index 9 none.
    // Each lambda captures its own index and passes it to selectPage.
    for (int index = 0; index < destinations.size(); ++index) {
        QAction* item = navigation->addAction(destinations.at(index).title);
        if (index < static_cast<int>(std::size(pageKeys))) {
            item->setShortcut(QKeySequence(Qt::CTRL | pageKeys[index]));
        }
        setShortcutHelp(item, QString(), QStringLiteral("Pindah halaman"));
        connect(item, &QAction::triggered, this, [shell, index] {
            if (shell) {
                shell->selectPage(index);
            }
        });
        navigation_.append(item);
    }

    QMenu* view = addMenu(QStringLiteral("Tampilan"));
    search_ = view->addAction(QStringLiteral("Cari"));
    search_->setObjectName(QStringLiteral("SearchIntent"));
    search_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    setShortcutHelp(search_, QStringLiteral("Fokus pencarian"));
    connect(search_, &QAction::triggered, this, [shell] {
        if (shell) {
            shell->focusSearch();
        }
    });
    sidebar_ = view->addAction(QStringLiteral("Tampilkan / Sembunyikan Sidebar"));
    sidebar_->setShortcut(sidebarToggleKeys());
    setShortcutHelp(sidebar_, QStringLiteral("Tampilkan/sembunyikan sidebar"));
    connect(sidebar_, &QAction::triggered, this, [shell] {
        if (shell) {
            shell->toggleSidebar();
        }
    });

    // Only a mentor gets the toggle; for other roles notifications_ stays null. The checked state
    // is read once from MacosShell's static setting, and each toggle writes it back there.
    if (state.user().role == UserRole::mentor) {
        notifications_ = view->addAction(QStringLiteral("Notifikasi logbook baru"));
        notifications_->setCheckable(true);
        notifications_->setChecked(MacosShell::newLogbookNotificationsEnabled());
        connect(notifications_, &QAction::toggled, this,
                [](bool on) { MacosShell::setNewLogbookNotificationsEnabled(on); });
    }

    QMenu* help = addMenu(QStringLiteral("Bantuan"));
    shortcutHelp_ = help->addAction(QStringLiteral("Shortcut Keyboard"));
    shortcutHelp_->setObjectName(QStringLiteral("ShortcutHelpIntent"));
    shortcutHelp_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Slash));
    setShortcutHelp(shortcutHelp_, QStringLiteral("Tampilkan shortcut"));
    // The rows are gathered when the item is triggered, not at construction, so they reflect the
    // menu as it is then.
    connect(shortcutHelp_, &QAction::triggered, this, [this, context] {
        if (context) {
            startDetached(showKeyboardShortcuts(context, keyboardShortcutRows()), context);
        }
    });

    // Kept for keyboardShortcutRows, which runs after construction and has no access to the state.
    mentor_ = state.user().role == UserRole::mentor;

    // The window's own bindings: the same actions, repeating while the key is held.
    for (QAction* intent : {refresh_, search_, shortcutHelp_}) {
        intent->setAutoRepeat(true);
        intent->setShortcutContext(Qt::WindowShortcut);
        if (child) {
            child->addAction(intent);
        }
    }
}

// Order: the menu's own rows, then Esc, then, for a mentor, the grading sheet's keys and the
// feedback bank's keys, each under its heading.
QList<ShortcutHelpRow> ShellPlatformMenu::keyboardShortcutRows() const {
    QList<ShortcutHelpRow> rows = menuShortcutRows();
    rows.append(dismissShortcutRow());
    // Only a mentor grades logbooks, and so only a mentor has the grading sheet and the bank.
    if (mentor_) {
        rows += shortcutHelpRows(QStringLiteral("Review logbook"), reviewSheetShortcuts());
        rows += shortcutHelpRows(QStringLiteral("Bank komentar"), feedbackBankShortcuts());
    }
    return rows;
}

// A second call returns at once because recapAll_ is already set, so the items are never added
// twice.
void ShellPlatformMenu::addRecapCommands(ShellRecap& recaps) {
    if (recapAll_) {
        return;
    }
    QPointer<ShellRecap> recap(&recaps);
    // Both actions belong to the menu host, not to the recap; if the recap is destroyed, their
    // lambdas do nothing and `follow` disables them.
    recapAll_ = new QAction(QStringLiteral("Rekap semua peserta…"), this);
    connect(recapAll_, &QAction::triggered, this, [recap] {
        if (recap) {
            startDetached(recap->exportAll(), recap);
        }
    });
    printRecapAll_ = new QAction(QStringLiteral("Cetak rekap semua peserta…"), this);
    connect(printRecapAll_, &QAction::triggered, this, [recap] {
        if (recap) {
            startDetached(recap->printAll(), recap);
        }
    });
    // Both go before fileTail_ in list order, so they come after "Cetak…" and before the separator
    // above "Tutup Jendela".
    file_->insertActions(fileTail_, {recapAll_, printRecapAll_});
    // On "Peserta" only, and as the export commands never while a sheet or alert is open.
    const auto follow = [this, recap] {
        const bool available = recap && recap->allAvailable();
        recapAll_->setEnabled(available);
        printRecapAll_->setEnabled(available);
    };
    follow();
    connect(&recaps, &ShellRecap::availabilityChanged, this, follow);
    connect(file_, &QMenu::aboutToShow, this, follow);
}
