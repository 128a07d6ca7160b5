#pragma once

#include "macos/shell/platform_menu.h"

#include <QAction>
#include <QList>

class MacosShellState;
class ShellExport;
class ShellRecap;
class QMenu;

// The menu bar of the signed-in workspace: "Kestrel", "File" (reload, export, print, the
// recaps, close), "Navigasi" (one item per page of the role, ⌘1 to ⌘5), "Tampilan" and
// "Bantuan". The child (the shell's window content) also carries the in-window bindings
// RefreshIntent (⌘R), SearchIntent (⌘F) and ShortcutHelpIntent (⌘/): they are the very actions
// of the menu items, so each key has one
// action and never an ambiguous binding.
//
// The menus follow the shell's state but keep none of their own: they are rebuilt with the
// shell, so "Navigasi" always lists the current role's pages.
class ShellPlatformMenu : public PlatformMenuHost {
    Q_OBJECT
public:
    ShellPlatformMenu(MacosShellState& state, ShellExport& exporter, QWidget* child,
                      QWidget* parent = nullptr);

    QAction* signOutAction() const { return signOut_; }
    QAction* refreshAction() const { return refresh_; }
    QAction* exportAction() const { return export_; }
    QAction* printAction() const { return print_; }
    QAction* searchAction() const { return search_; }
    QAction* shortcutHelpAction() const { return shortcutHelp_; }
    QAction* sidebarAction() const { return sidebar_; }
    // View ▸ "Notifikasi logbook baru" (mentors only; otherwise none).
    QAction* notificationsAction() const { return notifications_; }
    QAction* closeWindowAction() const { return closeWindow_; }
    // File ▸ "Rekap semua peserta…" and "Cetak rekap semua peserta…", after "Cetak…" (the
    // roles with participants; none until added).
    void addRecapCommands(ShellRecap& recaps);
    QAction* recapAllAction() const { return recapAll_; }
    QAction* printRecapAllAction() const { return printRecapAll_; }
    const QList<QAction*>& navigationActions() const { return navigation_; }

    // What the sheet "Shortcut Keyboard" lists: the keys of every menu item, Esc, and for a
    // mentor the keys of the grading sheet and of the feedback bank.
    QList<ShortcutHelpRow> keyboardShortcutRows() const;

private:
    QAction* signOut_ = nullptr;
    QAction* refresh_ = nullptr;
    QAction* export_ = nullptr;
    QAction* print_ = nullptr;
    QAction* search_ = nullptr;
    QAction* shortcutHelp_ = nullptr;
    QAction* sidebar_ = nullptr;
    QAction* notifications_ = nullptr;
    QAction* closeWindow_ = nullptr;
    QMenu* file_ = nullptr;
    // Where File's items before "Tutup Jendela" end.
    QAction* fileTail_ = nullptr;
    QAction* recapAll_ = nullptr;
    QAction* printRecapAll_ = nullptr;
    QList<QAction*> navigation_;
    bool mentor_ = false;
};

// "Tampilkan / Sembunyikan Sidebar": ⌃⌘S on macOS, F9 elsewhere.
QKeySequence sidebarToggleKeys();
