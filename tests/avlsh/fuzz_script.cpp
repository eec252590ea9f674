// Writes a script of random avlsh command lines for a crash test: mostly
// commands with plausible arguments, some with words missing, extra, out of
// range or garbled, and some lines of random bytes.
//   fuzz_script SEED LINES
#include "random.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using avlsh::Random;

// Builds each script entry in one of three ways: a structured command, a run of unrelated words,
// or noise. The small helpers draw names, keys and words from the lists below, and command
// combines them into a line. One Random, created in main, is passed by reference through all of
// them, so adding or dropping a draw shifts what later draws yield for the same seed.
const std::vector<std::string> kCommands = {"fill",  "insert", "search",   "remove",    "pop",      "cut",
                                            "join",  "merge",  "union",    "intersect", "subtract", "delete",
                                            "drop",  "walk",   "measure",  "check",     "draw",     "dot",
                                            "trees", "seed",   "time",     "echo",      "help"};
const std::vector<std::string> kTrees = {"a", "b", "c", "d", "e"};
const std::vector<std::string> kPieces = {"p0", "p1", "p2", "p3"};  // what cuts make
const std::vector<std::string> kOneKey = {"less", "lesseq", "greater", "greatereq", "equal", "unequal"};
const std::vector<std::string> kTwoKeys = {"between", "inside", "outside", "outsideeq"};
const std::vector<std::string> kPolicies = {"any", "stable", "unique", "find", "replace", "take"};
const std::vector<std::string> kSearches = {"eq", "lt", "le", "gt", "ge", "pred", "succ", "min", "max"};
const std::vector<std::string> kFillOrders = {"random", "ascending", "sorted"};
const std::vector<std::string> kOrders = {"inorder", "preorder", "postorder"};
const std::vector<std::string> kOthers = {"ascending", "random", "sorted", "all", "backward", "on", "off"};
// Choosing a list first and then a word in it favours the short lists: with even draws "between"
// comes up 1 in 28 times, "fill" 1 in 161.
const std::vector<const std::vector<std::string>*> kVocabulary = {&kCommands, &kOneKey, &kTwoKeys, &kPolicies,
                                                                  &kSearches, &kOrders, &kOthers};
// Numbers at and beyond the edges of what the commands take.
const std::vector<std::string> kOddNumbers = {"0",  "-1", "4000000", "4000001", "10000000", "18446744073709551616",
                                              "9223372036854775807", "-9223372036854775808", "99999999999999999999",
                                              "1e9", "0x10", "+7", "", "--", "3.5"};

template <typename T>
const T& pick(Random& r, const std::vector<T>& from) {
    // The list must not be empty, since there would be no element to refer to.
    return from[r.below(from.size())];
}

bool chance(Random& r, int percent) { return r.below(100) < static_cast<unsigned>(percent); }

const std::string& tree(Random& r) { return chance(r, 70) ? pick(r, kTrees) : pick(r, kPieces); }

std::string key(Random& r) {
    if (chance(r, 10)) return pick(r, kOddNumbers);
    // The cast comes before the subtraction so that small draws go negative instead of wrapping: 5
    // gives -15, and the range is -20 to 279.
    return std::to_string(static_cast<long long>(r.below(300)) - 20);
}

// Each test applies only to what the earlier ones let through: about 10% odd numbers, 36%
// vocabulary, 22% names and 32% keys.
std::string word(Random& r) {
    if (chance(r, 10)) return pick(r, kOddNumbers);
    if (chance(r, 40)) return pick(r, *pick(r, kVocabulary));
    if (chance(r, 40)) return chance(r, 85) ? tree(r) : "t" + std::to_string(r.below(400));
    return key(r);
}

void add_range(Random& r, std::vector<std::string>& words) {
    if (chance(r, 50)) {
        words.push_back(pick(r, kOneKey));
        words.push_back(key(r));
    } else {
        words.push_back(pick(r, kTwoKeys));
        // The two bounds are drawn independently, so the first may exceed the second or equal it.
        words.push_back(key(r));
        words.push_back(key(r));
    }
}

// A command with the words it takes, each drawn from what fits there, and
// now and then one word dropped, added or garbled.
std::string command(Random& r) {
    // Trees come only from fill and insert, and go with drop and join.
    const std::string name = chance(r, 30) ? (chance(r, 50) ? "fill" : "insert") : pick(r, kCommands);
    std::vector<std::string> w{name};
    if (name != "trees" && name != "help" && name != "seed" && name != "time" && name != "echo")
        w.push_back(name == "fill" || name == "insert" ? pick(r, kTrees) : tree(r));
    if (name == "fill") {
        // The added 1 keeps the count from being zero here; a zero can still arrive through the
        // garbling below.
        w.push_back(std::to_string(1 + r.below(chance(r, 10) ? 5000 : 200)));
        w.push_back(pick(r, kFillOrders));
    } else if (name == "insert") {
        w.push_back(pick(r, kPolicies));
        for (int n = 1 + static_cast<int>(r.below(4)); n > 0; --n) w.push_back(key(r));
    } else if (name == "search") {
        w.push_back(pick(r, kSearches));
        // The word just pushed decides: the extremes take no key.
        if (w.back() != "min" && w.back() != "max") w.push_back(key(r));
    } else if (name == "remove") {
        w.push_back(key(r));
    } else if (name == "pop") {
        w.push_back(chance(r, 50) ? "min" : "max");
    } else if (name == "cut") {
        add_range(r, w);
        w.push_back(pick(r, kPieces));
    } else if (name == "join" || name == "merge" || name == "union") {
        w.push_back(tree(r));
    } else if (name == "intersect" || name == "subtract") {
        w.push_back(tree(r));
        w.push_back(pick(r, kPieces));
    } else if (name == "delete") {
        if (chance(r, 10)) {
            w.push_back("all");
        } else {
            add_range(r, w);
        }
    } else if (name == "walk") {
        w.push_back(pick(r, kOrders));
        if (chance(r, 50)) w.push_back("backward");
    } else if (name == "dot") {
        w.push_back(chance(r, 80) ? "out" + std::to_string(r.below(3)) + ".dot" : "no/such/folder/x.dot");
    } else if (name == "seed") {
        w.push_back(std::to_string(r.next()));
    } else if (name == "time") {
        w.push_back(chance(r, 50) ? "on" : "off");
    } else if (name == "echo") {
        w.push_back(word(r));
    }
    // The size test keeps the command word, so w is never empty for the indexing below.
    if (chance(r, 10) && w.size() > 1) w.pop_back();
    if (chance(r, 10)) w.push_back(word(r));
    // Index 0 is included, so the command word itself can be replaced, while name keeps the
    // original choice.
    if (chance(r, 10)) w[r.below(w.size())] = word(r);
    std::string line = w[0];
    for (std::size_t i = 1; i < w.size(); ++i) line += " " + w[i];
    // Pieces cut off at one end join back; others go, so that names come free.
    if ((name == "cut" || name == "intersect" || name == "subtract") && w.size() > 2 && chance(r, 70))
        line += (chance(r, 60) ? "\njoin " + w[1] + " " : "\ndrop ") + w.back();
    // A follow-up join or drop travels in the same string after a newline, so one call can yield
    // two script lines. It uses the words as they stand after garbling, so its last word need not
    // be the piece first drawn.
    return line;
}

std::string noise(Random& r) {
    std::string line;
    std::size_t length = chance(r, 3) ? 4000 + r.below(300) : r.below(120);
    for (std::size_t i = 0; i < length; ++i) {
        char c = static_cast<char>(r.below(256));
        // Newlines are left out so that the noise stays one line; it may therefore end up shorter
        // than length.
        if (c != '\n') line += c;
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_script SEED LINES\n");
        return 2;
    }
    Random r(std::strtoull(argv[1], nullptr, 10));
    unsigned long lines = std::strtoul(argv[2], nullptr, 10);
    // Counts entries, not output lines: a command with a follow-up takes two.
    for (unsigned long i = 0; i < lines; ++i) {
        std::string line;
        if (chance(r, 70)) {
            line = command(r);
        } else if (chance(r, 70)) {
            // Counting down to 0 inclusive gives one to seven words, each followed by its
            // separator, even the last.
            for (int n = static_cast<int>(r.below(7)); n >= 0; --n) line += word(r) + (chance(r, 90) ? " " : "\t");
        } else {
            line = noise(r);
        }
        // Written by length because noise may contain zero bytes, which would cut a C string
        // short.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
