/*
 * MacosShell builds the signed-in workspace around a MacosShellState, which holds the session, the
 * data, the selected page and the sidebar's open state. A sidebar and a column of toolbar, offline
 * bar and content sit in a splitter, all wrapped in the shell's platform menus. The widgets pass
 * user input to the state and redraw on its signals. Pages are made on first view and kept. When
 * the state reports changed inputs, the visible page is updated at once and hidden ones are marked
 * stale until next fetched. Review, profile and sign-out dialogs run as coroutines that check
 * after each wait that the shell still exists.
 */
#include "macos/shell/shell.h"

#include "macos/components/components.h"
#include "macos/overlays/dialogs.h"
#include "macos/sheets/edit_profile_sheet.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/logbook_attention.h"
#include "macos/shell/shell_actions.h"
#include "macos/shell/shell_content.h"
#include "macos/shell/shell_export.h"
#include "macos/shell/shell_menus.h"
#include "macos/shell/shell_offline_bar.h"
#include "macos/shell/shell_recap.h"
#include "macos/shell/shell_sidebar.h"
#include "macos/shell/shell_state.h"
#include "macos/shell/shell_toolbar.h"
#include "macos/shell/sidebar_profile.h"
#include "macos/style/accessibility_settings.h"

#include "platform/output_module.h"
#include "platform/window_manager.h"
#include "services/detached_task.h"
#include "services/feedback_bank.h"
#include "services/grade_outbox.h"
#include "services/review_drafts.h"
#include "services/seen_logbooks.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QSettings>
#include <QSplitter>

#include <algorithm>
#include <memory>

namespace {

// The splitter's handle: a hairline at the sidebar's edge with a little room to grab.
class SidebarHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The whole handle is filled with the canvas colour; at the handle width of 1 set below,
        // that is the hairline.
        painter.fillRect(rect(), canvas(this));
    }
};

class ShellSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    // QSplitter calls createHandle for each handle it adds, so every handle of this splitter is a
    // SidebarHandle.
    QSplitterHandle* createHandle() override { return new SidebarHandle(orientation(), this); }
};

} // namespace

MacosShell::MacosShell(AppSession session, ApiService& api, Logout onLogout,
                       SessionChanged onSessionChanged, QWidget* parent)
    : QWidget(parent), api_(api), onSessionChanged_(std::move(onSessionChanged)),
      sidebarWidth_(ShellSidebar::startWidth) {
    // The state is a child of the shell, yet the destructor deletes it explicitly, after the pages
    // and menus that call into it.
    state_ = new MacosShellState(std::move(session), api, std::move(onLogout), this);
    MacosShellState* state = state_;
    export_ = new ShellExport(*state_, this, state_);
    const QList<Destination>& pages = state_->destinations();
    // The recap exists only when the role has a participants page. Otherwise recap_ stays null and
    // each recap entry point does nothing.
    if (std::any_of(pages.begin(), pages.end(),
                    [](const Destination& page) { return page.id == PageId::participants; })) {
        recap_ = new ShellRecap(*state_, this, state_);
    }
    connect(state_, &MacosShellState::pageInputsChanged, this,
            [this](PageInputs inputs) { invalidatePages(inputs); });

    body_ = new QWidget;
    // ClickFocus lets the body hold the keyboard focus that showEvent gives it, so the menus'
    // shortcuts work before anything else is clicked.
    body_->setFocusPolicy(Qt::ClickFocus);
    auto* bodyLayout = new QHBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);

    sidebar_ = new ShellSidebar(
        state->destinations(), state->user(), [state](int index) { state->selectPage(index); },
        [state] { state->startConfirmLogout(); });

    auto* main = new QWidget;
    // The content keeps its least width beside the sidebar; the window grows instead.
    main->setMinimumWidth(minimumContentWidth);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    // The toolbar, the content's error view and the offline bar each get their own callback, and
    // each one starts the same refresh.
    toolbar_ = new ShellToolbar([state] { state->startRefresh(); });
    content_ = new ShellContent([state] { state->startRefresh(); });
    offlineBar_ = new ShellOfflineBar([state] { state->startRefresh(); });
    offlineBar_->hide();
    mainLayout->addWidget(toolbar_);
    mainLayout->addWidget(offlineBar_);
    mainLayout->addWidget(content_, 1);

    splitter_ = new ShellSplitter(Qt::Horizontal);
    splitter_->setHandleWidth(1);
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(main);
    // Only the sidebar may be dragged to zero width; the content column can never collapse.
    splitter_->setCollapsible(0, true);
    splitter_->setCollapsible(1, false);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // setSizes scales these values to the splitter's actual width, so the content's value only
    // needs to be large. applySidebar sets exact widths once the window's width is known.
    splitter_->setSizes({sidebarWidth_, 10000});
    bodyLayout->addWidget(splitter_);

    // body_ becomes the child of the menu host, which is the only widget in the shell's own
    // layout.
    menus_ = new ShellPlatformMenu(*state_, *export_, body_);
    if (recap_) {
        menus_->addRecapCommands(*recap_);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(menus_);

    // Dragged below half its least width the splitter collapses the sidebar: that closes it.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        // value(0) gives 0 when the splitter reports no sizes.
        const int width = splitter_->sizes().value(0);
        if (width > 0) {
            // The last dragged width is kept for reopening the sidebar and for the window's
            // minimum width.
            sidebarWidth_ = width;
            applyMinimumWidth();
        } else if (!sidebar_->isHidden()) {
            state_->setSidebarOpen(false);
        }
    });

    SearchField* search = toolbar_->searchField();
    connect(search, &QLineEdit::textChanged, state_, &MacosShellState::setSearchText);
    connect(state_, &MacosShellState::searchTextChanged, search, [search](const QString& text) {
        // setText would emit textChanged back into setSearchText and move the cursor, so an equal
        // text is left alone.
        if (search->text() != text) {
            search->setText(text);
        }
    });
    connect(state_, &MacosShellState::searchFocusRequested, search, [search] {
        search->setFocus(Qt::ShortcutFocusReason);
        search->selectAll();
    });
    connect(state_, &MacosShellState::pageChanged, this, &MacosShell::renderPage);
    connect(state_, &MacosShellState::loadStateChanged, this, &MacosShell::renderContent);
    connect(state_, &MacosShellState::dataChanged, this, [this] {
        // After every load, the content's "updated" time and the offline bar's data time show the
        // state's latest time.
        content_->setUpdatedAt(state_->lastUpdated());
        offlineBar_->setDataTime(state_->lastUpdated());
    });
    connect(state_, &MacosShellState::offlineChanged, this, [this](bool offline) {
        offlineBar_->setDataTime(state_->lastUpdated());
        offlineBar_->setVisible(offline);
        // A photo that could not come while the server was away (an offline start) comes now.
        if (!offline) {
            // Going back online retries the sidebar photo.
            sidebar_->profile()->avatar()->retryPhoto();
        }
    });
    connect(state_, &MacosShellState::sessionChanged, this,
            [this] { sidebar_->setUser(state_->user()); });
    connect(state_, &MacosShellState::sidebarOpenChanged, this, &MacosShell::applySidebar);
    connect(state_, &MacosShellState::gradeSaved, this, [this] { showToast(); });
    connect(state_, &MacosShellState::toastRequested, this,
            [this](const QString& message) { showToast(message); });
    connect(state_, &MacosShellState::reviewRequested, this, &MacosShell::startReviewLogbook);
    connect(state_, &MacosShellState::outboxChanged, this, [this] {
        const GradeOutbox* outbox = state_->outbox();
        // The sidebar shows how many grades wait in the outbox, or 0 when the account has none.
        sidebar_->setUnsentGrades(outbox ? outbox->pendingCount() : 0);
    });
    connect(state_, &MacosShellState::profileEditorRequested, this,
            [this] { startDetached(editProfile(), this); });
    connect(state_, &MacosShellState::logoutConfirmationRequested, this,
            [this] { startDetached(confirmLogout(), this); });
    // Back in front, the accessibility settings may have changed meanwhile.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState applicationState) {
                // Only once the state has started, which happens on the first show.
                if (applicationState == Qt::ApplicationActive && state_->started()) {
                    MacosAccessibilitySettings& settings = MacosAccessibilityScope::of(this);
                    startDetached(settings.refresh(), &settings);
                }
            });
    // The toast's button holds a QPointer to the exporter and a copy of the path, so a click after
    // the exporter is gone does nothing.
    const auto exported = [this](const QString& path) {
        showToast(QStringLiteral("Ekspor selesai"),
                  {QStringLiteral("Tampilkan di folder"),
                   [exporter = QPointer<ShellExport>(export_), path] {
                       if (exporter) {
                           exporter->reveal(path);
                       }
                   }});
    };
    connect(export_, &ShellExport::exported, this, exported);
    if (recap_) {
        // The recap's exports get the same toast.
        connect(recap_, &ShellRecap::exported, this, exported);
    }
    // Only mentors track new logbooks. For other roles, attention_ stays unset and followLogbooks
    // is never connected.
    if (state_->user().role == UserRole::mentor) {
        seenLogbooks_ = std::make_unique<SeenLogbookStore>();
        attention_ = new LogbookAttention(state_->user().id, *seenLogbooks_, this);
        connect(state_, &MacosShellState::dataChanged, this, &MacosShell::followLogbooks);
    }

    offlineBar_->setVisible(state_->offline());
    // The first render runs before the shell is shown; the state itself starts in showEvent.
    renderPage();
    applyMinimumWidth();
}

MacosShell::~MacosShell() {
    if (notifier_) {
        // The count belongs to the session on screen.
        notifier_->setBadgeCount(0);
    }
    // The pages call into the state: the views go first, with the pages that never made it
    // into the view.
    for (auto& [id, page] : pages_) {
        // Pages with a parent were put into the content view and go with it. A page never shown
        // has no parent and is deleted here, still before the state.
        if (page && !page->parent()) {
            delete page.data();
        }
    }
    // menus_ holds the body and every widget in it, so deleting it here keeps each view from
    // outliving the state.
    delete menus_;
    delete state_;
}

void MacosShell::exportParticipantRecap(const WindowsParticipant& participant) {
    if (recap_) {
        startDetached(recap_->exportParticipant(participant), recap_);
    }
}

void MacosShell::printParticipantRecap(const WindowsParticipant& participant) {
    if (recap_) {
        startDetached(recap_->printParticipant(participant), recap_);
    }
}

QWidget* MacosShell::page(PageId id) {
    auto found = pages_.find(id);
    // A null entry means the page was destroyed, and it is made again below. A kept page marked
    // stale is synced before it is handed out.
    if (found != pages_.end() && found->second) {
        if (stalePages_.contains(id)) {
            syncPage(id);
        }
        return found->second;
    }
    // A page is made through its binding. A new one reflects the current state, so it leaves the
    // stale set.
    QWidget* created = shellPage(id).binding.create(*state_);
    pages_[id] = created;
    stalePages_.erase(id);
    return created;
}

void MacosShell::invalidatePages(PageInputs inputs) {
    const std::optional<PageId> current = state_->currentPage();
    for (const auto& [id, page] : pages_) {
        // follows is a bit mask of inputs. A page is touched when it follows any of the inputs
        // that changed.
        if (!page || !(shellPage(id).binding.follows & inputs)) {
            continue;
        }
        // Only the page on screen updates at once; the others wait until page() next fetches them.
        if (id == current) {
            syncPage(id);
        } else {
            stalePages_.insert(id);
        }
    }
}

void MacosShell::syncPage(PageId id) {
    // The stale mark goes first, so a page without an update function is not marked again.
    stalePages_.erase(id);
    const auto found = pages_.find(id);
    const PageBinding& binding = shellPage(id).binding;
    // A page whose binding has no update function is only ever made, never refreshed in place.
    if (found == pages_.end() || !found->second || !binding.update) {
        return;
    }
    binding.update(*found->second, *state_);
}

void MacosShell::setSession(const AppSession& session) {
    state_->setSession(session);
}

const AppSession& MacosShell::session() const {
    return state_->session();
}

// ---- Sheets and dialogs

QCoro::Task<void> MacosShell::reviewLogbook(WindowsLogbook logbook) {
    QPointer<MacosShell> self(this);
    // The drafts, feedback bank and outbox are loaded before the sheet is built. The shell may be
    // gone when the wait ends.
    co_await state_->loadWorkbench();
    if (!self) {
        co_return;
    }
    MacosShellState* state = state_;
    QPointer<MacosShellState> watched(state);
    // The token is read when the grade is sent, so one renewed while the sheet was open is used.
    const QString opened = state->token();
    // If the state is destroyed before the grade is sent, the token the sheet opened with is used.
    auto currentToken = [watched, opened] { return watched ? watched->token() : opened; };
    ReviewWorkbench workbench;
    workbench.drafts = state->drafts();
    workbench.bank = state->feedbackBank();
    workbench.outbox = state->outbox();
    workbench.showToast = [self](const QString& message) {
        if (self) {
            self->showToast(message);
        }
    };
    auto* sheet =
        makeReviewSheet(ReviewNavigator::within(state->listedLogbooks(), logbook),
                        gradeSaveAction(api_, std::move(currentToken)), std::move(workbench));
    // The sheet follows the list as the page shows it: after a load, a search or a chip.
    ReviewSheetState* review = sheet->state();
    const auto follow = [watched, review] {
        if (watched) {
            review->updateList(watched->listedLogbooks(), watched->logbooks());
        }
    };
    // The review state is the receiver of these connections, so they end with the sheet. Each one
    // re-reads the lists through the QPointer.
    connect(state, &MacosShellState::dataChanged, review, follow);
    connect(state, &MacosShellState::searchTextChanged, review, follow);
    connect(state, &MacosShellState::logbookFilterChanged, review, follow);
    // "Simpan & berikutnya": the sheet stays on the next logbook while the data reloads.
    connect(review, &ReviewSheetState::savedAndAdvanced, state,
            &MacosShellState::gradeSavedAndAdvanced);
    // True only when the sheet closed with a saved grade.
    const bool saved = co_await runReviewSheet(this, sheet);
    if (!self || !saved) {
        co_return;
    }
    // The closing reload is awaited, so a failure there reaches the handler in startReviewLogbook.
    co_await self->state_->gradeSavedAndClosed();
}

QCoro::Task<void> MacosShell::editProfile() {
    // The editor reads the session when it saves, so tokens renewed while it was open are the
    // ones handed back to the gate.
    QPointer<MacosShellState> state(state_);
    const AppSession opened = state_->session();
    // Same fallback as for the review: the session that was opened when the state is gone.
    auto currentSession = [state, opened] { return state ? state->session() : opened; };
    co_await runProfileEditor(
        this, opened.user, profileSaveAction(api_, std::move(currentSession), onSessionChanged_));
}

QCoro::Task<void> MacosShell::confirmLogout() {
    QPointer<MacosShell> self(this);
    // The two counts are asked one after the other, with the shell checked after each wait, and
    // both are shown in the confirmation.
    const qsizetype draftCount = co_await state_->draftsLostBySignOut();
    if (!self) {
        co_return;
    }
    const qsizetype unsent = co_await self->state_->unsentGradesLostBySignOut();
    if (!self) {
        co_return;
    }
    const std::optional<bool> answer = co_await showConfirmation(this, draftCount, unsent);
    // Closed any other way than with "Keluar": the user stays signed in.
    if (self && answer.value_or(false)) {
        co_await self->state_->signOut();
    }
}

void MacosShell::startReviewLogbook(const WindowsLogbook& logbook) {
    // The reload after a saved grade may sign out, and that may fail like any load's.
    startDetached(reviewLogbook(logbook), this,
                  [state = QPointer<MacosShellState>(state_)](std::exception_ptr failure) {
                      if (state) {
                          state->showFailure(failure);
                      }
                  });
}

bool MacosShell::sidebarShown() const {
    // A sidebar counts as shown only when it is visible and the splitter gives it some width.
    return !sidebar_->isHidden() && splitter_->sizes().value(0) > 0;
}

void MacosShell::renderPage() {
    sidebar_->setCurrentIndex(state_->selectedIndex());
    toolbar_->setTitle(state_->currentTitle());
    toolbar_->setSearchVisible(state_->pageIsSearchable());
    renderContent();
}

void MacosShell::renderContent() {
    toolbar_->setRefreshing(state_->refreshing());
    if (state_->loading()) {
        content_->showSpinner();
    } else if (state_->errorMessage()) {
        content_->showError(*state_->errorMessage());
    } else if (const std::optional<PageId> current = state_->currentPage()) {
        const PageId id = *current;
        content_->showPage(state_->currentTitle(), [this, id] { return page(id); });
        // A kept page may have missed changes while hidden.
        page(id);
    } else {
        // A role without pages (the gate never shows the shell for one): an empty column.
        content_->showPage(QString(), {});
    }
}

Toast* MacosShell::showToast(const QString& message, Toast::Action action) {
    QWidget* layer = Toast::layerFor(this);
    if (!layer) {
        return nullptr;
    }
    // The close callback needs the toast, which does not exist yet, so it reads a shared QPointer
    // that is filled in just after. A toast that is already deleted is skipped.
    auto entry = std::make_shared<QPointer<Toast>>();
    auto* toast = new Toast(
        message,
        [entry] {
            if (*entry) {
                (*entry)->deleteLater();
            }
        },
        layer, toastScheduler_, std::move(action));
    toast->setOpener(this);
    *entry = toast;
    return toast;
}

void MacosShell::setNotifier(Notifications* notifier) {
    if (notifier_ == notifier) {
        return;
    }
    // A new notifier replaces and deletes the old one; the shell owns the new one by parenting it.
    delete notifier_;
    notifier_ = notifier;
    if (notifier_) {
        notifier_->setParent(this);
        // Clicking a notification opens the pending logbooks.
        connect(notifier_, &Notifications::activated, this, &MacosShell::showPendingLogbooks);
    }
}

bool MacosShell::newLogbookNotificationsEnabled() {
    // When nothing is stored, the setting defaults to enabled.
    return QSettings().value(QStringLiteral("notifications/new_logbooks"), true).toBool();
}

void MacosShell::setNewLogbookNotificationsEnabled(bool enabled) {
    QSettings().setValue(QStringLiteral("notifications/new_logbooks"), enabled);
}

void MacosShell::followLogbooks() {
    // The count of logbooks not yet graded feeds both the sidebar badge and the notifier's badge.
    const qsizetype pending = state_->logbookCounts().pending();
    sidebar_->setBadge(PageId::logbooks, pending, QStringLiteral("belum dinilai"));
    // The desktop's notifications are first needed now: the module and the session bus are
    // not touched before the first load is in.
    if (!notifier_) {
        if (OutputModule* output = outputModule()) {
            setNotifier(output->makeNotifications(this));
        }
    }
    if (notifier_) {
        notifier_->setBadgeCount(pending);
    }
    // This runs after every load; LogbookAttention returns nothing for a load that arrives while
    // its previous check still waits.
    startDetached(announceNewLogbooks(), this);
}

QCoro::Task<void> MacosShell::announceNewLogbooks() {
    QPointer<MacosShell> self(this);
    // No notification while the window is active or the setting is off. The logbooks are still
    // recorded as seen, so they are not announced later.
    const bool announce = newLogbookNotificationsEnabled() && !window()->isActiveWindow();
    const std::optional<LogbookAttention::Announcement> announcement =
        co_await attention_->loaded(state_->logbooks(), announce);
    // Without an output module there is no notifier, and the announcement is dropped.
    if (self && announcement && notifier_) {
        notifier_->notify(announcement->title, announcement->body);
    }
}

void MacosShell::showPendingLogbooks() {
    const QList<Destination>& pages = state_->destinations();
    for (int index = 0; index < pages.size(); ++index) {
        if (pages.at(index).id == PageId::logbooks) {
            // The logbooks page is selected and filtered to the pending ones, which are what the
            // notification announced.
            state_->selectPage(index);
            state_->setLogbookFilter(LogbookFilter::pending);
        }
    }
    // The window is shown and focused, even if it was hidden or behind others.
    WindowManager manager(window());
    manager.show();
    manager.focus();
}

void MacosShell::applySidebar() {
    // Below narrowWindowWidth the sidebar hides even when the state says open. The state is
    // untouched, so widening the window shows it again.
    const bool wanted = state_->sidebarOpen() && window()->width() > narrowWindowWidth;
    // Nothing to change when the visibility already matches, and a wanted sidebar already has some
    // width.
    if (wanted == !sidebar_->isHidden() && (!wanted || splitter_->sizes().value(0) > 0)) {
        return;
    }
    if (wanted) {
        sidebar_->show();
        const int total = splitter_->width();
        // Example: a 1000-pixel splitter with a 240-pixel sidebar gives {240, 760}. max keeps the
        // content at least 1 pixel wide.
        splitter_->setSizes({sidebarWidth_, std::max(1, total - sidebarWidth_)});
    } else {
        sidebar_->hide();
    }
    applyMinimumWidth();
}

void MacosShell::applyMinimumWidth() {
    // With the sidebar shown the window cannot be narrowed below the sidebar and the least
    // content width together; the splitter then never squeezes the content or the sidebar.
    const int sidebar = sidebar_->isHidden() ? 0 : sidebarWidth_ + splitter_->handleWidth();
    setMinimumWidth(sidebar + minimumContentWidth);
}

void MacosShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each show re-checks the sidebar against the window's current width.
    applySidebar();
    if (!shownOnce_) {
        shownOnce_ = true;
        // The state starts loading only on the first show; later shows only apply the sidebar.
        state_->start();
        // The shortcuts work at once: the window and the shell take the keyboard.
        window()->activateWindow();
        body_->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void MacosShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize across narrowWindowWidth hides or shows the sidebar.
    applySidebar();
}
