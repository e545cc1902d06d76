#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace ovrin::rss {

// Fetches the version feed from an http(s) or file address without blocking the window: the
// answer arrives as Finished on the window's thread. A feed larger than the cap, or a server
// that does not answer within the timeout, ends in an error.
class FeedFetcher : public QObject {
    Q_OBJECT
  public:
    FeedFetcher(std::chrono::milliseconds timeout, qint64 max_bytes, QObject* parent = nullptr);
    void Fetch(const QUrl& url);

  signals:
    void Finished(bool ok, const QByteArray& body, const QString& error);

  private:
    void Fail(const QString& error);
    void Done(const QByteArray& body);

    std::chrono::milliseconds timeout_;
    qint64 max_bytes_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QTimer* timer_;
    QByteArray body_;
    bool finished_ = false;
};

}  // namespace ovrin::rss
