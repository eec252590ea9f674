// The avlsh interpreter: named trees of records and the commands that
// work on them, one command line at a time.
#pragma once

#include "random.hpp"
#include "records.hpp"

#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace avlsh {

constexpr std::uint64_t kMaxRecords = 4'000'000;  // in all trees together
constexpr std::size_t kMaxTrees = 256;
constexpr std::size_t kMaxName = 32;

// A command that cannot be carried out; the message says why.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The words of a command line after the command's name.
class Args {
public:
    explicit Args(std::vector<std::string_view> words) : words_(std::move(words)) {}
    bool more() const { return at_ < words_.size(); }
    std::string_view next(const char* what);  // fails naming what is missing
    void end() const;                         // fails when words are left

private:
    std::vector<std::string_view> words_;
    std::size_t at_ = 0;
};

class Shell {
public:
    // echo: print each command line before what it does.
    Shell(Kind kind, std::FILE* out, bool echo);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Runs one line: false for a blank line or a comment; throws Failure
    // when the command is wrong or fails.
    bool run(std::string_view line);
    bool timing() const { return timing_; }

    static void print_help(std::FILE* out);

    // Each command takes its arguments.
    void fill(Args& args);
    void insert(Args& args);
    void search(Args& args);
    void remove(Args& args);
    void pop(Args& args);
    void cut(Args& args);
    void join(Args& args);
    void merge(Args& args);
    void unite(Args& args);
    void intersect(Args& args);
    void subtract(Args& args);
    void erase(Args& args);
    void drop(Args& args);
    void walk(Args& args);
    void measure(Args& args);
    void check(Args& args);
    void draw(Args& args);
    void dot(Args& args);
    void trees(Args& args);
    void seed(Args& args);
    void time(Args& args);
    void echo(Args& args);
    void help(Args& args);

private:
    AVL_Handle* tree(std::string_view name) const;   // an existing tree
    AVL_Handle* tree_or_new(std::string_view name);  // made when missing
    std::string new_name(std::string_view name) const;
    Key key(std::string_view token);
    std::string text(void* record) const;
    std::string text(const Key& key) const { return pool_.text(key); }
    void destroy(AVL_Handle* tree);
    void room_for(std::uint64_t records) const;  // fails past kMaxRecords in all
    struct RangeArgs;
    RangeArgs range(std::string_view word, Args& args);
    void warn_if_swapped(AVL_Handle* t, const std::string& name, RangeArgs& r);
    void fill_sorted(AVL_Handle* t, std::uint64_t n);  // set_ops.cpp
    void filter(Args& args, bool keep_found);

    Pool pool_;
    AVL_VirtualTable callbacks_;
    std::map<std::string, AVL_Handle*, std::less<>> trees_;
    Random random_{1};
    std::FILE* out_;
    bool echo_;
    bool timing_ = false;
    std::string_view rest_;  // the text after the command's name (echo)
};

// "1 record", "2 records".
std::string records(std::uint64_t n);

// Makes control characters harmless in a message and cuts long texts.
std::string shown(std::string_view text, std::size_t longest = 40);

}  // namespace avlsh
