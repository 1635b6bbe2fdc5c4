// The plate planner of offset gang runs: single plates as the planner lays
// them out, and whole plans on seeded random quantity lists, whose printed
// copies must reach every record's quantity.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "output/plate_plan.h"

namespace {

std::vector<el> entries(const std::vector<int>& quantities)
{
    std::vector<el> list;
    int id = 1;
    for (int q : quantities) {
        el e;
        e.id = id++;
        e.num = e.remain = q;
        list.push_back(e);
    }
    return list;
}

TEST(PlatePlanner, SinglePlates)
{
    // Quantities that fill the plate exactly: one run, nothing split.
    std::vector<el> list = entries({1000, 1000, 1000, 1000});
    int count = 4;
    EXPECT_EQ(findnum(list, count, 0, 4, 0.15), 4);
    EXPECT_EQ(count, 4);
    for (const el& e : list) {
        EXPECT_EQ(e.page, 1000);
        EXPECT_EQ(e.modnum, 1);
        EXPECT_EQ(e.remain, 0);
    }
    // The last entry alone on a plate of 4: one position from the rounding,
    // one from the fill (an entry takes at most one free position a call).
    list = entries({1001});
    count = 1;
    EXPECT_EQ(findnum(list, count, 0, 4, 0.15), 1);
    EXPECT_EQ(list[0].modnum, 2);
    EXPECT_EQ(list[0].page, 501);
    // One position per plate: no run is tried and the entry stays open.
    list = entries({700});
    count = 1;
    EXPECT_EQ(findnum(list, count, 0, 1, 0.15), 1);
    EXPECT_EQ(list[0].remain, 700);
    EXPECT_EQ(list[0].page, 0);
    EXPECT_EQ(round_double(2.5), 3);
    EXPECT_EQ(round_double(-2.5), -3);
    EXPECT_EQ(round_double(0.49), 0);
}

// The copies each record gets: every position of a plate prints its run.
std::map<int, long long> copies(const PlatePlan& plan, int n, int& positions)
{
    std::map<int, long long> made;
    positions = 0;
    for (const el& e : plan.list)
        for (int k = 0; k < e.modnum; ++k, ++positions) made[e.id] += plan.runs.at(size_t(positions / n));
    return made;
}

TEST(PlatePlanner, RandomPlansPrintNoOrderShort)
{
    std::mt19937 random(20261231);
    int planned = 0;
    for (int round = 0; round < 500; ++round) {
        const int n = 2 + round % 11;  // 2 .. 12
        std::uniform_int_distribution<int> records(1, 3 * n), big(1, 60000), small(0, 400);
        std::vector<std::pair<int, int>> quantities;
        const int k = records(random);
        for (int r = 1; r <= k; ++r) quantities.push_back({r, random() % 4 == 0 ? small(random) : big(random)});
        PlatePlan plan;
        std::string error;
        if (!planplates(quantities, n, 0.15, plan, error)) {
            EXPECT_EQ(error, "more than 26 plates") << "round " << round;
            continue;
        }
        ++planned;
        int positions = 0;
        std::map<int, long long> made = copies(plan, n, positions);
        EXPECT_EQ(int(plan.runs.size()), (positions + n - 1) / n) << "round " << round;
        for (size_t p = 0; p < plan.runs.size(); ++p) EXPECT_GT(plan.runs[p], 0) << "round " << round << " plate " << p;
        for (const auto& [row, q] : quantities) {
            if (q > 0) {
                EXPECT_GE(made[row], q) << "round " << round << " record " << row;
            } else {
                EXPECT_EQ(made.count(row), 0u) << "a quantity of 0 takes no position";
            }
        }
        for (const el& e : plan.list) EXPECT_GE(e.modnum, 1) << "round " << round;
    }
    EXPECT_GT(planned, 400);
}

TEST(PlatePlanner, RefusesMoreThan26Plates)
{
    std::vector<std::pair<int, int>> quantities;
    for (int r = 1; r <= 27; ++r) quantities.push_back({r, 100000 * r});
    PlatePlan plan;
    std::string error;
    EXPECT_FALSE(planplates(quantities, 1, 0.15, plan, error));
    EXPECT_EQ(error, "more than 26 plates");
}

}  // namespace
