// CLockBytes: positional transfers over a stream, Stat, the answers without a
// stream, and the growing variant's cut at the available count.
#include "storage/CLockBytes.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/CMemoryStream.h"

TEST(CLockBytes, WithoutAStreamEveryOperationAnswersMinusOne) {
  auto* empty = new CLockBytes();
  CObjectRef hold(empty);
  char buffer[4];
  std::uint32_t done = 7;
  CLockBytesStat info;
  EXPECT_EQ(empty->ReadAt(0, buffer, 4, &done), LOCKBYTES_NO_STREAM);
  EXPECT_EQ(empty->WriteAt(0, buffer, 4, &done), LOCKBYTES_NO_STREAM);
  EXPECT_EQ(empty->Flush(), LOCKBYTES_NO_STREAM);
  EXPECT_EQ(empty->SetSize(3), LOCKBYTES_NO_STREAM);
  EXPECT_EQ(empty->Stat(&info, 0), LOCKBYTES_NO_STREAM);

  CMemoryStream memory;
  CLockBytes withStream(&memory, false);
  // Region locking gets this answer even with a stream present, so the code alone does not prove
  // that the stream is absent.
  EXPECT_EQ(withStream.LockRegion(0, 1, 0), LOCKBYTES_NO_STREAM);
  EXPECT_EQ(withStream.Stat(nullptr, 0), STG_OK);
  EXPECT_TRUE(withStream.IsA(CLockBytes::RuntimeType()));
  EXPECT_FALSE(withStream.IsA(nullptr));
}

TEST(CLockBytes, PositionalTransfersAndStatKeepThePosition) {
  CMemoryStream memory;
  CLockBytes lb(&memory, false);
  std::uint32_t done = 0;
  // The write starts past the end of an empty stream, so the size becomes 3 + 3 = 6, gap included.
  EXPECT_EQ(lb.WriteAt(3, "xyz", 3, &done), STG_OK);
  EXPECT_EQ(done, 3u);
  // A position that is neither start nor end shows whether Stat puts it back after finding the
  // size.
  memory.Seek(1);
  CLockBytesStat info;
  EXPECT_EQ(lb.Stat(&info, 0), STG_OK);
  EXPECT_EQ(info.size, 6u);
  EXPECT_EQ(memory.Tell(), 1u);
  char out[8] = {};
  // Two bytes remain from offset 4. A short read still answers STG_OK, so callers must look at
  // done.
  EXPECT_EQ(lb.ReadAt(4, out, 8, &done), STG_OK);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(std::string(out, 2), "yz");
}

TEST(CLockBytes, GrowingLockBytesCutAtTheAvailableCount) {
  CMemoryStream memory;
  CGrowingLockBytes lb(&memory, false);
  std::uint32_t done = 0;
  EXPECT_EQ(lb.Append("abcdef", 6, &done), STG_OK);
  EXPECT_EQ(lb.GetAvailable(), 6u);
  memory.Write("ghij", 4);  // beneath, but not yet available
  char out[10] = {};
  // Bytes 4 to 9 are asked for but only 6 are available: the read is cut to two and reports that
  // more may come.
  EXPECT_EQ(lb.ReadAt(4, out, 6, &done), STG_E_PENDING);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(lb.ReadAt(6, out, 1, &done), STG_E_PENDING);
  EXPECT_EQ(done, 0u);
  // The return value is the count before the change, not the new one.
  EXPECT_EQ(lb.SetAvailable(0xFFFFFFFFu), 6u);
  lb.SetComplete(true);
  // Once complete, the same request that was pending delivers all six bytes, including those
  // written beneath.
  EXPECT_EQ(lb.ReadAt(4, out, 6, &done), STG_OK);
  EXPECT_EQ(std::string(out, 6), "efghij");
}
