// Text output of trees and lists, one line per record, and the drawing of a
// record's place in the tree.  The writers allocate nothing: the drawing and
// the callback's text are formatted into buffers on the stack, and every
// write into them is bounded by their size, whatever the balances of a
// damaged tree or the depth of a position.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "avlpath/core/position.hpp"
#include "avlpath/list.h"
#include "core/c_tree.hpp"
#include "core/own_position.hpp"
#include "platform/runtime.hpp"

namespace avl {

namespace {

constexpr std::size_t kCell = 3;
// Room for the callback's text, and for a drawing: the deepest position
// takes kHandleDepth cells and the longest marker, "+-32768+".
constexpr std::size_t kTreeText = 268;
constexpr std::size_t kListText = 84;
constexpr std::size_t kPrefix = 252;
constexpr std::size_t kMarkerRoom = sizeof "+-32768+";
static_assert(kHandleDepth * kCell + kMarkerRoom <= kPrefix);

// Appends to a zero-terminated text in a buffer of fixed capacity, cutting
// what does not fit.
class Text {
public:
    Text(char* out, std::size_t capacity) noexcept : out_(out), room_(capacity) { out_[0] = '\0'; }

    void add(const char* s, std::size_t n) noexcept {
        if (n >= room_ - len_) n = room_ - len_ - 1;
        std::memcpy(out_ + len_, s, n);
        len_ += n;
        out_[len_] = '\0';
    }

private:
    char* out_;
    std::size_t room_;
    std::size_t len_ = 0;
};

// The marker "+%2.1d+" of a record's balance, or nothing for no record.
struct Marker {
    Marker(Links L, Node n) noexcept {
        if (n != nullptr) length = static_cast<std::size_t>(std::snprintf(text, sizeof text, "+%2.1d+", L.balance(n)));
    }
    char text[kMarkerRoom] = "";
    std::size_t length = 0;
};

// The drawing of position p, p - base levels below the root: a cell for the
// root's level, one more for each level whose step keeps (blank) or turns
// (bar) the side of the step before, then the marker.  A level whose step
// has no side gets no cell; a base entry whose Direction is neither a side
// nor 0 leaves the marker off.
void draw(const AVL_Handle* h, const Entry* p, const Marker& m, Text& out) noexcept {
    const Entry* const base = h->Stack;
    std::int32_t way = base->Direction;
    if (p != base) {
        out.add("   ", kCell);
        for (const Entry* e = base + 1; e < p; ++e) {
            if (!is_step(way) || !is_step(e->Direction)) continue;
            out.add(e->Direction == way ? "   " : "|  ", kCell);
            way = e->Direction;
        }
    }
    if (p == base || is_step(way) || way == kPathEnd) out.add(m.text, m.length);
}

char* get_string(AVL_Handle* h, AVL_StackEntry* p, char* buffer) noexcept {
    if (!own_position(h, p, FuncCode::GetString) || h->Root == nullptr) return nullptr;
    const std::size_t k = static_cast<std::size_t>(p - h->Stack);
    const Marker m(handle_links(h), p->Node);
    // A caller's buffer holds the drawing with a 4-character marker (a longer
    // one, from a damaged balance, is cut); a new text holds the whole marker.
    std::size_t capacity = k * kCell + 5;
    if (buffer == nullptr) {
        capacity = k * kCell + m.length + 1;
        buffer = static_cast<char*>(std::malloc(capacity));
        if (buffer == nullptr) return nullptr;
    }
    Text out(buffer, capacity);
    draw(h, p, m, out);
    return buffer;
}

void tree_write(AVL_Handle* h, void* user, AVL_WalkFunc walk, AVL_TextFunc text, std::FILE* stream,
                std::int32_t width, void* start, void* stop) noexcept {
    // The line number takes 8 columns of the width (computed wide, so that
    // no width wraps).
    const std::int64_t field = std::int64_t{width} - 8;
    const int w = field <= 0 ? 124 : static_cast<int>(field);
    const auto tree = c_tree(h);
    const auto before_stop = tree.order.bind(stop);
    char prefix[kPrefix];
    char buffer[kTreeText];
    std::uint32_t n = 0;
    // A null position comes from a walk that reported a damaged path: the
    // listing ends there too, as it does, reported, at a position the walk
    // took from outside the stack.
    for (Entry* p = start ? make_neighbour(tree, start, Side::Left, false) : walk(h, nullptr);
         p != nullptr && own_position(h, p, FuncCode::TreeWrite) && p->Node != nullptr; p = walk(h, p), ++n) {
        if (stop != nullptr && before_stop(p->Node) > 0) break;  // p's record lies before the stop key
        Text drawing(prefix, sizeof prefix);
        draw(h, p, Marker(tree.links, p->Node), drawing);
        if (const char* t = text(buffer, p->Node, user))
            std::fprintf(stream, "%8.8lu%-*.123s%.80s\n", static_cast<platform::LineNumber>(n), w, prefix, t);
    }
}

void list_write(LIST_Handle* list, void* user, LIST_WalkFunc walk, AVL_TextFunc text, std::FILE* stream) noexcept {
    char buffer[kListText];
    std::uint32_t n = 0;
    for (Node r = walk(list, nullptr); r != nullptr; r = walk(list, r), ++n) {
        if (const char* t = text(buffer, r, user))
            std::fprintf(stream, "%8.8lu: => %.80s\n", static_cast<platform::LineNumber>(n), t);
    }
}

}  // namespace

}  // namespace avl

extern "C" {

AVL_API char* AVL_CALL AVL_GetString(AVL_Handle* tree, AVL_StackEntry* position, char* buffer) {
    return avl::get_string(tree, position, buffer);
}

AVL_API void AVL_CALL AVL_TreeWrite(AVL_Handle* tree, void* user, AVL_WalkFunc walk, AVL_TextFunc text, FILE* stream,
                                    std::int32_t width, void* start, void* stop) {
    avl::tree_write(tree, user, walk, text, stream, width, start, stop);
}

AVL_API void AVL_CALL LIST_Write(LIST_Handle* list, void* user, LIST_WalkFunc walk, AVL_TextFunc text, FILE* stream) {
    avl::list_write(list, user, walk, text, stream);
}

}  // extern "C"
