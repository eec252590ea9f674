// The stock comparators (every row of their order table) and the stock node
// callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "support/tree_fixture.hpp"

namespace {

void* addr(const void* p) { return const_cast<void*>(p); }

// Values live in byte buffers at odd addresses: comparators must not assume
// alignment.
template <class T>
struct Odd {
    alignas(8) unsigned char bytes[sizeof(T) + 1];
    explicit Odd(T v) { std::memcpy(bytes + 1, &v, sizeof v); }
    void* at() { return bytes + 1; }
};

template <class T>
std::int32_t cmp(AVL_CompareFunc f, T field, T key) {
    Odd<T> fb(field), kb(key);
    return f(fb.at(), kb.at());
}

TEST(Comparators, IntegerOrders) {
    struct Row {
        const char* name;
        std::int32_t (*run)();
        std::int32_t expected;
    };
    const Row rows[] = {
        // Descending trees: -1 when the field's value is the smaller.
        {"SignedLong 5 vs 7", [] { return cmp<std::int32_t>(AVL_CMP_SignedLong, 5, 7); }, -1},
        {"SignedLong 7 vs 5", [] { return cmp<std::int32_t>(AVL_CMP_SignedLong, 7, 5); }, +1},
        {"SignedLong equal", [] { return cmp<std::int32_t>(AVL_CMP_SignedLong, -9, -9); }, 0},
        {"SignedLong extremes", [] { return cmp<std::int32_t>(AVL_CMP_SignedLong, INT32_MIN, INT32_MAX); }, -1},
        {"Time 100 vs 50", [] { return cmp<std::int32_t>(AVL_CMP_Time, 100, 50); }, +1},
        {"Time equal", [] { return cmp<std::int32_t>(AVL_CMP_Time, 100, 100); }, 0},
        {"UnsignedChar 200 vs 100", [] { return cmp<std::uint8_t>(AVL_CMP_UnsignedChar, 200, 100); }, +1},
        {"SignedChar 200 (-56) vs 100", [] { return cmp<std::uint8_t>(AVL_CMP_SignedChar, 200, 100); }, -1},
        {"SignedChar equal", [] { return cmp<std::int8_t>(AVL_CMP_SignedChar, -3, -3); }, 0},
        {"UnsignedShort 60000 vs 1", [] { return cmp<std::uint16_t>(AVL_CMP_UnsignedShort, 60000, 1); }, +1},
        {"SignedShort 60000 (-5536) vs 1", [] { return cmp<std::uint16_t>(AVL_CMP_SignedShort, 60000, 1); }, -1},
        {"SignedShort equal", [] { return cmp<std::int16_t>(AVL_CMP_SignedShort, 4, 4); }, 0},
        // Ascending: -1 when the field's value is the greater.
        {"HandlePointer 5 vs 7", [] { return cmp<std::uint32_t>(AVL_CMP_HandlePointer, 5, 7); }, +1},
        {"HandlePointer 7 vs 5", [] { return cmp<std::uint32_t>(AVL_CMP_HandlePointer, 7, 5); }, -1},
        {"HandlePointer unsigned", [] { return cmp<std::uint32_t>(AVL_CMP_HandlePointer, 0x80000000u, 1); }, -1},
        {"HandlePointer equal", [] { return cmp<std::uint32_t>(AVL_CMP_HandlePointer, 3, 3); }, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(r.run(), r.expected) << r.name;
}

TEST(Comparators, HandleDirektTakesTheKeyByValue) {
    Odd<std::uint32_t> field(5);
    auto key = [](std::uintptr_t v) { return reinterpret_cast<void*>(v); };
    EXPECT_EQ(AVL_CMP_HandleDirekt(field.at(), key(7)), -1);
    EXPECT_EQ(AVL_CMP_HandleDirekt(field.at(), key(3)), +1);
    EXPECT_EQ(AVL_CMP_HandleDirekt(field.at(), key(5)), 0);
    Odd<std::uint32_t> big(0xFFFFFFF0u);
    EXPECT_EQ(AVL_CMP_HandleDirekt(big.at(), key(1)), +1);  // unsigned
}

TEST(Comparators, FloatingPointAscendingAndNaNGoesRight) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float nanf = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(cmp<double>(AVL_CMP_Double, 2.5, 1.0), -1);
    EXPECT_EQ(cmp<double>(AVL_CMP_Double, 1.0, 2.5), +1);
    EXPECT_EQ(cmp<double>(AVL_CMP_Double, -0.0, 0.0), 0);
    for (double key : {0.0, -1e300, 1e300, nan}) EXPECT_EQ(cmp<double>(AVL_CMP_Double, nan, key), +1) << key;
    EXPECT_EQ(cmp<double>(AVL_CMP_Double, 1.0, nan), +1);
    EXPECT_EQ(cmp<float>(AVL_CMP_Float, 2.5f, 1.0f), -1);
    EXPECT_EQ(cmp<float>(AVL_CMP_Float, 1.0f, 2.5f), +1);
    EXPECT_EQ(cmp<float>(AVL_CMP_Float, 1.5f, 1.5f), 0);
    EXPECT_EQ(cmp<float>(AVL_CMP_Float, nanf, nanf), +1);
    EXPECT_EQ(cmp<float>(AVL_CMP_Float, 0.0f, nanf), +1);
}

TEST(Comparators, Strings) {
    char field[] = "mango";
    struct Row {
        AVL_CompareFunc f;
        const char* key;
        std::int32_t expected;
    };
    const Row rows[] = {
        {AVL_CMP_String, "apple", -1},       {AVL_CMP_String, "zebra", +1},      {AVL_CMP_String, "mango", 0},
        {AVL_CMP_String, "MANGO", -1},       {AVL_CMP_String, nullptr, +1},      {AVL_CMP_String_Upper, "MANGO", 0},
        {AVL_CMP_String_Upper, "Apple", -1}, {AVL_CMP_String_Upper, "ZEBRA", +1}, {AVL_CMP_String_Upper, nullptr, +1},
        {AVL_CMP_StringRevers, "apple", +1}, {AVL_CMP_StringRevers, "zebra", -1}, {AVL_CMP_StringRevers, "mango", 0},
        {AVL_CMP_StringRevers, nullptr, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.f(field, addr(r.key)), r.expected) << (r.key ? r.key : "(null)");
}

TEST(Comparators, SignUtility) {
    auto v = [](std::intptr_t x) { return reinterpret_cast<void*>(x); };
    EXPECT_EQ(AVL_CMP_String_to_Norm(v(42), nullptr), 1);
    EXPECT_EQ(AVL_CMP_String_to_Norm(v(-42), v(99)), -1);
    EXPECT_EQ(AVL_CMP_String_to_Norm(v(0), v(-1)), 0);
    EXPECT_EQ(AVL_CMP_String_to_Norm(v(INT32_MIN), nullptr), -1);
}

// The order a comparator gives a tree: insert 5, 7, 6 and read it in order.
std::vector<std::int32_t> order_with(AVL_CompareFunc f) {
    struct Rec {
        AVL_LinkRecord links;
        std::int32_t value;
    } recs[3] = {{{}, 5}, {{}, 7}, {{}, 6}};
    AVL_VirtualTable table{AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL, AVL_Kill_Ret};
    AVL_Handle* h = AVL_Konstruktor(0, &table, offsetof(Rec, value), f, fixture::record_report);
    for (Rec& r : recs) AVL_Insert(h, &r.value, &r);
    std::vector<std::int32_t> order;
    const avl::Links L(h);
    for (avl::Node n : fixture::validate(L, h->Root).inorder) order.push_back(static_cast<Rec*>(n)->value);
    AVL_Destruktor(h);
    return order;
}

TEST(Comparators, TreeOrder) {
    EXPECT_EQ(order_with(AVL_CMP_SignedLong), (std::vector<std::int32_t>{7, 6, 5}));
    EXPECT_EQ(order_with(AVL_CMP_HandlePointer), (std::vector<std::int32_t>{5, 6, 7}));
}

TEST(Callbacks, StockCallbacksReturnWhatTheySay) {
    int record = 0, other = 0;
    void* holder = &other;
    EXPECT_EQ(AVL_Malloc_RetHandlePointer(&record, &holder), &other);
    EXPECT_EQ(AVL_Malloc_RetHandleDirekt(&record, &other), &other);
    EXPECT_EQ(AVL_Malloc_RetNull(&record, &other), nullptr);
    EXPECT_EQ(AVL_Realloc_RetGivenHandle(&record, nullptr, &other), &record);
    EXPECT_EQ(AVL_Realloc_RetHandlePointer(&record, nullptr, &holder), &other);
    EXPECT_EQ(AVL_Realloc_RetHandleDirekt(&record, nullptr, &other), &other);
    EXPECT_EQ(AVL_Free_RetNULL(&record, nullptr, &other), nullptr);
    AVL_Kill_Ret(&record, &other);
    // The releasing ones hand the record to the runtime heap (ASan checks it).
    EXPECT_EQ(AVL_Free_FreeMem(std::malloc(16), nullptr, nullptr), nullptr);
    AVL_Kill_FreeMem(std::malloc(16), nullptr);
}

}  // namespace
