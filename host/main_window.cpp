#include "main_window.h"

#include "ui_main_window.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui_(new Ui::MainWindow) {
    ui_->setupUi(this);
    initialFrame_ = geometry();
    // Closing the window ends the program: nothing keeps running without it.
    setAttribute(Qt::WA_QuitOnClose, true);
}

MainWindow::~MainWindow() {
    delete ui_;
}
