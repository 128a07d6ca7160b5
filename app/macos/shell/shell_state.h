#pragma once

#include "macos/pages/logbook_filter.h"
#include "macos/pages/participant_filter.h"
#include "macos/shell/shell_pages.h"
#include "models/internship_mentor.h"
#include "models/json_value.h"
#include "services/session_service.h"
#include "windows/windows_models.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class ApiService;
class FeedbackBank;
class GradeOutbox;
class WorkspaceCache;
struct WorkspaceRecords;
class QTimer;
class ReviewDraftStore;

// The state and the operations of the workspace shell: the session, the selected page, the
// search text, the monitoring data of the role and the load that fetches it (at start, every
// 60 seconds, when the application becomes active again and on request; one at a time, later
// requests dropped). The view (MacosShell) follows its signals; a test can drive it without
// painting. It holds no page: it tells (pageInputsChanged) when what the pages follow changes,
// and the view, which keeps the pages, brings them up to date.
class MacosShellState : public QObject {
    Q_OBJECT
public:
    using Logout = std::function<QCoro::Task<void>()>;

    static constexpr int refreshIntervalMs = 60'000;

    MacosShellState(AppSession session, ApiService& api, Logout onLogout,
                    QObject* parent = nullptr);
    ~MacosShellState() override;

    // When the shell is first shown: follows the application's activation, starts the first
    // (visible) load and the 60-second timer. Later calls do nothing.
    void start();
    bool started() const { return started_; }

    // --- Session
    const AppSession& session() const { return session_; }
    // A later session for the same shell (renewed tokens, an edited profile): page, search text
    // and data stay; the sidebar and the profile page show the new user.
    void setSession(const AppSession& session);
    const AppUser& user() const { return session_.user; }
    // The access token, or the empty text when the session has none.
    QString token() const;
    const QList<Destination>& destinations() const { return destinations_; }

    // --- Pages
    int selectedIndex() const { return selectedIndex_; }
    // The current page (none when the role has no pages) and its title (then empty).
    std::optional<PageId> currentPage() const;
    QString currentTitle() const;
    // Switches to the page at `index` and clears the search text; other indexes are ignored.
    void selectPage(int index);

    // --- Loading
    // Loads the role's data; returns at once while a load is running. Never fails towards the
    // caller, except when the sign-out after a rejected token fails.
    QCoro::Task<void> refresh(bool silent = false);
    // Starts refresh() without awaiting it, for the reload button, the retry button, ⌘R, the
    // menu, the timer and the activation. A sign-out after a rejected token that fails is
    // shown in place of the page, like a failed load, so that "Coba lagi" can try again.
    void startRefresh(bool silent = false);
    bool loading() const { return loading_; }
    bool refreshing() const { return refreshing_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QDateTime>& lastUpdated() const { return lastUpdated_; }
    // The 60-second timer (absent before start()).
    const QTimer* refreshTimer() const { return refreshTimer_; }
    // What a tick of the timer does: a silent load unless one is running.
    void refreshTimerTick();
    // What the application's state changes do: on becoming active again, the accessibility
    // settings are read again and a silent load starts.
    void applicationStateChanged(Qt::ApplicationState state);

    // --- Offline: the last load could not reach the server (no connection, a time-out, a
    // 5xx). The data already shown stays and nothing signs out; the loads are tried again on
    // their own (after 30 seconds, the wait doubling up to 5 minutes, and at once when the
    // system says the network is back) and on request, and the first successful load ends it.
    // While offline every load is silent: the pages stay on screen.
    bool offline() const { return offline_; }
    // At a start without the server: the shell begins offline.
    void startOffline();
    // The wait before the next try on its own (absent while online).
    const QTimer* retryTimer() const { return retryTimer_; }
    static constexpr int firstRetryDelayMs = 30'000;
    static constexpr int longestRetryDelayMs = 300'000;

    // --- Data of the last successful load, replaced whole by each load
    const QList<WindowsLogbook>& logbooks() const { return logbooks_; }
    const QList<WindowsParticipant>& participants() const { return participants_; }
    const QList<WindowsAttendanceTrend>& attendanceTrend() const { return attendanceTrend_; }
    const QList<InternshipMentor>& mentors() const { return mentors_; }
    const Json& summary() const { return summary_; }

    // --- Search
    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    // True on the pages with a search field: "Peserta", "Review Logbook" and "Daftar Mentor".
    bool pageIsSearchable() const;
    // The search text trimmed and in lower case.
    QString query() const;
    QList<WindowsParticipant> filteredParticipants() const;
    QList<WindowsLogbook> filteredLogbooks() const;
    QList<InternshipMentor> filteredMentors() const;

    // --- The chips of "Review Logbook": kept across loads and page changes, for as long as
    // the session's shell lives.
    LogbookFilter logbookFilter() const { return logbookFilter_; }
    void setLogbookFilter(LogbookFilter filter);
    // The counts of the loaded logbooks (not narrowed by the chip or the search).
    LogbookCounts logbookCounts() const;
    // The logbooks as the page lists them: those of the chip that the search text matches, in
    // stored order. The review sheet moves through this list.
    QList<WindowsLogbook> listedLogbooks() const;
    // --- The chips of "Peserta" (today's attendance): kept across loads and page changes, for
    // as long as the session's shell lives.
    ParticipantFilter participantFilter() const { return participantFilter_; }
    void setParticipantFilter(ParticipantFilter filter);
    // The counts of the loaded participants (not narrowed by the chip or the search).
    ParticipantCounts participantCounts() const;
    // The participants as the page lists them: those of the chip that the search text
    // matches, in stored order.
    QList<WindowsParticipant> listedParticipants() const;

    // "Cari" and ⌘F: asks the view to focus the search field when the page has one; true
    // when it did.
    bool focusSearch();

    // --- Sidebar toggle ("Tampilkan / Sembunyikan Sidebar"); the view also hides the sidebar
    // while the window is narrow, whatever the toggle says.
    bool sidebarOpen() const { return sidebarOpen_; }
    void setSidebarOpen(bool open);
    void toggleSidebar();

    // --- Actions: the sheets and dialogs are the view's; the state asks for them
    // (reviewRequested, profileEditorRequested, logoutConfirmationRequested) and the view
    // hands their outcome back.
    void startReviewLogbook(WindowsLogbook logbook);
    void startEditProfile();
    void startConfirmLogout();
    // The account's drafts and feedback bank read from disk, so that the review sheet shows a
    // draft typed in an earlier run and the bank is at hand at once (nothing to read for
    // other roles).
    QCoro::Task<void> loadWorkbench();
    // The server accepted a grade with "Simpan & berikutnya": announced (gradeSaved), and the
    // data reloads at once (after the load running now) while the sheet stays open.
    void gradeSavedAndAdvanced();
    // The server accepted a grade with "Simpan penilaian" and the sheet has closed: announced
    // and reloaded; completes when the load has.
    QCoro::Task<void> gradeSavedAndClosed();
    // How many drafts a sign-out deletes (the drafts go with a sign-out, not with an expired
    // session); the confirmation says so.
    QCoro::Task<qsizetype> draftsLostBySignOut();
    // The confirmed sign-out: the drafts go, then the gate signs out.
    QCoro::Task<void> signOut();
    // Shows in place of the page a failure an action or a load passed on (the sign-out after
    // a rejected token failed): the user is still signed in, and "Coba lagi" tries again.
    void showFailure(std::exception_ptr failure);

    // --- The grading workbench of a mentor (absent for other roles): what was typed into the
    // review sheet and not yet saved, kept until it is saved or discarded, and the account's
    // bank of feedback comments. Both live on this computer, per account.
    ReviewDraftStore* drafts() const { return drafts_; }
    FeedbackBank* feedbackBank() const { return bank_; }
    // The logbooks with a draft ("Draf" on their cards).
    QSet<qint64> draftedLogbooks() const;
    // The grades saved while the server could not be reached, waiting to be sent after the
    // next successful load ("Menunggu kirim", "Gagal dikirim"); a mentor's, per account.
    GradeOutbox* outbox() const { return outbox_; }
    // How many queued grades a sign-out deletes.
    QCoro::Task<qsizetype> unsentGradesLostBySignOut();

    // Where the records of each successful load that changed something are kept, and where
    // the shell finds the account's last workspace when it goes offline with nothing on screen
    // (the gate's; none in tests that do not ask for it).
    void setWorkspaceCache(WorkspaceCache* cache);

signals:
    // Offline began or ended.
    void offlineChanged(bool offline);
    // The outbox's grades or their marks changed.
    void outboxChanged();
    // What pages follow changed (PageBinding::follows): the kept pages that follow one of
    // `inputs` are to be brought up to date, the shown one at once, the others when next shown.
    void pageInputsChanged(PageInputs inputs);
    void sessionChanged();
    void pageChanged(int index);
    // `loading`, `refreshing` or `errorMessage` changed.
    void loadStateChanged();
    // A load stored data (and `lastUpdated`).
    void dataChanged();
    void searchTextChanged(const QString& text);
    void logbookFilterChanged(LogbookFilter filter);
    void participantFilterChanged(ParticipantFilter filter);
    void searchFocusRequested();
    void sidebarOpenChanged(bool open);
    // The server accepted a grade: the view confirms it with the toast.
    void gradeSaved();
    // Something else to confirm with the toast ("Komentar disimpan ke bank").
    void toastRequested(const QString& message);
    // Requests to the view: the review sheet on `logbook` (moving through the listed
    // logbooks), the profile editor, the sign-out confirmation.
    void reviewRequested(const WindowsLogbook& logbook);
    void profileEditorRequested();
    void logoutConfirmationRequested();

private:
    // A load could not reach the server: offline, and the next try on its own is planned.
    void noteUnreachable();
    // A load succeeded: online again.
    void noteReachable();
    // Offline with nothing loaded yet: the account's last workspace on this computer, when
    // there is one, is shown until a load brings the server's. Read once per shell.
    QCoro::Task<void> showCachedWorkspace();
    // After a successful load: the queued grades go out, checked against the logbooks just
    // loaded; what was sent is confirmed and reloaded once.
    QCoro::Task<void> sendQueuedGrades();
    // Brings the kept pages that follow one of `inputs` up to date: at once when shown, else
    // when next shown.
    void invalidatePages(PageInputs inputs) { emit pageInputsChanged(inputs); }

    AppSession session_;
    ApiService& api_;
    Logout onLogout_;
    QList<Destination> destinations_;

    bool started_ = false;
    QTimer* refreshTimer_ = nullptr;
    int selectedIndex_ = 0;
    bool loading_ = true;
    bool refreshing_ = false;
    bool offline_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QDateTime> lastUpdated_;
    QList<WindowsLogbook> logbooks_;
    QList<WindowsParticipant> participants_;
    QList<WindowsAttendanceTrend> attendanceTrend_;
    QList<InternshipMentor> mentors_;
    Json summary_ = Json::object();
    QString searchText_;
    LogbookFilter logbookFilter_ = LogbookFilter::all;
    ParticipantFilter participantFilter_ = ParticipantFilter::all;
    bool reloadAfterLoad_ = false;
    bool sidebarOpen_ = true;
    QTimer* retryTimer_ = nullptr;
    int retryDelayMs_ = firstRetryDelayMs;

    ReviewDraftStore* drafts_ = nullptr;
    FeedbackBank* bank_ = nullptr;
    GradeOutbox* outbox_ = nullptr;
    QPointer<WorkspaceCache> cache_;
    bool cacheRead_ = false;
};
