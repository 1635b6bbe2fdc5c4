// The plate planner of an offset gang run: records with different
// quantities share the n positions of a plate; every position of a plate
// prints the plate's run, so a record on k positions gets k x run copies.
#pragma once

#include <string>
#include <vector>

// One entry of the plan: a record, or the open part of a record's quantity.
struct el {
    int id = 0;        // record row in the record browser; a split part keeps it
    int num = 0;       // quantity of this entry
    int page = 0;      // run of the plate the entry is on
    float posnum = 0;  // not used
    int modnum = 1;    // positions the entry takes
    int remain = 0;    // quantity not yet placed; 0 once its plate is settled
    int flag = 0;      // work mark of one call
};

// At most this many entries; a plan that would need more is refused.
constexpr int kPlanEntries = 10000;

// Half away from zero.
int round_double(double x);

// Lays out the plate that begins at entry `start` of the first `count`
// entries (sorted by quantity, largest first) for n positions, with the
// waste tolerance w; may append split parts (count grows). Returns the
// entries on the plate (at least 1 while start < count), or -1 when the list
// would grow past kPlanEntries.
int findnum(std::vector<el>& list, int& count, int start, int n, double w);

// The whole plan for the marked records' quantities (row, quantity), n
// positions per plate: the planner plate by plate, then the top-up that
// gives every record at least its quantity. Entries of quantity 0 take no
// position. False (with the reason) when the list or the plates overflow.
struct PlatePlan {
    std::vector<el> list;  // the entries in position order, `count` of them valid
    int count = 0;
    std::vector<int> runs;  // the run of each plate, by plate index
    // The entry list after each planner call, for the log file.
    std::vector<std::vector<el>> logs;
};
bool planplates(const std::vector<std::pair<int, int>>& quantities, int n, double w, PlatePlan& plan,
                std::string& error);
