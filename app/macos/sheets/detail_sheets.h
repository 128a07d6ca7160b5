#pragma once

#include "macos/common/text_format.h"
#include "models/internship_mentor.h"
#include "windows/windows_models.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class DataRow;
class ModalOverlay;
class PhotoAvatar;
class ProfileField;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SheetHeader;

// The fields of the participant detail sheet as (label, value), in order: school, major,
// phone, attendance, grade and rating; then, under a divider, today's attendance.
QList<std::pair<QString, QString>> participantProfileRows(const WindowsParticipant& participant);
QList<std::pair<QString, QString>> participantAttendanceRows(const WindowsParticipant& participant);
// The fields of the mentor detail sheet: NIP, field, position, e-mail and phone, "-" when
// empty.
QList<std::pair<QString, QString>> mentorProfileRows(const InternshipMentor& mentor);

// What the participant sheet's "Cetak rekap…" and "Ekspor rekap…" ask of the view it was opened
// in: the workspace shell makes the intern's recap for the school. A sheet opened outside such
// a view shows neither button.
class ParticipantRecapHost {
public:
    virtual void exportParticipantRecap(const WindowsParticipant& participant) = 0;
    virtual void printParticipantRecap(const WindowsParticipant& participant) = 0;

    // The nearest host enclosing `widget` (the widget itself included), or none.
    static ParticipantRecapHost* of(QWidget* widget);

protected:
    ~ParticipantRecapHost() = default;
};

// Everything the client knows about one person, in a modal sheet at most 560 × 650: the
// header with the name and its close button, and a scrolling body with the avatar (radius
// 46, opening the photo viewer when there is a photo) over the fields. It shows the record
// it was opened with and does not follow later loads.
class DetailSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxWidth = 560;
    static constexpr int maxHeight = 650;

    SheetHeader* header() const { return header_; }
    PhotoAvatar* avatar() const { return avatar_; }
    QScrollArea* scrollArea() const { return scroll_; }
    const QList<ProfileField*>& fields() const { return fields_; }
    // The value shown for `label`; empty when the sheet has no such field.
    QString fieldValue(const QString& label) const;
    // Closes the sheet (what its close button does).
    void closeSheet();

    QSize sizeHint() const override;
    // As tall as the body at that width, up to the most the sheet may take; it scrolls beyond.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    DetailSheet(const QString& name, const std::optional<QString>& photoUrl,
                QWidget* parent = nullptr);

    void addFields(const QList<std::pair<QString, QString>>& rows);
    // A row of buttons under the scrolling body, right-aligned.
    void addActions(const QList<QWidget*>& buttons);
    // A hairline across the body, with room above and below.
    void addDivider();
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }

    void paintEvent(QPaintEvent* event) override;

private:
    SheetHeader* header_;
    PhotoAvatar* avatar_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    QScrollArea* scroll_;
    QWidget* actions_ = nullptr;
    QList<ProfileField*> fields_;
};

// The participant's fields in two tables with a divider between them and, when the sheet was
// opened within a ParticipantRecapHost, "Cetak rekap…" and "Ekspor rekap…" below them.
class ParticipantDetailsSheet : public DetailSheet {
    Q_OBJECT

public:
    explicit ParticipantDetailsSheet(const WindowsParticipant& participant,
                                     QWidget* parent = nullptr);

    // Adds the two recap buttons, which ask the host enclosing `context` (looked up when
    // pressed, so that a host gone meanwhile is never called).
    void offerRecap(QWidget* context);
    // The buttons; none until offerRecap.
    QPushButton* printRecapButton() const { return printRecap_; }
    QPushButton* exportRecapButton() const { return exportRecap_; }

private:
    WindowsParticipant participant_;
    QPushButton* printRecap_ = nullptr;
    QPushButton* exportRecap_ = nullptr;
};

// The mentor's fields and, when the mentor has certifications, "Sertifikasi" with one row
// per certification.
class MentorDetailsSheet : public DetailSheet {
    Q_OBJECT

public:
    explicit MentorDetailsSheet(const InternshipMentor& mentor, QWidget* parent = nullptr);

    // The certification rows, in the mentor's order; empty without certifications.
    const QList<DataRow*>& certificationRows() const { return certifications_; }

private:
    QList<DataRow*> certifications_;
};

// Open the detail sheet over the window that holds `context` and return at once; an outside
// click does not close it, its close button and Esc do. The sheet stands 260 from the
// window's left edge (clear of the sidebar) and 50 from the others. The participant sheet
// is opened by the participant cards and by the dashboard's attendance rows.
ModalOverlay* showParticipantDetails(QWidget* context, const WindowsParticipant& participant);
ModalOverlay* showMentorDetails(QWidget* context, const InternshipMentor& mentor);
