#pragma once

#include "macos/overlays/toast.h"
#include "macos/shell/shell_pages.h"
#include "services/session_service.h"
#include "windows/windows_models.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

class ApiService;
class MacosShellState;
class QSplitter;
class Notifications;
class LogbookAttention;
class SeenLogbookStore;
class ShellContent;
class ShellExport;
class ShellOfflineBar;
class ShellPlatformMenu;
class ShellSidebar;
class ShellToolbar;

// The workspace of a signed-in staff user: the sidebar with the role's pages and the user,
// the toolbar with the page title, the search field and the reload button, and the content
// area with the page, the spinner or the error, all inside the workspace's menu bar. The
// state (MacosShellState) owns the data and the operations; this view follows it.
//
// The window's layout: the sidebar is resizable between 210 and 280 (238 at first), closes
// when dragged below 105, and is hidden while the window is at most 556 wide whatever its
// toggle says. The content is never narrower than 500: while the sidebar is shown, the
// shell's least width (and so the window's) is the sidebar's width plus 500.
class MacosShell : public QWidget {
    Q_OBJECT
public:
    using Logout = std::function<QCoro::Task<void>()>;
    using SessionChanged = std::function<QCoro::Task<void>(AppSession)>;

    static constexpr int narrowWindowWidth = 556;
    static constexpr int minimumContentWidth = 500;

    MacosShell(AppSession session, ApiService& api, Logout onLogout,
               SessionChanged onSessionChanged, QWidget* parent = nullptr);
    ~MacosShell() override;

    // A new session for the same shell (renewed tokens, an edited profile): the page, the
    // search text and the loaded data stay.
    void setSession(const AppSession& session);
    const AppSession& session() const;

    MacosShellState& state() const { return *state_; }
    // The view of page `id`: made from the page table (shell_pages.h) on first use and kept;
    // brought up to date first when it missed a change of what it follows while hidden.
    QWidget* page(PageId id);
    ShellPlatformMenu* menus() const { return menus_; }
    ShellSidebar* sidebar() const { return sidebar_; }
    ShellToolbar* toolbar() const { return toolbar_; }
    ShellContent* content() const { return content_; }
    // "Tidak ada koneksi ke server." under the toolbar; hidden while the server answers.
    ShellOfflineBar* offlineBar() const { return offlineBar_; }
    QSplitter* splitter() const { return splitter_; }
    // The view below the menu bar that holds the window's key bindings.
    QWidget* body() const { return body_; }
    // Whether the sidebar is on screen now (its toggle and the window's width decide).
    bool sidebarShown() const;

    // --- The sheets and dialogs of the workspace, opened over the window on the state's
    // requests (and by tests directly).
    // The review sheet on `logbook`, moving through the listed logbooks and following them
    // while it is open, saving through the shell's grade action with the drafts and the bank
    // of the account. A saved grade is announced and reloads: after "Simpan penilaian" once
    // the sheet has closed, after "Simpan & berikutnya" at once.
    QCoro::Task<void> reviewLogbook(WindowsLogbook logbook);
    // The profile editor; a saved change reaches the gate through its session hand-over.
    QCoro::Task<void> editProfile();
    // Asks for confirmation (saying how many drafts go) and signs out only on "Keluar".
    QCoro::Task<void> confirmLogout();

    // The export and print commands of the list on screen.
    ShellExport& exporter() const { return *export_; }

    // Confirms something over the window ("Penilaian tersimpan" for a saved grade); returns at
    // once with the new toast (none when the shell lies in no window). Each toast removes
    // exactly itself; toasts are neither merged nor queued.
    Toast* showToast(const QString& message = QStringLiteral("Penilaian tersimpan"),
                     Toast::Action action = {});
    // The clock of the toasts' timelines (tests advance their own).
    void setToastScheduler(ToastState::Scheduler scheduler) {
        toastScheduler_ = std::move(scheduler);
    }

    // Where new logbooks are announced and the count of those not graded is shown on the
    // application's icon (a mentor's shell); the shell owns it. Made by the output module when
    // the first load is in (none before); tests give one on a bus of their own.
    Notifications* notifier() const { return notifier_; }
    void setNotifier(Notifications* notifier);

    // View ▸ "Notifikasi logbook baru": announce new logbooks while the window is not active.
    static bool newLogbookNotificationsEnabled();
    static void setNewLogbookNotificationsEnabled(bool enabled);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderPage();
    void renderContent();
    // Brings the kept pages that follow one of `inputs` up to date: at once when shown, else
    // when next shown.
    void invalidatePages(PageInputs inputs);
    void syncPage(PageId id);
    void applySidebar();
    void applyMinimumWidth();
    // After a load: the sidebar's and the icon's count, and the news of new logbooks.
    void followLogbooks();
    QCoro::Task<void> announceNewLogbooks();
    // A notification was activated: the window comes forward on "Review Logbook" with the
    // logbooks still waiting for a grade.
    void showPendingLogbooks();

    // The three actions started on the state's requests. A failure the review ends with (its
    // reload's sign-out) is shown like a failed load's.
    void startReviewLogbook(const WindowsLogbook& logbook);

    ApiService& api_;
    SessionChanged onSessionChanged_;
    MacosShellState* state_;
    ShellExport* export_;
    QWidget* body_;
    ShellPlatformMenu* menus_;
    QSplitter* splitter_;
    ShellSidebar* sidebar_;
    ShellToolbar* toolbar_;
    ShellContent* content_;
    ShellOfflineBar* offlineBar_;
    int sidebarWidth_;
    bool shownOnce_ = false;
    ToastState::Scheduler toastScheduler_;
    Notifications* notifier_ = nullptr;
    std::unique_ptr<SeenLogbookStore> seenLogbooks_;
    LogbookAttention* attention_ = nullptr;
    std::map<PageId, QPointer<QWidget>> pages_;
    std::set<PageId> stalePages_;
};
