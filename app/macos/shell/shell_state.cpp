#include "macos/shell/shell_state.h"

#include "macos/common/request_error_message.h"
#include "services/api_service.h"
#include "services/detached_task.h"
#include "services/feedback_bank.h"
#include "services/grade_outbox.h"
#include "services/http_client.h"
#include "services/review_drafts.h"
#include "services/workspace_cache.h"
#include "windows/windows_search.h"

#include <QGuiApplication>
#include <QNetworkInformation>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// One request of a load, run to its end: its records, or its failure with the order in which
// the failures of the load happened (the first one is reported).
struct SettledCall {
    std::optional<WindowsReplyRecords> records;
    std::exception_ptr failure;
    int failureOrder = 0;
};

QCoro::Task<SettledCall> settleCall(QCoro::Task<WindowsReplyRecords> call,
                                    std::shared_ptr<int> failuresSoFar) {
    SettledCall settled;
    try {
        settled.records.emplace(co_await std::move(call));
    } catch (...) {
        settled.failure = std::current_exception();
        settled.failureOrder = ++*failuresSoFar;
    }
    co_return settled;
}

WindowsReplyRecords& recordsOf(SettledCall& call) {
    return *call.records;
}

// What the shell holds of one read's lists, for the read to give back what did not change.
WindowsReplyRecords held(QList<WindowsParticipant> participants, QList<WindowsLogbook> logbooks,
                         QList<InternshipMentor> mentors,
                         QList<WindowsAttendanceTrend> attendanceTrend) {
    WindowsReplyRecords records;
    records.participants = std::move(participants);
    records.logbooks = std::move(logbooks);
    records.mentors = std::move(mentors);
    records.attendanceTrend = std::move(attendanceTrend);
    return records;
}

// Keeps `kept` when a load gave the same records again (the pages then have nothing to do),
// else takes the new ones; true when they changed. A read given what the shell held hands back
// an unchanged list as that very list, which compares equal at once.
template <typename List> bool replaceChanged(List& kept, List&& loaded) {
    if (kept == loaded) {
        return false;
    }
    kept = std::move(loaded);
    return true;
}

// Requests that ran together fail together: with the failure that happened first, once all of
// them have ended, so that nothing of the load is stored.
void throwFirstFailure(std::initializer_list<const SettledCall*> calls) {
    const SettledCall* first = nullptr;
    for (const SettledCall* call : calls) {
        if (call->failure && (!first || call->failureOrder < first->failureOrder)) {
            first = call;
        }
    }
    if (first) {
        std::rethrow_exception(first->failure);
    }
}

const QString loadFailurePrefix = QStringLiteral("Data gagal dimuat: ");

// Calls `back` on `context`'s thread whenever the system says the network is reachable again,
// where the platform can tell (a backend of QNetworkInformation); elsewhere the timed tries
// are all there is.
void followNetworkReachability(QObject* context, std::function<void()> back) {
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation* information = loaded ? QNetworkInformation::instance() : nullptr;
    if (!information) {
        return;
    }
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, context,
                     [back = std::move(back)](QNetworkInformation::Reachability reachability) {
                         if (reachability == QNetworkInformation::Reachability::Online) {
                             back();
                         }
                     });
}

} // namespace

MacosShellState::MacosShellState(AppSession session, ApiService& api, Logout onLogout,
                                 QObject* parent)
    : QObject(parent), session_(std::move(session)), api_(api), onLogout_(std::move(onLogout)),
      destinations_(destinationsFor(session_.user.role)) {
    if (session_.user.role == UserRole::mentor) {
        drafts_ = new ReviewDraftStore(session_.user.id, {}, this);
        bank_ = new FeedbackBank(session_.user.id, {}, this);
        outbox_ = new GradeOutbox(session_.user.id, {}, this);
        connect(outbox_, &GradeOutbox::changed, this, [this] {
            invalidatePages(PageInput::drafts);
            emit outboxChanged();
        });
        connect(drafts_, &ReviewDraftStore::changed, this,
                [this] { invalidatePages(PageInput::drafts); });
    }
    connect(this, &MacosShellState::loadStateChanged, this, [this] {
        if (reloadAfterLoad_ && !refreshing_) {
            reloadAfterLoad_ = false;
            // Once the load that just ended has finished unwinding.
            QTimer::singleShot(0, this, [this] { startRefresh(); });
        }
    });
}

MacosShellState::~MacosShellState() = default;

void MacosShellState::start() {
    if (started_) {
        return;
    }
    started_ = true;
    if (drafts_) {
        // The cards mark the logbooks with a draft from an earlier run.
        startDetached(drafts_->load(), this);
        startDetached(bank_->load(), this);
        startDetached(outbox_->load(), this);
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &MacosShellState::applicationStateChanged);
    startRefresh();
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(refreshIntervalMs);
    connect(refreshTimer_, &QTimer::timeout, this, &MacosShellState::refreshTimerTick);
    refreshTimer_->start();
}

QSet<qint64> MacosShellState::draftedLogbooks() const {
    return drafts_ ? drafts_->logbookIds() : QSet<qint64>();
}

// ---- Session

void MacosShellState::setSession(const AppSession& session) {
    const bool userChanged = session.user != session_.user;
    session_ = session;
    if (userChanged) {
        invalidatePages(PageInput::user);
    }
    emit sessionChanged();
}

QString MacosShellState::token() const {
    return session_.accessToken.value_or(QString());
}

// ---- Pages

std::optional<PageId> MacosShellState::currentPage() const {
    if (selectedIndex_ < 0 || selectedIndex_ >= destinations_.size()) {
        return std::nullopt;
    }
    return destinations_.at(selectedIndex_).id;
}

QString MacosShellState::currentTitle() const {
    const std::optional<PageId> current = currentPage();
    return current ? shellPage(*current).title : QString();
}

void MacosShellState::selectPage(int index) {
    if (index < 0 || index >= destinations_.size()) {
        return;
    }
    const bool moved = index != selectedIndex_;
    selectedIndex_ = index;
    setSearchText(QString());
    if (moved) {
        emit pageChanged(index);
    }
}

// ---- Loading

QCoro::Task<void> MacosShellState::refresh(bool silent) {
    if (refreshing_) {
        co_return;
    }
    QPointer<MacosShellState> self(this);
    refreshing_ = true;
    errorMessage_.reset();
    // Offline, the pages keep the data on screen while the server is tried again.
    if (!silent && !offline_) {
        loading_ = true;
    }
    emit loadStateChanged();

    // What the load needs lives in its own frame: the state may go away while it waits.
    ApiService& api = api_;
    const QString accessToken = token();
    const UserRole role = session_.user.role;
    const Logout onLogout = onLogout_;

    std::exception_ptr failure;
    // Set once the replies are in: from then on, what has been read is kept.
    bool stored = false;
    // Whether what was stored differs from what the pages show.
    bool changed = false;
    try {
        switch (role) {
        case UserRole::admin: {
            WindowsReplyRecords holding = held({}, {}, {}, attendanceTrend_);
            WindowsReplyRecords summary =
                co_await api.adminSummaryRecords(accessToken, std::move(holding));
            if (!self) {
                co_return;
            }
            stored = true;
            changed |= replaceChanged(attendanceTrend_, std::move(summary.attendanceTrend));
            changed |= replaceChanged(summary_, std::move(summary.data));
            break;
        }
        case UserRole::mentor: {
            // All three go out before the first is awaited.
            auto failures = std::make_shared<int>(0);
            auto logbooksCall = settleCall(
                api.assignedLogbookRecords(accessToken, held({}, logbooks_, {}, {})), failures);
            auto participantsCall =
                settleCall(api.mentorParticipantRecords(
                               accessToken, held(participants_, {}, {}, attendanceTrend_)),
                           failures);
            auto mentorsCall = settleCall(
                api.activeMentorRecords(accessToken, held({}, {}, mentors_, {})), failures);
            SettledCall logbooksRead = co_await std::move(logbooksCall);
            SettledCall participantsRead = co_await std::move(participantsCall);
            SettledCall mentorsRead = co_await std::move(mentorsCall);
            if (!self) {
                co_return;
            }
            throwFirstFailure({&logbooksRead, &participantsRead, &mentorsRead});
            stored = true;
            WindowsReplyRecords& participants = recordsOf(participantsRead);
            changed |= replaceChanged(logbooks_, std::move(recordsOf(logbooksRead).logbooks));
            changed |= replaceChanged(participants_, std::move(participants.participants));
            changed |= replaceChanged(attendanceTrend_, std::move(participants.attendanceTrend));
            changed |= replaceChanged(mentors_, std::move(recordsOf(mentorsRead).mentors));
            break;
        }
        case UserRole::guruPendamping: {
            auto failures = std::make_shared<int>(0);
            auto participantsCall =
                settleCall(api.companionParticipantRecords(
                               accessToken, held(participants_, {}, {}, attendanceTrend_)),
                           failures);
            auto mentorsCall = settleCall(
                api.activeMentorRecords(accessToken, held({}, {}, mentors_, {})), failures);
            SettledCall participantsRead = co_await std::move(participantsCall);
            SettledCall mentorsRead = co_await std::move(mentorsCall);
            if (!self) {
                co_return;
            }
            throwFirstFailure({&participantsRead, &mentorsRead});
            stored = true;
            WindowsReplyRecords& companion = recordsOf(participantsRead);
            changed |= replaceChanged(participants_, std::move(companion.participants));
            changed |= replaceChanged(attendanceTrend_, std::move(companion.attendanceTrend));
            changed |= replaceChanged(summary_, std::move(companion.data));
            changed |= replaceChanged(mentors_, std::move(recordsOf(mentorsRead).mentors));
            break;
        }
        case UserRole::peserta:
        case UserRole::verifikator:
            break;
        }
        lastUpdated_ = QDateTime::currentDateTime();
    } catch (...) {
        failure = std::current_exception();
    }

    // A shell removed meanwhile (the login screen is shown, or the application ends) renders
    // nothing; its session has already ended.
    if (!self) {
        co_return;
    }
    if (stored) {
        if (changed) {
            invalidatePages(PageInput::data);
            if (cache_) {
                cache_->store(WorkspaceRecords{session_.user, logbooks_, participants_,
                                               attendanceTrend_, mentors_, summary_,
                                               lastUpdated_.value_or(QDateTime())});
            }
        }
        emit dataChanged();
    }

    // A token that even its renewal could not save ends the session, without a message.
    std::exception_ptr signOutFailure;
    if (failure && failureStatus(failure) == 401) {
        try {
            co_await onLogout();
        } catch (...) {
            signOutFailure = std::current_exception();
        }
    } else if (failure && isServerUnreachable(failure)) {
        noteUnreachable();
    } else if (failure) {
        errorMessage_ = failureMessage(failure, loadFailurePrefix);
    } else {
        noteReachable();
        if (outbox_) {
            co_await sendQueuedGrades();
            if (!self) {
                co_return;
            }
        }
    }

    if (self) {
        self->refreshing_ = false;
        self->loading_ = false;
        emit self->loadStateChanged();
    }
    if (signOutFailure) {
        std::rethrow_exception(signOutFailure);
    }
}

void MacosShellState::startRefresh(bool silent) {
    startDetached(refresh(silent), this,
                  [this](std::exception_ptr failure) { showFailure(failure); });
}

void MacosShellState::showFailure(std::exception_ptr failure) {
    // Only a failed sign-out after a rejected token gets here, once its load has ended: the
    // user is still signed in, and "Coba lagi" tries again.
    errorMessage_ = failureMessage(failure, loadFailurePrefix);
    emit loadStateChanged();
}

void MacosShellState::refreshTimerTick() {
    // Offline, the tries of their own replace the ticks.
    if (!refreshing_ && !offline_) {
        startRefresh(true);
    }
}

void MacosShellState::applicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) {
        return;
    }
    startRefresh(true);
}

// ---- Offline

void MacosShellState::startOffline() {
    loading_ = false;
    noteUnreachable();
    emit loadStateChanged();
}

QCoro::Task<void> MacosShellState::showCachedWorkspace() {
    QPointer<MacosShellState> self(this);
    std::optional<WorkspaceRecords> records = co_await cache_->load(session_.user.id);
    // A load that reached the server meanwhile brought newer records.
    if (!self || !records || lastUpdated_) {
        co_return;
    }
    logbooks_ = std::move(records->logbooks);
    participants_ = std::move(records->participants);
    attendanceTrend_ = std::move(records->attendanceTrend);
    mentors_ = std::move(records->mentors);
    summary_ = std::move(records->summary);
    lastUpdated_ = records->loadedAt;
    invalidatePages(PageInput::data);
    emit dataChanged();
}

void MacosShellState::setWorkspaceCache(WorkspaceCache* cache) {
    cache_ = cache;
}

void MacosShellState::noteUnreachable() {
    if (!retryTimer_) {
        retryTimer_ = new QTimer(this);
        retryTimer_->setSingleShot(true);
        connect(retryTimer_, &QTimer::timeout, this, [this] {
            if (!refreshing_) {
                startRefresh(true);
            }
        });
        followNetworkReachability(this, [this] {
            if (offline_ && !refreshing_) {
                startRefresh(true);
            }
        });
    }
    if (offline_) {
        retryDelayMs_ = std::min(retryDelayMs_ * 2, longestRetryDelayMs);
    } else {
        retryDelayMs_ = firstRetryDelayMs;
    }
    retryTimer_->start(retryDelayMs_);
    if (!offline_) {
        offline_ = true;
        emit offlineChanged(true);
    }
    if (!lastUpdated_ && cache_ && !cacheRead_) {
        cacheRead_ = true;
        startDetached(showCachedWorkspace(), this);
    }
}

void MacosShellState::noteReachable() {
    if (retryTimer_) {
        retryTimer_->stop();
    }
    retryDelayMs_ = firstRetryDelayMs;
    if (offline_) {
        offline_ = false;
        emit offlineChanged(false);
    }
}

QCoro::Task<void> MacosShellState::sendQueuedGrades() {
    QPointer<MacosShellState> self(this);
    QPointer<GradeOutbox> outbox = outbox_;
    QPointer<ReviewDraftStore> drafts = drafts_;
    ApiService& api = api_;
    try {
        co_await outbox->load();
        if (!self || !outbox || !drafts || outbox->pendingCount() == 0 || outbox->isSending()) {
            co_return;
        }
        co_await drafts->load();
        if (!self || !outbox || !drafts) {
            co_return;
        }
        const OutboxResult result = co_await sendOutbox(*outbox, api, token(), logbooks_, *drafts);
        if (!self) {
            co_return;
        }
        if (result.sent > 0) {
            emit toastRequested(QStringLiteral("%1 penilaian terkirim").arg(result.sent));
            // The grades sent show on the cards after one more load.
            reloadAfterLoad_ = true;
        }
        if (result.turnedIntoDrafts > 0) {
            emit toastRequested(QStringLiteral("%1 penilaian tidak dikirim: logbook berubah")
                                    .arg(result.turnedIntoDrafts));
        }
    } catch (const std::exception& failure) {
        // The outbox could not be read or written: the grades stay where they are, and the
        // next load tries again.
        qWarning("Queued grades were not sent: %s", failure.what());
    }
}

QCoro::Task<qsizetype> MacosShellState::unsentGradesLostBySignOut() {
    QPointer<GradeOutbox> outbox = outbox_;
    if (!outbox) {
        co_return 0;
    }
    co_await outbox->load();
    co_return outbox ? outbox->count() : 0;
}

// ---- Search

void MacosShellState::setSearchText(const QString& text) {
    if (text == searchText_) {
        return;
    }
    searchText_ = text;
    emit searchTextChanged(text);
    invalidatePages(PageInput::search);
}

bool MacosShellState::pageIsSearchable() const {
    const std::optional<PageId> current = currentPage();
    return current && shellPage(*current).searchable;
}

QString MacosShellState::query() const {
    return searchQuery(searchText_);
}

QList<WindowsParticipant> MacosShellState::filteredParticipants() const {
    return entriesAt(participants_, filterParticipants(participants_, searchText_));
}

QList<WindowsLogbook> MacosShellState::filteredLogbooks() const {
    return entriesAt(logbooks_, filterLogbooks(logbooks_, searchText_));
}

QList<InternshipMentor> MacosShellState::filteredMentors() const {
    return entriesAt(mentors_, filterMentors(mentors_, searchText_));
}

void MacosShellState::setLogbookFilter(LogbookFilter filter) {
    if (filter == logbookFilter_) {
        return;
    }
    logbookFilter_ = filter;
    emit logbookFilterChanged(filter);
    invalidatePages(PageInput::filter);
}

LogbookCounts MacosShellState::logbookCounts() const {
    return countLogbooks(logbooks_);
}

QList<WindowsLogbook> MacosShellState::listedLogbooks() const {
    QList<qsizetype> positions = filterLogbooks(logbooks_, searchText_);
    if (logbookFilter_ != LogbookFilter::all) {
        positions.removeIf([this](qsizetype position) {
            return !logbookInFilter(logbooks_.at(position), logbookFilter_);
        });
    }
    return entriesAt(logbooks_, positions);
}

void MacosShellState::setParticipantFilter(ParticipantFilter filter) {
    if (filter == participantFilter_) {
        return;
    }
    participantFilter_ = filter;
    emit participantFilterChanged(filter);
    invalidatePages(PageInput::filter);
}

ParticipantCounts MacosShellState::participantCounts() const {
    return countParticipants(participants_);
}

QList<WindowsParticipant> MacosShellState::listedParticipants() const {
    QList<qsizetype> positions = filterParticipants(participants_, searchText_);
    if (participantFilter_ != ParticipantFilter::all) {
        positions.removeIf([this](qsizetype position) {
            return !participantInFilter(participants_.at(position), participantFilter_);
        });
    }
    return entriesAt(participants_, positions);
}

bool MacosShellState::focusSearch() {
    if (!pageIsSearchable()) {
        return false;
    }
    emit searchFocusRequested();
    return true;
}

// ---- Sidebar

void MacosShellState::setSidebarOpen(bool open) {
    if (open == sidebarOpen_) {
        return;
    }
    sidebarOpen_ = open;
    emit sidebarOpenChanged(open);
}

void MacosShellState::toggleSidebar() {
    setSidebarOpen(!sidebarOpen_);
}

// ---- Actions

void MacosShellState::startReviewLogbook(WindowsLogbook logbook) {
    emit reviewRequested(logbook);
}

void MacosShellState::startEditProfile() {
    emit profileEditorRequested();
}

void MacosShellState::startConfirmLogout() {
    emit logoutConfirmationRequested();
}

QCoro::Task<void> MacosShellState::loadWorkbench() {
    QPointer<MacosShellState> self(this);
    if (drafts_) {
        co_await drafts_->load();
    }
    if (self && self->bank_) {
        co_await self->bank_->load();
    }
}

void MacosShellState::gradeSavedAndAdvanced() {
    emit gradeSaved();
    // A load that is running may have been answered before the grade was stored, so one more
    // follows it.
    if (refreshing_) {
        reloadAfterLoad_ = true;
        return;
    }
    startRefresh();
}

QCoro::Task<void> MacosShellState::gradeSavedAndClosed() {
    emit gradeSaved();
    co_await refresh();
}

QCoro::Task<qsizetype> MacosShellState::draftsLostBySignOut() {
    QPointer<ReviewDraftStore> drafts = drafts_;
    if (!drafts) {
        co_return 0;
    }
    co_await drafts->load();
    co_return drafts ? drafts->count() : 0;
}

QCoro::Task<void> MacosShellState::signOut() {
    // The shell goes with the sign-out: the gate's action is held here, not in the state.
    const Logout onLogout = onLogout_;
    if (drafts_) {
        drafts_->removeAll();
    }
    if (QPointer<GradeOutbox> outbox = outbox_) {
        try {
            co_await outbox->removeAll();
        } catch (const std::exception& failure) {
            qWarning("The queued grades could not be deleted: %s", failure.what());
        }
    }
    co_await onLogout();
}
