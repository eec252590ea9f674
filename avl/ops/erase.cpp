// The C functions destroying records through the Kill callback: everything on one
// side of a key, between or outside two keys, or the whole tree.  No record
// is read after its Kill returns, since Kill may release it.
#include "core/c_tree.hpp"
#include "core/own_position.hpp"
#include "ops/range.hpp"

namespace {

using avl::Bounds;
using avl::Side;
using Range = avl::Range<void*>;

// Kill(record, data), the handle's callback with the caller's data.
struct Kill {
    // The handle's Kill, kept as a raw pointer; it gets the record first and data second.
    void(AVL_CALL* kill)(void*, void*);
    void* data;
    // Since this is noexcept, an exception leaving the callback ends in std::terminate and never
    // unwinds through a half-finished deletion.
    void operator()(avl::Node n) const noexcept { kill(n, data); }
};

// Virtuals is read once for each operation, so every record of that operation goes to the same
// callback.
Kill kill_of(const AVL_Handle* h, void* data) noexcept { return {h->Virtuals->Kill, data}; }

// ties places the cut among records equal to key: Right leaves them after it, Left before it.
// doomed is the side of the cut that dies.
void delete_at_key(AVL_Handle* h, void* key, Side ties, Side doomed, void* data) noexcept {
    avl::del_at_key(avl::c_tree(h), key, ties, doomed, kill_of(h, data));
}

void delete_range(AVL_Handle* h, const Range& range, void* data) noexcept {
    avl::del_range(avl::c_tree(h), range, kill_of(h, data));
}

void delete_outside(AVL_Handle* h, const Range& range, void* data) noexcept {
    avl::del_outside(avl::c_tree(h), range, kill_of(h, data));
}

// Zeroes *deficit before the ownership check, so a refused path still leaves a defined value
// there. The core counts in an int, which is narrowed to the interface's 16 bits on return.
void* delete_path(AVL_Handle* h, AVL_StackEntry* start, AVL_StackEntry* end, Side doomed, std::int16_t* deficit,
                   void* data) noexcept {
    *deficit = 0;
    // One body serves both entry points, so the doomed side selects the code that tells own_path
    // which of them is calling.
    if (!avl::own_path(h, start, end, doomed == Side::Left ? avl::FuncCode::DelLessPath : avl::FuncCode::DelGreaterPath))
        return nullptr;
    int d = 0;
    void* kept = avl::del_path(avl::c_tree(h), start, end, doomed, d, kill_of(h, data));
    *deficit = static_cast<std::int16_t>(d);
    return kept;
}

}  // namespace

void* AVL_DelLessPfad(AVL_Handle* tree, AVL_StackEntry* start, AVL_StackEntry* end, std::int16_t* deficit, void* data) {
    return delete_path(tree, start, end, Side::Left, deficit, data);
}

void* AVL_DelGreaterPfad(AVL_Handle* tree, AVL_StackEntry* start, AVL_StackEntry* end, std::int16_t* deficit,
                         void* data) {
    return delete_path(tree, start, end, Side::Right, deficit, data);
}

// A refused position returns before any Kill runs, and nothing reports this to the caller. Unlike
// AVL_DelTree, this function does not reset tree->Root itself.
void AVL_DelSubTree(AVL_Handle* tree, AVL_StackEntry* work, void* root, void* data) {
    if (!avl::own_position(tree, work, avl::FuncCode::DelSubTree)) return;
    avl::del_subtree(avl::c_tree(tree), work, root, kill_of(tree, data));
}

extern "C" {

// With records 1, 3, 3, 5 and key 3, ties Right cuts before the first 3, so only 1 is killed.
AVL_API void AVL_CALL AVL_DelLess(AVL_Handle* tree, void* key, void* data) { delete_at_key(tree, key, Side::Right, Side::Left, data); }
// Ties Left moves the cut behind the equal run: the same records and key lose 1, 3, 3 and keep 5.
AVL_API void AVL_CALL AVL_DelEqualLess(AVL_Handle* tree, void* key, void* data) { delete_at_key(tree, key, Side::Left, Side::Left, data); }
AVL_API void AVL_CALL AVL_DelGreater(AVL_Handle* tree, void* key, void* data) { delete_at_key(tree, key, Side::Left, Side::Right, data); }
AVL_API void AVL_CALL AVL_DelEqualGreater(AVL_Handle* tree, void* key, void* data) {
    delete_at_key(tree, key, Side::Right, Side::Right, data);
}
AVL_API void AVL_CALL AVL_DelBetweenKey(AVL_Handle* tree, void* key, void* data) { delete_range(tree, avl::key_range(key), data); }
AVL_API void AVL_CALL AVL_DelBetweenEqualEqual(AVL_Handle* tree, void* low, void* high, void* data) {
    delete_range(tree, {{low, high}, Bounds::Closed}, data);
}
AVL_API void AVL_CALL AVL_DelBetweenGreaterLess(AVL_Handle* tree, void* low, void* high, void* data) {
    // Open bounds spare records equal to low or high: of 1 to 5 with low 2 and high 4, only 3 is
    // killed.
    delete_range(tree, {{low, high}, Bounds::Open}, data);
}
AVL_API void AVL_CALL AVL_DelOutsideKey(AVL_Handle* tree, void* key, void* data) { delete_outside(tree, avl::key_range(key), data); }
// Keeps low < record < high.
AVL_API void AVL_CALL AVL_DelOutsideEqualEqual(AVL_Handle* tree, void* low, void* high, void* data) {
    delete_outside(tree, {{low, high}, Bounds::Open}, data);
}
// Keeps low <= record <= high.
AVL_API void AVL_CALL AVL_DelOutsideLessGreater(AVL_Handle* tree, void* low, void* high, void* data) {
    delete_outside(tree, {{low, high}, Bounds::Closed}, data);
}
AVL_API void AVL_CALL AVL_DelTree(AVL_Handle* tree, void* data) {
    // The handle's own stack serves as the work area, so no ownership check is needed. Root is
    // cleared afterwards because the records it led to may have been released by Kill.
    avl::del_subtree(avl::c_tree(tree), tree->Stack, tree->Root, kill_of(tree, data));
    tree->Root = nullptr;
}

}  // extern "C"
