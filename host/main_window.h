#pragma once

#include <QMainWindow>
#include <QRect>

namespace Ui {
class MainWindow;
}

// The program's one window. Its initial frame (position, size, title) comes from the Designer
// form; the application library's view is installed into it later and the frame is kept. The
// form fixes only the least height: the least width is left to the application's view, which
// raises it while the workspace shows its sidebar beside the content.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The frame the form gave the window, restored after the application's view is installed.
    QRect initialFrame() const { return initialFrame_; }

private:
    Ui::MainWindow* ui_;
    QRect initialFrame_;
};
