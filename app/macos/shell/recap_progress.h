#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// "Membuat rekap… 120 dari 500".
QString recapProgressText(int done, int total);

// The panel over the window while a recap is made: the progress as a text above a bar, and
// "Batal". A screen reader hears it advance: the text is a label's, and the bar carries the
// same text as its name, its value following the count.
class RecapProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit RecapProgressPanel(int total, QWidget* parent = nullptr);

    // How many interns are done; the text and the bar follow.
    void setDone(int done);
    int done() const { return done_; }
    QString text() const;
    // After "Batal": "Membatalkan…" while the work stops, the button disabled.
    void showCancelling();

    QProgressBar* bar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showText(const QString& text);

    int total_;
    int done_ = -1;
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};
