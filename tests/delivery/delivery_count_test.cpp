// The counts of a delivery, kept in the user's own file: each count written through, found again
// by a later opening, and none of them lost to a process killed while counting.

#include "delivery/delivery_count.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/base/whole_file.h"
#include "test_support/child_process.h"
#include "test_support/temp_home.h"

namespace ovrin::delivery {
namespace {

MatchedLine Expected(std::size_t line, const char* code, const char* units, const char* lot = "") {
    MatchedLine matched;
    matched.note.line = line;
    matched.note.lot = lot;
    matched.stock_code = code;
    matched.description = std::string(code) + " described";
    matched.note.stock_code = code;
    matched.units = units;
    matched.unit_cost = "2.50";
    return matched;
}

std::string Counted(DeliveryCount& count) {
    Result<std::vector<DeliveryCount::Line>> lines = count.Lines();
    EXPECT_TRUE(lines) << lines.error();
    std::string text;
    for (const DeliveryCount::Line& line : lines.value_or(std::vector<DeliveryCount::Line>{})) {
        text += "[" + line.stock_code + (line.lot.empty() ? "" : " " + line.lot) + " " +
                (line.expected.empty() ? "extra" : line.expected) + "/" + line.counted + "]";
    }
    return text;
}

TEST(DeliveryCountTest, CountsGoToTheirLinesAndAreThereAtTheNextOpening) {
    testing::TempHome home;
    const std::filesystem::path file = home / "delivery.db";
    {
        Result<DeliveryCount> count = DeliveryCount::Open(file);
        ASSERT_TRUE(count) << count.error();
        EXPECT_FALSE(count->Current().value());
        ASSERT_TRUE(count
                        ->Start({.company = "/co", .number = "DN-1", .supplier = "Acme"},
                                {Expected(2, "LAMP", "3.00", "L1"),
                                 Expected(3, "LAMP", "2.00", "L2"), Expected(4, "DESK", "24.00")})
                        .ok());
        // A second note waits for the first.
        Status second = count->Start({.company = "/co", .number = "DN-2", .supplier = "Acme"}, {});
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error(),
                  "delivery note DN-1 from Acme is being counted: post or drop it first");
        for (auto [code, quantity, lot] :
             {std::tuple{"lamp", "1", "L2"}, std::tuple{"LAMP", "1", ""},
              std::tuple{"DESK", "12", ""}, std::tuple{"DESK", "12", ""},
              std::tuple{"CUP", "1", ""}, std::tuple{"LAMP", "0.5", "L2"}}) {
            ASSERT_TRUE(count->Count(code, "Cup", quantity, lot, "", "0.80", 2)) << code;
        }
        EXPECT_EQ(Counted(*count),
                  "[LAMP L1 3.00/1.00][LAMP L2 2.00/1.50][DESK 24.00/24.00][CUP extra/1.00]");
        // Without a lot, a count goes to the product's first line still short of its note.
        ASSERT_TRUE(count->Count("LAMP", "", "3", "", "", "", 2));
        ASSERT_TRUE(count->Count("LAMP", "", "1", "", "", "", 2));
        EXPECT_EQ(Counted(*count),
                  "[LAMP L1 3.00/4.00][LAMP L2 2.00/2.50][DESK 24.00/24.00][CUP extra/1.00]");
    }
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    Result<DeliveryCount> again = DeliveryCount::Open(file);
    ASSERT_TRUE(again) << again.error();
    ASSERT_TRUE(again->Current().value());
    EXPECT_EQ(again->Current().value()->number, "DN-1");
    EXPECT_EQ(Counted(*again),
              "[LAMP L1 3.00/4.00][LAMP L2 2.00/2.50][DESK 24.00/24.00][CUP extra/1.00]");
    ASSERT_TRUE(again->Close().ok());
    EXPECT_FALSE(again->Current().value());
    EXPECT_EQ(Counted(*again), "");
}

// A box's lot is never lost: it goes to the line of its lot, or gives its lot to a line the note
// gives none and nothing is counted on yet; any other lot is a line of its own. A cost the clerk
// typed stands for a line whose cost the note does not give.
TEST(DeliveryCountTest, ABoxKeepsItsLotAndATypedCostStandsWhereTheNoteGivesNone) {
    testing::TempHome home;
    Result<DeliveryCount> count = DeliveryCount::Open(home / "delivery.db");
    ASSERT_TRUE(count) << count.error();
    MatchedLine priced = Expected(4, "DESK", "2.00");
    priced.cost_from_note = true;
    ASSERT_TRUE(
        count
            ->Start({.company = "/co", .number = "DN-1", .supplier = "Acme"},
                    {Expected(2, "LAMP", "3.00", "L1"), Expected(3, "CHAIR", "2.00"), priced})
            .ok());
    struct Box {
        const char* code;
        const char* lot;
        const char* cost;
        bool typed;
    };
    for (const Box& box : {Box{"LAMP", "L9", "", false}, Box{"CHAIR", "C1", "4.10", true},
                           Box{"CHAIR", "C1", "", false}, Box{"CHAIR", "C2", "", false},
                           Box{"LAMP", "L9", "", false}, Box{"DESK", "", "9.99", true}}) {
        ASSERT_TRUE(count->Count(box.code, "", "1", box.lot, "", box.cost, 2, box.typed))
            << box.code;
    }
    EXPECT_EQ(Counted(*count),
              "[LAMP L1 3.00/0][CHAIR C1 2.00/2.00][DESK 2.00/1.00][LAMP L9 extra/2.00]"
              "[CHAIR C2 extra/1.00]");
    std::string costs;
    for (const DeliveryCount::Line& line : count->Lines().value())
        costs += line.stock_code + "@" + line.unit_cost + " ";
    EXPECT_EQ(costs, "LAMP@2.50 CHAIR@4.10 DESK@2.50 LAMP@ CHAIR@ ");
}

// A process killed while it counts, at whatever point, loses none of the counts it was told were
// kept, and leaves a file the next opening reads.
TEST(DeliveryCountTest, AKillWhileCountingLosesNoKeptCount) {
    testing::TempHome home;
    const std::filesystem::path file = home / "delivery.db";
    const std::filesystem::path progress = home / "progress";
    {
        Result<DeliveryCount> count = DeliveryCount::Open(file);
        ASSERT_TRUE(count) << count.error();
        ASSERT_TRUE(count
                        ->Start({.company = "/co", .number = "DN-1", .supplier = "Acme"},
                                {Expected(2, "LAMP", "100000.00")})
                        .ok());
    }
    long before = 0;  // counted when the round starts
    for (int round = 0; round < 3; ++round) {
        pid_t child = testing::StartChild([&] {
            Result<DeliveryCount> count = DeliveryCount::Open(file);
            if (!count) return 1;
            for (long kept = before + 1;; ++kept) {
                if (!count->Count("LAMP", "", "1", "", "", "", 2)) return 2;
                // Told only after the count is kept.
                if (!WriteWholeFile(progress, std::to_string(kept)).ok()) return 3;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 100 * round));
        testing::KillChild(child);
        Result<DeliveryCount> count = DeliveryCount::Open(file);
        ASSERT_TRUE(count) << count.error();
        Result<std::vector<DeliveryCount::Line>> lines = count->Lines();
        ASSERT_TRUE(lines) << lines.error();
        ASSERT_EQ(lines->size(), 1u);
        const double told = std::stod(ReadWholeFile(progress).value_or("0"));
        const double counted = std::stod(lines->front().counted);
        EXPECT_GT(told, static_cast<double>(before));
        // Every count told is there; at most the one being told may be there besides.
        EXPECT_GE(counted, told);
        EXPECT_LE(counted, told + 1);
        ASSERT_TRUE(count->Count("LAMP", "", "1", "", "", "", 2));  // and it counts on
        before = static_cast<long>(counted) + 1;
    }
}

}  // namespace
}  // namespace ovrin::delivery
