// Range extraction, joins and range deletion against the std::multiset
// model: trees with long runs of equal keys, bounds on records, between them
// and beyond both ends.  AVLPATH_SOAK=k runs k times as many operations.
#include <gtest/gtest.h>

#include "support/model.hpp"

namespace {

struct Size {
    int records;   // the tree is grown to this size first
    int values;    // distinct keys: 0, 2, 4, ... so odd bounds fall between records
    int steps;     // range operations, each followed by insertions that regrow the tree
};

// Few values make long runs of equal keys that reach deep into both
// subtrees of an anchor.
const Size kSizes[] = {{12, 4, 3000}, {200, 20, 1500}, {3000, 1500, 300}};
const Size kLarge{50000, 1000, 40};

void run(std::uint32_t seed, const Size& size) {
    fixture::ModelTree m(fixture::kLayouts[seed % 3], seed);
    std::mt19937 rng(seed);
    const auto grow = [&] {
        while (m.size() < static_cast<std::size_t>(size.records)) {
            const std::string done = m.insert_step(2 * static_cast<int>(rng() % size.values));
            ASSERT_EQ(done, "");
        }
    };
    grow();
    ASSERT_EQ(m.check(), "");
    const int steps = size.steps * fixture::soak_scale();
    for (int i = 0; i < steps; ++i) {
        const std::string done = m.range_step(-3, 2 * size.values + 1);
        ASSERT_EQ(done, "") << "step " << i;
        ASSERT_EQ(m.check(), "") << "after step " << i;
        grow();
    }
}

TEST(RangeModel, ExtractionJoinAndDeletion) {
    for (const std::uint32_t seed : {21u, 22u, 23u}) {
        for (const Size& size : kSizes) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << size.records << " records");
            run(seed, size);
        }
    }
    SCOPED_TRACE(testing::Message() << "seed 21, " << kLarge.records << " records");
    run(21, kLarge);
}

}  // namespace
