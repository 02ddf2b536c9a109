#include "core/CSlimArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>

namespace {

using SlimInts = CSlimArray<int, const int&>;

// An element larger than a pointer, as a row's points are: such a list
// always keeps its elements in a block.
struct Wide {
  std::int64_t low = 0;
  std::int64_t high = 0;
  Wide() = default;
  Wide(int value) : low(value), high(-value) {}
  bool operator==(const Wide&) const = default;
};

template <class T>
void ExpectSame(const CSlimArray<T, const T&>& slim, const CArray<T, const T&>& plain, int step) {
  ASSERT_EQ(slim.GetSize(), plain.GetSize()) << "step " << step;
  for (int i = 0; i < plain.GetSize(); ++i) ASSERT_TRUE(slim[i] == plain[i]) << "step " << step << " index " << i;
  // An empty list that never had a block answers no data, as CArray's.
  if (slim.GetSize() != 0) ASSERT_EQ(slim.GetData(), &slim[0]) << "step " << step;
}

// The slim list against CArray, whose contract it keeps, through random
// edits: growth past its block (and, for elements no larger than a pointer,
// out of the pointer's place and back), inserts past the end, the list into
// itself, elements that refer into the list being added to it, and
// shrinking; for two elements in the pointer's place, one, and none.
template <class T>
void ExpectAgreesWithCArrayThroughRandomEdits() {
  using SlimList = CSlimArray<T, const T&>;
  using FrameworkList = CArray<T, const T&>;
  SlimList slim;
  FrameworkList plain;
  SlimList otherSlim;
  FrameworkList otherPlain;
  for (int v : {7, 8, 9}) {
    otherSlim.Add(v);
    otherPlain.Add(v);
  }
  std::mt19937 random(42);
  const auto below = [&random](int n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 4000; ++step) {
    const int size = plain.GetSize();
    const int value = below(1000);
    switch (below(13)) {
      case 0:
      case 1:
        ASSERT_EQ(slim.Add(value), plain.Add(value));
        break;
      case 2:
        if (size > 0) {
          // The element is the list's own and the add may move the block.
          const int at = below(size);
          ASSERT_EQ(slim.Add(slim[at]), plain.Add(plain[at]));
        }
        break;
      case 3: {
        const int at = below(size + 3);
        const int count = below(4);
        slim.InsertAt(at, value, count);
        plain.InsertAt(at, value, count);
        break;
      }
      case 4:
        if (size > 0) {
          const int from = below(size);
          const int at = below(size + 1);
          slim.InsertAt(at, slim[from]);
          plain.InsertAt(at, plain[from]);
        }
        break;
      case 5: {
        const int at = below(size + 2);
        if (below(2) == 0) {
          slim.InsertAt(at, &slim);
          plain.InsertAt(at, &plain);
        } else {
          slim.InsertAt(at, &otherSlim);
          plain.InsertAt(at, &otherPlain);
        }
        break;
      }
      case 6:
        if (below(2) == 0)
          ASSERT_EQ(slim.Append(slim), plain.Append(plain));
        else
          ASSERT_EQ(slim.Append(otherSlim), plain.Append(otherPlain));
        break;
      case 7:
        if (size > 0) {
          const int at = below(size);
          const int count = below(size - at + 1);
          slim.RemoveAt(at, count);
          plain.RemoveAt(at, count);
        }
        break;
      case 8: {
        // Grown elements start at zero, as CArray's do.
        const int to = below(size + 5);
        slim.SetSize(to);
        plain.SetSize(to);
        break;
      }
      case 9: {
        const int at = below(size + 4);
        slim.SetAtGrow(at, value);
        plain.SetAtGrow(at, value);
        break;
      }
      case 10:
        slim.FreeExtra();
        plain.FreeExtra();
        if (below(8) == 0) {
          slim.RemoveAll();
          plain.RemoveAll();
        }
        break;
      case 11:
        // Room made ahead changes nothing that can be seen.
        slim.Reserve(below(2 * size + 2));
        if (size > 0) {
          const int at = below(size);
          slim.SetAt(at, value);
          plain.SetAt(at, value);
        }
        break;
      default:
        if (below(4) == 0) {
          slim.Copy(otherSlim);
          plain.Copy(otherPlain);
        }
        break;
    }
    // Keep the lists short enough that every kind of edit stays frequent,
    // and often short enough for the pointer's place.
    if (plain.GetSize() > (step % 500 < 250 ? 3 : 200)) {
      const int keep = step % 500 < 250 ? below(3) : 50;
      slim.RemoveAt(0, slim.GetSize() - keep);
      plain.RemoveAt(0, plain.GetSize() - keep);
    }
    ExpectSame(slim, plain, step);
  }
}

TEST(CSlimArray, AgreesWithCArrayThroughRandomEdits) {
  ExpectAgreesWithCArrayThroughRandomEdits<int>();
  ExpectAgreesWithCArrayThroughRandomEdits<std::int64_t>();
  ExpectAgreesWithCArrayThroughRandomEdits<Wide>();
}

// Bad indexes and counts are refused before anything changes.
TEST(CSlimArray, RefusesBadIndexesAndKeepsItsElements) {
  SlimInts list;
  for (int v : {1, 2, 3}) list.Add(v);
  const auto calls = {
      +[](SlimInts& l) { (void)l[3]; },          +[](SlimInts& l) { (void)l.GetAt(-1); },
      +[](SlimInts& l) { l.SetAt(3, 0); },       +[](SlimInts& l) { l.RemoveAt(2, 2); },
      +[](SlimInts& l) { l.RemoveAt(-1, 1); },   +[](SlimInts& l) { l.InsertAt(-1, 0); },
      +[](SlimInts& l) { l.InsertAt(0, 0, -1); }, +[](SlimInts& l) { l.SetSize(-1); },
      +[](SlimInts& l) { l.SetAtGrow(-1, 0); },  +[](SlimInts& l) { l.Reserve(-1); },
  };
  for (auto call : calls) {
    EXPECT_THROW(call(list), std::out_of_range);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[0] * 100 + list[1] * 10 + list[2], 123);
  }
}

}  // namespace
