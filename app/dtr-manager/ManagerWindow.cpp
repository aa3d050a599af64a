/*
 * A main window whose central widget is a tab bar with pages; the tab widget takes over each added
 * page and deletes it with the window.
 */
#include "dtr-manager/ManagerWindow.h"

#include <QTabWidget>

ManagerWindow::ManagerWindow(QWidget *parent) : QMainWindow(parent), m_pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("ManagerWindow"));
    setWindowTitle(QStringLiteral("Daily Time Record - EDP office"));
    m_pages->setObjectName(QStringLiteral("pages"));
    setCentralWidget(m_pages);
    resize(1024, 720);
}

void ManagerWindow::addPage(QWidget *page, const QString &title)
{
    m_pages->addTab(page, title);
}

void ManagerWindow::showPage(QWidget *page)
{
    m_pages->setCurrentWidget(page);
}
