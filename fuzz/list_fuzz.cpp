// The list interface under coverage-guided fuzzing.  The input is a run of
// operations over three lists on one pool of records; each operation is
// applied to the list and to a model (a record sequence per list), and
// afterwards every list must hold exactly its model: Head, Tail, Count and
// both links of every neighbour pair.  Any disagreement aborts.
//
// A link that joins no two neighbours, before the operation nor after it
// (a free record's links, the head's link towards the head, the tail's link
// towards the tail), may be neither read nor written.  Before each
// operation such links hold a guard that addresses nothing, and must still
// hold it afterwards; with an aligned layout AddressSanitizer also poisons
// them, so even a read that is not followed shows.
//
// Input: byte 0 picks the record layout; then operations of four bytes
// each: [op, list, a, b].
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "avlpath/list.h"
#include "support.hpp"

namespace {

using fuzz::check;
using fuzz::fail;
using fuzz::kPattern;
using fuzz::kSlot;
using fuzz::Layout;
using Node = void*;

constexpr int kRecords = 64;
constexpr unsigned char kGuardByte = 0xC3;
constexpr int kLists = 3;

// The links first, at an aligned offset inside (both poisonable), and at an
// odd one.
constexpr Layout kLayouts[] = {{0, 24}, {16, 40}, {5, 35}};
constexpr std::size_t kLinkBytes = 2 * sizeof(void*);

fuzz::Pool<kRecords> records;
auto& pool = records.slot;

using Seqs = std::vector<Node>[kLists];

struct Slot {
    LIST_Handle* h;
    int holders;
};

struct Run {
    Layout lay;
    Slot slots[kLists];
    Seqs seq;
    // Every record's two links as they were before the operation.
    Node saved[kRecords][2];
    bool poisoned;
};
Run g;

unsigned char* bytes(Node n) { return static_cast<unsigned char*>(n); }
int index_of(Node n) { return records.index_of(n); }

// The link towards the head (end 0) or the tail (end 1).
unsigned char* link_at(Node n, int end) { return bytes(n) + g.lay.link + (end == 0 ? 0 : sizeof(void*)); }
Node link(Node n, int end) {
    Node v;
    std::memcpy(&v, link_at(n, end), sizeof v);
    return v;
}
void set_link(Node n, int end, Node v) { std::memcpy(link_at(n, end), &v, sizeof v); }
Node guard() {
    Node v;
    std::memset(&v, kGuardByte, sizeof v);
    return v;
}

bool intact(Node n) { return fuzz::intact(n, g.lay, kLinkBytes); }

// Where each record of the pool is in a state: its list (-1 for none) and
// whether its link towards the head / the tail joins it to a neighbour.
struct Where {
    int list[kRecords];
    bool inner[kRecords][2];
};
Where locate(const Seqs& s) {
    Where w{};
    for (int& l : w.list) l = -1;
    for (int l = 0; l < kLists; ++l)
        for (std::size_t i = 0; i < s[l].size(); ++i) {
            const int r = index_of(s[l][i]);
            w.list[r] = l;
            w.inner[r][0] = i > 0;
            w.inner[r][1] = i + 1 < s[l].size();
        }
    return w;
}

// Before an operation whose model outcome is `after`: every link outside in
// the current state gets the guard, every link is saved, and (aligned
// layouts) the links outside in both states are poisoned.
void arm(const Seqs& after) {
    g.poisoned = g.lay.link % 8 == 0;
    const Where now = locate(g.seq), then = locate(after);
    for (int i = 0; i < kRecords; ++i)
        for (int end = 0; end < 2; ++end) {
            if (!now.inner[i][end]) set_link(pool[i], end, guard());
            g.saved[i][end] = link(pool[i], end);
            if (g.poisoned && !now.inner[i][end] && !then.inner[i][end])
                ASAN_POISON_MEMORY_REGION(link_at(pool[i], end), sizeof(void*));
        }
}

// After the operation: the links are readable again and the model moves on;
// every list must hold its model, and every link outside in the new state
// must be as it was.
void settle(const Seqs& after) {
    ASAN_UNPOISON_MEMORY_REGION(pool, sizeof pool);
    for (int l = 0; l < kLists; ++l) g.seq[l] = after[l];
    for (int l = 0; l < kLists; ++l) {
        const std::vector<Node>& q = g.seq[l];
        const LIST_Body& b = g.slots[l].h->Body;
        check(b.Head == (q.empty() ? nullptr : q.front()), "Head is not the model's first record");
        check(b.Tail == (q.empty() ? nullptr : q.back()), "Tail is not the model's last record");
        check(b.Count == q.size(), "Count is not the model's");
        for (std::size_t i = 0; i + 1 < q.size(); ++i) {
            check(link(q[i], 1) == q[i + 1], "a link towards the tail does not lead to the neighbour");
            check(link(q[i + 1], 0) == q[i], "a link towards the head does not lead to the neighbour");
        }
    }
    const Where now = locate(g.seq);
    for (int i = 0; i < kRecords; ++i) {
        check(intact(pool[i]), "bytes outside a record's links changed");
        for (int end = 0; end < 2; ++end)
            if (!now.inner[i][end]) check(link(pool[i], end) == g.saved[i][end], "a link outside the list was written");
    }
}

Node free_record(unsigned pick) {
    const Where now = locate(g.seq);
    std::vector<Node> free;
    for (int i = 0; i < kRecords; ++i)
        if (now.list[i] < 0) free.push_back(pool[i]);
    return free.empty() ? nullptr : free[pick % free.size()];
}

Node member(int l, unsigned pick) {
    const std::vector<Node>& q = g.seq[l];
    return q.empty() ? nullptr : q[pick % q.size()];
}

void erase(std::vector<Node>& q, Node n) { q.erase(std::find(q.begin(), q.end(), n)); }

// The model's neighbour of a member towards an end, null at that end.
Node beside(const std::vector<Node>& q, Node n, int end) {
    const auto at = std::find(q.begin(), q.end(), n);
    if (end == 0) return at == q.begin() ? nullptr : *(at - 1);
    return at + 1 == q.end() ? nullptr : *(at + 1);
}

void copy_seqs(Seqs& to) {
    for (int l = 0; l < kLists; ++l) to[l] = g.seq[l];
}

void step(unsigned op, int l, unsigned a, unsigned b) {
    LIST_Handle* h = g.slots[l].h;
    Seqs after;
    copy_seqs(after);
    std::vector<Node>& q = after[l];
    switch (op % 12) {
        case 0:
        case 1:
        case 2: {
            // A free record, or now and then null, which changes nothing.
            Node r = a % 16 == 15 ? nullptr : free_record(a);
            const bool head = op % 3 == 0;
            if (r != nullptr) q.insert(head ? q.begin() : q.end(), r);
            arm(after);
            head ? LIST_InsertHead(h, r) : LIST_InsertTail(h, r);
            settle(after);
            break;
        }
        case 3: {
            const bool head = a % 2 == 0;
            Node want = q.empty() ? nullptr : head ? q.front() : q.back();
            if (want != nullptr) q.erase(head ? q.begin() : q.end() - 1);
            arm(after);
            Node got = head ? LIST_GetHead(h) : LIST_GetTail(h);
            settle(after);
            check(got == want, "LIST_GetHead/Tail: not the end record");
            break;
        }
        case 4: {
            Node r = a % 16 == 15 ? nullptr : member(l, a);
            Node towards_head = r ? beside(q, r, 0) : nullptr, towards_tail = r ? beside(q, r, 1) : nullptr;
            if (r != nullptr) erase(q, r);
            arm(after);
            Node got = nullptr, want = nullptr;
            switch (b % 3) {
                case 0: LIST_DelNode(h, r); break;
                case 1: got = LIST_DelNodePrev(h, r), want = towards_head; break;
                default: got = LIST_DelNodeSucc(h, r), want = towards_tail; break;
            }
            settle(after);
            check(got == want, "LIST_DelNodePrev/Succ: not the neighbour");
            break;
        }
        case 5: {
            // Any record of the pool, in this list, another one, or none.
            Node r = pool[a % kRecords];
            const std::int32_t want = locate(g.seq).list[a % kRecords] == l ? 1 : 0;
            arm(after);
            const std::int32_t got = b % 2 ? LIST_TestNodefromTail(h, r) : LIST_TestNodefromHead(h, r);
            settle(after);
            check(got == want, "LIST_TestNodefrom: wrong membership");
            break;
        }
        case 6: {
            // Whole walks both ways, bounded in case a link leads astray, and
            // single steps from a member.
            std::vector<Node> forward, backward;
            Node r = member(l, a);
            arm(after);
            for (Node n = LIST_WalkSucc(h, nullptr); n && forward.size() <= kRecords; n = LIST_WalkSucc(h, n)) forward.push_back(n);
            for (Node n = LIST_WalkPred(h, nullptr); n && backward.size() <= kRecords; n = LIST_WalkPred(h, n)) backward.push_back(n);
            Node succ = r ? LIST_WalkSucc(h, r) : nullptr, pred = r ? LIST_WalkPred(h, r) : nullptr;
            settle(after);
            check(forward == q, "LIST_WalkSucc: not the model's order");
            check(std::equal(backward.begin(), backward.end(), q.rbegin(), q.rend()) && backward.size() == q.size(),
                  "LIST_WalkPred: not the model's reverse order");
            check(!r || (succ == beside(q, r, 1) && pred == beside(q, r, 0)), "a walk step from a record: not its neighbour");
            break;
        }
        case 7: {
            // Removing every record of one parity of its pool index while
            // walking, going on from what each removal returns; each removal
            // is a step of its own.
            const bool forward = b % 2 == 0;
            const auto walk_on = [&](Node from) {
                arm(g.seq);
                Node n = forward ? LIST_WalkSucc(h, from) : LIST_WalkPred(h, from);
                settle(g.seq);
                const std::vector<Node>& now = g.seq[l];
                const Node want = from ? beside(now, from, forward ? 1 : 0) : now.empty() ? nullptr : forward ? now.front() : now.back();
                check(n == want, "a walk step: not the neighbour");
                return n;
            };
            Node r = walk_on(nullptr);
            while (r != nullptr) {
                if (static_cast<unsigned>(index_of(r)) % 2 != a % 2) {
                    r = walk_on(r);
                    continue;
                }
                copy_seqs(after);
                Node want = beside(after[l], r, forward ? 1 : 0);
                erase(after[l], r);
                arm(after);
                Node next = forward ? LIST_DelNodeSucc(h, r) : LIST_DelNodePrev(h, r);
                settle(after);
                check(next == want, "removal while walking: not the next record");
                r = next;
            }
            break;
        }
        case 8: {
            // Another list appended; it still names the records, so it is
            // emptied by hand or replaced by a new handle afterwards.
            const int o = (l + 1 + static_cast<int>(a % (kLists - 1))) % kLists;
            LIST_Handle* other = g.slots[o].h;
            const LIST_Body body = other->Body;
            q.insert(q.end(), after[o].begin(), after[o].end());
            after[o].clear();
            arm(after);
            LIST_ConcatTail(h, &other->Body);
            const bool kept = std::memcmp(&other->Body, &body, sizeof body) == 0;
            if (b % 2 == 0 || g.slots[o].holders > 1) {
                other->Body = LIST_Body{nullptr, nullptr, 0};
            } else {
                LIST_Destruktor(other);
                g.slots[o].h = LIST_Copy(h);
                check(g.slots[o].h != nullptr, "LIST_Copy failed");
            }
            settle(after);
            check(kept, "LIST_ConcatTail changed the appended body");
            break;
        }
        case 9: {
            Slot& s = g.slots[l];
            arm(after);
            switch (b % 4) {
                case 0:
                    if (s.holders < 4) {
                        check(LIST_Dup(h) == h && h->RefCount == s.holders + 1, "LIST_Dup: not the handle, one holder more");
                        ++s.holders;
                    }
                    break;
                case 1:
                    if (s.holders > 1) {
                        LIST_Destruktor(h);
                        --s.holders;
                        check(h->RefCount == s.holders, "LIST_Destruktor: not one holder less");
                    }
                    break;
                default: {
                    LIST_Handle* c = LIST_Copy(g.slots[a % kLists].h);
                    check(c != nullptr && c != h && c->RefCount == 1 && c->Body.Head == nullptr && c->Body.Tail == nullptr &&
                              c->Body.Count == 0,
                          "LIST_Copy: not a new empty list");
                    check(c->PrevOffset == h->PrevOffset && c->NextOffset == h->NextOffset && c->Error == h->Error,
                          "LIST_Copy: configured otherwise");
                    // It replaces this list when that is empty and held once.
                    if (q.empty() && s.holders == 1) {
                        LIST_Destruktor(h);
                        s.h = c;
                    } else {
                        LIST_Destruktor(c);
                    }
                    break;
                }
            }
            settle(after);
            break;
        }
        default: {
            const bool forward = b % 2 == 0;
            std::vector<Node> written;
            arm(after);
            LIST_Write(h, &written, forward ? LIST_WalkSucc : LIST_WalkPred, fuzz::collect_text<84>, fuzz::null_stream());
            settle(after);
            check(forward ? written == q : std::equal(written.begin(), written.end(), q.rbegin(), q.rend()) && written.size() == q.size(),
                  "LIST_Write: not the records of the walk");
            break;
        }
    }
}

void AVL_CALL quiet(std::int32_t, std::int32_t) { fail("a list operation reported an error"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    const auto next = [&]() -> unsigned { return at < size ? data[at++] : 0; };

    ASAN_UNPOISON_MEMORY_REGION(pool, sizeof pool);
    std::memset(pool, kPattern, sizeof pool);
    g.lay = kLayouts[next() % 3];
    for (int i = 0; i < kRecords; ++i) std::memcpy(pool[i] + g.lay.key, &i, sizeof i);
    for (int l = 0; l < kLists; ++l) {
        g.slots[l].h = LIST_KonstruktorHandle(static_cast<std::uint32_t>(g.lay.link), quiet);
        check(g.slots[l].h != nullptr, "LIST_KonstruktorHandle failed");
        check(g.slots[l].h->PrevOffset == g.lay.link && g.slots[l].h->NextOffset == g.lay.link + sizeof(void*),
              "LIST_KonstruktorHandle: not the offsets given");
        g.slots[l].holders = 1;
        g.seq[l].clear();
    }
    while (at < size) {
        const unsigned op = next(), l = next(), a = next(), b = next();
        step(op, static_cast<int>(l % kLists), a, b);
    }
    for (Slot& s : g.slots)
        for (; s.holders > 0; --s.holders) LIST_Destruktor(s.h);
    return 0;
}
