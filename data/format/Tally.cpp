#include "data/format/Tally.h"

#include "data/format/NarrowLead.h"

namespace
{

// Electoral votes in all. A total never goes past it nor below 0, whatever a document says, so
// neither the sums nor the bar positions made from them can overflow.
const int kAllVotes = 538;

void AddVotes(int& total, int votes)
{
    long long sum = (long long)total + (votes > 0 ? votes : 0);
    total = sum > kAllVotes ? kAllVotes : (int)sum;
}

} // namespace

void STally::Add(int democratPercent, int republicanPercent, int votes)
{
    // In 64 bits: percentages of -5 and 2^31-1 are a lead, not an overflow.
    const long long lead = (long long)democratPercent - republicanPercent;
    if (lead > 0)
    {
        AddVotes(democrats, votes);
        if (IsNarrowLead(democratPercent, republicanPercent))
            AddVotes(barelyDemocrats, votes);
    }
    else if (lead < 0)
    {
        AddVotes(republicans, votes);
        if (IsNarrowLead(democratPercent, republicanPercent))
            AddVotes(barelyRepublicans, votes);
    }
    else
    {
        AddVotes(ties, votes);
    }
}

void STally::AddState(int democratPercent, int republicanPercent, int votes, const std::vector<SDistrict>& districts)
{
    CountStateVotes(democratPercent, republicanPercent, votes, districts,
                    [this](int democrat, int republican, int share) { Add(democrat, republican, share); });
}
