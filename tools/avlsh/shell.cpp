/*
 * Carries out script lines on named AVL trees that share one record store. run splits a line into
 * words, finds the command's row in kCommands and calls its method, which takes its words from
 * Args, looks up handles in trees_, calls the library and prints the answer to out_. Bad input and
 * failed allocations leave as a thrown Failure. Errors the library reports go into globals
 * instead, which run clears before the command and reads after it. A handle stays in trees_ until
 * its records are destroyed or joined to another tree, and pool_.live counts the records of all
 * trees together.
 */
#include "shell.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <numeric>

namespace avlsh {

namespace {

// What the library reported while the current command ran.
int g_reports = 0;
// The codes of the latest report only; they mean something only while g_reports is not 0.
std::int32_t g_function = 0;
std::int32_t g_error = 0;

// Only notes the report, so the library call and the command go on to their end; run turns it into
// a Failure afterwards. With several reports in one command, the codes of the last one stay.
void AVL_CALL on_library_error(std::int32_t function_code, std::int32_t error_code) {
    ++g_reports;
    g_function = function_code;
    g_error = error_code;
}

// A row serves both the dispatch and the help: run compares name with the first word of the line,
// print_help prints usage and help. The member pointer is called on the running shell, so the
// table itself holds no state.
struct Command {
    const char* name;
    const char* usage;
    const char* help;
    void (Shell::*run)(Args&);
};

// Names must be unique, since run takes the last row that matches. The word typed can differ from
// the method's name: delete and union are C++ keywords, so they run erase and unite.
const Command kCommands[] = {
    {"fill", "TREE N ORDER", "add the keys 1..N; ORDER: ascending, random (shuffled), or sorted (built at once)",
     &Shell::fill},
    {"insert", "TREE POLICY KEY...", "insert keys; POLICY (below) settles a key already there", &Shell::insert},
    {"search", "TREE HOW [KEY]", "find a record; HOW (below) with KEY, or min or max", &Shell::search},
    {"remove", "TREE KEY", "remove one record equal to KEY", &Shell::remove},
    {"pop", "TREE min|max", "remove the first or the last record", &Shell::pop},
    {"cut", "TREE RANGE NEW", "move the records of RANGE (below) into a new tree NEW", &Shell::cut},
    {"join", "TREE OTHER", "move OTHER's records into TREE, ending OTHER (keys must not interleave)", &Shell::join},
    {"merge", "TREE OTHER", "move OTHER's records into TREE, ending OTHER (keys may interleave)", &Shell::merge},
    {"union", "TREE OTHER", "move OTHER's records whose key TREE lacks into TREE; OTHER keeps the others",
     &Shell::unite},
    {"intersect", "TREE OTHER NEW", "keep in TREE the records whose key OTHER holds; the others move into NEW",
     &Shell::intersect},
    {"subtract", "TREE OTHER NEW", "move TREE's records whose key OTHER holds into a new tree NEW",
     &Shell::subtract},
    {"delete", "TREE RANGE|all", "destroy the records of RANGE, or all of them", &Shell::erase},
    {"drop", "TREE", "destroy the tree and its records", &Shell::drop},
    {"walk", "TREE ORDER [backward]", "list the keys; ORDER: inorder, preorder or postorder", &Shell::walk},
    {"measure", "TREE", "count the records, measure the height and the min depth", &Shell::measure},
    {"check", "TREE", "check the balances and the order of the keys", &Shell::check},
    {"draw", "TREE", "draw the tree on its side, the root at the left", &Shell::draw},
    {"dot", "TREE FILE", "write the tree to FILE for Graphviz (dot -Tsvg FILE)", &Shell::dot},
    {"trees", "", "list the trees", &Shell::trees},
    {"seed", "N", "seed the random fills (the seed is 1 at the start)", &Shell::seed},
    {"time", "on|off", "report the time each command takes", &Shell::time},
    {"echo", "TEXT", "print TEXT", &Shell::echo},
    {"help", "", "list the commands", &Shell::help},
};

// The insertions share one signature: the tree, the key as the comparator takes it, and the pool
// as the callbacks' data. Shell::insert also compares the function pointer to recognise the take
// and find policies, whose results it treats differently, so a new row with a function of its own
// may need a case there.
struct Policy {
    const char* name;
    const char* help;
    void* (*insert)(AVL_Handle*, void*, void*);
};

const Policy kPolicies[] = {
    {"any", "inserts beside the first equal record met", AVL_Insert},
    {"stable", "inserts after every equal record", AVL_InsertStabil},
    {"unique", "inserts nothing", AVL_InsertUnique},
    {"find", "inserts nothing and reports the equal record", AVL_InsertSearchKey},
    {"replace", "a new record takes the equal record's place", AVL_InsertKey},
    {"take", "takes the equal record out and inserts nothing", AVL_InsertGetKey},
};

// Exactly one of by_key and end is set in a row. Shell::search reads a KEY from the line only when
// by_key is set, so the choice of pointer also decides the command's syntax.
struct Search {
    const char* name;
    const char* what;  // in the answer, before the key
    const char* help;  // in --help, after the name
    void* (*by_key)(AVL_Handle*, void*);
    void* (*end)(AVL_Handle*);
};

const Search kSearches[] = {
    {"eq", "a record =", "KEY  a record = KEY", AVL_SearchKey, nullptr},
    {"lt", "the last record <", "KEY  the last record < KEY", AVL_SearchLess, nullptr},
    {"le", "the last record <=", "KEY  the last record <= KEY", AVL_SearchLessEqual, nullptr},
    {"gt", "the first record >", "KEY  the first record > KEY", AVL_SearchGreater, nullptr},
    {"ge", "the first record >=", "KEY  the first record >= KEY", AVL_SearchGreaterEqual, nullptr},
    {"pred", "the record before",
     "KEY  the record just before the one = KEY nearest the root, which may\n"
     "             equal KEY too (lt skips every equal record); with none = KEY, as lt",
     AVL_SearchPred, nullptr},
    {"succ", "the record after",
     "KEY  the record just after the one = KEY nearest the root, which may\n"
     "             equal KEY too (gt skips every equal record); with none = KEY, as gt",
     AVL_SearchSucc, nullptr},
    {"min", "the first record", "     the first record", nullptr, AVL_SearchMin},
    {"max", "the last record", "     the last record", nullptr, AVL_SearchMax},
};

// A key range: one key (K) or two (L, H), and the operations that cut it
// out or destroy it.
struct Range {
    // A row sets either cut1 and del1 or cut2 and del2, and leaves the other pair null. A set cut2
    // tells Shell::range to read a second key; a set cut1 makes the help show K and not L H.
    const char* name;
    // Doubles as a template: Shell::range puts the keys in place of the capitals K, L and H, so
    // these letters must not occur here in any other sense. With the keys 3 and 7, ">= L and <= H"
    // reads ">= 3 and <= 7".
    const char* meaning;
    const char* swapped;  // what a two-key range holds when L lies above H
    void* (*cut1)(AVL_Handle*, void*);
    void (*del1)(AVL_Handle*, void*, void*);
    void* (*cut2)(AVL_Handle*, void*, void*);
    void (*del2)(AVL_Handle*, void*, void*, void*);
};

// The one-key rows leave swapped null, which turns off the warning about swapped bounds for them.
const Range kRanges[] = {
    {"less", "< K", nullptr, AVL_GetLess, AVL_DelLess, nullptr, nullptr},
    {"lesseq", "<= K", nullptr, AVL_GetEqualLess, AVL_DelEqualLess, nullptr, nullptr},
    {"greater", "> K", nullptr, AVL_GetGreater, AVL_DelGreater, nullptr, nullptr},
    {"greatereq", ">= K", nullptr, AVL_GetEqualGreater, AVL_DelEqualGreater, nullptr, nullptr},
    {"equal", "= K", nullptr, AVL_GetBetweenKey, AVL_DelBetweenKey, nullptr, nullptr},
    {"unequal", "!= K", nullptr, AVL_GetOutsideKey, AVL_DelOutsideKey, nullptr, nullptr},
    {"between", ">= L and <= H", "no record", nullptr, nullptr, AVL_GetBetweenEqualEqual, AVL_DelBetweenEqualEqual},
    {"inside", "> L and < H", "no record", nullptr, nullptr, AVL_GetBetweenGreaterLess, AVL_DelBetweenGreaterLess},
    {"outside", "< L or > H", "every record", nullptr, nullptr, AVL_GetOutsideLessGreater, AVL_DelOutsideLessGreater},
    {"outsideeq", "<= L or >= H", "every record", nullptr, nullptr, AVL_GetOutsideEqualEqual, AVL_DelOutsideEqualEqual},
};

// The steps of a walk in both directions. A step called with a null entry begins the walk; called
// with the entry it returned last, it moves on by one record.
struct Order {
    const char* name;
    AVL_WalkFunc forward;
    AVL_WalkFunc backward;
};

const Order kOrders[] = {
    {"inorder", AVL_WalkSuccInorder, AVL_WalkPredInorder},
    {"preorder", AVL_WalkSuccPreorder, AVL_WalkPredPreorder},
    {"postorder", AVL_WalkSuccPostorder, AVL_WalkPredPostorder},
};

// The row of a table whose name is word; fails listing the names.
template <typename Row, std::size_t N>
const Row& named(const Row (&table)[N], std::string_view word, const char* what) {
    // Gathers the names passed over, so that when no row matches the list for the message is
    // already complete.
    std::string names;
    for (const Row& row : table) {
        if (word == row.name) return row;
        names += names.empty() ? "" : ", ";
        names += row.name;
    }
    throw Failure(std::string("unknown ") + what + " '" + shown(word) + "' (one of " + names + ")");
}

// Accepts digits only, and the whole word must be used up. from_chars takes no sign or leading
// blank for an unsigned number, stops at the x of "12x" (so stop is not the end of the word), and
// reports an error for an empty word or a value beyond 64 bits.
std::uint64_t number(std::string_view word, std::uint64_t low, std::uint64_t high, const char* what) {
    std::uint64_t n = 0;
    auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (error != std::errc() || stop != word.data() + word.size() || n < low || n > high)
        throw Failure(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", not '" + shown(word) + "'");
    return n;
}


// The callback AVL_TreeWrite calls for the text of a record; user is the pool that Shell::draw
// passes to it. An integer key is written into buffer, a text key may come straight from the
// record.
const char* AVL_CALL record_text(char* buffer, void* record, void* user) {
    return static_cast<const Pool*>(user)->text(record, buffer, 268);  // the tree writer's buffer
}

// Writes a DOT node for record and its subtree, numbering nodes in
// pre-order; returns the record's number.  A missing child beside a present
// one gets an invisible node of a record's size, so that a lone child is
// drawn to its side and not straight below (the graph keeps its edges'
// order: left first).
unsigned dot_node(std::FILE* f, const Pool& pool, void* record, unsigned& next) {
    // next is shared by the whole recursion, so numbers stay unique across subtrees. For a root
    // with only a right child, the root is n0, the invisible node in the left place n1 and the
    // child n2.
    unsigned id = next++;
    char buffer[32];
    std::string label;
    for (const char* c = pool.text(record, buffer, sizeof buffer); *c; ++c) {
        // A quote or backslash in a text key would otherwise end the DOT label early or change
        // what follows it.
        if (*c == '"' || *c == '\\') label += '\\';
        label += *c;
    }
    std::fprintf(f, "  n%u [label=\"%s\"];\n", id, label.c_str());
    const auto* links = static_cast<const AVL_LinkRecord*>(record);  // every record starts with its links
    // True when exactly one child is missing. A leaf has neither, so it gets no invisible nodes.
    bool lone = (links->Left == nullptr) != (links->Right == nullptr);
    for (void* child : {links->Left, links->Right}) {
        if (child != nullptr) {
            // The child writes its whole subtree before the edge to it is written. The edge needs
            // the child's number, which is known only from this call's result; the depth of the
            // recursion is the height of the tree.
            unsigned below = dot_node(f, pool, child, next);
            std::fprintf(f, "  n%u -> n%u;\n", id, below);
        } else if (lone) {
            unsigned gap = next++;
            std::fprintf(f, "  n%u [label=\"\", style=invis];\n  n%u -> n%u [style=invis];\n", gap, id, gap);
        }
    }
    return id;
}

}  // namespace

std::string records(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

std::string shown(std::string_view text, std::size_t longest) {
    std::string out;
    // The unsigned char matters: with a signed char, bytes from 0x80 up would be negative and
    // compare as below ' ' by accident of the platform.
    for (unsigned char c : text.substr(0, longest)) out += (c < ' ' || c >= 0x7f) ? '?' : static_cast<char>(c);
    if (text.size() > longest) out += "...";
    return out;
}

// Hands out the words in order; what names the expected argument in the message, as in "missing a
// tree name".
std::string_view Args::next(const char* what) {
    if (!more()) throw Failure(std::string("missing ") + what);
    return words_[at_++];
}

// Commands call this before they change a tree, so a line with a word too many fails without
// having done half its work.
void Args::end() const {
    if (more()) throw Failure("unexpected '" + shown(words_[at_]) + "' at the end");
}

Shell::Shell(Kind kind, std::FILE* out, bool echo)
    : pool_{kind}, callbacks_(record_callbacks()), out_(out), echo_(echo) {}

// Frees the records and the handle of each tree still in trees_. This is why a command that ends a
// tree must also take its entry out of the map.
Shell::~Shell() {
    for (auto& [name, handle] : trees_) destroy(handle);
}

// Returns false for a blank line or a mere comment, and true once a command has run; any failure
// is thrown.
bool Shell::run(std::string_view line) {
    // Words are parted by blanks; "a word in quotes" may hold blanks and #
    // (\" and \\ stand for " and \ there), and an unquoted word starting
    // with # begins a comment to the end of the line.
    std::vector<std::string_view> words;
    // A deque and not a vector: growing it leaves the strings already in it where they are, while
    // a vector would move them, and with short strings their characters too, leaving the views in
    // words dangling.
    std::deque<std::string> unquoted;  // the quoted words' texts, which words views
    std::string_view text = line;      // the line without its comment
    const char* open_quote = nullptr;
    for (std::size_t at = 0; at < line.size();) {
        // The '\r' counts as a blank, so scripts with CRLF line ends run too.
        std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) break;
        // Reached only at the start of a word, so a#b is one ordinary word and a # inside quotes
        // is text.
        if (line[start] == '#') {
            text = line.substr(0, start);
            break;
        }
        // A quote opens a quoted word only at the start of a word; in a"b it is an ordinary
        // character. A word may follow a closing quote without a blank, so "a"b gives the two
        // words a and b.
        if (line[start] == '"') {
            std::string& word = unquoted.emplace_back();
            at = start + 1;
            while (at < line.size() && line[at] != '"') {
                // Skips the backslash so that the next line takes the character after it, even a
                // quote, which then does not end the word. Before other characters the backslash
                // stays: \n remains two characters.
                if (line[at] == '\\' && at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\')) ++at;
                word += line[at++];
            }
            if (at == line.size()) {
                // Not thrown yet, so that the line can be echoed first and the message stands
                // below the line it is about.
                open_quote = "a quote is not closed";
                break;
            }
            // The view is taken only now that the word is complete, since appending to the string
            // could move its characters.
            words.push_back(word);
            ++at;
            continue;
        }
        // For the last word of a line find_first_of gives npos, which min turns into the end of
        // the line.
        std::size_t stop = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, stop - start));
        at = stop;
    }
    if (words.empty() && open_quote == nullptr) return false;
    // An echo command is left out because its output already shows its text.
    if (echo_ && (words.empty() || words[0] != "echo"))
        std::fprintf(out_, "> %s\n", shown(line, line.size()).c_str());
    if (open_quote != nullptr) throw Failure(open_quote);

    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (words[0] == c.name) command = &c;
    if (command == nullptr) throw Failure("unknown command '" + shown(words[0]) + "' (avlsh --help lists them)");
    std::size_t after = static_cast<std::size_t>(words[0].data() - text.data()) + words[0].size();
    rest_ = text.substr(std::min(text.find_first_not_of(" \t", after), text.size()));
    // Trims the end. With nothing left, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // the rest comes out empty.
    rest_ = rest_.substr(0, rest_.find_last_not_of(" \t\r") + 1);
    Args args(std::vector<std::string_view>(words.begin() + 1, words.end()));
    // Cleared per command: one that threw may have left reports behind, which must not be blamed
    // on this one.
    g_reports = 0;
    (this->*command->run)(args);
    // Checked after the command has printed its answer, so that answer can stand above this
    // failure.
    if (g_reports != 0)
        throw Failure("the library reported a damaged tree (function code " + std::to_string(g_function) +
                      ", error code " + std::to_string(g_error) + ")");
    return true;
}

// Built from the same tables the commands use, so a new row shows up here by itself. Only the
// general text at the top has to be kept in step by hand.
void Shell::print_help(std::FILE* out) {
    std::fputs("usage: avlsh [--strings] [--] [SCRIPT | -]\n"
               "Runs commands, one a line, from SCRIPT or standard input (-, or no SCRIPT) on\n"
               "named trees of integer keys (--strings: keys are words of up to 64\n"
               "characters); -- ends the options. Words are parted by blanks; \"a word in\n"
               "quotes\" may hold blanks, and a word starting with # begins a comment.\n"
               "Exit status: 0, or 1 when a line failed, or 2 when the run could not be\n"
               "carried out (a bad command line, a script that cannot be read, output that\n"
               "cannot be written). At a terminal, avlsh prompts for each line; built with\n"
               "GNU readline, it edits the line and keeps a history (Up brings back the\n"
               "last lines); scripts and pipes are read as they are.\n\ncommands:\n",
               out);
    for (const Command& c : kCommands) {
        std::string head = std::string(c.name) + " " + c.usage;
        // The widest head, "walk TREE ORDER [backward]", takes exactly the 26 columns; a longer
        // one would push its help out of line.
        std::fprintf(out, "  %-26s %s\n", head.c_str(), c.help);
    }
    std::fputs("\nHOW, for search:\n", out);
    for (const Search& h : kSearches) std::fprintf(out, "  %-5s %s\n", h.name, h.help);
    std::fputs("\nPOLICY, for a key already there:\n", out);
    for (const Policy& p : kPolicies) std::fprintf(out, "  %-10s %s\n", p.name, p.help);
    std::fputs("\nRANGE, the records of a key range:\n", out);
    for (const Range& r : kRanges) {
        std::string head = std::string(r.name) + (r.cut1 != nullptr ? " K" : " L H");
        std::fprintf(out, "  %-14s records %s\n", head.c_str(), r.meaning);
    }
}

AVL_Handle* Shell::tree(std::string_view name) const {
    auto at = trees_.find(name);
    if (at == trees_.end()) throw Failure("no tree named '" + shown(name) + "'");
    return at->second;
}

// Checks a name for a tree to come and returns a copy; the caller enters it in trees_. The narrow
// set of characters also lets Shell::dot write the name between quotes without escaping it.
std::string Shell::new_name(std::string_view name) const {
    if (name.empty() || name.size() > kMaxName ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") !=
            std::string_view::npos)
        throw Failure("a tree name is 1 to 32 letters, digits or _, not '" + shown(name) + "'");
    if (trees_.count(name) != 0) throw Failure("there is a tree named '" + shown(name) + "' already");
    if (trees_.size() == kMaxTrees) throw Failure("there are " + std::to_string(kMaxTrees) + " trees already");
    return std::string(name);
}

// fill and insert call this after checking their whole line and the room for the records, so a
// refused command leaves no empty tree behind. If memory runs out later, while records are added,
// the new tree stays.
AVL_Handle* Shell::tree_or_new(std::string_view name) {
    auto at = trees_.find(name);
    if (at != trees_.end()) return at->second;
    std::string fresh = new_name(name);
    AVL_Handle* handle = make_tree(pool_, &callbacks_, on_library_error);
    if (handle == nullptr) throw Failure("out of memory");
    trees_.emplace(std::move(fresh), handle);
    return handle;
}

// Turns the problem parse_key describes into a Failure that quotes the token; an empty description
// means the key is good.
Key Shell::key(std::string_view token) {
    Key k;
    std::string problem = parse_key(pool_.kind, token, k);
    if (!problem.empty()) throw Failure(problem + ": '" + shown(token) + "'");
    return k;
}

// Copies the text into a string, so it outlives both the buffer and the record. The 32 bytes are
// ample for an integer key: the longest, -9223372036854775808, takes 20 and the terminating null.
std::string Shell::text(void* record) const {
    char buffer[32];
    return pool_.text(record, buffer, sizeof buffer);
}

// The records go first, while the handle still leads to them, then the handle itself. The entry in
// trees_ is left to the caller.
void Shell::destroy(AVL_Handle* handle) {
    AVL_DelTree(handle, &pool_);
    AVL_Destruktor(handle);
}

// Subtracts instead of adding, so a huge n cannot wrap round: as live stays within kMaxRecords,
// the difference is the number of records still free. The limit covers all trees together, not
// each one.
void Shell::room_for(std::uint64_t n) const {
    if (n > kMaxRecords - pool_.live)
        throw Failure("the trees may hold " + std::to_string(kMaxRecords) + " records in all, and hold " +
                      std::to_string(pool_.live));
}

void Shell::fill(Args& args) {
    std::string_view name = args.next("a tree name");
    std::uint64_t n = number(args.next("a count"), 1, kMaxRecords, "the count");
    std::string_view order = args.next("an order, ascending, random or sorted");
    if (order != "ascending" && order != "random" && order != "sorted")
        throw Failure("the order is ascending, random or sorted, not '" + shown(order) + "'");
    args.end();
    room_for(n);
    AVL_Handle* t = tree_or_new(name);
    // The sorted order builds the tree in one go, without the single insertions; the loop below
    // leaves at once for it, and only the report is shared.
    if (order == "sorted") fill_sorted(t, n);
    std::vector<std::uint32_t> keys(n);
    std::iota(keys.begin(), keys.end(), 1u);
    // A Fisher-Yates shuffle from the back: place i gets one of the keys still in 0..i. Each swap
    // draws from random_, so the same seed and the same commands before it give the same order,
    // and a second random fill gives a different one.
    if (order == "random")
        for (std::size_t i = keys.size() - 1; i > 0; --i) std::swap(keys[i], keys[random_.below(i + 1)]);
    for (std::uint32_t i : keys) {
        if (order == "sorted") break;
        Key k = fill_key(pool_.kind, i, n);
        // Inserts beside equal records, so filling a tree again with the same N doubles its keys.
        // A failure here leaves the records added so far in the tree.
        if (AVL_Insert(t, pool_.key_arg(k), &pool_) == nullptr) throw Failure("out of memory");
    }
    std::string first = text(fill_key(pool_.kind, 1, n));
    if (n == 1) {
        std::fprintf(out_, "%s: added the key %s, height %d\n", std::string(name).c_str(), first.c_str(),
                     static_cast<int>(AVL_MaxDeepth(t)));
        return;
    }
    std::fprintf(out_, "%s: added the keys %s..%s in %s order, height %d\n", std::string(name).c_str(),
                 first.c_str(), text(fill_key(pool_.kind, n, n)).c_str(), std::string(order).c_str(),
                 static_cast<int>(AVL_MaxDeepth(t)));
}

void Shell::insert(Args& args) {
    std::string_view name = args.next("a tree name");
    const Policy& policy = named(kPolicies, args.next("a policy"), "policy");
    // All keys are parsed before the first is inserted, so a bad third key means that none goes
    // in.
    std::vector<Key> keys{key(args.next("a key"))};
    while (args.more()) keys.push_back(key(args.next("a key")));
    room_for(keys.size());
    AVL_Handle* t = tree_or_new(name);
    for (Key& k : keys) {
        // Reset for each key, because the outcome below is read from what the callbacks counted
        // during this one insertion. For "insert a unique 5 5" on a new tree, the first 5 sets
        // made to 1, the second leaves it at 0 and is reported as already there.
        pool_.made = pool_.replaced = 0;
        pool_.out_of_memory = false;
        void* got = policy.insert(t, pool_.key_arg(k), &pool_);
        if (pool_.out_of_memory) throw Failure("out of memory");
        const char* outcome = "already there, nothing inserted";
        // Must be tested before the policy: take and find also insert when no equal record exists,
        // and then the result is not a record taken out, so take must not release it.
        if (pool_.made != 0) {
            outcome = "inserted";
        } else if (pool_.replaced != 0) {
            outcome = "replaced the equal record";
        } else if (policy.insert == AVL_InsertGetKey) {
            pool_.release(got);  // taken out of the tree: ours to free
            outcome = "found and taken out, nothing inserted";
        } else if (policy.insert == AVL_InsertSearchKey) {
            outcome = "found, nothing inserted";
        }
        std::fprintf(out_, "%s: %s %s\n", std::string(name).c_str(), text(k).c_str(), outcome);
    }
}

void Shell::search(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    // The row is settled before the rest of the line is read, since it decides whether a KEY
    // follows.
    const Search& how =
        named(kSearches, args.next("a way to search (eq, lt, le, gt, ge, pred, succ, min or max)"), "search");
    std::string what = how.what;
    void* found;
    if (how.by_key != nullptr) {
        Key k = key(args.next("a key"));
        args.end();
        what.append(" ").append(text(k));  // not += " " + ...: GCC 12 warns falsely of overlap at -O3
        found = how.by_key(t, pool_.key_arg(k));
    } else {
        args.end();
        found = how.end(t);
    }
    std::fprintf(out_, "%s: %s: %s\n", name.c_str(), what.c_str(), found ? text(found).c_str() : "none");
}

void Shell::remove(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    Key k = key(args.next("a key"));
    args.end();
    // Finds the path to a record equal to the key; a null Node means there is none. The same path
    // then goes to AVL_DelPfad, so the record found is the one removed.
    AVL_StackEntry* at = AVL_MakeKey(t, pool_.key_arg(k));
    if (at->Node == nullptr) {
        std::fprintf(out_, "%s: no record = %s, nothing removed\n", name.c_str(), text(k).c_str());
        return;
    }
    AVL_DelPfad(t, at, pool_.key_arg(k), &pool_);
    std::fprintf(out_, "%s: removed %s\n", name.c_str(), text(k).c_str());
}

void Shell::pop(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    std::string_view end = args.next("min or max");
    if (end != "min" && end != "max") throw Failure("pop takes min or max, not '" + shown(end) + "'");
    args.end();
    void* record = end == "min" ? AVL_SearchMin(t) : AVL_SearchMax(t);
    if (record == nullptr) {
        std::fprintf(out_, "%s: empty, nothing removed\n", name.c_str());
        return;
    }
    // Copied before the deletion: the record is destroyed there, and a text key may lie inside it.
    std::string gone = text(record);
    if (end == "min") {
        AVL_DelMin(t, &pool_);
    } else {
        AVL_DelMax(t, &pool_);
    }
    std::fprintf(out_, "%s: removed %s\n", name.c_str(), gone.c_str());
}

// A range read from a command line, with its keys and how it reads.
struct Shell::RangeArgs {
    // Points into kRanges, which lives as long as the program.
    const Range* range;
    // Holds K for a one-key range, and L for a two-key one.
    Key low;
    Key high;
    std::string meaning;
};

// Takes the range's keys from args but leaves the end of the line to the caller, as cut still
// expects a name after them.
Shell::RangeArgs Shell::range(std::string_view word, Args& args) {
    RangeArgs r{&named(kRanges, word, "range"), {}, {}, {}};
    r.low = key(args.next("a key"));
    if (r.range->cut2 != nullptr) r.high = key(args.next("a second key"));
    for (const char* c = r.range->meaning; *c; ++c) {
        if (*c == 'K' || *c == 'L') {
            r.meaning += text(r.low);
        } else if (*c == 'H') {
            r.meaning += text(r.high);
        } else {
            r.meaning += *c;
        }
    }
    return r;
}

// The library takes a two-key range as given, bounds swapped too; the shell
// says so, since "outside 10 5" then holds every record.
void Shell::warn_if_swapped(AVL_Handle* t, const std::string& name, RangeArgs& r) {
    // Compare is negative when its first key lies above its second. For the bounds 10 and 5 it is
    // negative and the warning follows; for equal bounds it is 0 and nothing is said. The command
    // goes on in either case.
    if (r.range->swapped == nullptr || t->Compare(pool_.key_arg(r.low), pool_.key_arg(r.high)) >= 0) return;
    std::fprintf(out_, "%s: warning: the low key %s lies above the high key %s, so %s %s %s holds %s\n",
                 name.c_str(), text(r.low).c_str(), text(r.high).c_str(), r.range->name, text(r.low).c_str(),
                 text(r.high).c_str(), r.range->swapped);
}

void Shell::cut(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    RangeArgs r = range(args.next("a range"), args);
    // The name is checked before anything is taken out of t, so a bad or used one leaves the tree
    // whole.
    std::string fresh = new_name(args.next("a name for the new tree"));
    args.end();
    warn_if_swapped(t, name, r);
    AVL_Handle* piece = AVL_Copy(t);
    if (piece == nullptr) throw Failure("out of memory");
    // Entered before the cut, so that the records have an owner in trees_ as soon as they leave t.
    trees_.emplace(fresh, piece);
    // The cut returns the root of the records it took out, and t keeps the rest. Cutting the range
    // between 3 5 from the keys 1..10 leaves 7 records in t and gives 3 to the piece. Records only
    // move, so there is no call of room_for.
    piece->Root = r.range->cut1 != nullptr ? r.range->cut1(t, pool_.key_arg(r.low))
                                           : r.range->cut2(t, pool_.key_arg(r.low), pool_.key_arg(r.high));
    std::fprintf(out_, "%s: moved the records %s into %s (heights: %s %d, %s %d)\n", name.c_str(),
                 r.meaning.c_str(), fresh.c_str(), name.c_str(), static_cast<int>(AVL_MaxDeepth(t)), fresh.c_str(),
                 static_cast<int>(AVL_MaxDeepth(piece)));
}

void Shell::join(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    std::string other_name(args.next("the tree to join"));
    AVL_Handle* other = tree(other_name);
    args.end();
    // Two names cannot lead to one handle, so this catches the same name given twice.
    if (other == t) throw Failure("a tree cannot be joined with itself");
    // The library takes the order on trust: joining trees whose keys
    // interleave would leave a tree out of order, so it is refused here.
    bool before = false;  // other's keys come first
    // With either tree empty there is nothing to overlap, and before may stay false.
    if (t->Root != nullptr && other->Root != nullptr) {
        void* first = AVL_SearchMin(t);
        void* last = AVL_SearchMax(t);
        void* other_first = AVL_SearchMin(other);
        void* other_last = AVL_SearchMax(other);
        // Negative means that t's last key lies above other's first, so other can only come before
        // t. With t 5..9 and other 1..3 this holds, and as 3 is not above 5 the join goes ahead.
        // With other 1..7 the next test finds 7 above 5 and refuses. Equal keys at the border
        // pass.
        before = t->Compare(pool_.key_of(last), pool_.key_of(other_first)) < 0;
        if (before && t->Compare(pool_.key_of(other_last), pool_.key_of(first)) < 0)
            throw Failure("the keys of " + name + " (" + text(first) + ".." + text(last) + ") and " + other_name +
                          " (" + text(other_first) + ".." + text(other_last) +
                          ") overlap; only trees whose keys follow one another join");
    }
    // The records must leave other before its handle is destroyed below; from the concatenation on
    // they belong to t.
    void* records = AVL_GetTree(other);
    if (before) {
        AVL_ConcatGreater(t, records);
    } else {
        AVL_ConcatLess(t, records);
    }
    AVL_Destruktor(other);
    // The handle is gone, so its entry must go too, or the destructor would destroy it a second
    // time.
    trees_.erase(other_name);
    std::fprintf(out_, "%s: joined %s %s its records, height %d\n", name.c_str(), other_name.c_str(),
                 before ? "before" : "after",
                 static_cast<int>(AVL_MaxDeepth(t)));
}

void Shell::erase(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    std::string_view word = args.next("a range or all");
    // The deletions return no count; the fall in live, which drops as records are freed, gives it.
    std::uint64_t before = pool_.live;
    std::string what = "all records";
    if (word == "all") {
        args.end();
        // Empties the tree but keeps its handle and name, unlike drop.
        AVL_DelTree(t, &pool_);
    } else {
        RangeArgs r = range(word, args);
        args.end();
        warn_if_swapped(t, name, r);
        if (r.range->del1 != nullptr) {
            r.range->del1(t, pool_.key_arg(r.low), &pool_);
        } else {
            r.range->del2(t, pool_.key_arg(r.low), pool_.key_arg(r.high), &pool_);
        }
        what = "the records " + r.meaning;
    }
    std::fprintf(out_, "%s: deleted %s, %llu of them\n", name.c_str(), what.c_str(),
                 static_cast<unsigned long long>(before - pool_.live));
}

void Shell::drop(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    args.end();
    std::uint64_t before = pool_.live;
    // destroy and the erase after it belong together: an entry left in trees_ would point to a
    // dead handle.
    destroy(t);
    trees_.erase(name);
    std::uint64_t gone = before - pool_.live;
    if (gone == 0) {
        std::fprintf(out_, "%s: dropped (empty)\n", name.c_str());
    } else {
        std::fprintf(out_, "%s: dropped with its %s\n", name.c_str(), records(gone).c_str());
    }
}

void Shell::walk(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    const Order& order = named(kOrders, args.next("an order"), "order");
    bool backward = false;
    if (args.more()) {
        std::string_view word = args.next("backward");
        if (word != "backward") throw Failure("unexpected '" + shown(word) + "' (backward, or nothing)");
        args.end();
        backward = true;
    }
    // Both directions come from the same row, so the loop below needs no cases.
    AVL_WalkFunc step = backward ? order.backward : order.forward;
    std::string line = name + " " + order.name + (backward ? " backward:" : ":");
    std::size_t count = 0;
    for (AVL_StackEntry* at = step(t, nullptr); at != nullptr && at->Node != nullptr; at = step(t, at)) {
        std::string key = text(at->Node);
        // Starts a new line when the blank and the key would pass column 78. The lone blank put
        // there and the one before the key indent continuation lines by two. With a long name and
        // a long first key the heading can stand on a line by itself.
        if (line.size() + 1 + key.size() > 78) {
            std::fprintf(out_, "%s\n", line.c_str());
            line.assign(1, ' ');  // not = " ": the same false warning
        }
        line += " " + key;
        ++count;
    }
    if (count == 0) line += " (empty)";
    std::fprintf(out_, "%s\n", line.c_str());
}

void Shell::measure(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    args.end();
    std::fprintf(out_, "%s: %s, height %d, min depth %d\n", name.c_str(), records(AVL_CountNode(t)).c_str(),
                 static_cast<int>(AVL_MaxDeepth(t)),
                 static_cast<int>(AVL_MinDeepth(t)));
}

void Shell::check(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    args.end();
    // Comes before the walk over the keys, so a tree wrong in both ways is reported for its
    // balances.
    if (AVL_CheckBalance(t) != 1) throw Failure(name + ": the balances do not match the heights");
    void* before = nullptr;
    std::size_t count = 0;
    for (AVL_StackEntry* at = AVL_WalkSuccInorder(t, nullptr); at->Node != nullptr;
         at = AVL_WalkSuccInorder(t, at), ++count) {
        // Comparing neighbours is enough, as order carries over from one pair to the next.
        // Negative means the earlier key lies above the later one; equal keys give 0 and pass. An
        // empty tree has no pairs and passes with 0 records.
        if (before != nullptr && t->Compare(pool_.key_of(before), pool_.key_of(at->Node)) < 0)
            throw Failure(name + ": " + text(at->Node) + " follows " + text(before));
        before = at->Node;
    }
    std::fprintf(out_, "%s: balanced, keys in order, %s\n", name.c_str(), records(count).c_str());
}

void Shell::draw(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    args.end();
    if (t->Root == nullptr) {
        std::fprintf(out_, "%s: empty\n", name.c_str());
        return;
    }
    // The line number's 8 columns, then a field just wide enough for the
    // deepest drawing (3 columns a level and the 4 of the marker) and a blank.
    int width = 8 + 3 * static_cast<int>(AVL_MaxDeepth(t)) + 2;
    // For height 4 the width is 8 + 12 + 2 = 22: the deepest record is indented by 3 levels of 3
    // columns, and with the marker's 4 and the blank that makes 14 after the line number's 8.
    // pool_ reaches record_text as its user argument.
    AVL_TreeWrite(t, &pool_, AVL_WalkSuccInorder, record_text, out_, width, nullptr, nullptr);
}

void Shell::dot(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    std::string path(args.next("a file name"));
    args.end();
    // Mode "w" empties an existing file at once, so the arguments are checked before this.
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) throw Failure("cannot write '" + shown(path, path.size()) + "': " + std::strerror(errno));
    std::fprintf(f, "digraph \"%s\" {\n  ordering=out;\n  node [shape=circle];\n", name.c_str());
    unsigned next = 0;
    // An empty tree has no root to start from and gives a graph without nodes.
    if (t->Root != nullptr) dot_node(f, pool_, t->Root, next);
    std::fputs("}\n", f);
    // A write that failed leaves its reason in errno, which fclose keeps
    // unless it fails itself (with the reason of the last write).
    int error = std::ferror(f) == 0 ? 0 : errno;
    // fclose writes out what is still buffered, so a full disk may show only here. An error found
    // earlier is kept, as it came first.
    if (std::fclose(f) != 0 && error == 0) error = errno;
    if (error != 0)
        throw Failure("cannot write '" + shown(path, path.size()) + "': " + std::strerror(error));
    std::fprintf(out_, "%s: wrote %s\n", name.c_str(), shown(path, path.size()).c_str());
}

void Shell::trees(Args& args) {
    args.end();
    if (trees_.empty()) std::fprintf(out_, "no trees\n");
    for (auto& [name, t] : trees_)
        std::fprintf(out_, "%s: %s, height %d\n", name.c_str(), records(AVL_CountNode(t)).c_str(),
                     static_cast<int>(AVL_MaxDeepth(t)));
}

// Starts the generator afresh, so "seed 7" before the same fills gives the same shuffles again.
// Any 64-bit value will do, 0 included.
void Shell::seed(Args& args) {
    std::uint64_t s = number(args.next("a seed"), 0, UINT64_MAX, "the seed");
    args.end();
    random_ = Random(s);
}

// The setting changes only after the whole line has been checked, so a wrong word leaves it as it
// was.
void Shell::time(Args& args) {
    std::string_view word = args.next("on or off");
    if (word != "on" && word != "off") throw Failure("time takes on or off, not '" + shown(word) + "'");
    args.end();
    timing_ = word == "on";
}

// Prints the rest of the line and not the words, so inner blanks and quotes come out as typed and
// no argument is refused: echo a   "b" # c prints a   "b". A tab inside the text shows as '?'.
void Shell::echo(Args&) { std::fprintf(out_, "%s\n", shown(rest_, rest_.size()).c_str()); }

void Shell::help(Args& args) {
    args.end();
    print_help(out_);
}

}  // namespace avlsh
