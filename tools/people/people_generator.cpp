/*
 * Produces people with plausible names from a pseudo-random sequence held in state_. Next takes
 * the id from its caller and draws the gender, a first name from the list for that gender, and a
 * last name weighted towards the front of its list. The same starting state gives the same people
 * in the same order, as long as the lists and the order of the draws stay as they are. Changing
 * either one changes the data produced from a given state.
 */
#include "tools/people/people_generator.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace norvane::people {
namespace {

// Both first-name lists must have the same length, because Next picks one with a conditional
// expression, and arrays of different lengths are different types. When editing, keep the number
// of names equal to the declared size: a surplus does not compile, but a shortage silently fills
// the end with empty names.
constexpr std::array<std::string_view, 96> kMaleNames = {
    "James",   "John",    "Robert",  "Michael", "William", "David",   "Richard", "Joseph",
    "Thomas",  "Charles", "Daniel",  "Matthew", "Anthony", "Mark",    "Donald",  "Steven",
    "Paul",    "Andrew",  "Joshua",  "Kenneth", "Kevin",   "Brian",   "George",  "Timothy",
    "Ronald",  "Edward",  "Jason",   "Jeffrey", "Ryan",    "Jacob",   "Gary",    "Nicholas",
    "Eric",    "Jonathan", "Stephen", "Larry",  "Justin",  "Scott",   "Brandon", "Benjamin",
    "Samuel",  "Gregory", "Frank",   "Alexander", "Raymond", "Patrick", "Jack",  "Dennis",
    "Jerry",   "Tyler",   "Aaron",   "Jose",    "Adam",    "Henry",   "Nathan",  "Douglas",
    "Zachary", "Peter",   "Kyle",    "Walter",  "Ethan",   "Jeremy",  "Harold",  "Keith",
    "Christian", "Roger", "Noah",    "Gerald",  "Carl",    "Terry",   "Sean",    "Austin",
    "Arthur",  "Lawrence", "Jesse",  "Dylan",   "Bryan",   "Joe",     "Jordan",  "Billy",
    "Bruce",   "Albert",  "Willie",  "Gabriel", "Logan",   "Alan",    "Juan",    "Wayne",
    "Roy",     "Ralph",   "Randy",   "Eugene",  "Vincent", "Russell", "Elijah",  "Louis",
};

constexpr std::array<std::string_view, 96> kFemaleNames = {
    "Mary",    "Patricia", "Jennifer", "Linda",  "Elizabeth", "Barbara", "Susan",  "Jessica",
    "Sarah",   "Karen",   "Nancy",   "Lisa",    "Betty",   "Margaret", "Sandra", "Ashley",
    "Kimberly", "Emily",  "Donna",   "Michelle", "Dorothy", "Carol",   "Amanda",  "Melissa",
    "Deborah", "Stephanie", "Rebecca", "Sharon", "Laura",  "Cynthia", "Kathleen", "Amy",
    "Shirley", "Angela",  "Helen",   "Anna",    "Brenda",  "Pamela",  "Nicole",  "Emma",
    "Samantha", "Katherine", "Christine", "Debra", "Rachel", "Catherine", "Carolyn", "Janet",
    "Ruth",    "Maria",   "Heather", "Diane",   "Virginia", "Julie",  "Joyce",   "Victoria",
    "Olivia",  "Kelly",   "Christina", "Lauren", "Joan",   "Evelyn",  "Judith",  "Megan",
    "Cheryl",  "Andrea",  "Hannah",  "Martha",  "Jacqueline", "Frances", "Gloria", "Ann",
    "Teresa",  "Kathryn", "Sara",    "Janice",  "Jean",    "Alice",   "Madison", "Doris",
    "Abigail", "Julia",   "Judy",    "Grace",   "Denise",  "Amber",   "Marilyn", "Beverly",
    "Danielle", "Theresa", "Sophia", "Marie",   "Diana",   "Brittany", "Natalie", "Isabella",
};

// Roughly by how common the names are: the generator draws the first ones
// most often.
constexpr std::array<std::string_view, 160> kLastNames = {
    "Smith",    "Johnson",  "Williams", "Brown",    "Jones",    "Miller",   "Davis",    "Wilson",
    "Anderson", "Taylor",   "Thomas",   "Moore",    "Martin",   "Jackson",  "Thompson", "White",
    "Harris",   "Clark",    "Lewis",    "Robinson", "Walker",   "Young",    "Allen",    "King",
    "Wright",   "Scott",    "Hill",     "Green",    "Adams",    "Baker",    "Nelson",   "Carter",
    "Mitchell", "Roberts",  "Turner",   "Phillips", "Campbell", "Parker",   "Evans",    "Edwards",
    "Collins",  "Stewart",  "Morris",   "Murphy",   "Cook",     "Rogers",   "Morgan",   "Cooper",
    "Peterson", "Bailey",   "Reed",     "Kelly",    "Howard",   "Cox",      "Ward",     "Richardson",
    "Watson",   "Brooks",   "Wood",     "James",    "Bennett",  "Gray",     "Hughes",   "Price",
    "Sanders",  "Myers",    "Long",     "Ross",     "Foster",   "Powell",   "Jenkins",  "Perry",
    "Russell",  "Sullivan", "Bell",     "Coleman",  "Butler",   "Henderson", "Barnes",  "Fisher",
    "Vasquez",  "Simmons",  "Graham",   "Marshall", "Owens",    "Harrison", "Gibson",   "Wallace",
    "Ellis",    "McDonald", "Woods",    "Cole",     "West",     "Jordan",   "Reynolds", "Hamilton",
    "Ford",     "Crawford", "Olson",    "Wagner",   "Hunt",     "Black",    "Palmer",   "Mills",
    "Grant",    "Knight",   "Ferguson", "Rose",     "Stone",    "Hawkins",  "Dunn",     "Perkins",
    "Hudson",   "Spencer",  "Gardner",  "Stephens", "Payne",    "Pierce",   "Berry",    "Matthews",
    "Arnold",   "Warren",   "Willis",   "Ray",      "Watkins",  "Olsen",    "Carroll",  "Duncan",
    "Snyder",   "Hart",     "Cunningham", "Bradley", "Lane",    "Andrews",  "Ruiz",     "Harper",
    "Fox",      "Riley",    "Armstrong", "Carpenter", "Weaver", "Greene",   "Lawrence", "Elliott",
    "Chavez",   "Sims",     "Austin",   "Peters",   "Kelley",   "Franklin", "Lawson",   "Fields",
    "Ryan",     "Schmidt",  "Carr",     "Frazier",  "Holland",  "Lynch",    "Dean",     "Gilbert",
};

}  // namespace

// splitmix64: small, fast and fixed by its definition.
std::uint64_t PeopleGenerator::NextRandom() {
  // The state moves by an odd constant, so it passes through all 2^64 values before it repeats,
  // whatever the start. The overflow is intended: unsigned arithmetic wraps.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  // The mixing works on the copy z and leaves state_ alone. Without it, successive results would
  // differ by a fixed step, and the low bit, which decides the gender, would simply alternate.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Advances the shared state with each draw, so a person depends on how many were drawn before and
// not on `id`. Adding, removing or moving a draw here changes the people that follow as well. The
// id is stored as given, so keeping ids distinct is up to the caller.
Person PeopleGenerator::Next(std::int32_t id) {
  Person person;
  person.id = id;
  const bool female = NextRandom() & 1;
  person.gender = female ? "F" : "M";
  const auto& first_names = female ? kFemaleNames : kMaleNames;
  person.first_name = first_names[Below(first_names.size())];
  // The smaller of two draws favours the front of the list.
  const std::size_t last = std::min(Below(kLastNames.size()), Below(kLastNames.size()));
  // With even draws, index k of the 160 comes up with a chance of (2 * (160 - k) - 1) / 25600: 319
  // in 25600 for the first name, about twice an even share, and 1 in 25600 for the last. C++
  // leaves open which of the two draws is evaluated first, but the smaller one is the same either
  // way, so the result does not depend on the compiler.
  person.last_name = kLastNames[last];
  return person;
}

}  // namespace norvane::people
