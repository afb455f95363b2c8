// 2024 presidential general election, by state: Trump and Harris shares of the
// state's total presidential vote as certified by the states (compiled in the FEC's
// "Official 2024 Presidential General Election Results"), rounded to whole percent,
// and the electoral votes of the 2020 apportionment. Maine and Nebraska, which give a
// vote to the winner of each congressional district, carry their districts (DISTRICTS)
// inside their records; their other two votes go to the statewide leader.
export const ELECTION = {
  date: 'November 5, 2024',
  republican: 'Trump',
  democrat: 'Harris',
  minor: 0,
  major: 1,
};

// The "source" of a state's record.
export function source(name) {
  return `${name} certified result, as compiled in FEC Official 2024 Presidential General Election Results (whole percent, rounded)`;
}

// name: [republican %, democrat %, electoral votes]
export const RESULTS = {
  'Alabama': [65, 34, 9],
  'Alaska': [55, 41, 3],
  'Arizona': [52, 47, 11],
  'Arkansas': [64, 34, 6],
  'California': [38, 58, 54],
  'Colorado': [43, 54, 10],
  'Connecticut': [42, 56, 7],
  'Delaware': [42, 56, 3],
  'District of Columbia': [6, 90, 3],
  'Florida': [56, 43, 30],
  'Georgia': [51, 49, 16],
  'Hawaii': [37, 61, 4],
  'Idaho': [67, 30, 4],
  'Illinois': [43, 54, 19],
  'Indiana': [59, 40, 11],
  'Iowa': [56, 43, 6],
  'Kansas': [57, 41, 6],
  'Kentucky': [64, 34, 8],
  'Louisiana': [60, 38, 8],
  'Maine': [45, 52, 4],
  'Maryland': [34, 63, 10],
  'Massachusetts': [36, 61, 11],
  'Michigan': [50, 48, 15],
  'Minnesota': [47, 51, 10],
  'Mississippi': [61, 38, 6],
  'Missouri': [58, 40, 10],
  'Montana': [58, 38, 4],
  'Nebraska': [59, 39, 5],
  'Nevada': [51, 47, 6],
  'New Hampshire': [48, 51, 4],
  'New Jersey': [46, 52, 14],
  'New Mexico': [46, 52, 5],
  'New York': [43, 56, 28],
  'North Carolina': [51, 48, 16],
  'North Dakota': [67, 31, 3],
  'Ohio': [55, 44, 17],
  'Oklahoma': [66, 32, 7],
  'Oregon': [41, 55, 8],
  'Pennsylvania': [50, 49, 19],
  'Rhode Island': [42, 56, 4],
  'South Carolina': [58, 40, 9],
  'South Dakota': [63, 34, 3],
  'Tennessee': [64, 34, 11],
  'Texas': [56, 42, 40],
  'Utah': [59, 38, 6],
  'Vermont': [32, 64, 3],
  'Virginia': [46, 52, 13],
  'Washington': [39, 57, 12],
  'West Virginia': [70, 28, 4],
  'Wisconsin': [50, 49, 10],
  'Wyoming': [72, 26, 3],
};

// The districts with an electoral vote of their own, by state: the 2024 result in each
// (district votes counted as published by the encyclopedia's results-by-district table and
// the official returns, each confirmed by two sources), rounded to whole percent.
// [name, republican %, democrat %, electoral votes, source]
export const DISTRICTS = {
  'Maine': [
    ['ME-1', 38, 60, 1, "Maine's 1st district, 2024 result as published by Wikipedia, Inside Elections and Daily Kos (whole percent, rounded)"],
    ['ME-2', 54, 44, 1, "Maine's 2nd district, 2024 result: the certified state total less the 1st district (MIT Election Data and Science Lab), as Wikipedia (whole percent, rounded)"],
  ],
  'Nebraska': [
    ['NE-1', 55, 43, 1, "Nebraska's 1st district, 2024 result: certified precinct returns summed (MIT Election Data and Science Lab), as Wikipedia (whole percent, rounded)"],
    ['NE-2', 47, 51, 1, "Nebraska's 2nd district, 2024 result: certified precinct returns summed (MIT Election Data and Science Lab), as Wikipedia (whole percent, rounded)"],
    ['NE-3', 76, 22, 1, "Nebraska's 3rd district, 2024 result: certified precinct returns summed (MIT Election Data and Science Lab), as Wikipedia (whole percent, rounded)"],
  ],
};
