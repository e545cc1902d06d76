#pragma once

#include <QDialog>
#include <chrono>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ovrin {

struct Library;
namespace rss {
class FeedFetcher;
}

// The version check: reads the maker's feed and reports once, through report, whether a newer
// version than this program exists (NewVersionText holds it then). Nothing is downloaded or run:
// "Update Now" only says where the new version is to be had.
class frmGetRss : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kDefaultFeed = "https://ovrin.example.com/feeds/torvadin.rss";

    frmGetRss(Library& library, std::function<void(bool)> report, QWidget* parent = nullptr,
              std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Starts the check; the answer comes later, on this thread.
    void Start();
    void SetReport(std::function<void(bool)> report) { report_ = std::move(report); }
    void reject() override;

    QLineEdit* txtStatus;
    QLabel* lblSize;
    QTimer* Timer1;
    QPushButton* cmdUpgrade;
    QPushButton* cmdExit;

  private:
    void Finished(bool ok, const QByteArray& body, const QString& error);
    void Report(bool update_found);

    Library& library_;
    std::function<void(bool)> report_;
    rss::FeedFetcher* fetcher_;
    bool reported_ = false;
};

}  // namespace ovrin
