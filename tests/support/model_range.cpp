// The range families on the model tree: every extraction is checked against
// the model's partition record by record, then joined back so that the old
// sequence must return; every deletion must pass exactly the model's
// destroyed records to Kill.
#include <algorithm>
#include <functional>

#include "support/model.hpp"

namespace fixture {

namespace {

using Keep = std::function<bool(int)>;

// Key uses k1 alone, Closed includes both bounds and Open neither. With k1 above k2 the two-bound
// ranges are empty; with equal bounds Closed still holds that key while Open holds nothing.
enum class Bounds { Key, Closed, Open };

// Whether a key lies inside the range of the given bounds.
Keep inside(Bounds bounds, int k1, int k2) {
    switch (bounds) {
        case Bounds::Key: return [k1](int r) { return r == k1; };
        case Bounds::Closed: return [k1, k2](int r) { return k1 <= r && r <= k2; };
        default: return [k1, k2](int r) { return k1 < r && r < k2; };
    }
}

// Keeps the order of nodes, so calling it with want true and then false splits a sequence into two
// lists that can be compared directly with the in-order lists of the two trees after a cut.
std::vector<Node> only(const Records& r, const std::vector<Node>& nodes, const Keep& keep, bool want) {
    std::vector<Node> out;
    for (Node n : nodes)
        if (keep(r.key(n)) == want) out.push_back(n);
    return out;
}

using GetOne = void* (*)(AVL_Handle*, void*);
using GetTwo = void* (*)(AVL_Handle*, void*, void*);
using DelOne = void (*)(AVL_Handle*, void*, void*);
using DelTwo = void (*)(AVL_Handle*, void*, void*, void*);

struct OneSided {
    const char* name;
    GetOne get;
    DelOne del;
    bool before;  // the records before the key go (else those after it)
    bool equal;   // records equal to the key go too
};
const OneSided kOneSided[] = {
    {"Less", AVL_GetLess, AVL_DelLess, true, false},
    {"EqualLess", AVL_GetEqualLess, AVL_DelEqualLess, true, true},
    {"Greater", AVL_GetGreater, AVL_DelGreater, false, false},
    {"EqualGreater", AVL_GetEqualGreater, AVL_DelEqualGreater, false, true},
};

// Rows with Bounds::Key fill get_key and del_key, the other rows get and del. The steps test the
// two-key pointer to choose the call, so a row must set exactly one pointer of each pair.
struct TwoSided {
    const char* name;
    Bounds bounds;
    bool between;  // the range's records go (else those outside it)
    GetOne get_key;
    GetTwo get;
    DelOne del_key;
    DelTwo del;
};
// The Outside names describe what goes: OutsideEqualEqual takes the records
// outside the open range, OutsideLessGreater those outside the closed one.
const TwoSided kTwoSided[] = {
    {"BetweenKey", Bounds::Key, true, AVL_GetBetweenKey, nullptr, AVL_DelBetweenKey, nullptr},
    {"BetweenEqualEqual", Bounds::Closed, true, nullptr, AVL_GetBetweenEqualEqual, nullptr, AVL_DelBetweenEqualEqual},
    {"BetweenGreaterLess", Bounds::Open, true, nullptr, AVL_GetBetweenGreaterLess, nullptr, AVL_DelBetweenGreaterLess},
    {"OutsideKey", Bounds::Key, false, AVL_GetOutsideKey, nullptr, AVL_DelOutsideKey, nullptr},
    {"OutsideEqualEqual", Bounds::Open, false, nullptr, AVL_GetOutsideEqualEqual, nullptr, AVL_DelOutsideEqualEqual},
    {"OutsideLessGreater", Bounds::Closed, false, nullptr, AVL_GetOutsideLessGreater, nullptr, AVL_DelOutsideLessGreater},
};

}  // namespace

std::string ModelTree::range_step(int low, int high) {
    // Both ends can be drawn: low 3 and high 7 give a remainder from 0 to 4 and so a key from 3 to
    // 7. high must not be below low, or the divisor can become zero.
    const auto bound = [&] { return low + static_cast<int>(rng_() % static_cast<unsigned>(high - low + 1)); };
    int k1 = bound(), k2 = bound();
    // Mostly ordered bounds, but k1 > k2 and k1 == k2 too.
    if (k1 > k2 && rng_() % 4 != 0) std::swap(k1, k2);
    if (rng_() % 8 == 0) k2 = k1;
    // Taken before the operation relinks anything: this sequence is the reference for both halves
    // of the partition and for the tree joined back.
    const std::vector<Node> before = validate(tree_).inorder;
    return rng_() % 3 == 0 ? delete_step(k1, k2, before) : extract_step(k1, k2, before);
}

std::string ModelTree::extract_step(int k1, int k2, const std::vector<Node>& before) {
    AVL_Handle* h = tree_.h;
    const Records& r = tree_.records;
    const long calls = cb_.calls;
    std::string name;
    Node taken = nullptr;
    Keep goes;
    // Joins the taken tree back; the sequence must then be the old one.
    std::function<void()> rejoin;

    // Picks 0 to 3 index the one-sided table and 4 to 9 the two-sided one, so the ten rows weigh
    // the same; pick 7 is row 3, OutsideKey.
    const unsigned pick = rng_() % 10;
    if (pick < 4) {
        const OneSided& op = kOneSided[pick];
        name = std::string("AVL_Get") + op.name;
        taken = static_cast<Node>(op.get(h, &k1));
        goes = op.before ? Keep([&, op](int x) { return op.equal ? x <= k1 : x < k1; })
                         : Keep([&, op](int x) { return op.equal ? x >= k1 : x > k1; });
        // The Concat names describe the handle's own records: Less at 3 cuts 1 2 from 1 2 3 4, and
        // ConcatGreater puts them back in front of the greater 3 4.
        rejoin = [&, op] { op.before ? AVL_ConcatGreater(h, taken) : AVL_ConcatLess(h, taken); };
    } else {
        const TwoSided& op = kTwoSided[pick - 4];
        name = std::string("AVL_Get") + op.name;
        taken = static_cast<Node>(op.get ? op.get(h, &k1, &k2) : op.get_key(h, &k1));
        const int upper = op.bounds == Bounds::Key ? k1 : k2;
        const Keep in = inside(op.bounds, k1, upper);
        // The range test is local to this branch, but goes and rejoin run after the branch ends,
        // so they carry copies of it and of after_range. Only what lives as long as the function
        // is captured by reference.
        goes = op.between ? in : Keep([in](int x) { return !in(x); });
        // The records after the range, cut from whichever tree holds them.
        const auto after_range = [upper, open = op.bounds == Bounds::Open](AVL_Handle* from) {
            // Records equal to the upper bound are not part of an open range and so belong to what
            // follows it; for the other bounds they are in the range, and only greater ones
            // follow.
            int u = upper;
            return open ? AVL_GetEqualGreater(from, &u) : AVL_GetGreater(from, &u);
        };
        rejoin = [&, op, after_range] {
            if (op.between) {
                // Closed 2 to 4 cut from 1 2 3 4 5 leaves 1 5. Cutting 5 off first leaves 1, so 2
                // 3 4 and then 5 can be appended; joining works only at the ends of a tree.
                void* after = after_range(h);
                AVL_ConcatLess(h, taken);
                AVL_ConcatLess(h, after);
                return;
            }
            // Here the taken tree surrounds the one left, so it is split through a second handle.
            // Outside the open range 2 to 4, 1 2 4 5 was taken and 3 is left: 4 5 is cut off, 1 2
            // goes before 3, then 4 5 after it.
            AVL_Handle* outside = AVL_Copy(h);
            outside->Root = taken;
            void* after = after_range(outside);
            AVL_ConcatGreater(h, AVL_GetTree(outside));
            AVL_ConcatLess(h, after);
            AVL_Destruktor(outside);
        };
    }
    const std::string where = name + "(" + std::to_string(k1) + ", " + std::to_string(k2) + ")";

    const Verdict piece = validate(tree_, taken);
    if (!piece) return where + ", the tree taken: " + piece.problem;
    // The lists hold record addresses, not keys, so a mix-up between records with equal keys is
    // noticed too, as is a change in their order.
    if (piece.inorder != only(r, before, goes, true)) return where + ": took other records than the model's";
    const Verdict rest = validate(tree_);
    if (!rest) return where + ", the tree left: " + rest.problem;
    if (rest.inorder != only(r, before, goes, false)) return where + ": left other records than the model's";
    if (cb_.calls != calls) return where + ": called a node callback";

    if (rng_() % 4 == 0) {  // keep the cut: the records taken leave the model
        for (Node n : piece.inorder)
            if (std::string gone = forget(n); !gone.empty()) return where + ": " + gone;
        return {};
    }
    rejoin();
    const Verdict joined = validate(tree_);
    if (!joined) return where + ", joined back: " + joined.problem;
    if (joined.inorder != before) return where + ", joined back: not the old sequence";
    if (cb_.calls != calls) return where + ", joined back: called a node callback";
    return {};
}

std::string ModelTree::delete_step(int k1, int k2, const std::vector<Node>& before) {
    AVL_Handle* h = tree_.h;
    const Records& r = tree_.records;
    cb_.killed.clear();
    const long calls = cb_.calls;
    std::string name;
    Keep goes;
    // Sixteen picks give each one-sided row four chances and the next 24 give each two-sided row
    // four; pick 40 alone empties the whole tree, which keeps that case rare.
    const unsigned pick = rng_() % 41;
    if (pick < 16) {
        const OneSided& op = kOneSided[pick % 4];
        name = std::string("AVL_Del") + op.name;
        op.del(h, &k1, &cb_);
        goes = op.before ? Keep([&, op](int x) { return op.equal ? x <= k1 : x < k1; })
                         : Keep([&, op](int x) { return op.equal ? x >= k1 : x > k1; });
    } else if (pick < 40) {
        const TwoSided& op = kTwoSided[pick % 6];
        name = std::string("AVL_Del") + op.name;
        op.del ? op.del(h, &k1, &k2, &cb_) : op.del_key(h, &k1, &cb_);
        const Keep in = inside(op.bounds, k1, op.bounds == Bounds::Key ? k1 : k2);
        goes = op.between ? in : Keep([in](int x) { return !in(x); });
    } else {
        name = "AVL_DelTree";
        AVL_DelTree(h, &cb_);
        goes = [](int) { return true; };
    }
    const std::string where = name + "(" + std::to_string(k1) + ", " + std::to_string(k2) + ")";

    // The keys of deleted records can still be read because Records owns their bytes. Both lists
    // are sorted since the order of the Kill calls does not matter; a record killed twice still
    // makes the lists differ.
    std::vector<Node> expected = only(r, before, goes, true), killed = cb_.killed;
    std::sort(expected.begin(), expected.end());
    std::sort(killed.begin(), killed.end());
    if (killed != expected) return where + ": Kill did not get exactly the model's records, once each";
    if (cb_.calls - calls != static_cast<long>(killed.size())) return where + ": called a node callback other than Kill";
    const Verdict rest = validate(tree_);
    if (!rest) return where + ", the tree kept: " + rest.problem;
    if (rest.inorder != only(r, before, goes, false)) return where + ": kept other records than the model's";
    for (Node n : cb_.killed)
        if (std::string gone = forget(n); !gone.empty()) return where + ": " + gone;
    return {};
}

}  // namespace fixture
