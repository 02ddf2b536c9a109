// CFileStream: open modes and their errors, buffered transfers over a real
// file, resizing and the nesting whole-file lock.
#include "storage/CFileStream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Gives each test its own temporary directory, removed afterwards. The helpers reach the files
// without CFileStream, so ReadFile shows what has really arrived in the file and not what a stream
// still holds in its buffer.
class FileStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array, and
    // m_dir is set from it after the call.
    char pattern[] = "/tmp/filestream-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  CString Path(const char* name) const { return CString((m_dir + "/" + name).c_str()); }
  void WriteFile(const char* name, const std::string& data) const {
    // The temporary ofstream is destroyed at the end of the statement, which flushes and closes
    // the file before the test opens it.
    std::ofstream(m_dir + "/" + name, std::ios::binary) << data;
  }
  std::string ReadFile(const char* name) const {
    std::ifstream in(m_dir + "/" + name, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }
  bool Exists(const char* name) const { return std::filesystem::exists(m_dir + "/" + name); }

  // Whether another opener of the file would find a write lock in its way.
  bool LockedForOthers(const char* name) const {
    // Open file description locks belong to an open and not to the process, so a second open in
    // the same process does conflict with the stream's lock.
    const int fd = ::open((m_dir + "/" + name).c_str(), O_RDWR);
    // Zeroing the structure matters, as the OFD commands require l_pid to be 0.
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 1;
    ::fcntl(fd, F_OFD_GETLK, &probe);
    ::close(fd);
    // The query sets the type to F_UNLCK when the lock could be placed, and otherwise describes
    // the lock in the way. Only byte 0 is probed.
    return probe.l_type != F_UNLCK;
  }

  std::string m_dir;
};

}  // namespace

TEST_F(FileStreamTest, MissingFileWithDoNotCreateIsNotFoundAndClosed) {
  CFileStream s(Path("missing.bin"), STG_READWRITE | STG_NOCREATE);
  EXPECT_EQ(s.GetError(), STG_E_NOT_FOUND);
  EXPECT_FALSE(s.IsOpen());
  EXPECT_FALSE(Exists("missing.bin"));
}

TEST_F(FileStreamTest, CreatesWritesAndReadsBack) {
  {
    // The inner block destroys the stream before ReadFile looks, so buffered bytes have been
    // written by then.
    CFileStream s(Path("new.bin"), STG_READWRITE);
    ASSERT_TRUE(s.IsOpen());
    EXPECT_TRUE(s.IsWritable());
    EXPECT_EQ(s.GetStreamKind(), STREAMKIND_FILE);
    // Four bytes for the number and seven for the text, with no terminator, make 11. With the 3000
    // that follow, the end is at 3011.
    s.WriteUInt32(0x01020304).WriteString("payload");
    std::string big(3000, 'b');  // past the 1024-byte buffer
    s.Write(big.data(), 3000);
    EXPECT_EQ(s.Seek(STREAM_SEEK_END_POS), 3011u);
    s.Seek(0);
    std::uint32_t v = 0;
    s.ReadUInt32(v);
    EXPECT_EQ(v, 0x01020304u);
    EXPECT_EQ(s.GetError(), STG_OK);
  }
  const std::string data = ReadFile("new.bin");
  ASSERT_EQ(data.size(), 3011u);
  // The number is stored with its low byte first.
  EXPECT_EQ(data.substr(0, 11), std::string("\x04\x03\x02\x01payload", 11));
}

TEST_F(FileStreamTest, TruncateEmptiesAnExistingFile) {
  WriteFile("old.bin", "old content");
  {
    CFileStream keep(Path("old.bin"), STG_READ);
    char out[3] = {};
    EXPECT_EQ(keep.Read(out, 3), 3u);
    EXPECT_FALSE(keep.IsWritable());
  }
  EXPECT_EQ(ReadFile("old.bin"), "old content");
  CFileStream s(Path("old.bin"), STG_READWRITE | STG_TRUNCATE);
  EXPECT_TRUE(s.IsOpen());
  // The truncate flag no longer shows in the mode once the file is open.
  EXPECT_EQ(s.GetStreamMode(), STG_READWRITE);
  EXPECT_EQ(ReadFile("old.bin"), "");
}

TEST_F(FileStreamTest, FileThatCannotBeWrittenOpensReadOnlyWithoutError) {
  WriteFile("held.bin", "abc");
  // Another holder that denies writing makes the read-write open fail.
  CFile holder;
  // The holder allows reading, so the stream can fall back to read-only. The failure surfaces at
  // the first write and not at the open.
  ASSERT_TRUE(holder.Open(Path("held.bin"), CFile::modeRead | CFile::shareDenyWrite));
  CFileStream s(Path("held.bin"), STG_READWRITE);
  EXPECT_TRUE(s.IsOpen());
  EXPECT_FALSE(s.IsWritable());
  EXPECT_EQ(s.GetError(), STG_OK);
  s.WriteChar('x');
  EXPECT_EQ(s.GetError(), STG_E_CANT_WRITE);
  EXPECT_EQ(ReadFile("held.bin"), "abc");
}

TEST_F(FileStreamTest, ExclusiveHolderMakesTheProbeFail) {
  WriteFile("busy.bin", "abc");
  CFileStream first(Path("busy.bin"), STG_READWRITE | STG_SHARE_EXCLUSIVE);
  ASSERT_TRUE(first.IsOpen());
  CFileStream second(Path("busy.bin"), STG_READ);
  EXPECT_EQ(second.GetError(), STG_E_GENERAL);
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.GetLastOpenCode(), 32);
  first.Close();
  // ReOpen uses the path and mode given at construction, and its success clears the earlier error.
  second.ReOpen();
  EXPECT_TRUE(second.IsOpen());
  EXPECT_EQ(second.GetError(), STG_OK);
}

TEST_F(FileStreamTest, ClosedStreamFailsSeeksAndReadsNothing) {
  CFileStream s;
  EXPECT_FALSE(s.IsOpen());
  char out[4];
  EXPECT_EQ(s.Read(out, 4), 0u);
  EXPECT_EQ(s.GetError(), STG_E_GENERAL) << "the refill's seek on a closed file";
  s.Close();
  // Close resets the error even when no file was open.
  EXPECT_EQ(s.GetError(), STG_OK);
}

TEST_F(FileStreamTest, SetStreamSizeExtendsWithZerosAndCuts) {
  CFileStream s(Path("size.bin"), STG_READWRITE);
  s.Write("abc", 3);
  EXPECT_TRUE(s.SetStreamSize(6));
  // The stream is still open here, so SetStreamSize must have passed the buffered "abc" on to the
  // file. The explicit length keeps the zero bytes in the expected string.
  EXPECT_EQ(ReadFile("size.bin"), std::string("abc\0\0\0", 6));
  EXPECT_TRUE(s.SetStreamSize(2));
  EXPECT_EQ(ReadFile("size.bin"), "ab");
}

TEST_F(FileStreamTest, WholeFileLockNests) {
  CFileStream s(Path("lock.bin"), STG_READWRITE);
  // Locks are counted: two calls of LockFile need two of UnlockFile before others get in, and an
  // unlock with none held fails.
  EXPECT_FALSE(s.UnlockFile());
  EXPECT_TRUE(s.LockFile());
  EXPECT_TRUE(s.LockFile());
  EXPECT_TRUE(LockedForOthers("lock.bin"));
  EXPECT_TRUE(s.UnlockFile());
  EXPECT_TRUE(LockedForOthers("lock.bin"));
  EXPECT_TRUE(s.UnlockFile());
  EXPECT_FALSE(LockedForOthers("lock.bin"));
  EXPECT_FALSE(s.UnlockFile());
}

TEST_F(FileStreamTest, CloseReleasesTheLock) {
  CFileStream s(Path("lock.bin"), STG_READWRITE);
  s.Write("xy", 2);
  s.Seek(1);
  EXPECT_TRUE(s.LockFile());
  EXPECT_EQ(s.Tell(), 1u) << "locking keeps the position";
  // One lock is still held, and Close must release it without a matching UnlockFile as well as
  // write out "xy".
  s.Close();
  EXPECT_FALSE(LockedForOthers("lock.bin"));
  EXPECT_EQ(ReadFile("lock.bin"), "xy");
}
