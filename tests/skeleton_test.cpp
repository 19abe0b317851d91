// The utility stand-ins: owning pointer list, bounded string, byte buffer.
#include <gtest/gtest.h>

#include "WDL_HeapBuf.h"
#include "WDL_PtrList.h"
#include "WDL_String.h"

#include <vector>

namespace {
// Appends its id to the shared log when destroyed, so the log records the order of deletion.
struct Counted
{
  explicit Counted(std::vector<int>* log, int id) : mLog(log), mId(id) {}
  ~Counted() { mLog->push_back(mId); }
  std::vector<int>* mLog;
  int mId;
};
}

TEST(UtilityClasses, PtrListDeletesFromLastToFirst)
{
  std::vector<int> log;
  WDL_PtrList<Counted> list;
  for (int i = 0; i < 3; ++i) list.Add(new Counted(&log, i));
  // Passing true makes Empty delete the items, not only drop them.
  list.Empty(true);
  EXPECT_EQ(log, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(list.GetSize(), 0);
  // An index past the end gives null rather than failing.
  EXPECT_EQ(list.Get(0), nullptr);
}

TEST(UtilityClasses, StringFormatsWithinItsBound)
{
  WDL_String s;
  // The bound counts the terminator, so 5 keeps four characters.
  s.SetFormatted(5, "%s", "abcdefgh");
  EXPECT_STREQ(s.Get(), "abcd");
  s.Set("xyz", 2);
  EXPECT_STREQ(s.Get(), "xy");
  s.Set(nullptr);
  EXPECT_STREQ(s.Get(), "");
}

TEST(UtilityClasses, ByteBufferKeepsBytesAndZeroFillsGrowth)
{
  WDL_HeapBuf b;
  EXPECT_EQ(b.Get(), nullptr);
  // The buffer starts empty with a null pointer. Resize returns the new storage, which may move,
  // so the pointer is taken again after each call.
  unsigned char* p = static_cast<unsigned char*>(b.Resize(2));
  ASSERT_NE(p, nullptr);
  p[0] = 7;
  p = static_cast<unsigned char*>(b.Resize(6));
  EXPECT_EQ(b.GetSize(), 6);
  EXPECT_EQ(p[0], 7);
  EXPECT_EQ(p[5], 0);
  // A negative size frees the buffer, returns null and leaves the size at 0.
  EXPECT_EQ(b.Resize(-1), nullptr);
  EXPECT_EQ(b.GetSize(), 0);
}
