/*
 * Generates repeatable product rows for the demo companies and passes them to the company's
 * product import. MakeProducts draws every random choice from one 64-bit Mersenne Twister seeded
 * by the caller, so the same seed and count give the same rows. Stock codes and barcodes come from
 * the running number, not from the generator. GenerateProducts splits the count into batches of
 * 50000 and seeds each batch with seed plus the batch's offset. It numbers the rows on from the
 * number that AddProductsNumberedOn hands it, and passes them one at a time to that function's
 * sink.
 */
#include "product_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "platform/sdo/gtin.h"

namespace ovrin::demo {

std::vector<sdo::ProductRow> MakeProducts(std::size_t count, std::uint64_t seed,
                                          std::size_t first_number) {
    struct Family {
        const char* prefix;
        const char* noun;
        const char* category;
        double price;
    };
    static constexpr Family kFamilies[] = {
        {"PAP", "Copier Paper", "Paper", 4.2},     {"ENV", "Envelopes", "Paper", 6.5},
        {"PEN", "Ballpoint Pens", "Writing", 3.1}, {"MRK", "Marker Pens", "Writing", 5.4},
        {"INK", "Ink Cartridge", "Printing", 18},  {"TON", "Toner Cartridge", "Printing", 64},
        {"CAB", "Network Cable", "Computing", 7},  {"USB", "USB Flash Drive", "Computing", 9.5},
        {"KEY", "Keyboard", "Computing", 22},      {"MOU", "Optical Mouse", "Computing", 12},
        {"DSK", "Office Desk", "Furniture", 189},  {"CHR", "Operator Chair", "Furniture", 120},
        {"LMP", "Desk Lamp", "Furniture", 27},     {"FIL", "Lever Arch File", "Filing", 2.9},
        {"BOX", "Archive Box", "Filing", 3.6},     {"MUG", "Caf\xC3\xA9 Mug", "Catering", 4.8},
        {"TEA", "Tea Bags", "Catering", 5.2},      {"CLN", "Surface Cleaner", "Cleaning", 3.3},
    };
    static constexpr const char* kQualities[] = {"Standard", "Premium", "Economy", "Heavy Duty",
                                                 "Recycled", "Compact", "Deluxe",  "Eco"};
    static constexpr const char* kColours[] = {"Black", "Blue", "Red",    "Green",
                                               "White", "Grey", "Yellow", "Assorted"};
    static constexpr const char* kPacks[] = {"Pack of 5", "Pack of 10", "Box of 50",
                                             "Single",    "Pack of 3",  "Case of 12"};
    std::mt19937_64 random(seed);
    // Each call uses up one draw, so the order of the picks below fixes the output for a seed.
    // Adding or moving a pick changes every product made after it.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<sdo::ProductRow> rows;
    rows.reserve(count);
    char code[40];
    for (std::size_t i = 0; i < count; ++i) {
        const Family& family = kFamilies[pick(std::size(kFamilies))];
        std::size_t number = first_number + i;
        // The code is the family prefix followed by the number padded to six digits. For example,
        // PEN and 42 give PEN000042. Numbers above 999999 simply take more digits.
        std::snprintf(code, sizeof code, "%s%06zu", family.prefix, number);
        sdo::ProductRow row;
        row.stock_code = code;
        row.description = std::string(kQualities[pick(std::size(kQualities))]) + " " + family.noun +
                          ", " + kColours[pick(std::size(kColours))] + " - " +
                          kPacks[pick(std::size(kPacks))];
        // Every 41st number gets an empty description and every 29th a description padded with two
        // spaces on each side. Number 1189 (41 × 29) gets both, which leaves four spaces.
        if (number % 41 == 0) row.description.clear();
        if (number % 29 == 0) row.description = "  " + row.description + "  ";
        // The factor runs from 0.8 to 1.599 in steps of 0.001. For example, toner at 64 with a
        // pick of 250 gives 64 × 1.05 = 67.20, and a sales price of 67.20 × 1.6 = 107.52, both
        // rounded to two decimals.
        double factor = 0.8 + static_cast<double>(pick(800)) / 1000.0;
        row.last_purchase_price = std::round(family.price * factor * 100) / 100;
        row.sales_price = std::round(row.last_purchase_price * 1.6 * 100) / 100;
        // The selection fields mix tidy and untidy yes/no spellings, including an empty one and
        // one with a leading space.
        static constexpr const char* kYesNo[] = {"Y", "N", "", "yes", " Y", "No"};
        row.custom_1 = kYesNo[pick(std::size(kYesNo))];
        row.custom_2 = kYesNo[pick(std::size(kYesNo))];
        row.custom_3 = family.category;
        row.web_publish = static_cast<std::int64_t>(pick(2));
        row.qty_in_stock = static_cast<double>(pick(200));
        // A GTIN-13 of a made-up company under the prefix 506, its item number the code's.
        std::snprintf(code, sizeof code, "506%09zu", number % 1000000000);
        // With the leading 0 the stored barcode is fourteen digits long: the GTIN-13 padded on the
        // left.
        row.barcodes.push_back("0" + std::string(code) + sdo::GtinCheckDigit(code));
        rows.push_back(std::move(row));
    }
    return rows;
}

Status GenerateProducts(const std::filesystem::path& folder, std::size_t count, std::uint64_t seed,
                        const sdo::ImportProgress& progress) {
    constexpr std::size_t kBatch = 50000;
    // Numbers continue after the products already there, so codes stay unique.
    auto make = [&](std::size_t next, const sdo::ProductSink& add) -> Status {
        // Only one batch of rows is held at a time. For example, a count of 120000 gives batches
        // of 50000, 50000 and 20000, seeded seed, seed+50000 and seed+100000, and progress is told
        // 50000, 100000 and 120000.
        for (std::size_t done = 0; done < count; done += kBatch) {
            std::size_t size = std::min(kBatch, count - done);
            for (const sdo::ProductRow& product : MakeProducts(size, seed + done, next + done)) {
                // The first add that fails stops the generation, and its status goes back through
                // AddProductsNumberedOn.
                if (Status added = add(product); !added) return added;
            }
            if (progress) progress(done + size);
        }
        return {};
    };
    return sdo::AddProductsNumberedOn(folder, make);
}

}  // namespace ovrin::demo
