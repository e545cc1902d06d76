/*
 * Watches the search box, three named line edits of the entry row and the load button through one
 * event filter, and times each key press against a KeyBurst that decides what the key is. Keys in
 * the search box are only timed, and on Enter they tell the search whether that Enter closed a
 * burst. Keys elsewhere may be swallowed (Search), or, when the burst repeats the picked code, be
 * taken back out of their box and counted as units added to the quantity (ScanAgain).
 * ProductSearch's signals keep the burst's picked code, barcode and typed text current between
 * keys.
 */
#include "scan_keys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <chrono>

#include "entry_row_panel.h"
#include "product_search.h"
#include "support/settings_items.h"

namespace ovrin {

namespace {
// A bare modifier press never reaches the burst, so it neither counts as a key nor gives the burst
// a time.
bool ModifierAlone(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}
}  // namespace

ScanKeys::ScanKeys(const Settings& settings, ProductSearch& search, EntryRowPanel& entry,
                   QWidget* load_button, std::function<std::string()> picked_code, QObject* parent)
    : QObject(parent),
      settings_(settings),
      search_(search),
      entry_(entry),
      picked_code_(std::move(picked_code)) {
    setObjectName(QStringLiteral("ScanKeys"));
    // Steady-clock milliseconds keep the fallback time from jumping with the wall clock; the
    // member is public, so it can be replaced after construction.
    clock = [] {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    };
    search_box_ = search.SearchBox();
    watched_ << search_box_;
    for (const char* name : {"txtQty", "txtTotal", "txtSP"})
        watched_ << entry.findChild<QLineEdit*>(QString::fromUtf8(name));
    watched_ << load_button;
    // Installed after the rows' own filters, so this one sees each key first: a key typed into
    // the search box is timed before it can pick.
    for (QObject* object : watched_)
        if (object) object->installEventFilter(this);

    // Reads picked_code_ inside the slot, after any handler connected earlier has run; that is why
    // the header asks for this object to be built after the window's own pick handling.
    connect(&search, &ProductSearch::picked, this, [this] {
        burst_.SetPickedCode(picked_code_(), settings_.PickOnExactCode());
        burst_.SetPickedBarcode(search_.PickedBarcode(), search_.PickedPack());
    });
    connect(&search, &ProductSearch::pickedByTyping, this, [this](const QString& typed) {
        burst_.PickedWhileTyping(typed.toStdString(), search_.PickedText(),
                                 settings_.SearchDescriptions());
    });
    connect(&search, &ProductSearch::pickCleared, this, [this] { burst_.Unpicked(); });
}

// The QPointer entries are null for objects already destroyed, so only live controls have the
// filter removed.
ScanKeys::~ScanKeys() {
    for (QObject* object : watched_)
        if (object) object->removeEventFilter(this);
}

bool ScanKeys::eventFilter(QObject* watched, QEvent* event) {
    // Focus entering any watched control but the search box tells the burst the control changed;
    // the event is never consumed.
    if (event->type() == QEvent::FocusIn && watched != search_box_) {
        burst_.ControlChanged();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (ModifierAlone(key->key())) return false;
    return Key(watched, key);
}

bool ScanKeys::Key(QObject* watched, QKeyEvent* key) {
    // The platform stamps each key when it is pressed; only a key made up by a program has none.
    std::uint64_t ms = key->timestamp() != 0 ? key->timestamp() : clock();
    // Both limits are read from settings on every key, so a changed option applies to the next key
    // without rebuilding this object.
    burst_.SetBurstMs(settings_.ScanBurstMs());
    burst_.SetReflexMs(settings_.ReflexEnterMs());
    bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Search-box keys are never consumed here: they only feed the timing.
    if (watched == search_box_) {
        bool same = burst_.SearchKey(ms);
        if (enter) search_.SetEnterEndsScan(same);
        return false;
    }
    QString text = key->text();
    // A character is printable text (code 32 or above, which leaves out Backspace, Tab and
    // Escape), not Enter and not a Ctrl combination; any other key reaches the burst as an empty
    // string with only its Enter flag and time.
    bool character = !enter && !text.isEmpty() && text.at(0).unicode() >= 32 &&
                     !(key->modifiers() & Qt::ControlModifier);
    KeyBurst::Decision decision =
        burst_.EntryKey(character ? text.toStdString() : std::string(), enter, ms);
    // The start of a burst records its control and that control's text, the baseline Undo restores
    // when the burst turns out to be a repeat scan.
    if (decision.burst_starts) {
        burst_control_ = watched;
        auto* box = qobject_cast<QLineEdit*>(watched);
        text_before_ = box ? box->text() : QString();
    }
    switch (decision.fate) {
        case KeyBurst::Fate::Search:
            return true;
        case KeyBurst::Fate::ScanAgain:
            // Undo runs only in the control the burst started in, because text_before_ belongs to
            // that control.
            if (burst_control_ == watched) Undo(qobject_cast<QLineEdit*>(watched));
            entry_.AddToQuantity(decision.units);
            return true;
        case KeyBurst::Fate::Pass:
            break;
    }
    return false;
}

// The scan's characters come off the box they landed in as one edit of the part that changed,
// not a new text: the box keeps its caret and the undo steps of the typing before the scan.
void ScanKeys::Undo(QLineEdit* box) {
    // Finds the changed middle by trimming the common head and tail. Example: before "12", now
    // "1abc2": head 1, tail 1, so "abc" (position 1, length 3) is selected and replaced by ""
    // (before.mid(1, 0)), giving "12".
    if (!box || box->text() == text_before_) return;
    const QString now = box->text();
    qsizetype head = 0;
    while (head < now.size() && head < text_before_.size() && now[head] == text_before_[head])
        ++head;
    qsizetype tail = 0;
    // Bounding tail by each length minus head keeps head and tail from overlapping, so a repeated
    // character is not counted twice.
    while (tail < now.size() - head && tail < text_before_.size() - head &&
           now[now.size() - 1 - tail] == text_before_[text_before_.size() - 1 - tail])
        ++tail;
    box->setSelection(static_cast<int>(head), static_cast<int>(now.size() - head - tail));
    box->insert(text_before_.mid(head, text_before_.size() - head - tail));
}

}  // namespace ovrin
