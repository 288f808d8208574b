#pragma once

#include <QMainWindow>

class QTextBrowser;

// The manual shipped with the program, in a window of its own.
class CHelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};
