// CSharedFile: global-memory blocks handed over at exactly the data's size.
#include "platform/base/CSharedFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// These tests follow a global-memory block in and out of a CSharedFile and check that its size is
// exactly the data length, not a rounded-up allocation. Detach passes the block to the caller, who
// must then free it, and leaves the file empty. SetHandle works the other way: the file takes the
// block over and frees it on destruction unless Detach is called first.
TEST(CSharedFile, DetachGivesABlockOfExactlyTheDataLength) {
  for (std::size_t length : {std::size_t{1}, std::size_t{4096}, std::size_t{5000}}) {
    CSharedFile file;
    const std::string data(length, 'd');
    file.Write(data.data(), static_cast<UINT>(length));
    HGLOBAL block = file.Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), length);
    EXPECT_EQ(std::memcmp(GlobalLock(block), data.data(), length), 0);
    // GlobalUnlock returns FALSE once the lock count drops to zero, so the GlobalLock in the line
    // above must have been the only lock held.
    EXPECT_FALSE(GlobalUnlock(block)) << "Detach left the block locked";
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(GlobalFree(block), nullptr);
  }
  CSharedFile empty;
  EXPECT_EQ(empty.Detach(), nullptr);
}

TEST(CSharedFile, SetHandleReadsABlockAndRespectsAllowGrow) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
  std::memcpy(GlobalLock(block), "abcde", 5);
  GlobalUnlock(block);

  CSharedFile file;
  file.SetHandle(block, FALSE);
  EXPECT_EQ(file.GetLength(), 5u);
  char text[6] = {};
  EXPECT_EQ(file.Read(text, 5), 5u);
  EXPECT_STREQ(text, "abcde");
  // The read left the position at 5, the end of the block, so even one more byte needs growth,
  // which FALSE forbids.
  EXPECT_THROW(file.Write("f", 1), CMemoryException);
  EXPECT_EQ(file.Detach(), block);
  EXPECT_EQ(GlobalSize(block), 5u);

  file.SetHandle(block);
  // Without the seek the write need not land after the existing five bytes; 5 + 3 gives the size
  // of 8 checked below.
  file.SeekToEnd();
  file.Write("fgh", 3);
  EXPECT_EQ(file.Detach(), block);
  EXPECT_EQ(GlobalSize(block), 8u);
  EXPECT_EQ(std::memcmp(GlobalLock(block), "abcdefgh", 8), 0);
  GlobalUnlock(block);
  GlobalFree(block);

  try {
    file.SetHandle(block);
    ADD_FAILURE() << "accepted a freed handle";
  } catch (CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::invalidFile);
  }
}

TEST(CSharedFile, CloseFreesTheBlockItOwns) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
  {
    CSharedFile file;
    file.SetHandle(block);
  }
  // GlobalSize returns 0 for a handle that is no longer valid, which is how the destructor's free
  // becomes visible here.
  EXPECT_EQ(GlobalSize(block), 0u) << "the block outlived the file that owned it";
}
