#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class ErrorState;
class PageHeading;
class QStackedWidget;
class QVariantAnimation;
class Spinner;

// The scrolling column of one page: its heading with the time of the last load, a gap of 20
// and the page itself.
class PageColumn : public QScrollArea {
    Q_OBJECT
public:
    PageColumn(const QString& title, QWidget* page, QWidget* parent = nullptr);

    QString title() const { return title_; }
    PageHeading* heading() const { return heading_; }
    QWidget* page() const { return page_; }

private:
    QString title_;
    PageHeading* heading_;
    QWidget* page_;
};

// The content area of the shell on the canvas: a centred spinner while loading, the error with
// "Coba lagi" after a failed load, otherwise the column of the current page (one kept per
// page). Changes between them cross-fade over 180 ms, at once when motion is reduced.
class ShellContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 180;

    explicit ShellContent(std::function<void()> onRetry, QWidget* parent = nullptr);

    void showSpinner();
    void showError(const QString& message);
    // Shows the column of `title`, made from `page` the first time.
    void showPage(const QString& title, const std::function<QWidget*()>& page);
    // Every column's "Diperbarui" stamp.
    void setUpdatedAt(const std::optional<QDateTime>& updatedAt);

    QWidget* current() const;
    Spinner* spinner() const { return spinner_; }
    ErrorState* errorState() const { return error_; }
    PageColumn* column(const QString& title) const;
    bool isFading() const { return fade_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void switchTo(QWidget* target);

    QStackedWidget* stack_;
    QWidget* spinnerView_;
    Spinner* spinner_;
    ErrorState* error_;
    std::map<QString, PageColumn*> columns_;
    std::optional<QDateTime> updatedAt_;
    QPointer<QWidget> fade_;
};
