/*
 * Lists the comments of a FeedbackBank for two views and lets the user pick, edit and insert them.
 * FeedbackBankModel maps its rows to bank indexes, either in bank order and editable (the manager)
 * or ranked by a search query and read-only (the popup), and rebuilds them under a model reset on
 * every bank change. FeedbackCommentDelegate draws each comment in at most maximumLines lines and
 * edits it in place in a QPlainTextEdit whose row grows with its text. FeedbackBankPopup joins a
 * search field, the ranked list, empty and no-match notices and two buttons, and
 * showFeedbackBankPopup places it by its anchor field and turns the overlay's result into a
 * FeedbackBankChoice, which insertComment can then put into a text field.
 */
#include "macos/sheets/feedback_bank_popup.h"

#include "macos/common/text_format.h"
#include "macos/components/components.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/shell_toolbar.h"
#include "services/feedback_bank.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The panel and its shadow around it.
constexpr QSize popupSize(380 + 2 * FeedbackBankPopup::shadowMargin,
                          340 + 2 * FeedbackBankPopup::shadowMargin);
// Space above and below a row's text; sizeHint adds it twice and paint starts its first line below
// it.
constexpr int rowPadding = 7;
// Pixels between the anchor field and the popup's panel, below or above the field.
constexpr int anchorGap = 4;

} // namespace

// ---- FeedbackBankModel

FeedbackBankModel::FeedbackBankModel(FeedbackBank& bank, bool ranked, QObject* parent)
    : QAbstractListModel(parent), bank_(bank), ranked_(ranked) {
    // Each bank change rebuilds rows_ inside a reset, which clears the view's current index; the
    // manager and the popup restore a selection in their modelReset handlers.
    connect(&bank_, &FeedbackBank::changed, this, [this] {
        beginResetModel();
        rank();
        endResetModel();
    });
    // The first rows are built before any view is attached, so no reset is needed here.
    rank();
}

// An unchanged query returns early, because a reset would drop the list's selection for nothing.
void FeedbackBankModel::setQuery(const QString& query) {
    if (query == query_) {
        return;
    }
    beginResetModel();
    query_ = query;
    rank();
    endResetModel();
}

// rows_ holds, for each model row, an index into bank_.comments(). Ranked, the bank's
// ranked(query_) decides which comments appear and in what order; unranked, the query is ignored
// and the rows are the identity, so a bank of 3 comments gives 0, 1, 2.
void FeedbackBankModel::rank() {
    if (ranked_) {
        rows_ = bank_.ranked(query_);
        return;
    }
    rows_.clear();
    for (qsizetype i = 0; i < bank_.comments().size(); ++i) {
        rows_ << i;
    }
}

// Only the manager's unranked rows can be edited; the popup's rows are only chosen.
Qt::ItemFlags FeedbackBankModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (!ranked_ && index.isValid()) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

// The edit goes to the bank index behind the row, so it stays correct after a reset has changed
// the view.
bool FeedbackBankModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (ranked_ || role != Qt::EditRole || !index.isValid() || index.row() >= rows_.size()) {
        return false;
    }
    const QString text = value.toString();
    if (bank_.edit(rows_.at(index.row()), text)) {
        return true;
    }
    // A refused edit with non-blank text that is already in the bank emits duplicateRefused so the
    // view can say why; a blank or otherwise refused edit is dropped without a signal.
    if (!text.trimmed().isEmpty() && bank_.contains(text)) {
        emit duplicateRefused();
    }
    return false;
}

// A flat list: only the invisible root has rows.
int FeedbackBankModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FeedbackBankModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) {
        return {};
    }
    const qsizetype at = rows_.at(index.row());
    // rows_ can point past the end of the comments if the bank shrank before the rows were
    // rebuilt, so such a row shows nothing.
    if (at >= bank_.comments().size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return bank_.comments().at(at).text;
    case Qt::ToolTipRole:
        return plainToolTip(bank_.comments().at(at).text);
    default:
        return {};
    }
}

// ---- FeedbackCommentDelegate

namespace {

// The height of `editor` that shows all of its text, up to maximumEditorLines lines.
int editorHeight(const QPlainTextEdit* editor) {
    // The plain-text layout measures its document in lines.
    const qreal lines = std::clamp(editor->document()->documentLayout()->documentSize().height(),
                                   1.0, qreal(FeedbackCommentDelegate::maximumEditorLines));
    // lineSpacing times the clamped line count, plus the document margin on both sides, the frame
    // on both sides and the contents margins. For 3 lines at spacing 16, a document margin of 4, a
    // frame of 1 and no margins: ceil(48 + 8) + 2 = 58.
    const QMargins margins = editor->contentsMargins();
    return qCeil(lines * QFontMetricsF(editor->font()).lineSpacing() +
                 2 * editor->document()->documentMargin()) +
           2 * editor->frameWidth() + margins.top() + margins.bottom();
}

} // namespace

// The row being edited takes the editor's height plus 2 and keeps its resting width. Any other row
// measures its word-wrapped text at uiFont(13) in the row width less 20, rounds the result to
// whole lines and clamps it to 1..maximumLines; a one-line comment at spacing 17 gives 17 + 2 × 7
// = 31.
QSize FeedbackCommentDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    if (editor_ && editing_.isValid() && index == QModelIndex(editing_)) {
        const QSize resting = QStyledItemDelegate::sizeHint(option, index);
        return {resting.width(), editorHeight(editor_) + 2};
    }
    const QFontMetricsF metrics(uiFont(13));
    const QString text = index.data().toString();
    const int width = std::max(40, option.rect.width() - 2 * 10);
    const QRectF bounds = metrics.boundingRect(
        QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    const int lines = std::clamp(qRound(bounds.height() / metrics.lineSpacing()), 1, maximumLines);
    return {width, qCeil(lines * metrics.lineSpacing()) + 2 * rowPadding};
}

void FeedbackCommentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const auto* view = qobject_cast<const QWidget*>(option.widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    const QRectF row = QRectF(option.rect).adjusted(4, 1, -4, -1);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(withOpacity(accent(view), isDark(view) ? 0.3 : 0.14));
        painter->drawRoundedRect(row, 6, 6);
    }
    const QFont font = uiFont(13);
    const QFontMetricsF metrics(font);
    painter->setFont(font);
    painter->setPen(textPrimary(view));

    // At most two lines; the second ends with an ellipsis when the comment goes on.
    const QString text = index.data().toString();
    // Newlines become line separators so QTextLayout breaks the line there, as the editor showed
    // it.
    QTextLayout layout(QString(text).replace(u'\n', QChar::LineSeparator), font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    const qreal width = row.width() - 12;
    layout.beginLayout();
    QList<QTextLine> lines;
    // One line more than can be shown is laid out, so its presence shows that the comment goes on.
    while (lines.size() < maximumLines + 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        lines << line;
    }
    layout.endLayout();
    qreal y = option.rect.top() + rowPadding;
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), maximumLines); ++i) {
        const QTextLine& line = lines.at(i);
        // Only the last visible line, and only when text follows it, is given the rest of the
        // comment and elided.
        const bool last = i == maximumLines - 1 && lines.size() > maximumLines;
        // The last line shown holds the rest of the comment, cut to fit.
        QString shown =
            last ? text.mid(line.textStart()) : text.mid(line.textStart(), line.textLength());
        // Any newline still inside the drawn text is drawn as a space.
        shown.replace(u'\n', u' ');
        if (last) {
            shown = metrics.elidedText(shown.simplified(), Qt::ElideRight, width);
        }
        // The baseline is ascent below the line's top; trimming drops the spaces left at wrap
        // points.
        painter->drawText(QPointF(row.left() + 6, y + metrics.ascent()), shown.trimmed());
        y += metrics.lineSpacing();
    }
    painter->restore();
}

QWidget* FeedbackCommentDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                               const QModelIndex& index) const {
    auto* editor = new QPlainTextEdit(parent);
    editor->setFont(uiFont(13));
    // Tab moves the focus out of the editor instead of typing a tab into the comment.
    editor->setTabChangesFocus(true);
    editor->setAccessibleName(QStringLiteral("Ubah komentar"));
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The open editor and its row are recorded (mutable state behind const) so sizeHint can size
    // that row from the editor.
    editor_ = editor;
    editing_ = index;
    // The row follows the text's height, and the list makes room for it.
    auto* self = const_cast<FeedbackCommentDelegate*>(this);
    connect(editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            editor, [self, row = QPersistentModelIndex(index)] {
                // The persistent index becomes invalid when the row disappears, for example in a
                // bank reset while editing, and then no size change is sent.
                if (row.isValid()) {
                    emit self->sizeHintChanged(row);
                }
            });
    return editor;
}

// Only the tracked editor clears the record, and it is cleared before the base class destroys the
// editor so that sizeHint no longer reads it.
void FeedbackCommentDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    const bool current = editor == editor_;
    if (current) {
        editor_ = nullptr;
        editing_ = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
    if (current && index.isValid()) {
        // Back to the height of its two lines.
        emit const_cast<FeedbackCommentDelegate*>(this)->sizeHintChanged(index);
    }
}

bool FeedbackCommentDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QPlainTextEdit*>(object);
    // The base delegate filters its editors' events; Return and Enter are handled here before the
    // plain-text editor would insert a line break.
    if (editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier) {
                // A new line of its own, not the soft line break of Shift+Return.
                editor->insertPlainText(QStringLiteral("\n"));
            } else {
                // Commits the text through setModelData, then closes with NoHint so the view does
                // not move on to another row; returning true swallows the key.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void FeedbackCommentDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(editor)) {
        edit->setPlainText(index.data(Qt::EditRole).toString());
        // The whole comment is selected so that typing replaces it.
        edit->selectAll();
    }
}

void FeedbackCommentDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                           const QModelIndex& index) const {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(editor)) {
        model->setData(index, edit->toPlainText(), Qt::EditRole);
    }
}

// ---- FeedbackBankPopup

FeedbackBankPopup::FeedbackBankPopup(FeedbackBank& bank, std::function<void()> saveToBank,
                                     QWidget* parent)
    : QWidget(parent), bank_(&bank) {
    setAccessibleName(QStringLiteral("Bank komentar"));
    // The fixed size includes shadowMargin on every side, and the layout margins add it too, so
    // the content sits inside the drawn panel.
    setFixedSize(popupSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10 + shadowMargin, 10 + shadowMargin, 10 + shadowMargin,
                               10 + shadowMargin);
    layout->setSpacing(8);

    search_ = new SearchField;
    search_->setPlaceholderText(QStringLiteral("Cari komentar"));
    search_->setAccessibleName(QStringLiteral("Cari komentar"));
    // The search field keeps the keyboard, and its filter passes arrows and Return to the list.
    search_->installEventFilter(this);
    layout->addWidget(search_);

    model_ = new FeedbackBankModel(bank, true, this);
    list_ = new QListView;
    list_->setModel(model_);
    list_->setItemDelegate(new FeedbackCommentDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(false);
    list_->setWordWrap(true);
    // The list never takes focus, so typing always reaches the search field.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setAccessibleName(QStringLiteral("Komentar"));
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    layout->addWidget(list_, 1);

    // The empty bank says how it fills.
    empty_ = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setContentsMargins(8, 24, 8, 24);
    emptyLayout->setSpacing(4);
    auto* emptyTitle =
        new TextLabel(QStringLiteral("Belum ada komentar."), uiFont(13, QFont::DemiBold));
    emptyTitle->setAlignment(Qt::AlignHCenter);
    // The save key comes from the review sheet's own table, so the hint and the tooltip show the
    // key that is actually bound.
    const QKeySequence saveKeys = reviewSheetShortcuts().at(saveToBankKey).keys.first();
    auto* emptyHint = new TextLabel(QStringLiteral("Simpan feedback yang sering dipakai dengan ") +
                                        shortcutText(saveKeys) + QLatin1Char('.'),
                                    uiFont(12), textSecondary);
    emptyHint->setAlignment(Qt::AlignHCenter);
    emptyHint->setWordWrap(true);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(emptyTitle);
    emptyLayout->addWidget(emptyHint);
    emptyLayout->addStretch(1);
    layout->addWidget(empty_, 1);

    noMatch_ =
        new TextLabel(QStringLiteral("Tidak ada komentar yang cocok."), uiFont(12), textSecondary);
    noMatch_->setAlignment(Qt::AlignCenter);
    layout->addWidget(noMatch_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    saveButton_ = new QPushButton(QStringLiteral("Simpan ke bank komentar"));
    saveButton_->setToolTip(withShortcut(QStringLiteral("Simpan ke bank komentar"), saveKeys));
    manageButton_ = new QPushButton(QStringLiteral("Kelola bank komentar…"));
    for (QPushButton* button : {saveButton_, manageButton_}) {
        button->setFont(uiFont(12));
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Typing ranks the rows again, and refresh then picks a visible state and a current row.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->setQuery(text);
        refresh();
    });
    // A bank change resets the model too, so the notices and the selection follow it.
    connect(model_, &QAbstractItemModel::modelReset, this, &FeedbackBankPopup::refresh);
    // One click selects the row and chooses it.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        list_->setCurrentIndex(index);
        chooseCurrent();
    });
    // An empty saveToBank makes the button do nothing.
    connect(saveButton_, &QPushButton::clicked, this, [saveToBank = std::move(saveToBank)] {
        if (saveToBank) {
            saveToBank();
        }
    });
    connect(manageButton_, &QPushButton::clicked, this, &FeedbackBankPopup::manageRequested);
    setFocusProxy(search_);
    refresh();
}

QSize FeedbackBankPopup::sizeHint() const {
    return popupSize;
}

// Shows exactly one of three states: the empty-bank notice, the no-match notice for a non-empty
// bank, or the list. When the list has rows but no current one, as after a reset, the first row is
// made current so that Return always has a target.
void FeedbackBankPopup::refresh() {
    const bool bankEmpty = !bank_ || bank_->comments().isEmpty();
    const bool found = model_->rowCount() > 0;
    empty_->setVisible(bankEmpty);
    noMatch_->setVisible(!bankEmpty && !found);
    list_->setVisible(found);
    if (found && !list_->currentIndex().isValid()) {
        list_->setCurrentIndex(model_->index(0, 0));
    }
}

void FeedbackBankPopup::chooseCurrent() {
    const QModelIndex current = list_->currentIndex();
    if (current.isValid()) {
        // The chosen signal carries what model_->bankIndex gives for the view row, not the row
        // itself.
        emit chosen(model_->bankIndex(current.row()));
    }
}

bool FeedbackBankPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int rows = model_->rowCount();
        // Row -1 means nothing is selected yet.
        const int row = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (rows > 0) {
                const int step = key->key() == Qt::Key_Down ? 1 : -1;
                // The step is clamped to the list: from -1, both Down and Up go to row 0, and at
                // the last row Down stays there.
                list_->setCurrentIndex(model_->index(std::clamp(row + step, 0, rows - 1), 0));
            }
            // Arrow keys are swallowed even in an empty list, so they never move the search
            // field's cursor.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return is swallowed even when no row is current and nothing is chosen.
            chooseCurrent();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FeedbackBankPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow, a little lower than the panel, so that it stands off the sheet below.
    const QRectF panel =
        QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
    painter.setPen(Qt::NoPen);
    const qreal strength = isDark(this) ? 0.05 : 0.022;
    // Layers from shadowMargin down to 1, each widened by step and shifted down (top by 3, bottom
    // by 1), and each clipped to the widget. Their low alpha, round(255 × 0.022) = 6 in light
    // mode, adds up where they overlap, so the shadow darkens toward the panel.
    for (int step = shadowMargin; step > 0; --step) {
        painter.setBrush(QColor(0, 0, 0, qRound(255 * strength)));
        painter.drawRoundedRect(
            panel.adjusted(-step, -step + 3, step, step + 1).intersected(rect()), 10 + step,
            10 + step);
    }
    // Inset by half a pixel so the 1-pixel border falls on whole pixels.
    painter.setPen(QPen(divider(this), 1));
    painter.setBrush(surface(this));
    painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// ---- opening it

QCoro::Task<FeedbackBankChoice> showFeedbackBankPopup(QWidget* anchor, FeedbackBank& bank,
                                                      std::function<void()> saveToBank) {
    // A default choice, which selects nothing, is returned when there is no anchor or window.
    FeedbackBankChoice choice;
    if (!anchor || !anchor->window()) {
        co_return choice;
    }
    auto* popup = new FeedbackBankPopup(bank, std::move(saveToBank));
    // Under the field, its left edges aligned, or above it when the window has no room below;
    // always inside the window.
    const QWidget* window = anchor->window();
    // The anchor's rectangle in the window's coordinates, where the overlay's margins are
    // measured.
    const QRect field(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
    const QSize area = window->size();
    // The popup never takes more than the window's size.
    const QSize size = popupSize.boundedTo(area);
    const int shadow = FeedbackBankPopup::shadowMargin;
    // The widget starts shadowMargin above its panel, so the panel's top lands anchorGap below the
    // field. With a field bottom of 199 and a gap of 4, the panel starts at y 204.
    int top = field.bottom() + 1 + anchorGap - shadow;
    if (top + size.height() > area.height()) {
        // When there is no room below, the panel's bottom sits anchorGap above the field, and the
        // widget's top is never above 0.
        top = std::max(0, field.top() - anchorGap - size.height() + shadow);
    }
    // The panel's left edge lines up with the field's, clamped so that the whole widget fits
    // across the window.
    const int left = std::clamp(field.left() - shadow, 0, std::max(0, area.width() - size.width()));
    ModalOverlay::Options options;
    options.closeOnOutsideClick = true;
    options.dimOpacity = 0;
    // The overlay places the popup through its edge margins; the bottom margin is clamped at 0 for
    // a popup that fills the window's height.
    options.edgeMargins = QMargins(left, top, area.width() - left - size.width(),
                                   std::max(0, area.height() - top - size.height()));
    const QPointer<ModalOverlay> overlay = ModalOverlay::open(anchor, popup, options);
    // A chosen comment ends the overlay with a qlonglong and a manage request with a string, so
    // the result's type tells the two apart.
    QObject::connect(popup, &FeedbackBankPopup::chosen, overlay, [overlay](qsizetype index) {
        if (overlay) {
            overlay->finish(QVariant::fromValue(static_cast<qlonglong>(index)));
        }
    });
    QObject::connect(popup, &FeedbackBankPopup::manageRequested, overlay, [overlay] {
        if (overlay) {
            overlay->finish(QStringLiteral("manage"));
        }
    });
    const QVariant result = co_await overlay->result();
    // Any other result, such as the one from an outside click, leaves the choice at its default.
    if (result.typeId() == QMetaType::LongLong) {
        choice.comment = result.toLongLong();
    } else if (result.typeId() == QMetaType::QString) {
        choice.manage = true;
    }
    co_return choice;
}

void insertComment(QPlainTextEdit* edit, const QString& comment) {
    // The comment is trimmed, so an all-blank comment inserts nothing.
    const QString text = comment.trimmed();
    if (!edit || text.isEmpty()) {
        return;
    }
    QTextCursor cursor = edit->textCursor();
    // One edit block, so a single undo removes the comment and restores any replaced selection.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QString all = edit->toPlainText();
    // Neighbours are read after the selection is removed, around the point where the comment goes.
    const int at = cursor.position();
    const QChar before = at > 0 ? all.at(at - 1) : QChar();
    const QChar after = at < all.size() ? all.at(at) : QChar();
    QString inserted = text;
    // A space is added before when the previous character is not a space, or a newline for a
    // multi-line comment; a space is added after when the next one is not. For "Bagus|sekali" and
    // "rapi", this gives "Bagus rapi sekali".
    if (!before.isNull() && !before.isSpace()) {
        inserted.prepend(text.contains(u'\n') ? u'\n' : u' ');
    }
    if (!after.isNull() && !after.isSpace()) {
        inserted.append(u' ');
    }
    cursor.insertText(inserted);
    // The comment is trimmed and never ends with a space, so this only steps back over the added
    // space and leaves the cursor right after "rapi".
    if (inserted.endsWith(u' ') && !text.endsWith(u' ')) {
        // Typing goes on right after the comment.
        cursor.movePosition(QTextCursor::Left);
    }
    cursor.endEditBlock();
    edit->setTextCursor(cursor);
}
