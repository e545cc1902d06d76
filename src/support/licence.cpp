/*
 * Reads and records agreement to the licence in the program's settings section, and reads the
 * licence document as plain text.
 */
#include "licence.h"

#include "library_startup.h"
#include "platform/rtf/rtf_document.h"
#include "text_file.h"

namespace ovrin {

bool LicenceAgreed(const ProgramSection& program) {
    return program.Text(kEulaAgreeKey) == "Y";
}

Status RecordLicenceAgreement(const ProgramSection& program) {
    Status saved = program.Save(kEulaAgreeKey, "Y");
    // The first-run note is written only once agreement is saved; either failure is returned.
    if (saved) saved = program.Save(kFirstRunKey, "N");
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
