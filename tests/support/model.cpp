/*
 * Runs random insertions and removals on a tree and mirrors each one in a multiset of keys and a
 * set of live record pointers. A step works out from the model what the library call must give
 * back, makes the call, compares, and then updates the model. The node callbacks get their orders
 * through cb_: the record to hand over is placed there before an insertion, and the move and keep
 * flags are set just before a call and cleared after it. The whole-tree checks compare the result
 * with the model, and an empty string means agreement.
 */
#include "support/model.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/c_walks.hpp"

namespace fixture {

// Unset, non-numeric, zero and negative values all give 1, since atoi yields 0 for text without a
// leading number, so a loop scaled by the result never shrinks to nothing.
int soak_scale() {
    const char* s = std::getenv("AVLPATH_SOAK");
    const int k = s ? std::atoi(s) : 1;
    return k > 0 ? k : 1;
}

namespace {

Callbacks& ctx(void* data) { return *static_cast<Callbacks*>(data); }

// A copy of the record's bytes, link block included, as a record moved by
// realloc would be.
Node moved_copy(Callbacks& c, Node record) {
    // The key 0 is only a placeholder: the memcpy overwrites the new record's bytes, key and links
    // included, with those of the old one.
    Node copy = c.records->make(0);
    std::memcpy(copy, record, c.records->layout().size);
    c.moved.push_back(copy);
    return copy;
}

void* AVL_CALL model_malloc(void*, void* data) {
    ++ctx(data).calls;
    // Hands over the record that fresh() prepared, so fresh() has to run before each insertion
    // call; otherwise the record of an earlier step would be offered again.
    return ctx(data).fresh;
}
void* AVL_CALL model_realloc(void* record, void*, void* data) {
    ++ctx(data).calls;
    return ctx(data).move ? moved_copy(ctx(data), record) : record;
}
void* AVL_CALL model_free(void* record, void*, void* data) {
    Callbacks& c = ctx(data);
    ++c.calls;
    // Keep is tested before move, so it wins if both are set. Returning the record itself means it
    // stays, a copy means it was moved, and null means it was let go.
    if (c.keep) return record;
    return c.move ? moved_copy(c, record) : nullptr;
}
void AVL_CALL model_kill(void* record, void* data) {
    ++ctx(data).calls;
    ctx(data).killed.push_back(record);
}

}  // namespace

ModelTree::ModelTree(Layout layout, std::uint32_t seed) : tree_(layout), rng_(seed) {
    // The handle and the callbacks hold pointers to table_ and to members of tree_, so a ModelTree
    // has to stay at one address while its tree is in use.
    cb_.records = &tree_.records;
    table_ = AVL_VirtualTable{model_malloc, model_realloc, model_free, model_kill};
    // The reports are shared beyond this object, and check() fails on any entry, so errors left by
    // earlier work are dropped here.
    reports.clear();
    tree_.h->Virtuals = &table_;
}

Node ModelTree::fresh(int key) {
    cb_.fresh = tree_.records.make(key);
    return cb_.fresh;
}

std::string ModelTree::forget(Node n) {
    if (n == nullptr) return "no record given back";
    if (live_.erase(n) == 0) return "a record not in the tree was given back";
    // Erasing through the iterator removes one occurrence; erasing by value would drop the whole
    // run of equal keys. With keys 4, 4, 6, giving back one record of key 4 leaves 4, 6.
    keys_.erase(keys_.find(tree_.records.key(n)));
    return {};
}

std::string ModelTree::check() const {
    const Verdict v = validate(tree_);
    if (!v) return v.problem;
    const std::vector<int> keys = keys_of(tree_.records, v.inorder);
    if (!std::equal(keys.begin(), keys.end(), keys_.begin(), keys_.end()))
        return "in-order keys differ from the model's";
    if (v.inorder.size() != live_.size()) return "the tree holds more or fewer records than the model";
    if (!reports.empty()) return "an error was reported on a sound tree";
    // Keys alone can't tell equal records apart, so identity is checked too: with the sizes
    // already equal, each visited record must be one the model counts as live.
    for (Node n : v.inorder)
        if (live_.count(n) == 0) return "the tree holds a record the model does not";
    return {};
}

namespace {

using fixture::Visit;

// Recurses over the child links alone, without the path stack that the walks use, so it gives an
// independent order to hold them to.
void order_from_links(const avl::Links& L, Node n, Visit when, bool mirrored, std::vector<Node>& out) {
    if (n == nullptr) return;
    const avl::Side first = mirrored ? avl::Side::Right : avl::Side::Left;
    if (when == Visit::Pre) out.push_back(n);
    order_from_links(L, L.child(n, first), when, mirrored, out);
    if (when == Visit::In) out.push_back(n);
    order_from_links(L, L.child(n, avl::opposite(first)), when, mirrored, out);
    if (when == Visit::Post) out.push_back(n);
}

std::vector<Node> walked(AVL_Handle* h, AVL_WalkFunc step, std::size_t limit) {
    std::vector<Node> out;
    // A walk starts from a null position and continues from the entry it last returned. Stopping
    // once more than limit records are collected ends a walk that runs in circles, and the surplus
    // record makes the comparison fail.
    for (AVL_StackEntry* p = step(h, nullptr); p != nullptr && p->Node != nullptr && out.size() <= limit; p = step(h, p))
        out.push_back(p->Node);
    return out;
}

}  // namespace

std::string ModelTree::check_walks() {
    const avl::Links L = tree_.links();
    const std::size_t limit = live_.size();
    for (const fixture::CWalk& w : fixture::kCWalks) {
        std::vector<Node> expected;
        order_from_links(L, tree_.h->Root, w.when, false, expected);
        // A backward walk is the exact reverse, not the same order with the sides swapped. For
        // root 2 with children 1 and 3, preorder is 2 1 3 and its reverse 3 1 2, whereas swapped
        // sides would give 2 3 1.
        if (w.backward) std::reverse(expected.begin(), expected.end());
        if (walked(tree_.h, w.step, limit) != expected) return std::string(w.name) + ": not the order the links give";
    }
    return {};
}

std::string ModelTree::insert_step(int key) {
    AVL_Handle* h = tree_.h;
    const bool present = keys_.find(key) != keys_.end();
    // Any live record with the key will do, because the choice among equal ones is left open. The
    // fresh record is not in live_ yet, so getting it back for a present key counts as a failure.
    auto returned_equal = [&](Node r) {
        return r != nullptr && live_.count(r) && tree_.records.key(r) == key;
    };
    switch (rng_() % 6) {
        case 0: {
            Node n = fresh(key);
            if (AVL_Insert(h, &key, &cb_) != n) return "AVL_Insert: not the new record";
            add(n);
            return {};
        }
        case 1: {
            Node n = fresh(key);
            if (AVL_InsertStabil(h, &key, &cb_) != n) return "AVL_InsertStabil: not the new record";
            add(n);
            return {};
        }
        case 2: {
            Node n = fresh(key);
            Node r = AVL_InsertUnique(h, &key, &cb_);
            if (present) return r == nullptr ? "" : "AVL_InsertUnique: inserted a present key";
            if (r != n) return "AVL_InsertUnique: not the new record";
            add(n);
            return {};
        }
        case 3: {
            Node n = fresh(key);
            Node r = AVL_InsertSearchKey(h, &key, &cb_);
            if (present) return returned_equal(r) ? "" : "AVL_InsertSearchKey: not an equal record";
            if (r != n) return "AVL_InsertSearchKey: not the new record";
            add(n);
            return {};
        }
        case 4: {
            Node n = fresh(key);
            cb_.move = rng_() % 2 == 0;
            const std::size_t copies = cb_.moved.size();
            // Looked up before the insertion, since AVL_InsertKey is expected to settle on the
            // same record among equal ones, and a move would replace it in the tree.
            Node found = present ? static_cast<Node>(AVL_SearchKey(h, &key)) : nullptr;
            Node r = AVL_InsertKey(h, &key, &cb_);
            cb_.move = false;
            if (!present) {
                if (r != n) return "AVL_InsertKey: not the new record";
                add(n);
                return {};
            }
            // An unchanged number of copies means the record was not moved, so the one found
            // beforehand must come back. After a move the copy replaces it in live_, while keys_
            // stays the same because the copy carries the same key.
            if (cb_.moved.size() == copies) return r == found ? "" : "AVL_InsertKey: not the record Realloc kept";
            if (r != cb_.moved.back()) return "AVL_InsertKey: not the record Realloc moved";
            live_.erase(found);
            live_.insert(r);
            return {};
        }
        default: {
            Node n = fresh(key);
            Node r = AVL_InsertGetKey(h, &key, &cb_);
            if (!present) {
                if (r != nullptr) return "AVL_InsertGetKey: inserted but returned a record";
                add(n);
                return {};
            }
            if (!returned_equal(r)) return "AVL_InsertGetKey: not an equal record";
            // For a present key this call takes a record out instead of inserting, so the model
            // loses one and the fresh record stays unused.
            return forget(r);
        }
    }
}

std::string ModelTree::remove_step(int key) {
    AVL_Handle* h = tree_.h;
    const bool present = keys_.find(key) != keys_.end();
    const std::vector<Node> inorder = validate(tree_).inorder;
    // Picks 0 to 5 remove by position: the remainder by 3 chooses how the position is found, and
    // picks from 3 up delete instead of extract. Pick 4, for example, is AVL_MakeFirstKey followed
    // by AVL_DelPfad. Picks 6 and 7 take an end of the tree.
    const unsigned pick = rng_() % 8;
    if (pick < 6) {
        // By position: the record MakeKey / MakeFirstKey / MakeLastKey names.
        AVL_StackEntry* pos = pick % 3 == 0 ? AVL_MakeKey(h, &key)
                              : pick % 3 == 1 ? AVL_MakeFirstKey(h, &key)
                                              : AVL_MakeLastKey(h, &key);
        Node at = pos->Node;
        if (!present) {
            if (at != nullptr) return "positioned at a record for an absent key";
            if (AVL_GetPfad(h, pos) != nullptr) return "AVL_GetPfad: a record at an empty place";
            return {};
        }
        if (at == nullptr || tree_.records.key(at) != key) return "positioned away from the key";
        // AVL_MakeKey may stop at any record of the run, so only the other two are held to an end
        // of it.
        if (pick % 3 != 0) {
            // First / last of the run, in the tree's own order.
            auto first = std::find_if(inorder.begin(), inorder.end(), [&](Node n) { return tree_.records.key(n) == key; });
            auto last = std::find_if(inorder.rbegin(), inorder.rend(), [&](Node n) { return tree_.records.key(n) == key; });
            if (at != (pick % 3 == 1 ? *first : *last)) return "not the end of the run of equal keys";
        }
        // A wrong record is turned into null, which forget() reports as nothing given back.
        if (pick < 3) return forget(static_cast<Node>(AVL_GetPfad(h, pos)) == at ? at : nullptr);
        // AVL_DelPfad, with Free letting go, keeping, or moving the record.
        const unsigned fate = rng_() % 3;
        cb_.keep = fate == 1;
        cb_.move = fate == 2;
        AVL_DelPfad(h, pos, &key, &cb_);
        cb_.keep = cb_.move = false;
        if (fate == 0) return forget(at);
        if (fate == 2) {
            live_.erase(at);
            live_.insert(cb_.moved.back());
        }
        return {};
    }
    // The first or last record.
    const bool max = rng_() % 2 == 0;
    // Taken from the order before the removal; it is null for an empty tree, where AVL_GetMin and
    // AVL_GetMax must return null as well.
    Node extreme = inorder.empty() ? nullptr : max ? inorder.back() : inorder.front();
    if (pick == 6) {
        Node r = static_cast<Node>(max ? AVL_GetMax(h) : AVL_GetMin(h));
        if (r != extreme) return "AVL_GetMin/Max: not the extreme record";
        return extreme ? forget(r) : "";
    }
    const unsigned fate = rng_() % 3;
    cb_.keep = fate == 1;
    cb_.move = fate == 2;
    const std::size_t copies = cb_.moved.size();
    max ? AVL_DelMax(h, &cb_) : AVL_DelMin(h, &cb_);
    cb_.keep = cb_.move = false;
    if (extreme == nullptr) return cb_.moved.size() == copies ? "" : "AVL_DelMin/Max: Free called on an empty tree";
    if (fate == 0) return forget(extreme);
    if (fate == 2) {
        live_.erase(extreme);
        live_.insert(cb_.moved.back());
    }
    return {};
}

// key_space must be positive, as it is the divisor; keys fall in 0 to key_space - 1. Keys, choice
// of operation and callback behaviour all draw on rng_, so a seed repeats the same sequence.
std::string ModelTree::step(int key_space) {
    const int key = static_cast<int>(rng_() % static_cast<unsigned>(key_space));
    // Slightly more insertions than removals, so the tree grows and shrinks.
    return rng_() % 100 < 55 ? insert_step(key) : remove_step(key);
}

}  // namespace fixture
