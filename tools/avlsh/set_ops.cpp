// The commands that take whole trees at once through the C++ interface:
// merge, union, intersect, subtract and the sorted fill.  Each adopts the
// handles' roots into avlpath::tree (the same records, links and order),
// runs the operation and gives the roots back.
#include "shell.hpp"

#include <avlpath/tree.hpp>

#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace avlsh {

namespace {

struct IntKey {
    // Must order as compare_int does, because adopted trees were built with that.
    std::int64_t operator()(const IntRecord& r) const noexcept { return r.key; }
};
// AVL_CMP_String's order: strcmp's, which printable ASCII keys share with
// std::string_view's.
struct TextKey {
    // The view ends at the NUL and points into the record, so nothing is copied.
    std::string_view operator()(const TextRecord& r) const noexcept { return r.key; }
};
using IntTree = avlpath::tree<IntRecord, &IntRecord::links, IntKey>;
using TextTree = avlpath::tree<TextRecord, &TextRecord::links, TextKey>;

template <class Tree>
Tree adopt(AVL_Handle* h) {
    // The handle's root becomes null, so records never hang from handle and C++ tree at once. The
    // caller has to store release() back into a Root, or the handle stays empty.
    return Tree::adopt(static_cast<typename Tree::value_type*>(std::exchange(h->Root, nullptr)));
}

// Runs f with a null pointer of the C++ tree type of the records' kind.
template <class F>
void as_cxx(Kind kind, F&& f) {
    // The pointer only carries the type and is never dereferenced. The callable is instantiated
    // for both kinds, so its body must compile with either tree.
    if (kind == Kind::Int)
        f(static_cast<IntTree*>(nullptr));
    else
        f(static_cast<TextTree*>(nullptr));
}

}  // namespace

void Shell::fill_sorted(AVL_Handle* t, std::uint64_t n) {
    std::vector<void*> made;
    // Reserving first means push_back below cannot reallocate and throw while a new record is not
    // yet in the list.
    made.reserve(n);
    for (std::uint64_t i = 1; i <= n; ++i) {
        Key k = fill_key(pool_.kind, i, n);
        void* r = pool_.make(pool_.key_arg(k));
        if (r == nullptr) {
            // The tree has not been touched yet, so freeing the new records leaves it as it was.
            for (void* m : made) pool_.release(m);
            throw Failure("out of memory");
        }
        made.push_back(r);
    }
    as_cxx(pool_.kind, [&](auto* type) {
        using Tree = std::remove_pointer_t<decltype(type)>;
        using Record = typename Tree::value_type;
        Tree tree = adopt<Tree>(t);
        std::vector<Record*> in_order;
        in_order.reserve(made.size());
        for (void* r : made) in_order.push_back(static_cast<Record*>(r));
        // Keys rise with i, as from_sorted needs, and the new tree is then merged with whatever t
        // already held.
        tree.merge(Tree::from_sorted(in_order.begin(), in_order.end()));
        t->Root = tree.release();
    });
}

void Shell::merge(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    std::string other_name(args.next("the tree to merge"));
    AVL_Handle* other = tree(other_name);
    args.end();
    // Without this check the handle destroyed below would be t itself.
    if (other == t) throw Failure("a tree cannot be merged with itself");
    as_cxx(pool_.kind, [&](auto* type) {
        using Tree = std::remove_pointer_t<decltype(type)>;
        Tree tree = adopt<Tree>(t);
        tree.merge(adopt<Tree>(other));
        t->Root = tree.release();
    });
    // Its root was taken by adopt, so only an empty handle goes; the records now belong to t.
    AVL_Destruktor(other);
    trees_.erase(other_name);
    std::fprintf(out_, "%s: merged %s into it, %s, height %d\n", name.c_str(), other_name.c_str(),
                 records(AVL_CountNode(t)).c_str(), static_cast<int>(AVL_MaxDeepth(t)));
}

void Shell::unite(Args& args) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    std::string other_name(args.next("the other tree"));
    AVL_Handle* other = tree(other_name);
    args.end();
    if (other == t) throw Failure("a tree cannot be united with itself");
    // Counted before adopt empties the handle. If other offers 5 records and 2 of their keys are
    // in t, kept is 2 and 3 were taken.
    const std::uint64_t offered = AVL_CountNode(other);
    as_cxx(pool_.kind, [&](auto* type) {
        using Tree = std::remove_pointer_t<decltype(type)>;
        Tree tree = adopt<Tree>(t);
        // merge_unique returns the records it refused, and these become the whole of other again.
        other->Root = tree.merge_unique(adopt<Tree>(other)).release();
        t->Root = tree.release();
    });
    const std::uint64_t kept = AVL_CountNode(other);
    std::fprintf(out_, "%s: took %s of %s, which keeps %llu whose key %s holds; %s, height %d\n", name.c_str(),
                 records(offered - kept).c_str(), other_name.c_str(), static_cast<unsigned long long>(kept),
                 name.c_str(), records(AVL_CountNode(t)).c_str(), static_cast<int>(AVL_MaxDeepth(t)));
}

void Shell::intersect(Args& args) { filter(args, true); }
void Shell::subtract(Args& args) { filter(args, false); }

// Splits t by whether other holds each key: what stays is left in t, the rest moves to a new tree,
// and other gets its own records back. With t = 1, 2, 3 and other = 2, 3, 4, intersect keeps 2 and
// 3 and moves 1, while subtract keeps 1 and moves 2 and 3.
void Shell::filter(Args& args, bool keep_found) {
    std::string name(args.next("a tree name"));
    AVL_Handle* t = tree(name);
    std::string other_name(args.next("the other tree"));
    AVL_Handle* other = tree(other_name);
    std::string fresh = new_name(args.next("a name for the new tree"));
    args.end();
    // The copy supplies a handle with t's settings for the moved records. When a tree is
    // intersected with itself, piece->Root is never assigned, so the copy has to start without
    // records.
    AVL_Handle* piece = AVL_Copy(t);
    if (piece == nullptr) throw Failure("out of memory");
    // Entered before any root is adopted, so an exception here finds both trees still holding
    // their records.
    trees_.emplace(fresh, piece);
    as_cxx(pool_.kind, [&](auto* type) {
        using Tree = std::remove_pointer_t<decltype(type)>;
        Tree tree = adopt<Tree>(t);
        // A second adopt of the same handle would find a null root and compare against an empty
        // tree, so this case is settled without one.
        if (other == t) {  // every key is its own: intersect keeps all, subtract moves all
            (keep_found ? t : piece)->Root = tree.release();
            return;
        }
        Tree theirs = adopt<Tree>(other);
        // Both operations return the records they take out, so the result goes to piece and the
        // remainder in tree goes back to t.
        piece->Root = (keep_found ? tree.intersect(theirs) : tree.subtract(theirs)).release();
        t->Root = tree.release();
        other->Root = theirs.release();
    });
    std::fprintf(out_, "%s: kept %s whose key %s %s, moved %s into %s\n", name.c_str(),
                 records(AVL_CountNode(t)).c_str(), other_name.c_str(), keep_found ? "holds" : "lacks",
                 records(AVL_CountNode(piece)).c_str(), fresh.c_str());
}

}  // namespace avlsh
