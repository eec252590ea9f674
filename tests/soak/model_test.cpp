// Random operation sequences against a std::multiset model, validating the
// tree after every step.  AVLPATH_SOAK=k runs k times as many operations.
#include <gtest/gtest.h>

#include "support/model.hpp"

namespace {

struct Size {
    int records;     // the tree grows to this size, then mixed operations run
    int mixed;       // mixed operations at that size
    int check_every; // while growing
};

// Keys come from half as many values as records, so equal keys abound.
void run(fixture::ModelTree& m, const Size& size, bool removals, bool walks) {
    const int key_space = size.records / 2 + 1;
    for (int i = 0; m.size() < static_cast<std::size_t>(size.records); ++i) {
        const std::string done = m.insert_step(static_cast<int>(std::rand() % key_space));
        ASSERT_EQ(done, "") << "growing, step " << i;
        if (i % size.check_every == 0) {
            ASSERT_EQ(m.check(), "") << "growing, step " << i;
        }
    }
    ASSERT_EQ(m.check(), "");
    const int ops = size.mixed * fixture::soak_scale();
    for (int i = 0; i < ops; ++i) {
        const std::string done = removals ? m.step(key_space) : m.insert_step(static_cast<int>(std::rand() % key_space));
        ASSERT_EQ(done, "") << "step " << i;
        ASSERT_EQ(m.check(), "") << "after step " << i;
        if (walks) {
            ASSERT_EQ(m.check_walks(), "") << "after step " << i;
        }
    }
}

// Small trees are checked after every step of their growth too; the large
// one at intervals while it grows, then after every step.
const Size kSizes[] = {{16, 3000, 1}, {300, 2000, 1}, {3000, 500, 1}};
const Size kLarge{100000, 40, 10000};

void run_seeds(std::initializer_list<std::uint32_t> seeds, bool removals) {
    for (std::uint32_t seed : seeds) {
        for (const Size& size : kSizes) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << size.records << " records");
            std::srand(seed);
            fixture::ModelTree m(fixture::kLayouts[seed % 3], seed);
            run(m, size, removals, removals && size.records <= 300);
        }
    }
    const std::uint32_t seed = *seeds.begin();
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << kLarge.records << " records");
    std::srand(seed);
    fixture::ModelTree m(fixture::kLayouts[seed % 3], seed);
    run(m, kLarge, removals, false);
}

TEST(Model, InsertionFamilyAndInsertGetKey) { run_seeds({1, 2, 3}, false); }

TEST(Model, InsertionAndEveryRemovalWithWalks) { run_seeds({11, 12, 13}, true); }

}  // namespace
