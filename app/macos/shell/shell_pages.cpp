/*
 * Describes each shell page as a ShellPage row whose PageBinding names the inputs it follows, how
 * to create its widget from the shell state and how to refresh an existing widget. bind<> wraps a
 * typed update so the generic binding can receive a QWidget& and cast it back to the type its
 * create returned. The roles pick ordered subsets of the same table through destinationsFor, which
 * yields the navigation entries. Pages that call back into the state capture it by QPointer, so a
 * callback after the state is gone is ignored.
 */
#include "macos/shell/shell_pages.h"

#include "macos/pages/dashboard_page.h"
#include "macos/pages/logbook_list_model.h"
#include "macos/pages/logbook_page.h"
#include "macos/pages/mentor_page.h"
#include "macos/pages/participant_page.h"
#include "macos/pages/profile_page.h"
#include "macos/pages/summary_page.h"
#include "macos/shell/shell_state.h"
#include "services/grade_outbox.h"

#include <QPointer>
#include <QWidget>

namespace {

// The cards' marks of the grades waiting in the account's outbox.
QHash<qint64, LogbookListModel::OutboxMark> outboxMarks(const MacosShellState& shell) {
    // Keyed by logbook id; when one logbook has several outbox entries the last one iterated wins,
    // so a failed entry followed by a pending one marks the card pending. With no outbox the map
    // is empty and no card is marked.
    QHash<qint64, LogbookListModel::OutboxMark> marks;
    if (const GradeOutbox* outbox = shell.outbox()) {
        for (const OutboxGrade& grade : outbox->items()) {
            marks.insert(grade.logbookId, grade.failed ? LogbookListModel::OutboxMark::failed
                                                       : LogbookListModel::OutboxMark::pending);
        }
    }
    return marks;
}

// A binding for pages of type `Page`: the update is handed the page as the very type its
// `create` made.
template <typename Page>
PageBinding bind(PageInputs follows, std::function<Page*(MacosShellState&)> create,
                 std::function<void(Page&, MacosShellState&)> update = {}) {
    // binding.update stays empty when no update was given.
    PageBinding binding{follows, std::move(create), {}};
    if (update) {
        binding.update = [update = std::move(update)](QWidget& page, MacosShellState& shell) {
            // The static_cast relies on this widget having been made by the same binding's create,
            // as a Page.
            update(static_cast<Page&>(page), shell);
        };
    }
    return binding;
}

// The dashboard shows the whole of the role's data whatever the search text says, and greets
// the user by name.
PageBinding dashboardPage() {
    return bind<DashboardPage>(
        PageInput::data | PageInput::user,
        [](MacosShellState& shell) {
            // Create and update both pass the full participant, logbook and mentor lists rather
            // than the listed ones, which matches the binding not following search or filter.
            return new DashboardPage(shell.user(), shell.participants(), shell.logbooks(),
                                     shell.mentors(), shell.summary(), shell.attendanceTrend());
        },
        [](DashboardPage& page, MacosShellState& shell) {
            page.setData(shell.user(), shell.participants(), shell.logbooks(), shell.mentors(),
                         shell.summary(), shell.attendanceTrend());
        });
}

// The participants narrowed by the chip and the search, with the counts of the whole loaded
// list.
PageBinding participantPage() {
    return bind<ParticipantPage>(
        PageInput::data | PageInput::search | PageInput::filter,
        [](MacosShellState& shell) {
            // The filter callback holds a QPointer to the state, so a chip chosen after the state
            // is destroyed does nothing.
            QPointer<MacosShellState> self(&shell);
            auto* page = new ParticipantPage(shell.listedParticipants());
            page->setOverview(shell.participantCounts(), shell.participantFilter());
            page->setSearchText(shell.searchText());
            page->setOnFilter([self](ParticipantFilter filter) {
                if (self) {
                    self->setParticipantFilter(filter);
                }
            });
            return page;
        },
        [](ParticipantPage& page, MacosShellState& shell) {
            // Repeats create's setup except the filter callback, which stays attached to the
            // widget from its creation.
            page.setParticipants(shell.listedParticipants());
            page.setOverview(shell.participantCounts(), shell.participantFilter());
            page.setSearchText(shell.searchText());
        });
}

PageBinding mentorPage() {
    // Mentors have no chip, so this binding follows only data and search.
    return bind<MentorPage>(
        PageInput::data | PageInput::search,
        [](MacosShellState& shell) {
            auto* page = new MentorPage(shell.filteredMentors());
            page->setSearchText(shell.searchText());
            return page;
        },
        [](MentorPage& page, MacosShellState& shell) {
            page.setMentors(shell.filteredMentors());
            page.setSearchText(shell.searchText());
        });
}

// The logbooks narrowed by the chip and the search, with the counts of the whole loaded list.
PageBinding logbookPage() {
    // Only this binding follows drafts, since only the logbook cards show draft marks; the outbox
    // marks are rebuilt on each update from the outbox's current items.
    return bind<LogbookPage>(
        PageInput::data | PageInput::search | PageInput::filter | PageInput::drafts,
        [](MacosShellState& shell) {
            QPointer<MacosShellState> self(&shell);
            auto* page =
                new LogbookPage(shell.listedLogbooks(), [self](const WindowsLogbook& logbook) {
                    if (self) {
                        self->startReviewLogbook(logbook);
                    }
                });
            page->setOverview(shell.logbookCounts(), shell.logbookFilter());
            page->setSearchText(shell.searchText());
            page->model()->setDrafted(shell.draftedLogbooks());
            page->model()->setOutboxMarks(outboxMarks(shell));
            page->setOnFilter([self](LogbookFilter filter) {
                if (self) {
                    self->setLogbookFilter(filter);
                }
            });
            return page;
        },
        [](LogbookPage& page, MacosShellState& shell) {
            page.setLogbooks(shell.listedLogbooks());
            page.setOverview(shell.logbookCounts(), shell.logbookFilter());
            page.setSearchText(shell.searchText());
            page.model()->setDrafted(shell.draftedLogbooks());
            page.model()->setOutboxMarks(outboxMarks(shell));
        });
}

PageBinding summaryPage() {
    // Follows data only: the summary ignores search and filter.
    return bind<SummaryPage>(
        PageInput::data, [](MacosShellState& shell) { return new SummaryPage(shell.summary()); },
        [](SummaryPage& page, MacosShellState& shell) { page.setSummary(shell.summary()); });
}

PageBinding profilePage() {
    // Follows only the user, as the profile shows nothing of the loaded data; its edit action goes
    // through the QPointer to the state.
    return bind<ProfilePage>(
        PageInput::user,
        [](MacosShellState& shell) {
            QPointer<MacosShellState> self(&shell);
            return new ProfilePage(shell.user(), [self] {
                if (self) {
                    self->startEditProfile();
                }
            });
        },
        [](ProfilePage& page, MacosShellState& shell) { page.setUser(shell.user()); });
}

// Named flags that keep the searchable column of pageTable readable.
constexpr bool searchable = true;
constexpr bool notSearchable = false;

// Every page of the shell, one row each. The roles pick their pages from it in
// destinationsFor().
const QList<ShellPage>& pageTable() {
    // Built once on first use, bindings included; shellPage and destinationsOf both read this same
    // table.
    static const QList<ShellPage> table{
        {PageId::dashboard, QStringLiteral("Dashboard"), Icon::house, notSearchable,
         dashboardPage()},
        {PageId::participants, QStringLiteral("Peserta"), Icon::people, searchable,
         participantPage()},
        {PageId::logbooks, QStringLiteral("Review Logbook"), Icon::document, searchable,
         logbookPage()},
        {PageId::mentors, QStringLiteral("Daftar Mentor"), Icon::group, searchable, mentorPage()},
        {PageId::summary, QStringLiteral("Ringkasan Sistem"), Icon::chart, notSearchable,
         summaryPage()},
        {PageId::profile, QStringLiteral("Profil"), Icon::personCircle, notSearchable,
         profilePage()},
    };
    return table;
}

// Keeps the order of `pages`, which becomes the order of the returned destinations.
QList<Destination> destinationsOf(std::initializer_list<PageId> pages) {
    QList<Destination> destinations;
    for (PageId id : pages) {
        const ShellPage& page = shellPage(id);
        destinations.append({page.id, page.title, page.icon});
    }
    return destinations;
}

} // namespace

// Linear lookup; an id with no row in the table is treated as impossible (Q_UNREACHABLE).
const ShellPage& shellPage(PageId id) {
    const QList<ShellPage>& table = pageTable();
    for (const ShellPage& page : table) {
        if (page.id == id) {
            return page;
        }
    }
    Q_UNREACHABLE();
}

QList<Destination> destinationsFor(UserRole role) {
    // A mentor gets five destinations, dashboard first and profile last, a guruPendamping four, an
    // admin three.
    switch (role) {
    case UserRole::admin:
        return destinationsOf({PageId::dashboard, PageId::summary, PageId::profile});
    case UserRole::mentor:
        return destinationsOf({PageId::dashboard, PageId::participants, PageId::logbooks,
                               PageId::mentors, PageId::profile});
    case UserRole::guruPendamping:
        return destinationsOf(
            {PageId::dashboard, PageId::participants, PageId::mentors, PageId::profile});
    // peserta and verifikator fall through to an empty list.
    case UserRole::peserta:
    case UserRole::verifikator:
        break;
    }
    return {};
}
