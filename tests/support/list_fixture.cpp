/*
 * Builds records and lists for the list tests, validates a list against an expected order, and
 * drives a list through random operations beside a std::list. A step fills the links that must
 * stay untouched with a guard, saves the links of the whole pool, applies one operation to both
 * the list and the model, and then checks one against the other. The order matters: a save taken
 * before guarding would make the guard itself look like a stray write. Record keys double as
 * indices into the pool and the saved links.
 */
#include "support/list_fixture.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace fixture {

using avl::End;

Node guard_link() {
    Node n;
    // Filling the pointer's own bytes works at either pointer width; with four-byte pointers the
    // result is 0xC3C3C3C3.
    std::memset(&n, kGuardByte, sizeof n);
    return n;
}

namespace {

void AVL_CALL quiet(std::int32_t, std::int32_t) {}

std::string name_of(const Records& r, Node n) {
    return n == nullptr ? "null" : "record " + std::to_string(r.key(n));
}

}  // namespace

List::List(Layout layout) : records(layout) {
    h = LIST_KonstruktorHandle(layout.link, quiet);
    // Throwing here leaves no List behind, so the other members and the destructor can count on a
    // handle that is not null.
    if (h == nullptr) throw std::bad_alloc();
}

// The handle goes while the records still exist, since members are destroyed after this body has
// run.
List::~List() { LIST_Destruktor(h); }

std::vector<Node> List::fill(int n) {
    std::vector<Node> made;
    for (int key = 1; key <= n; ++key) {
        made.push_back(make(key));
        LIST_InsertTail(h, made.back());
    }
    // The vector is in list order, so a test can hand it straight to validate() as the expected
    // order.
    return made;
}

// Goes by the expected records rather than by the list's own links, so a broken or circular chain
// cannot keep it from ending. Head, Tail and Count are compared first, which settles the empty
// list without reading a record.
std::string validate(const List& l, const std::vector<Node>& expected) {
    const LIST_Body& b = l.h->Body;
    const avl::ListLinks L = l.links();
    const Node head = expected.empty() ? nullptr : expected.front();
    const Node tail = expected.empty() ? nullptr : expected.back();
    if (b.Head != head) return "Head is " + name_of(l.records, b.Head) + ", not " + name_of(l.records, head);
    if (b.Tail != tail) return "Tail is " + name_of(l.records, b.Tail) + ", not " + name_of(l.records, tail);
    if (b.Count != expected.size())
        return "Count is " + std::to_string(b.Count) + ", not " + std::to_string(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Node n = expected[i];
        if (!l.records.intact(n)) return name_of(l.records, n) + ": bytes outside its links changed";
        // Each joint is tested from both sides. With three records, the successors of 0 and 1 and
        // the predecessors of 1 and 2 are read.
        if (i + 1 < expected.size() && L.neighbour(n, End::Tail) != expected[i + 1])
            return name_of(l.records, n) + ": successor is " + name_of(l.records, L.neighbour(n, End::Tail)) + ", not " +
                   name_of(l.records, expected[i + 1]);
        if (i > 0 && L.neighbour(n, End::Head) != expected[i - 1])
            return name_of(l.records, n) + ": predecessor is " + name_of(l.records, L.neighbour(n, End::Head)) +
                   ", not " + name_of(l.records, expected[i - 1]);
    }
    return {};
}

// ---- the model-driven list ----------------------------------------------

ModelList::ModelList(Layout layout, std::uint32_t seed, int records) : list_(layout), rng_(seed) {
    // A record's key is its index in the pool.
    for (int i = 0; i < records; ++i) pool_.push_back(list_.make(i));
    // One slot per pool record, under the same index.
    before_.resize(pool_.size());
}

Node ModelList::random_member() {
    // An empty model would make the modulo below divide by zero.
    if (model_.empty()) return nullptr;
    return *std::next(model_.begin(), static_cast<long>(rng_() % model_.size()));
}

// Free means outside model_, so a record already put in some second list still counts as free.
// Gives null once the whole pool is in the list; the insertions are then tried with null.
Node ModelList::random_free() {
    std::vector<Node> free;
    for (Node n : pool_)
        if (std::find(model_.begin(), model_.end(), n) == model_.end()) free.push_back(n);
    return free.empty() ? nullptr : free[rng_() % free.size()];
}

void ModelList::guard_untouchable() {
    const avl::ListLinks L = list_.links();
    for (Node n : pool_) {
        if (std::find(model_.begin(), model_.end(), n) != model_.end()) continue;
        L.set_neighbour(n, End::Head, guard_link());
        L.set_neighbour(n, End::Tail, guard_link());
    }
    // A lone member is both front and back, so both its links get the guard. Links between two
    // members stay, since the operations need them.
    if (!model_.empty()) {
        L.set_neighbour(model_.front(), End::Head, guard_link());
        L.set_neighbour(model_.back(), End::Tail, guard_link());
    }
}

// The saved links date from before the operation, the positions used to pick which of them to
// compare from after it.
std::string ModelList::check(const std::string& done) const {
    const std::vector<Node> expected(model_.begin(), model_.end());
    if (std::string problem = validate(list_, expected); !problem.empty()) return done + ": " + problem;
    // Every link that does not join two neighbours is as it was.
    std::vector<long> at(pool_.size(), -1);
    // Maps a record's key, which is its pool index, to its position in the list; -1 stays for
    // records outside.
    for (std::size_t i = 0; i < expected.size(); ++i) at[static_cast<std::size_t>(list_.records.key(expected[i]))] = static_cast<long>(i);
    const avl::ListLinks L = list_.links();
    const long last = static_cast<long>(expected.size()) - 1;
    for (std::size_t k = 0; k < pool_.size(); ++k) {
        const Node n = pool_[k];
        // Say a, b, c had a removed: b is now at 0 and its link towards the head must still point
        // to a, as saved, while a is at -1 and must keep both links. So a removal may not clear
        // the links it leaves behind.
        if ((at[k] < 0 || at[k] == 0) && L.neighbour(n, End::Head) != before_[k].towards_head)
            return done + ": " + name_of(list_.records, n) + ": its link towards the head was written";
        if ((at[k] < 0 || at[k] == last) && L.neighbour(n, End::Tail) != before_[k].towards_tail)
            return done + ": " + name_of(list_.records, n) + ": its link towards the tail was written";
    }
    return {};
}

std::string ModelList::step() {
    guard_untouchable();
    LIST_Handle* const h = list_.h;
    const avl::ListLinks L = list_.links();
    const auto snapshot = [&] {
        for (std::size_t k = 0; k < pool_.size(); ++k)
            before_[k] = {L.neighbour(pool_[k], End::Head), L.neighbour(pool_[k], End::Tail)};
    };
    snapshot();
    const auto name = [&](Node n) { return name_of(list_.records, n); };
    const auto expect = [&](const std::string& done, Node got, Node want) {
        return got == want ? check(done) : done + ": returned " + name(got) + ", not " + name(want);
    };
    // The model's neighbours of a member.
    const auto neighbours = [&](Node r) {
        // Must run while r is still in the model; afterwards it would not be found, and stepping
        // on from end() is undefined.
        const auto it = std::find(model_.begin(), model_.end(), r);
        return std::pair<Node, Node>{it == model_.begin() ? nullptr : *std::prev(it),
                                     std::next(it) == model_.end() ? nullptr : *std::next(it)};
    };

    // Of the 16 values, six insert, two take an end, three remove a chosen record and two append a
    // list; the other three test membership, walk, and remove while walking.
    switch (rng_() % 16) {
    case 0: case 1: case 2: {
        const Node r = random_free();
        // With no free record left r is null, and the list must stay as it is, like the model.
        LIST_InsertHead(h, r);
        if (r) model_.push_front(r);
        return check("InsertHead " + name(r));
    }
    case 3: case 4: case 5: {
        const Node r = random_free();
        LIST_InsertTail(h, r);
        if (r) model_.push_back(r);
        return check("InsertTail " + name(r));
    }
    case 6: {
        const Node want = model_.empty() ? nullptr : model_.front();
        if (want) model_.pop_front();
        return expect("GetHead", LIST_GetHead(h), want);
    }
    case 7: {
        const Node want = model_.empty() ? nullptr : model_.back();
        if (want) model_.pop_back();
        return expect("GetTail", LIST_GetTail(h), want);
    }
    case 8: case 9: case 10: {
        // A member, or now and then null, which changes nothing.
        const Node r = rng_() % 8 == 0 ? nullptr : random_member();
        const auto [towards_head, towards_tail] = r ? neighbours(r) : std::pair<Node, Node>{};
        // No member is null, so remove(nullptr) leaves the model alone. The neighbours are taken
        // first because they are what the forms that return a record must give.
        model_.remove(r);
        const int form = static_cast<int>(rng_() % 3);
        if (form == 0) {
            LIST_DelNode(h, r);
            return check("DelNode " + name(r));
        }
        if (form == 1) return expect("DelNodePrev " + name(r), LIST_DelNodePrev(h, r), towards_head);
        return expect("DelNodeSucc " + name(r), LIST_DelNodeSucc(h, r), towards_tail);
    }
    case 11: {
        // Any record of the pool, in the list or not.
        const Node r = pool_[rng_() % pool_.size()];
        const std::int32_t want = std::find(model_.begin(), model_.end(), r) != model_.end() ? 1 : 0;
        if (LIST_TestNodefromHead(h, r) != want) return "TestNodefromHead " + name(r) + " is wrong";
        if (LIST_TestNodefromTail(h, r) != want) return "TestNodefromTail " + name(r) + " is wrong";
        return check("TestNodefrom " + name(r));
    }
    case 12: {
        // Full walks both ways, bounded in case a link leads astray.
        std::vector<Node> forward, backward;
        // The bound lets through one record more than the pool holds, so a circular chain ends the
        // loop and still fails the comparison.
        for (Node r = LIST_WalkSucc(h, nullptr); r && forward.size() <= pool_.size(); r = LIST_WalkSucc(h, r))
            forward.push_back(r);
        for (Node r = LIST_WalkPred(h, nullptr); r && backward.size() <= pool_.size(); r = LIST_WalkPred(h, r))
            backward.push_back(r);
        // This form of std::equal compares lengths too, so a walk that stops early fails as well.
        if (!std::equal(forward.begin(), forward.end(), model_.begin(), model_.end()))
            return "WalkSucc does not visit the model's order";
        if (!std::equal(backward.begin(), backward.end(), model_.rbegin(), model_.rend()))
            return "WalkPred does not visit the model's reverse order";
        return check("walks");
    }
    case 13: {
        // Removing every record of one key parity while walking, going on from
        // what each removal returns, as a caller would.  Each removal is a
        // step of its own, guarded and checked.
        const unsigned parity = rng_() % 2;
        const bool forward = rng_() % 2 == 0;
        const std::string done = std::string("removal while walking towards the ") + (forward ? "tail" : "head");
        // With keys 4, 7, 2 and parity 0, going towards the tail: 4 is removed and 7 comes back, 7
        // is stepped over, 2 is removed and the null it returns ends the loop.
        for (Node r = forward ? LIST_WalkSucc(h, nullptr) : LIST_WalkPred(h, nullptr); r != nullptr;) {
            if (static_cast<unsigned>(list_.records.key(r)) % 2 != parity) {
                r = forward ? LIST_WalkSucc(h, r) : LIST_WalkPred(h, r);
                continue;
            }
            // The previous removal put a record outside and perhaps made a new end, so the links
            // that must stay untouched have changed.
            guard_untouchable();
            snapshot();
            const auto [towards_head, towards_tail] = neighbours(r);
            model_.remove(r);
            const Node next = forward ? LIST_DelNodeSucc(h, r) : LIST_DelNodePrev(h, r);
            if (std::string problem = expect(done + ", " + name(r), next, forward ? towards_tail : towards_head);
                !problem.empty())
                return problem;
            r = next;
        }
        // Covers a walk that removed nothing, too. The last snapshot still serves, as stepping
        // along the list must write no link.
        return check(done);
    }
    default: {
        // Another list of up to four free records, appended; its body stays.
        LIST_Handle* other = LIST_Copy(h);
        if (other == nullptr) return "LIST_Copy failed";
        std::list<Node> more;
        // Zero to four tries; zero appends an empty list. random_free() does not know of `other`
        // and may pick a record already in it, and such a try is skipped, since a record has links
        // for one place only.
        for (unsigned i = rng_() % 5; i > 0; --i) {
            const Node r = random_free();
            if (r == nullptr || std::find(more.begin(), more.end(), r) != more.end()) continue;
            LIST_InsertTail(other, r);
            more.push_back(r);
        }
        snapshot();  // the other list's links are its own, not the guard
        const LIST_Body body = other->Body;
        LIST_ConcatTail(h, &other->Body);
        const bool kept = other->Body.Head == body.Head && other->Body.Tail == body.Tail && other->Body.Count == body.Count;
        // Destroyed before the check, which thereby also shows that the appended records do not
        // depend on the other handle.
        LIST_Destruktor(other);
        // The count is taken before splice() empties `more`.
        const std::string done = "ConcatTail of " + std::to_string(more.size()) + " records";
        model_.splice(model_.end(), more);
        return kept ? check(done) : done + ": the appended body changed";
    }
    }
}

}  // namespace fixture
