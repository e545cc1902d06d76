#pragma once

#include <filesystem>
#include <string>

#include "platform/base/result.h"
#include "program_section.h"

namespace ovrin {

// The end-user licence agreement is asked for once per user on a computer, by whichever front
// end runs first, and remembered in the settings store beside the program's other values.
bool LicenceAgreed(const ProgramSection& program);
Status RecordLicenceAgreement(const ProgramSection& program);

// The licence document, "Eula.rtf" in the documents folder.
std::filesystem::path LicenceDocument(const std::string& documents_folder);

// The licence as plain text, paragraphs on lines of their own; the viewer's message when the
// document is missing.
Result<std::string> LicencePlainText(const std::string& documents_folder);

}  // namespace ovrin
