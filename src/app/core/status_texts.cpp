#include "status_texts.h"

#include "platform/base/ascii_case.h"
#include "program_info.h"
#include "support/text_fields.h"

namespace ovrin {

std::string ProductCountMessage(long count) {
    return std::string("There ") + (count == 1 ? "is " : "are ") + std::to_string(count) +
           " Product" + (count == 1 ? "" : "s");
}

std::string MainCaption(const std::string& company_name) {
    return std::string(kProgramTitle) + " v" + std::to_string(kVersionMajor) + "." +
           std::to_string(kVersionMinor) + "." + std::to_string(kVersionRevision) + " - " +
           company_name;
}

ConnectionStatus DescribeConnection(const SageSession& session) {
    ConnectionStatus status;
    status.message =
        AsciiUpper(UserLabel("UserCode", session.SageUserName)) + " " +
        (session.ConnectionText.empty() ? "Failed to Connect to Sage" : "Connected to Sage OK");
    status.panel3 =
        session.SageConnected ? AsciiUpper(session.SageUserName) : session.ConnectionText;
    status.panel2_tip = "v" + session.SageVersionText + " - " + session.SageDataPath;
    return status;
}

}  // namespace ovrin
