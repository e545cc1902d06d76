// The company tool as a manager runs it: users, the installation's company list and the
// command-line convention the three programs share.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/input_file.h"
#include "platform/base/whole_file.h"
#include "platform/db/database.h"
#include "platform/registry/settings_store.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/installation.h"
#include "platform/sdo/password_hash.h"
#include "platform/sdo/stock_post.h"
#include "platform/sdo/workspace.h"
#include "program_info.h"
#include "support/environment_checks.h"
#include "support/library.h"
#include "support/licence.h"
#include "test_support/engine_results.h"
#include "test_support/pg_test_server.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {
using ovrin::testing::Made;

namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with the arguments and standard input from the text; its two output streams
// are kept apart.
Ran RunProgram(const fs::path& scratch, const std::string& program,
               const std::vector<std::string>& args, const std::string& input = "") {
    // The input goes to a file in the scratch folder before the fork, so the child finds it
    // complete; an empty input gives an empty file, and the program sees the end of input at once.
    // The fixed names stdin, stdout and stderr mean two runs in one scratch folder must not
    // overlap, which holds because each call waits for its child before returning.
    EXPECT_TRUE(WriteWholeFile(scratch / "stdin", input).ok());
    pid_t child = fork();
    if (child == 0) {
        int in = open((scratch / "stdin").c_str(), O_RDONLY);
        // O_TRUNC empties whatever the previous run in the same folder left, so out and err hold
        // only this run's text.
        int out = open((scratch / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open((scratch / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Replacing descriptors 0, 1 and 2 before execv is what makes the program read the input
        // file and write into the two output files.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // argv[0] is the program path itself, followed by each argument in order and the
        // terminating null that execv requires.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and buffered output the
        // child shares with the test binary, and 127 then shows up as the run's status.
        _exit(127);
    }
    int status = 0;
    // Waiting on this one child blocks until it ends, so both output files are complete when they
    // are read below.
    EXPECT_EQ(waitpid(child, &status, 0), child);
    Ran ran;
    // Example: a program that returns 2 for a usage mistake gives status 2; one ended by a signal
    // gives -1, which no case in this file expects.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = ReadWholeFile(scratch / "stdout").value();
    ran.err = ReadWholeFile(scratch / "stderr").value();
    return ran;
}

// Runs the company tool on a terminal, answering each prompt with its line once the prompt is
// shown; out holds all the terminal showed.
Ran RunTyping(const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& answers) {
    // A pseudo-terminal puts a terminal on all three of the tool's streams, so it asks for the
    // password as it would for a person; standard output and standard error come back mixed
    // through the master.
    int master = -1, slave = -1;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    pid_t child = fork();
    if (child == 0) {
        close(master);
        // setsid puts the child in a session of its own, apart from the test runner's terminal.
        setsid();
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        std::vector<char*> argv{const_cast<char*>(TORVADIN_COMPANY)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(TORVADIN_COMPANY, argv.data());
        _exit(127);
    }
    // The parent closes its copy of the slave so that, once the child has ended, nothing holds the
    // other end open and reads from the master fail instead of blocking.
    close(slave);
    Ran ran;
    // answered counts the answers already typed; seen is the offset in out just past the last
    // prompt answered, so each prompt is looked for only after the previous one. Example: if
    // "Password: " is found at offset 40, seen becomes 50, and the search for "Password again: "
    // starts there.
    std::size_t answered = 0, seen = 0;
    char buffer[4096];
    for (;;) {
        // Output already read is searched before reading more, since one read can bring a prompt
        // together with the text before it. If the tool waits at a prompt that no answer covers,
        // the read below blocks and the test hangs, so the answers must cover every prompt the
        // tool asks.
        if (answered < answers.size()) {
            std::size_t prompt = ran.out.find(answers[answered].first, seen);
            if (prompt != std::string::npos) {
                seen = prompt + answers[answered].first.size();
                // The newline ends the line as Enter would; answered moves on here, so each answer
                // is sent once.
                std::string line = answers[answered++].second + "\n";
                EXPECT_EQ(write(master, line.data(), line.size()),
                          static_cast<ssize_t>(line.size()));
                // The same output is searched again for the next prompt before any further read,
                // in case both prompts arrived in one read.
                continue;
            }
        }
        // A blocking read on the master; everything the terminal shows, prompts and any echo
        // included, is appended to out.
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            ran.out.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the program has ended
        }
    }
    close(master);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    // The status follows the same rule as in RunProgram: the exit code, or -1 after a signal.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// A plain substring test used by the cases; an empty part is found in any text.
bool Says(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

enum class Backend { Sqlite, Postgres };

// Makes the parameter's readable name the suffix of each instantiated test's name, so results show
// Sqlite or Postgres instead of an index.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// A temporary home with one company in it, on either backend, with one product.
class CompanyToolTest : public ::testing::TestWithParam<Backend> {
  protected:
    // On Postgres, each test gets a fresh database, so no company from another test is seen;
    // without a server the macro skips the case. server_ stays empty on Sqlite, and that emptiness
    // alone decides whether --server is passed to create.
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            Result<std::string> database = testing::FreshTestDatabase();
            OVRIN_SKIP_WITHOUT_SERVER(database);
            server_ = database.value();
        }
        // The company is made through the tool itself, so each test starts from what create
        // leaves, which includes a user MANAGER, as the user cases show.
        std::vector<std::string> args = {"create", company_, "--name", "Users Ltd"};
        if (!server_.empty()) args.insert(args.end(), {"--server", server_});
        Ran created = Tool(args);
        // A failed ASSERT in SetUp stops the test before its body runs, with the tool's standard
        // error as the reason.
        ASSERT_EQ(created.status, 0) << created.err;
        // WIDGET is added through the library, not the tool; it is the one product the barcode,
        // posting and label cases rely on.
        sdo::ProductRow widget;
        widget.stock_code = "WIDGET";
        ASSERT_TRUE(sdo::AddProducts(company_, {widget}).ok());
    }

    // Uses the temporary home as the scratch folder, so the stdin, stdout and stderr files of
    // every run sit in it; the input is empty unless given.
    Ran Tool(const std::vector<std::string>& args, const std::string& input = "") {
        return RunProgram(home_.path(), TORVADIN_COMPANY, args, input);
    }

    // A command, its exit status, and what it says: on standard output when it succeeds, else
    // on standard error.
    struct ToolCase {
        std::vector<std::string> args;
        // The expected exit code. In this file's cases, 0 means done, 1 means refused by the
        // company's data or rules, and 2 means a mistake on the command line.
        int status;
        std::string says;
    };
    // Runs the cases in order, each checked.
    void RunCases(const std::vector<ToolCase>& cases) {
        for (const ToolCase& c : cases) {
            Ran ran = Tool(c.args);
            // Failures name the command and its last argument, which is enough to tell the cases
            // apart.
            EXPECT_EQ(ran.status, c.status) << c.args[0] << " " << c.args.back() << ": " << ran.err;
            // Which stream is searched follows the expected status, not the actual one, so a case
            // expecting success fails if its text appears only on standard error.
            EXPECT_NE((c.status == 0 ? ran.out : ran.err).find(c.says), std::string::npos)
                << c.args[0] << " " << c.args.back() << ": " << ran.out << ran.err;
        }
    }

    // The stored hash of a user, found ignoring case; "" when there is none.
    std::string HashOf(const std::string& name) {
        // Opened read-only, so looking up a hash cannot change what the tool wrote.
        auto db = sdo::OpenCompany(company_, sdo::Access::Read);
        EXPECT_TRUE(db.ok()) << db.error();
        auto query = (*db)->Prepare("SELECT name, password_hash FROM users");
        // Every user row is scanned, because the match ignores case and the query filters nothing;
        // the first row whose name equals the given one under strcasecmp wins. Example:
        // HashOf("CLERK") finds the row stored as Clerk.
        while (query->Step().value()) {
            std::string stored(query->ColumnText(0));
            if (strcasecmp(stored.c_str(), name.c_str()) == 0)
                return std::string(query->ColumnText(1));
        }
        return "";
    }

    // home_ is declared before company_ so it is built first; company_'s initialiser uses it, and
    // the reverse order would read a member not yet built.
    testing::TempHome home_;
    std::string company_ = (home_ / "Users/Accdata").string();
    std::string server_;
};

TEST_P(CompanyToolTest, UsersAreAddedChangedListedAndRemovedUnderTheNameRules) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string says;  // on standard output when the command succeeds, else standard error
    };
    const std::string dir = company_;
    // The cases run in order and build on each other. Clerk is added first, so CLERK and manager
    // clash with existing names whatever their case. A name of exactly 30 characters is accepted
    // and 31 are refused. The bare newline gives the 30-N user an empty password. set-password on
    // clerk finds Clerk, and the trailing \r\n of the piped line is not part of the password.
    // remove-user with 30 lowercase n removes the 30-N user. Without --password-stdin and off a
    // terminal, add-user is a usage mistake.
    const Case cases[] = {
        {{"add-user", dir, "Clerk", "--password-stdin"}, "first-pw\n", 0, "User Clerk added\n"},
        {{"add-user", dir, "CLERK", "--password-stdin"},
         "x\n",
         1,
         "already has a user named Clerk"},
        {{"add-user", dir, "manager", "--password-stdin"},
         "x\n",
         1,
         "already has a user named MANAGER"},
        {{"add-user", dir, "", "--password-stdin"}, "x\n", 1, "A user needs a name"},
        {{"add-user", dir, std::string(31, 'N'), "--password-stdin"},
         "x\n",
         1,
         "is longer than 30 characters"},
        {{"add-user", dir, std::string(30, 'N'), "--password-stdin"}, "\n", 0, "added"},
        {{"set-password", dir, "clerk", "--password-stdin"},
         "second-pw\r\n",
         0,
         "Password of clerk changed\n"},
        {{"set-password", dir, "NOBODY", "--password-stdin"}, "x\n", 1, "has no user named NOBODY"},
        {{"remove-user", dir, std::string(30, 'n')}, "", 0, "removed"},
        {{"remove-user", dir, "NOBODY"}, "", 1, "has no user named NOBODY"},
        {{"add-user", dir, "CLERK"}, "", 2, "type the password on a terminal"},
        {{"add-user", dir}, "", 2, "add-user takes a folder and a user name"},
        {{"list-users", dir, "--all"}, "", 2, "unknown option --all"},
        {{"list-users", (home_ / "nowhere").string()},
         "",
         1,
         "Invalid Data Path " + (home_ / "nowhere").string()},
        {{"list-users", dir}, "", 0, "MANAGER\nClerk\n"},
    };
    // Each command gets its own standard input, and the texts it prints are judged by the expected
    // status.
    for (const Case& c : cases) {
        Ran ran = Tool(c.args, c.input);
        EXPECT_EQ(ran.status, c.status) << c.args[0] << " " << c.args[1] << ": " << ran.err;
        EXPECT_TRUE(Says(c.status == 0 ? ran.out : ran.err, c.says))
            << c.args[0] << ": " << ran.out << ran.err;
        // first-pw is checked in every run, not only the one that read it, so no later output may
        // show it either.
        EXPECT_EQ((ran.out + ran.err).find("first-pw"), std::string::npos);
    }
    // The hash is looked up as CLERK although it is stored as Clerk. rfind at position 0 only
    // matches at the start, so this is a starts-with test for an Argon2id string; matching
    // second-pw and not first-pw shows that set-password replaced the hash.
    std::string hash = HashOf("CLERK");
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_TRUE(sdo::PasswordMatches(hash, "second-pw"));
    EXPECT_FALSE(sdo::PasswordMatches(hash, "first-pw"));

    // The last user stays.
    ASSERT_EQ(Tool({"remove-user", company_, "clerk"}).status, 0);
    // Once clerk is gone, MANAGER is the only user, so its removal is refused with status 1, and
    // the list shows it alone.
    Ran last = Tool({"remove-user", company_, "MANAGER"});
    EXPECT_EQ(last.status, 1);
    EXPECT_TRUE(Says(last.err, "MANAGER is the only user of the company")) << last.err;
    EXPECT_EQ(Tool({"list-users", company_}).out, "MANAGER\n");
}

TEST_P(CompanyToolTest, BarcodesAreImportedAddedListedAndRemovedAsGtin14) {
    const fs::path lamp = home_ / "lamp.csv", bad = home_ / "bad.csv", taken = home_ / "taken.csv",
                   twice = home_ / "twice.csv";
    // The lamp's BARCODE cell holds two barcodes split by '|': a 12-digit UPC-A and the text
    // LAMP,BOX. The surrounding spaces are dropped, as the listing below shows, and the quotes
    // keep the comma inside the cell.
    ASSERT_TRUE(WriteWholeFile(lamp,
                               "STOCK_CODE,DESCRIPTION,BARCODE\n"
                               "LAMP,Desk lamp,\"036000291452| LAMP,BOX \"\n")
                    .ok());
    ASSERT_TRUE(WriteWholeFile(bad, "STOCK_CODE,BARCODE\nB1,96385074\nB2,96385075\n").ok());
    // The columns come in another order here. The barcode becomes WIDGET's in an earlier case, so
    // this file is refused.
    ASSERT_TRUE(WriteWholeFile(taken, "BARCODE,STOCK_CODE\n05012345678900,B1\n").ok());
    // T1 and T2 both claim 96385074, with T2 giving it as the second of its two barcodes.
    ASSERT_TRUE(WriteWholeFile(twice, "STOCK_CODE,BARCODE\nT1,96385074\nT2,X|96385074\n").ok());
    const std::string dir = company_;
    // Barcodes of 8, 12 or 13 digits are compared as GTIN-14, padded with leading zeros:
    // 036000291452 and 0036000291452 both become 00036000291452, and 96385074 becomes
    // 00000096385074. For 5012345678901, the first twelve digits weighted 1,3,1,3… sum to 90, so
    // the check digit must be 0. Later cases depend on the barcodes added by earlier ones, and the
    // listings use \r\n and quote the cell that holds a comma.
    RunCases({
        {.args = {"import-products", dir, lamp.string()}, .status = 0, .says = "1 products"},
        // The EAN-13 of the item whose UPC-A the lamp has is the same barcode.
        {.args = {"add-barcode", dir, "WIDGET", "0036000291452"},
         .status = 1,
         .says = "the barcode 00036000291452 belongs to LAMP"},
        {.args = {"add-barcode", dir, "widget", "5012345678901"},
         .status = 1,
         .says = "has the check digit 1, it should be 0"},
        {.args = {"add-barcode", dir, "NOPE", "5012345678900"},
         .status = 1,
         .says = "there is no product NOPE"},
        {.args = {"add-barcode", dir, "widget", "5012345678900"},
         .status = 0,
         .says = "Barcode 5012345678900 added to widget"},
        {.args = {"import-products", dir, bad.string()},
         .status = 1,
         .says = "line 3: BARCODE: the GTIN 96385075 has the check digit 5, it should be 4"},
        {.args = {"import-products", dir, taken.string()},
         .status = 1,
         .says = "line 2: the barcode 05012345678900 belongs to WIDGET"},
        // Two rows of one file cannot share a barcode either; the later row is named.
        {.args = {"import-products", dir, twice.string()},
         .status = 1,
         .says = "line 3: the barcode 00000096385074 belongs to T1"},
        {.args = {"add-barcode", dir, "LAMP", "15012345678907", "--pack", "12"},
         .status = 0,
         .says = "Barcode 15012345678907 added to LAMP, a box of 12"},
        {.args = {"add-barcode", dir, "LAMP", "LAMP-6", "--pack=0"},
         .status = 2,
         .says = "--pack must be a whole number from 1 to 99999999"},
        {.args = {"list-barcodes", dir},
         .status = 0,
         .says = "STOCK_CODE,BARCODE,BARCODE_QTY\r\nWIDGET,05012345678900,1\r\n"
                 "LAMP,00036000291452,1\r\nLAMP,\"LAMP,BOX\",1\r\nLAMP,15012345678907,12\r\n"},
        {.args = {"remove-barcode", dir, "LAMP", "0036000291452"},
         .status = 0,
         .says = "removed from LAMP"},
        {.args = {"remove-barcode", dir, "LAMP", "0036000291452"},
         .status = 1,
         .says = "LAMP has no barcode 0036000291452"},
        {.args = {"add-barcode", dir, "WIDGET"},
         .status = 2,
         .says = "add-barcode takes a folder, a stock code and a barcode"},
        {.args = {"list-barcodes", dir, "lamp"},
         .status = 0,
         .says = "STOCK_CODE,BARCODE,BARCODE_QTY\r\nLAMP,\"LAMP,BOX\",1\r\n"
                 "LAMP,15012345678907,12\r\n"},
    });
    // The refused files added no product.
    EXPECT_FALSE(Says(Tool({"list-products", company_}).out, "B1"));
}

// The price rule is the company's: set as its text reads back, shown, taken away; a rule that
// does not read is a mistake on the command line and changes nothing.
TEST_P(CompanyToolTest, APriceRuleIsSetShownAndTakenAway) {
    const std::string dir = company_;
    // The rule is read back in one order (markup, ending, lowest-margin) with single spaces,
    // whatever order and spacing were given. Ending and step together, or no markup at all, are
    // usage mistakes with status 2, and price-rule afterwards shows that the earlier rule is
    // unchanged. --off takes the rule away, and price-rule then prints none.
    RunCases({
        {.args = {"price-rule", dir}, .status = 0, .says = "none\n"},
        {.args = {"set-price-rule", dir, "lowest-margin=10  markup=40 ending=.99"},
         .status = 0,
         .says = "prices by the rule markup=40 ending=.99 lowest-margin=10"},
        {.args = {"price-rule", dir},
         .status = 0,
         .says = "markup=40 ending=.99 lowest-margin=10\n"},
        {.args = {"set-price-rule", dir, "markup=40 ending=.99 step=0.05"},
         .status = 2,
         .says = "either to an ending or to a step"},
        {.args = {"set-price-rule", dir, "ending=.99"}, .status = 2, .says = "no markup=PERCENT"},
        {.args = {"set-price-rule", dir}, .status = 2, .says = "a folder and a rule"},
        {.args = {"price-rule", dir},
         .status = 0,
         .says = "markup=40 ending=.99 lowest-margin=10\n"},
        {.args = {"set-price-rule", dir, "--off"}, .status = 0, .says = "has no price rule"},
        {.args = {"price-rule", dir}, .status = 0, .says = "none\n"},
    });
}

TEST_P(CompanyToolTest, PasswordTypedOnATerminalIsAskedTwiceAndNeverShown) {
    // out holds everything the terminal showed, so the typed password must not appear in it even
    // though it was typed twice, while the stored hash must match it.
    Ran typed = RunTyping({"add-user", company_, "CLERK"},
                          {{"Password: ", "typed-secret"}, {"Password again: ", "typed-secret"}});
    EXPECT_EQ(typed.status, 0) << typed.out;
    EXPECT_FALSE(Says(typed.out, "typed-secret")) << typed.out;
    EXPECT_TRUE(sdo::PasswordMatches(HashOf("CLERK"), "typed-secret"));

    // The second answer differs by one character, a zero for an o, so the command fails with
    // status 1 and the hash still matches the password from the first run.
    Ran differ = RunTyping({"set-password", company_, "CLERK"},
                           {{"Password: ", "new-one"}, {"Password again: ", "new-0ne"}});
    EXPECT_EQ(differ.status, 1);
    EXPECT_TRUE(Says(differ.out, "the two passwords differ; nothing was changed")) << differ.out;
    EXPECT_FALSE(Says(differ.out, "new-one")) << differ.out;
    EXPECT_TRUE(sdo::PasswordMatches(HashOf("CLERK"), "typed-secret"));
}

TEST_P(CompanyToolTest, BatchPostsAsAnAddedUserWhileTheWindowIsSignedInAsAnother) {
    ASSERT_EQ(Tool({"add-user", company_, "CLERK", "--password-stdin"}, "clerk-pw\n").status, 0);
    testing::RecordingPrompts prompts;
    {
        // The Library records the licence agreement in the settings under the temporary home
        // before the batch runs; the block ends the Library before the engine opens the company.
        Library library(registry::SettingsStore::Open(home_ / "config/settings.db").value(),
                        sdo::Installation(home_ / "install"), prompts);
        library.values.Startup.ProductKey = kProductKey;
        ASSERT_TRUE(RecordLicenceAgreement(library.Program()).ok());
    }
    // The window's user stays signed in for the whole run.
    sdo::SdoEngine engine;
    // A workspace named MainSpace plays the window. It connects as MANAGER with an empty password
    // and stays connected as long as engine lives, which is the rest of the test.
    sdo::Workspace& window = engine.Workspaces().Add("MainSpace");
    ASSERT_TRUE(window.Connect(company_, "MANAGER", ""));
    // One stock posting of 2 WIDGET with reference AI000001 is made as MANAGER and becomes the
    // first stock_tran row.
    auto post = Made(window.CreateObjectAs<sdo::StockPost>("StockPost"));
    ASSERT_TRUE(post->Header().Set(sdo::field::kStockCode, "WIDGET"));
    sdo::FieldSet& item = post->Items().Add();
    ASSERT_TRUE(item.Set(sdo::field::kStockCode, "WIDGET").ok() &&
                item.Set(sdo::field::kType, 1).ok() &&
                item.Set(sdo::field::kDate, sdo::Date{2026, 12, 12}).ok() &&
                item.Set(sdo::field::kQuantity, 2.0).ok() &&
                item.Set(sdo::field::kReference, "AI000001").ok());
    ASSERT_TRUE(post->Update());

    ASSERT_TRUE(
        WriteWholeFile(home_ / "in.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,3,6\n").ok());
    const std::string csv = (home_ / "in.csv").string();
    // Without --user this run fails with status 2, and it must post nothing: the two rows checked
    // below leave no room for a third.
    Ran held = RunProgram(home_.path(), TORVADIN_BATCH, {"post", csv, "--company", company_}, "");
    EXPECT_EQ(held.status, 2) << held.out;  // the window's user is in use
    // Signing in as clerk in lower case with the password piped works, and the row records the
    // stored spelling CLERK.
    Ran batch = RunProgram(
        home_.path(), TORVADIN_BATCH,
        {"post", csv, "--company", company_, "--user", "clerk", "--password-stdin"}, "clerk-pw\n");
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_TRUE(Says(batch.out, "posted WIDGET 3.00")) << batch.out;

    auto db = sdo::OpenCompany(company_, sdo::Access::Read);
    ASSERT_TRUE(db.ok()) << db.error();
    // Rows in id order give the postings in the order they were made: the window's 2 as MANAGER,
    // then the batch's 3 as CLERK.
    auto query = (*db)->Prepare("SELECT posted_by, quantity FROM stock_tran ORDER BY id");
    std::vector<std::string> rows;
    while (query->Step().value())
        rows.push_back(std::string(query->ColumnText(0)) + " " +
                       std::to_string(static_cast<int>(query->ColumnDouble(1))));
    EXPECT_EQ(rows, (std::vector<std::string>{"MANAGER 2", "CLERK 3"}));
}

// Where the company's series goes on, set by the tool and taken by the next postings: across the
// wrap, refused on a number the company holds unless forced, and only within the series.
TEST_P(CompanyToolTest, TheSeriesGoesOnFromTheNumberSetAndNeverFromOneTheCompanyHolds) {
    {
        testing::RecordingPrompts prompts;
        Library library(registry::SettingsStore::Open(home_ / "config/settings.db").value(),
                        sdo::Installation(home_ / "install"), prompts);
        library.values.Startup.ProductKey = kProductKey;
        ASSERT_TRUE(RecordLicenceAgreement(library.Program()).ok());
    }
    // files numbers the input files, so each posting reads a file of its own: in1.csv, in2.csv and
    // so on.
    int files = 0;
    // The references the batch poster gives lines of these quantities, in order.
    auto post = [&](std::vector<int> quantities) {
        std::string csv = "STOCK_CODE,QUANTITY,TOTAL_COST\n";
        for (int quantity : quantities)
            csv += "WIDGET," + std::to_string(quantity) + ",1\n";
        const fs::path file = home_ / ("in" + std::to_string(++files) + ".csv");
        EXPECT_TRUE(WriteWholeFile(file, csv).ok());
        Ran batch = RunProgram(home_.path(), TORVADIN_BATCH,
                               {"post", file.string(), "--company", company_}, "");
        EXPECT_EQ(batch.status, 0) << batch.err;
        std::string references;
        // Captures AI followed by six digits where " posted" follows, which is how the batch
        // reports each posted line.
        std::regex posted("(AI[0-9]{6}) posted");
        for (std::sregex_iterator it(batch.out.begin(), batch.out.end(), posted), end; it != end;
             ++it) {
            references += (references.empty() ? "" : " ") + (*it)[1].str();
        }
        return references;
    };
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;        // on standard output when it succeeds, else standard error
        std::string references;  // the next two postings'
    };
    const std::string dir = company_;
    // The cases run in order against one company, and each posting moves the series on. 4711 gives
    // AI004711 and AI004712. 999999 gives AI999999, and then the series wraps to AI000001. 4712 is
    // then refused, since the first case posted AI004712, and the next postings carry on after the
    // wrap with AI000002 and AI000003. --force sets it all the same. 0 is refused with status 1,
    // while 1000000, 12x and no number at all are usage mistakes with status 2.
    const Case cases[] = {
        {{"set-next-reference", dir, "4711"},
         0,
         "The next adjustment in of the company in " + dir + " is AI004711\n",
         "AI004711 AI004712"},
        {{"set-next-reference", dir, "999999"}, 0, "is AI999999", "AI999999 AI000001"},
        {{"set-next-reference", dir, "4712"},
         1,
         "already holds AI004712; give --force to go on from there all the same",
         "AI000002 AI000003"},
        {{"set-next-reference", dir, "4712", "--force"}, 0, "is AI004712", "AI004712 AI004713"},
        {{"set-next-reference", dir, "0"}, 1, "The next number must be from 1 to 999999", ""},
        {{"set-next-reference", dir, "1000000"}, 2, "a number from 1 to 999999", ""},
        {{"set-next-reference", dir, "12x"}, 2, "a number from 1 to 999999", ""},
        {{"set-next-reference", dir}, 2, "a number from 1 to 999999", ""},
    };
    // quantity grows by one for each posted line, so the lines get 1 and 2, then 3 and 4, and no
    // quantity repeats within the test.
    int quantity = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : "no number");
        Ran set = Tool(c.args);
        EXPECT_EQ(set.status, c.status) << set.err;
        EXPECT_TRUE(Says(c.status == 0 ? set.out : set.err, c.says)) << set.out << set.err;
        // Cases with no references post nothing, so a refused setting is never followed by a
        // posting.
        if (!c.references.empty()) {
            const int first = ++quantity, second = ++quantity;
            EXPECT_EQ(post({first, second}), c.references);
        }
    }
}

TEST_P(CompanyToolTest, CompaniesGoOnTheListKeepingEveryOtherLine) {
    // No installation: create lists nothing and makes none.
    const sdo::Installation installation(home_ / "data/Sage/Accounts");
    EXPECT_FALSE(fs::exists(installation.root()));
    // install-demo makes the installation and its company list, whose text becomes the start of
    // before.
    ASSERT_EQ(Tool({"install-demo"}).status, 0);
    // A line the tool does not parse and another company's entry are appended, the last with no
    // line break at its end, so the checks below show that both survive and that the tool starts
    // its own entry on a new line.
    const std::string before = ReadWholeFile(installation.CompanyListFile()).value() +
                               "a note the list keeps\n"
                               "Old Ltd\t30.0.170.0\t/old/place";
    ASSERT_TRUE(WriteWholeFile(installation.CompanyListFile(), before).ok());

    // A company made elsewhere is registered by hand, with its own name, version and path.
    testing::RecordingPrompts prompts;
    Library library(registry::SettingsStore::Open(home_ / "config/settings.db").value(),
                    installation, prompts);
    // Reports whether the environment checks for a folder include the finding that the company
    // name was not found; the result is true before register and false after it.
    auto warned = [&](const std::string& folder) {
        for (const CheckFinding& finding : CompanyEnvironmentFindings(
                 library.installation, library.store, library.prompts, folder)) {
            if (Says(finding.text, "Company name was not found")) return true;
        }
        return false;
    };
    EXPECT_TRUE(warned(company_));
    // The path is given with a trailing slash, but the entry is written without it, and the second
    // register below, given the bare path, leaves the file byte for byte the same.
    Ran registered = Tool({"register", company_ + "/"});
    ASSERT_EQ(registered.status, 0) << registered.err;
    // An entry is the company's name, a version and its path separated by tabs, ending in \r\n.
    const std::string line = "Users Ltd\t31.0.378.0\t" + company_ + "\r\n";
    EXPECT_EQ(ReadWholeFile(installation.CompanyListFile()).value(), before + "\r\n" + line);
    EXPECT_FALSE(warned(company_));
    ASSERT_EQ(Tool({"register", company_}).status, 0);  // listed once, whatever its spelling
    EXPECT_EQ(ReadWholeFile(installation.CompanyListFile()).value(), before + "\r\n" + line);

    // A company created now is listed at once; unregister takes one entry off and no other.
    const std::string made = (home_ / "Made/Accdata").string();
    std::vector<std::string> create = {"create", made, "--name", "Made Ltd"};
    std::string made_server;
    // On Postgres the new company goes into another fresh database; a failure here is an error,
    // not a skip, since SetUp already found a server.
    if (GetParam() == Backend::Postgres) {
        Result<std::string> database = testing::FreshTestDatabase();
        ASSERT_TRUE(database.ok()) << database.error();
        create.insert(create.end(), {"--server", database.value()});
    }
    ASSERT_EQ(Tool(create).status, 0);
    EXPECT_FALSE(warned(made));
    // create appends Made Ltd's entry after the registered one without any register call.
    const std::string made_line = "Made Ltd\t31.0.378.0\t" + made + "\r\n";
    EXPECT_EQ(ReadWholeFile(installation.CompanyListFile()).value(),
              before + "\r\n" + line + made_line);
    // Unregistering Users Ltd removes only its own line, keeping the unparsed note, Old Ltd and
    // Made Ltd; a second attempt is refused with status 1 and names the path.
    Ran off = Tool({"unregister", company_});
    EXPECT_EQ(off.status, 0) << off.err;
    EXPECT_EQ(ReadWholeFile(installation.CompanyListFile()).value(), before + "\r\n" + made_line);
    Ran again = Tool({"unregister", company_});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(Says(again.err, company_ + " is not on the company list")) << again.err;
}

// What the tools write is the company's (its group, no one else) or the user's alone, whatever
// the umask lets others have; a rewritten company list keeps its group and mode.
TEST_P(CompanyToolTest, FilesTheToolsWriteAreTheCompanysOrTheUsersAlone) {
    // umask 022 would leave group and others with read access on new files, so every 0640 or 0600
    // below comes from the tools setting the mode themselves. The old mask is restored at the end
    // and before the skip.
    const mode_t umask_before = ::umask(022);
    // Only the permission bits are kept, setuid, setgid and sticky included, so the file type does
    // not enter the comparison.
    auto mode_of = [](const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return static_cast<unsigned>(info.st_mode & 07777);
    };
    const fs::path delivery = home_ / "delivery.csv";
    // NOPE is no product, so the post ends with status 1 and writes the refused line to the
    // rejects file whose mode is checked below.
    ASSERT_TRUE(
        WriteWholeFile(delivery, "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,2,4\nNOPE,1,1\n").ok());
    // The batch records the licence agreement itself here, before the post and labels runs.
    Ran agreed = RunProgram(home_.path(), TORVADIN_BATCH, {"licence", "--agree"});
    ASSERT_EQ(agreed.status, 0) << agreed.err;
    const fs::path rejects = home_ / "rejects.csv";
    Ran posted = RunProgram(
        home_.path(), TORVADIN_BATCH,
        {"post", delivery.string(), "--company", company_, "--rejects", rejects.string()});
    EXPECT_EQ(posted.status, 1) << posted.err;
    const fs::path pdf = home_ / "labels.pdf";
    ASSERT_TRUE(
        WriteWholeFile(home_ / "one.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,2,4\n").ok());
    Ran labelled = RunProgram(
        home_.path(), TORVADIN_BATCH,
        {"labels", (home_ / "one.csv").string(), "--output", pdf.string(), "--company", company_});
    EXPECT_EQ(labelled.status, 0) << labelled.err;

    struct Case {
        fs::path path;
        unsigned mode;
    };
    // The expected modes: 0640 for what the company's group may read (the setup file, rejects and
    // labels), 0600 for the user's own files (the .posted copy of the input and the settings
    // database), and 0700 for the config folder.
    std::vector<Case> cases = {
        {sdo::SetupFileOf(company_), 0640},  // a server company's connection file too
        {rejects, 0640},
        {pdf, 0640},
        {fs::path(delivery.string() + ".posted"), 0600},
        {home_ / "config", 0700},
        {home_ / "config/settings.db", 0600},
    };
    // On Sqlite the company's Locks folder is expected at 0750, and every file in it at 0640.
    if (GetParam() == Backend::Sqlite) {
        cases.push_back({fs::path(company_) / "Locks", 0750});
        for (const auto& entry : fs::directory_iterator(fs::path(company_) / "Locks"))
            cases.push_back({entry.path(), 0640});
    }
    for (const Case& c : cases)
        EXPECT_EQ(mode_of(c.path), c.mode) << c.path;

    // A company file moved to a server leaves a connection file of the same mode.
    if (GetParam() == Backend::Postgres) {
        // A company made on file and then moved to a fresh database must leave its setup file at
        // 0640.
        const std::string moved = (home_ / "Moved/Accdata").string();
        ASSERT_EQ(Tool({"create", moved, "--name", "Moved Ltd"}).status, 0);
        Result<std::string> database = testing::FreshTestDatabase();
        ASSERT_TRUE(database.ok()) << database.error();
        Ran migrated = Tool({"migrate-to-server", moved, "--server", database.value()});
        ASSERT_EQ(migrated.status, 0) << migrated.err;
        EXPECT_EQ(mode_of(sdo::SetupFileOf(moved)), 0640u);
    }

    // The company list, shared through a group of its own, keeps it when it is rewritten.
    ASSERT_EQ(Tool({"install-demo"}).status, 0);
    const sdo::Installation installation(home_ / "data/Sage/Accounts");
    const fs::path list = installation.CompanyListFile();
    // chown to this group can fail when the user does not belong to it; the test then restores the
    // umask first, since GTEST_SKIP returns from the test at once.
    const gid_t shared = 4321;
    if (::chown(list.c_str(), static_cast<uid_t>(-1), shared) != 0 ||
        ::chmod(list.c_str(), 0664) != 0) {
        ::umask(umask_before);
        GTEST_SKIP() << "this user cannot give the list another group";
    }
    // register rewrites the list, and the file must come out with the same group and mode 0664
    // that were set above and must now hold the company.
    Ran registered = Tool({"register", company_});
    EXPECT_EQ(registered.status, 0) << registered.err;
    struct stat info {};
    ASSERT_EQ(::stat(list.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, shared);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_TRUE(Says(ReadWholeFile(list).value(), company_));
    ::umask(umask_before);
}

// The PostgreSQL cases skip, with the reason, when the test server could not start.
INSTANTIATE_TEST_SUITE_P(Backends, CompanyToolTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

// A file that cannot be read whole (a device, a pipe nobody writes to, a folder) is refused at
// once, before anything is read; "-" reads standard input, for the import as for the labels.
TEST(BoundedInputTest, OnlyARegularFileOrStandardInputIsRead) {
    testing::TempHome home;
    const std::string company = (home / "Accdata").string();
    ASSERT_EQ(
        RunProgram(home.path(), TORVADIN_COMPANY, {"create", company, "--name", "In Ltd"}).status,
        0);
    // A FIFO that no one writes to would block a reader indefinitely, so this case can finish only
    // when the tool refuses the path without a blocking read.
    const fs::path fifo = home / "pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string csv = "STOCK_CODE,DESCRIPTION\nLAMP,Desk lamp\n";
    ASSERT_TRUE(WriteWholeFile(home / "products.csv", csv).ok());
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string input = {};
        int status;
        std::string says;  // on standard output when it succeeds, else standard error
    };
    const std::string pdf = (home / "labels.pdf").string();
    // The company tool refuses a file that is not regular with status 1, the batch's labels
    // command with status 2. "-" reads the CSV from standard input instead. labels with "-" and
    // --password-stdin together is a usage mistake, since both would have to come from standard
    // input.
    const Case cases[] = {
        {.program = TORVADIN_COMPANY,
         .args = {"import-products", company, "/dev/zero"},
         .status = 1,
         .says = "/dev/zero is not a regular file"},
        {.program = TORVADIN_COMPANY,
         .args = {"import-products", company, fifo.string()},
         .status = 1,
         .says = fifo.string() + " is not a regular file"},
        {.program = TORVADIN_COMPANY,
         .args = {"import-products", company, home.path().string()},
         .status = 1,
         .says = " is not a regular file"},
        {.program = TORVADIN_COMPANY,
         .args = {"import-products", company, "-"},
         .input = csv,
         .status = 0,
         .says = "1 products imported"},
        {.program = TORVADIN_BATCH,
         .args = {"labels", "/dev/zero", "--output", pdf, "--company", company},
         .status = 2,
         .says = "/dev/zero is not a regular file"},
        {.program = TORVADIN_BATCH,
         .args = {"labels", fifo.string(), "--output", pdf, "--company", company},
         .status = 2,
         .says = "is not a regular file"},
        {.program = TORVADIN_BATCH,
         .args = {"labels", "-", "--output", pdf, "--company", company},
         .input = "STOCK_CODE,QUANTITY,TOTAL_COST\nLAMP,2,4\n",
         .status = 0,
         .says = "1 labels written to " + pdf},
        {.program = TORVADIN_BATCH,
         .args = {"labels", "-", "--output", pdf, "--company", company, "--password-stdin"},
         .input = "secret\nSTOCK_CODE,QUANTITY,TOTAL_COST\nLAMP,2,4\n",
         .status = 2,
         .says = "standard input cannot hold both the file and the password"},
    };
    for (const Case& c : cases) {
        // Each trace names the command and the file argument, so a failing case can be found.
        SCOPED_TRACE(c.args[0] + " " + c.args[c.args.size() > 2 ? 2 : 1]);
        Ran ran = RunProgram(home.path(), c.program, c.args, c.input);
        EXPECT_EQ(ran.status, c.status) << ran.out << ran.err;
        EXPECT_TRUE(Says(c.status == 0 ? ran.out : ran.err, c.says)) << ran.out << ran.err;
    }
}

// A file past the limit is refused, naming the line where the limit fell.
// A secret hidden in a server setting is refused without being shown, by the real tool.
TEST(ServerSecretTest, APasswordInsideDbnameIsRefusedUnshown) {
    testing::TempHome home;
    // Two server settings, one in key=value form and one a URL, each with a password in it. Each
    // must make create fail, show the password on neither stream, and leave no setup.dta in the
    // company folder.
    for (const char* server :
         {"dbname=postgresql://clerk:hunter2@db/acme", "postgresql://clerk:hunter2@db/acme"}) {
        Ran ran =
            RunProgram(home.path(), TORVADIN_COMPANY,
                       {"create", (home / "Co").string(), "--name", "Co", "--server", server});
        EXPECT_NE(ran.status, 0) << server;
        EXPECT_EQ((ran.out + ran.err).find("hunter2"), std::string::npos) << ran.out << ran.err;
        EXPECT_FALSE(fs::exists(home / "Co" / "setup.dta"));
    }
}

// A product file's figures are prices and stocks a company can hold: a negative price, or a
// figure past what the window's boxes take, is refused with its line, and nothing is added.
TEST(ProductFiguresTest, ImportRefusesFiguresNoProductCanHold) {
    testing::TempHome home;
    const std::string company = (home / "Accdata").string();
    ASSERT_EQ(
        RunProgram(home.path(), TORVADIN_COMPANY, {"create", company, "--name", "F Ltd"}).status,
        0);
    struct Case {
        std::string csv;
        int status;
        std::string says;
    };
    // Prices must lie from 0 to 99999999 and stock from -99999999 to 99999999. A file with one bad
    // line is refused whole, even with a valid row A before it. The last case, with both figures
    // exactly at their limits, is the only import that succeeds.
    const Case cases[] = {
        {"STOCK_CODE,SALES_PRICE\nA,1\nB,-5\n", 1,
         "line 3: SALES_PRICE is not between 0 and 99999999"},
        {"STOCK_CODE,LAST_PURCHASE_PRICE\nA,100000000\n", 1,
         "line 2: LAST_PURCHASE_PRICE is not between 0 and 99999999"},
        {"STOCK_CODE,QTY_IN_STOCK\nA,-100000000\n", 1,
         "line 2: QTY_IN_STOCK is not between -99999999 and 99999999"},
        {"STOCK_CODE,SALES_PRICE,QTY_IN_STOCK\nA,99999999,-99999999\n", 0, "1 products imported"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(home / "p.csv", c.csv).ok());
        Ran ran = RunProgram(home.path(), TORVADIN_COMPANY,
                             {"import-products", company, (home / "p.csv").string()});
        EXPECT_EQ(ran.status, c.status) << c.csv << ran.err;
        EXPECT_TRUE(Says(c.status == 0 ? ran.out : ran.err, c.says)) << ran.out << ran.err;
    }
    Ran listed = RunProgram(home.path(), TORVADIN_COMPANY, {"list-products", company});
    // Four imports were tried, and the listing must still have exactly two lines, as after the
    // last import alone, which holds only if the refused files added nothing.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 2) << listed.out;
}

TEST(BoundedInputTest, AFilePastTheLimitIsRefusedNamingTheLine) {
    testing::TempHome home;
    const fs::path file = home / "big.csv";
    ASSERT_TRUE(WriteWholeFile(file, std::string(3 * 1024 * 1024, '\n') + "x").ok());
    Result<std::string> read = ReadRegularFile(file, 2 * 1024 * 1024);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), file.string() + ": line " + std::to_string(2 * 1024 * 1024 + 1) +
                                " goes past 2 MiB, the most read from one file; nothing was read");
    // With a 4 MiB limit the whole file comes back, 3 × 1024 × 1024 + 1 = 3145729 bytes.
    EXPECT_EQ(ReadRegularFile(file, 4 * 1024 * 1024).value().size(), 3u * 1024 * 1024 + 1);
}

TEST(CompanyListTest, CreateOutsideAnInstallationMakesNoneAndMigrationKeepsTheEntry) {
    testing::TempHome home;
    const sdo::Installation installation(home / "data/Sage/Accounts");
    const std::string company = (home / "Acc").string();
    ASSERT_EQ(
        RunProgram(home.path(), TORVADIN_COMPANY, {"create", company, "--name", "Lone Ltd"}).status,
        0);
    // create made no installation folder, so register is refused with status 1.
    EXPECT_FALSE(fs::exists(installation.root()));
    Ran refused = RunProgram(home.path(), TORVADIN_COMPANY, {"register", company});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Says(refused.err, "there is no accounts installation in")) << refused.err;

    // The rest needs a server; without one the test skips after the first part has already run.
    Result<std::string> database = testing::FreshTestDatabase();
    OVRIN_SKIP_WITHOUT_SERVER(database);
    ASSERT_EQ(RunProgram(home.path(), TORVADIN_COMPANY, {"install-demo"}).status, 0);
    ASSERT_EQ(RunProgram(home.path(), TORVADIN_COMPANY, {"register", company}).status, 0);
    const std::string listed = ReadWholeFile(installation.CompanyListFile()).value();
    Ran moved = RunProgram(home.path(), TORVADIN_COMPANY,
                           {"migrate-to-server", company, "--server", database.value()});
    ASSERT_EQ(moved.status, 0) << moved.err;
    // Moving the company to the server leaves the list byte for byte as it was, and the entry
    // still names the folder path.
    EXPECT_EQ(ReadWholeFile(installation.CompanyListFile()).value(), listed);
    EXPECT_TRUE(Says(listed, "Lone Ltd\t31.0.378.0\t" + company + "\r\n")) << listed;
}

// --version, --help and the words of a mistake, alike from the three programs.
TEST(CommandLineTest, EveryProgramAnswersAndMisunderstandsTheSameWay) {
    testing::TempHome home;
    struct Program {
        std::string path, name;
    };
    // The window program is checked only when TORVADIN_WINDOW is defined; otherwise just the two
    // command-line programs are.
    std::vector<Program> programs = {{TORVADIN_COMPANY, "torvadin-company"},
                                     {TORVADIN_BATCH, "torvadin-batch"}};
#ifdef TORVADIN_WINDOW
    programs.push_back({TORVADIN_WINDOW, "torvadin"});
#endif
    // Each program must print the same version line, a usage text starting with its own name, and,
    // for the misspelt --verison, status 2 with a first error line suggesting --version.
    for (const Program& program : programs) {
        Ran version = RunProgram(home.path(), program.path, {"--version"});
        EXPECT_EQ(version.status, 0) << program.name;
        EXPECT_EQ(version.out,
                  program.name + " (Ovrin Torvadin Adjustments In) " + kVersionText + "\n");
        Ran help = RunProgram(home.path(), program.path, {"--help"});
        EXPECT_EQ(help.status, 0) << program.name;
        EXPECT_EQ(help.out.rfind("usage: " + program.name + " ", 0), 0u) << help.out;
        EXPECT_TRUE(Says(help.out, "--version")) << help.out;
        Ran typo = RunProgram(home.path(), program.path, {"--verison"});
        EXPECT_EQ(typo.status, 2) << program.name;
        // Only the first line of standard error is compared, since the hint to try --help follows
        // it.
        EXPECT_EQ(typo.err.substr(0, typo.err.find('\n')),
                  program.name + ": unknown option --verison; did you mean --version?");
    }

    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string says;
    };
    const std::string nowhere = (home / "nowhere").string();
    // Each mistake must exit with status 2, begin standard error with its message and end it with
    // the hint. Near misses such as psot get a suggestion; frobnicate gets none, and its line ends
    // right after the command.
    const Case mistakes[] = {
        {TORVADIN_BATCH,
         {"psot", "a.csv"},
         "torvadin-batch: unknown command psot; did you mean post?"},
        {TORVADIN_COMPANY,
         {"lst-users"},
         "torvadin-company: unknown command lst-users; did you mean list-users?"},
        {TORVADIN_COMPANY, {"frobnicate"}, "torvadin-company: unknown command frobnicate\n"},
        {TORVADIN_BATCH,
         {"post", "a.csv", "--dryrun"},
         "torvadin-batch: unknown option --dryrun; did you mean --dry-run?"},
        {TORVADIN_COMPANY,
         {"create", "x", "--nmae", "X"},
         "torvadin-company: unknown option --nmae; did you mean --name?"},
        {TORVADIN_COMPANY,
         {"generate-products", "x", "3", "--sed"},
         "torvadin-company: unknown option --sed; did you mean --seed?"},
        {TORVADIN_BATCH, {"post", "a.csv", "--company"}, "torvadin-batch: --company needs a value"},
        {TORVADIN_COMPANY,
         {"migrate-to-server", "x", "--server"},
         "torvadin-company: --server needs a value"},
    };
    for (const Case& c : mistakes) {
        Ran ran = RunProgram(home.path(), c.program, c.args);
        EXPECT_EQ(ran.status, 2) << c.args[0];
        EXPECT_EQ(ran.err.rfind(c.says, 0), 0u) << ran.err;
        // The name in the hint is the file name of the program's path, such as torvadin-batch.
        const std::string name = fs::path(c.program).filename().string();
        const std::string hint = "Try '" + name + " --help'.\n";
        // The size check comes first, so a standard error shorter than the hint fails the
        // expectation instead of making compare throw.
        EXPECT_TRUE(ran.err.size() >= hint.size() &&
                    ran.err.compare(ran.err.size() - hint.size(), hint.size(), hint) == 0)
            << ran.err;
    }
    // A folder that holds no company, in the batch's words and the tool's alike.
    ASSERT_EQ(RunProgram(home.path(), TORVADIN_BATCH, {"licence", "--agree"}).status, 0);
    ASSERT_TRUE(WriteWholeFile(home / "a.csv", "STOCK_CODE,QUANTITY,TOTAL_COST\nW,1,1\n").ok());
    Ran batch = RunProgram(home.path(), TORVADIN_BATCH,
                           {"post", (home / "a.csv").string(), "--company", nowhere, "--dry-run"});
    Ran tool = RunProgram(home.path(), TORVADIN_COMPANY, {"list-products", nowhere});
    EXPECT_TRUE(Says(batch.err, "Invalid Data Path " + nowhere)) << batch.err;
    EXPECT_EQ(tool.err, "torvadin-company: Invalid Data Path " + nowhere + "\n");
    // Help for one command comes two ways, "command --help" and "help command", and both must give
    // identical output; post and licence belong to the batch, the other commands to the company
    // tool.
    for (const char* command : {"add-user", "register", "list-users", "post", "licence"}) {
        std::string program = std::string(command) == "post" || std::string(command) == "licence"
                                  ? TORVADIN_BATCH
                                  : TORVADIN_COMPANY;
        Ran help = RunProgram(home.path(), program, {command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_TRUE(Says(help.out, std::string(" ") + command)) << help.out;
        Ran asked = RunProgram(home.path(), program, {"help", command});  // GNU's other way
        EXPECT_EQ(asked.status, 0) << command;
        EXPECT_EQ(asked.out, help.out);
    }
    // The post help text must mention LOT and EXPIRY, with a line break between them.
    EXPECT_TRUE(Says(RunProgram(home.path(), TORVADIN_BATCH, {"post", "--help"}).out,
                     "LOT and\nEXPIRY (YYYY-MM-DD)"));

    // GNU's ways with options: a value after "=", a flag that takes none, "--" before a file.
    ASSERT_EQ(RunProgram(home.path(), TORVADIN_COMPANY,
                         {"create", (home / "Co").string(), "--name=Equals Ltd"})
                  .status,
              0);
    // Co gets product W, so the dry runs below can match the line W,1,1 in a.csv.
    sdo::ProductRow widget;
    widget.stock_code = "W";
    ASSERT_TRUE(sdo::AddProducts(home / "Co", {widget}).ok());
    const std::string file = (home / "a.csv").string();
    struct Way {
        std::vector<std::string> args;
        int status;
        std::string out = {};
        std::string err = {};
    };
    // --company=VALUE works like a separate value. --quiet drops the per-line report and leaves
    // the summary. "--" ends the options, so the file can follow it. --dry-run=yes is refused
    // because the flag takes no value. Both streams are compared in full, so an empty expected
    // text means nothing may appear there.
    const Way ways[] = {
        {.args = {"post", file, "--company=" + (home / "Co").string(), "--dry-run"},
         .status = 0,
         .out = "line 2: would post W 1.00 @ 1.00\n"
                "dry run: 1 line, 1 would be posted, 0 refused; nothing was posted\n"},
        {.args = {"post", "--company", (home / "Co").string(), "--dry-run", "--quiet", "--", file},
         .status = 0,
         .out = "dry run: 1 line, 1 would be posted, 0 refused; nothing was posted\n"},
        {.args = {"post", file, "--dry-run=yes"},
         .status = 2,
         .err = "torvadin-batch: --dry-run takes no value\nTry 'torvadin-batch --help'.\n"},
    };
    for (const Way& way : ways) {
        Ran ran = RunProgram(home.path(), TORVADIN_BATCH, way.args);
        EXPECT_EQ(ran.status, way.status) << ran.err;
        EXPECT_EQ(ran.out, way.out);
        EXPECT_EQ(ran.err, way.err);
    }
}

}  // namespace
}  // namespace ovrin
