// The sort's order held to the exchange procedure itself: the order worked out for a whole list,
// and the grouped order kept while a sorted list is filled one item at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "clb/control/exchange_order.h"
#include "clb/control/exchange_sort.h"
#include "clb/control/grouped_order.h"
#include "clb/control/lower_case.h"
#include "clb/core/numbers.h"
#include "tests/control_fixture.h"

namespace clb {
namespace {

using Texts = std::vector<std::u16string>;
using Images = std::vector<Integer>;

Texts Lowered(const Texts& texts) {
  Texts keys;
  for (const auto& text : texts) keys.push_back(LowerCase(text));
  return keys;
}

// The list sorted through ExchangeOrder, texts and images moved together.
std::pair<Texts, Images> SortedByOrder(const Texts& texts, const Images& images) {
  const auto order = ExchangeOrder(Lowered(texts));
  Texts sorted_texts;
  Images sorted_images;
  for (auto from : order) {
    sorted_texts.push_back(texts[from]);
    sorted_images.push_back(images[from]);
  }
  return {sorted_texts, sorted_images};
}

Images Numbered(std::size_t count) {
  Images images;
  for (std::size_t i = 0; i < count; ++i) images.push_back(Integer(i));
  return images;
}

// Short texts from a small alphabet, so that many differ only in case: letters in both cases, a
// character between the cases ('_'), accented and Greek letters, and a unit above the Latin ones.
class TextSource {
 public:
  explicit TextSource(unsigned seed) : rng_(seed) {}
  std::u16string Next(std::size_t max_length = 3) {
    static constexpr char16_t kUnits[] = {
        u'a', u'A', u'b', u'B', u'c', u'_', u'\u00C9', u'\u00E9', u'\u03A9', u'\u03C9', u'\u4E00'};
    std::uniform_int_distribution<std::size_t> length(0, max_length);
    std::uniform_int_distribution<std::size_t> unit(0, std::size(kUnits) - 1);
    std::u16string text(length(rng_), u' ');
    for (auto& c : text) c = kUnits[unit(rng_)];
    return text;
  }
  std::size_t Count(std::size_t most) {
    return std::uniform_int_distribution<std::size_t>(0, most)(rng_);
  }

 private:
  std::mt19937 rng_;
};

struct SortCase {
  const char* name;
  Texts before;
  Texts after;
};

TEST(ExchangeOrder, EdgeCasesMatchTheProcedure) {
  const SortCase table[] = {
      {"letter case ignored",
       {u"Delta", u"alpha", u"Charlie", u"bravo"},
       {u"alpha", u"bravo", u"Charlie", u"Delta"}},
      {"characters one by one, empty text first",
       {u"x10", u"x9", u"X1", u""},
       {u"", u"X1", u"x10", u"x9"}},
      {"equal texts change places", {u"a", u"A", u"b"}, {u"A", u"a", u"b"}},
      {"and change back when sorted again", {u"A", u"a", u"b"}, {u"a", u"A", u"b"}},
      {"four in order stay in order", {u"a", u"b", u"c", u"d"}, {u"a", u"b", u"c", u"d"}},
      {"empty list", {}, {}},
      {"one item", {u"Zed"}, {u"Zed"}},
      {"codes compared unsigned, above Latin",
       {u"\u4E00", u"z", u"\u00E9", u"_"},
       {u"_", u"z", u"\u00E9", u"\u4E00"}},
      {"upper-case accented letters lower-cased",
       {u"\u00E9b", u"\u00C9a"},
       {u"\u00C9a", u"\u00E9b"}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    Texts oracle = row.before;
    Images oracle_images = Numbered(oracle.size());
    ExchangeSort(oracle, oracle_images);
    EXPECT_EQ(oracle, row.after);
    EXPECT_EQ(SortedByOrder(row.before, Numbered(row.before.size())).first, row.after);
  }
}

TEST(ExchangeOrder, ImageIndicesTravelWithTheirTexts) {
  const auto [texts, images] = SortedByOrder({u"c", u"a", u"b"}, {2, 0, 1});
  EXPECT_EQ(texts, (Texts{u"a", u"b", u"c"}));
  EXPECT_EQ(images, (Images{0, 1, 2}));
}

TEST(ExchangeOrder, MatchesTheProcedureOnRandomLists) {
  TextSource source(20240611);
  for (int list = 0; list < 3000; ++list) {
    // Mostly short lists, every tenth one up to a few hundred items.
    const std::size_t count = source.Count(list % 10 == 0 ? 300 : 40);
    Texts texts;
    for (std::size_t i = 0; i < count; ++i) texts.push_back(source.Next());
    Texts oracle = texts;
    Images oracle_images = Numbered(count);
    ExchangeSort(oracle, oracle_images);
    const auto [sorted, images] = SortedByOrder(texts, Numbered(count));
    ASSERT_EQ(sorted, oracle) << "list " << list;
    ASSERT_EQ(images, oracle_images) << "list " << list;
  }
}

// What a grouped order shows, position by position, for the items of a pool by slot.
std::pair<Texts, Images> Shown(const GroupedOrder& order, const Texts& pool, const Images& images) {
  Texts texts;
  Images shown_images;
  for (std::size_t p = 0; p < order.Count(); ++p) {
    texts.push_back(pool[order.SlotAt(p)]);
    shown_images.push_back(images[order.SlotAt(p)]);
  }
  return {texts, shown_images};
}

// A sorted list filled one item at a time, compared with the procedure after every addition.
TEST(GroupedOrder, FillingASortedListMatchesTheProcedureAfterEachAdd) {
  TextSource source(7);
  for (int run = 0; run < 300; ++run) {
    const std::size_t adds = source.Count(run % 10 == 0 ? 150 : 30);
    Texts pool;
    Images images;
    Texts oracle;
    Images oracle_images;
    auto order = GroupedOrder::FromOrdered({}, {});
    for (std::size_t k = 0; k < adds; ++k) {
      pool.push_back(source.Next());
      images.push_back(Integer(k));
      oracle.push_back(pool.back());
      oracle_images.push_back(Integer(k));
      ExchangeSort(oracle, oracle_images);
      order = order->WithAppended(LowerCase(pool.back()), std::uint32_t(k));
      const auto [texts, shown_images] = Shown(*order, pool, images);
      ASSERT_EQ(texts, oracle) << "run " << run << ", add " << k;
      ASSERT_EQ(shown_images, oracle_images) << "run " << run << ", add " << k;
    }
  }
}

// A list sorted once and then added to: the grouped order starts from the sorted list.
TEST(GroupedOrder, AddingToAListSortedOnceMatchesTheProcedure) {
  TextSource source(99);
  for (int run = 0; run < 200; ++run) {
    Texts oracle;
    for (std::size_t i = source.Count(60); i > 0; --i) oracle.push_back(source.Next());
    Images oracle_images = Numbered(oracle.size());
    ExchangeSort(oracle, oracle_images);
    // The pool holds the items by slot; the sorted list shows slot oracle_images[p] at p.
    Texts pool(oracle.size());
    std::vector<std::uint32_t> slots;
    for (std::size_t p = 0; p < oracle.size(); ++p) {
      pool[std::size_t(oracle_images[p])] = oracle[p];
      slots.push_back(std::uint32_t(oracle_images[p]));
    }
    Images images = Numbered(pool.size());
    auto order = GroupedOrder::FromOrdered(Lowered(oracle), slots);
    for (std::size_t k = source.Count(20); k > 0; --k) {
      pool.push_back(source.Next());
      images.push_back(Integer(pool.size() - 1));
      oracle.push_back(pool.back());
      oracle_images.push_back(images.back());
      ExchangeSort(oracle, oracle_images);
      order = order->WithAppended(LowerCase(pool.back()), std::uint32_t(pool.size() - 1));
      const auto [texts, shown_images] = Shown(*order, pool, images);
      ASSERT_EQ(texts, oracle) << "run " << run;
      ASSERT_EQ(shown_images, oracle_images) << "run " << run;
    }
  }
}

// Hundreds of distinct texts, so that the groups fill and split several blocks; each step is held
// to the whole-list order, which the tests above hold to the procedure, and the end to the
// procedure itself.
TEST(GroupedOrder, ManyGroupsMatchTheWholeListOrder) {
  std::mt19937 rng(5);
  Texts words;
  for (int w = 0; w < 700; ++w) {
    std::u16string word;
    for (int l = 0; l < 3; ++l) word.push_back(char16_t(u'a' + rng() % 26));
    words.push_back(word);
  }
  Texts pool;
  Images images;
  auto order = GroupedOrder::FromOrdered({}, {});
  Texts expected, expected_before_last;
  Images expected_images, images_before_last;
  for (std::size_t k = 0; k < 1500; ++k) {
    std::u16string text = words[rng() % words.size()];
    if (rng() % 2) text[0] = char16_t(text[0] - u'a' + u'A');
    pool.push_back(text);
    images.push_back(Integer(k));
    expected_before_last = expected;
    images_before_last = expected_images;
    expected.push_back(text);
    expected_images.push_back(Integer(k));
    std::tie(expected, expected_images) = SortedByOrder(expected, expected_images);
    order = order->WithAppended(LowerCase(text), std::uint32_t(k));
    if (k % 50 == 0 || k == 1499) {
      const auto [texts, shown_images] = Shown(*order, pool, images);
      ASSERT_EQ(texts, expected) << "add " << k;
      ASSERT_EQ(shown_images, expected_images) << "add " << k;
    }
  }
  EXPECT_GT(order->GroupCount(), 2 * 256u);
  // The last add held to the procedure itself.
  Texts oracle(expected_before_last);
  Images oracle_images(images_before_last);
  oracle.push_back(pool.back());
  oracle_images.push_back(images.back());
  ExchangeSort(oracle, oracle_images);
  EXPECT_EQ(Shown(*order, pool, images).first, oracle);
  EXPECT_EQ(Shown(*order, pool, images).second, oracle_images);
}

// An order once made keeps showing the same list, whatever is appended to it afterwards.
TEST(GroupedOrder, EarlierOrdersAreUnchangedByLaterAdds) {
  const Texts pool{u"b", u"a", u"B", u"a", u"A", u"c"};
  const Images images = Numbered(pool.size());
  auto order = GroupedOrder::FromOrdered({}, {});
  std::vector<std::shared_ptr<const GroupedOrder>> versions;
  std::vector<Texts> seen;
  for (std::size_t k = 0; k < pool.size(); ++k) {
    order = order->WithAppended(LowerCase(pool[k]), std::uint32_t(k));
    versions.push_back(order);
    seen.push_back(Shown(*order, pool, images).first);
  }
  // A second branch from an earlier version, and the first branch again.
  const auto branch = versions[2]->WithAppended(LowerCase(pool[4]), 3);
  Texts branch_pool = pool;
  branch_pool[3] = pool[4];
  Texts oracle{pool[0], pool[1], pool[2], pool[4]};
  Images oracle_images{0, 1, 2, 3};
  ExchangeSort(oracle, oracle_images);
  EXPECT_EQ(Shown(*branch, branch_pool, images).first, oracle);
  for (std::size_t k = 0; k < versions.size(); ++k) {
    EXPECT_EQ(Shown(*versions[k], pool, images).first, seen[k]) << "version " << k;
  }
}

// The sorted list, kept as plain vectors of keys and slots, after one more text appended and
// sorted again, by the rules the exchange sort comes down to for a list in order: each run of
// equal texts rotates (its first member moving to its end) once when below the new text, and
// then takes it at its end; twice when above it, the greatest run only once; the greatest does
// not rotate when it takes the text; a text above all starts a run at the end after every run
// rotated once. Moves every item of the list, one add at a time.
void AppendByTheRules(Texts& keys, std::vector<std::uint32_t>& slots, const std::u16string& key,
                      std::uint32_t slot) {
  std::size_t insert_at = keys.size();
  for (std::size_t begin = 0; begin < keys.size();) {
    std::size_t end = begin;
    while (end < keys.size() && keys[end] == keys[begin]) ++end;
    const bool greatest = end == keys.size();
    std::size_t turns = 1;
    if (keys[begin] == key) {
      turns = greatest ? 0 : 1;
      insert_at = end;
    } else if (keys[begin] > key) {
      turns = greatest ? 1 : 2;
      insert_at = std::min(insert_at, begin);
    }
    const auto first = std::ptrdiff_t(begin), size = std::ptrdiff_t(end - begin);
    std::rotate(keys.begin() + first, keys.begin() + first + std::ptrdiff_t(turns) % size,
                keys.begin() + first + size);
    std::rotate(slots.begin() + first, slots.begin() + first + std::ptrdiff_t(turns) % size,
                slots.begin() + first + size);
    begin = end;
  }
  keys.insert(keys.begin() + std::ptrdiff_t(insert_at), key);
  slots.insert(slots.begin() + std::ptrdiff_t(insert_at), slot);
}

// Thousands of groups, so that the order's nodes split on several levels, held to the rules
// after many adds; the rules themselves are held to the procedure over the first adds. Versions
// kept along the way must show the same list at the end, after the splits that followed them.
TEST(GroupedOrder, ADeepOrderMatchesTheRulesAndKeepsEarlierVersions) {
  std::mt19937 rng(31);
  Texts words;
  for (int w = 0; w < 1500; ++w) {
    std::u16string word;
    for (int l = 0; l < 3; ++l) word.push_back(char16_t(u'a' + rng() % 26));
    words.push_back(word);
  }
  Texts pool, keys, oracle;
  Images oracle_images;
  std::vector<std::uint32_t> slots;
  auto order = GroupedOrder::FromOrdered({}, {});
  std::vector<std::pair<std::shared_ptr<const GroupedOrder>, std::vector<std::uint32_t>>> kept;
  for (std::uint32_t k = 0; k < 6000; ++k) {
    std::u16string text = words[rng() % words.size()];
    for (auto& unit : text) {
      if (rng() % 2) unit = char16_t(unit - u'a' + u'A');
    }
    pool.push_back(text);
    AppendByTheRules(keys, slots, LowerCase(text), k);
    order = order->WithAppended(LowerCase(text), k);
    if (k < 80) {
      oracle.push_back(text);
      oracle_images.push_back(Integer(k));
      ExchangeSort(oracle, oracle_images);
      ASSERT_EQ(Images(slots.begin(), slots.end()), oracle_images) << "add " << k;
    }
    if (k % 250 == 0 || k == 5999) {
      std::vector<std::uint32_t> shown;
      for (std::size_t p = 0; p < order->Count(); ++p) shown.push_back(order->SlotAt(p));
      ASSERT_EQ(shown, slots) << "add " << k;
      kept.emplace_back(order, slots);
    }
  }
  EXPECT_GT(order->GroupCount(), 1000u);
  for (const auto& [version, shown] : kept) {
    for (std::size_t p = 0; p < shown.size(); ++p) {
      ASSERT_EQ(version->SlotAt(p), shown[p]) << "version of " << shown.size() << ", at " << p;
    }
  }
}

// What an append costs: it copies one path of the order's nodes, from the top down to a leaf,
// however long the list. A sorted list of 32,767 distinct texts is about four levels of at most
// 32 entries, and a split top gives a new one of two; copying a whole table of the groups' runs
// instead costs hundreds of entries an append at this length.
TEST(GroupedOrder, AnAppendCopiesOnePathOfSmallNodes) {
  std::vector<std::u16string> keys;
  for (int i = 1; i <= 32767; ++i) {
    std::u16string key = u"item ";
    for (int place = 10000; place > 0; place /= 10) key.push_back(char16_t(u'0' + i / place % 10));
    keys.push_back(key);
  }
  std::shuffle(keys.begin(), keys.end(), std::mt19937(12345));
  auto order = GroupedOrder::FromOrdered({}, {});
  std::uint64_t most = 0;
  for (std::uint32_t k = 0; k < keys.size(); ++k) {
    const std::uint64_t before = order->EntriesCopied();
    order = order->WithAppended(keys[k], k);
    most = std::max(most, order->EntriesCopied() - before);
  }
  EXPECT_EQ(order->GroupCount(), keys.size());
  EXPECT_LE(most, 4u * 32 + 2);
  // The order is still the keys' own.
  for (std::size_t p = 1; p < order->Count(); ++p) {
    ASSERT_LT(keys[order->SlotAt(p - 1)], keys[order->SlotAt(p)]) << "at " << p;
  }
}

// The state records the order that a sort laid over the arrays, which is what lets the next
// sorted add place one item instead of ordering the whole list; the record keeps no order alive
// that the arrays have dropped, so a cleared list holds no copy of the texts sorted before.
TEST(SortTheList, TheRecordOfTheLastOrderIsTheOneLaidAndHoldsNoDroppedOrder) {
  ControlFixture f;
  f.state().Sorted = kTrue;
  for (const char16_t* text : {u"b", u"a", u"B", u"c"}) f.control().AddItem(text);
  const std::weak_ptr<const Arrangement> laid = f.state().SortOrder;
  ASSERT_FALSE(laid.expired());
  EXPECT_EQ(laid.lock().get(), f.state().Items.Arranged());
  EXPECT_EQ(laid.lock().get(), f.state().ItemImages.Arranged());
  EXPECT_EQ(laid.lock()->Count(), 4u);

  f.control().Clear();
  EXPECT_TRUE(laid.expired());
}

struct LowerCaseCase {
  char16_t unit;
  char16_t lower;
};

TEST(LowerCase, MapsUpperCaseLettersOneUnitAtATime) {
  const LowerCaseCase table[] = {
      {u'A', u'a'},
      {u'Z', u'z'},
      {u'a', u'a'},
      {u'@', u'@'},
      {u'[', u'['},
      {u'_', u'_'},
      {u'\u00C0', u'\u00E0'},
      {u'\u00DE', u'\u00FE'},
      {u'\u00D7', u'\u00D7'},  // × is no letter
      {u'\u00DF', u'\u00DF'},
      {u'\u0130', u'i'},
      {u'\u0178', u'\u00FF'},
      {u'\u03A9', u'\u03C9'},
      {u'\u042F', u'\u044F'},
      {u'\uFF21', u'\uFF41'},
      {char16_t(0xD801), char16_t(0xD801)},
      {char16_t(0xDC00), char16_t(0xDC00)},
      {u'\0', u'\0'},
      {u'\uFFFF', u'\uFFFF'},
  };
  for (const auto& row : table) {
    EXPECT_EQ(int(LowerCaseUnit(row.unit)), int(row.lower)) << std::hex << int(row.unit);
  }
  EXPECT_EQ(LowerCase(std::u16string(u"Ab\u00C9\nC\0D", 7)), std::u16string(u"ab\u00E9\nc\0d", 7));
  // A letter outside the plane is two surrogates and stays as it is.
  EXPECT_EQ(LowerCase(u"\U00010400"), u"\U00010400");
}

// The sort's compare gives the sign of the string's own compare: differences in each unit of the
// first four, of the next four, and of the units after the last whole four, high units above low
// ones whatever their bytes, and a text's start before the text.
TEST(CompareUnits, OrdersAsTheStringsOwnCompare) {
  const std::u16string base = u"item 00042x";
  Texts texts{u"", base, base.substr(0, 4), base.substr(0, 8), base + char16_t(0)};
  for (std::size_t at = 0; at < base.size(); ++at) {
    for (const char16_t unit : {u'\0', u'1', u'\u00FF', u'\u0100', char16_t(0xD800), u'\uFFFF'}) {
      std::u16string changed = base;
      changed[at] = unit;
      texts.push_back(changed);
    }
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = 0; j < texts.size(); ++j) {
      const int expected = texts[i].compare(texts[j]);
      const int got = CompareUnits(texts[i], texts[j]);
      ASSERT_EQ(got < 0, expected < 0) << "texts " << i << " and " << j;
      ASSERT_EQ(got == 0, expected == 0) << "texts " << i << " and " << j;
    }
  }
}

}  // namespace
}  // namespace clb
