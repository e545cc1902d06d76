// One company file shared by the window and the other programs of the computer: the window keeps
// its lock through everything it does, and with real processes beside it (the batch poster, the
// company tool, a second window, sqlite3) every posting it acknowledged is in the company once,
// whether the window is closed or killed.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QPrintDialog>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/frm_login.h"
#include "dialogs/frm_path.h"
#include "main_window_fixture.h"
#include "platform/base/whole_file.h"
#include "platform/db/sqlite_connection.h"
#include "platform/sdo/company_store.h"
#include "test_support/child_process.h"
#include "test_support/process_locks.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

namespace fs = std::filesystem;
using ovrin::testing::Act;
using ovrin::testing::HoldsLockOn;

// Builds on MainWindowTest, so first_, second_, home_, library_ and the scripted answers come from
// it; no test here has a window until it calls LoadWindow itself.
class SharedCompanyWindowTest : public ovrin::testing::MainWindowTest {
  protected:
    // Products and the CLERK user are added before any window opens, because the window reads them
    // only when it loads. The lock test later signs in as CLERK.
    void SetUp() override {
        sdo::ProductRow bolt, nut;
        bolt.stock_code = "BOLT";
        bolt.description = "Bolt";
        nut.stock_code = "NUT";
        nut.description = "Nut";
        ASSERT_TRUE(sdo::AddProducts(first_, {bolt, nut}).ok());
        ASSERT_TRUE(sdo::AddUser(first_, "CLERK", "").ok());
        library_.values.Settings[SettingItem::ShowTodaysAdjustments] = "Y";
        SaveOptions("3", "Y", "N");
    }
    // Asks whether this very process (getpid) holds a lock on the folder's setup file. Each test
    // checks it after every operation to show that no step lets the lock go.
    bool HoldsItsCompany(const fs::path& folder) {
        return HoldsLockOn(::getpid(), sdo::SetupFileOf(folder));
    }
    // The menu entry and the dialog's handler are queued before OpenMenu. OpenMenu is what runs
    // the script, so the order cannot be swapped.
    void Choose(const char* entry, std::function<int(QDialog&)> act) {
        scripted_.Choose(QString::fromUtf8(entry)).InDialog(std::move(act));
        OpenMenu();
    }
    // Points the print dialog's printer at a PDF file and accepts it. Each print then leaves a
    // file the test can look for. The dialog it is given must be a QPrintDialog for the cast to
    // hold.
    static std::function<int(QDialog&)> PrintTo(const fs::path& pdf) {
        return [pdf](QDialog& dialog) {
            QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf.string()));
            return int(QDialog::Accepted);
        };
    }
};

// The rows of stock_tran as another program sees them after this one's last commit.
long RowsSeenByAnotherProgram(const fs::path& folder) {
    // sqlite3 runs as a separate process in read-only mode, so the count is what the committed
    // file holds, not what this process has cached.
    std::string command = "sqlite3 -readonly '" + sdo::SetupFileOf(folder).string() +
                          "' 'SELECT count(*) FROM stock_tran'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    // Stays -1 when popen fails or the output is not a number. -1 never equals an expected count,
    // so a failed read fails the assertion.
    long rows = -1;
    if (std::fscanf(pipe, "%ld", &rows) != 1) rows = -1;
    ::pclose(pipe);
    return rows;
}

// The counts follow the steps: two postings and one reversal make 3 rows in stock_tran, and the
// last posting makes 4.
TEST_F(SharedCompanyWindowTest, EveryOperationOfTheWindowKeepsItsLockOnTheCompanyFile) {
    LoadWindow();
    ASSERT_TRUE(HoldsItsCompany(first_)) << "signed in and the products read";
    Post("bol", "3", "16.5", "12");
    EXPECT_TRUE(HoldsItsCompany(first_)) << "Load, and the caption after it";
    Post("nut", "2", "5", "4");

    // The log lists the newest row first, so row 0 is the nut posting, AI000002. Yes answers the
    // question that Delete asks before reversing it.
    SelectRow(0);
    scripted_.Press(QMessageBox::Yes);
    QTest::keyClick(Log(), Qt::Key_Delete);
    ASSERT_TRUE(Panel(2).startsWith(QStringLiteral("AI000002 is reversed.")))
        << Panel(2).toStdString();
    EXPECT_TRUE(HoldsItsCompany(first_)) << "a reversal";

    // The file dialog is given a path and accepted. The day.csv on disk then shows that the save
    // really happened.
    Choose("mnuSaveLog", Act<QFileDialog>([&](QFileDialog& dialog) {
               dialog.selectFile(QString::fromStdString((home_ / "day.csv").string()));
               static_cast<QDialog&>(dialog).accept();
           }));
    ASSERT_TRUE(fs::exists(home_ / "day.csv"));
    EXPECT_TRUE(HoldsItsCompany(first_)) << "the log saved";
    Choose("mnuPrintLog", PrintTo(home_ / "log.pdf"));
    ASSERT_TRUE(fs::exists(home_ / "log.pdf"));
    EXPECT_TRUE(HoldsItsCompany(first_)) << "the log printed";
    // Printing labels opens two dialogs in turn: the first is simply accepted, and the second is
    // the print dialog, sent to a PDF.
    scripted_.Choose(QStringLiteral("mnuPrintLabels"))
        .InDialog([](QDialog&) { return int(QDialog::Accepted); })
        .InDialog(PrintTo(home_ / "labels.pdf"));
    OpenMenu();
    ASSERT_TRUE(fs::exists(home_ / "labels.pdf"));
    EXPECT_TRUE(HoldsItsCompany(first_)) << "labels printed";

    // Sign-in is case-insensitive here: "clerk" is typed, and the panel shows CLERK.
    for (const char* user : {"clerk", "manager"}) {
        Choose("mnuUser", Act<frmLogin>([user](frmLogin& dialog) {
                   dialog.txtUsercode->setText(QString::fromUtf8(user));
                   QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
               }));
        ASSERT_EQ(Panel(2),
                  QString::fromUtf8(user).toUpper() + QStringLiteral(" Connected to Sage OK"));
        EXPECT_TRUE(HoldsItsCompany(first_)) << "signed in as " << user;
    }

    // The second company gets its options saved before the window switches to it. The loop goes to
    // second_ and back to first_, and the lock must follow each change.
    SaveOptionsFor(second_);
    for (const fs::path& folder : {second_, first_}) {
        Choose("mnuPath", Act<frmPath>([folder](frmPath& dialog) {
                   dialog.txtPath->setText(QString::fromStdString(folder.string()));
                   QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
               }));
        EXPECT_TRUE(HoldsItsCompany(folder)) << "changed to " << folder;
    }

    // Another program opens the company and closes it; the next posting is not lost.
    ASSERT_EQ(RowsSeenByAnotherProgram(first_), 3);
    // The dialogs took focus, and Post types into the window, so it has to be active again first.
    window_->activateWindow();  // back from the dialogs
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    scripted_.told.clear();  // the reversal's question
    Post("bol", "1", "2", "3");
    EXPECT_EQ(RowsSeenByAnotherProgram(first_), 4);
}

// Qt's file dialog reads a file whose name it does not know to guess its type; shown over the
// open company's folder it must leave setup.dta alone.
TEST_F(SharedCompanyWindowTest, BrowsingTheOpenCompanysFolderKeepsItsLock) {
    // The handler for frmPath clicks Browse, which opens the QFileDialog handled next, and then
    // clicks OK. The two InDialog calls are queued in that order.
    LoadWindow();
    ASSERT_TRUE(HoldsItsCompany(first_));
    const QString setup = QString::fromStdString(sdo::SetupFileOf(first_).string());
    scripted_.Choose(QStringLiteral("mnuPath"))
        .InDialog(Act<frmPath>([](frmPath& dialog) {
            QTest::mouseClick(dialog.cmdBrowse, Qt::LeftButton);
            QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
        }))
        .InDialog(Act<QFileDialog>([&](QFileDialog& dialog) {
            // The dialog is shown so that its QFileSystemModel starts listing the folder.
            dialog.show();
            auto* model = dialog.findChild<QFileSystemModel*>();
            ASSERT_NE(model, nullptr);
            // Listed, with its icon and type, which the model gathers on a thread of its own.
            EXPECT_TRUE(QTest::qWaitFor([&] { return model->index(setup).isValid(); }));
            // Only time for the model's thread to gather icons: a provider may give none.
            (void)QTest::qWaitFor([&] { return !model->fileIcon(model->index(setup)).isNull(); });
            // Gives the model's thread a little more time after the icon wait, which passes even
            // when no icon ever arrives.
            QTest::qWait(300);
            dialog.selectFile(setup);
            static_cast<QDialog&>(dialog).accept();
        }));
    OpenMenu();
    EXPECT_TRUE(HoldsItsCompany(first_)) << "after browsing its folder";
}

// A window in a process of its own, for SharedCompanyProcessesTest: it signs in to the company
// and as the user its parent names, then serves the lines its parent sends. "post SEARCH QUANTITY
// TOTAL SALE" answers "@@ posted STATUS" or "@@ failed MESSAGE"; "quit" closes the window.
class WindowProcess : public ovrin::testing::MainWindowTest {};

// The DISABLED_ prefix keeps a normal run from starting it. Only StartWindow runs it, passing
// --gtest_also_run_disabled_tests and the two environment variables.
TEST_F(WindowProcess, DISABLED_Serve) {
    const char* company = std::getenv("OVRIN_TEST_SHARED_COMPANY");
    const char* user = std::getenv("OVRIN_TEST_SHARED_USER");
    if (!company || !user) GTEST_SKIP() << "started by SharedCompanyProcessesTest";
    library_.values.Session.SageDataPath = company;
    library_.values.Session.SageUserName = user;
    SaveOptions("3", "Y", "N");
    NewWindow();
    LoadWindow();
    // The child prints its OVRIN_HOME after "ready" so the parent can remove that folder later,
    // even if the child is killed.
    std::cout << "@@ ready " << std::getenv("OVRIN_HOME") << std::endl;
    // Commands are read until standard input reaches end of file, which Program::Wait causes by
    // closing the pipe.
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command, search, quantity, total, sale;
        // Any word missing from the line leaves its string empty.
        words >> command >> search >> quantity >> total >> sale;
        if (command == "quit") {
            window_->close();
            window_.reset();
            std::cout << "@@ closed" << std::endl;
            return;
        }
        // The Ok is queued before the line so that a failure's message box is answered rather than
        // left blocking the child.
        scripted_.Press(QMessageBox::Ok);  // for a failure's message, should there be one
        EnterLine(search.c_str(), quantity.c_str(), total.c_str(), sale.c_str());
        // An ASSERT inside EnterLine returns only from EnterLine, so the failure is reported and
        // serving stops here.
        if (HasFatalFailure()) {
            std::cout << "@@ failed to pick " << search << std::endl;
            return;
        }
        QTest::mouseClick(Button("cmdLoad"), Qt::LeftButton);
        // No message shown means Load posted the line, and the status panel's text is sent back as
        // the reply.
        if (scripted_.told.empty()) {
            std::cout << "@@ posted " << Panel(2).toStdString() << std::endl;
        } else {
            std::cout << "@@ failed " << scripted_.told.back() << std::endl;
            scripted_.told.clear();
        }
        scripted_.Withdraw();
    }
}

// A program started with pipes to its standard input and from its standard output.
class Program {
  public:
    // Two pipes are made, one to the child's stdin and one from its stdout. If a pipe cannot be
    // made, the object stays with no child: pid_ -1, in_ -1 and out_ null.
    Program(const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& environment) {
        int to_child[2], from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // setenv runs after fork, so only the child's environment changes.
            for (const auto& [name, value] : environment)
                ::setenv(name.c_str(), value.c_str(), 1);
            ::dup2(to_child[0], 0);
            ::dup2(from_child[1], 1);
            // All four original descriptors are closed in the child once stdin and stdout are
            // duplicated. A stray write end kept open would stop the parent's reads from ever
            // seeing end of file.
            for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]})
                ::close(fd);
            // args[0] must be a full path, because execv does not search PATH. The char pointers
            // point into args, which lives until execv.
            std::vector<char*> argv;
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        // The parent closes the child's ends of both pipes. Without closing from_child[1], Reply
        // would block forever after the child ends instead of getting end of file.
        in_ = to_child[1];
        out_ = ::fdopen(from_child[0], "r");
    }
    // Input is closed first, and a child still running is then killed and reaped, so no test
    // leaves a process behind.
    ~Program() {
        if (in_ >= 0) ::close(in_);
        if (out_) std::fclose(out_);
        if (pid_ > 0) Kill();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The child reads with getline, so each command must end in a newline.
    void Send(const std::string& line) {
        std::string text = line + "\n";
        EXPECT_EQ(::write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // The next line that starts "@@ ", without it; "" when the program ended first.
    std::string Reply() {
        // Lines without the "@@ " prefix, such as gtest's own output, are skipped. An empty result
        // means end of file, so a dead child gives "" rather than hanging.
        char buffer[4096];
        while (out_ && std::fgets(buffer, sizeof buffer, out_)) {
            std::string line = buffer;
            if (!line.empty() && line.back() == '\n') line.pop_back();
            if (line.rfind("@@ ", 0) == 0) return line.substr(3);
        }
        return "";
    }
    // Kills it without warning, as a crash or kill -9 would, and reaps it.
    void Kill() {
        if (pid_ <= 0) return;  // ended already: never kill(-1)
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Resetting pid_ keeps the destructor and a second Kill from signalling a process already
        // reaped.
        pid_ = -1;
    }
    // Its exit status once it ends (its input closed first), or -1.
    int Wait() {
        ::close(in_);
        in_ = -1;
        // The rest of the output is drained so that a child writing into a full pipe cannot block
        // before it exits.
        while (Reply() != "") {
        }
        int status = 0;
        int waited = pid_ > 0 ? ::waitpid(pid_, &status, 0) : -1;
        pid_ = -1;
        // Only a normal exit gives a status; a child ended by a signal gives -1. For example, a
        // child that returns after "quit" gives 0.
        return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    FILE* out_ = nullptr;
};

// What a program said it posted: the reference, the product and the quantity.
struct Acknowledged {
    // The reference, the stock code and the quantity match the values each posting regex captures.
    std::string reference;
    std::string code;
    double quantity = 0;
};

// Reads the Linux /proc link to this binary so that children run the same tests. On error the path
// is empty and execv fails.
std::string ThisProgram() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).string();
}

// The standard output of a shell command.
std::string Output(const std::string& command) {
    // Only standard output is captured; commands that need stderr add 2>&1 themselves.
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    ::pclose(pipe);
    return text;
}

// Each case builds its own company, starts child processes, applies the steps in order, ends the
// windows, and then checks the file.
class SharedCompanyProcessesTest : public ::testing::Test {
  protected:
    // Window and SecondWindow post through child windows and Batch through the batch poster; the
    // Tool and Sqlite actors go to Other.
    enum class Actor {
        Window,
        SecondWindow,
        Batch,
        ToolImport,
        ToolList,
        SqliteRead,
        SqliteWrite,
        SecondWindowCloses
    };
    // code and quantity are used only by the posting actors.
    struct Step {
        Actor actor;
        const char* code = "";
        int quantity = 0;
    };

    // Three users let MANAGER, CLERK and BATCH each sign in separately.
    void MakeCompany() {
        sdo::CompanyDefinition definition;
        definition.name = "Shared Ltd";
        definition.users = {{"MANAGER", ""}, {"CLERK", ""}, {"BATCH", ""}};
        std::vector<sdo::ProductRow> products(2);
        products[0].stock_code = "KEY000006";
        products[0].description = "Keyboard";
        products[1].stock_code = "CAB000005";
        products[1].description = "Cable";
        ovrin::testing::MakeTestCompany(folder_, definition, products);
        // "echo $?" makes the command's only output its exit code, so "0\n" means the licence was
        // accepted.
        ASSERT_EQ(Output("OVRIN_HOME='" + (home_ / "batch").string() +
                         "' '" TORVADIN_BATCH "' licence --agree >/dev/null 2>&1; echo $?"),
                  "0\n");
    }

    // Reruns this binary filtered to WindowProcess.DISABLED_Serve, with the offscreen Qt platform
    // so no display is needed.
    std::unique_ptr<Program> StartWindow(const std::string& user) {
        auto window = std::make_unique<Program>(
            std::vector<std::string>{ThisProgram(), "--gtest_filter=WindowProcess.DISABLED_Serve",
                                     "--gtest_also_run_disabled_tests"},
            std::vector<std::pair<std::string, std::string>>{
                {"OVRIN_TEST_SHARED_COMPANY", folder_.string()},
                {"OVRIN_TEST_SHARED_USER", user},
                {"QT_QPA_PLATFORM", "offscreen"}});
        std::string ready = window->Reply();
        EXPECT_EQ(ready.rfind("ready ", 0), 0u) << user << " did not start: " << ready;
        // Everything after "ready " (6 characters) is the child's home, kept for TearDown.
        if (ready.size() > 6) window_homes_.push_back(ready.substr(6));
        return window;
    }

    void WindowPosts(Program& window, const Step& step) {
        const std::string quantity = std::to_string(step.quantity);
        // Total equals quantity: a step of 6 KEY000006 sends "post KEY000006 6 6 2".
        window.Send(std::string("post ") + step.code + " " + quantity + " " + quantity + " 2");
        std::string reply = window.Reply();
        std::smatch found;
        // Expects a reply such as "posted AI000001 posted - KEY000006:", capturing the reference
        // and the product code.
        static const std::regex kPosted("^posted (AI[0-9]{6}) posted - ([A-Z0-9]+):");
        ASSERT_TRUE(std::regex_search(reply, found, kPosted)) << reply;
        acknowledged_.push_back({found[1], found[2], double(step.quantity)});
    }

    void BatchPosts(const Step& step) {
        // files_ is shared with ToolImport, so every CSV gets a new name: delivery1.csv,
        // products2.csv and so on.
        const fs::path csv = home_ / ("delivery" + std::to_string(++files_) + ".csv");
        ASSERT_TRUE(WriteWholeFile(csv, std::string("STOCK_CODE,QUANTITY,TOTAL_COST\n") +
                                            step.code + "," + std::to_string(step.quantity) +
                                            ",1\n")
                        .ok());
        std::string out =
            Output("OVRIN_HOME='" + (home_ / "batch").string() + "' '" TORVADIN_BATCH "' post '" +
                   csv.string() + "' --company '" + folder_.string() + "' --user BATCH 2>&1");
        std::smatch found;
        static const std::regex kPosted("(AI[0-9]{6}) posted ([A-Z0-9]+) ");
        ASSERT_TRUE(std::regex_search(out, found, kPosted)) << out;
        acknowledged_.push_back({found[1], found[2], double(step.quantity)});
    }

    void Other(const Step& step) {
        const std::string company = "'" + folder_.string() + "'";
        const std::string file = "'" + sdo::SetupFileOf(folder_).string() + "'";
        std::string command;
        switch (step.actor) {
            case Actor::ToolImport: {
                const fs::path csv = home_ / ("products" + std::to_string(++files_) + ".csv");
                // The new product code takes the same counter, so each import adds a code not seen
                // before.
                ASSERT_TRUE(WriteWholeFile(csv, "STOCK_CODE,DESCRIPTION,SALES_PRICE\nNEW" +
                                                    std::to_string(files_) + ",New,1.00\n")
                                .ok());
                command =
                    "'" TORVADIN_COMPANY "' import-products " + company + " '" + csv.string() + "'";
                break;
            }
            case Actor::ToolList:
                command = "'" TORVADIN_COMPANY "' list-transactions " + company;
                break;
            case Actor::SqliteRead:
                command = "sqlite3 " + file + " 'SELECT count(*) FROM stock_tran'";
                break;
            case Actor::SqliteWrite:
                command = "sqlite3 " + file + " \"UPDATE stock SET custom_1 = 'seen'\"";
                break;
            // FAIL returns from Other at once; Run then stops on HasFatalFailure.
            default:
                FAIL() << "not another program's step";
        }
        // The command's output is discarded; only its exit code, printed by echo $?, is compared.
        EXPECT_EQ(Output(command + " >/dev/null 2>&1; echo $?"), "0\n") << command;
    }

    // Every acknowledged posting is in the company once, with its product and quantity; each
    // product's stock is the sum of its transactions, and no reference is given twice.
    void ExpectEveryPostingOnce() {
        // Read access is enough, because every check here only queries the file.
        Result<std::unique_ptr<db::Database>> db = sdo::OpenCompany(folder_, sdo::Access::Read);
        ASSERT_TRUE(db.ok()) << db.error();
        // A failed prepare or step returns -1, which cannot equal any count or quantity expected
        // below.
        auto number = [&](const std::string& sql, const std::string& bound = "") {
            Result<db::Statement> query = (*db)->Prepare(sql);
            EXPECT_TRUE(query.ok()) << sql;
            if (!query) return -1.0;
            if (!bound.empty()) query->Bind(1, bound);
            Result<bool> row = query->Step();
            EXPECT_TRUE(row.ok() && row.value()) << sql;
            return row && row.value() ? query->ColumnDouble(0) : -1.0;
        };
        // Each acknowledged reference must appear exactly once, with its quantity on the product
        // that was reported.
        for (const Acknowledged& posting : acknowledged_) {
            SCOPED_TRACE(posting.reference);
            EXPECT_EQ(
                number("SELECT count(*) FROM stock_tran WHERE reference = ?1", posting.reference),
                1);
            EXPECT_EQ(number("SELECT quantity FROM stock_tran WHERE reference = ?1 AND"
                             " stock_code = '" +
                                 posting.code + "'",
                             posting.reference),
                      posting.quantity);
        }
        // Rows beyond the acknowledged ones would be postings that no process reported. The
        // SqliteWrite step touches only stock, not stock_tran.
        EXPECT_EQ(number("SELECT count(*) FROM stock_tran"), double(acknowledged_.size()));
        EXPECT_EQ(number("SELECT count(*) - count(DISTINCT reference) FROM stock_tran"), 0);
        // Stock is compared with the sum of its transactions within 1e-9, which absorbs
        // floating-point error; a product with no transactions must stand at 0.
        EXPECT_EQ(number("SELECT count(*) FROM stock s WHERE abs(s.qty_in_stock - (SELECT"
                         " coalesce(sum(t.quantity), 0) FROM stock_tran t WHERE t.stock_id ="
                         " s.id)) > 1e-9"),
                  0);
        Result<std::int64_t> check = db::QueryInt(**db,
                                                  "SELECT count(*) FROM pragma_integrity_check"
                                                  " WHERE integrity_check <> 'ok'");
        EXPECT_EQ(check.value_or(-1), 0);
    }

    // killed selects how the windows end: with SIGKILL, or with "quit" and a check of the exit
    // code.
    void Run(const std::vector<Step>& steps, bool killed) {
        MakeCompany();
        // An ASSERT inside a helper returns only from that helper, so Run checks HasFatalFailure
        // after each one.
        if (HasFatalFailure()) return;
        std::unique_ptr<Program> window = StartWindow("MANAGER");
        std::unique_ptr<Program> second;
        for (const Step& step : steps) {
            switch (step.actor) {
                case Actor::Window:
                    WindowPosts(*window, step);
                    break;
                case Actor::SecondWindow:
                    // The second window starts at its first step, signed in as CLERK.
                    if (!second) second = StartWindow("CLERK");
                    WindowPosts(*second, step);
                    break;
                // This step assumes a SecondWindow step came before it.
                case Actor::SecondWindowCloses:
                    second->Send("quit");
                    EXPECT_EQ(second->Reply(), "closed");
                    EXPECT_EQ(second->Wait(), 0);
                    break;
                case Actor::Batch:
                    BatchPosts(step);
                    break;
                default:
                    Other(step);
            }
            if (HasFatalFailure()) return;
        }
        if (killed) {
            window->Kill();
            if (second) second->Kill();
        } else {
            window->Send("quit");
            EXPECT_EQ(window->Reply(), "closed");
            EXPECT_EQ(window->Wait(), 0);
        }
        // Resetting runs the destructors, which kill any child still alive, such as an unclosed
        // second window. No other process then holds the company while it is checked.
        window.reset();
        second.reset();
        ExpectEveryPostingOnce();
    }

    // A killed window never removes its own home folder, so the homes it reported are removed
    // here.
    void TearDown() override {
        std::error_code ignored;
        for (const std::string& home : window_homes_)
            fs::remove_all(home, ignored);  // a killed window's, left behind
    }

    // home_ is declared before folder_ because folder_ is built from it; swapping them would read
    // an unbuilt member.
    ovrin::testing::TempHome home_;
    fs::path folder_ = home_ / "Shared/Accdata";
    std::vector<Acknowledged> acknowledged_;
    std::vector<std::string> window_homes_;
    int files_ = 0;
};

// The bool parameter is Run's killed flag.
class SharedCompanyCases : public SharedCompanyProcessesTest,
                           public ::testing::WithParamInterface<bool> {};

TEST_P(SharedCompanyCases, BesideTheBatchPoster) {
    // Five acknowledged postings, so five rows are expected: KEY000006 totals 13 and CAB000005
    // totals 3.
    Run({{Actor::Window, "KEY000006", 6},
         {Actor::Batch, "CAB000005", 1},
         {Actor::Window, "KEY000006", 6},
         {Actor::Batch, "CAB000005", 2},
         {Actor::Window, "KEY000006", 1}},
        GetParam());
}

TEST_P(SharedCompanyCases, BesideTheCompanyTool) {
    // The tool steps post nothing, so three rows are expected.
    Run({{Actor::Window, "KEY000006", 1},
         {Actor::ToolImport},
         {Actor::Window, "CAB000005", 2},
         {Actor::ToolList},
         {Actor::Window, "KEY000006", 3}},
        GetParam());
}

TEST_P(SharedCompanyCases, TwoWindowsInTurnThenOneCloses) {
    // Two windows, signed in as different users, post in turn; five rows are expected.
    Run({{Actor::Window, "KEY000006", 1},
         {Actor::SecondWindow, "CAB000005", 2},
         {Actor::Window, "CAB000005", 3},
         {Actor::SecondWindow, "KEY000006", 4},
         {Actor::SecondWindowCloses},
         {Actor::Window, "KEY000006", 5}},
        GetParam());
}

TEST_P(SharedCompanyCases, BesideSqlite3ReadingAndWriting) {
    // The read and the write by sqlite3 happen between the window's postings; three rows are
    // expected.
    Run({{Actor::Window, "KEY000006", 1},
         {Actor::SqliteRead},
         {Actor::Window, "CAB000005", 2},
         {Actor::SqliteWrite},
         {Actor::Window, "KEY000006", 3}},
        GetParam());
}

// Each case runs twice, with false named Closed and true named Killed.
INSTANTIATE_TEST_SUITE_P(WindowEnds, SharedCompanyCases, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Killed" : "Closed";
                         });

}  // namespace
}  // namespace ovrin
