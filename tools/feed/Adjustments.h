// The optional adjustments of the polls before they are averaged. Each adds a shift of the
// margin to a poll; half of it goes to one side and comes off the other.
#pragma once

#include "tools/feed/Average.h"

#include <vector>

namespace feed
{

// House effects: each pollster's lean, measured on the polls that ended in the house window
// before the as-of date as the mean difference between its polls' margins and the mean margin
// of the other pollsters' polls of the same place (state, district or national) in that
// window, shrunk towards zero by its number of such polls n as n / (n + houseShrinkPolls).
// Every poll of the pollster is moved back by its effect. Returns the effects, largest first.
std::vector<SHouseEffect> ApplyHouseEffects(PreparedPolls& polls, const SPollTable& table,
                                            const SMethodOptions& options);

// Trend: each state or district poll in the window is moved by the change of the national
// average (the method's average of the national polls) from the day after it ended to the
// as-of date. Polls for which either average has no national poll stay as they are. Returns
// the number of polls moved.
int ApplyTrend(PreparedPolls& polls, const SMethodOptions& options);

} // namespace feed
