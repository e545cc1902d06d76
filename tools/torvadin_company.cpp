// torvadin-company: creates and inspects the company data the program works on.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "demo/demo_installation.h"
#include "demo/product_generator.h"
#include "platform/base/input_file.h"
#include "platform/base/utf8.h"
#include "platform/sdo/adjustment_series.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/csv.h"
#include "platform/sdo/installation.h"
#include "platform/sdo/migrate_to_server.h"
#include "platform/sdo/product_barcodes.h"
#include "platform/sdo/setup_data.h"
#include "posting/price_rule.h"
#include "support/command_line.h"
#include "support/library_startup.h"
#include "terminal_input.h"
#include "terminal_progress.h"

namespace {

using ovrin::Status;
using ovrin::tools::Arguments;

using ovrin::tools::Command;

constexpr const char* kProgram = "torvadin-company";

// Writes the message to standard error behind the program's name and returns 1, the exit status
// every failed command ends with; the message first goes through PrintableLine with 500 as its
// second argument.
int Fail(const std::string& message) {
    // A file's or a server's words, shown as a terminal should show them (see PrintableLine).
    std::cerr << kProgram << ": " << ovrin::PrintableLine(message, 500) << "\n";
    return 1;
}

// A mistake on the command line rather than a failure of the command.
int Misuse(const std::string& message) {
    // The usage text argument is left empty, so only the program name and the message reach
    // UsageError; its return value becomes the exit status.
    return ovrin::tools::UsageError(kProgram, message, "");
}

// Turns a Status into an exit status: 0 when it holds no error, otherwise the error is reported
// through Fail and 1 comes back.
int Finish(const Status& status) {
    return status ? 0 : Fail(status.error());
}

// A folder that holds no company, in the words the window and the batch use.
int NotACompany(const std::string& folder) {
    // Used wherever IsCompanyFolder refuses a folder, so every command reports a non-company
    // folder with the same wording.
    return Fail(ovrin::InvalidDataPathMessage(folder));
}

// Reads a whole number argument; false when the text is not one or is out of range.
bool ParseNumber(const std::string& text, long long low, long long high, long long& number) {
    // An empty text has to be refused here: strtoll on "" leaves end on the terminating '\0', so
    // the check below would take it as 0, which is inside a range such as 0 to 6.
    if (text.empty()) return false;
    char* end = nullptr;
    // Base 10 only, so "0x10" stops at the 'x' and is refused. strtoll skips leading blanks and
    // takes a sign, so " 5" and "+5" pass.
    number = std::strtoll(text.c_str(), &end, 10);
    // The text must be used up to its end and lie within [low, high]. For example, "3" with 0..6
    // gives true and number 3, "7" fails the bound, and "3x" leaves end on 'x'. On overflow
    // strtoll returns LLONG_MAX or LLONG_MIN, which is outside every range passed in this file, so
    // such text is refused.
    return *end == '\0' && number >= low && number <= high;
}

using ovrin::tools::Forget;
using ovrin::tools::Parsed;
using ovrin::tools::ParseOptions;
using ovrin::tools::ReadHiddenLine;
namespace fs = std::filesystem;

// A user's new password: the first line of standard input with --password-stdin, otherwise typed
// twice on the terminal. Never taken from the command line.
ovrin::Result<std::string> NewPassword(bool from_stdin) {
    // From standard input the line is read once, with no prompt and no second entry to compare
    // against.
    if (from_stdin) return ReadHiddenLine("");
    std::string first = ReadHiddenLine("Password: ");
    std::string again = ReadHiddenLine("Password again: ");
    // The comparison is made before either copy is wiped, because Forget is called on the second
    // entry straight after.
    bool same = first == again;
    Forget(again);
    if (!same) {
        Forget(first);
        // When the entries differ, both copies are wiped before the error returns, so no typed
        // password stays in this function.
        return ovrin::Error{"the two passwords differ; nothing was changed"};
    }
    // The caller receives the password and must call Forget on it once it has been used, as
    // AddUser and SetPassword do.
    return first;
}

// Without --password-stdin the password is typed, which needs a terminal.
bool CanReadPassword(const Parsed& parsed) {
    // isatty returns non-zero only when standard input is a terminal. A pipe or file without
    // --password-stdin is therefore refused before any prompt appears.
    return parsed.Has("--password-stdin") || ::isatty(STDIN_FILENO);
}
constexpr const char* kNoTerminal =
    "type the password on a terminal, or give it on standard input with --password-stdin";

// The installation's company list: where an installation exists, its company list names the
// company, so opening it raises no warning. false when there is no installation.
ovrin::Status ListCompany(const ovrin::sdo::Installation& installation, const std::string& folder) {
    // The company's name and data version come from the folder itself. A read error is passed on
    // as the Status error, and no list entry is written.
    ovrin::Result<ovrin::sdo::CompanySummary> company = ovrin::sdo::ReadCompanySummary(folder);
    if (!company) return ovrin::Error{company.error()};
    // The entry holds the company's name, its data version and the path form that ListedPath gives
    // for the folder.
    return installation.RegisterCompany(
        {company->name, company->data_version, ovrin::sdo::Installation::ListedPath(folder)});
}

bool InstallationExists(const ovrin::sdo::Installation& installation) {
    std::error_code error;
    // The error_code overload returns false instead of throwing when the root is missing or cannot
    // be read.
    return fs::is_directory(installation.root(), error);
}

int Create(const Arguments& args) {
    // --password-stdin is a flag without a value; the other six options take a value each.
    Parsed parsed = ParseOptions(
        args, {"--name", "--qty-dp", "--unit-dp", "--data-version", "--user", "--server"},
        {"--password-stdin"});
    // The order of the checks decides which message a bad command line gets: a parse error first,
    // then the folder count, then the missing --name.
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (parsed.positional.size() != 1) return Misuse("create takes one folder");
    if (!parsed.options.count("--name")) return Misuse("create needs --name");
    ovrin::sdo::CompanyDefinition definition;
    definition.name = parsed.options["--name"];
    long long number = 0;
    // One number variable serves both decimal options. Each is checked to 0..6 before it is
    // narrowed to int, so the cast cannot lose anything.
    if (parsed.options.count("--qty-dp")) {
        if (!ParseNumber(parsed.options["--qty-dp"], 0, 6, number)) {
            return Misuse("--qty-dp must be a whole number from 0 to 6");
        }
        definition.qty_decimals = static_cast<int>(number);
    }
    if (parsed.options.count("--unit-dp")) {
        if (!ParseNumber(parsed.options["--unit-dp"], 0, 6, number)) {
            return Misuse("--unit-dp must be a whole number from 0 to 6");
        }
        definition.unit_decimals = static_cast<int>(number);
    }
    if (parsed.options.count("--data-version"))
        definition.data_version = parsed.options["--data-version"];
    // When --user is absent the single user is MANAGER.
    std::string user = parsed.options.count("--user") ? parsed.options["--user"] : "MANAGER";
    std::string password;
    // Unlike add-user, create never prompts. Without --password-stdin the password stays empty.
    if (parsed.options.count("--password-stdin")) password = ReadHiddenLine("");
    definition.users = {{user, password}};
    // The local copy is wiped once it has been copied into the definition.
    Forget(password);
    if (parsed.options.count("--server")) definition.server = parsed.options["--server"];
    const std::string& folder = parsed.positional[0];
    ovrin::Status created = ovrin::sdo::CreateCompany(folder, definition);
    // The definition's copy is wiped whether or not CreateCompany succeeded, before either path
    // returns.
    Forget(definition.users[0].password);
    if (!created) return Fail(created.error());
    ovrin::sdo::Installation installation = ovrin::sdo::Installation::ForUser();
    // Having no installation is not an error here: the company is made and the command succeeds
    // without listing it.
    if (!InstallationExists(installation)) return 0;
    ovrin::Status listed = ListCompany(installation, folder);
    // At this point the company exists on disk, so exit status 1 means only that listing failed.
    // The message tells the user to run register.
    if (!listed) {
        return Fail("the company is made, but not on the company list of " +
                    installation.root().string() + " (" + listed.error() +
                    "); add it with torvadin-company register");
    }
    return 0;
}

int Register(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {}, {});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (parsed.positional.size() != 1) return Misuse("register takes one folder");
    const std::string& folder = parsed.positional[0];
    // The folder is checked before the installation, so a wrong folder is reported even when no
    // installation exists.
    if (!ovrin::IsCompanyFolder(folder)) return NotACompany(folder);
    ovrin::sdo::Installation installation = ovrin::sdo::Installation::ForUser();
    // Unlike create, register has nothing to do without an installation, so a missing one is a
    // failure that points to install-demo.
    if (!InstallationExists(installation)) {
        return Fail("there is no accounts installation in " + installation.root().string() +
                    " (torvadin-company install-demo makes one)");
    }
    ovrin::Status listed = ListCompany(installation, folder);
    if (!listed) return Fail(listed.error());
    std::cout << "The company in " << folder << " is on the company list of "
              << installation.root().string() << "\n";
    return 0;
}

int Unregister(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {}, {});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (parsed.positional.size() != 1) return Misuse("unregister takes one folder");
    const std::string& folder = parsed.positional[0];
    // Nothing checks the folder here, so an entry can be removed for a folder that no longer
    // exists.
    ovrin::sdo::Installation installation = ovrin::sdo::Installation::ForUser();
    ovrin::Result<bool> removed = installation.UnregisterCompany(folder);
    if (!removed) return Fail(removed.error());
    // The Result holds false when the call worked but found no matching entry; that still ends as
    // a failure with exit status 1.
    if (!removed.value()) {
        return Fail(folder + " is not on the company list of " + installation.root().string());
    }
    std::cout << folder << " is off the company list of " << installation.root().string() << "\n";
    return 0;
}

// The folder and user name of a user command: DIR NAME [--password-stdin].
struct UserArguments {
    // The whole parse is kept so callers can read positional[0] (folder) and positional[1] (user
    // name) and test for --password-stdin.
    Parsed parsed;
    int status = 0;  // non-zero: the command ends with it
};

// The checks run in order and the first one that fails sets status. Callers may index
// positional[0] and positional[1] only when status is 0, since later checks are skipped once one
// fails.
UserArguments ParseUserCommand(const char* name, const Arguments& args, bool with_password) {
    UserArguments user;
    user.parsed = ParseOptions(
        args, {},
        with_password ? std::vector<std::string>{"--password-stdin"} : std::vector<std::string>{});
    if (!user.parsed.error.empty()) {
        user.status = Misuse(user.parsed.error);
    } else if (user.parsed.positional.size() != 2) {
        user.status = Misuse(std::string(name) + " takes a folder and a user name");
    } else if (!ovrin::IsCompanyFolder(user.parsed.positional[0])) {
        user.status = NotACompany(user.parsed.positional[0]);
    } else if (with_password && !CanReadPassword(user.parsed)) {
        user.status = Misuse(kNoTerminal);
    }
    return user;
}

int AddUser(const Arguments& args) {
    UserArguments user = ParseUserCommand("add-user", args, true);
    if (user.status) return user.status;
    const std::string& folder = user.parsed.positional[0];
    const std::string& name = user.parsed.positional[1];
    // A name the company cannot take is refused before the password is asked for.
    if (ovrin::Status named = ovrin::sdo::CheckUserName(name); !named) return Fail(named.error());
    // The password is asked for only after the folder, the count of arguments and the name have
    // all been accepted.
    ovrin::Result<std::string> password = NewPassword(user.parsed.Has("--password-stdin"));
    if (!password) return Fail(password.error());
    ovrin::Status added = ovrin::sdo::AddUser(folder, name, password.value());
    // The password is wiped before the result is examined, so the failure path does not skip it.
    Forget(password.value());
    if (!added) return Fail(added.error());
    std::cout << "User " << name << " added\n";
    return 0;
}

int SetPassword(const Arguments& args) {
    UserArguments user = ParseUserCommand("set-password", args, true);
    if (user.status) return user.status;
    // set-password does not check the name beforehand as add-user does, so an unknown user shows
    // up only as the error from ChangeUserPassword.
    ovrin::Result<std::string> password = NewPassword(user.parsed.Has("--password-stdin"));
    if (!password) return Fail(password.error());
    ovrin::Status changed = ovrin::sdo::ChangeUserPassword(
        user.parsed.positional[0], user.parsed.positional[1], password.value());
    // The password is wiped before the result is examined, so the failure path does not skip it.
    Forget(password.value());
    if (!changed) return Fail(changed.error());
    std::cout << "Password of " << user.parsed.positional[1] << " changed\n";
    return 0;
}

int RemoveUser(const Arguments& args) {
    // No password is involved, so the terminal check in ParseUserCommand is skipped.
    UserArguments user = ParseUserCommand("remove-user", args, false);
    if (user.status) return user.status;
    ovrin::Status removed =
        ovrin::sdo::RemoveUser(user.parsed.positional[0], user.parsed.positional[1]);
    if (!removed) return Fail(removed.error());
    std::cout << "User " << user.parsed.positional[1] << " removed\n";
    return 0;
}

// The single folder of a command that takes nothing else; status non-zero when it is not given.
std::string OneCompany(const char* name, const Arguments& args, int& status) {
    Parsed parsed = ParseOptions(args, {}, {});
    if (!parsed.error.empty()) {
        status = Misuse(parsed.error);
    } else if (parsed.positional.size() != 1) {
        status = Misuse(std::string(name) + " takes one folder");
    } else if (!ovrin::IsCompanyFolder(parsed.positional[0])) {
        status = NotACompany(parsed.positional[0]);
    } else {
        return parsed.positional[0];
    }
    return "";
}

int ListUsers(const Arguments& args) {
    int status = 0;
    std::string folder = OneCompany("list-users", args, status);
    if (status) return status;
    // Each name is written as the company returns it, one per line, and nothing is written on
    // error.
    ovrin::Result<std::vector<std::string>> users = ovrin::sdo::ListUsers(folder);
    if (!users) return Fail(users.error());
    for (const std::string& name : users.value())
        std::cout << name << "\n";
    return 0;
}

int ImportProducts(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {}, {});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (parsed.positional.size() != 2)
        return Misuse("import-products takes a folder and a CSV file");
    const std::string& folder = parsed.positional[0];
    if (!ovrin::IsCompanyFolder(folder)) return NotACompany(folder);
    ovrin::Result<ovrin::InputFile> input =
        ovrin::InputFile::Open(parsed.positional[1], ovrin::sdo::kProductFileLimit);
    if (!input) return Fail(input.error());
    // The progress line is told whether standard error is a terminal.
    ovrin::tools::ProgressLine progress(::isatty(STDERR_FILENO));
    // The size is taken once, before reading, and is used as the denominator of the fraction.
    const double size = static_cast<double>(input->size());
    ovrin::Result<std::size_t> added = ovrin::sdo::ImportProductsCsv(
        folder, [&](char* buffer, std::size_t most) { return input->Read(buffer, most); },
        input->name(),
        [&](std::size_t products) {
            // How far through the file, when its size is known.
            double fraction = size > 0 ? static_cast<double>(input->bytes_read()) / size : -1;
            // The 0 is passed as the total, since the number of products is not known ahead of
            // time.
            progress.Update(products, 0, "products", fraction);
        });
    // The progress line is cleared before anything else is written, so the count or the error does
    // not land on the same line as the progress.
    progress.Clear();
    if (!added) return Fail(added.error());
    std::cout << added.value() << " products imported\n";
    return 0;
}

// The folder, product and barcode of add-barcode and remove-barcode.
int ChangeBarcode(const char* name, const Arguments& args, bool add) {
    Parsed parsed = ParseOptions(
        args, add ? std::vector<std::string>{"--pack"} : std::vector<std::string>{}, {});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (parsed.positional.size() != 3)
        return Misuse(std::string(name) + " takes a folder, a stock code and a barcode");
    // A barcode without --pack stands for a single unit.
    std::int64_t pack = 1;
    if (parsed.options.count("--pack")) {
        std::optional<std::int64_t> units = ovrin::sdo::PackQuantity(parsed.options["--pack"]);
        if (!units) {
            // The allowed range comes from kHighestPackQuantity, and the check itself is done by
            // PackQuantity, which yields nothing for text it refuses.
            return Misuse("--pack must be a whole number from 1 to " +
                          std::to_string(ovrin::sdo::kHighestPackQuantity));
        }
        pack = *units;
    }
    const std::string& folder = parsed.positional[0];
    // The folder is checked only after the arguments and --pack, so a misuse is reported before a
    // missing company.
    if (!ovrin::IsCompanyFolder(folder)) return NotACompany(folder);
    const std::string& code = parsed.positional[1];
    const std::string& barcode = parsed.positional[2];
    ovrin::Status changed = add ? ovrin::sdo::AddBarcode(folder, code, barcode, pack)
                                : ovrin::sdo::RemoveBarcode(folder, code, barcode);
    if (!changed) return Fail(changed.error());
    std::cout << "Barcode " << barcode << (add ? " added to " : " removed from ") << code;
    // A pack of 1 adds nothing to the message. With --pack 12 the line ends in ", a box of 12".
    if (pack > 1) std::cout << ", a box of " << pack;
    std::cout << "\n";
    return 0;
}

int ListBarcodes(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {}, {});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (parsed.positional.empty() || parsed.positional.size() > 2)
        return Misuse("list-barcodes takes a folder and, optionally, a stock code");
    if (!ovrin::IsCompanyFolder(parsed.positional[0])) return NotACompany(parsed.positional[0]);
    // An empty code asks ListBarcodes for the barcodes of every product.
    std::string code = parsed.positional.size() == 2 ? parsed.positional[1] : "";
    auto barcodes = ovrin::sdo::ListBarcodes(parsed.positional[0], code);
    if (!barcodes) return Fail(barcodes.error());
    // The header and each row end in CRLF. Codes and barcodes go through CsvField, and the pack
    // count is written as a plain number.
    std::cout << "STOCK_CODE,BARCODE,BARCODE_QTY\r\n";
    for (const ovrin::sdo::ProductBarcode& one : barcodes.value())
        std::cout << ovrin::sdo::CsvField(one.stock_code) << ","
                  << ovrin::sdo::CsvField(one.barcode) << "," << one.pack << "\r\n";
    return 0;
}

int GenerateProducts(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {"--seed"}, {});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (parsed.positional.size() != 2)
        return Misuse("generate-products takes a folder and a count");
    long long count = 0, seed = 1;
    // The count is checked before the seed and the folder. Its range is 0 to 100000000, so 0 is
    // accepted.
    if (!ParseNumber(parsed.positional[1], 0, 100000000, count)) {
        return Misuse("the count must be a whole number from 0 to 100000000");
    }
    if (parsed.options.count("--seed") &&
        !ParseNumber(parsed.options["--seed"], 0, 1LL << 62, seed)) {
        return Misuse("--seed must be a whole number");
    }
    if (!ovrin::IsCompanyFolder(parsed.positional[0])) return NotACompany(parsed.positional[0]);
    ovrin::tools::ProgressLine progress(::isatty(STDERR_FILENO));
    // The same total is given to GenerateProducts and used as the denominator of the progress
    // line.
    const auto total = static_cast<std::size_t>(count);
    ovrin::Status generated = ovrin::demo::GenerateProducts(
        parsed.positional[0], total, static_cast<std::uint64_t>(seed),
        [&](std::size_t done) { progress.Update(done, total, "products"); });
    // The progress line is cleared before Finish can print an error.
    progress.Clear();
    return Finish(generated);
}

int ListProducts(const Arguments& args) {
    int status = 0;
    std::string folder = OneCompany("list-products", args, status);
    if (status) return status;
    // The CSV goes straight to standard output. Finish turns a failure into exit status 1 with a
    // message on standard error.
    return Finish(ovrin::sdo::WriteProductsCsv(folder, std::cout));
}

int ListTransactions(const Arguments& args) {
    int status = 0;
    std::string folder = OneCompany("list-transactions", args, status);
    if (status) return status;
    return Finish(ovrin::sdo::WriteTransactionsCsv(folder, std::cout));
}

int SetNextReference(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {}, {"--force"});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    const std::string usage = "set-next-reference takes a folder and a number from 1 to " +
                              std::to_string(ovrin::sdo::kHighestAdjustmentNumber);
    if (parsed.positional.size() != 2) return Misuse(usage);
    const std::string& number = parsed.positional[1];
    // The number is checked by hand for one to six decimal digits. That refuses signs, blanks and
    // empty text, and keeps std::stoll below from throwing.
    if (number.empty() || number.size() > 6 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
        return Misuse(usage);
    }
    const std::string& folder = parsed.positional[0];
    if (!ovrin::IsCompanyFolder(folder)) return NotACompany(folder);
    // At most six digits, so the value is at most 999999 and fits easily.
    const std::int64_t next = std::stoll(number);
    // --force is passed as a bool, and the outcome is turned into an exit status before the
    // confirmation is printed.
    int result = Finish(
        ovrin::sdo::SetNextAdjustmentNumber(folder, next, parsed.options.count("--force") > 0));
    if (result == 0) {
        std::cout << "The next adjustment in of the company in " << folder << " is "
                  << ovrin::sdo::AdjustmentInReference(next) << "\n";
    }
    return result;
}

int SetPriceRule(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {}, {"--off"});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    const bool off = parsed.options.count("--off") > 0;
    // With --off exactly one positional (the folder) is allowed, and without it exactly two; "DIR
    // RULE --off" is refused.
    if (parsed.positional.size() != (off ? 1u : 2u))
        return Misuse("set-price-rule takes a folder and a rule, or a folder and --off");
    std::string text;
    if (!off) {
        // A rule that does not parse is a misuse, and its parse error is shown as the message.
        ovrin::Result<ovrin::PriceRule> rule = ovrin::ParsePriceRule(parsed.positional[1]);
        if (!rule) return Misuse(rule.error());
        // PriceRuleText writes the parsed rule back out, and that text is what is stored and
        // echoed, not the argument as typed.
        text = ovrin::PriceRuleText(rule.value());
    }
    const std::string& folder = parsed.positional[0];
    if (!ovrin::IsCompanyFolder(folder)) return NotACompany(folder);
    // With --off the text stays empty, and SetPriceRule receives "" as the rule.
    int result = Finish(ovrin::sdo::SetPriceRule(folder, text));
    if (result == 0) {
        std::cout << "The company in " << folder
                  << (off ? " has no price rule" : " prices by the rule " + text) << "\n";
    }
    return result;
}

int ShowPriceRule(const Arguments& args) {
    int status = 0;
    std::string folder = OneCompany("price-rule", args, status);
    if (status) return status;
    ovrin::Result<std::string> rule = ovrin::sdo::ReadPriceRule(folder);
    if (!rule) return Fail(rule.error());
    // An empty stored rule is printed as "none".
    std::cout << (rule->empty() ? "none" : rule.value()) << "\n";
    return 0;
}

int MigrateToServer(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {"--server"}, {});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (parsed.positional.size() != 1) return Misuse("migrate-to-server takes one folder");
    // --server is required, so migrate-to-server never falls back to a default connection.
    if (!parsed.options.count("--server")) return Misuse("migrate-to-server needs --server");
    if (!ovrin::IsCompanyFolder(parsed.positional[0])) return NotACompany(parsed.positional[0]);
    // The folder and the connection text go to MigrateToServer as given; only the outcome decides
    // whether the confirmation is printed.
    int result =
        Finish(ovrin::sdo::MigrateToServer(parsed.positional[0], parsed.options["--server"]));
    if (result == 0) {
        std::cout << "The company in " << parsed.positional[0]
                  << " is on the server now; its file is kept as "
                  << ovrin::sdo::kMovedSetupFileName << "\n";
    }
    return result;
}

int InstallDemo(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {}, {});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (!parsed.positional.empty()) return Misuse("install-demo takes no arguments");
    // The installation root comes from Installation::ForUser, as in create and register, so all
    // three commands work on the same company list.
    ovrin::sdo::Installation installation = ovrin::sdo::Installation::ForUser();
    int result = Finish(ovrin::demo::InstallDemo(installation));
    if (result == 0) std::cout << "Installation ready in " << installation.root().string() << "\n";
    return result;
}

const ovrin::tools::CommandTable& Commands() {
    // The table is a function-local static, built on the first call and shared afterwards. Each
    // entry maps a command name to its usage line, its help text and the function that runs it.
    static const ovrin::tools::CommandTable commands = {
        {"create",
         {"create DIR --name NAME [--qty-dp N] [--unit-dp N] [--data-version V] [--user NAME] "
          "[--password-stdin] [--server CONNINFO]",
          "Creates a company in DIR. The user defaults to MANAGER with an empty password;\n"
          "--password-stdin reads the password from the first line of standard input.\n"
          "With --server the company is made in the empty PostgreSQL database CONNINFO\n"
          "names (\"host=... port=... dbname=... user=...\", never a password) and DIR\n"
          "holds only the file that names it.\n"
          "A new company's folders and file give other users no access; the group has what\n"
          "the umask allows. Where an accounts installation exists, the company is added to\n"
          "its company list. When it fails, the folders it made are removed again.",
          Create}},
        {"register",
         {"register DIR",
          "Adds the company in DIR to the accounts installation's company list (name, version\n"
          "and path), or brings its entry up to date; for a company made elsewhere or moved.\n"
          "The other lines of the list are kept as they are.",
          Register}},
        {"unregister",
         {"unregister DIR",
          "Takes DIR off the accounts installation's company list; the company itself is left\n"
          "alone, and DIR need not exist any more.",
          Unregister}},
        {"add-user",
         {"add-user DIR NAME [--password-stdin]",
          "Adds a user to the company. The password is typed twice on the terminal, never\n"
          "shown, or read from the first line of standard input with --password-stdin. A\n"
          "name is at most 30 characters; names compare ignoring case, and one in use is\n"
          "refused.",
          AddUser}},
        {"set-password",
         {"set-password DIR NAME [--password-stdin]",
          "Gives a user of the company a new password, read as add-user reads it.", SetPassword}},
        {"remove-user",
         {"remove-user DIR NAME",
          "Removes a user from the company; its postings keep its name. The company's last\n"
          "user is never removed.",
          RemoveUser}},
        {"list-users",
         {"list-users DIR", "Writes the names of the company's users, one a line.", ListUsers}},
        {"import-products",
         {"import-products DIR FILE.csv",
          "Adds the products of a CSV file whose header row names the fields, each once\n"
          "(STOCK_CODE, DESCRIPTION, SALES_PRICE, LAST_PURCHASE_PRICE, CUSTOM_1, CUSTOM_2,\n"
          "CUSTOM_3, WEB_PUBLISH, QTY_IN_STOCK, BARCODE, BARCODE_QTY). BARCODE holds the\n"
          "product's barcodes separated by \"|\"; a GTIN (8, 12, 13 or 14 digits) must have\n"
          "the right check digit and is kept as its GTIN-14. BARCODE_QTY gives the units\n"
          "of each barcode's box in the same places (\"1|12\"), 1 where blank or absent.\n"
          "A byte order mark at the start is skipped, blanks around a stock code are\n"
          "dropped, and codes and descriptions must be UTF-8 without control characters\n"
          "(line breaks, tabs). A bad row is reported by its line\n"
          "and nothing is added. A damaged company file is refused before any change.\n"
          "Prices are between 0 and 99999999, QTY_IN_STOCK between -99999999 and 99999999.\n"
          "FILE.csv is a regular file of at most 512 MiB, or - for standard input. It is\n"
          "added as it is read; on a terminal the count so far is shown on standard error.",
          ImportProducts}},
        {"add-barcode",
         {"add-barcode DIR CODE BARCODE [--pack N]",
          "Gives the product CODE one more barcode. A GTIN (8, 12, 13 or 14 digits) must\n"
          "have the right check digit and is kept as its GTIN-14, so its UPC-A and EAN-13\n"
          "forms are one barcode; a barcode another product has is refused. --pack N makes\n"
          "it the barcode of a box of N units (a case of 12: 12): a scan of it books N.",
          [](const Arguments& args) { return ChangeBarcode("add-barcode", args, true); }}},
        {"remove-barcode",
         {"remove-barcode DIR CODE BARCODE", "Takes a barcode off the product CODE.",
          [](const Arguments& args) { return ChangeBarcode("remove-barcode", args, false); }}},
        {"list-barcodes",
         {"list-barcodes DIR [CODE]",
          "Writes the barcodes of every product, or of the product CODE, as CSV\n"
          "(STOCK_CODE,BARCODE,BARCODE_QTY: the units of its box).",
          ListBarcodes}},
        {"generate-products",
         {"generate-products DIR N [--seed S]",
          "Adds N made-up products, each with one GTIN-13, the same ones for the same seed.\n"
          "A damaged company file is refused before any change. On a terminal the count\n"
          "so far is shown on standard error.",
          GenerateProducts}},
        {"list-products",
         {"list-products DIR", "Writes the company's products as CSV.", ListProducts}},
        {"list-transactions",
         {"list-transactions DIR", "Writes the company's stock transactions as CSV.",
          ListTransactions}},
        {"set-next-reference",
         {"set-next-reference DIR N [--force]",
          "Makes the company's next adjustment in take the number N (1 to 999999, AI and six\n"
          "digits), so that its series goes on from another system's or from where it stood\n"
          "before a restore; the numbers after it follow on. A number whose reference the\n"
          "company already holds is refused unless --force.",
          SetNextReference}},
        {"set-price-rule",
         {"set-price-rule DIR (RULE | --off)",
          "Gives the company the rule its sales prices follow at receipt: RULE is\n"
          "\"markup=PERCENT\" on the unit cost, then \"ending=.99\" (up to the next price\n"
          "with that ending) or \"step=0.05\" (to the nearest step, a half going up), and\n"
          "\"lowest-margin=PERCENT\", under which a sales price is asked about before Load;\n"
          "for example \"markup=40 ending=.99 lowest-margin=10\". --off takes the rule away.",
          SetPriceRule}},
        {"price-rule",
         {"price-rule DIR", "Writes the company's price rule, or \"none\".", ShowPriceRule}},
        {"migrate-to-server",
         {"migrate-to-server DIR --server CONNINFO",
          "Copies the company in DIR, every row, to the empty PostgreSQL database CONNINFO\n"
          "names, then makes DIR name the server; the company file is kept beside as\n"
          "setup.dta.sqlite. A database that holds data is refused. No one should be using\n"
          "the company while it moves.",
          MigrateToServer}},
        {"install-demo",
         {"install-demo",
          "Creates the accounts installation with its demo and practice companies (in\n"
          "$OVRIN_SAGE_INSTALL, or Sage/Accounts in the program's data folder). Running it\n"
          "again changes nothing.",
          InstallDemo}},
    };
    // A reference to the static table is returned, so nothing is copied for each call.
    return commands;
}

}  // namespace

int main(int argc, char** argv) {
    // RunCommand is given the program name, the table and the raw arguments, and its return value
    // becomes the process exit status.
    return ovrin::tools::RunCommand(kProgram, Commands(), argc, argv);
}
