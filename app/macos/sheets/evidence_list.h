#pragma once

#include "windows/windows_models.h"

#include <QList>
#include <QWidget>

// The one-line description of an evidence file: its MIME type and its size joined by " • "
// (image/png • 3 KB, 1.5 MB); empty when there is nothing to say.
QString evidenceMetadata(const WindowsEvidenceFile& file);

// The evidence files of one logbook inside the review sheet: a heading with their number and
// one card per file, each opening the photo viewer on the file's address.
class EvidenceList : public QWidget {
    Q_OBJECT

public:
    explicit EvidenceList(QList<WindowsEvidenceFile> files, QWidget* parent = nullptr);

    const QList<WindowsEvidenceFile>& files() const { return files_; }
    // The name a card shows: the file's name, or "Bukti pekerjaan N" (N from 1) for a blank one.
    static QString displayName(const WindowsEvidenceFile& file, qsizetype position);

private:
    QList<WindowsEvidenceFile> files_;
};
