// CCachingStream: memory below the threshold, the switch to a file above it,
// and no byte lost on the way, even when no file can be made.
#include "storage/CCachingStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/base/Paths.h"
#include "storage/CMemoryStream.h"
#include "storage/CTemporaryFile.h"

namespace {

// As 7 is odd, the values repeat only after 256 bytes, so a lost or shifted byte shows up. The
// seed tells the data of separate writes apart.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed = 0) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return bytes;
}

// Takes the size from a seek to the end and then trims the result to what Read returned, so a
// short read shows as a size mismatch. It moves the stream's position, so Tell has to be checked
// before it.
std::vector<std::uint8_t> ReadAll(CBinaryStream& stream) {
  const std::uint32_t size = stream.Seek(STREAM_SEEK_END_POS);
  std::vector<std::uint8_t> bytes(size);
  stream.Seek(0);
  bytes.resize(stream.Read(bytes.data(), size));
  return bytes;
}

bool Exists(const CString& name) { return std::filesystem::exists(PathToNative(name.View())); }

std::vector<std::uint8_t> FileBytes(const CString& name) {
  std::ifstream in(PathToNative(name.View()), std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(CCachingStream, DefaultThresholdKeepsUpTo20480BytesInMemoryThenMovesEverything) {
  const std::vector<std::uint8_t> data = Pattern(20481);
  CString fileName;
  {
    // The stream lives in its own block so that its destructor has run when the last check looks
    // for the file.
    CCachingStream stream;
    EXPECT_EQ(stream.GetThreshold(), 20480u);
    EXPECT_EQ(stream.GetMemoryStream()->GetBlockSize(), 20480u);
    ASSERT_EQ(stream.Write(data.data(), 20000), 20000u);
    // 20000 + 480 ends exactly at 20480. Only a write that goes beyond the threshold switches,
    // which the single byte further down does.
    ASSERT_EQ(stream.Write(data.data() + 20000, 480), 480u);
    EXPECT_FALSE(stream.IsInFile()) << "a write that ends at the threshold stays in memory";
    ASSERT_NE(stream.GetData(), nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(stream.GetData()),
                                        static_cast<const std::uint8_t*>(stream.GetData()) + 20480),
              std::vector<std::uint8_t>(data.begin(), data.begin() + 20480));

    ASSERT_EQ(stream.Write(data.data() + 20480, 1), 1u);
    ASSERT_TRUE(stream.IsInFile());
    EXPECT_EQ(stream.GetData(), nullptr);
    EXPECT_EQ(stream.GetSize(), 20481u);
    EXPECT_EQ(ReadAll(stream), data);
    // The name is copied out because the stream is gone by the time it is checked again.
    fileName = stream.GetFileName();
    ASSERT_FALSE(fileName.IsEmpty());
    EXPECT_TRUE(Exists(fileName));
    EXPECT_EQ(FileBytes(fileName), data) << "the temporary file is a real, named file";
    EXPECT_EQ(stream.GetError(), STG_OK);
  }
  EXPECT_FALSE(Exists(fileName)) << "the temporary file goes with the stream";
}

TEST(CCachingStream, SwitchKeepsThePositionOfTheWriteThatCausedIt) {
  CCachingStream stream(100);
  const std::vector<std::uint8_t> first = Pattern(60, 1), second = Pattern(95, 2);
  stream.Write(first.data(), 60);
  stream.Seek(10);
  // Only 155 bytes are written in all, but what counts is where a write ends: 10 + 95 = 105 is
  // over 100. The switch must carry over the first 10 bytes and continue at 105, not at the old
  // end of 60.
  stream.Write(second.data(), 95);
  ASSERT_TRUE(stream.IsInFile());
  EXPECT_EQ(stream.Tell(), 105u);
  std::vector<std::uint8_t> expected(first.begin(), first.begin() + 10);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(ReadAll(stream), expected);
}

TEST(CCachingStream, ReadsSeeksAndSizeChangesNeverSwitchButAFlushOfALargeBlockDoes) {
  CCachingStream stream(CString(), 64, 100);
  const std::vector<std::uint8_t> data = Pattern(100);
  stream.Write(data.data(), 100);
  stream.Seek(STREAM_SEEK_END_POS);
  std::uint8_t byte = 0;
  stream.Seek(5);
  stream.Read(&byte, 1);
  // This enlarges the memory block beyond the threshold of 100 without a switch. The flush below
  // looks at the block and then moves the data to a file.
  stream.SetStreamSize(300);
  EXPECT_FALSE(stream.IsInFile());
  EXPECT_GT(stream.GetMemoryStream()->GetBlockSize(), 100u);
  stream.Flush();
  EXPECT_TRUE(stream.IsInFile());
  std::vector<std::uint8_t> content = ReadAll(stream);
  ASSERT_GE(content.size(), 100u);
  // Only the first 100 bytes were written by the test. What the size change added is cut off
  // before comparing.
  content.resize(100);
  EXPECT_EQ(content, data);
}

TEST(CCachingStream, InitialSizeOfANamedStream) {
  struct Case {
    std::uint32_t initial, threshold, block;
  };
  // An initial size of 0 stands for 4096, and the threshold caps either one: 4096 becomes 1000 and
  // 5000 becomes 3000. A threshold of 0 does not cap, so 200 stays.
  const Case cases[] = {{0, 100000, 4096}, {0, 1000, 1000}, {5000, 3000, 3000}, {200, 0, 200}};
  for (const Case& c : cases) {
    CCachingStream stream("unused.bin", c.initial, c.threshold);
    EXPECT_EQ(stream.GetMemoryStream()->GetBlockSize(), c.block) << c.initial << " " << c.threshold;
  }
}

TEST(CCachingStream, NamedFileReceivesTheDataAndIsKept) {
  CTemporaryFile folderProbe;
  const CString name = GetTempFolder() + "caching-named.bin";
  const std::vector<std::uint8_t> data = Pattern(300, 3);
  {
    CCachingStream stream(name, 0, 128);
    // The first 100 bytes stay under the threshold of 128, and the next write ends at 300 and
    // makes the file.
    stream.Write(data.data(), 100);
    EXPECT_FALSE(Exists(name)) << "nothing touches the file system below the threshold";
    stream.Write(data.data() + 100, 200);
    EXPECT_TRUE(stream.IsInFile());
  }
  EXPECT_EQ(FileBytes(name), data);
  // A file with a given name outlives the stream, so the test removes it. Left behind, it would
  // fail the Exists check of the next run.
  std::filesystem::remove(PathToNative(name.View()));
}

TEST(CCachingStream, DataStayInMemoryWhenTheFileCannotBeMade) {
  const std::vector<std::uint8_t> data = Pattern(500, 4);
  CCachingStream stream("/nonexistent-folder-for-caching/x.bin", 0, 100);
  // The first write already ends above 100, so the switch is tried and fails. The second shows
  // that the stream goes on in memory with the position and data intact.
  stream.Write(data.data(), 250);
  stream.Write(data.data() + 250, 250);
  EXPECT_FALSE(stream.IsInFile());
  EXPECT_EQ(stream.GetSize(), 500u);
  EXPECT_EQ(ReadAll(stream), data);
  ASSERT_NE(stream.GetData(), nullptr);
}

namespace {

struct CallbackRecord {
  int calls = 0;
  CCachingStream* stream = nullptr;
  CMemoryStream* provide = nullptr;
};

// data is the pointer given to SetSwitchCallback. The target is set from inside the callback,
// before the stream moves its data, so the data goes there instead of into a temporary file.
void OnSwitch(void* data, CCachingStream* stream) {
  auto* record = static_cast<CallbackRecord*>(data);
  ++record->calls;
  record->stream = stream;
  EXPECT_TRUE(stream->IsInFile()) << "the stream counts as switched while the callback runs";
  if (record->provide != nullptr) stream->SetFileStream(record->provide);
}

}  // namespace

TEST(CCachingStream, SwitchCallbackRunsOnceAndMayProvideTheTarget) {
  const std::vector<std::uint8_t> data = Pattern(200, 5);
  {
    // Declared before the stream, the record is destroyed after it, so the pointer held by the
    // stream stays valid throughout.
    CallbackRecord record;
    record.provide = new CMemoryStream(16, 16);
    CCachingStream stream(50);
    stream.SetSwitchCallback(OnSwitch, &record);
    EXPECT_EQ(*stream.GetSwitchCallbackField(), &OnSwitch);
    stream.Write(data.data(), 200);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.stream, &stream);
    // The callback field is cleared by the switch, so the callback cannot run a second time.
    EXPECT_EQ(*stream.GetSwitchCallbackField(), nullptr);
    EXPECT_TRUE(stream.IsInFile());
    EXPECT_TRUE(stream.GetFileName().IsEmpty()) << "the provided stream took the data, no file was made";
    EXPECT_EQ(ReadAll(*record.provide), data);
  }
  {
    CallbackRecord record;
    // Here provide stays null, so the callback returns without setting a target.
    CCachingStream stream(50);
    stream.SetSwitchCallback(OnSwitch, &record);
    stream.Write(data.data(), 200);
    EXPECT_EQ(record.calls, 1);
    ASSERT_TRUE(stream.IsInFile()) << "a callback that provides nothing leaves the temporary file";
    EXPECT_FALSE(stream.GetFileName().IsEmpty());
    EXPECT_EQ(ReadAll(stream), data);
  }
}
