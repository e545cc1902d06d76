// The program as a desktop citizen: its windows carry the desktop entry's name and icon, and a
// second start of the real program brings the running window forward instead of a message.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "app/running_copy.h"
#include "platform/base/app_paths.h"
#include "program_info.h"
#include "support/single_instance.h"

namespace ovrin {
namespace {

TEST(ProgramIdentityTest, WindowsCarryTheDesktopEntrysNameAndIcon) {
    SetProgramIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("com.example.ovrin.torvadin"));
    // The packaged desktop entry has that name and names that icon.
    QFile entry(QStringLiteral(OVRIN_SOURCE_DIR "/packaging/") +
                QGuiApplication::desktopFileName() + QStringLiteral(".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = entry.readAll().split('\n');
    EXPECT_TRUE(lines.contains("Icon=" + QByteArray(kDesktopEntryName)));
    // On X11 a window's class is the application's name, and docks group the window with the
    // launcher by it; on Wayland the desktop file name above does it.
    EXPECT_TRUE(lines.contains("StartupWMClass=" + QCoreApplication::applicationName().toUtf8()))
        << QCoreApplication::applicationName().toStdString();
    // Without the installed theme icon the drawn one stands in: the green arrow into the carton.
    QWidget window;
    QImage icon = window.windowIcon().pixmap(64, 64).toImage();
    ASSERT_FALSE(icon.isNull());
    QColor arrow = icon.pixelColor(icon.width() / 2, icon.height() * 40 / 256);
    EXPECT_GT(arrow.green(), arrow.red() + 40);
    QColor carton = icon.pixelColor(icon.width() * 60 / 256, icon.height() * 190 / 256);
    EXPECT_GT(carton.red(), carton.blue() + 60);
}

// This process is the running copy: it holds the one-copy lock and answers as the program
// does, its window minimised behind another. The real program started again brings that window
// forward and ends by itself; a message box would keep it waiting for an answer.
TEST(SecondStartTest, BringsTheRunningWindowForwardAndEnds) {
    Result<FileLock> lock = ClaimSingleInstance(AppPaths::FromEnvironment().config);
    ASSERT_TRUE(lock.ok());
    QWidget window, other;
    window.setWindowTitle(QStringLiteral("running"));
    window.show();
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.showMinimized();
    RunningCopy running(window);

    QProcess second;
    second.setProgram(QStringLiteral(OVRIN_TORVADIN));
    second.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&second, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a hung second start fails the test
    second.start();
    loop.exec();
    bool ended = second.state() == QProcess::NotRunning;
    if (!ended) {
        second.kill();
        second.waitForFinished();
    }
    ASSERT_TRUE(ended) << second.readAll().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Without a running copy that answers, the second start cannot be brought forward.
TEST(SecondStartTest, NoAnswerWithoutARunningCopy) {
    EXPECT_FALSE(RunningCopy::BringForward());
}

}  // namespace
}  // namespace ovrin
