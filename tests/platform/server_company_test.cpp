// Companies on a PostgreSQL server: the file that names the server, the sign-in rules for it,
// the schema's upgrade, the move of an SQLite company to a server, and the company tool on one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "company_fixture.h"
#include "demo/product_generator.h"
#include "platform/base/whole_file.h"
#include "platform/pg/pg_database.h"
#include "platform/pg/server_settings.h"
#include "platform/sdo/migrate_to_server.h"
#include "platform/sdo/product_barcodes.h"
#include "platform/sdo/server_company.h"
#include "platform/sdo/setup_data.h"
#include "platform/sdo/stock_post.h"
#include "platform/sdo/stock_record.h"
#include "test_support/answer.h"
#include "test_support/engine_results.h"
#include "throwaway_server.h"

namespace ovrin::sdo {
namespace {
using ovrin::testing::CodeOf;
using ovrin::testing::Done;
using ovrin::testing::Made;

using demo::MakeProducts;

namespace fs = std::filesystem;

// ParseServerSettings reads keyword=value text. It refuses any password or sslpassword, URIs
// carrying credentials, unknown keywords, unclosed quotes, a missing dbname, line breaks, and a
// dbname shaped like a connection string, whether in URI or keyword form. Every refusal is checked
// for both its reason and the absence of the password in the message.
TEST(ServerSettingsTest, PasswordsNeverLiveInTheSettings) {
    struct Case {
        const char* text;
        const char* says;  // nullptr: accepted
    };
    const Case cases[] = {
        {"host=/run/postgresql dbname=acme", nullptr},
        {"host=db.example port=5433 dbname='two words' user=clerk passfile=/home/c/.pw", nullptr},
        {"host=db dbname=acme password=hunter2", "may not hold a password"},
        {"host=db dbname=acme sslmode=verify-full sslpassword=hunter2", "may not hold a password"},
        {"host=db dbname=acme colour=blue", "could not be read"},
        {"host=db dbname='unclosed", "could not be read"},
        {"host=db", "name no dbname"},
        {"host=db dbname='two\nlines'", "holds a line break"},
        {"postgresql://clerk:hunter2@db/acme", "may not hold a password"},
        {"dbname=postgresql://clerk:hunter2@db/acme", "dbname holds a connection string"},
        {"dbname=postgres://clerk:hunter2@db/acme", "dbname holds a connection string"},
        {"dbname='host=db password=hunter2'", "dbname holds a connection string"},
    };
    for (const Case& c : cases) {
        Result<pg::ServerSettings> settings = pg::ParseServerSettings(c.text);
        if (!c.says) {
            ASSERT_TRUE(settings.ok()) << c.text << ": " << settings.error();
            continue;
        }
        ASSERT_FALSE(settings.ok()) << c.text;
        EXPECT_NE(settings.error().find(c.says), std::string::npos) << settings.error();
        // The error text must never echo the password it refused.
        EXPECT_EQ(settings.error().find("hunter2"), std::string::npos) << settings.error();
    }
    // Quotes are removed when a value is stored. Describe lists the keywords in its own order
    // (port, dbname, user), not in the order they were given.
    auto spaced = pg::ParseServerSettings("dbname='two words' user=clerk port=5433");
    ASSERT_TRUE(spaced.ok());
    EXPECT_EQ(spaced->Get("dbname"), "two words");
    EXPECT_EQ(spaced->Describe(), "port=5433 dbname=two words user=clerk");
}

// CheckPasswordFile accepts modes 0600 and 0400 and refuses any mode that lets the group or others
// read the file. The file is checked both when named by passfile and when named through
// PGPASSFILE. A refusal names the chmod 600 command for that file and never shows its contents.
TEST(ServerSettingsTest, PasswordFileReadableByOthersIsRefused) {
    ovrin::testing::TempHome home;
    const fs::path file = home / "pgpass";
    ASSERT_TRUE(WriteWholeFile(file, "*:*:*:clerk:secret\n").ok());
    struct Case {
        mode_t mode;
        bool accepted;
    };
    for (const Case& c : {Case{0600, true}, Case{0400, true}, Case{0640, false}, Case{0604, false},
                          Case{0644, false}}) {
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        // Named in the settings, and through PGPASSFILE.
        auto named = pg::ParseServerSettings("dbname=acme passfile=" + file.string());
        Status direct = pg::CheckPasswordFile(named.value());
        ::setenv("PGPASSFILE", file.c_str(), 1);
        Status through_environment =
            pg::CheckPasswordFile(pg::ParseServerSettings("dbname=acme").value());
        ::unsetenv("PGPASSFILE");
        for (const Status& checked : {direct, through_environment}) {
            EXPECT_EQ(checked.ok(), c.accepted) << std::oct << c.mode;
            if (c.accepted) continue;
            EXPECT_NE(checked.error().find("chmod 600 " + file.string()), std::string::npos)
                << checked.error();
            EXPECT_EQ(checked.error().find("secret"), std::string::npos);
        }
    }
    // No password file at all: peer or trust sign-in.
    EXPECT_TRUE(
        pg::CheckPasswordFile(
            pg::ParseServerSettings("dbname=acme passfile=" + (home / "none").string()).value())
            .ok());
}

// ServerCompanyFileText writes kServerFileFirstLine followed by one keyword per line.
// IsServerCompanyFile tells such a file apart from an SQLite company's setup file and from a
// missing file. Reading the file back gives the same keywords.
TEST(ServerCompanyFileTest, FileNamesTheServerAndIsToldApartFromAnSqliteFile) {
    ovrin::testing::TempHome home;
    pg::ServerSettings settings =
        pg::ParseServerSettings("host=/run/pg port=5433 dbname=acme").value();
    ASSERT_TRUE(WriteWholeFile(home / "server.dta", ServerCompanyFileText(settings)).ok());
    EXPECT_TRUE(IsServerCompanyFile(home / "server.dta"));
    auto back = ReadServerCompanyFile(home / "server.dta");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->keywords, settings.keywords);

    CompanyDefinition definition;
    definition.name = "File Ltd";
    ASSERT_TRUE(CreateCompany(home / "Accdata", definition).ok());
    EXPECT_FALSE(IsServerCompanyFile(SetupFileOf(home / "Accdata")));
    EXPECT_FALSE(IsServerCompanyFile(home / "missing.dta"));

    const std::string first_line(kServerFileFirstLine);
    struct Case {
        std::string text;
        const char* says;
    };
    // The same rules as for settings text apply to the file, and a line without "=" is reported by
    // its line number: the third line here.
    for (const Case& c : {Case{first_line + "\nhost=x\n", "names no dbname"},
                          Case{first_line + "\ndbname=a\npassword=hunter2\n", "holds a password"},
                          Case{first_line + "\ndbname=a\njust words\n", "line 3"},
                          Case{first_line + "\ndbname=postgresql://u:hunter2@h/d\n",
                               "dbname holds a connection string"},
                          Case{first_line + "\ndbname=user=u password=hunter2\n",
                               "dbname holds a connection string"}}) {
        ASSERT_TRUE(WriteWholeFile(home / "bad.dta", c.text).ok());
        auto read = ReadServerCompanyFile(home / "bad.dta");
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_NE(read.error().find(c.says), std::string::npos) << read.error();
        EXPECT_EQ(read.error().find("hunter2"), std::string::npos);
    }
}

// A company made on a fresh database of the test server (the fixture's server case only).
class ServerCompanyTest : public ovrin::testing::CompanyTest {
  protected:
    // Instantiated only for the server backend. SetUp makes a company with the users MANAGER
    // (empty password) and clerk, and one product, WIDGET, with 5 in stock.
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped()) return;
        CompanyDefinition definition;
        definition.name = "Server Ltd";
        definition.users = {{"MANAGER", ""}, {"clerk", "S3cret-Pa55!"}};
        ProductRow widget;
        widget.stock_code = "WIDGET";
        widget.qty_in_stock = 5;
        MakeCompany(definition, {widget});
    }
    // Straight to the server, whatever the company's tables say.
    Status Exec(const std::string& sql) {
        // Opens a fresh connection from server_ for each call, bypassing the company layer. Tests
        // use it to change tables or schema under the company.
        auto db = pg::PgDatabase::Open(pg::ParseServerSettings(server_).value());
        return db ? db.value()->Exec(sql) : Status(Error{db.error()});
    }
};

// What the server says besides its answers (a notice, a warning) never reaches the terminal of
// the program that asked.
TEST_P(ServerCompanyTest, TheServersNoticesAndWarningsAreNotPrinted) {
    // Buffered stderr is flushed before fd 2 is redirected, so earlier output is not caught. It is
    // flushed again before fd 2 is restored, so anything the library printed lands in the file.
    // The file must end up empty.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const fs::path caught = home_ / "stderr";
    const int file = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDERR_FILENO);
    Status said = Exec("DO $$ BEGIN RAISE NOTICE 'a notice'; RAISE WARNING 'a warning'; END $$");
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    EXPECT_TRUE(said.ok()) << said.error();
    EXPECT_EQ(ReadWholeFile(caught).value(), "");
}

TEST_P(ServerCompanyTest, FolderHoldsOnlyTheFileThatNamesTheServer) {
    // Every table lives on the server, so the folder holds setup.dta alone. Its dbname is the
    // fixture's fresh database, which starts with ovrin_test_.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"setup.dta"});
    std::string text = ReadWholeFile(SetupFileOf(folder_)).value();
    EXPECT_EQ(text.substr(0, kServerFileFirstLine.size()), kServerFileFirstLine);
    EXPECT_NE(text.find("dbname=ovrin_test_"), std::string::npos) << text;
    EXPECT_EQ(ReadCompanySummary(folder_)->name, "Server Ltd");
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT version FROM company_schema"), kServerSchemaVersion);

    // A company cannot be made over one, on the server or in a second folder.
    CompanyDefinition again;
    again.name = "Again Ltd";
    again.server = server_;
    // The server already holds this company, so creation is refused. The refused folder is not
    // left behind.
    Status created = CreateCompany(home_ / "Second/Accdata", again);
    ASSERT_FALSE(created.ok());
    EXPECT_NE(created.error().find("already holds data"), std::string::npos) << created.error();
    EXPECT_FALSE(fs::exists(home_ / "Second"));
}

TEST_P(ServerCompanyTest, OlderLayoutIsUpgradedWhenOpenedForWritingOnly) {
    // The first layout: no reference or date index, no prices kept with the items.
    ASSERT_TRUE(Exec("DROP INDEX stock_tran_reference; DROP INDEX stock_tran_date;"
                     " DROP TABLE barcode; ALTER TABLE stock_tran DROP COLUMN lot,"
                     " DROP COLUMN expiry;"
                     " ALTER TABLE setup DROP COLUMN last_adjustment_in, DROP COLUMN price_rule;"
                     " ALTER TABLE stock_tran DROP COLUMN total_cost, DROP COLUMN posting_key,"
                     " DROP COLUMN reversed_by, DROP COLUMN sales_price,"
                     " DROP COLUMN prior_sales_price, DROP COLUMN prior_last_purchase_price;"
                     " UPDATE company_schema SET version = 1")
                    .ok());
    auto indexes = [&] {
        return QueryNumber(
            "SELECT count(*) FROM pg_indexes WHERE indexname IN"
            " ('stock_tran_reference', 'stock_tran_date')");
    };
    auto price_columns = [&] {
        // The LIKE matches both sales_price and prior_sales_price. Both were dropped above, so the
        // count goes from 0 to 2 once the layout is upgraded.
        return QueryNumber(
            "SELECT count(*) FROM information_schema.columns WHERE"
            " table_name = 'stock_tran' AND column_name LIKE '%sales_price'");
    };
    // Opening for reading leaves the old layout as it is. Only the write connection through
    // Connect below upgrades it.
    ASSERT_TRUE(OpenCompany(folder_, Access::Read).ok());
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT version FROM company_schema"), 1);
    EXPECT_DOUBLE_EQ(indexes(), 0);
    EXPECT_DOUBLE_EQ(price_columns(), 0);
    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    ASSERT_TRUE(Done(workspace.Connect(folder_.string(), "MANAGER", "")));
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT version FROM company_schema"), kServerSchemaVersion);
    EXPECT_DOUBLE_EQ(indexes(), 2);
    EXPECT_DOUBLE_EQ(price_columns(), 2);
    workspace.Disconnect();

    // A version above the build's own is refused rather than downgraded or ignored.
    ASSERT_TRUE(Exec("UPDATE company_schema SET version = 99").ok());
    Status newer = workspace.Connect(folder_.string(), "MANAGER", "");
    EXPECT_EQ(CodeOf(newer), kBadCompany);
    EXPECT_NE(newer.error().find("newer version"), std::string::npos);
    // Without company_schema the database is not taken for a company at all.
    ASSERT_TRUE(Exec("DROP TABLE company_schema").ok());
    Status gone = workspace.Connect(folder_.string(), "MANAGER", "");
    ASSERT_FALSE(gone);
    EXPECT_NE(gone.error().find("is not on its server"), std::string::npos) << gone.error();
}

// Two companies on one server database, as two computers' folders naming it: a user name is
// held across both, and a numbered posting on one sees the other's references.
TEST_P(ServerCompanyTest, TwoFoldersNamingOneServerShareUsersAndReferences) {
    // A copy of setup.dta in a second folder names the same database, and a second engine plays
    // the second computer. Signing in as CLERK here shows user names match without regard to case.
    // The clerk's sign-in there is refused with kUserInUse, because the server holds who is signed
    // in across both folders.
    const fs::path other = home_ / "Other/Accdata";
    fs::create_directories(other);
    fs::copy_file(SetupFileOf(folder_), SetupFileOf(other));
    SdoEngine other_engine;
    Workspace& here = engine_.Workspaces().Add("MainSpace");
    Workspace& there = other_engine.Workspaces().Add("MainSpace");
    ASSERT_TRUE(here.Connect(folder_.string(), "CLERK", "S3cret-Pa55!"));
    EXPECT_EQ(CodeOf(there.Connect(other.string(), "clerk", "S3cret-Pa55!")), kUserInUse);
    ASSERT_TRUE(there.Connect(other.string(), "MANAGER", ""));

    auto post = [](Workspace& workspace) {
        auto posting = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
        // References are numbered with six digits and formatted as "AI" plus the zero-padded
        // number, so 1 becomes "AI000001".
        posting->NumberReferences({6, [](std::int64_t number) -> Result<std::string> {
                                       char text[16];
                                       std::snprintf(text, sizeof text, "AI%06lld",
                                                     static_cast<long long>(number));
                                       return std::string(text);
                                   }});
        FieldSet& item = posting->Items().Add();
        bool written = posting->Header().Set(sdo::field::kStockCode, "widget").ok() &&
                       item.Set(sdo::field::kDate, Date{2026, 12, 13}).ok() &&
                       item.Set(sdo::field::kType, 1).ok() &&
                       item.Set(sdo::field::kQuantity, 2).ok();
        // Gives empty text when any Set or Update fails, so the failure shows up as a mismatched
        // reference.
        return written && posting->Update() ? posting->TakenReference() : std::string();
    };
    // References continue across the two folders: 1, 2, then 3. Each type 1 posting of 2 adds to
    // the stock, so 5 + 3 × 2 = 11.
    EXPECT_EQ(post(here), "AI000001");
    EXPECT_EQ(post(there), "AI000002");
    EXPECT_EQ(post(here), "AI000003");
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT qty_in_stock FROM stock WHERE stock_code = 'WIDGET'"), 11);
}

// A server that asks for a password: it comes from a password file only its owner may read.
TEST_P(ServerCompanyTest, PasswordComesFromAFileOnlyItsOwnerMayRead) {
    // A password-file line of the form host:port:database:user:password, with * matching any host,
    // port and database. The Clerk folder's setup file is the server company's file plus user= and
    // passfile= lines.
    const fs::path passfile = home_ / "pgpass";
    ASSERT_TRUE(WriteWholeFile(passfile, std::string("*:*:*:") + ovrin::testing::kPasswordUser +
                                             ":" + ovrin::testing::kPassword + "\n")
                    .ok());
    ASSERT_EQ(::chmod(passfile.c_str(), 0600), 0);
    const fs::path other = home_ / "Clerk/Accdata";
    fs::create_directories(other);
    std::string text = ReadWholeFile(SetupFileOf(folder_)).value() +
                       "user=" + ovrin::testing::kPasswordUser + "\npassfile=" + passfile.string() +
                       "\n";
    ASSERT_TRUE(WriteWholeFile(SetupFileOf(other), text).ok());

    Workspace& first = engine_.Workspaces().Add("MainSpace");
    EXPECT_TRUE(Done(first.Connect(other.string(), "MANAGER", "")));
    // The file is read when a connection is made: not for a session kept since.
    engine_.Workspaces().Remove("MainSpace");

    ASSERT_EQ(::chmod(passfile.c_str(), 0644), 0);
    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    Status open_file = workspace.Connect(other.string(), "MANAGER", "");
    EXPECT_EQ(CodeOf(open_file), kBadCompany);
    EXPECT_NE(open_file.error().find("chmod 600 " + passfile.string()), std::string::npos)
        << open_file.error();

    // A file without this user's password, or with a wrong one: the message names the file.
    struct Case {
        std::string lines;
        const char* says;
    };
    const Case cases[] = {
        {"*:*:*:someone:else\n", "asks for a password for the user ovrin_password"},
        {std::string("*:*:*:") + ovrin::testing::kPasswordUser + ":not-the-one\n",
         "refused the password"},
    };
    std::string last_said;
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(passfile, c.lines).ok());
        ASSERT_EQ(::chmod(passfile.c_str(), 0600), 0);
        Status refused = workspace.Connect(other.string(), "MANAGER", "");
        EXPECT_EQ(CodeOf(refused), kBadCompany);
        // A successful Connect leaves said empty, which makes the finds below fail instead of
        // calling error() on a good Result.
        const std::string said = refused ? "" : refused.error();
        last_said = said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("password file " + passfile.string()), std::string::npos) << said;
        // libpq's raw fe_sendauth wording and the wrong password must not appear. The message has
        // to name the password file instead.
        EXPECT_EQ(said.find("fe_sendauth"), std::string::npos) << said;
        EXPECT_EQ(said.find("not-the-one"), std::string::npos) << said;
    }
    // The last refusal and the company file's own text must both be free of the real password.
    for (const std::string& said : {last_said, text}) {
        EXPECT_EQ(said.find(ovrin::testing::kPassword), std::string::npos) << said;
    }
}

// A self-signed certificate and its key for localhost and 127.0.0.1, made by openssl.
bool MakeCertificate(const fs::path& folder, const std::string& name) {
    // Asks openssl for a two-day certificate with an unencrypted key (-nodes), valid for both
    // localhost and 127.0.0.1. The paths are single-quoted for the shell and openssl's output is
    // discarded. Success is judged only by the exit status.
    std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
        " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
        (folder / (name + ".key")).string() + "' -out '" + (folder / (name + ".crt")).string() +
        "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A server on loopback that speaks TLS only: the company file carries sslmode and the root
// certificate, and the certificate is checked against the host name.
TEST(ServerTlsTest, VerifiedCertificateOnLoopback) {
    // The throwaway server is started with the "server" certificate. Where no server is installed,
    // the test is skipped rather than failed.
    ovrin::testing::TempHome home;
    ASSERT_TRUE(MakeCertificate(home.path(), "server"));
    ASSERT_TRUE(MakeCertificate(home.path(), "stranger"));
    ovrin::testing::ServerOptions options;
    options.tls_certificate = home / "server.crt";
    options.tls_key = home / "server.key";
    auto server = ovrin::testing::ThrowawayServer::Start(options);
    if (!server && server.error().find("not installed") != std::string::npos) {
        GTEST_SKIP() << server.error();
    }
    ASSERT_TRUE(server.ok()) << server.error();
    auto database = ovrin::testing::CreateDatabase(server.value()->address(), "ovrin_tls");
    ASSERT_TRUE(database.ok()) << database.error();
    // "dbname=" is seven characters, so everything after it, to the end of the text, is taken as
    // the database name.
    std::string dbname = database->substr(database->find("dbname=") + 7);
    auto over_tcp = [&](const std::string& host, const std::string& rest) {
        return "host=" + host + " port=" + std::to_string(server.value()->port()) +
               " user=ovrin dbname=" + dbname + " " + rest;
    };
    const std::string verified =
        "sslmode=verify-full sslrootcert=" + (home / "server.crt").string();

    CompanyDefinition definition;
    definition.name = "Secure Ltd";
    // The company file must keep sslmode and sslrootcert on lines of their own.
    definition.server = over_tcp("localhost", verified);
    const fs::path folder = home / "Secure/Accdata";
    fs::create_directories(folder);
    Status created = CreateCompany(folder, definition);
    ASSERT_TRUE(created.ok()) << created.error();
    std::string file = ReadWholeFile(SetupFileOf(folder)).value();
    EXPECT_NE(file.find("\nsslmode=verify-full\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\nsslrootcert=" + (home / "server.crt").string() + "\n"),
              std::string::npos)
        << file;
    SdoEngine engine;
    Workspace& workspace = engine.Workspaces().Add("MainSpace");
    EXPECT_TRUE(Done(workspace.Connect(folder.string(), "MANAGER", "")));
    workspace.Disconnect();

    struct Case {
        std::string settings;
        const char* says;  // nullptr: connects, over TLS
    };
    // Both host names verify, because the certificate's subjectAltName lists both. The stranger's
    // certificate fails verification. sslmode=disable is refused by the server itself, which has
    // no non-TLS entry. Every error must fit on one line.
    const Case cases[] = {
        {over_tcp("localhost", verified), nullptr},
        {over_tcp("127.0.0.1", verified), nullptr},
        {over_tcp("localhost",
                  "sslmode=verify-full sslrootcert=" + (home / "stranger.crt").string()),
         "certificate verify failed"},
        {over_tcp("localhost", "sslmode=disable"), "no pg_hba.conf entry"},
    };
    for (const Case& c : cases) {
        auto db = pg::PgDatabase::Open(pg::ParseServerSettings(c.settings).value());
        if (c.says) {
            ASSERT_FALSE(db.ok()) << c.settings;
            EXPECT_NE(db.error().find(c.says), std::string::npos) << db.error();
            EXPECT_EQ(db.error().find('\n'), std::string::npos) << db.error();
            continue;
        }
        ASSERT_TRUE(db.ok()) << c.settings << ": " << db.error();
        // pg_stat_ssl confirms that this backend's own connection really uses TLS.
        auto ssl = db::QueryInt(**db,
                                "SELECT count(*) FROM pg_stat_ssl WHERE ssl AND"
                                " pid = pg_backend_pid()");
        ASSERT_TRUE(ssl.ok()) << ssl.error();
        EXPECT_EQ(ssl.value(), 1) << c.settings;
    }
}

// Only the server backend is instantiated, since each test needs a server.
INSTANTIATE_TEST_SUITE_P(Server, ServerCompanyTest,
                         ::testing::Values(ovrin::testing::Backend::Postgres),
                         ovrin::testing::BackendName);

// A company moved from its SQLite file to a server keeps every row and id. It starts as a file;
// the fixture's fresh server database is the target.
class MigrateTest : public ovrin::testing::CompanyTest {
  protected:
    // server_ is cleared while the company is made, so it starts as an SQLite file, then restored
    // as the target of the move. Two postings to the first product, with references AI000007 and
    // AI000009 and a quantity of 1.25, give the move rows to carry. A barcode and a price rule are
    // added after the workspace is gone.
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped()) return;
        CompanyDefinition definition;
        definition.name = "Moving Ltd";
        definition.qty_decimals = 3;
        definition.users = {{"MANAGER", ""}, {"clerk", "S3cret-Pa55!"}};
        std::string server = server_;
        server_.clear();  // the company starts as an SQLite file
        MakeCompany(definition, MakeProducts(40, 5));
        server_ = server;
        Workspace& workspace = engine_.Workspaces().Add("MainSpace");
        ASSERT_TRUE(workspace.Connect(folder_.string(), "MANAGER", ""));
        for (const char* reference : {"AI000007", "AI000009"}) {
            auto posting = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
            FieldSet& item = posting->Items().Add();
            std::string code = FirstCode();
            ASSERT_TRUE(posting->Header().Set(sdo::field::kStockCode, code).ok());
            ASSERT_TRUE(item.Set(sdo::field::kDate, Date{2026, 12, 13}).ok() &&
                        item.Set(sdo::field::kType, 1).ok() &&
                        item.Set(sdo::field::kQuantity, 1.25).ok() &&
                        item.Set(sdo::field::kReference, reference).ok() &&
                        item.Set(sdo::field::kCostPrice, 0.1).ok());
            ASSERT_TRUE(Done(posting->Update()));
        }
        // Let go of the file altogether, so its log is written back and its bytes are final.
        engine_.Workspaces().Remove("MainSpace");
        ASSERT_TRUE(AddBarcode(folder_, FirstCode(), "15012345678907", 12).ok());
        ASSERT_TRUE(SetPriceRule(folder_, "markup=40 step=0.05").ok());
    }
    // The first field of the products CSV's second line, which is the first product's code when
    // the first line holds the headings.
    std::string FirstCode() {
        std::ostringstream out;
        EXPECT_TRUE(WriteProductsCsv(folder_, out).ok());
        std::string text = out.str();
        std::size_t start = text.find('\n') + 1;
        return text.substr(start, text.find(',', start) - start);
    }
    // A snapshot of products, transactions, barcodes (41 expected) and the price rule, taken the
    // same way before and after a move so the two texts can be compared whole.
    std::string Listings() {
        std::ostringstream out;
        EXPECT_TRUE(WriteProductsCsv(folder_, out).ok());
        EXPECT_TRUE(WriteTransactionsCsv(folder_, out).ok());
        Result<std::vector<ProductBarcode>> barcodes = ListBarcodes(folder_);
        EXPECT_TRUE(barcodes.ok() && barcodes->size() == 41);
        if (barcodes) {
            for (const ProductBarcode& one : barcodes.value())
                out << one.stock_code << " " << one.barcode << " " << one.pack << "\n";
        }
        out << ReadPriceRule(folder_).value_or("(no rule)") << "\n";
        return out.str();
    }
};

TEST_P(MigrateTest, EveryRowMovesAndTheFileIsKeptBeside) {
    std::string before = Listings();
    std::string bytes = ReadWholeFile(SetupFileOf(folder_)).value();
    // The original setup file is kept byte for byte under kMovedSetupFileName, while the folder's
    // setup file now names the server.
    Status moved = MigrateToServer(folder_, server_);
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_TRUE(IsServerCompany(folder_));
    EXPECT_EQ(ReadWholeFile(folder_ / kMovedSetupFileName).value(), bytes);
    EXPECT_EQ(Listings(), before);
    EXPECT_NE(before.find(" 15012345678907 12\n"), std::string::npos);
    EXPECT_TRUE(before.ends_with("\nmarkup=40 step=0.05\n")) << before;
    EXPECT_EQ(ReadCompanySummary(folder_)->name, "Moving Ltd");

    // The same users and hashes; ids continue after the copied ones.
    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    // The clerk signs in with the same password, so the user rows and their hashes were carried
    // unchanged. The new product takes id 41, after the 40 copied products.
    ASSERT_TRUE(Done(workspace.Connect(folder_.string(), "CLERK", "S3cret-Pa55!")));
    auto record = Made(workspace.CreateObjectAs<StockRecord>("StockRecord"));
    ASSERT_TRUE(record->AddNew() && record->Set(sdo::field::kStockCode, "NEW1").ok());
    ASSERT_TRUE(Done(record->Update()));
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT id FROM stock WHERE stock_code = 'NEW1'"), 41);
    workspace.Disconnect();

    // Once there, it cannot move again; nor can another company move onto data.
    EXPECT_NE(MigrateToServer(folder_, server_).error().find("on a server already"),
              std::string::npos);
}

// The rows travel in bulk: texts holding the bulk format's own characters arrive unchanged.
TEST_P(MigrateTest, TextsWithTabsLinesBackslashesAndQuotesMoveUnchanged) {
    // The description holds a tab, a newline, a literal \N, backslashes, both kinds of quote and a
    // carriage return. custom_1 is a lone backslash.
    ProductRow odd;
    odd.stock_code = "ODD\\1";
    odd.description = "tab\there\nnew line \\N \\\\ \"quoted\" 'too'\r";
    odd.custom_1 = "\\";
    ASSERT_TRUE(AddProducts(folder_, {odd}).ok());
    std::string before = Listings();
    Status moved = MigrateToServer(folder_, server_);
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(Listings(), before);
    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    ASSERT_TRUE(workspace.Connect(folder_.string(), "MANAGER", ""));
    auto record = Made(workspace.CreateObjectAs<StockRecord>("StockRecord"));
    // Reading through StockRecord, not only the CSV listing, must give the odd texts back exactly.
    ASSERT_TRUE(record->Set(sdo::field::kStockCode, odd.stock_code).ok() &&
                ovrin::testing::Answer(record->Find(false)));
    EXPECT_EQ(record->Get(sdo::field::kDescription)->ToText(), odd.description);
    EXPECT_EQ(record->Get(sdo::field::kCustom1)->ToText(), odd.custom_1);
}

TEST_P(MigrateTest, TargetHoldingDataIsRefusedAndNothingChanges) {
    // A second company is made first on the very database that is the target of the move.
    ovrin::testing::TempHome other_home;
    CompanyDefinition definition;
    definition.name = "Already There Ltd";
    definition.server = server_;
    ASSERT_TRUE(CreateCompany(other_home / "Accdata", definition).ok());
    std::string bytes = ReadWholeFile(SetupFileOf(folder_)).value();
    Status moved = MigrateToServer(folder_, server_);
    ASSERT_FALSE(moved.ok());
    EXPECT_NE(moved.error().find("already holds data"), std::string::npos) << moved.error();
    // After the refusal the SQLite company is as it was: same setup file and no moved file. The
    // other company also still stands.
    EXPECT_EQ(ReadWholeFile(SetupFileOf(folder_)).value(), bytes);
    EXPECT_FALSE(fs::exists(folder_ / kMovedSetupFileName));
    EXPECT_EQ(ReadCompanySummary(other_home / "Accdata")->name, "Already There Ltd");
}

INSTANTIATE_TEST_SUITE_P(Server, MigrateTest, ::testing::Values(ovrin::testing::Backend::Postgres),
                         ovrin::testing::BackendName);

// The company tool, run as a user runs it, on a server company.
std::pair<int, std::string> RunTool(const std::string& arguments) {
    // TORVADIN_COMPANY is the tool's path. stderr is merged into the captured output, and stdin
    // comes from /dev/null, so the tool cannot wait for input. Gives the exit code, or -1 when
    // popen fails or the tool did not exit normally.
    std::string command = "'" TORVADIN_COMPANY "' " + arguments + " 2>&1 </dev/null";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(CompanyToolServerTest, CreateFillListAndMoveOnAServer) {
    // Skips the test when no server is available. Two fresh databases are needed: one for the
    // created company and one as the target of the move.
    Result<std::string> database = ovrin::testing::FreshTestDatabase();
    OVRIN_SKIP_WITHOUT_SERVER(database);
    Result<std::string> second = ovrin::testing::FreshTestDatabase();
    ASSERT_TRUE(second.ok()) << second.error();
    ovrin::testing::TempHome home;
    const std::string company = (home / "Accdata").string();
    auto [created, said] =
        RunTool("create '" + company + "' --name 'Tool Ltd' --server '" + database.value() + "'");
    ASSERT_EQ(created, 0) << said;
    EXPECT_TRUE(IsServerCompany(company));
    ASSERT_EQ(RunTool("generate-products '" + company + "' 25").first, 0);
    auto [listed, products] = RunTool("list-products '" + company + "'");
    ASSERT_EQ(listed, 0) << products;
    // Twenty-six lines for the 25 generated products.
    EXPECT_EQ(std::count(products.begin(), products.end(), '\n'), 26) << products;

    // The tool refuses a password in --server with exit code 1, and its output never repeats the
    // password.
    auto [refused, why] = RunTool("create '" + (home / "Other").string() +
                                  "' --name X --server 'dbname=x password=hunter2'");
    EXPECT_EQ(refused, 1);
    EXPECT_NE(why.find("may not hold a password"), std::string::npos) << why;
    EXPECT_EQ(why.find("hunter2"), std::string::npos) << why;

    const std::string file_company = (home / "File").string();
    ASSERT_EQ(RunTool("create '" + file_company + "' --name 'File Ltd'").first, 0);
    ASSERT_EQ(RunTool("generate-products '" + file_company + "' 5").first, 0);
    std::string before = RunTool("list-products '" + file_company + "'").second;
    // An SQLite company made by the tool is moved by the tool to the second database, and its
    // product listing stays the same.
    auto [moved, move_said] =
        RunTool("migrate-to-server '" + file_company + "' --server '" + second.value() + "'");
    ASSERT_EQ(moved, 0) << move_said;
    EXPECT_TRUE(IsServerCompany(file_company));
    EXPECT_EQ(RunTool("list-products '" + file_company + "'").second, before);
}

}  // namespace
}  // namespace ovrin::sdo
