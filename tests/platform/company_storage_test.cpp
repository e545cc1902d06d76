// The company file under trouble: damage, a file where the folder should be, read-only folders,
// a full disk and a create that fails half-way.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "company_fixture.h"
#include "demo/product_generator.h"
#include "platform/base/whole_file.h"
#include "platform/db/sqlite_connection.h"
#include "test_support/child_process.h"

namespace ovrin::sdo {
namespace {

using demo::GenerateProducts;
using demo::MakeProducts;

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
    // A failed read records a failure and gives an empty string, so the calling test carries on.
    Result<std::string> bytes = ReadWholeFile(file);
    EXPECT_TRUE(bytes.ok()) << file;
    return bytes.ok() ? bytes.value() : std::string();
}

std::vector<std::string> Listing(const fs::path& root) {
    // Every path under root, recursively, sorted so two listings compare regardless of iteration
    // order.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Says(const std::string& text, const std::string& part) {
    // An empty part always matches, since find of an empty string returns 0.
    return text.find(part) != std::string::npos;
}

ProductRow Product(const std::string& code) {
    ProductRow row;
    row.stock_code = code;
    row.description = "Product " + code;
    return row;
}

// A company with products and enough stock transactions to fill several pages.
void MakeBusyCompany(const fs::path& folder) {
    CompanyDefinition definition;
    definition.name = "Busy Ltd";
    // CLERK has a password, so the users table holds more than empty values.
    definition.users = {{"MANAGER", ""}, {"CLERK", "pw"}};
    ASSERT_TRUE(CreateCompany(folder, definition).ok());
    ASSERT_TRUE(AddProducts(folder, MakeProducts(300, 1)).ok());
    // Opened directly, not through the program, to add rows in bulk.
    auto db = db::sqlite::Connection::Open(SetupFileOf(folder).string(),
                                           db::sqlite::Connection::Mode::ReadWrite);
    ASSERT_TRUE(db.ok());
    // One transaction, so the 400 inserts commit together.
    ASSERT_TRUE(db->Exec("BEGIN").ok());
    auto insert = db->Prepare(
        "INSERT INTO stock_tran(stock_id, stock_code, type, date, reference, details, quantity,"
        " posted_by, posted_at) VALUES (1, 'PAP000001', 1, '2024-05-01', ?1, ?2, 1, 'MANAGER',"
        " '2024-05-01T10:00:00')");
    ASSERT_TRUE(insert.ok());
    // Enough rows to spread stock_tran over several pages, so a middle page differs from the root.
    for (int i = 1; i <= 400; ++i) {
        char reference[16];
        // Six padded digits give AI000001 to AI000400; with "AI" and the terminator that is 9
        // bytes, within the 16.
        std::snprintf(reference, sizeof reference, "AI%06d", i);
        insert->Bind(1, reference).Bind(2, "Delivery note " + std::to_string(i));
        ASSERT_TRUE(insert->Run().ok());
    }
    ASSERT_TRUE(db->Exec("COMMIT").ok());
}

// The pages that hold a table, in file order; its root page alone where dbstat is missing.
std::vector<std::int64_t> PagesOf(const fs::path& folder, const std::string& table) {
    std::vector<std::int64_t> pages;
    auto db = db::sqlite::Connection::Open(SetupFileOf(folder).string(),
                                           db::sqlite::Connection::Mode::ReadOnly);
    EXPECT_TRUE(db.ok());
    // dbstat lists every page of the named table or index; when it is not built in, Prepare fails
    // and only the root page is read.
    auto stat = db->Prepare("SELECT pageno FROM dbstat WHERE name = ?1 ORDER BY pageno");
    if (!stat) stat = db->Prepare("SELECT rootpage FROM sqlite_schema WHERE name = ?1");
    EXPECT_TRUE(stat.ok());
    stat->Bind(1, table);
    // Stops at the first row that is missing or fails.
    for (;;) {
        Result<bool> row = stat->Step();
        if (!row || !row.value()) break;
        pages.push_back(stat->ColumnInt(0));
    }
    return pages;
}

enum class Where { PageStart, PageEnd };

// Overwrites 256 bytes of one of the table's pages (its middle page) with random bytes: at the
// start of the page (its header) or at its end (where the rows are kept).
void CorruptTable(const fs::path& folder, const std::string& table, Where where) {
    std::vector<std::int64_t> pages = PagesOf(folder, table);
    ASSERT_FALSE(pages.empty()) << table;
    // The middle of the list: with pages 5, 9 and 12 it is page 9; with only the root it is the
    // root.
    std::int64_t page = pages[pages.size() / 2];
    // Damaging page 1 would break the file header rather than the table.
    ASSERT_GT(page, 1) << "page 1 holds the file header";
    std::string bytes = Bytes(SetupFileOf(folder));
    constexpr std::size_t kPageSize = 4096;
    // The offset below assumes 4096-byte pages; a size that is no multiple of that stops the test
    // here.
    ASSERT_EQ(bytes.size() % kPageSize, 0u);
    // Pages count from 1: page 9 starts at 8 times 4096, byte 32768; PageEnd adds 3840 and reaches
    // byte 36608, so the last 256 bytes of the page are hit.
    std::size_t at = static_cast<std::size_t>(page - 1) * kPageSize;
    if (where == Where::PageEnd) at += kPageSize - 256;
    // Seeded with the page number, so each run writes the same bytes.
    std::mt19937 random(static_cast<unsigned>(page));
    for (std::size_t i = at; i < at + 256; ++i)
        bytes[i] = static_cast<char>(random() & 0xFF);
    ASSERT_TRUE(WriteWholeFile(SetupFileOf(folder), bytes).ok());
}

TEST(DamagedCompanyTest, DamageAnywhereIsRefusedBeforeAnythingIsWritten) {
    ovrin::testing::TempHome home;
    struct Case {
        // The empty table is a control: the same steps must succeed on an undamaged company.
        const char* table;  // "" leaves the company whole
        Where where;
    };
    const Case cases[] = {
        {"", Where::PageStart},
        {"setup", Where::PageStart},
        {"setup", Where::PageEnd},
        {"users", Where::PageStart},
        {"users", Where::PageEnd},
        {"stock_tran", Where::PageStart},
        {"stock_tran", Where::PageEnd},
        {"stock", Where::PageStart},
        {"stock", Where::PageEnd},
        {"stock_tran_stock", Where::PageStart},
        {"sqlite_autoindex_users_1", Where::PageStart},
    };
    int number = 0;
    for (const Case& c : cases) {
        std::string table = c.table;
        SCOPED_TRACE(table + (c.where == Where::PageStart ? " page start" : " page end"));
        // A fresh company for each case, so one case's damage cannot reach the next.
        fs::path folder = home / ("company" + std::to_string(++number));
        MakeBusyCompany(folder);
        if (!table.empty()) CorruptTable(folder, table, c.where);
        // Kept to show the refused calls leave the file unchanged byte for byte.
        std::string before = Bytes(SetupFileOf(folder));

        // Three different writers: a CSV import, generated products and added products.
        Result<std::size_t> imported = ImportProductsCsv(folder, "STOCK_CODE\nNEW1\n");
        Status generated = GenerateProducts(folder, 5, 9);
        Status added = AddProducts(folder, {Product("NEW2")});
        if (table.empty()) {
            // The same steps on a whole company succeed, so the refusals below are the damage's.
            EXPECT_TRUE(imported.ok()) << imported.error();
            EXPECT_TRUE(generated.ok()) << generated.error();
            EXPECT_TRUE(added.ok()) << added.error();
            // The control must actually have changed the file, so the unchanged file in the
            // damaged cases means something.
            EXPECT_NE(Bytes(SetupFileOf(folder)), before);
            continue;
        }
        ASSERT_FALSE(imported.ok());
        ASSERT_FALSE(generated.ok());
        ASSERT_FALSE(added.ok());
        // Each refusal must quote the folder and call the data damaged.
        const std::string damaged = "The company data in " + folder.string() + " is damaged";
        EXPECT_TRUE(Says(imported.error(), damaged)) << imported.error();
        EXPECT_TRUE(Says(generated.error(), damaged)) << generated.error();
        EXPECT_TRUE(Says(added.error(), damaged)) << added.error();
        EXPECT_EQ(Bytes(SetupFileOf(folder)), before);
    }
}

TEST(CompanyFolderTest, FileWhereTheFolderShouldBeIsNamed) {
    ovrin::testing::TempHome home;
    const fs::path file = home / "products.csv";
    ASSERT_TRUE(WriteWholeFile(file, "STOCK_CODE\nA\n").ok());
    // Taken before any call, to show none of them made a file or folder.
    std::vector<std::string> before = Listing(home.path());
    const std::string named = file.string() + " is a file, not a folder";
    CompanyDefinition definition;
    definition.name = "Nowhere Ltd";
    std::ostringstream out;
    struct Case {
        const char* what;
        std::string error;
    };
    // Each call is made on the file itself or on a path below it, and each must name the file as
    // not a folder.
    const Case cases[] = {
        {"create", CreateCompany(file, definition).error()},
        {"create below", CreateCompany(file / "Company/Accdata", definition).error()},
        {"import", ImportProductsCsv(file, "STOCK_CODE\nA\n").error()},
        {"generate", GenerateProducts(file, 3, 1).error()},
        {"list", WriteProductsCsv(file, out).error()},
        {"open below", OpenCompanyFile(file / "Accdata", true).error()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Says(c.error, named)) << c.what << ": " << c.error;
    // Nothing was created beside or below the file, and its contents are untouched.
    EXPECT_EQ(Listing(home.path()), before);
    EXPECT_EQ(Bytes(file), "STOCK_CODE\nA\n");
    // A folder that is simply missing is still told as missing.
    EXPECT_EQ(OpenCompanyFile(home / "missing").error(),
              "The folder " + (home / "missing").string() + " does not exist");
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
    return info.st_mode & 07777;
}

TEST(CompanyFolderTest, NewCompanyGivesOthersNoAccessAndTheGroupWhatTheUmaskAllows) {
    ovrin::testing::TempHome home;
    struct Case {
        mode_t umask, folder, file;
    };
    // Others never get access and the group gets what the umask leaves: umask 022 removes group
    // write, giving 0750 and 0640; 002 leaves group rwx, giving 0770 and 0660; 077 leaves nothing,
    // giving 0700 and 0600.
    for (const Case& c : {Case{022, 0750, 0640}, Case{002, 0770, 0660}, Case{077, 0700, 0600}}) {
        const fs::path parent = home / ("made" + std::to_string(c.umask));
        const fs::path company = parent / "Accdata";
        // The umask is process-wide; it stays set until the connection below has made the log
        // files, then is restored.
        mode_t before = ::umask(c.umask);
        CompanyDefinition definition;
        definition.name = "Private Ltd";
        Status created = CreateCompany(company, definition);
        ASSERT_TRUE(created.ok()) << created.error();
        // Held open so setup.dta-wal and setup.dta-shm exist and their modes can be checked.
        Result<db::sqlite::Connection> held =
            OpenCompanyFile(company);  // its logs exist while open
        ::umask(before);
        ASSERT_TRUE(held.ok()) << held.error();
        // The parent folder was made by the create too, so it gets the same mode as Accdata.
        for (const fs::path& folder : {parent, company, company / "Locks"})
            EXPECT_EQ(ModeOf(folder), c.folder) << folder;
        for (const char* name : {"setup.dta", "setup.dta-wal", "setup.dta-shm"})
            EXPECT_EQ(ModeOf(company / name), c.file) << name;
    }
    // A folder that was there before keeps its mode.
    const fs::path open_folder = home / "open";
    fs::create_directory(open_folder);
    ASSERT_EQ(::chmod(open_folder.c_str(), 0755), 0);
    CompanyDefinition definition;
    definition.name = "Open Folder Ltd";
    ASSERT_TRUE(CreateCompany(open_folder, definition).ok());
    EXPECT_EQ(ModeOf(open_folder), 0755u);
    EXPECT_EQ(ModeOf(open_folder / "setup.dta") & 07, 0u);
}

TEST(CompanyFolderTest, ReadOnlyFolderIsToldAsReadOnly) {
    ovrin::testing::TempHome home;
    const fs::path company = home / "ro";
    const fs::path empty = home / "ro_empty";
    MakeBusyCompany(company);
    fs::create_directories(empty);
    const fs::perms read_only = fs::perms::owner_read | fs::perms::owner_exec |
                                fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
    // home keeps owner write; only the company folder and the empty folder lose it below.
    fs::permissions(home.path(), read_only | fs::perms::owner_write);
    // A new company gives others nothing; here the others may read it, in a read-only folder.
    for (const auto& entry : fs::directory_iterator(company)) {
        if (entry.is_regular_file()) {
            fs::permissions(entry.path(), fs::perms::others_read, fs::perm_options::add);
        }
    }
    fs::permissions(company, read_only);
    fs::permissions(empty, read_only);
    // Taken before the unprivileged run, to show it changed nothing.
    std::vector<std::string> listed = Listing(home.path());
    std::string bytes = Bytes(SetupFileOf(company));

    // The body returns 0 when every case gives its expected message and otherwise the number of
    // the first case that did not.
    int failed = ovrin::testing::RunUnprivileged([&] {
        const std::string write_refused =
            "The company data in " + company.string() +
            " cannot be written: the folder or setup.dta is read-only";
        std::ostringstream out;
        Result<std::size_t> imported = ImportProductsCsv(company, "STOCK_CODE\nNEW1\n");
        if (imported || imported.error() != write_refused) return 1;
        Status generated = GenerateProducts(company, 5, 1);
        if (generated || generated.error() != write_refused) return 2;
        Status listed_products = WriteProductsCsv(company, out);
        if (listed_products ||
            listed_products.error() != "The company data in " + company.string() +
                                           " cannot be read: its folder is read-only") {
            return 3;
        }
        CompanyDefinition definition;
        definition.name = "New Ltd";
        // A new company below the read-only company folder is refused with that folder named.
        Status below = CreateCompany(company / "New", definition);
        if (below || below.error() != "Could not create " + (company / "New").string() + ": " +
                                          company.string() + " is read-only") {
            return 4;
        }
        // A new company in the empty read-only folder itself is refused naming that folder.
        Status inside = CreateCompany(empty, definition);
        if (inside || inside.error() != "Could not create " + empty.string() + ": " +
                                            empty.string() + " is read-only") {
            return 5;
        }
        return 0;
    });
    EXPECT_EQ(failed, 0) << "the case that failed";
    EXPECT_EQ(Listing(home.path()), listed);
    EXPECT_EQ(Bytes(SetupFileOf(company)), bytes);
    // Owner write is restored on both folders once the checks are done.
    fs::permissions(company, fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(empty, fs::perms::owner_write, fs::perm_options::add);
}

TEST(CompanyFolderTest, FailedCreateRemovesOnlyTheFoldersItMade) {
    ovrin::testing::TempHome home;
    fs::create_directories(home / "kept");
    fs::create_directories(home / "target");
    CompanyDefinition definition;
    definition.name = "Half Made Ltd";
    // The empty user name is refused only after the folders exist, so each case tests the
    // clean-up.
    definition.users = {{"", ""}};  // refused once the folders are there
    struct Case {
        fs::path folder;
        fs::path gone;   // the outermost folder the call made, "" when it made none
        fs::path stays;  // the folder that was there before
    };
    // made/a/b: nothing under home existed, so made goes. kept/x/y: kept existed, so only kept/x
    // goes. target: it existed, so nothing was made and it stays.
    for (const Case& c : {Case{home / "made/a/b", home / "made", home.path()},
                          Case{home / "kept/x/y", home / "kept/x", home / "kept"},
                          Case{home / "target", "", home / "target"}}) {
        Status created = CreateCompany(c.folder, definition);
        ASSERT_FALSE(created.ok()) << c.folder;
        EXPECT_EQ(created.error(), "Could not create the company: A user needs a name");
        if (!c.gone.empty()) {
            EXPECT_FALSE(fs::exists(c.gone)) << c.folder;
        }
        EXPECT_TRUE(fs::is_directory(c.stays)) << c.folder;
    }
    // Only the two folders made before the calls remain.
    EXPECT_EQ(Listing(home.path()),
              (std::vector<std::string>{(home / "kept").string(), (home / "target").string()}));
}

TEST(StorageProblemTest, FailuresAreNamedByWhatTheUserCanDoAboutThem) {
    struct SqliteCase {
        int code;
        int system_error;
        StorageProblem problem;
    };
    // The system error can change the answer for one code: SQLITE_IOERR_WRITE is DiskFull with
    // ENOSPC but ReadOnly with EROFS, and SQLITE_CANTOPEN is ReadOnly with EACCES but Other with
    // ENOENT. Extended codes such as SQLITE_CORRUPT_INDEX map like their primary code.
    for (const SqliteCase& c : {
             SqliteCase{
                 .code = SQLITE_FULL, .system_error = 0, .problem = StorageProblem::DiskFull},
             SqliteCase{
                 .code = SQLITE_FULL, .system_error = ENOSPC, .problem = StorageProblem::DiskFull},
             SqliteCase{.code = SQLITE_IOERR_WRITE,
             .system_error = ENOSPC,
             .problem = StorageProblem::DiskFull},
             SqliteCase{.code = SQLITE_IOERR_FSYNC,
             .system_error = EDQUOT,
             .problem = StorageProblem::DiskFull},
             SqliteCase{.code = SQLITE_IOERR_SHMSIZE,
             .system_error = ENOSPC,
             .problem = StorageProblem::DiskFull},
             SqliteCase{
                 .code = SQLITE_READONLY, .system_error = 0, .problem = StorageProblem::ReadOnly},
             SqliteCase{.code = SQLITE_READONLY_CANTINIT,
             .system_error = 0,
             .problem = StorageProblem::ReadOnly},
             SqliteCase{.code = SQLITE_READONLY_DIRECTORY,
             .system_error = 0,
             .problem = StorageProblem::ReadOnly},
             SqliteCase{.code = SQLITE_CANTOPEN,
             .system_error = EACCES,
             .problem = StorageProblem::ReadOnly},
             SqliteCase{.code = SQLITE_IOERR_WRITE,
             .system_error = EROFS,
             .problem = StorageProblem::ReadOnly},
             SqliteCase{
                 .code = SQLITE_CORRUPT, .system_error = 0, .problem = StorageProblem::Damaged},
             SqliteCase{.code = SQLITE_CORRUPT_INDEX,
             .system_error = 0,
             .problem = StorageProblem::Damaged},
             SqliteCase{
                 .code = SQLITE_NOTADB, .system_error = 0, .problem = StorageProblem::Damaged},
             SqliteCase{
                 .code = SQLITE_CANTOPEN, .system_error = ENOENT, .problem = StorageProblem::Other},
             SqliteCase{
                 .code = SQLITE_IOERR_READ, .system_error = EIO, .problem = StorageProblem::Other},
             SqliteCase{.code = SQLITE_BUSY, .system_error = 0, .problem = StorageProblem::Other},
             SqliteCase{
                 .code = SQLITE_BUSY_SNAPSHOT, .system_error = 0, .problem = StorageProblem::Other},
             SqliteCase{.code = SQLITE_CONSTRAINT_UNIQUE,
             .system_error = 0,
             .problem = StorageProblem::Other},
         }) {
        EXPECT_EQ(db::sqlite::ClassifyFailure(c.code, c.system_error), c.problem)
            << "code " << c.code << ", errno " << c.system_error;
    }
    struct SystemCase {
        int system_error;
        StorageProblem problem;
    };
    for (const SystemCase& c :
         {SystemCase{.system_error = ENOSPC, .problem = StorageProblem::DiskFull},
          SystemCase{.system_error = EDQUOT, .problem = StorageProblem::DiskFull},
          SystemCase{.system_error = EACCES, .problem = StorageProblem::ReadOnly},
          SystemCase{.system_error = EPERM, .problem = StorageProblem::ReadOnly},
          SystemCase{.system_error = EROFS, .problem = StorageProblem::ReadOnly},
          SystemCase{.system_error = EIO, .problem = StorageProblem::Other},
          SystemCase{.system_error = ENOENT, .problem = StorageProblem::Other},
          SystemCase{.system_error = 0, .problem = StorageProblem::Other}}) {
        // The error number alone decides; 0 and unlisted numbers such as EIO give Other.
        EXPECT_EQ(db::ClassifySystemError(c.system_error), c.problem) << "errno " << c.system_error;
    }
}

// The exit status of a child that could not make its own small disk.
constexpr int kNoSmallDisk = 77;

bool WriteProcFile(const char* file, const std::string& text) {
    // True only when the whole text goes in one write.
    int fd = ::open(file, O_WRONLY);
    if (fd < 0) return false;
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Runs body in a child with a small tmpfs of its own mounted on mount_point. It needs no
// privileges where the system lets a user have namespaces of their own; where it does not, the
// child gives kNoSmallDisk.
int RunOnSmallDisk(const fs::path& mount_point, int kib, const std::function<int()>& body) {
    return ovrin::testing::WaitChild(ovrin::testing::StartChild([&] {
        // Read before unshare, because the maps written below need the ids from outside the new
        // namespace.
        uid_t uid = ::getuid();
        gid_t gid = ::getgid();
        // A new user namespace lets an unprivileged child mount in the new mount namespace.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return kNoSmallDisk;
        // Linux requires setgroups to be denied before an unprivileged process writes gid_map;
        // each map makes root inside the namespace this user outside.
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return kNoSmallDisk;
        }
        std::string size = "size=" + std::to_string(kib) + "k";
        // Making every mount private first keeps the tmpfs from appearing in the parent's
        // namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            return kNoSmallDisk;
        }
        // body's result becomes the child's exit status and so this function's result.
        return body();
    }));
}

TEST(CompanyFolderTest, FullDiskIsToldAsFullAndChangesNothing) {
    ovrin::testing::TempHome home;
    const fs::path disk = home / "disk";
    fs::create_directories(disk);
    // A 512 KiB tmpfs on disk, inside the child only.
    int failed = RunOnSmallDisk(disk, 512, [&] {
        const fs::path company = disk / "Accdata";
        CompanyDefinition definition;
        definition.name = "Small Disk Ltd";
        // The create itself must fit on the small disk.
        if (!CreateCompany(company, definition)) return 1;
        const std::string full =
            "The company data in " + company.string() + " cannot be written: the disk is full";
        std::string before = ReadWholeFile(SetupFileOf(company)).value();

        // 6000 lines of about 128 bytes each, some 770,000 bytes, more than the 524,288 the disk
        // holds.
        std::string csv = "STOCK_CODE,DESCRIPTION\n";
        for (int i = 0; i < 6000; ++i)
            csv += "BIG" + std::to_string(i) + "," + std::string(120, 'd') + "\n";
        Result<std::size_t> imported = ImportProductsCsv(company, csv);
        if (imported || imported.error() != full) return 2;
        // The refused import must leave the company file as it was.
        if (ReadWholeFile(SetupFileOf(company)).value() != before) return 3;

        // Fill what is left, then nothing more fits: not a company, not a product.
        {
            // Writes 4 KiB blocks until one fails; flushing each block makes the failure show on
            // the write that hit the full disk.
            std::ofstream filler(disk / "filler", std::ios::binary);
            std::string block(4096, 'f');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
                filler.flush();
        }
        // With no space left, even a small change is refused as full.
        Status generated = GenerateProducts(company, 50, 1);
        if (generated || generated.error() != full) return 4;
        if (ReadWholeFile(SetupFileOf(company)).value() != before) return 5;
        Status created = CreateCompany(disk / "New/Accdata", definition);
        if (created || created.error() != "Could not create " + (disk / "New/Accdata").string() +
                                              ": the disk is full") {
            return 6;
        }
        // A refused create leaves no New folder.
        if (fs::exists(disk / "New")) return 7;
        return 0;
    });
    if (failed == kNoSmallDisk) GTEST_SKIP() << "this system gives no user a tmpfs of their own";
    EXPECT_EQ(failed, 0) << "the step that failed";
}

// The command-line tool itself, run as a user runs it.
struct ToolRun {
    // -1 when the tool could not be started or did not exit normally.
    int status = -1;
    std::string output;
};

ToolRun RunTool(const std::vector<std::string>& args) {
    // The tool's path comes from the build as a string literal joined to the quotes.
    std::string command = "'" TORVADIN_COMPANY "'";
    for (const std::string& arg : args) {
        // Each argument is wrapped in single quotes, so one containing a quote would break the
        // command.
        EXPECT_EQ(arg.find('\''), std::string::npos);
        command += " '" + arg + "'";
    }
    // Errors are merged into the captured output, and the tool gets empty input.
    command += " 2>&1 </dev/null";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, got);
    int status = ::pclose(pipe);
    // Only a normal exit gives its status; a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CompanyToolTest, ToolRefusesDamageAndNamesTheTroubleInItsOwnWords) {
    ovrin::testing::TempHome home;
    const fs::path company = home / "Accdata";
    MakeBusyCompany(company);
    CorruptTable(company, "stock_tran", Where::PageStart);
    const fs::path csv = home / "new.csv";
    // The quoted field runs over two lines, so the file has a row to add once it is read.
    ASSERT_TRUE(WriteWholeFile(csv, "STOCK_CODE,DESCRIPTION\nN1,\"two\nlines\"\n").ok());
    std::string before = Bytes(SetupFileOf(company));

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Only this prefix is compared; the integrity check's own details follow it.
    const std::string damaged = "torvadin-company: The company data in " + company.string() +
                                " is damaged (integrity check: ";
    const Case cases[] = {
        // The file is read as it is added, so the company is checked before its rows.
        {{"import-products", company.string(), csv.string()}, damaged},
        {{"generate-products", company.string(), "5"}, damaged},
        {{"create", csv.string(), "--name", "X"},
         "torvadin-company: Could not create " + csv.string() + ": " + csv.string() +
             " is a file, not a folder\n"},
        {{"list-products", csv.string()},
         "torvadin-company: Invalid Data Path " + csv.string() + "\n"},
        {{"create", (home / "made/Accdata").string(), "--name", "X", "--user", ""},
         "torvadin-company: Could not create the company: A user needs a name\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = RunTool(c.args);
        // Every case must exit with status 1.
        EXPECT_EQ(run.status, 1) << c.args[0];
        // The output must begin with the expected message.
        EXPECT_EQ(run.output.substr(0, c.says.size()), c.says) << run.output;
    }
    // A second CSV with other bytes before its header and spaces around its code must still be
    // refused for the damage.
    ASSERT_TRUE(WriteWholeFile(csv, "\xEF\xBB\xBFSTOCK_CODE\n N1 \n").ok());
    ToolRun import = RunTool({"import-products", company.string(), csv.string()});
    EXPECT_EQ(import.status, 1);
    EXPECT_EQ(import.output.substr(0, damaged.size()), damaged) << import.output;
    EXPECT_TRUE(Says(import.output, "nothing was changed")) << import.output;

    // None of the runs touched the damaged file or left the made folder behind.
    EXPECT_EQ(Bytes(SetupFileOf(company)), before);
    EXPECT_FALSE(fs::exists(home / "made"));
}

}  // namespace
}  // namespace ovrin::sdo
