#pragma once

#include <QLineEdit>
#include <QWidget>

#include <functional>

class IconButton;
class Spinner;
class TitleLabel;

// The toolbar's search field: a rounded field with a magnifier, the placeholder "Cari" and a
// clear button.
class SearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyPalette();
};

// The bar above the content (52 high): the current page's title, the search field on the
// list pages, and the reload button, which shows a spinner and is disabled while a load runs.
class ShellToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 52;
    static constexpr int searchWidth = 220;

    explicit ShellToolbar(std::function<void()> onRefresh, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setSearchVisible(bool visible);
    void setRefreshing(bool refreshing);

    SearchField* searchField() const { return search_; }
    IconButton* reloadButton() const { return reload_; }
    Spinner* reloadSpinner() const { return spinner_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TitleLabel* title_;
    SearchField* search_;
    IconButton* reload_;
    Spinner* spinner_;
};
