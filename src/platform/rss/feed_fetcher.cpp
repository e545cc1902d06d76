/*
 * Fetches one feed body asynchronously and reports it through a single Finished signal. Fetch
 * starts either a deferred local file read or a network get guarded by a single-shot timer. Both
 * paths end in Fail or Done, which share the finished_ flag, so only the first outcome is emitted
 * for each Fetch. body_ gathers the network reply piece by piece and is checked against max_bytes_
 * as it grows.
 */
#include "feed_fetcher.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace ovrin::rss {

FeedFetcher::FeedFetcher(std::chrono::milliseconds timeout, qint64 max_bytes, QObject* parent)
    : QObject(parent),
      timeout_(timeout),
      max_bytes_(max_bytes),
      network_(new QNetworkAccessManager(this)),
      timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("The RSS server did not answer in time")); });
}

// Aborting the reply still delivers its finished signal; that handler then finds finished_ set and
// only schedules the reply's deletion.
void FeedFetcher::Fail(const QString& error) {
    if (finished_) return;
    finished_ = true;
    timer_->stop();
    if (reply_) reply_->abort();
    emit Finished(false, {}, error);
}

void FeedFetcher::Done(const QByteArray& body) {
    if (finished_) return;
    finished_ = true;
    timer_->stop();
    emit Finished(true, body, {});
}

void FeedFetcher::Fetch(const QUrl& url) {
    finished_ = false;
    body_.clear();
    if (url.isLocalFile()) {
        // Answer later, like the network does, so callers see one behaviour.
        QTimer::singleShot(0, this, [this, path = url.toLocalFile()] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) return Fail(file.errorString());
            // The size is checked before readAll, so an oversized file is never read into memory.
            if (file.size() > max_bytes_) return Fail(QStringLiteral("The feed is too large"));
            Done(file.readAll());
        });
        return;
    }
    if (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")) {
        QTimer::singleShot(0, this,
                           [this] { Fail(QStringLiteral("The feed address is not usable")); });
        return;
    }
    QNetworkRequest request(url);
    // Redirects are followed, except those from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = network_->get(request);
    timer_->start(timeout_);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        body_ += reply_->readAll();
        if (body_.size() > max_bytes_) Fail(QStringLiteral("The feed is too large"));
    });
    // The reply is captured by value, so the deletion hits this reply even if reply_ later points
    // at another one. The readAll below picks up any bytes that arrived after the last readyRead.
    connect(reply_, &QNetworkReply::finished, this, [this, reply = reply_] {
        reply->deleteLater();
        if (finished_) return;
        if (reply->error() != QNetworkReply::NoError) return Fail(reply->errorString());
        body_ += reply->readAll();
        if (body_.size() > max_bytes_) return Fail(QStringLiteral("The feed is too large"));
        Done(body_);
    });
}

}  // namespace ovrin::rss
