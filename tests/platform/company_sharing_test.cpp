// A company file shared by the programs of one computer: asking what a company is keeps the
// open file's locks, another program's open and close loses nothing, a file or log replaced
// underneath is noticed before a posting is claimed, a folder on a network share is read but
// never written, and a company made while writes fail is either whole or not there at all.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/network_share.h"
#include "platform/db/sqlite_connection.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/field_names.h"
#include "platform/sdo/stock_post.h"
#include "platform/sdo/stock_record.h"
#include "platform/sdo/workspace.h"
#include "test_support/child_process.h"
#include "test_support/engine_results.h"
#include "test_support/process_locks.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"

namespace ovrin::sdo {
namespace {
using ovrin::testing::CodeOf;
using ovrin::testing::Done;
using ovrin::testing::Made;

namespace fs = std::filesystem;
using ovrin::testing::HoldsLockOn;

bool Says(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Posts one adjustment in through a connected workspace, as the program does.
Status PostIn(Workspace& workspace, const std::string& code, double quantity) {
    // Made yields a null pointer when the engine could not create the StockPost, which is reported
    // here rather than dereferenced.
    auto post = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
    if (!post) return Error{"no posting"};
    // One item line is added; the header and the item both carry the stock code.
    FieldSet& item = post->Items().Add();
    // The && chain stops at the first Set that fails, so later fields stay unwritten and the
    // posting below is never attempted.
    bool written =
        post->Header().Set(field::kStockCode, code).ok() &&
        item.Set(field::kStockCode, code).ok() && item.Set(field::kDate, Date{2026, 12, 14}).ok() &&
        item.Set(field::kType, 1).ok() && item.Set(field::kQuantity, quantity).ok() &&
        item.Set(field::kReference, "AI000001").ok() && item.Set(field::kCostPrice, 1.5).ok();
    if (!written) return Error{"the fields could not be written"};
    // Update's Status is returned unchanged, so callers see its own error text and error code.
    return post->Update();
}

// What a fresh program sees: the number the query gives, read by a process of its own that
// opens the company after this one's last commit; -1 when it cannot read it.
long SeenByAnotherProgram(const fs::path& folder, const char* query) {
    // One long travels from the child to the parent through this pipe.
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return -1;
    // The child opens the company file itself, so it sees only what has been committed to disk.
    // Exit codes 1, 2 and 3 tell apart open, query and write failures; the parent relies on the
    // pipe alone.
    pid_t child = ovrin::testing::StartChild([&] {
        Result<db::sqlite::Connection> db = OpenCompanyFile(folder, true);
        if (!db) return 1;
        Result<db::sqlite::Statement> statement = db->Prepare(query);
        // A query that fails or returns no row exits with 2 and writes nothing.
        if (!statement || !statement->Step().value_or(false)) return 2;
        long seen = static_cast<long>(statement->ColumnInt(0));
        // The long is sent as raw bytes; parent and child share one process image, so both read
        // the same layout.
        return ::write(pipe_ends[1], &seen, sizeof seen) == sizeof seen ? 0 : 3;
    });
    ::close(pipe_ends[1]);
    // The parent closed its write end first, so read returns 0 when the child exits without
    // writing, and seen stays -1 instead of read waiting forever.
    long seen = -1;
    if (::read(pipe_ends[0], &seen, sizeof seen) != sizeof seen) seen = -1;
    ::close(pipe_ends[0]);
    // The child is reaped only after the pipe is read.
    ovrin::testing::WaitChild(child);
    return seen;
}

// Counts every stock transaction row; after postings of 1 and 2 on a company made with none, this
// gives 2.
constexpr const char* kRows = "SELECT count(*) FROM stock_tran";
// WIDGET's quantity in stock; after postings of 1 and 2 it reads 3.
constexpr const char* kStock = "SELECT qty_in_stock FROM stock WHERE stock_code = 'WIDGET'";

// The sqlite3 program run on the company file, as anyone with a shell may.
int RunSqlite3(const fs::path& folder, const std::string& options, const std::string& sql) {
    // The file path sits in single quotes and the SQL in double quotes; all output is discarded,
    // so only the shell's exit status, 0 on success, reaches the caller.
    std::string command = "sqlite3 " + options + " '" + SetupFileOf(folder).string() + "' \"" +
                          sql + "\" >/dev/null 2>&1";
    return std::system(command.c_str());
}

// Each test gets its own temporary home and a freshly made company in folder_.
class SharedCompanyFileTest : public ::testing::Test {
  protected:
    // The company exists before any test body runs.
    SharedCompanyFileTest() { MakeCompany(folder_); }

    // Static and parameterised by folder, so a test can make further companies in other folders.
    static void MakeCompany(const fs::path& folder) {
        CompanyDefinition definition;
        definition.name = "Shared Ltd";
        // Two users, both with empty passwords, so Connected can sign in with "".
        definition.users = {{"MANAGER", ""}, {"CLERK", ""}};
        ProductRow widget;
        widget.stock_code = "WIDGET";
        widget.description = "Widget";
        // The company starts with the single product WIDGET and no postings.
        ovrin::testing::MakeTestCompany(folder, definition, {widget});
    }

    // The workspace key is user plus folder, so each pair gets its own workspace; the same key
    // removes it later. EXPECT rather than ASSERT lets the reference be returned even when Connect
    // fails.
    Workspace& Connected(const fs::path& folder, const std::string& user = "MANAGER") {
        Workspace& workspace = engine_.Workspaces().Add(user + folder.string());
        EXPECT_TRUE(Done(workspace.Connect(folder.string(), user, "")));
        return workspace;
    }

    ovrin::testing::TempHome home_;
    // Members initialise in declaration order, so home_ exists before folder_ is derived from it.
    fs::path folder_ = home_ / "Shared/Accdata";
    // Declared last, so it is destroyed first, before folder_ and home_.
    SdoEngine engine_;
};

TEST_F(SharedCompanyFileTest, AskingAboutTheCompanyByItsFolderKeepsTheOpenFilesLocks) {
    Workspace& workspace = Connected(folder_);
    // The posting opens the company file and takes its locks; the assertion below makes that a
    // precondition.
    ASSERT_TRUE(PostIn(workspace, "WIDGET", 1).ok());
    const fs::path file = SetupFileOf(folder_);
    ASSERT_TRUE(HoldsLockOn(::getpid(), file));

    // What the window and the tools ask by the folder's name while the company is open.
    EXPECT_FALSE(IsServerCompany(folder_));
    EXPECT_TRUE(HoldsLockOn(::getpid(), file)) << "after telling a server company from a file";
    EXPECT_EQ(ReadCompanySummary(folder_).value().name, "Shared Ltd");
    EXPECT_TRUE(ListUsers(folder_).ok());
    // Each question opens the file through a connection of its own while the workspace's
    // connection stays open.
    EXPECT_TRUE(OpenCompany(folder_, Access::Write).ok());
    EXPECT_TRUE(HoldsLockOn(::getpid(), file)) << "after reading it through connections of its own";
    // The lock must outlive the sign-out, which the message below records.
    workspace.Disconnect();
    EXPECT_TRUE(HoldsLockOn(::getpid(), file)) << "the company is kept open between sign-ins";

    // SQLite keeps a descriptor it may not close while its locks stand, and takes it again for
    // the next read: asking often costs no more descriptors than asking once.
    auto descriptors = [] {
        // Counts this process's open descriptors; the iterator's own descriptor is included in
        // both counts alike, so the comparison is unaffected.
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    // One call before measuring, so a descriptor taken on first use is already in before.
    EXPECT_FALSE(IsServerCompany(folder_));
    const auto before = descriptors();
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(IsServerCompany(folder_));
    // A hundred further calls must leave the count exactly where it was.
    EXPECT_EQ(descriptors(), before);
}

TEST_F(SharedCompanyFileTest, AnotherProgramsOpenAndCloseLosesNoLaterPosting) {
    Workspace& workspace = Connected(folder_);
    ASSERT_TRUE(PostIn(workspace, "WIDGET", 1).ok());
    // The question asked by the caption after each posting, with the workspace still connected.
    ASSERT_FALSE(IsServerCompany(folder_));  // the caption's question after each posting
    // The sqlite3 program opens the file, reads, writes one row and closes, all in a separate
    // process.
    for (const char* sql : {"SELECT count(*) FROM stock_tran",
                            "UPDATE stock SET custom_1 = 'seen' WHERE stock_code = 'WIDGET'"}) {
        ASSERT_EQ(RunSqlite3(folder_, "", sql), 0) << sql;
    }
    // The posting after the other program's close must still reach the file.
    ASSERT_TRUE(PostIn(workspace, "WIDGET", 2).ok());
    // Two rows: the posting of 1 and the posting of 2.
    EXPECT_EQ(SeenByAnotherProgram(folder_, kRows), 2);
    // Both postings count in stock: 1 plus 2 is 3.
    EXPECT_EQ(SeenByAnotherProgram(folder_, kStock), 3);
}

TEST_F(SharedCompanyFileTest, AFileOrLogReplacedUnderneathIsNoticedBeforeAPostingIsClaimed) {
    // Captureless lambdas convert to the plain function pointer held in harm.
    struct Case {
        const char* name;
        void (*harm)(const fs::path& folder);
    };
    const Case cases[] = {
        {"log deleted",
         [](const fs::path& folder) { fs::remove(SetupFileOf(folder).string() + "-wal"); }},
        {"file restored from a copy",
         [](const fs::path& folder) {
             // The copy keeps the contents but is a new file; renaming it over the original swaps
             // the directory entry, while the workspace's open descriptor still refers to the old
             // file.
             const fs::path copy = folder / "copy.dta";
             fs::copy_file(SetupFileOf(folder), copy);
             fs::rename(copy, SetupFileOf(folder));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, named after the case.
        const fs::path folder = home_ / c.name / "Accdata";
        MakeCompany(folder);
        Workspace& workspace = Connected(folder);
        // The first posting opens the file, so the harm below happens under an open connection.
        ASSERT_TRUE(PostIn(workspace, "WIDGET", 1).ok());
        c.harm(folder);

        // This posting must be refused rather than written into a file the program no longer has
        // open.
        Status posted = PostIn(workspace, "WIDGET", 2);
        ASSERT_FALSE(posted.ok());
        EXPECT_TRUE(Says(posted.error(), "replaced or deleted by another program"))
            << posted.error();
        EXPECT_EQ(posted.error_code(), kCompanyUnreachable);

        // Signed in again, the program works on the file that is there now; the refused
        // posting was never written.
        workspace.Disconnect();
        // Connecting again opens whatever file is in the folder now.
        ASSERT_TRUE(Done(workspace.Connect(folder.string(), "MANAGER", "")));
        ASSERT_TRUE(PostIn(workspace, "WIDGET", 4).ok());
        // Exactly one row holds the posting of 4 and none holds the refused posting of 2.
        EXPECT_EQ(
            SeenByAnotherProgram(folder, "SELECT count(*) FROM stock_tran WHERE quantity = 4"), 1);
        EXPECT_EQ(
            SeenByAnotherProgram(folder, "SELECT count(*) FROM stock_tran WHERE quantity = 2"), 0);
    }
}

// The file system type a test says the company folder is on.
long pretended_type = 0;
// Ignores the path and gives back whatever the loop stored in pretended_type for the current case.
Result<long> PretendedType(const fs::path&) {
    return pretended_type;
}

TEST_F(SharedCompanyFileTest, ACompanyFileOnANetworkShareIsReadButNeverWritten) {
    struct Case {
        long type;
        const char* name;  // "" for a disk of this computer
    };
    // Each type comes with the name the refusal must quote; the last case, with an empty name, is
    // the local disk whose writes succeed.
    const Case cases[] = {{0x6969, "nfs"},      {0xFF534D42, "cifs"}, {0xFE534D42, "smb2"},
                          {0x65735546, "fuse"}, {0x01021997, "9p"},   {0xEF53, ""}};
    // Counts the cases where a posting went through; only the local-disk case adds one, so the
    // final check expects 1 row.
    int posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Set before the override is made, so every call during this pass sees this case's type.
        pretended_type = c.type;
        // The override lives until the end of this pass of the loop.
        FileSystemTypeOverride override(PretendedType);
        // The expected refusal quotes the folder and the case's share name.
        const std::string refusal = "The company data in " + folder_.string() +
                                    " cannot be written: its folder is on a network share (" +
                                    c.name + ")";
        // A refusal must carry both the reason and the advice to move the company to a server
        // company.
        auto refused = [&](const Status& status) {
            return !status.ok() && Says(status.error(), refusal) &&
                   Says(status.error(), "move the company to a server company");
        };

        Workspace& workspace = Connected(folder_);
        // Reading stays allowed on a share: the company has one product, so Count gives 1.
        auto record = Made(workspace.CreateObjectAs<StockRecord>("StockRecord"));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Count().value_or(-1), 1) << "reading still works";
        Status post = PostIn(workspace, "WIDGET", 1);
        // The error code is taken before Disconnect.
        const long code = CodeOf(post);
        workspace.Disconnect();
        // Removed so the next pass's Connected adds a fresh workspace under the same key.
        engine_.Workspaces().Remove("MANAGER" + folder_.string());
        // Listing users only reads, so it succeeds on every case.
        EXPECT_TRUE(ListUsers(folder_).ok());
        Status user = AddUser(folder_, "NEWCOMER", "");
        CompanyDefinition definition;
        definition.name = "New Ltd";
        // The local-disk case comes last, so the company it makes in home_/New is not yet there
        // when the share cases check that nothing was made.
        Status made = CreateCompany(home_ / "New" / "Accdata", definition);
        // A non-empty name marks a network share.
        if (*c.name) {
            EXPECT_TRUE(refused(post)) << post.error();
            EXPECT_EQ(code, kWriteFailed);
            EXPECT_TRUE(refused(user)) << user.error();
            ASSERT_FALSE(made.ok());
            EXPECT_TRUE(Says(made.error(), "network share (" + std::string(c.name) + ")"))
                << made.error();
            EXPECT_FALSE(fs::exists(home_ / "New"));
        } else {
            EXPECT_TRUE(post.ok()) << post.error();
            EXPECT_TRUE(user.ok()) << user.error();
            EXPECT_TRUE(made.ok()) << made.error();
            ++posted;
        }
    }
    // One row in all, from the local-disk case alone.
    EXPECT_EQ(SeenByAnotherProgram(folder_, kRows), posted);
}

// A file layer over the system's that fails writes from the nth on (a disk that fills up) or the
// nth sync alone (a disk that reports an error once), counting from when it is armed.
class FailingFiles {
  public:
    // DiskFull fails every write from the nth on; SyncError fails only the nth sync.
    enum class Fault { DiskFull, SyncError };

    // All state is static, so one instance at a time decides what every connection sees.
    FailingFiles(Fault fault, int nth) {
        fault_ = fault;
        countdown_ = nth;
        fired_ = false;
        // A null name asks SQLite for the current default VFS.
        real_ = sqlite3_vfs_find(nullptr);
        // The copy keeps every method of the real VFS; only the name, the file size and xOpen
        // change below.
        vfs_ = *real_;
        vfs_.zName = "failing";
        // Each file SQLite allocates holds the File wrapper followed by the real VFS's own file
        // structure.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = Open;
        vfs_.pNext = nullptr;
        // Registered as the default, so any connection opened without naming a VFS goes through
        // it.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Unregisters the wrapper and makes the real VFS the default again, so later connections write
    // normally.
    ~FailingFiles() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    // Not copyable: a copy would unregister the wrapper and re-register the real VFS a second
    // time.
    FailingFiles(const FailingFiles&) = delete;
    FailingFiles& operator=(const FailingFiles&) = delete;

    // Whether the fault has happened since construction; the create test uses false to know nth
    // passed the last write or sync.
    static bool fired() { return fired_; }

  private:
    // base comes first, so the sqlite3_file pointer SQLite passes can be cast to File.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    // true when this operation is the one to fail.
    static bool Fails(Fault kind) {
        // Calls of the other kind never fail and never move the countdown. With nth 3 and
        // DiskFull, writes 1 and 2 take the countdown to 2 and 1 and pass, write 3 takes it to 0
        // and fails, and every later write fails because fired_ is set.
        if (kind != fault_) return false;
        if (fired_ && fault_ == Fault::DiskFull) return true;
        // For SyncError, once fired every later sync passes through.
        if (fired_ || --countdown_ > 0) return false;
        fired_ = true;
        return true;
    }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* out_flags) {
        File* wrapped = reinterpret_cast<File*>(file);
        // The real file lives in the bytes right after the wrapper, which szOsFile reserved.
        wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
        int rc = real_->xOpen(real_, name, wrapped->real, flags, out_flags);
        // When the real open left no methods, none are set here either, so SQLite makes no calls
        // on the wrapper; otherwise every call goes through methods_.
        wrapped->base.pMethods = wrapped->real->pMethods ? &methods_ : nullptr;
        return rc;
    }
    // Every method from here on forwards to the real file; only Write and Sync consult Fails
    // first.
    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
        return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
    }
    static int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
        // Fails with the code SQLite uses for a full disk, before anything reaches the real file.
        if (Fails(Fault::DiskFull)) return SQLITE_FULL;
        return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        return Real(f)->pMethods->xTruncate(Real(f), size);
    }
    static int Sync(sqlite3_file* f, int flags) {
        // Fails with SQLite's sync I/O error, and the real file is not synced.
        if (Fails(Fault::SyncError)) return SQLITE_IOERR_FSYNC;
        return Real(f)->pMethods->xSync(Real(f), flags);
    }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) {
        return Real(f)->pMethods->xUnlock(Real(f), level);
    }
    static int CheckReservedLock(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    }
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int remove) {
        return Real(f)->pMethods->xShmUnmap(Real(f), remove);
    }
    static int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
        return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
    }

    // Shared by every file the wrapper opens, and reset by each construction.
    static inline sqlite3_vfs* real_ = nullptr;
    static inline sqlite3_vfs vfs_{};
    static inline Fault fault_ = Fault::DiskFull;
    static inline int countdown_ = 0;
    static inline bool fired_ = false;
    // Version 3 tells SQLite the table includes the shared-memory and fetch members listed below.
    static inline const sqlite3_io_methods methods_ = {3,
                                                       Close,
                                                       Read,
                                                       Write,
                                                       Truncate,
                                                       Sync,
                                                       FileSize,
                                                       Lock,
                                                       Unlock,
                                                       CheckReservedLock,
                                                       FileControl,
                                                       SectorSize,
                                                       DeviceCharacteristics,
                                                       ShmMap,
                                                       ShmLock,
                                                       ShmBarrier,
                                                       ShmUnmap,
                                                       Fetch,
                                                       Unfetch};
};

TEST(CompanyCreateTest, ACompanyMadeWhileWritesFailIsWholeOrNotThere) {
    ovrin::testing::TempHome home;
    CompanyDefinition definition;
    definition.name = "Fragile Ltd";
    for (FailingFiles::Fault fault :
         {FailingFiles::Fault::DiskFull, FailingFiles::Fault::SyncError}) {
        // Becomes true once a create completes without the fault firing, meaning nth went past its
        // last write or sync.
        bool every_write_tried = false;
        // 400 bounds the search; the expectation after the loop reports if it ends before every
        // write was tried.
        for (int nth = 1; nth < 400 && !every_write_tried; ++nth) {
            SCOPED_TRACE((fault == FailingFiles::Fault::DiskFull ? "full from write " : "sync ") +
                         std::to_string(nth));
            // Each nth gets a fresh folder, so a leftover from one attempt cannot pass or fail
            // another.
            const fs::path folder = home / ("Made" + std::to_string(nth)) / "Accdata";
            Status made;
            {
                // The scope ends before the checks, so the reopened file below is read through the
                // real VFS.
                FailingFiles failing(fault, nth);
                made = CreateCompany(folder, definition);
                every_write_tried = !FailingFiles::fired();
            }
            if (!made.ok()) {
                // A refused create leaves nothing, not even the MadeN folder above Accdata.
                EXPECT_FALSE(fs::exists(folder.parent_path())) << made.error();
                // A SyncError create may still succeed after its one failed sync; it then goes
                // through the checks below.
                continue;
            }
            // Said to be made: whole, with nothing left beside it.
            std::vector<std::string> names;
            // The folder must hold exactly Locks and setup.dta, with no log, shared-memory or
            // temporary file left beside them.
            for (const auto& entry : fs::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"Locks", "setup.dta"}));
            Result<db::sqlite::Connection> db = OpenCompanyFile(folder, true);
            ASSERT_TRUE(db.ok()) << db.error();
            // The first row of integrity_check is "ok" only for an undamaged file.
            Result<db::sqlite::Statement> check = db->Prepare("PRAGMA integrity_check");
            ASSERT_TRUE(check.ok() && check->Step().value_or(false));
            EXPECT_EQ(check->ColumnText(0), "ok");
            EXPECT_EQ(ReadCompanySummary(folder).value().name, "Fragile Ltd");
        }
        EXPECT_TRUE(every_write_tried) << "a fault at every write and sync of a create";
    }
}

}  // namespace
}  // namespace ovrin::sdo
