/*
 * Posts a user's queued lines to the company through a QueuePoster, which keeps the run's tally
 * and the last reference posted. PostQueuedLines walks the queue in id order. It settles each line
 * marked sent by asking for its posting key, and gathers the rest into groups of up to 200.
 * PostGroup marks a group sent and tries Together, falling back to OneByOne. It then removes the
 * posted lines and marks the refused ones. Any failure calls Stop and ends the run, and Finish
 * remembers the last reference and hands back the QueueRun.
 */
#include "queue_posting.h"

#include <memory>
#include <optional>

#include "entry/number_text.h"
#include "platform/sdo/stock_post.h"
#include "posting/object_fields.h"

namespace ovrin::queue {

namespace {
// The most lines in one group, and so in one company exchange or transaction.
constexpr std::size_t kGroupLines = 200;

AdjustmentOptions OptionsOf(const QueuedLine& line) {
    AdjustmentOptions options;
    // A blank total cost leaves the option unset instead of making it zero.
    if (!line.total_cost.empty()) options.total_cost = ReadNumber(line.total_cost);
    options.posting_key = line.posting_key;
    options.lot = line.lot;
    options.expiry = line.expiry;
    // References are not remembered line by line; Finish remembers the last one once.
    options.remember_reference = false;
    // taken_at begins with YYYY-MM-DD, its first ten characters.
    options.date = line.taken_at.substr(0, 10);  // booked on the day it was taken
    return options;
}

// A line's fate within a group, known once the group commits.
struct Fate {
    AdjustmentPosting posting;
    std::string refusal;  // "" when posted
};

// Holds references to the context, the queue and the callback, so all three must outlive it. run_
// gathers the result and Finish moves it out, so Finish comes once and last.
class QueuePoster {
  public:
    QueuePoster(const PostingContext& context, LineQueue& queue,
                const std::function<void(const QueuedLine&, const AdjustmentPosting&)>& posted)
        : context_(context), queue_(queue), posted_(posted) {}

    // A line sent before: false when the company could not tell whether it arrived.
    bool Settle(QueuedLine& line, bool& arrived) {
        // A failure to ask stops the run, and the line stays marked sent. No reference means it
        // did not arrive, and the caller sends it again under the same key.
        Result<std::optional<std::string>> reference =
            ReferencePostedUnder(*context_.workspace, line.posting_key);
        if (!reference) return Stop(reference.error());
        arrived = reference.value().has_value();
        if (!arrived) return true;
        AdjustmentPosting posting;
        posting.posted = true;
        posting.reference = *reference.value();
        return Posted(line, posting);
    }

    // The group, in one company transaction; false when the run stops.
    bool PostGroup(std::vector<QueuedLine>& group) {
        std::vector<std::int64_t> ids;
        for (const QueuedLine& line : group)
            ids.push_back(line.id);
        // Marked before sending, so a crash or a lost answer mid-send leaves the lines sent, and
        // the next run asks for them by key before sending again.
        if (Status marked = queue_.MarkSent(ids); !marked) return Stop(marked.error());
        std::optional<std::vector<Fate>> fates = Together(group);
        // Together giving nothing without a stop means the group cannot go in one exchange, and
        // OneByOne tries it line by line. A stop means the company stopped answering, so no
        // fallback is tried.
        if (!fates) {
            if (run_.stopped) return false;
            fates = OneByOne(group);
            if (!fates) return false;
        }
        // The posted lines leave the queue together; a crash before that leaves them sent, and
        // the next run finds them by their keys.
        std::vector<std::int64_t> posted;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if ((*fates)[i].refusal.empty()) posted.push_back(group[i].id);
        }
        // Posted lines leave the queue before any is reported to posted; a failed removal stops
        // the run with none of them reported.
        if (Status removed = queue_.Remove(posted); !removed) return Stop(removed.error());
        for (std::size_t i = 0; i < group.size(); ++i) {
            Fate& fate = (*fates)[i];
            if (fate.refusal.empty()) {
                Told(group[i], fate.posting);
                continue;
            }
            group[i].refusal = fate.refusal;
            // A failure to mark a refusal stops the run; the lines before it are already reported
            // or marked.
            if (Status marked = queue_.MarkRefused(group[i].id, fate.refusal); !marked)
                return Stop(marked.error());
            run_.refused.push_back(group[i]);
        }
        return true;
    }

    QueueRun Finish() {
        // The one reference remembered for the run is that of the last line posted.
        if (!last_reference_.empty()) RememberAdjustmentReference(context_, last_reference_);
        return std::move(run_);
    }

    // Returns false, so a caller can stop and return in one statement.
    bool Stop(const std::string& why) {
        run_.stopped = true;
        run_.why = why;
        return false;
    }

  private:
    bool Posted(const QueuedLine& line, const AdjustmentPosting& posting) {
        // Removed first, so posted_ hears only of lines no longer queued; a failed removal stops
        // the run with the line unreported.
        if (Status removed = queue_.Remove(line.id); !removed) return Stop(removed.error());
        Told(line, posting);
        return true;
    }
    void Told(const QueuedLine& line, const AdjustmentPosting& posting) {
        ++run_.posted;
        last_reference_ = posting.reference;
        // posted_ may be empty.
        if (posted_) posted_(line, posting);
    }

    // On a server: the group in one exchange, each line's code and details taken from its
    // product there. Nothing when the group cannot go this way (a company file, a line the
    // company refuses).
    std::optional<std::vector<Fate>> Together(const std::vector<QueuedLine>& group) {
        // posts owns the prepared posts, and together lends their pointers in group order, so
        // posts[i] answers for group[i] after UpdateTogether.
        std::vector<std::unique_ptr<sdo::StockPost>> posts;
        std::vector<sdo::StockPost*> together;
        for (const QueuedLine& line : group) {
            auto post = PrepareAdjustmentIn(context_, line.stock_code, ReadNumber(line.quantity),
                                            ReadNumber(line.unit_cost), ReadNumber(line.sale_price),
                                            OptionsOf(line), false);
            // A line that cannot be prepared sends the whole group to OneByOne without a stop.
            if (!post) return std::nullopt;
            together.push_back(post.value().get());
            posts.push_back(std::move(post).value());
        }
        Result<bool> sent = sdo::StockPost::UpdateTogether(together);
        if (!sent) {
            // A failed exchange stops the run; the lines stay sent and are asked for by key next
            // time.
            Stop(CompanyUnreachableText(sent.error()));
            return std::nullopt;
        }
        // false: the company did not take the group this way, so OneByOne follows.
        if (!sent.value()) return std::nullopt;
        std::vector<Fate> fates(group.size());
        for (std::size_t i = 0; i < group.size(); ++i) {
            fates[i].posting.posted = true;
            fates[i].posting.reference = posts[i]->TakenReference();
            // transaction_id stays unset when the post reports no ids; when there are several, the
            // first is used.
            if (!posts[i]->PostedIds().empty())
                fates[i].posting.transaction_id = posts[i]->PostedIds().front();
        }
        return fates;
    }

    // Each line in a savepoint of its own inside one transaction: a refused line is undone alone.
    std::optional<std::vector<Fate>> OneByOne(const std::vector<QueuedLine>& group) {
        sdo::Workspace& workspace = *context_.workspace;
        if (Status begun = workspace.BeginGroup(); !begun) {
            Stop(CompanyUnreachableText(begun.error()));
            return std::nullopt;
        }
        std::vector<Fate> fates(group.size());
        for (std::size_t i = 0; i < group.size(); ++i) {
            const QueuedLine& line = group[i];
            fates[i].posting = PostAdjustmentIn(
                context_, line.stock_code, ReadNumber(line.quantity), ReadNumber(line.unit_cost),
                ReadNumber(line.sale_price), OptionsOf(line));
            // A posted line moves on. A lost connection or a storage failure abandons the whole
            // group, so none of its lines is posted and all stay sent; any other failure is a
            // refusal of that line alone.
            if (fates[i].posting) continue;
            if (fates[i].posting.unreachable || fates[i].posting.cannot_store) {
                workspace.AbandonGroup();
                Stop(fates[i].posting.unreachable ? CompanyUnreachableText(fates[i].posting.refusal)
                                                  : fates[i].posting.refusal);
                return std::nullopt;
            }
            fates[i].refusal = fates[i].posting.refusal.empty() ? fates[i].posting.reason
                                                                : fates[i].posting.refusal;
        }
        // A failed commit stops the run and discards the fates; the lines stay sent.
        if (Status committed = workspace.CommitGroup(); !committed) {
            Stop(CompanyUnreachableText(committed.error()));
            return std::nullopt;
        }
        return fates;
    }

    const PostingContext& context_;
    LineQueue& queue_;
    const std::function<void(const QueuedLine&, const AdjustmentPosting&)>& posted_;
    QueueRun run_;
    std::string last_reference_;
};
}  // namespace

QueueRun PostQueuedLines(
    const PostingContext& context, LineQueue& queue, const std::string& company,
    const std::string& user,
    const std::function<void(const QueuedLine&, const AdjustmentPosting&)>& posted) {
    QueuePoster poster(context, queue, posted);
    // Without a workspace nothing is read or sent.
    if (!context.workspace) {
        poster.Stop("the company is not open");
        return poster.Finish();
    }
    Result<std::vector<QueuedLine>> lines = queue.Lines(company, user);
    if (!lines) {
        poster.Stop(lines.error());
        return poster.Finish();
    }
    std::vector<QueuedLine> group;
    for (QueuedLine& line : lines.value()) {
        // Refused lines wait for the clerk and are not sent in a run.
        if (!line.refusal.empty()) continue;
        bool arrived = false;
        // A line sent before is asked for first. A failure there ends the run, and the lines
        // gathered so far stay queued, unmarked.
        if (line.sent && !poster.Settle(line, arrived)) return poster.Finish();
        if (arrived) continue;
        // A line asked about goes after those gathered before it, in the order taken.
        group.push_back(std::move(line));
        // A full group is posted before gathering goes on; a stop ends the run.
        if (group.size() == kGroupLines) {
            if (!poster.PostGroup(group)) return poster.Finish();
            group.clear();
        }
    }
    // The last, shorter group; Finish follows whether it succeeds or not.
    if (!group.empty()) poster.PostGroup(group);
    return poster.Finish();
}

}  // namespace ovrin::queue
