// A C++17 program on the installed headers alone: a queue of tasks in an
// avlpath::list, changed at both ends and in the middle.
#include <cstdio>

#include <avlpath/list.hpp>

struct Task {
    avlpath::list_links links;
    int id;
};

int main() {
    Task tasks[] = {{{}, 1}, {{}, 2}, {{}, 3}, {{}, 4}, {{}, 5}};
    avlpath::list<Task, &Task::links> queue;
    for (Task& t : tasks) queue.push_back(t);
    queue.erase(queue.iterator_to(tasks[2]));
    queue.push_front(tasks[2]);

    std::printf("list:");
    for (const Task& t : queue) std::printf(" %d", t.id);
    std::printf(" (%zu)\nreverse:", queue.size());
    for (auto t = queue.rbegin(); t != queue.rend(); ++t) std::printf(" %d", t->id);
    std::printf("\n");
    return 0;
}
