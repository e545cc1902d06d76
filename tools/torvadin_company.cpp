// torvadin-company: creates and inspects the company data the program works on.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "command_line.h"
#include "platform/base/whole_file.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/demo_installation.h"
#include "platform/sdo/installation.h"
#include "platform/sdo/migrate_to_server.h"

namespace {

using ovrin::Status;
using ovrin::tools::Arguments;

using ovrin::tools::Command;

int Fail(const std::string& message) {
    std::cerr << "torvadin-company: " << message << "\n";
    return 1;
}

int Finish(const Status& status) {
    return status ? 0 : Fail(status.error());
}

// Reads a whole number argument; false when the text is not one or is out of range.
bool ParseNumber(const std::string& text, long long low, long long high, long long& number) {
    if (text.empty()) return false;
    char* end = nullptr;
    number = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0' && number >= low && number <= high;
}

using ovrin::tools::Parsed;
using ovrin::tools::ParseOptions;

int Create(const Arguments& args) {
    Parsed parsed = ParseOptions(
        args, {"--name", "--qty-dp", "--unit-dp", "--data-version", "--user", "--server"},
        {"--password-stdin"});
    if (!parsed.error.empty()) return Fail(parsed.error);
    if (parsed.positional.size() != 1) return Fail("create takes one folder");
    if (!parsed.options.count("--name")) return Fail("create needs --name");
    ovrin::sdo::CompanyDefinition definition;
    definition.name = parsed.options["--name"];
    long long number = 0;
    if (parsed.options.count("--qty-dp")) {
        if (!ParseNumber(parsed.options["--qty-dp"], 0, 6, number)) {
            return Fail("--qty-dp must be a whole number from 0 to 6");
        }
        definition.qty_decimals = static_cast<int>(number);
    }
    if (parsed.options.count("--unit-dp")) {
        if (!ParseNumber(parsed.options["--unit-dp"], 0, 6, number)) {
            return Fail("--unit-dp must be a whole number from 0 to 6");
        }
        definition.unit_decimals = static_cast<int>(number);
    }
    if (parsed.options.count("--data-version"))
        definition.data_version = parsed.options["--data-version"];
    std::string user = parsed.options.count("--user") ? parsed.options["--user"] : "MANAGER";
    std::string password;
    if (parsed.options.count("--password-stdin")) {
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r') password.pop_back();
    }
    definition.users = {{user, password}};
    if (parsed.options.count("--server")) definition.server = parsed.options["--server"];
    return Finish(ovrin::sdo::CreateCompany(parsed.positional[0], definition));
}

int ImportProducts(const Arguments& args) {
    if (args.size() != 2) return Fail("import-products takes a folder and a CSV file");
    ovrin::Result<std::string> csv = ovrin::ReadWholeFile(args[1]);
    if (!csv) return Fail(csv.error());
    ovrin::Result<std::size_t> added = ovrin::sdo::ImportProductsCsv(args[0], csv.value(), args[1]);
    if (!added) return Fail(added.error());
    std::cout << added.value() << " products imported\n";
    return 0;
}

int GenerateProducts(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {"--seed"}, {});
    if (!parsed.error.empty()) return Fail(parsed.error);
    if (parsed.positional.size() != 2) return Fail("generate-products takes a folder and a count");
    long long count = 0, seed = 1;
    if (!ParseNumber(parsed.positional[1], 0, 100000000, count)) {
        return Fail("the count must be a whole number from 0 to 100000000");
    }
    if (parsed.options.count("--seed") &&
        !ParseNumber(parsed.options["--seed"], 0, 1LL << 62, seed)) {
        return Fail("--seed must be a whole number");
    }
    return Finish(ovrin::sdo::GenerateProducts(
        parsed.positional[0], static_cast<std::size_t>(count), static_cast<std::uint64_t>(seed)));
}

int ListProducts(const Arguments& args) {
    if (args.size() != 1) return Fail("list-products takes one folder");
    return Finish(ovrin::sdo::WriteProductsCsv(args[0], std::cout));
}

int ListTransactions(const Arguments& args) {
    if (args.size() != 1) return Fail("list-transactions takes one folder");
    return Finish(ovrin::sdo::WriteTransactionsCsv(args[0], std::cout));
}

int MigrateToServer(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {"--server"}, {});
    if (!parsed.error.empty()) return Fail(parsed.error);
    if (parsed.positional.size() != 1) return Fail("migrate-to-server takes one folder");
    if (!parsed.options.count("--server")) return Fail("migrate-to-server needs --server");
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
    if (!args.empty()) return Fail("install-demo takes no arguments");
    ovrin::sdo::Installation installation = ovrin::sdo::Installation::ForUser();
    int result = Finish(ovrin::sdo::InstallDemo(installation));
    if (result == 0) std::cout << "Installation ready in " << installation.root().string() << "\n";
    return result;
}

const ovrin::tools::CommandTable& Commands() {
    static const ovrin::tools::CommandTable commands = {
        {"create",
         {"create DIR --name NAME [--qty-dp N] [--unit-dp N] [--data-version V] [--user NAME] "
          "[--password-stdin] [--server CONNINFO]",
          "Creates a company in DIR. The user defaults to MANAGER with an empty password;\n"
          "--password-stdin reads the password from the first line of standard input.\n"
          "With --server the company is made in the empty PostgreSQL database CONNINFO\n"
          "names (\"host=... port=... dbname=... user=...\", never a password) and DIR\n"
          "holds only the file that names it.\n"
          "When it fails, the folders it made are removed again.",
          Create}},
        {"import-products",
         {"import-products DIR FILE.csv",
          "Adds the products of a CSV file whose header row names the fields, each once\n"
          "(STOCK_CODE, DESCRIPTION, SALES_PRICE, LAST_PURCHASE_PRICE, CUSTOM_1, CUSTOM_2,\n"
          "CUSTOM_3, WEB_PUBLISH, QTY_IN_STOCK). A byte order mark at the start is skipped,\n"
          "blanks around a stock code are dropped, and codes and descriptions must be UTF-8\n"
          "without control characters (line breaks, tabs). A bad row is reported by its line\n"
          "and nothing is added. A damaged company file is refused before any change.",
          ImportProducts}},
        {"generate-products",
         {"generate-products DIR N [--seed S]",
          "Adds N made-up products, the same ones for the same seed. A damaged company file\n"
          "is refused before any change.",
          GenerateProducts}},
        {"list-products",
         {"list-products DIR", "Writes the company's products as CSV.", ListProducts}},
        {"list-transactions",
         {"list-transactions DIR", "Writes the company's stock transactions as CSV.",
          ListTransactions}},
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
    return commands;
}

}  // namespace

int main(int argc, char** argv) {
    return ovrin::tools::RunCommand("torvadin-company", Commands(), argc, argv, 2);
}
