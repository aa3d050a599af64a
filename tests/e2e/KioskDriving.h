#pragma once

// Driving the running kiosk from a test, as a person and a terminal beside it would.
#include "kiosk/frmMain.h"
#include "kiosk/KioskScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTest>

// Runs a helper program to its end while the kiosk's event loop keeps going,
// as it would when someone runs it in a terminal beside the kiosk.
inline bool runBeside(const QString &program, const QStringList &arguments, QString *output = nullptr,
                      int timeoutMs = 180000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// Puts a finger on the simulated reader at socket with dtr-reader ("place" and what follows it).
inline bool placeFinger(const QString &socket, const QStringList &what, QString *output = nullptr)
{
    return runBeside(QStringLiteral(DTR_READER_PROGRAM),
                     QStringList{QStringLiteral("--socket"), socket, QStringLiteral("place")} + what, output, 30000);
}

// The kiosk's window among the top-level ones, or null.
inline frmMain *shownKioskForm()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("frmMain"))
            return static_cast<frmMain *>(window);
    return nullptr;
}

// The status line once it shows one of the given captions (or what it shows after a while).
inline QString statusOnceOneOf(KioskScreen &screen, const QStringList &captions, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!captions.contains(screen.lblInfo->text()) && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return screen.lblInfo->text();
}
