#include "licence.h"

#include "library_startup.h"
#include "platform/rtf/rtf_document.h"
#include "text_file.h"

namespace ovrin {

bool LicenceAgreed(Library& library) {
    Result<std::string> agreed =
        library.store.Get(library.values.Startup.ProductKey, kProgramSection, kEulaAgreeKey, "");
    return agreed && agreed.value() == "Y";
}

Status RecordLicenceAgreement(Library& library) {
    const std::string& app = library.values.Startup.ProductKey;
    Status saved = library.store.Save(app, kProgramSection, kEulaAgreeKey, "Y");
    if (saved) saved = library.store.Save(app, kProgramSection, kFirstRunKey, "N");
    return saved;
}

std::filesystem::path LicenceDocument(const std::string& documents_folder) {
    return std::filesystem::path(documents_folder) / "Eula.rtf";
}

Result<std::string> LicencePlainText(const std::string& documents_folder) {
    std::string path = LicenceDocument(documents_folder).string();
    Result<std::string> rtf = ReadTextFile(path);
    if (!rtf) return Error{"Sorry - The licence file " + path + " is missing."};
    return rtf::ReadRtf(rtf.value()).PlainText();
}

}  // namespace ovrin
