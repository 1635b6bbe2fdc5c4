// The output dialog's print counter ("n/total"). Setting a label's caption
// lays its text out at once, and the job posts a count for every sheet, so
// the counter shows a count at most every `interval`; a count passed over is
// held and shown when the interval is up, when the job's last sheet comes,
// or when the job ends.
#pragma once

#include <chrono>
#include <functional>

namespace printcounter {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds interval{100};

// The clock the counter reads (steady_clock::now); tests set their own and
// put it back.
extern std::function<Clock::time_point()> clock;

// Shows the count held back, if any (the job's end calls it).
void flush();

} // namespace printcounter
