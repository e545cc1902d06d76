// torvadin-batch: posts adjustments in from a CSV file, through the same posting, settings store
// and rounding as the window.

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "delivery/delivery_match.h"
#include "delivery/delivery_note.h"
#include "delivery/delivery_posting.h"
#include "entry/number_text.h"
#include "platform/base/input_file.h"
#include "platform/base/utf8.h"
#include "platform/base/whole_file.h"
#include "platform/registry/settings_store.h"
#include "platform/sdo/company_file.h"
#include "posting/adjustment_batch.h"
#include "posting/adjustment_file.h"
#include "posting/adjustment_in.h"
#include "program_info.h"
#include "support/command_line.h"
#include "support/company_connection.h"
#include "support/environment_checks.h"
#include "support/library.h"
#include "support/library_startup.h"
#include "support/licence.h"
#include "terminal_input.h"
#include "terminal_progress.h"

// The labels draw with Qt: built only with the windows.
#ifdef OVRIN_LABELS
#include <QGuiApplication>

#include "labels/label_layout.h"
#include "labels/label_painter.h"
#include "labels/label_source.h"
#include "labels/label_zpl.h"
#endif

namespace {

using ovrin::tools::Arguments;
namespace fs = std::filesystem;

// Exit status for a usage mistake, which Fail also returns for any failure it reports.
constexpr int kUsageError = 2;
// Posting needs the licence agreed on this computer.
constexpr const char* kLicenceNotAgreed =
    "the licence has not been agreed on this computer: read it with \"torvadin-batch licence\" "
    "and agree with \"torvadin-batch licence --agree\"";
// The width the licence text is wrapped to, measured in characters as CountCharacters counts them.
constexpr std::size_t kTextWidth = 78;
// A file this short is posted before a progress bar would be read.
constexpr std::size_t kFewestLinesForProgress = 100;
// Where the licence document is looked for when none lies beside the program.
constexpr const char* kSharedDocuments = "/usr/share/ovrin-torvadin";

// The most characters of one message shown: a file's text quoted in it is cut there.
constexpr std::size_t kMostShown = 500;

// A message as a terminal shows it whatever the file held (see PrintableLine).
std::string Shown(const std::string& text) {
    return ovrin::PrintableLine(text, kMostShown);
}

// Every failure sent here prints the message after the program's name and exits with status 2, the
// same status as a usage mistake.
int Fail(const std::string& message) {
    std::cerr << "torvadin-batch: " << Shown(message) << "\n";
    return kUsageError;
}

// A mistake on the command line rather than a failure of the command.
int Misuse(const std::string& message) {
    return ovrin::tools::UsageError("torvadin-batch", message, "");
}

// The library's messages go to standard error; there is nobody to answer a question.
class ConsolePrompts : public ovrin::UserPrompts {
  public:
    // The text is passed through Shown, but the title is printed as given.
    void Message(const std::string& text, const std::string& title, ovrin::MessageIcon) override {
        std::cerr << "torvadin-batch: " << title << ": " << Shown(text) << "\n";
    }
    // Every question is answered no, so whatever the library asked to change is left alone, and
    // the line printed says so.
    bool Confirm(const std::string& text, const std::string& title) override {
        std::cerr << "torvadin-batch: " << title << ": " << Shown(text) << " (not changed)\n";
        return false;
    }
    void ShowBusyNotice(const std::string& text) override {
        std::cerr << "torvadin-batch: " << Shown(text) << "\n";
    }
    void HideBusyNotice() override {}
    // A pause the library asks for really blocks the calling thread for its whole duration.
    void Pause(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};

using ovrin::tools::Forget;
using ovrin::tools::Parsed;
using ovrin::tools::ParseOptions;
using ovrin::tools::ReadHiddenLine;

// The library over the user's own settings store and accounts installation, as the window's.
struct Session {
    // Declared before library, so the prompts are built first and outlive the library they are
    // handed to.
    ConsolePrompts prompts;
    std::unique_ptr<ovrin::Library> library;
    std::string error;

    // When the settings store cannot be opened, library stays null and error holds the reason.
    // Callers check library before they use it.
    Session() {
        ovrin::Result<ovrin::registry::SettingsStore> store =
            ovrin::registry::SettingsStore::OpenForUser();
        if (!store) {
            error = store.error();
            return;
        }
        library = std::make_unique<ovrin::Library>(std::move(store.value()),
                                                   ovrin::sdo::Installation::ForUser(), prompts);
        library->values.Startup.ProductKey = ovrin::kProductKey;
    }
    // Needs library, so it is called only after the store has opened.
    std::string Remembered(const char* key) { return library->Program().Text(key); }
};

// The company (--company, else the one remembered), the user (--user, else the one remembered,
// else MANAGER) and the password (--password-stdin) the session signs in with; why not, when
// no company is known.
std::string ChooseCompanyAndUser(Parsed& parsed, Session& session) {
    // The choices are written into the library's session values rather than returned. The return
    // value is only the reason for failing.
    ovrin::SageSession& sage = session.library->values.Session;
    if (parsed.Has("--company")) {
        std::error_code error;
        // A relative --company is made absolute against the current folder. If that fails, the
        // path is kept as typed.
        fs::path absolute = fs::absolute(parsed.options["--company"], error);
        sage.SageDataPath = error ? parsed.options["--company"] : absolute.string();
    } else {
        sage.SageDataPath = session.Remembered(ovrin::kDataPathKey);
        if (sage.SageDataPath.empty()) {
            // Returns before a user is chosen or a password read, so no password is asked for when
            // there is no company.
            return "no company is remembered: open one in the program, or give --company DIR";
        }
    }
    sage.SageUserName =
        parsed.Has("--user") ? parsed.options["--user"] : session.Remembered(ovrin::kUserNameKey);
    if (sage.SageUserName.empty()) sage.SageUserName = "MANAGER";  // as the window starts
    // The password is read only with --password-stdin. Otherwise the session's password is left as
    // it is.
    if (parsed.Has("--password-stdin")) sage.SagePassword = ReadHiddenLine("Password: ");
    return "";
}

// A command that posts: its session, the licence agreed, the company and user chosen; why not.
std::string StartPosting(Parsed& parsed, Session& session) {
    // Checked in this order: a session whose store did not open gives its own error, then the
    // licence, and only then the company, user and password.
    if (!session.library) return session.error;
    if (!ovrin::LicenceAgreed(session.library->Program())) return kLicenceNotAgreed;
    return ChooseCompanyAndUser(parsed, session);
}

// Every argument is parsed and checked before a session is opened, so a usage mistake never
// touches the settings store or reads a password.
int Post(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {"--company", "--user", "--rejects", "--price-rule"},
                                 {"--password-stdin", "--dry-run", "--stop-on-error", "--quiet"});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (parsed.positional.size() != 1) return Misuse("post takes one CSV file");
    std::optional<ovrin::PriceRule> price_rule;
    if (parsed.Has("--price-rule")) {
        ovrin::Result<ovrin::PriceRule> rule =
            ovrin::ParsePriceRule(parsed.options["--price-rule"]);
        if (!rule) return Misuse(rule.error());
        price_rule = rule.value();
    }
    if (parsed.positional[0] == "-") {
        return Misuse(
            "post reads a file, not standard input: what it posted is kept beside the file "
            "(FILE.csv.posted), so that a run again never posts a line twice");
    }
    Session session;
    // The password, when asked for, is read here, after every argument check has passed.
    if (std::string why = StartPosting(parsed, session); !why.empty()) return Fail(why);
    ovrin::Library& library = *session.library;
    ovrin::SageSession& sage = library.values.Session;

    // Quiet: the summary alone, and what went wrong.
    const bool quiet = parsed.Has("--quiet");
    // The bar is drawn only when standard error is a terminal and --quiet is not given.
    ovrin::tools::ProgressLine bar(!quiet && ::isatty(STDERR_FILENO));
    ovrin::BatchOptions options;
    options.dry_run = parsed.Has("--dry-run");
    options.stop_on_error = parsed.Has("--stop-on-error");
    if (parsed.Has("--rejects")) options.rejects = parsed.options["--rejects"];
    options.price_rule = price_rule;
    ovrin::BatchReport report;
    // Each report clears the bar first, so a line of output never lands in the middle of the
    // progress line.
    report.line = [&](const std::string& text) {
        if (quiet) return;
        bar.Clear();
        std::cout << Shown(text) << "\n" << std::flush;
    };
    report.notice = [&](const std::string& text) {
        bar.Clear();
        std::cerr << "torvadin-batch: " << Shown(text) << "\n";
    };
    // Files of at most kFewestLinesForProgress lines draw no bar: a total of 100 never does, 101
    // does.
    report.progress = [&](std::size_t done, std::size_t total) {
        if (total > kFewestLinesForProgress) bar.Update(done, total, "lines");
    };
    ovrin::Result<ovrin::BatchSummary> summary =
        ovrin::RunAdjustmentBatch(library.Company(), library.installation, library.store,
                                  parsed.positional[0], options, report);
    // The password is wiped as soon as the batch returns, before any result is printed.
    Forget(sage.SagePassword);
    bar.Clear();
    if (!summary) {
        // Said only where the error leaves no line in doubt.
        const bool in_doubt = summary.error().find("may have been posted") != std::string::npos;
        return Fail(summary.error() + (in_doubt ? "" : " (nothing was posted)"));
    }
    std::cout << summary->Text() << "\n" << std::flush;
    if (!summary->stopped.empty())
        std::cerr << "torvadin-batch: " << Shown(summary->stopped) << "\n";
    // A report that never arrived is no success, whatever was posted: the summary goes where it
    // can still be read.
    if (std::cout.fail()) {
        std::cerr << "torvadin-batch: standard output could not be written; "
                  << Shown(summary->Text()) << "\n";
        return kUsageError;
    }
    // Otherwise the exit status comes from the summary.
    return summary->ExitStatus();
}

// A supplier's note posted as delivered: every line as the note says, in one company transaction,
// once for the note's supplier and number whatever computer posts it.
int Delivery(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {"--company", "--user", "--note", "--supplier"},
                                 {"--password-stdin", "--dry-run", "--quiet"});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (parsed.positional.size() != 1) return Misuse("delivery takes one note (CSV or XML)");
    // With --password-stdin the password would be read from standard input after the note had
    // already used it up, so the two together are refused.
    if (parsed.positional[0] == "-" && parsed.Has("--password-stdin")) {
        return Misuse("standard input cannot hold both the note and the password");
    }
    ovrin::Result<std::string> text =
        ovrin::ReadInputFile(parsed.positional[0], ovrin::delivery::kDeliveryNoteLimit);
    if (!text) return Fail(text.error());
    ovrin::Result<ovrin::delivery::DeliveryNote> note =
        ovrin::delivery::ReadDeliveryNote(text.value());
    if (!note) return Fail(parsed.positional[0] + ": " + note.error());
    // A note that does not name itself is named on the command line.
    for (auto [option, field] :
         {std::pair{"--note", &note->number}, std::pair{"--supplier", &note->supplier}}) {
        if (parsed.Has(option)) *field = parsed.options[option];
        if (field->empty())
            return Misuse(std::string("the note gives no ") +
                          (field == &note->number ? "number" : "supplier") + ": give " + option);
    }
    Session session;
    if (std::string why = StartPosting(parsed, session); !why.empty()) return Fail(why);
    ovrin::Library& library = *session.library;
    const std::string& data_path = library.values.Session.SageDataPath;
    // The folder is checked before connecting, so a wrong folder gets its own message instead of a
    // sign-in failure.
    if (!ovrin::IsCompanyFolder(data_path)) return Fail(ovrin::InvalidDataPathMessage(data_path));
    ovrin::CompanyConnection connection(library.Company());
    // The password is wiped right after the connection signs in, whether or not the sign-in
    // succeeded.
    Forget(library.values.Session.SagePassword);
    if (!connection) return Fail(connection.WhySignInFailed(data_path));
    ovrin::PostingContext context = ovrin::PostingContextOf(library.values, library.store);
    // The note's lines are moved into the match. From here on only the note's number and supplier
    // are used.
    ovrin::Result<std::vector<ovrin::delivery::MatchedLine>> matched =
        ovrin::delivery::MatchNote(connection.workspace(), std::move(note->lines),
                                   context.qty_decimals, context.unit_decimals);
    if (!matched) return Fail(ovrin::CompanyUnreachableText(matched.error()));

    // Every line told before anything is posted: what it books and where its cost comes from.
    const bool quiet = parsed.Has("--quiet");
    std::vector<ovrin::delivery::DeliveredLine> lines;
    std::size_t unknown = 0;
    // Every unknown line is reported, not just the first, and the loop carries on. Any unknown
    // line blocks the posting below.
    for (const ovrin::delivery::MatchedLine& line : matched.value()) {
        const std::string where = "line " + std::to_string(line.note.line) + ": ";
        if (line.stock_code.empty()) {
            ++unknown;
            std::cerr << "torvadin-batch: " << Shown(where + "no product has " + line.Named())
                      << "\n";
            continue;
        }
        if (!quiet) {
            std::cout << Shown(where + line.stock_code + " " + line.units + " at " +
                               line.unit_cost +
                               (line.cost_from_note ? " (the note's cost)"
                                                    : " (the last purchase price)"))
                      << "\n";
        }
        lines.push_back({line.stock_code, line.description, line.units, line.unit_cost,
                         line.note.lot, line.note.expiry});
    }
    const std::string named = "Delivery note " + note->number + " from " + note->supplier;
    // Exits with 1, posting nothing, when even one line is unknown. The message picks singular or
    // plural from the count.
    if (unknown > 0) {
        std::cerr << "torvadin-batch: " << Shown(named) << " was not posted: " << unknown
                  << (unknown == 1 ? " line names" : " lines name")
                  << " no product of the company\n";
        return 1;
    }
    // A dry run is reached only when every line is known, so its count is of the lines that really
    // would be posted.
    if (parsed.Has("--dry-run")) {
        std::cout << Shown(named) << ": " << lines.size() << " lines would be posted\n";
        return 0;
    }
    ovrin::delivery::DeliveryPosting posted =
        ovrin::delivery::PostDelivery(context, note->supplier, note->number, lines);
    if (!posted) {
        std::cerr << "torvadin-batch: " << Shown(posted.why)
                  << (posted.unknown ? "; whether the note arrived is not known: post it again, "
                                       "which a note that arrived refuses"
                                     : "")
                  << "\n";
        // Exit status 2 when the commit's outcome is unknown, 1 when the posting was refused
        // outright.
        return posted.unknown ? kUsageError : 1;
    }
    // Reports the number of lines and the range of references, from the first posted line's to the
    // last.
    std::cout << Shown(named) << " posted: " << posted.references.size() << " lines, "
              << posted.references.front() << " to " << posted.references.back() << "\n"
              << std::flush;
    return std::cout.fail() ? kUsageError : 0;
}

// Paragraphs broken between words into lines a terminal shows whole.
std::string Wrapped(const std::string& text, std::size_t width) {
    // A word longer than width sits alone on its line, uncut, and a blank input line stays blank.
    // For example, at width 10, "aaa bbb ccc" gives "aaa bbb" then "ccc", because 7 + 1 + 3 = 11 >
    // 10.
    std::string out, line;
    std::istringstream paragraphs(text);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        std::istringstream words(paragraph);
        std::string word;
        line.clear();
        while (words >> word) {
            if (!line.empty() &&
                ovrin::CountCharacters(line) + 1 + ovrin::CountCharacters(word) > width) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        out += line + "\n";
    }
    return out;
}

// Needs only the session, with no licence agreed and no company chosen, so it can be run before
// agreeing.
int Licence(const Arguments& args) {
    Parsed parsed = ParseOptions(args, {}, {"--agree"});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (!parsed.positional.empty()) return Misuse("licence takes no file");
    Session session;
    if (!session.library) return Fail(session.error);
    if (parsed.Has("--agree")) {
        ovrin::Status recorded = ovrin::RecordLicenceAgreement(session.library->Program());
        if (!recorded) return Fail(recorded.error());
        std::cout << "The licence is agreed for " << ovrin::kProgramTitle << " on this computer.\n";
        return 0;
    }
    // Beside the program in a build, in the shared documents folder when installed.
    std::string folder = ovrin::ResolveFolderIdentifier("APPPATH");
    // The folder given for APPPATH is used when the licence document exists there. Otherwise the
    // shared folder is used, and whether the text can be read there is left to LicencePlainText.
    if (!fs::exists(ovrin::LicenceDocument(folder))) folder = kSharedDocuments;
    ovrin::Result<std::string> text = ovrin::LicencePlainText(folder);
    if (!text) return Fail(text.error());
    std::cout << Wrapped(text.value(), kTextWidth);
    // The hint goes to standard error, so standard output carries only the wrapped licence.
    if (!ovrin::LicenceAgreed(session.library->Program())) {
        std::cerr << "To agree to it: torvadin-batch licence --agree\n";
    }
    return 0;
}

using ovrin::tools::Command;

#ifdef OVRIN_LABELS
// Qt's own chatter (a desktop's theme asking D-Bus, a missing runtime folder) is not this
// program's output; its failures reach the user through the results it returns.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Every other message type is dropped. Only a fatal one is printed, before Qt ends the
    // process.
    if (type == QtFatalMsg) std::cerr << "torvadin-batch: " << message.toStdString() << "\n";
}

// The labels' products as the company holds them, read under the user's sign-in.
// A delivery note's lines are its products found in the company, each as many units as the
// note says were sent.
ovrin::Result<std::vector<ovrin::labels::Label>> LabelsOfCompany(
    ovrin::Library& library, std::vector<ovrin::labels::ReceivedLine> lines,
    const std::optional<ovrin::delivery::DeliveryNote>& note, ovrin::labels::LabelCount count,
    ovrin::labels::Gs1Symbol symbol) {
    const std::string& data_path = library.values.Session.SageDataPath;
    if (!ovrin::IsCompanyFolder(data_path)) {
        return ovrin::Error{ovrin::InvalidDataPathMessage(data_path)};
    }
    ovrin::CompanyConnection connection(library.Company());
    if (!connection) return ovrin::Error{connection.WhySignInFailed(data_path)};
    // Each note line is matched against the company. The first unknown product fails the whole run
    // here, whereas delivery lists every unknown line. Matched lines are added after any lines
    // passed in.
    if (note) {
        ovrin::Result<std::vector<ovrin::delivery::MatchedLine>> matched =
            ovrin::delivery::MatchNote(connection.workspace(), note->lines,
                                       library.values.Company.QtyDecimals,
                                       library.values.Company.UnitDecimals);
        if (!matched) return ovrin::Error{ovrin::CompanyUnreachableText(matched.error())};
        for (const ovrin::delivery::MatchedLine& line : matched.value()) {
            if (line.stock_code.empty()) {
                return ovrin::Error{"line " + std::to_string(line.note.line) + ": no product has " +
                                    line.Named()};
            }
            // The line's units text becomes a number through ReadNumber.
            lines.push_back({.stock_code = line.stock_code,
                             .quantity = ovrin::ReadNumber(line.units),
                             .line = line.note.line,
                             .lot = line.note.lot,
                             .expiry = line.note.expiry});
        }
    }
    return ovrin::labels::LabelsForLines(data_path, lines, count, symbol);
}

// Whether a file is a supplier's delivery note rather than a file as post reads it: XML, or CSV
// with EXPECTED_QTY.
bool IsDeliveryNote(const std::string& text) {
    // Any run of the listed characters, in any order, is skipped, so a file that opens with them
    // and then a '<' is still taken as XML.
    std::size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string::npos && text[first] == '<') return true;
    // Only the first line is searched, with case ignored, and a text with no newline is all
    // header. For example, "stock_code,expected_qty" is a note, while "STOCK_CODE,QUANTITY" is
    // not.
    std::string header = text.substr(0, text.find('\n'));
    for (char& c : header)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return header.find("EXPECTED_QTY") != std::string::npos;
}

// The labels' bytes, PDF or ZPL, to the file named or to standard output ("-"), and the count
// said where the user sees it.
int WriteLabels(const std::string& output, const std::string& bytes, std::size_t count,
                bool quiet) {
    // Standard output carries only the label bytes, and the count goes to standard error so it
    // stays out of them.
    if (output == "-") {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) << std::flush;
        if (std::cout.fail()) return Fail("standard output could not be written");
        if (!quiet) std::cerr << count << " labels written to standard output\n";
        return 0;
    }
    // Whole on the disk before it takes the name; with the mode of the company's shared files.
    ovrin::Status written = ovrin::WriteWholeFile(output, bytes, ovrin::sdo::kSharedFileMode);
    if (!written) return Fail("the file " + output + " could not be written: " + written.error());
    // With a named file the count goes to standard output, which the labels do not use.
    if (!quiet) std::cout << count << " labels written to " << output << "\n" << std::flush;
    if (std::cout.fail()) return Fail("standard output could not be written");
    return 0;
}

int Labels(const Arguments& args) {
    // Every option is checked before the file is read or a session opened.
    Parsed parsed = ParseOptions(
        args, {"--output", "--company", "--user", "--per", "--stock", "--gs1", "--format"},
        {"--password-stdin", "--quiet"});
    if (!parsed.error.empty()) return Misuse(parsed.error);
    if (parsed.positional.size() != 1) return Misuse("labels takes one CSV file");
    if (!parsed.Has("--output")) return Misuse("labels needs --output FILE.pdf");
    std::string format = parsed.Has("--format") ? parsed.options["--format"] : "pdf";
    if (format != "pdf" && format != "zpl") return Misuse("--format is pdf or zpl");
    // Only a PDF is refused on a terminal. ZPL may be written to one.
    if (format == "pdf" && parsed.options["--output"] == "-" && ::isatty(STDOUT_FILENO))
        return Misuse("--output - would write the PDF to the terminal; send it to a file");
    // A line is one lot: a label a lot is a label a line.
    std::string per = parsed.Has("--per") ? parsed.options["--per"] : "line";
    // Both line and lot become LabelCount::PerLine below; only unit gives a different count.
    if (per != "line" && per != "lot" && per != "unit") return Misuse("--per is line, lot or unit");
    std::string gs1 = parsed.Has("--gs1") ? parsed.options["--gs1"] : "gs1-128";
    if (gs1 != "gs1-128" && gs1 != "datamatrix") return Misuse("--gs1 is gs1-128 or datamatrix");
    std::string stock_name = parsed.Has("--stock") ? parsed.options["--stock"] : "a4-3x8";
    std::optional<ovrin::labels::LabelStock> stock = ovrin::labels::StockNamed(stock_name);
    if (!stock) return Misuse("--stock is a4-3x8, a4-2x7 or roll-62");
    // With --password-stdin the password would be read from standard input after the file had
    // already used it up, so the two together are refused.
    if (parsed.positional[0] == "-" && parsed.Has("--password-stdin")) {
        return Misuse("standard input cannot hold both the file and the password");
    }
    ovrin::Result<std::string> text =
        ovrin::ReadInputFile(parsed.positional[0], ovrin::kAdjustmentFileLimit);
    if (!text) return Fail(text.error());
    std::vector<ovrin::labels::ReceivedLine> lines;
    std::optional<ovrin::delivery::DeliveryNote> note;
    if (IsDeliveryNote(text.value())) {
        ovrin::Result<ovrin::delivery::DeliveryNote> read =
            ovrin::delivery::ReadDeliveryNote(text.value());
        if (!read) return Fail(parsed.positional[0] + ": " + read.error());
        note = std::move(read.value());
    } else {
        auto read = ovrin::labels::ReceivedLinesOf(text.value());
        if (!read) return Fail(parsed.positional[0] + ": " + read.error());
        lines = std::move(read.value());
    }

    Session session;
    // The licence is not checked here. The command goes straight to choosing the company and user.
    if (!session.library) return Fail(session.error);
    if (std::string why = ChooseCompanyAndUser(parsed, session); !why.empty()) return Fail(why);
    auto labels = LabelsOfCompany(
        *session.library, std::move(lines), note,
        per == "unit" ? ovrin::labels::LabelCount::PerUnit : ovrin::labels::LabelCount::PerLine,
        gs1 == "datamatrix" ? ovrin::labels::Gs1Symbol::DataMatrix
                            : ovrin::labels::Gs1Symbol::Gs1_128);
    // The password is wiped once LabelsOfCompany has signed in and read the products, whether or
    // not it succeeded.
    Forget(session.library->values.Session.SagePassword);
    if (!labels) return Fail(labels.error());
    const std::string& output = parsed.options["--output"];
    // ZPL needs no Qt, so the application below is created only for a PDF.
    if (format == "zpl") {
        ovrin::Result<std::string> zpl = ovrin::labels::LabelsZpl(*stock, labels.value());
        if (!zpl) return Fail(zpl.error());
        return WriteLabels(output, zpl.value(), labels->size(), parsed.Has("--quiet"));
    }

    // Fonts need a GUI application. It never shows a window, so it needs no display, and no
    // desktop theme either: a theme may load GTK, which ends the process without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qInstallMessageHandler(QuietQt);
    // The application keeps references to argc and argv. These are locals, so they live until
    // Labels returns, after the application is gone.
    int argc = 1;
    char name[] = "torvadin-batch";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    // The PDF itself goes to standard output; what is said about it, to standard error.
    ovrin::Result<std::string> pdf = ovrin::labels::LabelsPdf(*stock, labels.value());
    if (!pdf) return Fail(pdf.error());
    return WriteLabels(output, pdf.value(), labels->size(), parsed.Has("--quiet"));
}
#endif

// Built once, on the first call. labels is in the table only in builds with OVRIN_LABELS, so it is
// an unknown command elsewhere.
const ovrin::tools::CommandTable& Commands() {
    static const ovrin::tools::CommandTable commands = {
        {"post",
         {"post FILE.csv [--company DIR] [--user NAME] [--password-stdin] [--dry-run] "
          "[--stop-on-error] [--rejects FILE.csv] [--price-rule RULE] [--quiet]",
          "Posts one adjustment in for each line of FILE.csv, as the program's Load posts it.\n"
          "\n"
          "The header row names the columns, in any order, case ignored: STOCK_CODE and\n"
          "QUANTITY, TOTAL_COST or UNIT_COST, and optionally SALE_PRICE (empty: the sales\n"
          "price stays as it is), DETAILS (empty: the product's description), and LOT and\n"
          "EXPIRY (YYYY-MM-DD), the lot and expiry date of the box, kept with the line.\n"
          "Numbers are digits with a point for decimals (\"1250.00\", never \"1,250.00\").\n"
          "\n"
          "Every line is checked against the company before anything is posted; refused lines\n"
          "are reported and the others posted. Each line's outcome goes to standard output,\n"
          "then a summary. FILE.csv.posted records what is posted, so a rerun after a crash\n"
          "posts the rest and never a line twice.\n"
          "\n"
          "  --company DIR     the company folder (default: the one the program remembers)\n"
          "  --user NAME       the user to sign in as (default: the one the program remembers)\n"
          "  --password-stdin  read the password from the first line of standard input\n"
          "  --dry-run         check every line and report, post nothing\n"
          "  --stop-on-error   post nothing when a line is refused by the checks, and stop at\n"
          "                    the first line the company refuses\n"
          "  --rejects FILE.csv  write the refused lines there, as they were, with a REASON\n"
          "                    column; once mended, that file can be posted as it is (not\n"
          "                    the file posted nor its record FILE.csv.posted)\n"
          "  --price-rule RULE the sales price of each line without SALE_PRICE: a markup on\n"
          "                    its unit cost, then up to an ending or to the nearest step, as\n"
          "                    \"markup=40 ending=.99\" or \"markup=40 step=0.05\" (a line\n"
          "                    of zero cost keeps the product's price)\n"
          "  --quiet           print only the summary, and what went wrong\n"
          "\n"
          "An option's value may also follow an equals sign (--company=DIR).\n"
          "\n"
          "Exit status: 0 every line posted, 1 a line was refused, 2 a usage, file or\n"
          "sign-in error (nothing posted), or the company stopped answering or could store\n"
          "no more, as on a full disk (the lines being posted are asked about on the next\n"
          "run).",
          Post}},
        {"delivery",
         {"delivery NOTE [--note NUMBER] [--supplier NAME] [--company DIR] [--user NAME] "
          "[--password-stdin] [--dry-run] [--quiet]",
          "Posts a supplier's delivery note as delivered: every line as the note says, in one\n"
          "company transaction, each an adjustment in with its own reference. NOTE is a UBL\n"
          "2.1 despatch advice (XML: its cbc:ID, the despatching supplier's name, each\n"
          "despatch line's delivered quantity, the item's GTIN or the seller's item code,\n"
          "lot and expiry) or CSV with STOCK_CODE and EXPECTED_QTY, and optionally\n"
          "TOTAL_COST or UNIT_COST, LOT, EXPIRY, DELIVERY_NOTE and SUPPLIER. A case's GTIN\n"
          "books the case's units. A line's cost is the note's, else the product's last\n"
          "purchase price; each line is shown with it before anything is posted. A line\n"
          "whose product the company does not know is listed and nothing is posted. A note\n"
          "is posted once, by its supplier and number, from whatever computer: a second\n"
          "posting is refused, saying when and by whom the first was made.\n"
          "\n"
          "  --note NUMBER      the note's number, where the note gives none\n"
          "  --supplier NAME    the supplier, where the note gives none\n"
          "  --dry-run          show what would be posted, post nothing\n"
          "\n"
          "Exit status: 0 posted, 1 not posted (an unknown product, a refused line, a note\n"
          "posted before), 2 a usage, file or sign-in error, or no answer to the commit.",
          Delivery}},
#ifdef OVRIN_LABELS
        {"labels",
         {"labels FILE.csv --output FILE.pdf [--per line|lot|unit] "
          "[--stock a4-3x8|a4-2x7|roll-62] [--gs1 gs1-128|datamatrix] [--format pdf|zpl] "
          "[--company DIR] [--user NAME] [--password-stdin] [--quiet]",
          "Writes the shelf labels of the products of FILE.csv (a file as post reads it, or a\n"
          "delivery note as delivery reads it) to a\n"
          "PDF: each label shows the stock code, the description, the sales price and a\n"
          "barcode, the product's GTIN as EAN-13 when it has one, else Code 128 of its code.\n"
          "A line with a LOT or an EXPIRY gets GS1-128 (or GS1 DataMatrix) holding (01) the\n"
          "GTIN, (17) the expiry and (10) the lot, when its product has a GTIN.\n"
          "The sales price is the line's SALE_PRICE where it gives one, else the company's.\n"
          "The company is read signed in, as post signs in. FILE.csv is a regular file of at\n"
          "most 64 MiB, or - for standard input.\n"
          "\n"
          "  --output FILE.pdf  where the labels go; - for standard output (a PDF not to a\n"
          "                     terminal)\n"
          "  --per line|lot|unit  one label for each line, that is each lot (default), or for\n"
          "                     each unit received\n"
          "  --stock NAME       a4-3x8 (A4, 24 labels of 70 x 37 mm; the default), a4-2x7\n"
          "                     (A4, 14 of 99.1 x 38.1 mm) or roll-62 (62 x 29 mm labels)\n"
          "  --gs1 SYMBOL       gs1-128 (default) or datamatrix, for lines with a lot or expiry\n"
          "  --format FORMAT    pdf (default), or zpl for a thermal printer at 203 dpi: one\n"
          "                     label of the stock's size each, a run of equal ones printed\n"
          "                     as copies\n"
          "  --company DIR      the company folder (default: the one the program remembers)\n"
          "  --user NAME        the user to sign in as (default: the one the program remembers)\n"
          "  --password-stdin   read the password from the first line of standard input\n"
          "  --quiet            print nothing when the labels are written",
          Labels}},
#endif
        {"licence",
         {"licence [--agree]",
          "Prints the End User Licence Agreement. With --agree, records that you agree to it,\n"
          "as the program does when it first starts; posting needs the agreement.",
          Licence}},
    };
    return commands;
}

}  // namespace

int main(int argc, char** argv) {
    return ovrin::tools::RunCommand("torvadin-batch", Commands(), argc, argv);
}
