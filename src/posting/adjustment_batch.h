#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/result.h"
#include "platform/registry/settings_store.h"
#include "platform/sdo/installation.h"
#include "price_rule.h"
#include "support/company_connection.h"

namespace ovrin {

struct BatchOptions {
    bool dry_run = false;        // check every line against the company, post nothing
    bool stop_on_error = false;  // a refused line stops the run: nothing after it is posted
    // Lines posted in one company transaction and recorded by one journal write.
    std::size_t group_size = 200;
    // Where the refused lines go, as written, with a REASON column; "" writes none.
    std::filesystem::path rejects;
    // The sales price of a line without SALE_PRICE; none leaves the product's price as it is.
    std::optional<PriceRule> price_rule;
};

// The largest adjustments file a run reads.
inline constexpr std::size_t kAdjustmentFileLimit = 64u * 1024 * 1024;

// What became of a run's lines.
struct BatchSummary {
    bool dry_run = false;
    std::size_t lines = 0;
    std::size_t posted = 0;  // on a dry run: the lines that would be posted
    std::size_t refused = 0;
    std::size_t already_posted = 0;  // by an earlier run, says the journal
    std::size_t not_posted = 0;      // left alone after a refusal (stop on error)
    // Why the run stopped before its end with the company not answering; "" when it did not.
    // What was pending stays so in the journal, for the next run to ask about.
    std::string stopped;

    // 0 when every line is posted (now or before), 1 when any line was refused or left, 2 when
    // the company stopped answering.
    int ExitStatus() const;
    std::string Text() const;
};

// What a run tells as it goes.
struct BatchReport {
    std::function<void(const std::string&)> line;    // one text for each line of the file
    std::function<void(const std::string&)> notice;  // what the company checks found
    std::function<void(std::size_t done, std::size_t total)> progress;  // after each line
};

// Posts the adjustments file to the company at SageDataPath, signed in as SageUserName with
// SagePassword on one connection for the whole run. Every line is checked against the company
// first; then the valid lines are posted in groups through PostAdjustmentIn, as the window's
// Load posts them, each line its own transaction row with its own reference, a group one
// company transaction and one journal write, so a rerun skips what is already posted. A line
// the company refuses is undone alone. When the company stops answering the run stops at once
// (summary.stopped) and keeps what is pending for the next run to ask about.
// Error: nothing was posted, because the file, its journal, the company or the sign-in is at
// fault.
// The installation and the store are asked about the company before it is opened; the store
// also keeps the user's record of the last number.
Result<BatchSummary> RunAdjustmentBatch(CompanyAccess company,
                                        const sdo::Installation& installation,
                                        registry::SettingsStore& store,
                                        const std::filesystem::path& file,
                                        const BatchOptions& options, const BatchReport& report);

}  // namespace ovrin
