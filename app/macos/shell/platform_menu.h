#pragma once

#include "macos/common/key_names.h"

#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// Puts a view's menus into the menu bar of the window that shows it, for as long as the view
// is shown. Inside a QMainWindow that is the window's own (on macOS the native) menu bar; a
// view shown in a plain window carries its own bar above its content.
class PlatformMenuHost : public QWidget {
    Q_OBJECT
public:
    explicit PlatformMenuHost(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    // The menus this view shows, in order; the view owns them.
    const QList<QMenu*>& menus() const { return menus_; }
    // The bar the menus are in right now (the window's, or the view's own).
    QMenuBar* menuBar() const { return bar_; }
    // The keys of the menus' items as lines of the sheet "Shortcut Keyboard", in menu order:
    // every item with a shortcut, described as setShortcutHelp says or else by its label.
    // Items of one help group next to each other share a line ("⌘1…⌘5").
    QList<ShortcutHelpRow> menuShortcutRows() const;

protected:
    // Adds a menu; call from the constructor of a subclass, in menu order.
    QMenu* addMenu(const QString& title);
    void showEvent(QShowEvent* event) override;

private:
    void install();

    QWidget* child_;
    QVBoxLayout* layout_;
    QList<QMenu*> menus_;
    QPointer<QMenuBar> bar_;
    QMenuBar* ownBar_ = nullptr;
};

// The minimal menu bar while the session is restored and on the login screen: one menu
// "Kestrel" with "Tentang Kestrel" and, in its own group, the platform's Quit item.
class SimplePlatformMenu : public PlatformMenuHost {
    Q_OBJECT
public:
    explicit SimplePlatformMenu(QWidget* child, QWidget* parent = nullptr);
};

// How the sheet "Shortcut Keyboard" describes the keys of `action` (by default its label);
// actions of one `group` next to each other in a menu share one line, described by the group.
void setShortcutHelp(QAction* action, const QString& description, const QString& group = {});

// The application menu's "Tentang Kestrel" (opens the about dialog over `context`).
QAction* addAboutAction(QMenu* menu, QWidget* context);
// The platform's own Quit item, in a group of its own.
QAction* addQuitAction(QMenu* menu);
