#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ovrin {

// Whether a key pressed at ms belongs to the burst of the key pressed at previous_ms: no more
// than burst_ms after it. A burst_ms of 0 or less turns bursts off; a clock that went back
// starts a new burst.
bool SameBurst(std::uint64_t previous_ms, std::uint64_t ms, int burst_ms);

// Whether typed (the search text with what followed it) still reads as the picked product's
// shown text: its start when the search looks at codes, anywhere in it when it looks at the
// whole text. Blanks before typed are not counted; ASCII letters match in either case.
bool ContinuesShownText(std::string_view typed, std::string_view shown, bool anywhere);

// Whether typed names the stock code: blanks around it trimmed, ASCII letters in either case.
bool IsStockCode(std::string_view typed, std::string_view code);

// Keystrokes closer together than a threshold come from one movement of the hand, or from a
// barcode scanner, which types a code and Enter in a few milliseconds. Fed with every key of
// the search box and the entry row, it tells what becomes of a key that reaches the entry row:
// - right after a product was picked by typing, keys of the same burst that continue its text
//   belong to the search (the user could not yet have seen the pick), and so does an Enter;
// - an Enter that comes as the first key after a pick by typing, sooner than a person can have
//   seen the pick, is the Enter that ends the search, not the quantity's;
// - in scanner-first entry, a burst that spells the picked product's code and ends with Enter
//   is the same product scanned again; so is one that spells the barcode that picked it.
class KeyBurst {
  public:
    enum class Fate {
        Pass,       // the focused control takes the key as usual
        Search,     // the key belongs to the search that picked the product: it is dropped
        ScanAgain,  // Enter ending a second scan of the picked code or barcode: the keys of the
                    // burst are undone and the quantity goes up by what the scan stands for
    };
    struct Decision {
        Fate fate = Fate::Pass;
        // On ScanAgain, the units the scan stands for: 1 for the code, the units of the
        // barcode's box for the barcode.
        std::int64_t units = 1;
        // This key starts a burst: the state of the control before it is what an AddOne at the
        // end of the burst goes back to.
        bool burst_starts = false;
    };

    explicit KeyBurst(int burst_ms = 0) : burst_ms_(burst_ms) {}
    void SetBurstMs(int burst_ms) { burst_ms_ = burst_ms; }
    // How soon after a pick by typing an Enter is still the search's; 0 turns this off.
    void SetReflexMs(int reflex_ms) { reflex_ms_ = reflex_ms; }

    // A key pressed in the search box; only its time counts. true when it belongs to the burst
    // of the key before it.
    bool SearchKey(std::uint64_t ms);
    // The typing picked a product: typed is the search text that did it, shown the product's
    // text as the search box shows it after the pick.
    void PickedWhileTyping(std::string_view typed, std::string_view shown, bool anywhere);
    // The picked product's code, and whether a second scan of it counts (scanner-first entry).
    void SetPickedCode(std::string_view code, bool count_repeats);
    // The barcode whose scan picked the product ("" when its code or the list picked it) and the
    // units its box holds: in scanner-first entry a second scan of it counts too.
    void SetPickedBarcode(std::string_view barcode, std::int64_t pack = 1) {
        barcode_ = barcode;
        barcode_pack_ = pack;
    }
    // No product is picked any more.
    void Unpicked();
    // The focus moved to another control of the entry row: a burst never spans two.
    void ControlChanged();

    // A key that reaches the entry row: its text (UTF-8; "" for a key without one) and whether
    // it is Enter. Modifier keys alone are not fed.
    Decision EntryKey(std::string_view text, bool enter, std::uint64_t ms);

  private:
    bool Follows(std::string_view text, bool enter, bool same);

    int burst_ms_;
    int reflex_ms_ = 0;
    bool has_last_ = false;
    std::uint64_t last_ms_ = 0;
    // The search text that picked, and what followed it in the same burst.
    bool following_ = false;
    std::string typed_;
    std::string shown_;
    bool anywhere_ = false;
    // A pick by typing that no key of the entry row has followed yet, and when it came.
    bool reflex_open_ = false;
    std::uint64_t picked_ms_ = 0;
    // The picked code, for a second scan.
    std::string code_;
    std::string barcode_;
    std::int64_t barcode_pack_ = 1;
    bool count_repeats_ = false;
    // The characters of the entry row's current burst; open until a key other than a
    // character breaks it.
    std::string burst_;
    bool burst_open_ = false;
    bool next_starts_ = true;
};

}  // namespace ovrin
