// The batch poster as its users run it: the built program, its arguments, its standard streams
// and its exit status.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/whole_file.h"
#include "platform/db/sqlite_connection.h"
#include "platform/registry/settings_store.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/server_company.h"
#include "support/library.h"
#include "support/library_startup.h"
#include "support/licence.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"

namespace ovrin {
namespace {

constexpr const char* kPassword = "s3cret-pass";

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

class BatchProgramTest : public ::testing::Test {
  protected:
    BatchProgramTest() {
        sdo::CompanyDefinition definition;
        definition.name = "Batch Ltd";
        definition.users = {{"MANAGER", ""}, {"CLERK", kPassword}};
        ovrin::testing::MakeTestCompany(folder_, definition);
        sdo::ProductRow widget;
        widget.stock_code = "WIDGET";
        widget.description = "Widget, blue";
        EXPECT_TRUE(sdo::AddProducts(folder_, {widget}).ok());
    }

    // Runs the program with the arguments, standard input from the text, and standard error on
    // a terminal when asked.
    // largest_file, when not 0, is the most the program may write to one file, as a full disk
    // or a quota would have it.
    // stdout_to, when given, is where standard output goes instead of a file the test reads.
    Ran Run(const std::vector<std::string>& args, const std::string& input = "",
            bool terminal = false, rlim_t largest_file = 0, const char* stdout_to = nullptr) {
        EXPECT_TRUE(WriteWholeFile(home_ / "stdin", input).ok());
        int master = -1, slave = -1;
        if (terminal) {
            EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        }
        pid_t child = fork();
        if (child == 0) {
            if (largest_file != 0) {
                const rlimit limit{largest_file, largest_file};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, SIG_IGN);  // a write past it fails instead of ending the run
            }
            int in = open((home_ / "stdin").c_str(), O_RDONLY);
            int out = open(stdout_to ? stdout_to : (home_ / "stdout").c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = terminal
                          ? slave
                          : open((home_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv{const_cast<char*>(TORVADIN_BATCH)};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(TORVADIN_BATCH, argv.data());
            _exit(127);
        }
        Ran ran;
        if (terminal) {
            close(slave);
            char buffer[4096];
            for (;;) {
                ssize_t got = read(master, buffer, sizeof buffer);
                if (got > 0) {
                    ran.err.append(buffer, static_cast<std::size_t>(got));
                } else if (got < 0 && errno == EINTR) {
                    continue;
                } else {
                    break;  // EIO once the program has closed the terminal
                }
            }
            close(master);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (!stdout_to) ran.out = ReadWholeFile(home_ / "stdout").value();
        if (!terminal) ran.err = ReadWholeFile(home_ / "stderr").value();
        return ran;
    }

    // The library over the same settings store the program finds through OVRIN_HOME.
    std::unique_ptr<Library> OpenLibrary() {
        auto library = std::make_unique<Library>(
            registry::SettingsStore::Open(home_ / "config/settings.db").value(),
            sdo::Installation(home_ / "install"), prompts_);
        library->values.Startup.ProductKey = kProductKey;
        return library;
    }
    void Remember(const char* key, const std::string& value) {
        ASSERT_TRUE(OpenLibrary()->store.Save(kProductKey, kProgramSection, key, value).ok());
    }
    void AgreeToLicence() { ASSERT_TRUE(RecordLicenceAgreement(OpenLibrary()->Program()).ok()); }
    std::string File(const std::string& name, const std::string& csv) {
        EXPECT_TRUE(WriteWholeFile(home_ / name, csv).ok());
        return (home_ / name).string();
    }
    double Postings() {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadOnly);
        auto count = db->Prepare("SELECT count(*) FROM stock_tran");
        EXPECT_TRUE(count->Step().value());
        return count->ColumnDouble(0);
    }
    // Each posting's sales price as stored, oldest first ("none" where it set none), then
    // WIDGET's own.
    std::string SalesPrices() {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadOnly);
        std::string listed;
        for (const char* sql : {"SELECT sales_price FROM stock_tran ORDER BY id",
                                "SELECT sales_price FROM stock WHERE stock_code = 'WIDGET'"}) {
            auto prices = db->Prepare(sql);
            while (prices->Step().value()) {
                listed += prices->ColumnIsNull(0)
                              ? std::string("none ")
                              : std::to_string(prices->ColumnDouble(0)).substr(0, 4) + " ";
            }
        }
        return listed;
    }

    testing::TempHome home_;
    testing::RecordingPrompts prompts_;
    std::filesystem::path folder_ = home_ / "Accdata";
};

TEST_F(BatchProgramTest, HelpOnEveryCommand) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--help"}, "usage: torvadin-batch COMMAND"},
        {{"help"}, "  post FILE.csv [--company DIR]"},
        {{"post", "--help"}, "usage: torvadin-batch post FILE.csv"},
        {{"post", "delivery.csv", "--dry-run", "-h"}, "--stop-on-error   post nothing"},
        {{"licence", "--help"}, "usage: torvadin-batch licence [--agree]"},
    };
    for (const Case& c : cases) {
        Ran ran = Run(c.args);
        EXPECT_EQ(ran.status, 0) << c.args[0];
        EXPECT_NE(ran.out.find(c.says), std::string::npos) << ran.out;
    }
    EXPECT_EQ(Postings(), 0);
}

TEST_F(BatchProgramTest, UsageErrorsExitWithTwo) {
    AgreeToLicence();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{}, "usage: torvadin-batch COMMAND"},
        {{"frobnicate"}, "unknown command frobnicate"},
        {{"post"}, "post takes one CSV file"},
        {{"post", "a.csv", "b.csv"}, "post takes one CSV file"},
        {{"post", "a.csv", "--bogus"}, "unknown option --bogus"},
        {{"post", "a.csv", "--company"}, "--company needs a value"},
        {{"licence", "extra"}, "licence takes no file"},
        {{"post", "-"}, "post reads a file, not standard input"},
        {{"post", (home_ / "missing.csv").string(), "--company", folder_.string()},
         "Could not open"},
        {{"post", File("bad.csv", "STOCK_CODE,QTY,TOTAL_COST\n"), "--company", folder_.string()},
         "unknown column \"QTY\""},
    };
    for (const Case& c : cases) {
        Ran ran = Run(c.args);
        EXPECT_EQ(ran.status, 2) << ran.err;
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
    }
}

TEST_F(BatchProgramTest, LicenceIsReadAndAgreedWhereTheWindowLooks) {
    std::string csv = File("in.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,1,1\n");
    Ran refused = Run({"post", csv, "--company", folder_.string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("the licence has not been agreed on this computer"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(Postings(), 0);

    Ran shown = Run({"licence"});
    EXPECT_EQ(shown.status, 0);
    // The document as plain text, no RTF left in it.
    EXPECT_EQ(shown.out.rfind("End User Licence Agreement\n\nThis agreement is between you", 0), 0u)
        << shown.out;
    EXPECT_NE(shown.out.find("5. Liability. The maker"), std::string::npos);
    EXPECT_EQ(shown.out.find_first_of("{}\\"), std::string::npos);
    EXPECT_NE(shown.err.find("torvadin-batch licence --agree"), std::string::npos);

    Ran agreed = Run({"licence", "--agree"});
    EXPECT_EQ(agreed.status, 0) << agreed.err;
    std::unique_ptr<Library> library = OpenLibrary();
    EXPECT_TRUE(LicenceAgreed(library->Program()));
    EXPECT_EQ(library->store.Get(kProductKey, kProgramSection, kFirstRunKey).value(), "N");

    Ran posted = Run({"post", csv, "--company", folder_.string()});
    EXPECT_EQ(posted.status, 0) << posted.err;
    EXPECT_EQ(Postings(), 1);
}

// --rejects gives back the refused lines to be mended; the mended file posts cleanly.
TEST_F(BatchProgramTest, TheRejectsFilePostsCleanlyOnceMended) {
    AgreeToLicence();
    std::string csv = File("in.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,1,1\nWIDGTE,2,2\n");
    const std::string rejects = (home_ / "rejects.csv").string();
    Ran first = Run({"post", csv, "--company", folder_.string(), "--rejects", rejects});
    EXPECT_EQ(first.status, 1) << first.err;
    EXPECT_EQ(ReadWholeFile(rejects).value(),
              "STOCK_CODE,QUANTITY,TOTAL_COST,REASON\r\nWIDGTE,2,2,"
              "\"unknown product \"\"WIDGTE\"\"\"\r\n");
    std::string mended = ReadWholeFile(rejects).value();
    mended.replace(mended.find("WIDGTE,"), 6, "WIDGET");
    std::string again = File("mended.csv", mended);
    Ran second = Run({"post", again, "--company", folder_.string()});
    EXPECT_EQ(second.status, 0) << second.err << second.out;
    EXPECT_EQ(Postings(), 2);
}

// Written over at the end of the run, such a rejects file would take the lines, or the record of
// what was posted, with it: by its name, another spelling of it, a hard link or a symbolic one.
TEST_F(BatchProgramTest, ARejectsFileThatIsTheInputOrItsRecordIsRefused) {
    AgreeToLicence();
    const std::string csv =
        File("in.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,1,1\nWIDGTE,2,2\n");
    const std::string record = csv + ".posted";
    const std::string input = ReadWholeFile(csv).value();
    auto refused = [&](const std::string& rejects, const std::string& says) {
        SCOPED_TRACE(rejects);
        Ran run = Run({"post", csv, "--company", folder_.string(), "--rejects", rejects});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("The rejects file " + rejects + " " + says), std::string::npos)
            << run.err;
        EXPECT_EQ(ReadWholeFile(csv).value(), input);
    };
    // Before any run has made the record, its name is refused all the same.
    refused(record, "is the record of what is posted");
    EXPECT_EQ(Postings(), 0);

    Ran posted = Run({"post", csv, "--company", folder_.string()});
    ASSERT_EQ(posted.status, 1) << posted.err;
    const std::string kept = ReadWholeFile(record).value();
    std::filesystem::create_hard_link(csv, home_ / "linked.csv");
    std::filesystem::create_directories(home_ / "sub");
    std::filesystem::create_symlink(record, home_ / "to-record.csv");
    const std::pair<std::string, const char*> cases[] = {
        {csv, "is the file posted"},
        {(home_ / "sub/../in.csv").string(), "is the file posted"},
        {(home_ / "linked.csv").string(), "is the file posted"},
        {record, "is the record of what is posted"},
        {(home_ / "to-record.csv").string(), "is the record of what is posted"},
    };
    for (const auto& [rejects, says] : cases)
        refused(rejects, says);
    EXPECT_EQ(ReadWholeFile(record).value(), kept);
    EXPECT_EQ(Postings(), 1);
}

TEST_F(BatchProgramTest, RemembersTheWindowsCompanyAndUserAndNeverShowsThePassword) {
    AgreeToLicence();
    std::string good = File("good.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,4,10\n");
    Ran no_company = Run({"post", good});
    EXPECT_EQ(no_company.status, 2);
    EXPECT_NE(no_company.err.find("no company is remembered"), std::string::npos);

    Remember(kDataPathKey, folder_.string());
    Remember(kUserNameKey, "CLERK");
    Ran wrong = Run({"post", good, "--password-stdin"}, "not-the-password\n");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("Login Failed"), std::string::npos) << wrong.err;
    EXPECT_NE(wrong.err.find("nothing was posted"), std::string::npos) << wrong.err;
    EXPECT_EQ(Postings(), 0);

    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
    };
    std::string mixed =
        File("mixed.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,2,1\nNOSUCH,1,1\n");
    const Case cases[] = {
        {{"post", good, "--password-stdin", "--dry-run"},
         std::string(kPassword) + "\n",
         0,
         "line 2: would post WIDGET 4.00 @ 2.50\n"
         "dry run: 1 line, 1 would be posted, 0 refused; nothing was posted\n"},
        {{"post", good, "--password-stdin"},
         std::string(kPassword) + "\r\n",
         0,
         "line 2: AI000001 posted WIDGET 4.00 @ 2.50\nsummary: 1 line, 1 posted, 0 refused\n"},
        {{"post", good, "--password-stdin"},
         std::string(kPassword) + "\n",
         0,
         "line 2: already posted as AI000001\n"
         "summary: 1 line, 0 posted, 0 refused, 1 already posted\n"},
        {{"post", mixed, "--user", "MANAGER"},
         "",
         1,
         "line 2: AI000002 posted WIDGET 2.00 @ 0.50\n"
         "line 3: refused: unknown product \"NOSUCH\"\n"
         "summary: 2 lines, 1 posted, 1 refused\n"},
    };
    for (const Case& c : cases) {
        Ran ran = Run(c.args, c.input);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_EQ(ran.out, c.out);
        EXPECT_EQ((ran.out + ran.err).find(kPassword), std::string::npos);
    }
    EXPECT_EQ(Postings(), 2);
}

TEST_F(BatchProgramTest, ProgressBarOnlyOnATerminalAndOnlyForLongFiles) {
    AgreeToLicence();
    std::string long_file = "STOCK_CODE,QUANTITY,TOTAL_COST\n";
    for (int i = 0; i < 101; ++i)
        long_file += "WIDGET,1,1\n";
    struct Case {
        const char* name;
        std::string file;
        bool terminal;
        bool bar;
    };
    const Case cases[] = {
        {"long file, terminal", File("long1.csv", long_file), true, true},
        {"long file, no terminal", File("long2.csv", long_file), false, false},
        {"short file, terminal", File("short.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,1,1\n"),
         true, false},
    };
    for (const Case& c : cases) {
        Ran ran = Run({"post", c.file, "--company", folder_.string()}, "", c.terminal);
        EXPECT_EQ(ran.status, 0) << c.name << ": " << ran.err;
        EXPECT_EQ(ran.err.find("101/101 lines") != std::string::npos, c.bar) << c.name << ran.err;
        EXPECT_EQ(ran.err.find("lines/s") != std::string::npos, c.bar) << c.name;
    }
    EXPECT_EQ(Postings(), 203);
}

// A supplier's note posted as delivered by the program: each line shown with its cost before
// anything is posted, the note posted once, an unknown product listed with nothing posted.
TEST_F(BatchProgramTest, ADeliveryNoteIsPostedOnce) {
    AgreeToLicence();
    const std::string dir = folder_.string();
    const std::string note = File("dn.csv",
                                  "STOCK_CODE,EXPECTED_QTY,UNIT_COST,DELIVERY_NOTE,SUPPLIER\n"
                                  "WIDGET,4,2.5,DN-7,Acme Ltd\n");
    const std::string nameless = File("nameless.csv", "STOCK_CODE,EXPECTED_QTY\nwidget,1\n");
    const std::string unknown = File("unknown.csv",
                                     "STOCK_CODE,EXPECTED_QTY,DELIVERY_NOTE,SUPPLIER\n"
                                     "WIDGET,1,DN-8,Acme Ltd\nNOPE,2,DN-8,Acme Ltd\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // what standard output holds, in part
        std::string err;  // what standard error holds, in part
        double postings;  // the company's transactions after it
    };
    const Case cases[] = {
        {{"delivery", note, "--company", dir, "--dry-run"},
         0,
         "line 2: WIDGET 4.00 at 2.50 (the note's cost)\nDelivery note DN-7 from Acme Ltd: 1 lines "
         "would be posted",
         "",
         0},
        {{"delivery", note, "--company", dir},
         0,
         "Delivery note DN-7 from Acme Ltd posted: 1 lines, AI000001 to AI000001",
         "",
         1},
        {{"delivery", note, "--company", dir},
         1,
         "",
         "Delivery note DN-7 from Acme Ltd was posted on ",
         1},
        {{"delivery", unknown, "--company", dir},
         1,
         "",
         "line 3: no product has code NOPE\ntorvadin-batch: Delivery note DN-8 from Acme Ltd was "
         "not posted: 1 line names no product of the company",
         1},
        {{"delivery", nameless, "--company", dir},
         2,
         "",
         "the note gives no number: give --note",
         1},
        {{"delivery", nameless, "--company", dir, "--note", "N-1", "--supplier", "Bolt Co"},
         0,
         "line 2: WIDGET 1.00 at 2.50 (the last purchase price)",
         "",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        Ran ran = Run(c.args);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_NE(ran.out.find(c.out), std::string::npos) << ran.out;
        EXPECT_NE(ran.err.find(c.err), std::string::npos) << ran.err;
        EXPECT_EQ(Postings(), c.postings);
    }
}

// The labels of a delivery, written to a PDF by the program as a user runs it; mistakes on the
// command line are told before anything is written.
TEST_F(BatchProgramTest, LabelsOfADeliveryGoToAPdf) {
    ASSERT_TRUE(sdo::ImportProductsCsv(folder_, "STOCK_CODE,BARCODE\nLAMP,5012345678900\n").ok());
    const std::string delivery =
        File("delivery.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,2,4\nlamp,3,9\n");
    const std::string pdf = (home_ / "labels.pdf").string();
    const std::string dir = folder_.string();
    struct Case {
        std::vector<std::string> args;
        std::string input = {};  // standard input
        int status;
        std::string says;        // on standard output when it succeeds, else standard error
        const char* pages = "";  // the PDF's page count when it succeeds
    };
    const Case cases[] = {
        {.args = {"labels", delivery, "--output", pdf, "--company", dir},
         .status = 0,
         .says = "2 labels written to " + pdf,
         .pages = "/Count 1"},
        {.args = {"labels", delivery, "--output", pdf, "--company", dir, "--per", "unit", "--stock",
                  "roll-62"},
         .status = 0,
         .says = "5 labels written to " + pdf,
         .pages = "/Count 5"},
        {.args = {"labels", delivery, "--company", dir}, .status = 2, .says = "--output"},
        {.args = {"labels", delivery, "--output", pdf, "--company", dir, "--stock", "a5"},
         .status = 2,
         .says = "--stock is a4-3x8, a4-2x7 or roll-62"},
        {.args = {"labels", delivery, "--output", pdf, "--company", dir, "--per", "box"},
         .status = 2,
         .says = "--per is line, lot or unit"},
        {.args = {"labels", delivery, "--output", pdf, "--company", dir, "--format", "svg"},
         .status = 2,
         .says = "--format is pdf or zpl"},
        {.args = {"labels", delivery, "--output", pdf, "--company", dir, "--gs1", "qr"},
         .status = 2,
         .says = "--gs1 is gs1-128 or datamatrix"},
        // A supplier's note: its products found by code or GTIN, a label for each unit sent.
        {.args = {"labels",
                  File("note.csv",
                       "STOCK_CODE,EXPECTED_QTY,DELIVERY_NOTE,SUPPLIER\nLAMP,2,DN-1,Acme\n"
                       "WIDGET,1,DN-1,Acme\n"),
                  "--output", pdf, "--company", dir, "--per", "unit"},
         .status = 0,
         .says = "3 labels written to " + pdf,
         .pages = "/Count 1"},
        {.args = {"labels", File("unknown-note.csv", "STOCK_CODE,EXPECTED_QTY\nNOPE,2\n"),
                  "--output", pdf, "--company", dir},
         .status = 2,
         .says = "line 2: no product has code NOPE"},
        // For a thermal printer: a lot's line in GS1 DataMatrix, one format for its run of three.
        {.args = {"labels",
                  File("lots.csv",
                       "STOCK_CODE,QUANTITY,TOTAL_COST,LOT,EXPIRY\n"
                       "LAMP,3,9,L7,2027-01-31\n"),
                  "--output", pdf, "--company", dir, "--format", "zpl", "--per", "unit", "--gs1",
                  "datamatrix"},
         .status = 0,
         .says = "3 labels written to " + pdf,
         .pages = ",200,0,0,6,`^FD`101050123456789001727013110L7^FS"},
        {.args = {"labels", File("unknown.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nNOPE,1,1\n"),
                  "--output", pdf, "--company", dir},
         .status = 2,
         .says = "line 2: unknown product \"NOPE\""},
        {.args = {"labels",
                  File("priced.csv",
                       "STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE\n"
                       "WIDGET,1,1,-2\n"),
                  "--output", pdf, "--company", dir},
         .status = 2,
         .says = "line 2: SALE_PRICE -2 is negative"},
        // Signed in as post signs in: the password is checked before anything is read.
        {.args = {"labels", delivery, "--output", pdf, "--company", dir, "--user", "CLERK",
                  "--password-stdin"},
         .input = std::string(kPassword) + "\n",
         .status = 0,
         .says = "2 labels written to " + pdf,
         .pages = "/Count 1"},
        {.args = {"labels", delivery, "--output", pdf, "--company", dir, "--user", "CLERK",
                  "--password-stdin"},
         .input = "wrong\n",
         .status = 2,
         .says = "Login Failed"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(pdf);
        Ran ran = Run(c.args, c.input);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_NE((c.status == 0 ? ran.out : ran.err).find(c.says), std::string::npos)
            << ran.out << ran.err;
        if (c.status != 0) {
            EXPECT_FALSE(std::filesystem::exists(pdf));
            continue;
        }
        Result<std::string> bytes = ReadWholeFile(pdf);
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_NE(bytes->find(c.pages), std::string::npos);
        EXPECT_EQ(ran.err, "");
    }
}

// What a file holds is shown, never obeyed: an escape sequence, a control byte and a tab come out
// written as text, and a megabyte of code is cut.
TEST_F(BatchProgramTest, AFilesTextIsShownEscapedAndCut) {
    AgreeToLicence();
    const std::string evil = File("evil.csv",
                                  "STOCK_CODE,QUANTITY,TOTAL_COST\n"
                                  "\x1B[31mRED,1,1\n"
                                  "\"TAB\there\",1,1\n"
                                  "WIDGET,1\x01,1\n" +
                                      std::string(1000000, 'X') + ",1,1\n");
    Ran ran = Run({"post", evil, "--company", folder_.string(), "--dry-run"});
    EXPECT_EQ(ran.status, 1) << ran.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < ran.out.size();) {
        const std::size_t end = ran.out.find('\n', at);
        lines.push_back(ran.out.substr(at, end - at));
        at = end == std::string::npos ? ran.out.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), 5u) << ran.out.substr(0, 2000);
    EXPECT_EQ(lines[0], "line 2: refused: unknown product \"\\x1B[31mRED\"");
    EXPECT_EQ(lines[1], "line 3: refused: unknown product \"TAB here\"");
    EXPECT_EQ(lines[2],
              "line 4: refused: QUANTITY \"1\\x01\" is not a number (digits, and a "
              "point before any decimals)");
    EXPECT_EQ(lines[3].rfind("line 5: refused: unknown product \"XXXX", 0), 0u);
    EXPECT_EQ(lines[3].size(), 500u + 3);
    EXPECT_EQ(lines[3].substr(500), "...");
    for (char c : ran.out + ran.err)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

// A report that could not be written is no success: the lines are posted, and the run says on
// standard error that its output was lost, with the summary, and ends with 2.
TEST_F(BatchProgramTest, AReportThatCouldNotBeWrittenIsNoSuccess) {
    AgreeToLicence();
    const std::string file = File("two.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,1,1\n");
    Ran ran = Run({"post", file, "--company", folder_.string()}, "", false, 0, "/dev/full");
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err,
              "torvadin-batch: standard output could not be written; summary: 1 line, 1 posted, "
              "0 refused\n");
    EXPECT_EQ(Postings(), 1);
}

// A company whose server does not answer is no failed sign-in: post and labels say the server
// does not answer, name where it was looked for, and stop with nothing posted or written.
TEST_F(BatchProgramTest, AServerThatDoesNotAnswerIsToldAsSuchNotAsAFailedLogin) {
    AgreeToLicence();
    // A loopback port nobody listens on: taken, then let go.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const std::filesystem::path away = home_ / "Away";
    std::filesystem::create_directories(away);
    pg::ServerSettings settings;
    settings.keywords = {{"host", "127.0.0.1"}, {"port", port}, {"dbname", "away"}};
    ASSERT_TRUE(WriteWholeFile(sdo::SetupFileOf(away), sdo::ServerCompanyFileText(settings)).ok());

    const std::string file = File("away.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,1,1\n");
    const std::string pdf = (home_ / "away.pdf").string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"post", file, "--company", away.string()},
          std::vector<std::string>{"labels", file, "--output", pdf, "--company", away.string()}}) {
        Ran ran = Run(args);
        EXPECT_EQ(ran.status, 2) << args[0] << ": " << ran.err;
        EXPECT_NE(ran.err.find("The database server does not answer (host=127.0.0.1 port=" + port +
                               "): "),
                  std::string::npos)
            << ran.err;
        EXPECT_EQ(ran.err.find("Login Failed"), std::string::npos) << ran.err;
        EXPECT_EQ(ran.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A company whose storage takes no more stops the run: no line is called refused, the lines it
// did not store are left for the next run, and that run posts each of them once. The storage is
// full in two ways: a file that may grow no more (the system's limit on a file's size), and a
// filesystem with no room left (a small one of the run's own, over the company's folder).
TEST_F(BatchProgramTest, AFullDiskStopsTheRunAndTheNextRunPostsEachLineOnce) {
    AgreeToLicence();
    std::string csv = "STOCK_CODE,QUANTITY,TOTAL_COST,DETAILS\n";
    for (int i = 0; i < 2000; ++i)
        csv += "WIDGET,1,1,Line " + std::to_string(i) + " " + std::string(40, 'x') + "\n";
    const std::string file = File("many.csv", csv);

    for (const bool own_filesystem : {false, true}) {
        SCOPED_TRACE(own_filesystem ? "no room left" : "a file that may grow no more");
        const double before = Postings();
        Ran full;
        if (!own_filesystem) {
            // Room for the company's lock files and a little of its log of changes.
            full = Run({"post", file, "--company", folder_.string()}, "", false, 96 * 1024);
        } else {
            std::uintmax_t company_bytes = 0;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
                company_bytes += entry.is_regular_file() ? entry.file_size() + 4096 : 4096;
            const std::filesystem::path stash = home_ / "stash";
            std::filesystem::create_directories(stash);
            const std::string script =
                "set -e; cp -a '" + folder_.string() + "/.' '" + stash.string() +
                "/'; mount -t tmpfs -o size=" + std::to_string(company_bytes + 160 * 1024) +
                " tmpfs '" + folder_.string() + "' || exit 97; cp -a '" + stash.string() + "/.' '" +
                folder_.string() + "/'; set +e; '" + TORVADIN_BATCH + "' post '" + file +
                "' --company '" + folder_.string() + "' >'" + (home_ / "stdout").string() +
                "' 2>'" + (home_ / "stderr").string() + "'; rc=$?; cp -a '" + folder_.string() +
                "/.' '" + stash.string() + "/'; exit $((rc + 100))";
            const std::string script_file = File("full.sh", script);
            const int status = std::system(("unshare -Urm sh '" + script_file + "'").c_str());
            if (std::system("unshare -Urm true 2>/dev/null") != 0 ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 97)) {
                GTEST_SKIP() << "this machine lets no test mount a filesystem of its own";
            }
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) >= 100) << status;
            std::filesystem::copy(stash, folder_,
                                  std::filesystem::copy_options::overwrite_existing);
            full.status = WEXITSTATUS(status) - 100;
            full.out = ReadWholeFile(home_ / "stdout").value();
            full.err = ReadWholeFile(home_ / "stderr").value();
        }
        EXPECT_EQ(full.status, 2) << full.err;
        EXPECT_EQ(
            full.err.rfind(own_filesystem ? "torvadin-batch: the company cannot store postings: "
                                          : "torvadin-batch: the company cannot be reached: ",
                           0),
            0u)
            << full.err.substr(0, 300);
        EXPECT_NE(full.err.find("left pending"), std::string::npos) << full.err.substr(0, 300);
        EXPECT_EQ(full.out.find("refused:"), std::string::npos);
        const double stored = Postings() - before;
        EXPECT_LT(stored, 2000);

        Ran rest = Run({"post", file, "--company", folder_.string()});
        EXPECT_EQ(rest.status, 0) << rest.err;
        EXPECT_EQ(Postings() - before, 2000);
        const auto left = static_cast<int>(2000 - stored);
        const std::string summary =
            "summary: 2000 lines, " + std::to_string(left) + " posted, 0 refused" +
            (left < 2000 ? ", " + std::to_string(2000 - left) + " already posted" : "") + "\n";
        EXPECT_EQ(rest.out.substr(rest.out.size() - std::min(rest.out.size(), summary.size())),
                  summary);
        std::filesystem::remove(file + ".posted");
    }
}

// With --output - the PDF goes to standard output and the count to standard error; a terminal
// is refused, before anything is read.
TEST_F(BatchProgramTest, LabelsGoToStandardOutputButNeverToATerminal) {
    const std::string delivery = File("one.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,2,4\n");
    const std::string piped = (home_ / "piped.pdf").string();
    Ran ran = Run({"labels", delivery, "--output", "-", "--company", folder_.string()}, "", false,
                  0, piped.c_str());
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "1 labels written to standard output\n");
    EXPECT_EQ(ReadWholeFile(piped).value().substr(0, 5), "%PDF-");
    EXPECT_FALSE(std::filesystem::exists(home_ / "-"));

    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    Ran terminal = Run({"labels", delivery, "--output", "-", "--company", folder_.string()}, "",
                       false, 0, ttyname(slave));
    ::close(slave);
    ::close(master);
    EXPECT_EQ(terminal.status, 2);
    EXPECT_NE(terminal.err.find("--output - would write the PDF to the terminal"),
              std::string::npos)
        << terminal.err;
}

// With --price-rule a line without SALE_PRICE takes the rule's price, a line with one keeps
// its own, and a line of zero cost keeps the product's; a rule that cannot be read is told
// before anything is posted.
TEST_F(BatchProgramTest, APriceRuleGivesTheSalesPriceOfLinesWithoutOne) {
    AgreeToLicence();
    const std::string file = File("ruled.csv",
                                  "STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE\n"
                                  "WIDGET,2,5,\n"
                                  "WIDGET,1,1,7.25\n"
                                  "WIDGET,1,0,\n");
    Ran unread = Run({"post", file, "--company", folder_.string(), "--price-rule=markup=40 x=1"});
    EXPECT_EQ(unread.status, 2);
    EXPECT_NE(unread.err.find("the price rule's \"x=1\" is not one of"), std::string::npos)
        << unread.err;
    EXPECT_EQ(Postings(), 0);

    Ran ruled =
        Run({"post", file, "--company", folder_.string(), "--price-rule", "markup=40 ending=.99"});
    EXPECT_EQ(ruled.status, 0) << ruled.err;
    // 2.50 marked up by 40 percent is 3.50, and up to the ending 3.99; the line of zero cost
    // sets none, and the product keeps the price of the line before.
    EXPECT_EQ(SalesPrices(), "3.99 7.25 none 7.25 ");
}

// A PDF that could not be written whole is no success: nothing takes the name, and the run
// says so and ends with 2.
TEST_F(BatchProgramTest, LabelsThatCouldNotBeWrittenAreNotClaimed) {
    const std::string delivery =
        File("many.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,2000,4000\n");
    const std::string pdf = (home_ / "labels.pdf").string();
    Ran ran =
        Run({"labels", delivery, "--output", pdf, "--company", folder_.string(), "--per", "unit"},
            "", false, 128 * 1024);
    EXPECT_EQ(ran.status, 2) << ran.out << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_TRUE(ran.err.find("the file " + pdf + " could not be written") != std::string::npos)
        << ran.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(pdf + ".new"));
}

// A desktop's settings do not reach the labels: a GTK theme and a windowing platform without a
// display neither end the run nor print on standard error.
TEST_F(BatchProgramTest, LabelsAreWrittenWhateverTheDesktopAsksOfQt) {
    const std::string delivery =
        File("delivery.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,2,4\n");
    const std::string pdf = (home_ / "labels.pdf").string();
    struct Variable {
        const char* name;
        const char* value;  // nullptr: unset
    };
    const Variable desktop[] = {{"QT_QPA_PLATFORMTHEME", "gtk3"},
                                {"QT_QPA_PLATFORM", "xcb"},
                                {"XDG_CURRENT_DESKTOP", "GNOME"},
                                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
                                {"DISPLAY", nullptr},
                                {"WAYLAND_DISPLAY", nullptr},
                                {"XDG_RUNTIME_DIR", nullptr}};
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    for (const Variable& variable : desktop) {
        const char* was = std::getenv(variable.name);
        before.emplace_back(variable.name, was ? std::optional<std::string>(was) : std::nullopt);
        if (variable.value) {
            setenv(variable.name, variable.value, 1);
        } else {
            unsetenv(variable.name);
        }
    }
    Ran ran = Run({"labels", delivery, "--output", pdf, "--company", folder_.string()});
    for (const auto& [name, value] : before) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "1 labels written to " + pdf + "\n");
    EXPECT_EQ(ran.err, "");
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace ovrin
