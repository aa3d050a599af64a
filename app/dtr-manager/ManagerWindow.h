#pragma once

#include <QMainWindow>

class QTabWidget;

// The EDP office's window: one page per task, each page its own widget.
class ManagerWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit ManagerWindow(QWidget *parent = nullptr);

    // Adds a page under a tab with its title; the window owns it.
    void addPage(QWidget *page, const QString &title);
    // Brings an added page to the front.
    void showPage(QWidget *page);

private:
    QTabWidget *m_pages = nullptr;
};
