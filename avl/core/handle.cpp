// The tree handle: construction, holders, copies, detaching the tree, and
// the saved-link pair the removals use.
#include "handle.hpp"
#include "holders.hpp"
#include "path.hpp"

namespace {

// A fresh stack deep enough for every path of the handle's tree.
AVL_StackEntry* handle_stack() noexcept { return malloc_Stack_Nodes(avl::kHandleNodeBound); }

}  // namespace

extern "C" {

// Returns null when the handle or its stack cannot be allocated. The virtual table is kept by
// pointer, so it must outlive the handle.
AVL_API AVL_Handle* AVL_CALL AVL_Konstruktor(std::uint16_t o, AVL_VirtualTable* virtuals,
                                             std::uint16_t keyOffset, AVL_CompareFunc compare,
                                             AVL_ErrorFunc error) {
    return avl::new_handle<AVL_Handle>([&](AVL_Handle& h) noexcept {
        h.Root = nullptr;
        // The link block is two pointers followed by the balance: with 8-byte pointers, o = 16
        // gives offsets 16, 24 and 32. The sums are cut to 16 bits, so o must leave room for them.
        h.LeftOffset = o;
        h.RightOffset = static_cast<std::uint16_t>(o + sizeof(void*));
        h.BalanceOffset = static_cast<std::uint16_t>(o + 2 * sizeof(void*));
        h.Virtuals = virtuals;
        h.Stack = handle_stack();
        h.Error = error ? error : Gen_SysError;
        h.KeyOffset = keyOffset;
        h.Compare = compare;
        h.Destruktor = AVL_Destruktor;
        h.Dup = AVL_Dup;
        h.Copy = AVL_Copy;
        // False makes new_handle free the block and return null; otherwise it sets the holder
        // count to 1.
        return h.Stack != nullptr;
    });
}

// Only the last holder frees anything, the stack first because its pointer lives in the handle.
// Records still in the tree are not released.
AVL_API void AVL_CALL AVL_Destruktor(AVL_Handle* tree) {
    if (!avl::drop_holder(tree)) return;
    free_Stack(tree->Stack);
    avl::free_handle(tree);
}

AVL_API AVL_Handle* AVL_CALL AVL_Dup(AVL_Handle* tree) { return avl::add_holder(tree); }

// Copies the settings but no records: the new handle starts empty, with its own stack and one
// holder.
AVL_API AVL_Handle* AVL_CALL AVL_Copy(AVL_Handle* tree) {
    return avl::new_handle<AVL_Handle>([&](AVL_Handle& copy) noexcept {
        copy = *tree;
        copy.Root = nullptr;
        // Replaces the pointer just copied; with a shared stack, both destructors would free the
        // same block.
        copy.Stack = handle_stack();
        return copy.Stack != nullptr;
    });
}

// Hands the linked records over to the caller; the handle stays usable as an empty tree.
AVL_API void* AVL_CALL AVL_GetTree(AVL_Handle* tree) {
    void* root = tree->Root;
    tree->Root = nullptr;
    return root;
}

AVL_API std::int32_t AVL_CALL AVL_TestVersion(std::int32_t version) { return version == avl::kInterfaceVersion ? 1 : 0; }

}  // extern "C"

void AVL_SaveLinks(AVL_Handle* tree, AVL_LinkRecord* copy, void* node) { *copy = avl::handle_links(tree).save(node); }

// Overwrites node's links and balance with the saved ones.
void* AVL_RestoreLinks(AVL_Handle* tree, void* node, AVL_LinkRecord* copy) {
    return avl::handle_links(tree).restore(node, *copy);
}
