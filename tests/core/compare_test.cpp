// The stock comparators (every row of their order table) and the stock node
// callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "core/c_tree.hpp"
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

// The numeric comparators read a field as the machine stores a value of its
// type, so the same bytes order differently on little- and big-endian
// machines; the values, stored natively, order alike on both.  The test
// decodes the bytes by shifts in the machine's order and prints that order,
// which CTest's byte_order_ran matches against the compiler's.
template <class U>
U decode(const unsigned char* bytes) {
    U value = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        const std::size_t at = std::endian::native == std::endian::little ? sizeof(U) - 1 - i : i;
        value = static_cast<U>((value << 8) | bytes[at]);
    }
    return value;
}

TEST(Comparators, NumericFieldsAreReadInTheMachinesByteOrder) {
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
    const bool little = std::endian::native == std::endian::little;
    std::printf("byte order: %s\n", little ? "little" : "big");

    // 01 00 is 1 on a little-endian machine and 256 on a big-endian one;
    // 00 02 is 512 or 2: the same two fields order the other way round.
    alignas(4) const unsigned char one_zero[4] = {0x01, 0x00, 0x00, 0x00};
    alignas(4) const unsigned char zero_two[4] = {0x00, 0x02, 0x00, 0x00};
    EXPECT_EQ(AVL_CMP_UnsignedShort(addr(one_zero), addr(zero_two)), little ? -1 : +1);
    EXPECT_EQ(AVL_CMP_HandlePointer(addr(one_zero), addr(zero_two)), little ? +1 : -1);

    const unsigned char patterns[][4] = {
        {0x00, 0x00, 0x00, 0x01}, {0x01, 0x00, 0x00, 0x00}, {0x80, 0x00, 0x00, 0x7F}, {0x7F, 0x00, 0x00, 0x80},
        {0xFF, 0xFE, 0x01, 0x02}, {0x02, 0x01, 0xFE, 0xFF}, {0x00, 0xFF, 0x00, 0xFF},
    };
    // -1 when the field lies first in the comparator's order.
    auto descending = [](auto field, auto key) { return (field > key) - (field < key); };
    auto ascending = [](auto field, auto key) { return (field < key) - (field > key); };
    for (const auto& field : patterns) {
        for (const auto& key : patterns) {
            Odd<std::uint32_t> f(0), k(0);  // at odd addresses, as elsewhere
            std::memcpy(f.at(), field, 4);
            std::memcpy(k.at(), key, 4);
            SCOPED_TRACE(testing::Message() << std::hex << decode<std::uint32_t>(field) << " vs "
                                            << decode<std::uint32_t>(key));
            EXPECT_EQ(AVL_CMP_UnsignedShort(f.at(), k.at()),
                      descending(decode<std::uint16_t>(field), decode<std::uint16_t>(key)));
            EXPECT_EQ(AVL_CMP_SignedShort(f.at(), k.at()),
                      descending(static_cast<std::int16_t>(decode<std::uint16_t>(field)),
                                 static_cast<std::int16_t>(decode<std::uint16_t>(key))));
            EXPECT_EQ(AVL_CMP_SignedLong(f.at(), k.at()),
                      descending(static_cast<std::int32_t>(decode<std::uint32_t>(field)),
                                 static_cast<std::int32_t>(decode<std::uint32_t>(key))));
            EXPECT_EQ(AVL_CMP_HandlePointer(f.at(), k.at()),
                      ascending(decode<std::uint32_t>(field), decode<std::uint32_t>(key)));
            // A character field is one byte: the first, on every machine.
            EXPECT_EQ(AVL_CMP_UnsignedChar(f.at(), k.at()), descending(field[0], key[0]));
        }
    }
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
    const avl::Links L = avl::handle_links(h);
    for (avl::Node n : fixture::validate(L, h->Root).inorder) order.push_back(static_cast<Rec*>(n)->value);
    AVL_Destruktor(h);
    return order;
}

TEST(Comparators, TreeOrder) {
    EXPECT_EQ(order_with(AVL_CMP_SignedLong), (std::vector<std::int32_t>{7, 6, 5}));
    EXPECT_EQ(order_with(AVL_CMP_HandlePointer), (std::vector<std::int32_t>{5, 6, 7}));
}

// The tree's descents run a stock comparator's comparison inlined; a
// comparator of the caller's that calls the same exported function runs
// through the handle's pointer.  Both must decide alike at every level: the
// same shape after the same insertions (duplicates and, for the floating
// types, NaN and both zeros among them), the same record found for every
// key, present or not, and the same record taken by every removal.
template <AVL_CompareFunc F>
std::int32_t AVL_CALL through_pointer(void* field, void* key) {
    return F(field, key);
}

template <class T>
struct Decisions {
    struct Rec {
        AVL_LinkRecord links;
        T value;
    };
    std::vector<Rec> recs;
    AVL_Handle* h;
    bool direct;  // the key is the value itself, passed as the pointer

    Decisions(AVL_CompareFunc f, const std::vector<T>& values, bool by_value) : recs(values.size()), direct(by_value) {
        static AVL_VirtualTable table{AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL,
                                      AVL_Kill_Ret};
        h = AVL_Konstruktor(0, &table, offsetof(Rec, value), f, fixture::record_report);
        for (std::size_t i = 0; i < values.size(); ++i) recs[i].value = values[i];
    }
    ~Decisions() {
        AVL_GetTree(h);
        AVL_Destruktor(h);
    }
    void* key(T& v) { return direct ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(v)) : &v; }
    long index(const void* n) const { return n == nullptr ? -1 : static_cast<const Rec*>(n) - recs.data(); }
    // The record indices in pre-order, -1 for every empty child.
    void shape(avl::Node n, std::vector<long>& out) const {
        out.push_back(index(n));
        if (n == nullptr) return;
        const avl::Links L = avl::handle_links(h);
        shape(L.child(n, avl::Side::Left), out);
        shape(L.child(n, avl::Side::Right), out);
    }
    std::vector<long> shape() const {
        std::vector<long> out;
        shape(h->Root, out);
        return out;
    }
};

template <class T>
void expect_same_decisions(AVL_CompareFunc stock, AVL_CompareFunc wrapped, const std::vector<T>& values,
                           bool direct = false) {
    Decisions<T> in(stock, values, direct), out(wrapped, values, direct);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Every third record is placed after its equals, the rest beside them.
        auto put = i % 3 == 0 ? AVL_InsertStabil : AVL_Insert;
        put(in.h, in.key(in.recs[i].value), &in.recs[i]);
        put(out.h, out.key(out.recs[i].value), &out.recs[i]);
    }
    ASSERT_EQ(in.shape(), out.shape());
    ASSERT_TRUE(fixture::validate(avl::handle_links(in.h), in.h->Root));
    for (std::size_t i = 0; i < values.size(); ++i) {
        T probe = values[i];
        T next = probe;  // probe's successor, mostly absent; integers wrap
        if constexpr (std::is_integral_v<T>)
            next = static_cast<T>(static_cast<unsigned long long>(probe) + 1u);
        else
            next = probe + 1;
        EXPECT_EQ(in.index(AVL_SearchKey(in.h, in.key(probe))), out.index(AVL_SearchKey(out.h, out.key(probe)))) << i;
        EXPECT_EQ(in.index(AVL_SearchKey(in.h, in.key(next))), out.index(AVL_SearchKey(out.h, out.key(next)))) << i;
        // The record an insertion meets (data null: nothing is inserted).
        EXPECT_EQ(in.index(AVL_InsertSearchKey(in.h, in.key(probe), nullptr)),
                  out.index(AVL_InsertSearchKey(out.h, out.key(probe), nullptr)))
            << i;
    }
    for (std::size_t i = values.size(); i-- > 0;) {
        T probe = values[i];
        const long a = in.index(AVL_GetPfad(in.h, AVL_MakeKey(in.h, in.key(probe))));
        const long b = out.index(AVL_GetPfad(out.h, AVL_MakeKey(out.h, out.key(probe))));
        ASSERT_EQ(a, b) << i;
        ASSERT_EQ(in.shape(), out.shape()) << i;
    }
}

// Values in a fixed shuffle, each of the first ones twice.
template <class T>
std::vector<T> mixed(std::vector<T> base) {
    const std::size_t distinct = base.size();
    for (std::size_t i = 0; i < distinct / 2; ++i) base.push_back(base[i]);
    std::mt19937 rng(7);
    std::shuffle(base.begin(), base.end(), rng);
    return base;
}

template <class T>
std::vector<T> spread() {
    std::vector<T> v{std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(1)};
    std::mt19937 rng(11);
    for (int i = 0; i < 60; ++i) v.push_back(static_cast<T>(rng()));
    return mixed(v);
}

TEST(Comparators, InlinedComparisonsDecideAsTheExportedOnes) {
    expect_same_decisions(AVL_CMP_SignedLong, through_pointer<AVL_CMP_SignedLong>, spread<std::int32_t>());
    expect_same_decisions(AVL_CMP_Time, through_pointer<AVL_CMP_Time>, spread<std::int32_t>());
    expect_same_decisions(AVL_CMP_SignedShort, through_pointer<AVL_CMP_SignedShort>, spread<std::int16_t>());
    expect_same_decisions(AVL_CMP_UnsignedShort, through_pointer<AVL_CMP_UnsignedShort>, spread<std::uint16_t>());
    expect_same_decisions(AVL_CMP_SignedChar, through_pointer<AVL_CMP_SignedChar>, spread<std::int8_t>());
    expect_same_decisions(AVL_CMP_UnsignedChar, through_pointer<AVL_CMP_UnsignedChar>, spread<std::uint8_t>());
    expect_same_decisions(AVL_CMP_HandlePointer, through_pointer<AVL_CMP_HandlePointer>, spread<std::uint32_t>());
    expect_same_decisions(AVL_CMP_HandleDirekt, through_pointer<AVL_CMP_HandleDirekt>, spread<std::uint32_t>(), true);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> reals{nan, -0.0, 0.0, 1.5, -2.25, 1e300, -1e300, 3.0, 7.5, -8.0, 0.125, nan};
    expect_same_decisions(AVL_CMP_Double, through_pointer<AVL_CMP_Double>, mixed(reals));
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> floats{fnan, -0.0f, 0.0f, 1.5f, -2.25f, 3e38f, -3e38f, 3.0f, 7.5f, -8.0f, 0.125f, fnan};
    expect_same_decisions(AVL_CMP_Float, through_pointer<AVL_CMP_Float>, mixed(floats));
}

// A descent asks for both children ahead where its comparison is a call
// (the caller's comparator, a string comparison), which may outlast the
// load; a comparison of two values inlined asks for none.
template <class Compare>
constexpr bool fetches_ahead_with = avl::fetches_ahead<decltype(avl::KeyOrder<Compare>(Compare{}, 0).bind(nullptr))>;
static_assert(fetches_ahead_with<AVL_CompareFunc>);
static_assert(fetches_ahead_with<avl::stock::String>);
static_assert(!fetches_ahead_with<avl::stock::LargerFirst<std::int32_t>>);
static_assert(!fetches_ahead_with<avl::stock::SmallerFirst<double>>);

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
