#include "macos/sheets/review_sheet.h"

#include "macos/components/cards.h"
#include "macos/components/components.h"
#include "macos/overlays/dialogs.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/photo_viewer.h"
#include "macos/style/palette.h"
#include "services/api_service.h"
#include "services/detached_task.h"
#include "services/errors.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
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
constexpr int evidenceGap = 7;

const QStringList& gradeCodes() {
    static const QStringList codes{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                   QStringLiteral("D"), QStringLiteral("E")};
    return codes;
}

// The "open" sign at the right of an evidence card: a square with an arrow pointing up and
// right out of it.
class OpenIcon : public QWidget {
public:
    explicit OpenIcon(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(16, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(width() / 24.0, height() / 24.0);
        painter.setPen(QPen(textSecondary(this), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        QPainterPath box;
        box.moveTo(11, 5);
        box.lineTo(6, 5);
        box.quadTo(4, 5, 4, 7);
        box.lineTo(4, 18);
        box.quadTo(4, 20, 6, 20);
        box.lineTo(17, 20);
        box.quadTo(19, 20, 19, 18);
        box.lineTo(19, 13);
        painter.drawPath(box);
        painter.drawLine(QPointF(11, 13), QPointF(20, 4));
        painter.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
    }
};

// A column of widgets placed by hand: HoverCard keeps room for its shadow around the card,
// which a box layout cannot overlap, so the cards would sit further apart than 7.
class EvidenceColumn : public QWidget {
public:
    explicit EvidenceColumn(QWidget* parent = nullptr) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void addCard(HoverCard* card) {
        card->setParent(this);
        cards_.append(card);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {300, place(std::max(width(), 300), false)}; }
    QSize minimumSizeHint() const override { return {120, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place(width(), true);
    }

private:
    // The cards' shadow margins overlap so that their visible edges are 7 apart; the first
    // and the last card keep theirs. The column starts at the left edge of the cards.
    int place(int width, bool apply) const {
        const QMargins shadow = HoverCard::shadowMargins();
        const int overlap = shadow.bottom() + shadow.top() - evidenceGap;
        int y = 0;
        for (int i = 0; i < cards_.size(); ++i) {
            HoverCard* card = cards_.at(i);
            const int cardWidth = width + shadow.left() + shadow.right();
            const int height = card->hasHeightForWidth() ? card->heightForWidth(cardWidth)
                                                         : card->sizeHint().height();
            if (apply) {
                card->setGeometry(-shadow.left(), y - shadow.top(), cardWidth, height);
            }
            y += height - (i + 1 < cards_.size() ? overlap : 0);
        }
        return std::max(0, y - shadow.top() - shadow.bottom());
    }

    QList<HoverCard*> cards_;
};

QColor commentTint(const QWidget* widget) {
    return isDark(widget) ? QColor::fromRgba(0xFF173B31) : QColor::fromRgba(0xFFE6F4EA);
}

// Sends a grade; the reply's content is not needed: completion means the grade was stored.
QCoro::Task<void> sendGrade(ApiService& api, QString token, qint64 logbookId, QString grade,
                            qint64 rating, QString note) {
    co_await api.gradeLogbook(std::move(token), logbookId, std::move(grade), rating,
                              std::move(note));
}

} // namespace

// ---- grade scale and evidence description

QString gradeLabel(const QString& code) {
    if (code == u"A") {
        return QStringLiteral("Baik Sekali");
    }
    if (code == u"B") {
        return QStringLiteral("Baik");
    }
    if (code == u"C") {
        return QStringLiteral("Cukup");
    }
    if (code == u"D") {
        return QStringLiteral("Kurang");
    }
    if (code == u"E") {
        return QStringLiteral("Tidak mengirim logbook");
    }
    return code;
}

QString evidenceMetadata(const WindowsEvidenceFile& file) {
    QStringList parts;
    if (file.mimeType && !file.mimeType->isEmpty()) {
        parts << *file.mimeType;
    }
    if (file.fileSize && *file.fileSize > 0) {
        constexpr qint64 megabyte = 1048576;
        const qint64 size = *file.fileSize;
        if (size < megabyte) {
            // Whole kilobytes, halves up, never below 1.
            parts << QString::number(std::max<qint64>(1, (size + 512) / 1024)) +
                         QStringLiteral(" KB");
        } else {
            parts << QString::number(static_cast<double>(size) / megabyte, 'f', 1) +
                         QStringLiteral(" MB");
        }
    }
    return parts.join(QStringLiteral(" • "));
}

// ---- EvidenceList

QString EvidenceList::displayName(const WindowsEvidenceFile& file, qsizetype position) {
    if (!file.name.isEmpty()) {
        return file.name;
    }
    return QStringLiteral("Bukti pekerjaan ") + QString::number(position + 1);
}

EvidenceList::EvidenceList(QList<WindowsEvidenceFile> files, QWidget* parent)
    : QWidget(parent), files_(std::move(files)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new FieldHeading(QStringLiteral("Bukti pekerjaan (") +
                                       QString::number(files_.size()) + QStringLiteral(")")));
    auto* column = new EvidenceColumn;
    for (qsizetype i = 0; i < files_.size(); ++i) {
        const WindowsEvidenceFile& file = files_.at(i);
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new IconView(Icon::photo, 18, accent), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        const QString name = displayName(file, i);
        auto* nameLabel = new ElidedLabel(name, uiFont(13), 2, textPrimary);
        QSizePolicy namePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        namePolicy.setHeightForWidth(true);
        nameLabel->setSizePolicy(namePolicy);
        texts->addWidget(nameLabel);
        const QString metadata = evidenceMetadata(file);
        if (!metadata.isEmpty()) {
            texts->addWidget(new TextLabel(metadata, uiFont(11), textSecondary));
        }
        row->addLayout(texts, 1);
        row->addWidget(new OpenIcon, 0, Qt::AlignVCenter);

        const QString url = file.url;
        auto* card = new HoverCard(
            content, [this, url] { showNetworkPhoto(this, url); }, QMargins(12, 9, 12, 9));
        card->setAccessibleName(metadata.isEmpty() ? name : name + QStringLiteral(", ") + metadata);
        card->setToolTip(name);
        column->addCard(card);
    }
    layout->addWidget(column);
}

// ---- ReviewNavigator

ReviewNavigator::ReviewNavigator(QList<WindowsLogbook> list, qsizetype index, bool listed)
    : list_(std::move(list)), index_(index), listed_(listed) {}

ReviewNavigator ReviewNavigator::alone(const WindowsLogbook& logbook) {
    return ReviewNavigator({logbook}, 0, true);
}

ReviewNavigator ReviewNavigator::within(QList<WindowsLogbook> list, const WindowsLogbook& logbook) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == logbook.id) {
            return ReviewNavigator(std::move(list), i, true);
        }
    }
    list.prepend(logbook);
    return ReviewNavigator(std::move(list), 0, false);
}

bool ReviewNavigator::canMove(int step) const {
    return (step < 0 && hasPrevious()) || (step > 0 && hasNext());
}

bool ReviewNavigator::move(int step) {
    if (step == 0 || !canMove(step)) {
        return false;
    }
    const qsizetype target = index_ + (step < 0 ? -1 : 1);
    if (listed_) {
        index_ = target;
        return true;
    }
    // The logbook that was kept only because it was on screen leaves the list.
    list_.removeAt(index_);
    index_ = step < 0 ? target : index_;
    listed_ = true;
    return true;
}

QString ReviewNavigator::positionText() const {
    return QString::number(index_ + 1) + QStringLiteral(" dari ") + QString::number(list_.size());
}

void ReviewNavigator::rebase(QList<WindowsLogbook> list) {
    QHash<qint64, qsizetype> places;
    places.reserve(list.size());
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        places.insert(list.at(i).id, i); // the first of equal ids wins
    }
    const WindowsLogbook shown = current();
    if (const auto found = places.constFind(shown.id); found != places.cend()) {
        list_ = std::move(list);
        index_ = *found;
        listed_ = true;
        return;
    }
    qsizetype at = 0;
    for (qsizetype i = index_ - 1; i >= 0; --i) {
        if (const auto found = places.constFind(list_.at(i).id); found != places.cend()) {
            at = *found + 1;
            break;
        }
    }
    list.insert(at, shown);
    list_ = std::move(list);
    index_ = at;
    listed_ = false;
}

// ---- ReviewSheetState

ReviewSheetState::ReviewSheetState(const WindowsLogbook& logbook, Save onSave, QObject* parent)
    : ReviewSheetState(ReviewNavigator::alone(logbook),
                       onSave
                           ? SaveLogbook([onSave = std::move(onSave)](qint64, QString grade,
                                                                      qint64 rating, QString note) {
                                 return onSave(std::move(grade), rating, std::move(note));
                             })
                           : SaveLogbook(),
                       parent) {}

ReviewSheetState::ReviewSheetState(ReviewNavigator navigator, SaveLogbook onSave, QObject* parent)
    : EditingSheetState(QStringLiteral("Penilaian gagal: "), parent), onSave_(std::move(onSave)),
      navigator_(std::move(navigator)), note_(new QTextDocument(this)) {
    note_->setDocumentLayout(new QPlainTextDocumentLayout(note_));
    load(navigator_.current());
}

void ReviewSheetState::load(const WindowsLogbook& logbook) {
    logbook_ = logbook;
    grade_ = initialGrade(logbook.grade);
    rating_ = initialRating(logbook.fieldRating);
    openedGrade_ = grade_;
    openedRating_ = roundedRating();
    openedNote_ = logbook.note.value_or(QString());
    note_->setPlainText(openedNote_);
    outdated_ = false;
}

QString ReviewSheetState::initialGrade(const std::optional<QString>& storedGrade) {
    const QString code = storedGrade.value_or(QString()).toUpper();
    return gradeCodes().contains(code) ? code : QStringLiteral("B");
}

double ReviewSheetState::initialRating(std::optional<qint64> storedRating) {
    return static_cast<double>(std::clamp<qint64>(storedRating.value_or(4), 1, 5));
}

qint64 ReviewSheetState::roundedRating() const {
    return std::clamp<qint64>(std::lround(rating_), 1, 5);
}

void ReviewSheetState::setGrade(const QString& code) {
    const QString chosen = gradeCodes().contains(code) ? code : QStringLiteral("B");
    if (chosen == grade_) {
        return;
    }
    grade_ = chosen;
    emit changed();
}

int ReviewSheetState::ratingStop() const {
    return std::clamp(static_cast<int>(std::lround((rating_ - 1.0) * (ratingStops - 1) / 4.0)), 0,
                      ratingStops - 1);
}

void ReviewSheetState::setRatingStop(int stop) {
    const int clamped = std::clamp(stop, 0, ratingStops - 1);
    const double rating = 1.0 + clamped * 4.0 / (ratingStops - 1);
    if (rating == rating_) {
        return;
    }
    rating_ = rating;
    emit changed();
}

bool ReviewSheetState::hasChanges() const {
    // The rating counts as it is shown: a slider moved between stops that still reads the
    // same whole number has changed nothing that would be sent.
    return grade_ != openedGrade_ || roundedRating() != openedRating_ ||
           note_->toPlainText() != openedNote_;
}

bool ReviewSheetState::move(int step) {
    if (saving() || !navigator_.move(step)) {
        return false;
    }
    load(navigator_.current());
    clearError();
    emit logbookChanged();
    emit changed();
    return true;
}

void ReviewSheetState::updateList(QList<WindowsLogbook> listed,
                                  const QList<WindowsLogbook>& loaded) {
    navigator_.rebase(std::move(listed));
    if (!outdated_) {
        const auto fresh = std::find_if(
            loaded.cbegin(), loaded.cend(),
            [id = logbook_.id](const WindowsLogbook& entry) { return entry.id == id; });
        outdated_ = fresh == loaded.cend() || fresh->status != logbook_.status ||
                    fresh->grade != logbook_.grade;
    }
    emit changed();
}

QCoro::Task<void> ReviewSheetState::saveAndNext() {
    if (saving() || !navigator_.hasNext()) {
        co_return;
    }
    const QPointer<ReviewSheetState> self(this);
    const bool stored = co_await submit();
    if (!stored || !self) {
        co_return;
    }
    if (!navigator_.hasNext()) {
        // The list changed while the grade was on its way and nothing follows any more.
        emit saved();
        if (self) {
            endSaving();
        }
        co_return;
    }
    // The next logbook of the list as it is now, before the reload the opener starts.
    navigator_.move(1);
    load(navigator_.current());
    emit logbookChanged();
    if (!self) {
        co_return;
    }
    endSaving();
    if (self) {
        emit savedAndAdvanced();
    }
}

std::optional<QString> ReviewSheetState::validationMessage() const {
    if (note_->toPlainText().trimmed().isEmpty()) {
        return QStringLiteral("Feedback mentor wajib diisi.");
    }
    return std::nullopt;
}

QCoro::Task<void> ReviewSheetState::send() {
    if (!onSave_) {
        throw KestrelError(QStringLiteral("tidak ada tujuan penyimpanan."));
    }
    return onSave_(logbook_.id, grade_, roundedRating(), note_->toPlainText().trimmed());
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
    // The place in the list and the way to the neighbours, in the header.
    previousButton_ =
        new IconButton(Icon::chevronLeft, QStringLiteral("Sebelumnya"), [this] { startMove(-1); });
    previousButton_->setToolTip(QStringLiteral("Logbook sebelumnya (⌘[)"));
    positionText_ = new TextLabel(QString(), uiFont(12), textSecondary);
    positionText_->setAlignment(Qt::AlignCenter);
    nextButton_ =
        new IconButton(Icon::chevronRight, QStringLiteral("Berikutnya"), [this] { startMove(1); });
    nextButton_->setToolTip(QStringLiteral("Logbook berikutnya (⌘])"));
    for (IconButton* button : {previousButton_, nextButton_}) {
        button->setSizes(26, 14);
    }
    header()->addAccessory(previousButton_);
    header()->addAccessory(positionText_);
    header()->addAccessory(nextButton_);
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
    slider_ = new QSlider(Qt::Horizontal);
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
    connect(state->note()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            noteEdit_, fitNote);
    form->addWidget(new FieldLabel(QStringLiteral("Feedback mentor"), noteEdit_));

    // The participant's comment follows, made for each logbook.
    details_ = new QWidget;
    form->insertWidget(detailsAt, details_);
    comment_ = new QWidget;
    form->addWidget(comment_);

    // Save and go on, beside the primary button.
    // "&&": a single "&" would mark a mnemonic.
    saveAndNextButton_ = new QPushButton(QStringLiteral("Simpan && berikutnya"));
    saveAndNextButton_->setAccessibleName(QStringLiteral("Simpan & berikutnya"));
    saveAndNextButton_->setFont(uiFont(13));
    saveAndNextButton_->setToolTip(QStringLiteral("Simpan & berikutnya (⌘↩)"));
    addAction(saveAndNextButton_);
    connect(saveAndNextButton_, &QPushButton::clicked, this, [this] { startSaveAndNext(); });

    // The keys work wherever the keyboard is inside the window while the sheet is on top.
    const auto bind = [this](QKeySequence keys, std::function<void()> action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action = std::move(action)] {
            if (takesKeys()) {
                action();
            }
        });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), [this] { startMove(-1); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_BracketRight), [this] { startMove(1); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { startSaveAndNext(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { startSaveAndNext(); });

    connect(gradeBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { this->state()->setGrade(gradeBox_->itemData(index).toString()); });
    connect(slider_, &QSlider::valueChanged, this,
            [this](int value) { this->state()->setRatingStop(value); });
    connect(state, &ReviewSheetState::logbookChanged, this, [this] {
        const bool focusLost = !isAncestorOf(QApplication::focusWidget());
        showLogbook();
        refit(true);
        if (focusLost && takesKeys()) {
            noteEdit_->setFocus(Qt::OtherFocusReason);
        }
    });

    setFocusProxy(noteEdit_);
    showLogbook();
    render();
}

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
    delete form->replaceWidget(details_, details);
    delete details_;
    details_ = details;
    // Shown now, not on the next turn of the event loop, so that the sheet measures it.
    details_->show();

    // The participant's comment.
    auto* comment = new QWidget;
    auto* commentBox = new QVBoxLayout(comment);
    commentBox->setContentsMargins(0, 0, 0, 0);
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

void ReviewSheet::renderInputs() {
    ReviewSheetState* state = this->state();
    {
        const QSignalBlocker blockGrade(gradeBox_);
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
    saveAndNextButton_->setVisible(navigator.hasNext());
    saveAndNextButton_->setEnabled(!saving);

    if (outdatedBox_->isHidden() == state->isOutdated()) {
        outdatedBox_->setVisible(state->isOutdated());
        refit(false);
    }
}

bool ReviewSheet::hasUnsavedInput() const {
    return state()->hasChanges();
}

QCoro::Task<bool> ReviewSheet::confirmDiscard() {
    const bool discard = co_await showUnsavedReviewAlert(this);
    co_return discard;
}

bool ReviewSheet::takesKeys() const {
    if (isAsking() || !isVisible()) {
        return false;
    }
    const ModalOverlay* top = ModalOverlay::topmost(this);
    return top && top->panel() == this;
}

QCoro::Task<void> ReviewSheet::moveBy(int step) {
    if (state()->saving() || isAsking() || !state()->navigator().canMove(step)) {
        co_return;
    }
    const QPointer<ReviewSheet> self(this);
    if (state()->hasChanges()) {
        const bool discard = co_await askToDiscard();
        if (!self || !discard) {
            co_return;
        }
    }
    state()->move(step);
}

void ReviewSheet::startMove(int step) {
    startDetached(moveBy(step), this);
}

void ReviewSheet::startSaveAndNext() {
    if (saveAndNextButton_->isHidden() || !saveAndNextButton_->isEnabled() || isAsking()) {
        return;
    }
    startDetached(state()->saveAndNext(), state());
}

// ---- opening the sheet

QCoro::Task<bool> runReviewSheet(QWidget* context, ReviewSheet* sheet) {
    const QVariant result = co_await runEditingSheet(context, sheet);
    const bool saved = result.typeId() == QMetaType::Bool && result.toBool();
    co_return saved;
}

ReviewSheet* makeReviewSheet(ReviewNavigator navigator, ApiService& api,
                             std::function<QString()> currentToken) {
    return new ReviewSheet(std::move(navigator), [&api, currentToken](qint64 logbookId,
                                                                      QString grade, qint64 rating,
                                                                      QString note) {
        return sendGrade(api, currentToken(), logbookId, std::move(grade), rating, std::move(note));
    });
}

QCoro::Task<bool> runReviewSheet(QWidget* context, WindowsLogbook logbook, ApiService& api,
                                 std::function<QString()> currentToken) {
    ReviewSheet* sheet =
        makeReviewSheet(ReviewNavigator::alone(logbook), api, std::move(currentToken));
    const bool saved = co_await runReviewSheet(context, sheet);
    co_return saved;
}
