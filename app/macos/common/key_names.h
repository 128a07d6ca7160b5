#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// Keys as the platform names them. On macOS the glyphs of its menus, the Command key first:
// "⌘R", "⌘⇧K", "⌘⌃S", "⌘↩", "⌘↑". Elsewhere Qt's native text: "Ctrl+R", "Ctrl+Shift+K",
// "Ctrl+Return", "F9".
QString shortcutText(const QKeySequence& keys);
// The macOS form, on every platform.
QString appleShortcutText(const QKeySequence& keys);

// A run of keys that do one thing each in turn, named by the first and the last: "⌘1…⌘5".
QString shortcutRangeText(const QKeySequence& first, const QKeySequence& last);

// A tooltip naming its key: "Cari (⌘F)" on macOS, "Cari (Ctrl+F)" elsewhere.
QString withShortcut(const QString& label, const QKeySequence& keys);

// The platform the program runs on, for the about dialog: "macOS universal — Intel & Apple
// silicon" on macOS, otherwise the system's own name and the processor, for example
// "Debian GNU/Linux 12 (bookworm) — x86_64".
QString platformDescription();

// One line of the sheet "Shortcut Keyboard": the key cap, then what the keys do. A line with
// empty keys is the heading of the lines below it.
struct ShortcutHelpRow {
    QString keys;
    QString description;

    friend bool operator==(const ShortcutHelpRow&, const ShortcutHelpRow&) = default;
};

// A key binding of a view that is not always open (a sheet), described where it is bound, so
// that the sheet "Shortcut Keyboard" lists it from the same table the view binds.
struct ViewShortcut {
    // The keys; the first is the one named in help and tooltips, the others do the same.
    QList<QKeySequence> keys;
    // What they do, as the sheet "Shortcut Keyboard" says it.
    QString description;
    // Bindings next to each other with the same group share one line of the sheet, their keys
    // joined by " / " ("⌘[ / ⌘]") and the group as its description.
    QString group;
};

// The lines of a view's bindings under `heading`.
QList<ShortcutHelpRow> shortcutHelpRows(const QString& heading,
                                        const QList<ViewShortcut>& shortcuts);
