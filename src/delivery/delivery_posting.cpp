#include "delivery_posting.h"

#include <memory>

#include "entry/number_text.h"
#include "platform/sdo/short_digest.h"
#include "platform/sdo/stock_post.h"
#include "posting/adjustment_in.h"
#include "posting/adjustment_log.h"
#include "posting/object_fields.h"

namespace ovrin::delivery {

namespace {
// Capitals, blanks closed up and trimmed: how a key writes a name.
std::string KeyName(const std::string& name) {
    std::string key;
    for (char c : name) {
        if (c == ' ' || c == '\t') {
            if (!key.empty() && key.back() != ' ') key += ' ';
            continue;
        }
        key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

// The transaction's details are made of the product's description where it is locked: the
// line's is the one the list shows.
AdjustmentOptions OptionsOf(const DeliveredLine& line, const std::string& key, int unit_decimals) {
    AdjustmentOptions options;
    options.set_sales_price = false;
    options.total_cost = ReadNumber(FormatProduct(line.quantity, line.unit_cost, unit_decimals));
    options.posting_key = key;
    options.lot = line.lot;
    options.expiry = line.expiry;
    options.remember_reference = false;
    return options;
}

// A refusal of the note, told with what the company said.
DeliveryPosting Refused(std::string why) {
    DeliveryPosting posting;
    posting.why = std::move(why);
    return posting;
}

// Each line in the company's transaction, one after another, so a refused line is known: all of
// them committed, or none.
DeliveryPosting PostLineByLine(const PostingContext& context, const std::string& supplier,
                               const std::string& number, const std::vector<DeliveredLine>& lines) {
    sdo::Workspace& workspace = *context.workspace;
    if (Status begun = workspace.BeginGroup(); !begun) return Refused(begun.error());
    DeliveryPosting posting;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const DeliveredLine& line = lines[i];
        AdjustmentPosting posted = PostAdjustmentIn(
            context, line.stock_code, ReadNumber(line.quantity), ReadNumber(line.unit_cost), 0,
            OptionsOf(line, DeliveryKey(supplier, number, i + 1), context.unit_decimals));
        if (posted) {
            posting.references.push_back(posted.reference);
            continue;
        }
        workspace.AbandonGroup();
        if (posted.unreachable) return Refused(CompanyUnreachableText(posted.refusal));
        // Another computer may have booked the note since it was asked.
        Result<std::optional<EarlierPosting>> earlier =
            EarlierPostingOf(workspace, supplier, number);
        if (earlier && earlier.value())
            return Refused(AlreadyPostedText(supplier, number, *earlier.value()));
        const std::string why = posted.refusal.empty() ? posted.reason : posted.refusal;
        return Refused("the company refused " + line.stock_code + ": " + why);
    }
    if (Status committed = workspace.CommitGroup(); !committed) {
        DeliveryPosting lost = Refused(committed.error());
        lost.unknown = committed.error_code() == sdo::kCompanyUnreachable;
        return lost;
    }
    return posting;
}
}  // namespace

std::string DeliveryKey(const std::string& supplier, const std::string& number, std::size_t line) {
    // Each name by its length first, so no supplier's name runs into the note's number.
    const std::string name = KeyName(supplier), note = KeyName(number);
    const std::string named =
        std::to_string(name.size()) + ":" + name + ":" + std::to_string(note.size()) + ":" + note;
    const std::string key = "delivery:" + named + ":" + std::to_string(line);
    if (key.size() <= sdo::kPostingKeyLimit) return key;
    // Too long for a posting key: the names are written by their digest, which is as much one
    // note's as the names are, so a note keeps one key whatever its length.
    return "delivery#" + sdo::ShortDigest(named) + ":" + std::to_string(line);
}

Result<std::optional<EarlierPosting>> EarlierPostingOf(sdo::Workspace& workspace,
                                                       const std::string& supplier,
                                                       const std::string& number) {
    auto keyed =
        TransactionsKeyed(workspace, sdo::field::kPostingKey, DeliveryKey(supplier, number, 1));
    if (!keyed) return Error{keyed.error()};
    Result<bool> found = (*keyed)->Find();
    if (!found) return Error{found.error()};
    if (!found.value()) return std::optional<EarlierPosting>{};
    return std::optional<EarlierPosting>{
        EarlierPosting{FieldText(**keyed, sdo::field::kUserName),
                       LocalDateTimeOfStamp(FieldText(**keyed, sdo::field::kPostedAt))}};
}

std::string AlreadyPostedText(const std::string& supplier, const std::string& number,
                              const EarlierPosting& earlier) {
    return "Delivery note " + number + " from " + supplier + " was posted on " +
           earlier.posted_at.substr(0, 10) + " by " + earlier.user;
}

DeliveryPosting PostDelivery(const PostingContext& context, const std::string& supplier,
                             const std::string& number, const std::vector<DeliveredLine>& lines) {
    if (!context.workspace) return Refused("the company is not open");
    if (lines.empty()) return Refused("the delivery has no line to post");
    Result<std::optional<EarlierPosting>> earlier =
        EarlierPostingOf(*context.workspace, supplier, number);
    if (!earlier) return Refused(CompanyUnreachableText(earlier.error()));
    if (earlier.value()) return Refused(AlreadyPostedText(supplier, number, *earlier.value()));

    // On a server the whole note goes in one exchange; elsewhere, or when a line is refused on
    // the way, line by line in one transaction.
    std::vector<std::unique_ptr<sdo::StockPost>> posts;
    std::vector<sdo::StockPost*> together;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const DeliveredLine& line = lines[i];
        Result<std::unique_ptr<sdo::StockPost>> post = PrepareAdjustmentIn(
            context, line.stock_code, ReadNumber(line.quantity), ReadNumber(line.unit_cost), 0,
            OptionsOf(line, DeliveryKey(supplier, number, i + 1), context.unit_decimals), false);
        if (!post) return Refused(line.stock_code + ": " + post.error());
        together.push_back(post.value().get());
        posts.push_back(std::move(post).value());
    }
    Result<bool> sent = sdo::StockPost::UpdateTogether(together);
    if (!sent) {
        DeliveryPosting lost = Refused(CompanyUnreachableText(sent.error()));
        lost.unknown = true;
        return lost;
    }
    DeliveryPosting posting;
    if (sent.value()) {
        for (const auto& post : posts)
            posting.references.push_back(post->TakenReference());
    } else {
        posting = PostLineByLine(context, supplier, number, lines);
    }
    if (posting) RememberAdjustmentReference(context, posting.references.back());
    return posting;
}

}  // namespace ovrin::delivery
