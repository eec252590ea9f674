// The tree interface under coverage-guided fuzzing.  The input is a run of
// operations over three handles on one pool of records (see the encoding
// below); each operation is applied to the tree and to a model, a record
// sequence per handle and per loose piece, and afterwards every tree is
// validated from its links alone.  Any disagreement aborts.
//
// Records that belong to no tree are poisoned for AddressSanitizer, and so
// is a record the moment a callback lets it go (Free returning null, Kill,
// a substitute taking its place), so any read of a record the library no
// longer owns is reported where it happens.
//
// Input: byte 0 picks the record layout, byte 1 the comparator's answers;
// then operations of six bytes each: [op, handle, k1, k2, x, y].
//
// Byte 1 may also make the comparator hostile (see Hostility), in which
// case a tape of answers follows it: [length - 1, bytes...].  No order is
// then kept, so no model predicts the results; after every operation each
// tree must still be a valid AVL tree, stay inside links and stack, and
// every record handed out must sit in exactly one tree or piece, or have
// been given back and let go once.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "avlpath/tree.h"
#include "support.hpp"

namespace {

using fuzz::check;
using fuzz::fail;
using fuzz::kPattern;
using fuzz::kSlot;
using fuzz::Layout;
using Node = void*;

// ---- records -----------------------------------------------------------------

constexpr int kRecords = 256;
constexpr int kHandles = 3;
constexpr std::size_t kMaxPieces = 6;
constexpr int kKeys = 16;
// Entries after the sentinel of a handle's path stack.
const int kStackEntries = Deepth_Nodes(4294967295u) + 1;

// The link block first, at an aligned offset inside, and at an odd one.
constexpr Layout kLayouts[] = {{0, 24}, {12, 40}, {5, 35}};
constexpr std::size_t kLinkBytes = 2 * sizeof(void*) + sizeof(std::int16_t);

fuzz::Pool<kRecords> records;
auto& pool = records.slot;

struct Report {
    std::int32_t function_code, error_code;
};

struct Piece {
    Node root;
    std::vector<Node> seq;
};

struct Slot {
    AVL_Handle* h;
    int holders;
    std::vector<Node> seq;  // the tree's records in order
};

// Everything one input works on; also the data argument of every callback.
// How the comparator answers: by the keys, or from the input's tape (each
// answer a byte of it), or by the keys in an order that reverses every few
// calls (as many as the next tape byte says), so mid-operation.
enum class Hostility { None, Random, Flipping };

struct Run {
    Layout lay;
    int cmp_mode;
    Hostility hostility;
    std::vector<unsigned char> tape;
    std::size_t tape_at;
    int flip;       // +1 or -1: the Flipping comparator's present order
    int countdown;  // its calls left before it reverses
    AVL_VirtualTable table;
    Slot slots[kHandles];
    std::vector<Piece> pieces;
    bool is_free[kRecords];

    // Callback context: what the next Malloc, Realloc or Free is to do.
    bool malloc_null;
    int fate;  // Realloc: keep, substitute, null; Free: null, keep, substitute
    int fresh_key;
    void* expect_key;
    Node made;  // the record the last Malloc or substitute handed over
    long callback_calls;
    std::vector<Node> killed;
    std::vector<Node> may_kill;
    std::vector<Report> reports;
    long compares;
};
Run g;

unsigned char* bytes(Node n) { return static_cast<unsigned char*>(n); }
int index_of(Node n) { return records.index_of(n); }

int key(Node n) {
    int k;
    std::memcpy(&k, bytes(n) + g.lay.key, sizeof k);
    return k;
}
Node link(Node n, int side) {
    Node c;
    std::memcpy(&c, bytes(n) + g.lay.link + (side < 0 ? 0 : sizeof(void*)), sizeof c);
    return c;
}
int balance(Node n) {
    std::int16_t b;
    std::memcpy(&b, bytes(n) + g.lay.link + 2 * sizeof(void*), sizeof b);
    return b;
}

void poison(Node n) { ASAN_POISON_MEMORY_REGION(n, kSlot); }

// A record back to the pool: nobody may read it until it is handed out.
void release(Node n) {
    g.is_free[index_of(n)] = true;
    poison(n);
}

// The first free record, readable again; null when the pool is used up.
Node take() {
    for (int i = 0; i < kRecords; ++i)
        if (g.is_free[i]) {
            g.is_free[i] = false;
            ASAN_UNPOISON_MEMORY_REGION(pool[i], kSlot);
            return pool[i];
        }
    return nullptr;
}

// A record ready to enter a tree: pattern, zeroed link block, the key.
Node fresh(int k) {
    Node n = take();
    if (n == nullptr) return nullptr;
    std::memset(n, kPattern, kSlot);
    std::memset(bytes(n) + g.lay.link, 0, kLinkBytes);
    std::memcpy(bytes(n) + g.lay.key, &k, sizeof k);
    return n;
}

// A copy of record r, link block included, as a moving realloc would make;
// r goes back to the pool.  Null (and r kept) when the pool is used up.
Node moved(Node r) {
    Node n = take();
    if (n == nullptr) return nullptr;
    std::memcpy(n, r, kSlot);
    release(r);
    return n;
}

bool intact(Node n) { return fuzz::intact(n, g.lay, kLinkBytes); }

// ---- callbacks -----------------------------------------------------------------

void* AVL_CALL fz_malloc(void* k, void* data) {
    check(data == &g, "Malloc: not the data argument given");
    check(k == g.expect_key, "Malloc: not the key given");
    ++g.callback_calls;
    g.made = g.malloc_null ? nullptr : fresh(g.fresh_key);
    return g.made;
}

void* AVL_CALL fz_realloc(void* record, void* k, void* data) {
    check(data == &g, "Realloc: not the data argument given");
    check(k == g.expect_key, "Realloc: not the key given");
    ++g.callback_calls;
    if (g.fate == 2) return nullptr;
    if (g.fate == 1 && (g.made = moved(record)) != nullptr) return g.made;
    return record;
}

void* AVL_CALL fz_free(void* record, void* k, void* data) {
    check(data == &g, "Free: not the data argument given");
    check(k == g.expect_key, "Free: not the key given");
    ++g.callback_calls;
    if (g.fate == 0) {
        release(record);
        return nullptr;
    }
    if (g.fate == 2 && (g.made = moved(record)) != nullptr) return g.made;
    return record;
}

void AVL_CALL fz_kill(void* record, void* data) {
    check(data == &g, "Kill: not the data argument given");
    ++g.callback_calls;
    check(std::find(g.may_kill.begin(), g.may_kill.end(), record) != g.may_kill.end(),
          "Kill: a record outside the range");
    check(std::find(g.killed.begin(), g.killed.end(), record) == g.killed.end(), "Kill: a record twice");
    g.killed.push_back(record);
    release(record);
}

void AVL_CALL fz_error(std::int32_t function_code, std::int32_t error_code) {
    g.reports.push_back({function_code, error_code});
}

unsigned tape_byte() { return g.tape[g.tape_at++ % g.tape.size()]; }

// Ascending ints, or the hostile answers; only the sign carries meaning,
// the magnitude is the run's choice: plain, the extremes of int32, or a
// scaled difference.
std::int32_t AVL_CALL fz_compare(void* field, void* k) {
    ++g.compares;
    int f;
    std::memcpy(&f, field, sizeof f);
    const int want = *static_cast<const int*>(k);
    int sign = (want > f) - (want < f);
    if (g.hostility == Hostility::Random) {
        sign = static_cast<int>(tape_byte() % 3) - 1;
    } else if (g.hostility == Hostility::Flipping) {
        if (--g.countdown <= 0) {
            g.flip = -g.flip;
            g.countdown = 1 + static_cast<int>(tape_byte() % 8);
        }
        sign *= g.flip;
    }
    switch (g.cmp_mode) {
        case 0: return sign;
        case 1: return sign > 0 ? INT32_MAX : sign < 0 ? INT32_MIN : 0;
        default: return sign * (1 + std::abs(want - f)) * 0x00800000;
    }
}

// ---- the independent view of a tree ----------------------------------------------

// Recomputes every height from the links and checks each balance; collects
// the in-order sequence.  The depth bound catches cycles.
int subtree(Node n, int depth_left, std::vector<Node>& out) {
    if (n == nullptr) return 0;
    check(depth_left > 0, "a tree deeper than any balanced one (cycle?)");
    const int hl = subtree(link(n, -1), depth_left - 1, out);
    out.push_back(n);
    const int hr = subtree(link(n, +1), depth_left - 1, out);
    check(balance(n) == hr - hl, "a balance differs from the real height difference");
    check(balance(n) >= -1 && balance(n) <= 1, "a balance out of -1..+1");
    return 1 + std::max(hl, hr);
}

int validate(Node root, const std::vector<Node>& seq) {
    std::vector<Node> inorder;
    const int height = subtree(root, 64, inorder);
    check(inorder == seq, "the tree's records differ from the model's");
    for (std::size_t i = 0; i < seq.size(); ++i) {
        check(!g.is_free[index_of(seq[i])], "a free record in a tree");
        check(intact(seq[i]), "bytes outside a record's link block changed");
        check(g.hostility != Hostility::None || i == 0 || key(seq[i - 1]) <= key(seq[i]), "keys out of order");
    }
    return height;
}

// With a hostile comparator the model is what the links say, once they
// are found to make valid trees.
void adopt_shapes() {
    for (Slot& s : g.slots) {
        s.seq.clear();
        subtree(s.h->Root, 64, s.seq);
    }
    for (Piece& p : g.pieces) {
        p.seq.clear();
        subtree(p.root, 64, p.seq);
    }
}

// Every record handed out sits in exactly one tree or piece; the others
// are back in the pool.  And no handle's sentinel was written.
void check_records_kept() {
    static int holder[kRecords];
    std::fill(holder, holder + kRecords, 0);
    const auto count = [](const std::vector<Node>& seq) {
        for (Node n : seq) ++holder[index_of(n)];
    };
    for (const Slot& s : g.slots) {
        count(s.seq);
        check(s.h->Stack[-1].Node == nullptr && s.h->Stack[-1].Direction == -2, "the sentinel was written");
    }
    for (const Piece& p : g.pieces) count(p.seq);
    for (int i = 0; i < kRecords; ++i) {
        check(holder[i] <= 1, "a record in two places");
        check(holder[i] == 1 || g.is_free[i], "a record lost: in no tree, and not let go");
    }
}

void validate_all() {
    if (g.hostility != Hostility::None) adopt_shapes();
    for (const Slot& s : g.slots) validate(s.h->Root, s.seq);
    for (const Piece& p : g.pieces) validate(p.root, p.seq);
    check_records_kept();
}

int height_of(Node root) {
    std::vector<Node> scratch;
    return subtree(root, 64, scratch);
}

int min_depth(Node n, int depth) {
    if (n == nullptr) return depth;
    return std::min(min_depth(link(n, -1), depth + 1), min_depth(link(n, +1), depth + 1));
}

// The equal record nearest the root.
Node nearest_equal(Node n, int k) {
    while (n != nullptr && key(n) != k) n = link(n, k < key(n) ? -1 : +1);
    return n;
}

// The record a descent by key falls off the tree from, and the side.
void empty_place(Node n, int k, Node& parent, int& side) {
    parent = nullptr;
    side = 0;
    while (n != nullptr) {
        parent = n;
        side = k < key(n) ? -1 : +1;
        n = link(n, side);
    }
}

long position(const std::vector<Node>& seq, Node n) {
    return std::find(seq.begin(), seq.end(), n) - seq.begin();
}

template <class Pred>
Node first_where(const std::vector<Node>& seq, Pred p) {
    for (Node n : seq)
        if (p(key(n))) return n;
    return nullptr;
}
template <class Pred>
Node last_where(const std::vector<Node>& seq, Pred p) {
    for (auto it = seq.rbegin(); it != seq.rend(); ++it)
        if (p(key(*it))) return *it;
    return nullptr;
}

// The neighbour before / after the equal record nearest the root, or the
// nearest record before / after the key; null_when_absent for the Key forms.
Node neighbour(const Slot& s, int k, int side, bool null_when_absent) {
    Node e = nearest_equal(s.h->Root, k);
    if (e == nullptr) {
        if (null_when_absent) return nullptr;
        return side < 0 ? last_where(s.seq, [k](int x) { return x < k; })
                        : first_where(s.seq, [k](int x) { return x > k; });
    }
    const long i = position(s.seq, e) + side;
    return i < 0 || i >= static_cast<long>(s.seq.size()) ? nullptr : s.seq[static_cast<std::size_t>(i)];
}

// ---- positions ------------------------------------------------------------------

// What a position stands for: a record visited last (Direction 0), a record
// whose own Direction carries nothing (the split record of a range) or names
// its empty child (a gap), an empty child place, or the base entry holding
// null (nothing found, or a walk's end).
enum class Kind { Visited, Split, Gap, Empty, End };
struct Place {
    Kind kind;
    Node node;    // Visited, Split, Gap
    Node parent;  // Empty: whose empty child, and on which side
    int side;
};

// The entries from the base up to pos are a path from the root through the
// links; the position's own entry is as the place says.
void check_position(const Slot& s, AVL_StackEntry* pos, const Place& p) {
    AVL_Handle* h = s.h;
    check(pos != nullptr, "a null position");
    const long at = pos - h->Stack;
    check(at >= 0 && at < kStackEntries, "a position outside the path stack");
    for (long i = 0; i < at; ++i) {
        const AVL_StackEntry& e = h->Stack[i];
        check(e.Node != nullptr, "a null record inside a path");
        check(e.Direction == -1 || e.Direction == 1, "a path entry without a side");
        check(link(e.Node, e.Direction) == h->Stack[i + 1].Node, "a path that does not follow the links");
    }
    if (p.kind == Kind::End) {
        check(at == 0 && pos->Node == nullptr, "not the base entry holding null");
        return;
    }
    check(h->Stack[0].Node == h->Root, "the base entry does not hold the root");
    switch (p.kind) {
        case Kind::Visited:
            check(pos->Node == p.node && pos->Direction == 0, "not the record expected, with Direction 0");
            break;
        case Kind::Split: check(pos->Node == p.node, "not the record expected"); break;
        case Kind::Gap:
            check(pos->Node == p.node, "not the record at the gap");
            check((pos->Direction == -1 || pos->Direction == 1) && link(p.node, pos->Direction) == nullptr,
                  "the gap's side is no empty child");
            check(at + 1 >= kStackEntries || pos[1].Node == nullptr, "the entry above a gap holds a record");
            break;
        default:
            check(at > 0 && pos->Node == nullptr, "not an empty place");
            check(pos[-1].Node == p.parent && pos[-1].Direction == p.side, "not the empty place expected");
            break;
    }
}

// An empty tree makes every positioning answer with the base entry.
Place place_of(const Slot& s, Node n, Kind kind) {
    return n == nullptr || s.h->Root == nullptr ? Place{Kind::End, nullptr, nullptr, 0} : Place{kind, n, nullptr, 0};
}
Place empty_or(const Slot& s, Node n, Kind kind, int k) {
    if (n != nullptr || s.h->Root == nullptr) return place_of(s, n, kind);
    Place p{Kind::Empty, nullptr, nullptr, 0};
    empty_place(s.h->Root, k, p.parent, p.side);
    return p;
}

// The fourteen positionings by number.
AVL_StackEntry* make_by(AVL_Handle* h, int variant, int a, int b) {
    switch (variant) {
        case 0: return AVL_MakeRoot(h);
        case 1: return AVL_MakeMin(h);
        case 2: return AVL_MakeMax(h);
        case 3: return AVL_MakePred(h, &a);
        case 4: return AVL_MakeSucc(h, &a);
        case 5: return AVL_MakePredKey(h, &a);
        case 6: return AVL_MakeSuccKey(h, &a);
        case 7: return AVL_MakeKey(h, &a);
        case 8: return AVL_MakeFirstKey(h, &a);
        case 9: return AVL_MakeLastKey(h, &a);
        case 10: return AVL_MakeLess(h, &a);
        case 11: return AVL_MakeEqualLess(h, &a);
        case 12: return AVL_MakeBetweenEqualEqual(h, &a, &b);
        default: return AVL_MakeBetweenGreaterLess(h, &a, &b);
    }
}

// What a position made by the given positioning stands on, read from the
// stack: with a hostile comparator only its shape is known.
Place place_found(const Slot& s, const AVL_StackEntry* pos, int variant) {
    if (pos == s.h->Stack && pos->Node == nullptr) return Place{Kind::End, nullptr, nullptr, 0};
    if (pos->Node == nullptr) return Place{Kind::Empty, nullptr, pos[-1].Node, pos[-1].Direction};
    return Place{variant >= 12 ? Kind::Split : variant >= 10 ? Kind::Gap : Kind::Visited, pos->Node, nullptr, 0};
}

// Makes a position by one of the fourteen positionings and checks it.
AVL_StackEntry* make(const Slot& s, int variant, int k1, int k2, Place& p) {
    AVL_Handle* h = s.h;
    const std::vector<Node>& q = s.seq;
    int a = k1, b = k2;
    AVL_StackEntry* const pos = make_by(h, variant, a, b);
    if (g.hostility != Hostility::None) {
        check(pos >= h->Stack && pos < h->Stack + kStackEntries, "a position outside the path stack");
        p = place_found(s, pos, variant);
        check_position(s, pos, p);
        return pos;
    }
    switch (variant) {
        case 0:
            p = place_of(s, h->Root, Kind::Visited);
            break;
        case 1:
            p = place_of(s, q.empty() ? nullptr : q.front(), Kind::Visited);
            break;
        case 2:
            p = place_of(s, q.empty() ? nullptr : q.back(), Kind::Visited);
            break;
        case 3:
        case 4:
        case 5:
        case 6: {
            const int side = variant % 2 ? -1 : +1;
            const bool keyed = variant >= 5;
            p = place_of(s, neighbour(s, a, side, keyed), Kind::Visited);
            break;
        }
        case 7:
            p = empty_or(s, nearest_equal(h->Root, a), Kind::Visited, a);
            break;
        case 8:
            p = empty_or(s, first_where(q, [a](int x) { return x == a; }), Kind::Visited, a);
            break;
        case 9:
            p = empty_or(s, last_where(q, [a](int x) { return x == a; }), Kind::Visited, a);
            break;
        case 10:
        case 11: {
            // The gap lies between the last record before it and the first
            // after it; whichever has its empty child facing the gap holds it.
            const bool less = variant == 10;
            const auto after = [less, a](int x) { return less ? x >= a : x > a; };
            Node next = first_where(q, after);
            Node prev = last_where(q, [&](int x) { return !after(x); });
            p = place_of(s, next != nullptr && link(next, -1) == nullptr ? next : prev, Kind::Gap);
            break;
        }
        default: {
            // The record nearest the root inside the range, else the place
            // where the descent falls off.
            const bool closed = variant == 12;
            Node n = h->Root, parent = nullptr;
            int side = 0;
            while (n != nullptr) {
                const int x = key(n);
                if (closed ? x < a : x <= a) side = +1;
                else if (closed ? x > b : x >= b) side = -1;
                else break;
                parent = n;
                n = link(n, side);
            }
            p = n != nullptr || h->Root == nullptr ? place_of(s, n, Kind::Split) : Place{Kind::Empty, nullptr, parent, side};
            break;
        }
    }
    check_position(s, pos, p);
    return pos;
}

// ---- walks ---------------------------------------------------------------------

enum Visit { Pre, In, Post };
struct WalkKind {
    AVL_WalkFunc step;
    Visit visit;
    bool backward;
    std::int32_t function_code;  // reported on a step from a null record or past the end; 0: none
};
const WalkKind kWalks[] = {
    {AVL_WalkSuccInorder, In, false, 0},    {AVL_WalkPredInorder, In, true, 0},
    {AVL_WalkSuccPreorder, Pre, false, 99}, {AVL_WalkPredPreorder, Pre, true, 96},
    {AVL_WalkSuccPostorder, Post, false, 99}, {AVL_WalkPredPostorder, Post, true, 98},
};

// The order computed from the links, forward; an empty place given by its
// parent and side shows as a null entry, like a leaf of its own.
void order_of(Node n, Visit v, const Place* mark, std::vector<Node>& out) {
    if (v == Pre) out.push_back(n);
    for (int side : {-1, +1}) {
        Node c = link(n, side);
        if (c != nullptr) order_of(c, v, mark, out);
        else if (mark != nullptr && mark->parent == n && mark->side == side) out.push_back(nullptr);
        if (side < 0 && v == In) out.push_back(n);
    }
    if (v == Post) out.push_back(n);
}

std::vector<Node> walk_order(Node root, const WalkKind& w, const Place* mark) {
    std::vector<Node> out;
    if (root != nullptr) order_of(root, w.visit, mark, out);
    if (w.backward) std::reverse(out.begin(), out.end());
    return out;
}

bool walks_from(const WalkKind& w, Kind kind) {
    if (kind == Kind::Split || kind == Kind::Gap) return w.visit == In || (w.visit == Pre && !w.backward);
    return true;
}

void expect_reports(std::size_t n, std::int32_t function_code, std::int32_t error_code) {
    check(g.reports.size() == n, "not the number of error reports expected");
    for (const Report& r : g.reports)
        check(r.function_code == function_code && r.error_code == error_code, "not the error report expected");
    g.reports.clear();
}

// Steps the walk from pos (null: from its start) `steps` times, or to its
// end when steps is 0, checking every position; returns the last position.
AVL_StackEntry* walk(Slot& s, const WalkKind& w, AVL_StackEntry* pos, Place& p, int steps) {
    AVL_Handle* h = s.h;
    Node const root = h->Root;
    std::vector<Node> rest;
    if (pos == nullptr) {
        rest = walk_order(root, w, nullptr);
    } else if (p.kind == Kind::End || (p.kind == Kind::Empty && w.visit == Pre && !w.backward)) {
        // Nothing to go on from: the in-order walks end (again), the others
        // report and give null.
        AVL_StackEntry* next = w.step(h, pos);
        if (w.function_code == 0) {
            check(next == h->Stack && next->Node == nullptr, "a walk from its end did not end");
            check(g.reports.empty(), "an in-order walk reported");
        } else {
            check(next == nullptr, "a walk from nowhere gave a position");
            expect_reports(1, w.function_code, 24);
        }
        return nullptr;
    } else {
        const std::vector<Node> order = walk_order(root, w, p.kind == Kind::Empty ? &p : nullptr);
        const auto at = std::find(order.begin(), order.end(), p.kind == Kind::Empty ? nullptr : p.node);
        check(at != order.end(), "harness: the start of a walk is not in its order");
        rest.assign(at + 1, order.end());
    }
    for (std::size_t i = 0; steps == 0 || i < static_cast<std::size_t>(steps); ++i) {
        pos = w.step(h, pos);
        check(h->Root == root, "a walk changed the root");
        if (i == rest.size()) {
            p = Place{Kind::End, nullptr, nullptr, 0};
            check_position(s, pos, p);
            // Once more past the end: the in-order walks end again, the others report.
            AVL_StackEntry* again = w.step(h, pos);
            if (w.function_code == 0) check(again == h->Stack && again->Node == nullptr, "an in-order walk went on past its end");
            else {
                check(again == nullptr, "a walk went on past its end");
                expect_reports(1, w.function_code, 24);
                return nullptr;
            }
            return again;
        }
        p = Place{Kind::Visited, rest[i], nullptr, 0};
        check_position(s, pos, p);
    }
    return pos;
}

// Single moves by two bits each: left, right, up, up.
AVL_StackEntry* moves(Slot& s, AVL_StackEntry* pos, Place& p, unsigned code) {
    AVL_Handle* h = s.h;
    for (int m = 0; m < 3; ++m, code >>= 2) {
        const unsigned move = code & 3;
        if (move < 2) {
            const int side = move == 0 ? -1 : +1;
            AVL_StackEntry* next = side < 0 ? AVL_WalkLeft(h, pos) : AVL_WalkRight(h, pos);
            if (pos->Node == nullptr) {
                check(next == nullptr, "a move down from no record gave a position");
                return nullptr;
            }
            check(next == pos + 1 && pos->Direction == side, "a move down did not push the child");
            check(next->Node == link(pos->Node, side) && next->Direction == 0, "a move down to the wrong child");
            pos = next;
        } else {
            AVL_StackEntry* next = AVL_WalkUp(h, pos);
            if (pos == h->Stack) {
                check(next == pos && pos->Node == nullptr, "a move up from the base did not end");
            } else {
                check(next == pos - 1 && next->Direction == 0, "a move up did not return the parent");
                pos = next;
            }
        }
        if (pos->Node == nullptr)
            p = pos == h->Stack ? Place{Kind::End, nullptr, nullptr, 0} : Place{Kind::Empty, nullptr, pos[-1].Node, pos[-1].Direction};
        else
            p = Place{Kind::Visited, pos->Node, nullptr, 0};
        check_position(s, pos, p);
    }
    return pos;
}

// The drawing of a position, built from its path entries.
std::vector<char> drawing(const AVL_Handle* h, const AVL_StackEntry* pos) {
    const long k = pos - h->Stack;
    std::vector<char> text;
    const auto add = [&text](const char* t) { text.insert(text.end(), t, t + std::strlen(t)); };
    if (k > 0) {
        add("   ");
        int side = h->Stack[0].Direction;
        for (long i = 1; i < k; ++i) {
            add(h->Stack[i].Direction != side ? "|  " : "   ");
            side = h->Stack[i].Direction;
        }
    }
    char marker[16];
    std::snprintf(marker, sizeof marker, "+%2.1d+", balance(pos->Node));
    add(marker);
    text.push_back('\0');
    return text;
}

void get_string(const Slot& s, AVL_StackEntry* pos, bool own_buffer) {
    const std::vector<char> want = drawing(s.h, pos);
    const std::size_t k = static_cast<std::size_t>(pos - s.h->Stack);
    if (own_buffer) {
        // Exactly the size the contract asks for, so a write past it shows.
        char* buffer = static_cast<char*>(std::malloc(3 * k + 5));
        check(AVL_GetString(s.h, pos, buffer) == buffer, "AVL_GetString: not the buffer given");
        check(std::strcmp(buffer, want.data()) == 0, "AVL_GetString: not the drawing of the path");
        std::free(buffer);
    } else {
        char* text = AVL_GetString(s.h, pos, nullptr);
        check(text != nullptr, "AVL_GetString: no text");
        check(std::strcmp(text, want.data()) == 0 && std::strlen(text) == 3 * k + 4,
              "AVL_GetString: not the drawing of the path");
        std::free(text);
    }
}

// ---- operations -----------------------------------------------------------------

struct Op {
    unsigned op, handle, k1, k2, x, y;
};

int key_of(unsigned b) { return static_cast<int>(b % kKeys); }
// Bounds reach one past both ends of the keys in use.
int bound_of(unsigned b) { return static_cast<int>(b % (kKeys + 2)) - 1; }

void add_piece(Node root, std::vector<Node> seq) {
    if (root == nullptr) return;
    if (g.pieces.size() == kMaxPieces) {
        for (Node n : g.pieces.front().seq) release(n);
        g.pieces.erase(g.pieces.begin());
    }
    g.pieces.push_back({root, std::move(seq)});
}

// With a hostile comparator any equal record may be met: each insertion
// answers with null, the record Malloc or Realloc made, or one the tree
// held, which AVL_InsertGetKey takes out and hands back.
void insert_hostile(Slot& s, const Op& o, int& k) {
    AVL_Handle* h = s.h;
    const auto held = [&](Node r) { return std::find(s.seq.begin(), s.seq.end(), r) != s.seq.end(); };
    const auto answer = [&](void* r, bool from_tree) {
        Node const n = static_cast<Node>(r);
        check(n == nullptr || n == g.made || (from_tree && held(n)), "an insertion answered with a record it may not give");
        return n;
    };
    switch (o.x % 6) {
        case 0: answer(AVL_Insert(h, &k, &g), false); break;
        case 1: answer(AVL_InsertStabil(h, &k, &g), false); break;
        case 2: answer(AVL_InsertUnique(h, &k, &g), false); break;
        case 3: answer(AVL_InsertSearchKey(h, &k, &g), true); break;
        case 4: answer(AVL_InsertKey(h, &k, &g), true); break;
        default: {
            Node const taken = static_cast<Node>(AVL_InsertGetKey(h, &k, &g));
            check(taken == nullptr || held(taken), "AVL_InsertGetKey: not a record of the tree");
            if (taken != nullptr) release(taken);
            break;
        }
    }
}

void insert(Slot& s, const Op& o) {
    AVL_Handle* h = s.h;
    int k = key_of(o.k1);
    g.fresh_key = k;
    g.expect_key = &k;
    g.malloc_null = o.y % 16 == 0;
    g.fate = static_cast<int>(o.y / 16 % 3);
    g.made = nullptr;
    if (g.hostility != Hostility::None) return insert_hostile(s, o, k);
    const long calls = g.callback_calls;
    Node const e = nearest_equal(h->Root, k);
    const std::size_t upper = static_cast<std::size_t>(
        std::find_if(s.seq.begin(), s.seq.end(), [k](Node n) { return key(n) > k; }) - s.seq.begin());
    const unsigned policy = o.x % 6;
    // Where a new record lands: beside the nearest equal record (before it
    // when its right side is higher), or after all equal records.
    std::size_t at = upper;
    if (policy == 0 && e != nullptr) at = static_cast<std::size_t>(position(s.seq, e)) + (balance(e) > 0 ? 0 : 1);
    const auto inserted = [&](Node r, const char* what) {
        check(r == g.made && g.callback_calls == calls + 1, what);
        if (r != nullptr) s.seq.insert(s.seq.begin() + static_cast<long>(at), r);
    };
    switch (policy) {
        case 0: inserted(static_cast<Node>(AVL_Insert(h, &k, &g)), "AVL_Insert: not the new record"); break;
        case 1: inserted(static_cast<Node>(AVL_InsertStabil(h, &k, &g)), "AVL_InsertStabil: not the new record"); break;
        case 2: {
            Node r = static_cast<Node>(AVL_InsertUnique(h, &k, &g));
            if (e != nullptr) check(r == nullptr && g.callback_calls == calls, "AVL_InsertUnique: a present key");
            else inserted(r, "AVL_InsertUnique: not the new record");
            break;
        }
        case 3: {
            Node r = static_cast<Node>(AVL_InsertSearchKey(h, &k, &g));
            if (e != nullptr) check(r == e && g.callback_calls == calls, "AVL_InsertSearchKey: not the equal record");
            else inserted(r, "AVL_InsertSearchKey: not the new record");
            break;
        }
        case 4: {
            Node r = static_cast<Node>(AVL_InsertKey(h, &k, &g));
            if (e == nullptr) {
                inserted(r, "AVL_InsertKey: not the new record");
                break;
            }
            check(g.callback_calls == calls + 1, "AVL_InsertKey: Realloc not called once");
            if (g.fate == 2) check(r == nullptr, "AVL_InsertKey: a record though Realloc gave null");
            else if (g.made != nullptr) {
                check(r == g.made, "AVL_InsertKey: not the record Realloc moved");
                s.seq[static_cast<std::size_t>(position(s.seq, e))] = r;
            } else check(r == e, "AVL_InsertKey: not the record Realloc kept");
            break;
        }
        default: {
            Node r = static_cast<Node>(AVL_InsertGetKey(h, &k, &g));
            if (e == nullptr) {
                check(r == nullptr, "AVL_InsertGetKey: a record for an absent key");
                inserted(g.made, "AVL_InsertGetKey: Malloc not called once");
                break;
            }
            check(r == e && g.callback_calls == calls, "AVL_InsertGetKey: not the equal record");
            s.seq.erase(s.seq.begin() + position(s.seq, e));
            release(e);
            break;
        }
    }
}

void search(const Slot& s, const Op& o) {
    AVL_Handle* h = s.h;
    const std::vector<Node>& q = s.seq;
    int k = key_of(o.k1);
    std::vector<AVL_StackEntry> stack(h->Stack - 1, h->Stack + kStackEntries);
    const long compares = g.compares;
    Node got = nullptr, want = nullptr;
    const unsigned variant = o.x % 11;
    switch (variant) {
        case 0: got = AVL_SearchKey(h, &k), want = nearest_equal(h->Root, k); break;
        case 1: got = AVL_SearchMin(h), want = q.empty() ? nullptr : q.front(); break;
        case 2: got = AVL_SearchMax(h), want = q.empty() ? nullptr : q.back(); break;
        case 3: got = AVL_SearchGreater(h, &k), want = first_where(q, [k](int x) { return x > k; }); break;
        case 4: got = AVL_SearchGreaterEqual(h, &k), want = first_where(q, [k](int x) { return x >= k; }); break;
        case 5: got = AVL_SearchLess(h, &k), want = last_where(q, [k](int x) { return x < k; }); break;
        case 6: got = AVL_SearchLessEqual(h, &k), want = last_where(q, [k](int x) { return x <= k; }); break;
        case 7: got = AVL_SearchPred(h, &k), want = neighbour(s, k, -1, false); break;
        case 8: got = AVL_SearchSucc(h, &k), want = neighbour(s, k, +1, false); break;
        case 9: got = AVL_SearchPredKey(h, &k), want = neighbour(s, k, -1, true); break;
        default: got = AVL_SearchSuccKey(h, &k), want = neighbour(s, k, +1, true); break;
    }
    if (g.hostility != Hostility::None) want = got == nullptr || std::find(q.begin(), q.end(), got) != q.end() ? got : nullptr;
    check(got == want, "a search found another record than the model's");
    const long made = g.compares - compares;
    check(variant == 1 || variant == 2 ? made == 0 : made <= height_of(h->Root), "a search compared more than once a level");
    check(std::memcmp(stack.data(), h->Stack - 1, stack.size() * sizeof(AVL_StackEntry)) == 0,
          "a search wrote the path stack");
}

// Takes the record at a position out, by AVL_GetPfad or AVL_DelPfad.
void remove_at(Slot& s, AVL_StackEntry* pos, bool del, unsigned fate) {
    Node const n = pos->Node;
    const long calls = g.callback_calls;
    if (!del) {
        Node r = static_cast<Node>(AVL_GetPfad(s.h, pos));
        check(r == n && g.callback_calls == calls, "AVL_GetPfad: not the record at the position");
        if (n != nullptr) {
            s.seq.erase(s.seq.begin() + position(s.seq, n));
            release(n);
        }
        return;
    }
    int k = 0;
    g.expect_key = &k;
    g.fate = static_cast<int>(fate % 3);
    g.made = nullptr;
    AVL_DelPfad(s.h, pos, &k, &g);
    if (n == nullptr) {
        check(g.callback_calls == calls, "AVL_DelPfad: Free called for no record");
        return;
    }
    check(g.callback_calls == calls + 1, "AVL_DelPfad: Free not called once");
    const auto at = s.seq.begin() + position(s.seq, n);
    if (g.fate == 0) s.seq.erase(at);
    else if (g.made != nullptr) *at = g.made;
}

// A position made by one of the positionings (or none, for a walk from its
// start), then a walk or single moves from it, then a removal or a drawing
// at the position reached.
void position_op(Slot& s, const Op& o) {
    Place p{};
    const unsigned variant = o.x % 15;
    AVL_StackEntry* pos = variant == 14 ? nullptr : make(s, static_cast<int>(variant), bound_of(o.k1), bound_of(o.k2), p);
    if (o.y % 3 == 1) {
        const WalkKind& w = kWalks[o.y / 3 % 6];
        if (pos != nullptr && !walks_from(w, p.kind)) return;
        pos = walk(s, w, pos, p, static_cast<int>(o.y / 18));
    } else if (o.y % 3 == 2 && pos != nullptr) {
        pos = moves(s, pos, p, o.y / 3);
    }
    if (pos == nullptr) return;
    const unsigned then = o.handle / kHandles;
    switch (then % 4) {
        case 1: remove_at(s, pos, false, 0); break;
        case 2: remove_at(s, pos, true, then / 4); break;
        case 3:
            if (pos->Node != nullptr) get_string(s, pos, then / 12 % 2 == 1);
            break;
        default: break;
    }
}

void remove_end(Slot& s, const Op& o) {
    const bool max = o.x % 2 == 1;
    Node const n = s.seq.empty() ? nullptr : max ? s.seq.back() : s.seq.front();
    const long calls = g.callback_calls;
    if (o.x / 2 % 2 == 0) {
        Node r = static_cast<Node>(max ? AVL_GetMax(s.h) : AVL_GetMin(s.h));
        check(r == n && g.callback_calls == calls, "AVL_GetMin/Max: not the end record");
        if (n != nullptr) {
            s.seq.erase(max ? s.seq.end() - 1 : s.seq.begin());
            release(n);
        }
        return;
    }
    g.expect_key = nullptr;
    g.fate = static_cast<int>(o.y % 3);
    g.made = nullptr;
    max ? AVL_DelMax(s.h, &g) : AVL_DelMin(s.h, &g);
    check(g.callback_calls == calls + (n != nullptr ? 1 : 0), "AVL_DelMin/Max: Free not called once");
    if (n == nullptr) return;
    const auto at = max ? s.seq.end() - 1 : s.seq.begin();
    if (g.fate == 0) s.seq.erase(at);
    else if (g.made != nullptr) *at = g.made;
}

using GetOne = void* (*)(AVL_Handle*, void*);
using GetTwo = void* (*)(AVL_Handle*, void*, void*);
using DelOne = void (*)(AVL_Handle*, void*, void*);
using DelTwo = void (*)(AVL_Handle*, void*, void*, void*);

// The ten ranges: which records go, and how the operation is called.  The
// Outside names describe what goes: OutsideEqualEqual takes the records
// outside the open range, OutsideLessGreater those outside the closed one.
enum class Range { Less, EqualLess, Greater, EqualGreater, Key, Closed, Open, OutKey, OutOpen, OutClosed };
struct RangeOp {
    Range range;
    GetOne get1;
    GetTwo get2;
    DelOne del1;
    DelTwo del2;
};
const RangeOp kRanges[] = {
    {Range::Less, AVL_GetLess, nullptr, AVL_DelLess, nullptr},
    {Range::EqualLess, AVL_GetEqualLess, nullptr, AVL_DelEqualLess, nullptr},
    {Range::Greater, AVL_GetGreater, nullptr, AVL_DelGreater, nullptr},
    {Range::EqualGreater, AVL_GetEqualGreater, nullptr, AVL_DelEqualGreater, nullptr},
    {Range::Key, AVL_GetBetweenKey, nullptr, AVL_DelBetweenKey, nullptr},
    {Range::Closed, nullptr, AVL_GetBetweenEqualEqual, nullptr, AVL_DelBetweenEqualEqual},
    {Range::Open, nullptr, AVL_GetBetweenGreaterLess, nullptr, AVL_DelBetweenGreaterLess},
    {Range::OutKey, AVL_GetOutsideKey, nullptr, AVL_DelOutsideKey, nullptr},
    {Range::OutOpen, nullptr, AVL_GetOutsideEqualEqual, nullptr, AVL_DelOutsideEqualEqual},
    {Range::OutClosed, nullptr, AVL_GetOutsideLessGreater, nullptr, AVL_DelOutsideLessGreater},
};

bool goes(Range r, int x, int a, int b) {
    switch (r) {
        case Range::Less: return x < a;
        case Range::EqualLess: return x <= a;
        case Range::Greater: return x > a;
        case Range::EqualGreater: return x >= a;
        case Range::Key: return x == a;
        case Range::Closed: return a <= x && x <= b;
        case Range::Open: return a < x && x < b;
        case Range::OutKey: return x != a;
        case Range::OutOpen: return !(a < x && x < b);
        default: return !(a <= x && x <= b);
    }
}

void split(const std::vector<Node>& seq, Range r, int a, int b, std::vector<Node>& out, std::vector<Node>& kept) {
    for (Node n : seq) (goes(r, key(n), a, b) ? out : kept).push_back(n);
}

void range_get(Slot& s, const Op& o) {
    const RangeOp& r = kRanges[o.x % 10];
    int a = bound_of(o.k1), b = bound_of(o.k2);
    std::vector<Node> out, kept;
    split(s.seq, r.range, a, b, out, kept);
    const long calls = g.callback_calls;
    Node root = static_cast<Node>(r.get1 ? r.get1(s.h, &a) : r.get2(s.h, &a, &b));
    check(g.callback_calls == calls, "a range extraction called a node callback");
    if (g.hostility != Hostility::None) {  // which records went is the shapes' to say
        out.clear();
        subtree(root, 64, out);
        add_piece(root, out);
        return;
    }
    check((root == nullptr) == out.empty(), "a range extraction returned no tree for records, or one for none");
    validate(root, out);
    s.seq = kept;
    add_piece(root, out);
}

void range_del(Slot& s, const Op& o) {
    int a = bound_of(o.k1), b = bound_of(o.k2);
    const unsigned pick = o.x % 11;
    std::vector<Node> out, kept;
    // For the tree deletion: each record's parent, which must go first.
    std::vector<std::pair<Node, Node>> parents;
    if (pick == 10) {
        out = s.seq;
        for (Node n : s.seq)
            for (int side : {-1, +1})
                if (link(n, side) != nullptr) parents.emplace_back(link(n, side), n);
    } else {
        split(s.seq, kRanges[pick].range, a, b, out, kept);
    }
    // For the outside deletions with ordered bounds: the records before the
    // range, and those after it (read now: Kill poisons them).
    std::vector<Node> outside_before, outside_after;
    const Range range = pick < 10 ? kRanges[pick].range : Range::Less;
    if (range == Range::OutKey || (range == Range::OutOpen && a < b) || (range == Range::OutClosed && a <= b))
        for (Node n : out) ((range == Range::OutOpen ? key(n) <= a : key(n) < a) ? outside_before : outside_after).push_back(n);
    g.killed.clear();
    g.may_kill = g.hostility == Hostility::None ? out : s.seq;
    const long calls = g.callback_calls;
    if (pick == 10) AVL_DelTree(s.h, &g);
    else if (kRanges[pick].del1) kRanges[pick].del1(s.h, &a, &g);
    else kRanges[pick].del2(s.h, &a, &b, &g);
    check(g.callback_calls - calls == static_cast<long>(g.killed.size()), "a range deletion called a callback other than Kill");
    if (g.hostility != Hostility::None && pick != 10) {  // any of the tree's records, each once
        g.may_kill.clear();
        return;
    }
    check(g.killed.size() == out.size(), "a range deletion did not destroy exactly the range");
    const auto when = [](Node n) { return std::find(g.killed.begin(), g.killed.end(), n) - g.killed.begin(); };
    for (const auto& [child, parent] : parents) check(when(parent) < when(child), "AVL_DelTree destroyed a record after one below it");
    if (!outside_before.empty() || !outside_after.empty()) {
        // The records after the range go first, then those before it.
        bool before_seen = false;
        for (Node n : g.killed) {
            const bool before = std::find(outside_before.begin(), outside_before.end(), n) != outside_before.end();
            check(before || !before_seen, "an outside deletion destroyed a record after the range after one before it");
            before_seen = before_seen || before;
        }
    }
    g.may_kill.clear();
    s.seq = kept;
    if (pick == 10) check(s.h->Root == nullptr, "AVL_DelTree left a root");
}

void concat(Slot& s, const Op& o) {
    const long compares = g.compares, calls = g.callback_calls;
    if (g.pieces.empty()) {
        const std::vector<Node> before = s.seq;
        Node const root = s.h->Root;
        o.x % 2 ? AVL_ConcatLess(s.h, nullptr) : AVL_ConcatGreater(s.h, nullptr);
        check(s.h->Root == root, "a join of nothing changed the tree");
        return;
    }
    const std::size_t i = o.k1 % g.pieces.size();
    Piece& p = g.pieces[i];
    // The piece joins after the tree's records (ConcatLess) or before them
    // (ConcatGreater) when the order allows; equal keys may meet.
    const bool after = s.seq.empty() || key(p.seq.front()) >= key(s.seq.back());
    const bool before = s.seq.empty() || key(p.seq.back()) <= key(s.seq.front());
    if (!after && !before) return;
    const bool less = after && (!before || o.x % 2 == 1);
    if (less) {
        AVL_ConcatLess(s.h, p.root);
        s.seq.insert(s.seq.end(), p.seq.begin(), p.seq.end());
    } else {
        AVL_ConcatGreater(s.h, p.root);
        s.seq.insert(s.seq.begin(), p.seq.begin(), p.seq.end());
    }
    check(g.compares == compares && g.callback_calls == calls, "a join compared keys or called a callback");
    g.pieces.erase(g.pieces.begin() + static_cast<long>(i));
}

void handle_op(Slot& s, const Op& o) {
    AVL_Handle* h = s.h;
    switch (o.x % 6) {
        case 0: {
            // A handle configured like another; it replaces this one when
            // this one is empty and held once.
            AVL_Handle* c = AVL_Copy(g.slots[o.k1 % kHandles].h);
            check(c != nullptr && c != h && c->Root == nullptr && c->RefCount == 1 && c->Stack != nullptr, "AVL_Copy: not a new empty handle");
            check(c->LeftOffset == h->LeftOffset && c->RightOffset == h->RightOffset &&
                      c->BalanceOffset == h->BalanceOffset && c->KeyOffset == h->KeyOffset &&
                      c->Virtuals == h->Virtuals && c->Compare == h->Compare && c->Error == h->Error,
                  "AVL_Copy: configured otherwise");
            if (s.seq.empty() && s.holders == 1) {
                AVL_Destruktor(h);
                s.h = c;
            } else {
                AVL_Destruktor(c);
            }
            break;
        }
        case 1:
            if (s.holders < 4) {
                check(AVL_Dup(h) == h && h->RefCount == s.holders + 1, "AVL_Dup: not the handle, one holder more");
                ++s.holders;
            }
            break;
        case 2:
            if (s.holders > 1) {
                AVL_Destruktor(h);
                --s.holders;
                check(h->RefCount == s.holders, "AVL_Destruktor: not one holder less");
            }
            break;
        case 3: {
            Node const root = h->Root;
            check(AVL_GetTree(h) == root && h->Root == nullptr, "AVL_GetTree: not the root, or the handle not empty");
            add_piece(root, s.seq);
            s.seq.clear();
            break;
        }
        case 4:
            // A loose piece made the tree of an empty handle.
            if (s.seq.empty() && !g.pieces.empty()) {
                const std::size_t i = o.k1 % g.pieces.size();
                h->Root = g.pieces[i].root;
                s.seq = g.pieces[i].seq;
                g.pieces.erase(g.pieces.begin() + static_cast<long>(i));
            }
            break;
        default:
            if (!g.pieces.empty()) {
                const std::size_t i = o.k1 % g.pieces.size();
                for (Node n : g.pieces[i].seq) release(n);
                g.pieces.erase(g.pieces.begin() + static_cast<long>(i));
            }
            break;
    }
}

void measures(const Slot& s) {
    AVL_Handle* h = s.h;
    const int height = height_of(h->Root);
    std::vector<AVL_StackEntry> stack(h->Stack - 1, h->Stack + kStackEntries);
    check(AVL_MaxDeepth(h) == height, "AVL_MaxDeepth: not the height");
    check(std::memcmp(stack.data(), h->Stack - 1, stack.size() * sizeof(AVL_StackEntry)) == 0, "AVL_MaxDeepth wrote the path stack");
    check(AVL_MinDeepth(h) == (h->Root ? min_depth(h->Root, 0) : 0), "AVL_MinDeepth: not the shallowest empty place");
    check(AVL_CountNode(h) == s.seq.size(), "AVL_CountNode: not the number of records");
    check(AVL_CheckBalance(h) == 1, "AVL_CheckBalance: a sound tree failed");
    check(h->Stack[-1].Direction == -2 && h->Stack[-1].Node == nullptr, "the sentinel was written");
}

void write(Slot& s, const Op& o) {
    AVL_Handle* h = s.h;
    const WalkKind& w = kWalks[o.x % 6];
    int start = bound_of(o.k1), stop = bound_of(o.k2);
    const bool use_start = o.y % 2 == 1, use_stop = o.y / 2 % 2 == 1;
    static const std::int32_t kWidths[] = {0, 8, 9, 40, 132, -5, 300, INT32_MIN};
    const std::vector<Node> order = walk_order(h->Root, w, nullptr);
    std::vector<Node> want;
    std::size_t from = 0;
    if (use_start) {
        Node const p = neighbour(s, start, -1, false);
        from = p == nullptr ? order.size() : static_cast<std::size_t>(position(order, p));
    }
    for (std::size_t i = from; i < order.size() && !(use_stop && key(order[i]) < stop); ++i) want.push_back(order[i]);
    std::vector<Node> written;
    AVL_TreeWrite(h, &written, w.step, fuzz::collect_text<268>, fuzz::null_stream(), kWidths[o.y / 4 % 8], use_start ? &start : nullptr,
                  use_stop ? &stop : nullptr);
    if (g.hostility != Hostility::None) {  // a stretch of the walk, from wherever the start key led
        const auto from_here = std::search(order.begin(), order.end(), written.begin(), written.end());
        check(written.empty() || from_here != order.end(), "AVL_TreeWrite: not records of the walk, in its order");
        return;
    }
    check(written == want, "AVL_TreeWrite: not the records of the walk");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    const auto next = [&]() -> unsigned { return at < size ? data[at++] : 0; };

    ASAN_UNPOISON_MEMORY_REGION(pool, sizeof pool);
    std::memset(pool, kPattern, sizeof pool);
    g.lay = kLayouts[next() % 3];
    const unsigned answers = next();
    g.cmp_mode = static_cast<int>(answers % 3);
    g.hostility = answers / 3 % 6 == 4 ? Hostility::Random : answers / 3 % 6 == 5 ? Hostility::Flipping : Hostility::None;
    if (g.hostility == Hostility::None && fuzz::hostile_only()) return 0;
    g.tape.clear();
    if (g.hostility != Hostility::None)
        for (unsigned n = 1 + next() % 32; n > 0; --n) g.tape.push_back(static_cast<unsigned char>(next()));
    g.tape_at = 0;
    g.flip = +1;
    g.countdown = g.tape.empty() ? 0 : 1 + static_cast<int>(tape_byte() % 8);
    g.table = AVL_VirtualTable{fz_malloc, fz_realloc, fz_free, fz_kill};
    g.pieces.clear();
    g.reports.clear();
    for (bool& f : g.is_free) f = true;
    ASAN_POISON_MEMORY_REGION(pool, sizeof pool);
    for (Slot& s : g.slots) {
        s.h = AVL_Konstruktor(static_cast<std::uint16_t>(g.lay.link), &g.table, static_cast<std::uint16_t>(g.lay.key), fz_compare, fz_error);
        check(s.h != nullptr, "AVL_Konstruktor failed");
        s.holders = 1;
        s.seq.clear();
    }

    while (at < size) {
        Op o{};
        o.op = next();
        o.handle = next();
        o.k1 = next();
        o.k2 = next();
        o.x = next();
        o.y = next();
        Slot& s = g.slots[o.handle % kHandles];
        switch (o.op % 10) {
            case 0:
            case 1: insert(s, o); break;
            case 2: search(s, o); break;
            case 3: position_op(s, o); break;
            case 4: remove_end(s, o); break;
            case 5: range_get(s, o); break;
            case 6: range_del(s, o); break;
            case 7: concat(s, o); break;
            case 8: handle_op(s, o); break;
            default:
                if (o.x / 6 % 2) measures(s);
                else write(s, o);
                break;
        }
        check(g.reports.empty(), "an error was reported on a sound tree");
        validate_all();
    }

    for (Slot& s : g.slots)
        for (; s.holders > 0; --s.holders) AVL_Destruktor(s.h);
    return 0;
}
