/*
 * Builds the modal detail sheets for an intern participant or a mentor and opens them over a
 * window. DetailSheet lays out a header, a scroll area whose body holds the avatar and the
 * label/value rows, and an optional row of actions below the scroll area. Each subclass fills the
 * body in its constructor through addFields, addDivider and bodyLayout, then ends with a stretch.
 * The show functions build a sheet, add the recap buttons only when a ParticipantRecapHost
 * encloses the context, and hand the sheet to ModalOverlay with outside clicks disabled and the
 * sidebar-clearing margins.
 */
#include "macos/sheets/detail_sheets.h"

#include "macos/components/components.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/sheet_panel.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr qreal avatarRadius = 46;
// Clear of the sidebar on the left, and of the window's edges elsewhere.
const QMargins sheetMargins(260, 50, 50, 50);

constexpr int actionButtonMinimumWidth = 110;

// The sheets are created without a parent, so with no context to open over nothing would own this
// one; it is deleted here and the caller gets nullptr.
ModalOverlay* openDetailSheet(QWidget* context, DetailSheet* sheet) {
    if (!context) {
        delete sheet;
        return nullptr;
    }
    ModalOverlay::Options options;
    options.closeOnOutsideClick = false;
    options.edgeMargins = sheetMargins;
    return ModalOverlay::open(context, sheet, options);
}

} // namespace

// ---- Rows

QList<std::pair<QString, QString>> participantProfileRows(const WindowsParticipant& participant) {
    // Attendance is the number with a "%" appended (85 gives "85%"); the grade is shown as it is,
    // without the dash fallback the other rows get.
    return {
        {QStringLiteral("Sekolah / Kampus"), orDash(participant.school)},
        {QStringLiteral("Jurusan"), orDash(participant.major)},
        {QStringLiteral("Nomor HP"), orDash(participant.phone)},
        {QStringLiteral("Presensi"),
         QString::number(participant.attendancePercent) + QLatin1Char('%')},
        {QStringLiteral("Nilai"), participant.grade},
        {QStringLiteral("Rating performa"), ratingText(participant.performanceRating)},
    };
}

QList<std::pair<QString, QString>>
participantAttendanceRows(const WindowsParticipant& participant) {
    return {
        {QStringLiteral("Tanggal presensi"), orDash(participant.attendanceDate)},
        {QStringLiteral("Datang"), orNoTime(participant.checkInTime)},
        {QStringLiteral("Pulang"), orNoTime(participant.checkOutTime)},
    };
}

QList<std::pair<QString, QString>> mentorProfileRows(const InternshipMentor& mentor) {
    return {
        {QStringLiteral("NIP"), orDash(mentor.nip)},
        {QStringLiteral("Bidang"), orDash(mentor.division)},
        {QStringLiteral("Jabatan"), orDash(mentor.position)},
        {QStringLiteral("Email"), orDash(mentor.email)},
        {QStringLiteral("Nomor HP"), orDash(mentor.phone)},
    };
}

// ---- ParticipantRecapHost

ParticipantRecapHost* ParticipantRecapHost::of(QWidget* widget) {
    // The walk starts at the widget itself and climbs parents. It uses dynamic_cast because
    // ParticipantRecapHost is not a QObject, so qobject_cast cannot find it. A null widget returns
    // nullptr at once.
    for (QWidget* current = widget; current; current = current->parentWidget()) {
        if (auto* host = dynamic_cast<ParticipantRecapHost*>(current)) {
            return host;
        }
    }
    return nullptr;
}

// ---- DetailSheet

DetailSheet::DetailSheet(const QString& name, const std::optional<QString>& photoUrl,
                         QWidget* parent)
    : QWidget(parent) {
    setMaximumSize(maxWidth, maxHeight);
    setAccessibleName(name);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The close button and closeSheet() take the same path, so closing by button or from code
    // behaves the same.
    header_ = new SheetHeader(name, [this] { closeSheet(); });
    layout->addWidget(header_);

    body_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(24, 20, 24, 12);
    bodyLayout_->setSpacing(0);
    avatar_ = new PhotoAvatar(name, photoUrl, avatarRadius);
    bodyLayout_->addWidget(avatar_, 0, Qt::AlignHCenter);
    bodyLayout_->addSpacing(18);

    // The body is the scroll area's widget; widgetResizable makes it follow the viewport's width,
    // and with the horizontal bar off it never scrolls sideways.
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(body_);
    // The sheet's own surface shows through the scrolling body.
    body_->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);
}

void DetailSheet::addFields(const QList<std::pair<QString, QString>>& rows) {
    // Rows are added in the order given, and each field is also kept in fields_ so that fieldValue
    // can find it later.
    for (const auto& [label, value] : rows) {
        auto* field = new ProfileField(label, value);
        bodyLayout_->addWidget(field);
        fields_.append(field);
    }
}

void DetailSheet::addActions(const QList<QWidget*>& buttons) {
    // The actions go into the sheet's outer layout, not the body, so they stay below the scroll
    // area and do not scroll away.
    actions_ = new SheetActions(buttons);
    layout()->addWidget(actions_);
}

void DetailSheet::addDivider() {
    bodyLayout_->addSpacing(3);
    // A row divider around nothing: just its hairline.
    auto* line = new RowDivider(nullptr);
    line->setFixedHeight(1);
    bodyLayout_->addWidget(line);
    bodyLayout_->addSpacing(14);
}

// This is a linear search by label, and the first field with that label wins.
QString DetailSheet::fieldValue(const QString& label) const {
    for (const ProfileField* field : fields_) {
        if (field->label() == label) {
            return field->value();
        }
    }
    return {};
}

void DetailSheet::closeSheet() {
    // Inside a ModalOverlay, finishing the overlay closes the sheet with it; a sheet placed
    // anywhere else is only hidden.
    if (auto* overlay = qobject_cast<ModalOverlay*>(parentWidget())) {
        overlay->finish();
    } else {
        hide();
    }
}

QSize DetailSheet::sizeHint() const {
    return {maxWidth, heightForWidth(maxWidth)};
}

// The header's minimum height also counts, since its hint can be smaller. Example: header 60, body
// 400 and actions 50 give 510; a body of 700 gives 810, which is capped at 650, and the scroll
// area shows the rest.
int DetailSheet::heightForWidth(int width) const {
    const QLayout* body = body_->layout();
    const int bodyHeight = body->hasHeightForWidth() ? body->totalHeightForWidth(width)
                                                     : body->totalSizeHint().height();
    const int headerHeight = std::max(header_->sizeHint().height(), header_->minimumHeight());
    const int actionsHeight = actions_ ? actions_->sizeHint().height() : 0;
    return std::min(maxHeight, headerHeight + bodyHeight + actionsHeight);
}

void DetailSheet::paintEvent(QPaintEvent*) {
    paintSheetPanel(this);
}

// ---- ParticipantDetailsSheet

ParticipantDetailsSheet::ParticipantDetailsSheet(const WindowsParticipant& participant,
                                                 QWidget* parent)
    : DetailSheet(participant.name, participant.profilePhoto, parent), participant_(participant) {
    // The profile rows come first, then a hairline and the attendance rows; the final stretch
    // keeps the rows at the top when the body is taller than its content.
    addFields(participantProfileRows(participant));
    addDivider();
    addFields(participantAttendanceRows(participant));
    bodyLayout()->addStretch(1);
}

void ParticipantDetailsSheet::offerRecap(QWidget* context) {
    // A second call adds no further buttons.
    if (printRecap_) {
        return;
    }
    printRecap_ = new QPushButton(QStringLiteral("Cetak rekap…"));
    exportRecap_ = new AccentButton(QStringLiteral("Ekspor rekap…"));
    for (QPushButton* button : {printRecap_, exportRecap_}) {
        button->setFont(uiFont(13));
        button->setMinimumHeight(30);
        button->setMinimumWidth(actionButtonMinimumWidth);
    }
    addActions({printRecap_, exportRecap_});
    // The host is looked up again on each click through a QPointer. If the context widget has been
    // destroyed, data() is null, of() returns nullptr and nothing is called.
    QPointer<QWidget> host(context);
    connect(printRecap_, &QPushButton::clicked, this, [this, host] {
        if (ParticipantRecapHost* recaps = ParticipantRecapHost::of(host.data())) {
            recaps->printParticipantRecap(participant_);
        }
    });
    connect(exportRecap_, &QPushButton::clicked, this, [this, host] {
        if (ParticipantRecapHost* recaps = ParticipantRecapHost::of(host.data())) {
            recaps->exportParticipantRecap(participant_);
        }
    });
}

// ---- MentorDetailsSheet

MentorDetailsSheet::MentorDetailsSheet(const InternshipMentor& mentor, QWidget* parent)
    : DetailSheet(mentor.name, mentor.profilePhoto, parent) {
    addFields(mentorProfileRows(mentor));
    // The divider and the "Sertifikasi" heading appear only when there is at least one
    // certification.
    if (!mentor.certifications.isEmpty()) {
        addDivider();
        bodyLayout()->addWidget(new TitleLabel(QStringLiteral("Sertifikasi"), 15), 0,
                                Qt::AlignLeft);
        bodyLayout()->addSpacing(4);
        for (const MentorCertification& certification : mentor.certifications) {
            auto* row = new DataRow(Icon::sealCheck, orDash(certification.name),
                                    orDash(certification.issuer));
            bodyLayout()->addWidget(row);
            certifications_.append(row);
        }
    }
    bodyLayout()->addStretch(1);
}

// ---- Opening

ModalOverlay* showParticipantDetails(QWidget* context, const WindowsParticipant& participant) {
    auto* sheet = new ParticipantDetailsSheet(participant);
    // The host check is done at opening so that a sheet opened outside any host gets no recap
    // buttons at all.
    if (ParticipantRecapHost::of(context)) {
        sheet->offerRecap(context);
    }
    return openDetailSheet(context, sheet);
}

ModalOverlay* showMentorDetails(QWidget* context, const InternshipMentor& mentor) {
    return openDetailSheet(context, new MentorDetailsSheet(mentor));
}
