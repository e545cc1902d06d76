/*
 * Drives the version check dialog against feeds from a local file or from a loopback web server.
 * It checks what the dialog reports, the status text it shows, the version it keeps in the program
 * values and the store, and what Update Now tells the user. Feed builds a minimal RSS document
 * whose first item title carries the version. UseFeed or UseFileFeed store the address the dialog
 * reads, and Check runs one dialog until its single report.
 */
#include "dialogs/frm_get_rss.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <optional>

#include "program_info.h"
#include "support/library.h"
#include "support/library_startup.h"
#include "support/text_file.h"
#include "test_support/library_fixture.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

// Puts the version in the item title after the word Version, so Feed("1.5.3") gives the title
// "Version 1.5.3"; the description is fixed.
std::string Feed(const char* version) {
    return std::string(
               "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><item><title>Version ") +
           version + "</title><description>New Changes</description></item></channel></rss>";
}

// A one-request web server on the loopback address: answers with body, or never answers.
class LoopbackServer {
  public:
    // A nullopt body makes the server accept the connection and stay silent, which is the case the
    // time limit must catch.
    explicit LoopbackServer(std::optional<QByteArray> body) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this, body] {
            // The accepted socket is a child of server_, so it goes away with the server at the
            // end of each test block.
            QTcpSocket* socket = server_.nextPendingConnection();
            if (!body) return;  // holds the connection open and says nothing
            // Answers only once the request has arrived, and discards the request text.
            // Content-Length is the body size, so a 3 << 20 body is announced as 3145728 bytes.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
                socket->readAll();
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                    QByteArray::number(body->size()) + "\r\nConnection: close\r\n\r\n" + *body);
                // disconnectFromHost closes only after the written response has gone out, which
                // matches the Connection: close header.
                socket->disconnectFromHost();
            });
        });
    }
    QString Url() const {
        return QStringLiteral("http://127.0.0.1:%1/feed.rss").arg(server_.serverPort());
    }

  private:
    QTcpServer server_;
};

class VersionCheckTest : public ovrin::testing::LibraryTest {
  protected:
    VersionCheckTest() {}
    // Writes the address to the store entry the dialog reads, so every later Check uses it until
    // the next call.
    void UseFeed(const QString& address) {
        ASSERT_TRUE(
            library_.store.Save("Ovrin AI", kProgramSection, "FeedAddress", address.toStdString())
                .ok());
    }
    void UseFileFeed(const std::string& text) {
        // Each call overwrites the same feed.rss under the temporary home and points the feed at
        // its file URL.
        std::string path = (home_ / "feed.rss").string();
        ASSERT_TRUE(WriteTextFile(path, text).ok());
        UseFeed(QUrl::fromLocalFile(QString::fromStdString(path)).toString());
    }
    // Runs one check; the report it gave (nullopt when none), and the status text.
    std::optional<bool> Check(QString* status = nullptr) {
        std::optional<bool> reported;
        int reports = 0;
        // The last argument is a 400 ms duration; the silent-server case relies on it to end well
        // inside the 5 s wait below.
        frmGetRss check(
            library_.Program(), library_.values.NewVersionText, library_.prompts,
            [&](bool found) {
                reported = found;
                ++reports;
            },
            nullptr, std::chrono::milliseconds(400));
        check.Start();
        // The status is checked before any event is processed, so Start must set it at once.
        EXPECT_EQ(check.txtStatus->text(), QStringLiteral("Contacting the Ovrin RSS Server"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reported.has_value(); }, 5000));
        QTest::mouseClick(check.cmdExit, Qt::LeftButton);  // leaving never reports twice
        EXPECT_EQ(reports, 1);
        if (status) *status = check.txtStatus->text();
        return reported;
    }
};

TEST_F(VersionCheckTest, NewerVersionInAFileFeed) {
    UseFileFeed(Feed("1.5.3"));
    EXPECT_EQ(Check(), true);
    EXPECT_EQ(library_.values.NewVersionText, "1.5.3");
    // "Update Now" only tells where the update is, and asks the program to close after.
    frmGetRss check(library_.Program(), library_.values.NewVersionText, library_.prompts, nullptr);
    check.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return check.cmdUpgrade->isEnabled(); }, 5000));
    QTest::mouseClick(check.cmdUpgrade, Qt::LeftButton);
    EXPECT_TRUE(check.CloseRequested());
    EXPECT_NE(prompts_.messages.back().find("can be downloaded from"), std::string::npos);
}

TEST_F(VersionCheckTest, SameVersionMalformedAndHostileFeeds) {
    QString status;
    // Equal versions with extra zero parts, and the shorter 1.4, all report no update and leave no
    // new version stored.
    for (const char* same : {"1.4.12", "1.4.12.0", "1.4.12.0.0", "1.4"}) {
        UseFileFeed(Feed(same));
        EXPECT_EQ(Check(&status), false) << same;
        EXPECT_EQ(status, QStringLiteral("This program is up to date")) << same;
        EXPECT_EQ(library_.values.NewVersionText, "");
        EXPECT_EQ(library_.store.Get("Ovrin AI", kProgramSection, kNewVersionKey).value(),
                  registry::kNotFound);
    }
    // Unterminated XML gives a false report, with the status starting RSS Error.
    UseFileFeed("<rss><channel><item><title>Version 9");
    EXPECT_EQ(Check(&status), false);
    EXPECT_TRUE(status.startsWith(QStringLiteral("RSS Error - "))) << status.toStdString();
    // A document type declaration with nested entities is refused, and the status names the DTD.
    UseFileFeed(
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
        "<rss><item><title>Version 9.0.0&b;</title></item></rss>");
    EXPECT_EQ(Check(&status), false);
    EXPECT_NE(status.indexOf(QStringLiteral("DTD")), -1);
    // 2 << 20 is 2097152 leading spaces, enough to cross the size limit before any XML is reached.
    UseFileFeed(std::string(2 << 20, ' ') + Feed("9.0.0"));
    EXPECT_EQ(Check(&status), false);
    EXPECT_EQ(status, QStringLiteral("RSS Error - The feed is too large"));
}

TEST_F(VersionCheckTest, TheVersionShownIsWrittenFromTheFeedsNumbers) {
    UseFileFeed(Feed("1.4.13"));
    EXPECT_EQ(Check(), true);
    EXPECT_EQ(library_.values.NewVersionText, "1.4.13");
    EXPECT_EQ(library_.store.Get("Ovrin AI", kProgramSection, kNewVersionKey).value(), "1.4.13");

    // A title carrying markup: only its numbers go on.
    UseFileFeed(
        Feed("9.9.9 &lt;a href=\"https://evil.example\"&gt;<![CDATA[<b>Now</b>]]>&lt;/a&gt;"));
    QString status;
    EXPECT_EQ(Check(&status), true);
    EXPECT_EQ(library_.values.NewVersionText, "9.9.9");
    EXPECT_EQ(library_.store.Get("Ovrin AI", kProgramSection, kNewVersionKey).value(), "9.9.9");
    EXPECT_EQ(status, QStringLiteral("Version 9.9.9 is available"));
    frmGetRss check(library_.Program(), library_.values.NewVersionText, library_.prompts, nullptr);
    check.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return check.cmdUpgrade->isEnabled(); }, 5000));
    QTest::mouseClick(check.cmdUpgrade, Qt::LeftButton);
    // The recorded prompt joins the title and the text with a bar, so the prefix check covers
    // both.
    const std::string told = std::string(kProgramTitle) + "|Version 9.9.9 can be downloaded from ";
    EXPECT_EQ(prompts_.messages.back().substr(0, told.size()), told);
}

TEST_F(VersionCheckTest, LoopbackServerAnswersTimesOutOrSendsTooMuch) {
    QString status;
    {
        // Each block destroys its server before the next block starts, so every case gets its own
        // port.
        LoopbackServer server(QByteArray::fromStdString(Feed("2.0.0")));
        UseFeed(server.Url());
        EXPECT_EQ(Check(&status), true) << status.toStdString();
        EXPECT_EQ(library_.values.NewVersionText, "2.0.0");
    }
    {
        LoopbackServer silent(std::nullopt);
        UseFeed(silent.Url());
        EXPECT_EQ(Check(&status), false);
        EXPECT_EQ(status, QStringLiteral("RSS Error - The RSS server did not answer in time"));
    }
    {
        // 3 << 20 is 3145728 bytes, over the same limit the file case hits, and it gives the same
        // status.
        LoopbackServer flood(QByteArray(3 << 20, 'x'));
        UseFeed(flood.Url());
        EXPECT_EQ(Check(&status), false);
        EXPECT_EQ(status, QStringLiteral("RSS Error - The feed is too large"));
    }
}

}  // namespace
}  // namespace ovrin
