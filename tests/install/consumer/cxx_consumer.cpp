// A C++17 program on the installed headers alone: a queue of tasks in an
// avlpath::list, changed at both ends and in the middle, and the same tasks
// in an avlpath::tree by priority, cut in two, walked and joined again.
#include <cstdio>
#include <utility>

#include <avlpath/list.hpp>
#include <avlpath/tree.hpp>

struct Task {
    avlpath::list_links links;
    avlpath::links hook;
    int id;
    int priority;
};

struct by_priority {
    int operator()(const Task& t) const noexcept { return t.priority; }
};

using plan = avlpath::tree<Task, &Task::hook, by_priority>;

static void show(const char* title, const plan& p) {
    std::printf("%s", title);
    for (const Task& t : p) std::printf(" %d", t.priority);
    std::printf(" (%zu)\n", p.size());
}

int main() {
    Task tasks[] = {{{}, {}, 1, 30}, {{}, {}, 2, 10}, {{}, {}, 3, 50}, {{}, {}, 4, 20}, {{}, {}, 5, 40}};
    avlpath::list<Task, &Task::links> queue;
    for (Task& t : tasks) queue.push_back(t);
    queue.erase(queue.iterator_to(tasks[2]));
    queue.push_front(tasks[2]);

    std::printf("list:");
    for (const Task& t : queue) std::printf(" %d", t.id);
    std::printf(" (%zu)\nreverse:", queue.size());
    for (auto t = queue.rbegin(); t != queue.rend(); ++t) std::printf(" %d", t->id);
    std::printf("\n");

    plan p;
    for (Task& t : tasks) p.insert_equal(t);
    plan urgent = p.cut(avlpath::less(30));
    show("tree:", p);
    show("cut below 30:", urgent);
    std::printf("preorder:");
    for (const Task& t : p.walk<avlpath::walk_order::preorder>()) std::printf(" %d", t.priority);
    std::printf("\n");
    p.join_before(std::move(urgent));
    show("joined:", p);
    std::printf("first at 25 or more: task %d, sound %d\n", p.lower_bound(25)->id, p.check());
    return 0;
}
