/*
 * Builds the program's icon and identity, and keeps one running copy per settings folder through a
 * local socket. The running copy's RunningCopy listens on a name derived from that folder. A
 * second start calls BringForward, which sends one "raise" line, carrying the launcher's
 * activation token when there is one, and succeeds only if the answer is exactly "shown" and a
 * newline. Answer handles each incoming line by restoring, showing and raising the window, and any
 * modal dialog over it, before replying.
 */
#include "running_copy.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLinearGradient>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <initializer_list>

#include "platform/base/app_paths.h"
#include "program_info.h"

namespace ovrin {

namespace {
// Each wait in BringForward (connect, write, every read) gets this long on its own.
constexpr int kAnswerMs = 5000;  // a running copy busy with a long load still answers in time
const QByteArray kRequest = "raise";
const QByteArray kShown = "shown\n";

// Expects at least one point, since the first point is read without a check.
QPainterPath Outline(std::initializer_list<QPointF> points) {
    QPainterPath path(*points.begin());
    for (auto point = points.begin() + 1; point != points.end(); ++point)
        path.lineTo(*point);
    path.closeSubpath();
    return path;
}

QLinearGradient Downward(double top, double bottom, const char* from, const char* to) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, QColor(QLatin1String(from)));
    gradient.setColorAt(1, QColor(QLatin1String(to)));
    return gradient;
}

// The packaged icon, drawn on a 256 grid: a carton with an arrow pointing into it.
QPixmap DrawnIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 256-unit grid onto any size: at 32 pixels the factor is 0.125, so the point (128,
    // 150) lands at (16, 18.75).
    painter.scale(size / 256.0, size / 256.0);
    auto pen = [](const char* colour, double width) {
        return QPen(QColor(QLatin1String(colour)), width, Qt::SolidLine, Qt::RoundCap,
                    Qt::RoundJoin);
    };
    painter.setPen(pen("#7a4f1d", 6));
    painter.setBrush(Downward(118, 246, "#d9a45b", "#b97c34"));
    painter.drawPath(
        Outline({{28, 118}, {128, 150}, {228, 118}, {228, 214}, {128, 246}, {28, 214}}));
    painter.drawLine(QPointF(128, 150), QPointF(128, 246));
    painter.setBrush(QColor(QLatin1String("#f0c98a")));
    painter.drawPath(Outline({{28, 118}, {128, 86}, {228, 118}, {128, 150}}));
    painter.setPen(pen("#7a4f1d", 3));
    painter.setBrush(QColor(QLatin1String("#fff6e3")));
    painter.drawPath(Outline({{150, 186}, {204, 169}, {204, 193}, {150, 210}}));
    painter.setPen(pen("#145c33", 6));
    painter.setBrush(Downward(10, 132, "#3fb36b", "#1f8a4c"));
    painter.drawPath(
        Outline({{104, 10}, {152, 10}, {152, 70}, {184, 70}, {128, 132}, {72, 70}, {104, 70}}));
    return pixmap;
}
}  // namespace

QIcon ProgramIcon() {
    QIcon drawn;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        drawn.addPixmap(DrawnIcon(size));
    // An icon the desktop theme provides under the entry name wins; the drawn sizes are the
    // fallback.
    return QIcon::fromTheme(QString::fromLatin1(kDesktopEntryName), drawn);
}

void SetProgramIdentity() {
    QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersionText));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryName));
    QApplication::setWindowIcon(ProgramIcon());
}

QString RunningCopy::ServerName() {
    // Short enough for a socket path, and private to the settings folder the lock is in.
    QByteArray folder = QFile::encodeName(
        QString::fromStdString(AppPaths::FromEnvironment().config.lexically_normal().string()));
    // The first 24 hex digits of the SHA-256 of the encoded folder path keep the name the same
    // length for every folder, while two folders give two servers.
    return QStringLiteral("torvadin-") +
           QString::fromLatin1(
               QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24));
}

RunningCopy::RunningCopy(QWidget& window, QObject* parent)
    : QObject(parent), window_(&window), server_(new QLocalServer(this)) {
    setObjectName(QStringLiteral("RunningCopy"));
    // Only the same user can connect to the socket.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // This copy holds the one-copy lock: a socket left by a copy that crashed is stale.
    QLocalServer::removeServer(ServerName());
    server_->listen(ServerName());
    connect(server_, &QLocalServer::newConnection, this, &RunningCopy::Answer);
}

RunningCopy::~RunningCopy() {
    server_->close();
}

void RunningCopy::Answer() {
    // One newConnection signal can stand for several connections, so the loop takes every pending
    // one.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line stays buffered until a later readyRead completes it.
            if (!socket->canReadLine()) return;
            QList<QByteArray> words = socket->readLine().trimmed().split(' ');
            // Any first word other than "raise" closes the connection without the "shown" reply.
            if (words.value(0) != kRequest || !window_) {
                socket->disconnectFromServer();
                return;
            }
            // On Wayland only the token the launcher gave the second start lets a window take
            // the focus; Qt reads it from the environment when the window asks.
            if (words.size() > 1 && !words[1].isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", words[1]);
            // Only the minimized flag is cleared, so a maximized or full-screen window comes back
            // as it was.
            window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
            window_->show();
            window_->raise();
            window_->activateWindow();
            // A dialog open over the window stays in front of it.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window_) {
                modal->raise();
                modal->activateWindow();
            }
            socket->write(kShown);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

bool RunningCopy::BringForward() {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(kAnswerMs)) return false;
    // The token may be empty, which still leaves "raise" as the first word; Answer skips an empty
    // second word.
    socket.write(kRequest + ' ' + qgetenv("XDG_ACTIVATION_TOKEN") + '\n');
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    QByteArray answer;
    // Reads until a newline arrives or a wait runs out; any extra bytes make the answer differ
    // from kShown, and the result is then false.
    while (!answer.contains('\n') && socket.waitForReadyRead(kAnswerMs))
        answer += socket.readAll();
    return answer == kShown;
}

}  // namespace ovrin
