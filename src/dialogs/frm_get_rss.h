#pragma once

#include <QDialog>
#include <chrono>
#include <functional>
#include <string>

#include "support/program_section.h"
#include "support/user_prompts.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ovrin {

namespace rss {
class FeedFetcher;
}

// The version check: reads the maker's feed (at the program's "FeedAddress", else the maker's)
// and reports once, through report, whether a newer version than this program exists
// (new_version_text holds it then). Nothing is downloaded or run: "Update Now" only says where
// the new version is to be had, and asks for the program to close.
class frmGetRss : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kDefaultFeed = "https://ovrin.example.com/feeds/torvadin.rss";

    frmGetRss(ProgramSection program, std::string& new_version_text, UserPrompts& prompts,
              std::function<void(bool)> report, QWidget* parent = nullptr,
              std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Starts the check; the answer comes later, on this thread.
    void Start();
    void SetReport(std::function<void(bool)> report) { report_ = std::move(report); }
    void reject() override;
    // The user chose "Update Now": the program is to close so that the update can be installed.
    bool CloseRequested() const { return close_requested_; }

    QLineEdit* txtStatus;
    QLabel* lblSize;
    QTimer* Timer1;
    QPushButton* cmdUpgrade;
    QPushButton* cmdExit;

  private:
    void Finished(bool ok, const QByteArray& body, const QString& error);
    void Report(bool update_found);

    ProgramSection program_;
    std::string& new_version_text_;
    UserPrompts& prompts_;
    std::function<void(bool)> report_;
    rss::FeedFetcher* fetcher_;
    bool reported_ = false;
    bool close_requested_ = false;
};

}  // namespace ovrin
