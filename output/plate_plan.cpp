/*
 * Plans plates greedily: planplates sorts the quantities, then calls findnum once per plate, each
 * call starting at the first entry the plates before did not use. findnum tries runs and entry
 * counts until one meets the tolerance, then lets fill or trim bring the plate to n positions,
 * settle close it and tidy put what is still open in order. All steps share one entry list whose
 * order is the plate layout, so positions are counted through it and a boundary falls where the
 * sum of modnum reaches a multiple of n. A last pass raises runs until each record has its
 * quantity.
 */
#include "output/plate_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

int round_double(double x) { return x > 0 ? int(x + 0.5) : int(x - 0.5); }

namespace {

// Rounds up: 700 copies on 3 positions need a run of 234. A divisor of 0 or less gives 0, which
// has no effect in the maximum the callers take.
int ceildiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

// Appends an entry; false when the list is full.
bool append(std::vector<el>& list, int& count, const el& e)
{
    if (count >= kPlanEntries) return false;
    // The list may grow here, which can move its storage: a reference to an entry held by the
    // caller must not be used after this call.
    if (int(list.size()) <= count) list.resize(size_t(count) + 1);
    list[size_t(count)] = e;
    ++count;
    return true;
}

// The run of the plate group that begins at b: the largest num / modnum,
// rounded up, of its entries, given to all of them.
void regroup(std::vector<el>& list, int count, int b, int n)
{
    // With n = 4, an entry of 900 on 3 positions and one of 250 on 1 need runs of 300 and 250, so
    // both get 300. The walk ends where the positions reach a multiple of n, or at the end of the
    // list for a last plate that is not full.
    int sum = 0, run = 0, end = b;
    for (int i = b; i < count; ++i) {
        if (list[size_t(i)].modnum == 0) break;
        sum += list[size_t(i)].modnum;
        run = std::max(run, ceildiv(list[size_t(i)].num, list[size_t(i)].modnum));
        end = i + 1;
        if (sum % n == 0) break;
    }
    for (int i = b; i < end; ++i) list[size_t(i)].page = run;
}

// Gives `free` free positions of the plate s .. s+m-1 (which reaches the
// end of the list) to its entries or to splits of earlier plates' entries.
bool fill(std::vector<el>& list, int& count, int s, int& m, int n, int run, int free)
{
    // Each round scans the whole list and hands out one position to the entry with the best score.
    // Scores of 0 or less do not win, and the first of equal scores stays chosen.
    for (int f = 0; f < free; ++f) {
        int sum = 0, b = 0, h = -1, best = 0, choice = -1, choiceplate = 0;
        for (int l = 0; l < count; ++l) {
            el& e = list[size_t(l)];
            // Kept before b moves on, because an entry that closes its plate sets b to the next
            // plate's start, while regroup needs the start of the plate the entry is on.
            const int platestart = b;  // the boundary before l
            sum += e.modnum;
            if (n > 0 && sum % n == 0) b = l + 1;
            if (e.flag == 1) {
                // h remembers the boundary of the last entry that was flagged or chosen. Entries
                // of earlier plates with the same boundary are passed over below, which spreads
                // the splits over different plates.
                h = b;
                continue;
            }
            int score = 0;
            if (l < s) {
                // Only a plate with a longer run than this one can gain from giving copies away.
                if (e.page <= run) continue;
                if (b == h) {
                    h = b;
                    continue;
                }
                // An entry whose positions print more than its quantity goes first: 900 on one
                // position at run 1000 scores 100000. Otherwise the score is the step down to the
                // next entry, 800 for 5000 followed by 4200.
                score = e.num < e.modnum * e.page ? 100000 : e.num - (l + 1 < count ? list[size_t(l + 1)].num : 0);
            } else if (l < s + m) {
                // Copies still needed per position, so the entry that now dictates the longest run
                // is relieved first.
                score = e.remain / std::max(1, e.modnum);
            } else {
                continue;
            }
            if (score > best) {
                best = score;
                choice = l;
                choiceplate = platestart;
                h = b;
            }
        }
        if (choice < 0) continue;
        if (choice >= s) {
            ++list[size_t(choice)].modnum;
        } else {
            // The split takes one position's worth of copies, a full run, from the earlier entry.
            // It is appended at the end, which belongs to this plate only because the plate
            // reaches the end of the list; hence m grows with it.
            el part;
            part.id = list[size_t(choice)].id;
            part.num = run;
            part.modnum = 1;
            part.remain = 0;
            list[size_t(choice)].num -= run;
            if (!append(list, count, part)) return false;
            // The donor now has fewer copies to print, so its plate's run is worked out again.
            regroup(list, count, choiceplate, n);
            ++m;
        }
        // An entry gains at most one position per call; tidy clears the mark.
        list[size_t(choice)].flag = 1;
    }
    return true;
}

// Takes `excess` positions from the entries of the plate s .. s+m-1 whose
// positions fit their quantities worst; what they then leave open becomes a
// new entry at the end of the list.
bool trim(std::vector<el>& list, int& count, int s, int& m, int run, int excess)
{
    for (int i = s; i < s + m && i < count; ++i) list[size_t(i)].flag = 0;
    const int end = std::min(s + m, count);
    for (int x = 0; x < excess; ++x) {
        int choice = s;
        double worst = 0;
        for (int i = s; i < end; ++i) {
            const el& e = list[size_t(i)];
            if (e.flag == 1 || e.modnum == 0) continue;
            // Relative misfit: at run 1000, 1400 left on one position gives 0.4, and 1600 left on
            // two gives 0.2, so the first entry is chosen.
            double fit = std::fabs(double(e.remain) / (double(run) * e.modnum) - 1);
            if (fit > worst) {
                worst = fit;
                choice = i;
            }
        }
        el& e = list[size_t(choice)];
        if (e.modnum > 1) {
            --e.modnum;
            // Example: 1600 left on two positions at run 1000 drops to one position, and the open
            // 600 becomes a new entry for a later plate.
            const int left = e.remain - e.modnum * run;
            if (left > 0) {
                el part;
                part.id = e.id;
                part.num = part.remain = left;
                part.modnum = 1;
                if (!append(list, count, part)) return false;
            }
            // Indexed again instead of using e, since append may have moved the storage.
            list[size_t(choice)].remain = 0;
            list[size_t(choice)].flag = 1;
        } else {
            // An entry with a single position leaves the plate whole. It sinks past the entries
            // behind it that have no more left than it has, and m shrinks by one; its quantity
            // stays open for a later plate.
            list[size_t(choice)].flag = 1;
            int i = choice;
            while (i + 1 < count && list[size_t(i + 1)].modnum != 0 &&
                   list[size_t(i)].remain >= list[size_t(i + 1)].remain) {
                el moved = list[size_t(i)];
                list[size_t(i)] = list[size_t(i + 1)];  // moves up with its run
                moved.page = 0;
                list[size_t(i + 1)] = moved;
                ++i;
            }
            --m;
        }
    }
    return true;
}

void settle(std::vector<el>& list, int count, int s, int m, int run)
{
    // remain = 0 is what marks an entry as placed; tidy relies on it to tell settled entries from
    // open ones.
    for (int i = s; i < s + m && i < count; ++i) {
        list[size_t(i)].remain = 0;
        list[size_t(i)].page = run;
    }
}

// Settled entries move ahead of open ones; open ones are sorted by what is
// left of them, largest first. The run stays with the place in the list.
void tidy(std::vector<el>& list, int count)
{
    auto swap = [&](int a, int b) {
        el& x = list[size_t(a)];
        el& y = list[size_t(b)];
        std::swap(x.id, y.id);
        std::swap(x.num, y.num);
        std::swap(x.modnum, y.modnum);
        std::swap(x.remain, y.remain);
        std::swap(x.flag, y.flag);
    };
    // Remains of 0, 300, 0, 500 become 0, 0, 300, 500 here and 0, 0, 500, 300 after the second
    // loop. The next plate can thus start right behind the settled entries, with the largest open
    // one first.
    for (int c = 0; c < count; ++c) {
        for (int i = count - 1; i > c; --i)
            if (list[size_t(i)].remain == 0 && list[size_t(i - 1)].remain > 0) swap(i - 1, i);
        list[size_t(c)].flag = 0;
    }
    for (int c = 0; c < count; ++c) {
        if (list[size_t(c)].remain == 0) continue;
        for (int i = count - 2; i >= c && i > 0; --i)
            if (list[size_t(i + 1)].remain > list[size_t(i)].remain) swap(i, i + 1);
        list[size_t(c)].flag = 0;
    }
}

}  // namespace

// Tries the most entries first, and for each count m gives the leading entry t = 1, 2, ...
// positions, which sets the run. With 3000 and 1000 on n = 4 and w = 0.1, run 3000 wastes too
// much; run 1500 gives 2 + 1 positions and passes, fill adds a third to the 3000, and the plate
// settles at run 1000.
int findnum(std::vector<el>& list, int& count, int start, int n, double w)
{
    const int s = start;
    if (s >= count) return 0;
    const int first = list[size_t(s)].num;
    // Stays 1 when no try passes, so that planplates still moves on. With n = 1 the loop over t
    // has no rounds: each entry keeps its one position and gets its run from the top-up.
    int result = 1;
    bool settled = false;
    const int k = std::min(n, count - s);
    for (int m = k; m >= 1 && !settled; --m) {
        for (int t = 1; t <= n - 1; ++t) {
            const int run = first / t;
            if (run <= 0) break;  // larger t only make it smaller
            long long dev = 0;
            int slots = 0;
            for (int i = s; i < s + m && i < count; ++i) {
                el& e = list[size_t(i)];
                // At least one position even when the run is far above the quantity; the overprint
                // then counts in dev.
                e.modnum = std::max(1, round_double(double(e.remain) / run));
                dev += std::llabs((long long)e.modnum * run - e.num);
                slots += e.modnum;
            }
            float ratio = float(double(dev) / (double(run) * n));
            // Short runs and small deviations count as nearly no waste. The division is whole:
            // with n = 4 a dev of 1999 gives 499 and passes, 2000 gives 500 and does not.
            if ((run <= 300 && ratio < 0.3f) || dev / n < 500) ratio = 0.0001f;
            if (ratio > w) {
                // A larger t shortens the run and can only add positions, so a plate that is
                // already full ends the tries for this m.
                if (slots >= n) break;
                continue;
            }
            int mm = m;
            if (slots < n) {
                // A plate with open positions is accepted only when no entries are left behind it,
                // as fill appends splits at the end of the list.
                if (s + m < count) continue;
                if (!fill(list, count, s, mm, n, run, n - slots)) return -1;
                int platerun = 0;
                // The extra positions may allow a shorter run than the one tried, so it is taken
                // from the quantities again. Splits have remain 0 and do not raise it.
                for (int i = s; i < s + mm && i < count; ++i)
                    if (list[size_t(i)].modnum > 0)
                        platerun = std::max(platerun, ceildiv(list[size_t(i)].remain, list[size_t(i)].modnum));
                settle(list, count, s, mm, std::max(platerun, 1));
            } else {
                if (slots > n && !trim(list, count, s, mm, run, slots - n)) return -1;
                settle(list, count, s, mm, run);
            }
            result = std::max(mm, 1);
            settled = true;
            break;
        }
    }
    tidy(list, count);
    return result;
}

bool planplates(const std::vector<std::pair<int, int>>& quantities, int n, double w, PlatePlan& plan,
                std::string& error)
{
    plan = PlatePlan();
    if (n < 1) {
        error = "positions per plate below 1";
        return false;
    }
    std::vector<std::pair<int, int>> sorted;
    for (const auto& q : quantities)
        if (q.second > 0) sorted.push_back(q);
    // Largest first; equal quantities keep their row order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (int(sorted.size()) > kPlanEntries) {
        error = "too many entries";
        return false;
    }
    // Room for the largest allowed plan at once, so appending during planning does not move the
    // entries.
    plan.list.reserve(kPlanEntries);
    for (const auto& q : sorted) {
        el e;
        e.id = q.first;
        e.num = e.remain = q.second;
        append(plan.list, plan.count, e);
    }
    plan.logs.push_back(std::vector<el>(plan.list.begin(), plan.list.begin() + plan.count));
    // plan.count is read anew each round because findnum may append entries; those are planned by
    // later rounds.
    for (int start = 0; start < plan.count;) {
        int used = findnum(plan.list, plan.count, start, n, w);
        if (used < 0) {
            error = "too many entries";
            return false;
        }
        plan.logs.push_back(std::vector<el>(plan.list.begin(), plan.list.begin() + plan.count));
        start += std::max(used, 1);
    }
    plan.list.resize(size_t(plan.count));

    // Every position of a plate prints that plate's run; a plate's run is
    // raised until no record on it is printed short.
    auto plateof = [&](std::vector<std::vector<std::pair<int, int>>>& plates) {
        plates.clear();
        int pos = 0;
        // Entries fill positions one after another, so one that does not fit in the rest of a
        // plate continues on the next. Each slot holds the entry's index in first.
        for (int i = 0; i < plan.count; ++i)
            for (int k = 0; k < plan.list[size_t(i)].modnum; ++k, ++pos) {
                if (size_t(pos / n) >= plates.size()) plates.emplace_back();
                plates[size_t(pos / n)].push_back({i, 0});
            }
    };
    std::vector<std::vector<std::pair<int, int>>> plates;
    plateof(plates);
    plan.runs.assign(plates.size(), 0);
    for (size_t p = 0; p < plates.size(); ++p)
        for (const auto& slot : plates[p]) plan.runs[p] = std::max(plan.runs[p], plan.list[size_t(slot.first)].page);
    // Summed by id, as a row can occur more than once; the split parts of a record count together
    // in made for the same reason.
    std::map<int, int> wanted;
    for (const auto& q : sorted) wanted[q.first] += q.second;
    for (bool raised = true; raised;) {
        raised = false;
        std::map<int, long long> made;
        for (size_t p = 0; p < plates.size(); ++p)
            for (const auto& slot : plates[p]) made[plan.list[size_t(slot.first)].id] += plan.runs[p];
        for (const auto& [id, want] : wanted) {
            long long shortby = want - made[id];
            if (shortby <= 0) continue;
            // The plate where the record has most positions, raised just enough.
            size_t bestp = 0;
            int most = 0;
            for (size_t p = 0; p < plates.size(); ++p) {
                int k = 0;
                for (const auto& slot : plates[p]) k += plan.list[size_t(slot.first)].id == id;
                if (k > most) {
                    most = k;
                    bestp = p;
                }
            }
            // Rounded up: 250 short on 3 positions raises the run by 84. most is at least 1, since
            // every entry keeps a modnum of 1 or more.
            plan.runs[bestp] += int((shortby + most - 1) / most);
            raised = true;
            // The raise also gives more copies to the other records of that plate, so the sums are
            // made again before the next shortage is judged. Runs only grow, so the loop ends.
            break;
        }
    }
    // An entry that spans two plates ends up with the run of the later one; plan.runs holds the
    // exact value for each plate.
    for (size_t p = 0; p < plates.size(); ++p)
        for (const auto& slot : plates[p]) plan.list[size_t(slot.first)].page = plan.runs[p];
    // Checked last, so plan is already filled in when this returns false.
    if (plates.size() > 26) {
        error = "more than 26 plates";
        return false;
    }
    return true;
}
