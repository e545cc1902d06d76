/*
 * Sets up a demo installation one step at a time, and skips each step whose file already exists:
 * the two version files, then the demo and practice companies, then the remembered data path.
 * InstallDemo passes one Status through the steps and runs each step only while every earlier one
 * succeeded, so the first failure is what it returns. CreateIfMissing builds a company only when
 * its setup file is absent. It then adds the company to the installation's list unless an entry
 * already has the same folder path. A rerun therefore creates no second company and no second list
 * entry.
 */
#include "demo_installation.h"

#include <system_error>

#include "platform/base/whole_file.h"
#include "platform/sdo/company_file.h"
#include "product_generator.h"

namespace ovrin::demo {

using sdo::CompanyDefinition;
using sdo::Installation;

namespace {
// A file that exists is left untouched and counts as success. Otherwise the parent folder is
// created first so that WriteWholeFile has a place to write, and the write's status is the result.
Status WriteIfMissing(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    if (std::filesystem::exists(file, error)) return {};
    std::filesystem::create_directories(file.parent_path(), error);
    return WriteWholeFile(file, text);
}

Status CreateIfMissing(const Installation& installation, const std::filesystem::path& folder,
                       const CompanyDefinition& definition, std::size_t products,
                       std::uint64_t seed) {
    std::error_code error;
    // The company and its products are made only when the setup file is missing. A company made
    // earlier but never listed still reaches the registration check below.
    if (!std::filesystem::exists(sdo::SetupFileOf(folder), error)) {
        Status created = sdo::CreateCompany(folder, definition);
        if (!created) return created;
        Status filled = GenerateProducts(folder, products, seed);
        if (!filled) return filled;
    }
    Result<std::vector<sdo::InstalledCompany>> listed = installation.Companies();
    if (!listed) return Error{listed.error()};
    // An entry matches only when its path string equals the folder's string exactly.
    for (const sdo::InstalledCompany& company : listed.value()) {
        if (company.path == folder.string()) return {};
    }
    return installation.RegisterCompany(
        {definition.name, definition.data_version, folder.string()});
}
}  // namespace

Status InstallDemo(const Installation& installation) {
    Status step = WriteIfMissing(installation.VersionFile(),
                                 std::string("VERSION=") + kDemoVersion + "\r\nPLATFORM=64bit\r\n");
    if (step) {
        step = WriteIfMissing(installation.EngineVersionFile(),
                              std::string("VERSION=") + kDemoVersion + "\r\n");
    }
    CompanyDefinition demo;
    demo.name = "Ovrin Demo Trading Ltd";
    demo.data_version = kDemoVersion;
    // Seeds 1 and 2 give each company its own product set, and each set comes out the same on
    // every run.
    if (step) step = CreateIfMissing(installation, installation.DemoCompany(), demo, 320, 1);
    CompanyDefinition practice;
    practice.name = "Ovrin Practice Company Ltd";
    practice.qty_decimals = 0;
    practice.data_version = kDemoVersion;
    if (step)
        step = CreateIfMissing(installation, installation.PracticeCompany(), practice, 180, 2);
    std::error_code error;
    // The last data path is set only while SAGE.INI does not exist yet, so a path already stored
    // there is kept.
    if (step && !std::filesystem::exists(installation.SageIni(), error)) {
        step = installation.SetLastDataPath(installation.DemoCompany().string() + "/");
    }
    return step;
}

}  // namespace ovrin::demo
