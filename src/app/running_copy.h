#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

namespace ovrin {

// The program's name and icon for the desktop: docks and task switchers match its windows to
// the desktop entry by this name. The icon comes from the installed theme, or is drawn.
void SetProgramIdentity();
// The icon the windows carry.
QIcon ProgramIcon();

// The copy of the program that runs answers a second start: its window comes to the front, and
// the second start ends. One copy per settings folder, as the one-copy lock is.
class RunningCopy : public QObject {
    Q_OBJECT
  public:
    // Listens for a second start on behalf of window.
    explicit RunningCopy(QWidget& window, QObject* parent = nullptr);
    ~RunningCopy() override;

    // A second start: asks the running copy to show its window. true once it has.
    static bool BringForward();
    // Where the running copy listens, made from the settings folder.
    static QString ServerName();

  private:
    void Answer();

    QPointer<QWidget> window_;
    QLocalServer* server_;
};

}  // namespace ovrin
