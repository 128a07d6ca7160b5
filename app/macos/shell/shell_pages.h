#pragma once

#include "macos/style/icons.h"
#include "models/app_user.h"

#include <QFlags>
#include <QList>
#include <QString>

#include <functional>

class MacosShellState;
class QWidget;

// The pages of the shell. A page is known by this identity; its title is only what the
// sidebar, the toolbar and the menu "Navigasi" show.
enum class PageId { dashboard, participants, logbooks, mentors, summary, profile };

// What a page shows besides its own widgets: a kept page is brought up to date when one of
// these changes.
enum class PageInput {
    data = 0x1,    // a load stored new monitoring data
    search = 0x2,  // the search text changed
    user = 0x4,    // the signed-in user changed (an edited profile)
    filter = 0x8,  // the chip of a list changed (logbooks, participants)
    drafts = 0x10, // the logbooks with a draft of a grade changed
};
Q_DECLARE_FLAGS(PageInputs, PageInput)
Q_DECLARE_OPERATORS_FOR_FLAGS(PageInputs)

// How the shell makes a page and keeps it current: `create` builds it from the shell's state
// on first use, `update` puts the state into the kept page again after a change of one of
// `follows`.
struct PageBinding {
    PageInputs follows;
    std::function<QWidget*(MacosShellState&)> create;
    std::function<void(QWidget&, MacosShellState&)> update;
};

// One row of the shell's page table.
struct ShellPage {
    PageId id;
    QString title;
    Icon icon;
    // The toolbar shows the search field on this page, and ⌘F focuses it.
    bool searchable;
    PageBinding binding;
};

// The row of `id` in the page table.
const ShellPage& shellPage(PageId id);

// One page of the shell as the sidebar and the menus list it: its identity, title and icon.
struct Destination {
    PageId id;
    QString title;
    Icon icon;

    friend bool operator==(const Destination&, const Destination&) = default;
};

// The pages of a role, in sidebar order; none for the roles the shell is never built for.
QList<Destination> destinationsFor(UserRole role);
