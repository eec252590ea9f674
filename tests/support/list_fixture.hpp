// Test support for lists: records in byte buffers with guard bytes, a list
// validator, and a list driven side by side with a std::list model.
#pragma once

#include <cstdint>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "avlpath/list.h"
#include "avlpath/core/list.hpp"
#include "core/links.hpp"
#include "support/tree_fixture.hpp"

namespace fixture {

inline constexpr std::uint16_t kListLinkBytes = 2 * sizeof(void*);
// The links first, at an aligned offset inside, and at an odd one.
inline constexpr Layout kListLayouts[] = {
    {0, 20, 28, kListLinkBytes}, {12, 32, 40, kListLinkBytes}, {5, 25, 33, kListLinkBytes}};

// The byte a record's links are filled with while no list operation may
// read or write them: as a pointer it addresses nothing, so a read that is
// followed faults, and one that is returned shows as a wrong result.
inline constexpr unsigned char kGuardByte = 0xC3;
Node guard_link();

// A list handle over a Records set, with a quiet error handler.
struct List {
    explicit List(Layout layout);
    ~List();
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    avl::ListLinks links() const { return avl::ListLinks(h); }
    // A record with the key, its links holding the guard.
    Node make(int key) { return records.make(key, kGuardByte); }
    // Records made with keys 1..n and put in at the tail, in order.
    std::vector<Node> fill(int n);

    Records records;
    LIST_Handle* h = nullptr;
};

// The list holds exactly `expected`, in order: Head, Tail and Count agree,
// each record's successor and predecessor link agree with its neighbours,
// and no record's bytes outside its links changed.  Empty when so, else the
// first problem.  Reads no link of the ends towards the outside.
std::string validate(const List& l, const std::vector<Node>& expected);

// A list and a std::list model that every operation is applied to.  Before
// each step the links no operation may touch (the ends' outer links, every
// link of a record outside the list) are filled with the guard; after it,
// the list must validate against the model, and every link that is not
// between two neighbours must be as it was before the step.
class ModelList {
public:
    ModelList(Layout layout, std::uint32_t seed, int records);

    // One random operation; empty when the list agrees with the model after
    // it, else what went wrong (the operation named).
    std::string step();

private:
    struct Saved {
        Node towards_head, towards_tail;
    };

    Node random_member();
    Node random_free();
    void guard_untouchable();
    std::string check(const std::string& done) const;

    List list_;
    std::vector<Node> pool_;
    std::list<Node> model_;
    std::vector<Saved> before_;
    std::mt19937 rng_;
};

}  // namespace fixture
