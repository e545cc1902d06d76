#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo/product_generator.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"

namespace ovrin::bench {

// A company of generated products in a temporary folder, removed at the end of the run.
class BenchCompany {
  public:
    // server: libpq's connection text of an empty database to hold the company; empty for an
    // SQLite company.
    explicit BenchCompany(std::size_t products, std::string server = {}) {
        char pattern[] = "/tmp/ovrin-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        root_ = pattern;
        folder_ = root_ / "Accdata";
        sdo::CompanyDefinition definition;
        definition.name = "Benchmark Ltd";
        definition.server = std::move(server);
        auto started = std::chrono::steady_clock::now();
        Status built = sdo::CreateCompany(folder_, definition);
        if (built) built = demo::GenerateProducts(folder_, products, 1);
        if (!built) {
            std::fprintf(stderr, "could not build the benchmark company: %s\n",
                         built.error().c_str());
            std::abort();
        }
        std::printf(
            "company of %zu products built in %.1f s\n", products,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    ~BenchCompany() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
    std::filesystem::path folder_;
};

}  // namespace ovrin::bench
