/*
 * Opens and closes the company connection held in a SageSession. It keeps retrying while the user
 * name is signed in elsewhere, then reads the company's set-up figures once signed in. SdoConnect
 * closes a connection the session already has before opening a new one, and SdoDisconnect clears
 * the session's workspace pointer and connected flag.
 */
#include "sage_session.h"

#include "platform/base/ascii_case.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/setup_data.h"

namespace ovrin {

namespace {
Status ConnectWaitingWhileInUse(sdo::Workspace& workspace, const SageSession& session,
                                SessionServices& services) {
    // The wait is counted from the first answer that the name is in use, not from the start,
    // so the slow first check of the password does not eat into it.
    std::chrono::steady_clock::time_point give_up_at{};
    bool notice_shown = false;
    Status connected;
    // Ends on success or on any error other than kUserInUse. In-use answers are retried every
    // retry_every until in_use_wait has passed since the first one; with the defaults of 5 s and
    // 250 ms that is about twenty retries, plus the time each connect takes.
    for (;;) {
        connected =
            workspace.Connect(session.SageDataPath, session.SageUserName, session.SagePassword);
        if (connected || connected.error_code() != sdo::kUserInUse) break;
        if (!notice_shown) {
            give_up_at = std::chrono::steady_clock::now() + services.in_use_wait;
            services.prompts.ShowBusyNotice("Waiting to Log In as " + session.SageUserName);
            notice_shown = true;
        } else if (std::chrono::steady_clock::now() >= give_up_at) {
            break;
        }
        services.prompts.Pause(services.retry_every);
    }
    // The notice is hidden before any message box, and the in-use message follows only when the
    // wait ran out.
    if (notice_shown) services.prompts.HideBusyNotice();
    if (!connected && connected.error_code() == sdo::kUserInUse) {
        services.prompts.Message(kUserInUseText, kLoginFailedTitle, MessageIcon::Exclamation);
    }
    return connected;
}

std::int16_t DecimalPlaces(sdo::SetupData& setup, sdo::FieldName field) {
    Result<sdo::Value> value = setup.Get(field);
    // A missing or non-numeric setting reads as 0 decimal places.
    return value ? static_cast<std::int16_t>(value->ToNumber().value_or(0)) : 0;
}
}  // namespace

Status SdoConnect(SageSession& session, CompanyFigures& company, SessionServices& services) {
    // Closing first keeps an earlier workspace from being left open when a session reconnects.
    if (session.SageConnected) SdoDisconnect(session);
    session.ConnectionText.clear();
    sdo::Workspace& workspace = services.engine.Workspaces().Add(kWorkspaceName);
    if (Status connected = ConnectWaitingWhileInUse(workspace, session, services); !connected)
        return connected;

    Result<std::unique_ptr<sdo::SetupData>> made =
        workspace.CreateObjectAs<sdo::SetupData>("SetupData");
    Status read = made ? (*made)->Read() : Status(made.failure());
    if (!read) {
        // The sign-in worked but the set-up could not be read, so the workspace is closed again
        // and the error leaves nothing open.
        workspace.Disconnect();
        return read;
    }
    sdo::SetupData& setup = **made;
    company.QtyDecimals = DecimalPlaces(setup, sdo::field::kStockQtyDp);
    company.UnitDecimals = DecimalPlaces(setup, sdo::field::kStockUnitDp);
    Result<sdo::Value> rule = setup.Get(sdo::field::kPriceRule);
    company.PriceRule = rule ? rule->ToText() : "";
    Result<sdo::Value> version = setup.Get(sdo::field::kDataVersion);
    session.SageVersionText = version ? version->ToText() : "";
    // The name as the company knows it, whatever case it was typed in.
    session.ConnectionText = AsciiUpper(session.SageUserName);
    session.SageConnected = true;
    session.SdoWorkspace = &workspace;
    return {};
}

void SdoDisconnect(SageSession& session) {
    if (session.SdoWorkspace) session.SdoWorkspace->Disconnect();
    session.SdoWorkspace = nullptr;
    session.SageConnected = false;
}

std::string CompanyDisplayName(const std::string& data_path) {
    Result<sdo::CompanySummary> summary = sdo::ReadCompanySummary(data_path);
    return summary ? summary->name : "";
}

}  // namespace ovrin
