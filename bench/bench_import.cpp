// Importing products: a CSV file of 1,000,000 generated products, each with a barcode, imported
// by torvadin-company into an empty company, from the file and through standard input. The
// memory the import took at its peak is set against the file's own bytes (goal: at most twice),
// and its time against writing the same file.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_company.h"
#include "platform/sdo/csv.h"

namespace {

namespace sdo = ovrin::sdo;
using Clock = std::chrono::steady_clock;

// One million products are written to the file, and the rates are worked out from this count.
constexpr std::size_t kProducts = 1000000;

// The child's wall time in seconds and its peak resident size in bytes.
struct Run {
    double seconds = 0;
    double peak_bytes = 0;
};

// Runs the company tool on its own, its standard input from stdin_file when given.
Run Import(const std::string& folder, const std::string& file, const char* stdin_file) {
    // The clock starts before fork, so process start and exit are part of the time.
    const auto started = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        // The tool's standard output goes to /dev/null so it does not mix with the report.
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        // With stdin_file given, the child's standard input is that file, which main pairs with
        // the file name "-".
        if (stdin_file) ::dup2(::open(stdin_file, O_RDONLY), STDIN_FILENO);
        ::execl(TORVADIN_COMPANY, "torvadin-company", "import-products", folder.c_str(),
                file.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; 127 then fails the status check in the parent.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // Any abnormal end or nonzero status ends the whole benchmark, since its figures would mean
    // nothing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the import failed\n");
        std::exit(1);
    }
    // wait4 reports the child's own usage; ru_maxrss is in kilobytes on Linux, hence the × 1024 to
    // get bytes.
    return {std::chrono::duration<double>(Clock::now() - started).count(),
            static_cast<double>(usage.ru_maxrss) * 1024};
}

}  // namespace

int main() {
    // An empty company; its root folder also holds the CSV file, and its company receives the
    // import from the file.
    ovrin::bench::BenchCompany first(0);
    const std::filesystem::path file = first.root() / "products.csv";
    const auto writing = Clock::now();
    {
        std::ofstream out(file, std::ios::binary);
        out << "STOCK_CODE,DESCRIPTION,SALES_PRICE,LAST_PURCHASE_PRICE,CUSTOM_1,CUSTOM_2,"
               "CUSTOM_3,WEB_PUBLISH,QTY_IN_STOCK,BARCODE\n";
        // The products are made 50,000 at a time, 20 batches in all; each batch starts after the
        // previous one, so the second starts at 50001.
        constexpr std::size_t kBatch = 50000;
        // Holds the two prices with two decimals each, and their trailing commas.
        char figures[96];
        for (std::size_t done = 0; done < kProducts; done += kBatch) {
            for (const sdo::ProductRow& row :
                 ovrin::demo::MakeProducts(kBatch, 1 + done, 1 + done)) {
                std::snprintf(figures, sizeof figures, "%.2f,%.2f,", row.sales_price,
                              row.last_purchase_price);
                // Text fields pass through CsvField, while numbers and the first barcode are
                // written bare.
                out << sdo::CsvField(row.stock_code) << ',' << sdo::CsvField(row.description) << ','
                    << figures << sdo::CsvField(row.custom_1) << ',' << sdo::CsvField(row.custom_2)
                    << ',' << sdo::CsvField(row.custom_3) << ',' << row.web_publish << ','
                    << row.qty_in_stock << ',' << row.barcodes.front() << '\n';
            }
        }
    }
    const double write_seconds = std::chrono::duration<double>(Clock::now() - writing).count();
    const double file_bytes = static_cast<double>(std::filesystem::file_size(file));
    // A second empty company, so the import from standard input also starts from nothing.
    ovrin::bench::BenchCompany second(0);

    const Run from_file = Import(first.folder().string(), file.string(), nullptr);
    const Run from_stdin = Import(second.folder().string(), "-", file.c_str());
    constexpr double kMiB = 1024.0 * 1024.0;
    std::printf("\n%zu products, %.1f MiB of CSV written in %.2f s\n", kProducts, file_bytes / kMiB,
                write_seconds);
    // For example, a peak of 120 MiB against a file of 80 MiB prints 1.50 x the file.
    for (const auto& [name, run] :
         {std::pair{"from the file", from_file}, std::pair{"from standard input", from_stdin}}) {
        std::printf(
            "import %-20s %6.2f s  %8.0f products/s  peak %6.1f MiB = %.2f x the file"
            " (goal <= 2.00)\n",
            name, run.seconds, static_cast<double>(kProducts) / run.seconds, run.peak_bytes / kMiB,
            run.peak_bytes / file_bytes);
    }
    return 0;
}
