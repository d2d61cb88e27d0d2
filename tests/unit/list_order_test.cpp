// A list box's items in-process: the ordering keys sort as the list's order says, and the chunked
// item list answers every index as a plain vector would through sorted additions, insertions and
// deletions, across many chunks.
#include "../../platform/common/list_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace device {
namespace {

TEST(ListOrder, KeysSortAsTheListsOrder) {
    struct Case {
        std::u16string left, right;
        bool before;
    };
    const Case cases[] = {
        {u"a", u"B", true},      {u"B", u"a", false},     {u"ABC", u"abc", false},
        {u"abc", u"ABC", false}, {u"1", u"a", true},      {u".", u"1", true},
        {u"\\b", u"a", true},    {u"z", u"\u00e9", true}, {u"ab", u"abc", true},
        {u"abc", u"ab", false},  {u"", u"a", true},       {u"a b", u"ab", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.left.begin(), test.left.end()) + " / " +
                     std::string(test.right.begin(), test.right.end()));
        EXPECT_EQ(list_sorts_before(test.left, test.right), test.before);
        EXPECT_EQ(list_order_key(test.left) < list_order_key(test.right), test.before);
    }
}

std::vector<std::u16string> random_texts(std::size_t count, std::mt19937& generator) {
    std::uniform_int_distribution<int> length(0, 6);
    std::uniform_int_distribution<int> letter(0, 5);
    static constexpr char16_t letters[] = u"aAbB1.";
    std::vector<std::u16string> texts;
    for (std::size_t index = 0; index < count; ++index) {
        std::u16string text;
        for (int each = length(generator); each > 0; --each) {
            text.push_back(letters[letter(generator)]);
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

TEST(ListItems, SortedAdditionsAnswerTheirIndexAndGoBeforeEqualItems) {
    std::mt19937 generator(7);
    std::vector<std::u16string> texts = random_texts(5000, generator);
    ListItems items;
    std::vector<std::u16string> shadow; // each text put where its answer says
    for (const auto& text : texts) {
        std::size_t index = items.insert_sorted(text);
        ASSERT_LE(index, shadow.size());
        shadow.insert(shadow.begin() + static_cast<std::ptrdiff_t>(index), text);
    }
    // The newest of equal items first: a stable sort of the texts in reverse order of adding.
    std::vector<std::u16string> expected(texts.rbegin(), texts.rend());
    std::stable_sort(expected.begin(), expected.end(), list_sorts_before);
    EXPECT_EQ(shadow, expected);
    EXPECT_EQ(items.in_order(), expected);
    EXPECT_EQ(items.size(), expected.size());
}

TEST(ListItems, InsertionsAndDeletionsAnywhereKeepEveryIndex) {
    std::mt19937 generator(11);
    std::vector<std::u16string> texts = random_texts(30000, generator);
    ListItems items;
    std::vector<std::u16string> shadow;
    std::size_t characters = 0;
    for (std::size_t step = 0; step < texts.size(); ++step) {
        // Two insertions for each deletion, so that the list grows across many chunks.
        if (step % 3 == 2 && !shadow.empty()) {
            std::size_t index = generator() % shadow.size();
            characters -= shadow[index].size();
            items.erase(index);
            shadow.erase(shadow.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            std::size_t index = generator() % (shadow.size() + 1);
            characters += texts[step].size();
            items.insert(index, texts[step]);
            shadow.insert(shadow.begin() + static_cast<std::ptrdiff_t>(index), texts[step]);
        }
        if (step % 997 == 0 && !shadow.empty()) {
            std::size_t probe = generator() % shadow.size();
            ASSERT_EQ(items[probe], shadow[probe]) << "at step " << step;
        }
    }
    EXPECT_EQ(items.size(), shadow.size());
    EXPECT_EQ(items.text_size(), characters);
    EXPECT_EQ(items.in_order(), shadow);
    items.clear();
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(items.text_size(), 0u);
}

} // namespace
} // namespace device
