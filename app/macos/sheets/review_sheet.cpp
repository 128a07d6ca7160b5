/*
 * Builds the grading sheet for one logbook at a time and keeps it in step with a ReviewSheetState.
 * The constructor lays out the header navigation, the notices, the grade, the rating and the
 * feedback field once; `showLogbook` rebuilds the parts that differ per logbook, and
 * `renderInputs` copies the state into the controls. Edits flow from the controls into the state,
 * and the state's signals drive refits, focus and closing. The feedback bank, moving between
 * logbooks and save-and-next run as detached coroutines that check a QPointer to the sheet after
 * every await, since the sheet may be gone by then.
 */
#include "macos/sheets/review_sheet.h"

#include "macos/components/cards.h"
#include "macos/components/components.h"
#include "macos/overlays/dialogs.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/photo_viewer.h"
#include "macos/sheets/feedback_bank_manager.h"
#include "macos/sheets/feedback_bank_popup.h"
#include "macos/style/palette.h"
#include "services/detached_task.h"
#include "services/errors.h"
#include "services/feedback_bank.h"
#include "services/grade_outbox.h"
#include "services/review_drafts.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QShortcut>
#include <QSlider>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const EditingSheetFrame reviewFrame{QSize(720, 740), 90, 38, QMargins(22, 16, 22, 20)};

// The rating's slider: the mouse has its 15 stops, the keys move a whole point (the arrows
// and the page keys one, Home and End to 1 and 5), as the rating is read and sent.
class RatingSlider : public QSlider {
public:
    // `step` receives whole points; for the keys handled below the slider does not move itself,
    // its new position comes from whatever `step` changes.
    explicit RatingSlider(std::function<void(int points)> step)
        : QSlider(Qt::Horizontal), step_(std::move(step)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        int points = 0;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            points = -1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            points = 1;
            break;
        case Qt::Key_Home:
            // Four points span the whole range from 1 to 5, so from any rating this reaches an
            // end.
            points = -4;
            break;
        case Qt::Key_End:
            points = 4;
            break;
        default:
            // Any other key, Tab among them, keeps the slider's own handling.
            QSlider::keyPressEvent(event);
            return;
        }
        event->accept();
        // In a right-to-left layout the horizontal arrows swap meaning; the vertical and page keys
        // keep their sign.
        if (isRightToLeft() && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
            points = -points;
        }
        step_(points);
    }

private:
    std::function<void(int)> step_;
};

// The background of the participant's comment card, one of two fixed colours chosen by whether the
// widget is dark. SolidCard takes it as a function of the widget, in the place where it can also
// take a colour role such as surfaceAlt.
QColor commentTint(const QWidget* widget) {
    return isDark(widget) ? QColor::fromRgba(0xFF173B31) : QColor::fromRgba(0xFFE6F4EA);
}

} // namespace

// The order of the entries matters: the ReviewSheetKey values index this list, and the
// constructor's `actions` array follows the same order. Only the first two entries share a third
// text, `neighbours`; the others leave it empty.
QList<ViewShortcut> reviewSheetShortcuts() {
    const QString neighbours = QStringLiteral("Logbook sebelumnya / berikutnya");
    return {
        {{QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
         QStringLiteral("Logbook sebelumnya"),
         neighbours},
        {{QKeySequence(Qt::CTRL | Qt::Key_BracketRight)},
         QStringLiteral("Logbook berikutnya"),
         neighbours},
        {{QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
         QStringLiteral("Simpan & berikutnya"),
         {}},
        {{QKeySequence(Qt::CTRL | Qt::Key_K)}, QStringLiteral("Bank komentar"), {}},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)},
         QStringLiteral("Simpan ke bank komentar"),
         {}},
    };
}

// ---- ReviewSheet

ReviewSheet::ReviewSheet(const WindowsLogbook& logbook, ReviewSheetState::Save onSave,
                         QWidget* parent)
    : ReviewSheet(new ReviewSheetState(logbook, std::move(onSave)), parent) {}

ReviewSheet::ReviewSheet(ReviewNavigator navigator, ReviewSheetState::SaveLogbook onSave,
                         QWidget* parent)
    : ReviewSheet(new ReviewSheetState(std::move(navigator), std::move(onSave)), parent) {}

ReviewSheet::ReviewSheet(ReviewSheetState* state, QWidget* parent)
    : EditingSheet(QStringLiteral("Review ") + state->logbook().title,
                   QStringLiteral("Simpan penilaian"), state, reviewFrame, parent) {
    const QList<ViewShortcut> keys = reviewSheetShortcuts();
    // A tooltip names only the first key sequence of an entry, so Ctrl+Enter for save-and-next
    // appears in none.
    const auto tip = [&keys](ReviewSheetKey key) {
        return withShortcut(keys.at(key).description, keys.at(key).keys.first());
    };
    // The place in the list and the way to the neighbours, in the header.
    previousButton_ =
        new IconButton(Icon::chevronLeft, QStringLiteral("Sebelumnya"), [this] { startMove(-1); });
    previousButton_->setToolTip(tip(previousKey));
    positionText_ = new TextLabel(QString(), uiFont(12), textSecondary);
    positionText_->setAlignment(Qt::AlignCenter);
    nextButton_ =
        new IconButton(Icon::chevronRight, QStringLiteral("Berikutnya"), [this] { startMove(1); });
    nextButton_->setToolTip(tip(nextKey));
    for (IconButton* button : {previousButton_, nextButton_}) {
        button->setSizes(26, 14);
    }
    header()->addAccessory(previousButton_);
    header()->addAccessory(positionText_);
    header()->addAccessory(nextButton_);
    // A fixed 6-pixel spacer after the next button, at the end of the header's accessories.
    auto* gap = new QWidget;
    gap->setFixedWidth(6);
    header()->addAccessory(gap);

    QVBoxLayout* form = this->form();
    form->setSpacing(0);

    // Said when the logbook on screen changed on the server after it was loaded.
    outdatedBox_ = new QWidget;
    auto* outdatedLayout = new QVBoxLayout(outdatedBox_);
    outdatedLayout->setContentsMargins(0, 0, 0, 14);
    outdatedNotice_ = new InlineNotice(QStringLiteral("Logbook ini telah diperbarui."), false);
    outdatedLayout->addWidget(outdatedNotice_);
    outdatedBox_->hide();
    form->addWidget(outdatedBox_);

    // Said when the logbook opened with a draft of what was typed before.
    draftBox_ = new QWidget;
    auto* draftLayout = new QVBoxLayout(draftBox_);
    draftLayout->setContentsMargins(0, 0, 0, 14);
    draftNotice_ = new InlineNotice(QString(), false);
    draftNotice_->addAction(QStringLiteral("Buang draf"),
                            [this] { this->state()->discardDraft(); });
    draftLayout->addWidget(draftNotice_);
    draftBox_->hide();
    form->addWidget(draftBox_);

    // Said when the logbook's grade waits in the outbox, or the server refused it.
    outboxBox_ = new QWidget;
    auto* outboxLayout = new QVBoxLayout(outboxBox_);
    outboxLayout->setContentsMargins(0, 0, 0, 14);
    pendingNotice_ = new InlineNotice(QStringLiteral("Penilaian ini menunggu kirim."), false);
    failedNotice_ = new InlineNotice(QString(), true);
    failedNotice_->addAction(QStringLiteral("Buang"), [this] {
        startDetached(this->state()->discardQueued(), this->state());
    });
    outboxLayout->addWidget(pendingNotice_);
    outboxLayout->addWidget(failedNotice_);
    outboxBox_->hide();
    form->addWidget(outboxBox_);

    // Who and when, the report and the evidence go here, made for each logbook.
    const int detailsAt = form->count();

    // The grade.
    form->addWidget(new FieldHeading(QStringLiteral("Nilai")));
    form->addSpacing(8);
    gradeBox_ = new QComboBox;
    for (const QString& code : gradeCodes()) {
        gradeBox_->addItem(code + QStringLiteral(" — ") + gradeLabel(code), code);
    }
    gradeBox_->setFont(uiFont(13));
    gradeBox_->setAccessibleName(QStringLiteral("Nilai"));
    gradeBox_->setMinimumWidth(260);
    gradeBox_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    form->addWidget(gradeBox_, 0, Qt::AlignLeft);
    form->addSpacing(18);

    // The field rating.
    auto* ratingRow = new QHBoxLayout;
    ratingRow->setContentsMargins(0, 0, 0, 0);
    ratingRow->addWidget(new FieldHeading(QStringLiteral("Rating lapangan")), 1);
    ratingText_ = new TextLabel(QString(), uiFont(12), textSecondary);
    ratingRow->addWidget(ratingText_, 0, Qt::AlignRight | Qt::AlignVCenter);
    form->addLayout(ratingRow);
    form->addSpacing(6);
    slider_ = new RatingSlider([this](int points) { this->state()->stepRating(points); });
    // One slider value per stop, from 0 to ratingStops - 1. A page step of 1 makes a click on the
    // groove move a single stop.
    slider_->setRange(0, ReviewSheetState::ratingStops - 1);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);
    slider_->setAccessibleName(QStringLiteral("Rating lapangan"));
    form->addWidget(slider_);
    form->addSpacing(16);

    // The feedback: 4 lines at first, growing to 6, then scrolling.
    noteEdit_ = new QPlainTextEdit;
    noteEdit_->setDocument(state->note());
    noteEdit_->setFont(uiFont(13));
    noteEdit_->setPlaceholderText(QStringLiteral("Tulis feedback yang spesifik"));
    noteEdit_->setTabChangesFocus(true);
    // The plain text layout measures the document's height in lines. That height is clamped to 4–6
    // lines, then the frame, the content margins and twice the document margin are added: a 2-line
    // note is as high as 4 lines, and a 9-line note stops at 6 and scrolls.
    const auto fitNote = [edit = noteEdit_] {
        const qreal lines =
            std::clamp(edit->document()->documentLayout()->documentSize().height(), 4.0, 6.0);
        const int frame = 2 * edit->frameWidth();
        const int margins = edit->contentsMargins().top() + edit->contentsMargins().bottom() +
                            qRound(2 * edit->document()->documentMargin());
        edit->setFixedHeight(qCeil(lines * QFontMetricsF(edit->font()).lineSpacing()) + frame +
                             margins);
    };
    fitNote();
    // With `noteEdit_` as the context, the connection ends when the editor goes.
    connect(state->note()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            noteEdit_, fitNote);
    auto* feedback = new FieldLabel(QStringLiteral("Feedback mentor"), noteEdit_);
    bankButton_ = new QPushButton(QStringLiteral("Bank komentar"));
    bankButton_->setFont(uiFont(12));
    bankButton_->setAutoDefault(false);
    bankButton_->setToolTip(tip(bankKey));
    // Stays hidden until `setWorkbench` provides a bank.
    bankButton_->hide();
    connect(bankButton_, &QPushButton::clicked, this, [this] { startFeedbackBank(); });
    feedback->addAccessory(bankButton_);
    form->addWidget(feedback);

    // The participant's comment follows, made for each logbook.
    details_ = new QWidget;
    // Goes in at `detailsAt`, above the grade; `showLogbook` later replaces this empty widget in
    // the same slot.
    form->insertWidget(detailsAt, details_);
    comment_ = new QWidget;
    form->addWidget(comment_);

    // Save and go on, beside the primary button.
    // "&&": a single "&" would mark a mnemonic.
    saveAndNextButton_ = new QPushButton(QStringLiteral("Simpan && berikutnya"));
    saveAndNextButton_->setAccessibleName(QStringLiteral("Simpan & berikutnya"));
    saveAndNextButton_->setFont(uiFont(13));
    saveAndNextButton_->setToolTip(tip(saveAndNextKey));
    addAction(saveAndNextButton_);
    connect(saveAndNextButton_, &QPushButton::clicked, this, [this] { startSaveAndNext(); });

    // The keys work wherever the keyboard is inside the window; while a view lies over the
    // sheet (the bank's popup, a question, the photo viewer) only that view's keys act.
    const std::function<void()> actions[] = {
        [this] { startMove(-1); },        [this] { startMove(1); },
        [this] { startSaveAndNext(); },   [this] { startFeedbackBank(); },
        [this] { saveFeedbackToBank(); },
    };
    for (int key = previousKey; key <= saveToBankKey; ++key) {
        for (const QKeySequence& sequence : keys.at(key).keys) {
            auto* shortcut = new QShortcut(sequence, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, actions[key]);
        }
    }

    // The combo's item data holds the grade code, so the state receives the code, not the visible
    // label.
    connect(gradeBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { this->state()->setGrade(gradeBox_->itemData(index).toString()); });
    connect(slider_, &QSlider::valueChanged, this,
            [this](int value) { this->state()->setRatingStop(value); });
    // A grade kept for later closes the sheet as a save does, without saying it was stored.
    connect(state, &ReviewSheetState::queued, this, [this] { emit finishRequested(QVariant()); });
    // Saved, or kept for later, and on to the next logbook: its feedback takes the keyboard
    // (the button that was pressed may be gone).
    for (auto advanced :
         {&ReviewSheetState::savedAndAdvanced, &ReviewSheetState::queuedAndAdvanced}) {
        // Focus moves only when ModalOverlay::holdsKeys allows it for the sheet, so a view lying
        // over the sheet keeps the keyboard.
        connect(state, advanced, this, [this] {
            if (ModalOverlay::holdsKeys(this)) {
                noteEdit_->setFocus(Qt::OtherFocusReason);
            }
        });
    }
    connect(state, &ReviewSheetState::logbookChanged, this, [this] {
        // Measured before `showLogbook`, which deletes the old logbook's widgets and with them a
        // focused one.
        const bool focusLost = !isAncestorOf(QApplication::focusWidget());
        showLogbook();
        orderTabStops();
        refit(true);
        if (focusLost && ModalOverlay::holdsKeys(this)) {
            noteEdit_->setFocus(Qt::OtherFocusReason);
        }
    });

    // Focusing the sheet focuses the feedback field.
    setFocusProxy(noteEdit_);
    showLogbook();
    render();
    orderTabStops();
}

// Rebuilds the title, the details and the participant's comment for the logbook the state shows
// now. New widgets replace `details_` and `comment_` in their layout slots, so the form's order
// stays as the constructor set it.
void ReviewSheet::showLogbook() {
    const WindowsLogbook& logbook = state()->logbook();
    setTitle(QStringLiteral("Review ") + logbook.title);

    // A focused part of the old logbook must not take the keyboard out of the sheet with it.
    if (details_->isAncestorOf(QApplication::focusWidget()) ||
        comment_->isAncestorOf(QApplication::focusWidget())) {
        noteEdit_->setFocus(Qt::OtherFocusReason);
    }
    QVBoxLayout* form = this->form();
    auto* details = new QWidget;
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 18);
    detailsLayout->setSpacing(0);

    // Who and when.
    auto* meta = new TextLabel(logbook.participant + QStringLiteral(" • ") + logbook.date,
                               uiFont(12), textSecondary);
    meta->setWordWrap(true);
    detailsLayout->addWidget(meta);
    detailsLayout->addSpacing(16);

    // The report.
    detailsLayout->addWidget(new FieldHeading(QStringLiteral("Laporan pekerjaan")));
    detailsLayout->addSpacing(8);
    const bool hasSummary = !logbook.summary.trimmed().isEmpty();
    auto* summary =
        new TextLabel(hasSummary ? logbook.summary
                                 : QStringLiteral("Peserta tidak menyertakan uraian pekerjaan."),
                      uiFont(13), hasSummary ? ColorRole(textPrimary) : ColorRole(textSecondary));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    summary->setAccessibleDescription(QStringLiteral("Laporan pekerjaan"));
    detailsLayout->addWidget(new SolidCard(summary, QMargins(12, 10, 12, 10), surfaceAlt));
    detailsLayout->addSpacing(14);

    // The evidence, or the warning that there is none.
    evidenceList_ = nullptr;
    missingEvidence_ = nullptr;
    if (!logbook.evidenceFiles.isEmpty()) {
        evidenceList_ = new EvidenceList(logbook.evidenceFiles);
        detailsLayout->addWidget(evidenceList_);
    } else {
        missingEvidence_ =
            new InlineNotice(QStringLiteral("Bukti pekerjaan tidak tersedia."), false);
        detailsLayout->addWidget(missingEvidence_);
    }
    // `replaceWidget` hands back the layout item, deleted here; the old widget is not deleted with
    // it, so it is deleted next.
    delete form->replaceWidget(details_, details);
    delete details_;
    details_ = details;
    // Shown now, not on the next turn of the event loop, so that the sheet measures it.
    details_->show();

    // The participant's comment.
    auto* comment = new QWidget;
    auto* commentBox = new QVBoxLayout(comment);
    commentBox->setContentsMargins(0, 0, 0, 0);
    // Without a participant comment the widget stays empty but still holds the slot for the next
    // logbook's replacement.
    if (logbook.participantComment) {
        commentBox->addSpacing(16);
        auto* content = new QWidget;
        auto* commentLayout = new QVBoxLayout(content);
        commentLayout->setContentsMargins(0, 0, 0, 0);
        commentLayout->setSpacing(6);
        commentLayout->addWidget(new FieldHeading(QStringLiteral("Komentar peserta")));
        auto* text = new TextLabel(*logbook.participantComment, uiFont(13), textPrimary);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setAccessibleDescription(QStringLiteral("Komentar peserta"));
        commentLayout->addWidget(text);
        if (logbook.participantCommentedAt) {
            commentLayout->addWidget(
                new TextLabel(*logbook.participantCommentedAt, uiFont(11), textSecondary));
        }
        commentBox->addWidget(new SolidCard(content, QMargins(12, 10, 12, 10), commentTint));
    }
    delete form->replaceWidget(comment_, comment);
    delete comment_;
    comment_ = comment;
    comment_->show();
}

// Copies the state into the controls and the notices. The signal blockers keep these changes from
// reaching the state as if the user had made them.
void ReviewSheet::renderInputs() {
    ReviewSheetState* state = this->state();
    {
        const QSignalBlocker blockGrade(gradeBox_);
        // `findData` gives -1 for a grade not in the list, which leaves the combo with no item
        // selected.
        gradeBox_->setCurrentIndex(gradeBox_->findData(state->grade()));
    }
    {
        const QSignalBlocker blockSlider(slider_);
        // The slider sits on the stop nearest to the rating; the rating itself stays as it
        // is until the slider is moved.
        slider_->setValue(state->ratingStop());
    }
    ratingText_->setText(QString::number(state->roundedRating()) + QStringLiteral(" / 5"));
    // Assistive technology hears the rating, not the slider's stop number.
    slider_->setAccessibleDescription(ratingText_->text());

    const ReviewNavigator& navigator = state->navigator();
    const bool saving = state->saving();
    positionText_->setText(navigator.positionText());
    positionText_->setAccessibleName(navigator.positionText());
    previousButton_->setEnabled(!saving && navigator.hasPrevious());
    nextButton_->setEnabled(!saving && navigator.hasNext());
    // Shown only while the state names an ungraded logbook to go on to.
    saveAndNextButton_->setVisible(state->nextUngraded().has_value());
    saveAndNextButton_->setEnabled(!saving);

    // `isHidden()` equal to the wanted visibility means the two disagree; only then is the box
    // toggled and the sheet refitted.
    if (outdatedBox_->isHidden() == state->isOutdated()) {
        outdatedBox_->setVisible(state->isOutdated());
        refit(false);
    }

    const ReviewSheetState::DraftNotice draft = state->draftNotice();
    // The message is set only while a notice is shown: one text for a changed logbook since a
    // grade was queued, one for a changed logbook since the draft, and one for a restored draft.
    if (draft != ReviewSheetState::DraftNotice::none) {
        draftNotice_->setMessage(
            draft == ReviewSheetState::DraftNotice::changedSinceQueued
                ? QStringLiteral("Logbook ini telah diperbarui sejak penilaian dibuat.")
            : draft == ReviewSheetState::DraftNotice::outdated
                ? QStringLiteral("Logbook ini telah diperbarui sejak draf dibuat.")
                : QStringLiteral("Draf penilaian dipulihkan."));
    }

    // The error notice has this button only after `setWorkbench` added it for an outbox.
    if (QPushButton* queue = errorNotice()->action()) {
        queue->setVisible(state->canQueue());
    }
    const ReviewSheetState::OutboxNotice queued = state->outboxNotice();
    pendingNotice_->setVisible(queued == ReviewSheetState::OutboxNotice::pending);
    failedNotice_->setVisible(queued == ReviewSheetState::OutboxNotice::failed);
    if (queued == ReviewSheetState::OutboxNotice::failed) {
        failedNotice_->setMessage(QStringLiteral("Gagal dikirim: ") + state->outboxMessage());
    }
    const bool showQueued = queued != ReviewSheetState::OutboxNotice::none;
    if (outboxBox_->isHidden() == showQueued) {
        // The keyboard moves to the feedback field before its button is hidden, so that it does
        // not leave the form.
        if (!showQueued && outboxBox_->isAncestorOf(QApplication::focusWidget())) {
            noteEdit_->setFocus(Qt::OtherFocusReason);
        }
        outboxBox_->setVisible(showQueued);
        refit(false);
    }
    const bool showDraft = draft != ReviewSheetState::DraftNotice::none;
    if (draftBox_->isHidden() == showDraft) {
        // The button had the keyboard: it stays in the form.
        if (!showDraft && draftBox_->isAncestorOf(QApplication::focusWidget())) {
            noteEdit_->setFocus(Qt::OtherFocusReason);
        }
        draftBox_->setVisible(showDraft);
        refit(false);
    }
}

// Hands the sheet its services. The drafts reach the state before the outbox. The queue action is
// added only if the error notice has none yet, so a second call adds no second button, and the tab
// order is rebuilt to include it. The bank button shows only when there is a bank.
void ReviewSheet::setWorkbench(ReviewWorkbench workbench) {
    workbench_ = std::move(workbench);
    state()->setDrafts(workbench_.drafts);
    if (workbench_.outbox && !errorNotice()->action()) {
        errorNotice()->addAction(QStringLiteral("Simpan untuk dikirim nanti"), [this] {
            startDetached(this->state()->queueForLater(), this->state());
        });
        orderTabStops();
    }
    state()->setOutbox(workbench_.outbox);
    bankButton_->setVisible(!workbench_.bank.isNull());
}

void ReviewSheet::startFeedbackBank() {
    // With no bank, while the popup is already open or while a save runs, Ctrl+K and the button do
    // nothing.
    if (!workbench_.bank || bankOpen_ || state()->saving()) {
        return;
    }
    startDetached(openFeedbackBank(), this);
}

// `bankOpen_` is set before the bank loads, so a second request during the load returns at once.
// It is reset on every path on which the sheet still exists; when the sheet is gone there is
// nothing to reset.
QCoro::Task<void> ReviewSheet::openFeedbackBank() {
    const QPointer<FeedbackBank> bank = workbench_.bank;
    if (!bank || bankOpen_) {
        co_return;
    }
    const QPointer<ReviewSheet> self(this);
    bankOpen_ = true;
    // The load may take time; the sheet and the bank may both be gone afterwards, hence the checks
    // that follow.
    co_await bank->load();
    if (!self) {
        co_return;
    }
    if (!bank) {
        bankOpen_ = false;
        co_return;
    }
    // Built before the await: g++ 12 may destroy a temporary of the awaited expression twice.
    std::function<void()> saveToBank = [self] {
        if (self) {
            self->saveFeedbackToBank();
        }
    };
    const FeedbackBankChoice choice =
        co_await showFeedbackBankPopup(noteEdit_, *bank, std::move(saveToBank));
    if (!self) {
        co_return;
    }
    if (choice.manage && bank) {
        co_await runFeedbackBankManager(this, *bank);
        if (!self) {
            co_return;
        }
    }
    bankOpen_ = false;
    // The index is checked against the bank as it is now, since the manager may have removed
    // comments.
    if (choice.comment && bank && *choice.comment < bank->comments().size()) {
        insertComment(noteEdit_, bank->comments().at(*choice.comment).text);
        // Each use is recorded after the comment goes into the note.
        bank->recordUse(*choice.comment);
    }
    noteEdit_->setFocus(Qt::OtherFocusReason);
}

// Adds the selected text, or the whole note when nothing is selected, to the bank, and returns
// true only when it was added. An unloaded bank starts loading and refuses this time.
bool ReviewSheet::saveFeedbackToBank() {
    FeedbackBank* bank = workbench_.bank;
    if (!bank || !bank->isLoaded()) {
        if (bank) {
            // Read first; the keys are pressed again once it is there (it takes a moment at
            // most once per run).
            startDetached(bank->load(), this);
        }
        return false;
    }
    const QTextCursor cursor = noteEdit_->textCursor();
    const QString text = cursor.hasSelection()
                             ? cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n')
                             : noteEdit_->toPlainText();
    // Blank text skips the duplicate check; `add` decides on it.
    if (!text.trimmed().isEmpty() && bank->contains(text)) {
        if (workbench_.showToast) {
            workbench_.showToast(QStringLiteral("Komentar sudah ada di bank"));
        }
        return false;
    }
    if (!bank->add(text)) {
        return false;
    }
    if (workbench_.showToast) {
        workbench_.showToast(QStringLiteral("Komentar disimpan ke bank"));
    }
    return true;
}

void ReviewSheet::inputDiscarded() {
    state()->dropDraft();
}

bool ReviewSheet::hasUnsavedInput() const {
    return state()->hasChanges();
}

// The second argument tells the alert whether drafts exist, and with them the choice of keeping
// the input for later.
QCoro::Task<UnsavedInputAnswer> ReviewSheet::confirmLeave() {
    // With drafts what was typed can wait for later; without, it can only go.
    const UnsavedInputAnswer answer =
        co_await showUnsavedReviewAlert(this, !workbench_.drafts.isNull());
    co_return answer;
}

// The step is refused while saving, while a question is open or at an end of the list. Without
// drafts, unsaved input needs an answer first: staying cancels the move, leaving drops the draft
// before moving.
QCoro::Task<void> ReviewSheet::moveBy(int step) {
    if (state()->saving() || isAsking() || !state()->navigator().canMove(step)) {
        co_return;
    }
    const QPointer<ReviewSheet> self(this);
    // With drafts the input of the logbook left waits as its draft ("Draf" on its card).
    if (state()->hasChanges() && !workbench_.drafts) {
        const UnsavedInputAnswer answer = co_await askBeforeLeaving();
        if (!self || answer == UnsavedInputAnswer::stay) {
            co_return;
        }
        state()->dropDraft();
    }
    state()->move(step);
}

void ReviewSheet::startMove(int step) {
    startDetached(moveBy(step), this);
}

void ReviewSheet::startSaveAndNext() {
    // The same conditions as the button, so the shortcut does nothing the button could not.
    if (saveAndNextButton_->isHidden() || !saveAndNextButton_->isEnabled() || isAsking()) {
        return;
    }
    // Detached with the state as its context, so the save is tied to the state rather than to the
    // sheet.
    startDetached(state()->saveAndNext(), state());
}

// ---- opening the sheet

QCoro::Task<bool> runReviewSheet(QWidget* context, ReviewSheet* sheet) {
    const QVariant result = co_await runEditingSheet(context, sheet);
    // Only a Bool true counts as saved; the empty QVariant sent when a grade is queued gives
    // false.
    const bool saved = result.typeId() == QMetaType::Bool && result.toBool();
    co_return saved;
}

ReviewSheet* makeReviewSheet(ReviewNavigator navigator, ReviewSheetState::SaveLogbook onSave,
                             ReviewWorkbench workbench) {
    auto* sheet = new ReviewSheet(std::move(navigator), std::move(onSave));
    sheet->setWorkbench(std::move(workbench));
    return sheet;
}

QCoro::Task<bool> runReviewSheet(QWidget* context, WindowsLogbook logbook,
                                 ReviewSheetState::SaveLogbook onSave) {
    // A single logbook: the navigator shows "1 dari 1" and there is nowhere to move.
    ReviewSheet* sheet = makeReviewSheet(ReviewNavigator::alone(logbook), std::move(onSave));
    const bool saved = co_await runReviewSheet(context, sheet);
    co_return saved;
}
