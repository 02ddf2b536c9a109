// CBinaryStream: buffering, typed transfers in both byte orders, the sticky
// error, put-back, counted strings, scrambling and the lock-bytes device.
#include "storage/CBinaryStream.h"

#include <gtest/gtest.h>

#include <vector>

#include "storage/CLockBytes.h"
#include "storage/CMemoryStream.h"
#include "tests/storage/VectorStream.h"

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

}  // namespace

TEST(CBinaryStream, TypedWritesInBothByteOrders) {
  struct Case {
    std::uint16_t order;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {STREAM_LITTLE_ENDIAN, Bytes({0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x41})},
      {STREAM_BIG_ENDIAN, Bytes({0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFE, 0x41})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    VectorStream s(16);
    s.SetByteOrder(c.order);
    s.WriteUInt16(0x1234).WriteUInt32(0x12345678).WriteInt(-2).WriteChar('A');
    // The 11 bytes fit the 16-byte buffer, so the device content can be compared only after a
    // flush.
    s.Flush();
    EXPECT_EQ(s.bytes, c.expected);

    s.Seek(0);
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    int i32 = 0;
    char ch = 0;
    s.ReadUInt16(u16).ReadUInt32(u32).ReadInt(i32).ReadChar(ch);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(ch, 'A');
    // Reading exactly up to the last byte does not set end of data; only a read that falls short
    // does.
    EXPECT_FALSE(s.IsEof());
    EXPECT_EQ(s.GetError(), STG_OK);
  }
}

TEST(CBinaryStream, FloatsAreNeverSwapped) {
  for (std::uint16_t order : {STREAM_LITTLE_ENDIAN, STREAM_BIG_ENDIAN}) {
    VectorStream s(16);
    s.SetByteOrder(order);
    s.WriteFloat(1.5f).WriteDouble(-2.25);
    s.Flush();
    ASSERT_EQ(s.bytes.size(), 12u);
    // 1.5f is 0x3FC00000, -2.25 is 0xC002000000000000, both little-endian.
    EXPECT_EQ(Bytes({0x00, 0x00, 0xC0, 0x3F}), std::vector<std::uint8_t>(s.bytes.begin(), s.bytes.begin() + 4));
    // Byte 11 is the last one of the double. Finding its sign and exponent byte there shows
    // little-endian layout under either setting.
    EXPECT_EQ(s.bytes[11], 0xC0);
    s.Seek(0);
    float f = 0;
    double d = 0;
    s.ReadFloat(f).ReadDouble(d);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.25);
  }
}

TEST(CBinaryStream, ShortTypedReadKeepsTheMissingBytesAndSetsEndOfData) {
  // Size 0 turns buffering off; both paths must treat a short read alike.
  for (std::uint16_t bufferSize : {0, 16}) {
    SCOPED_TRACE(bufferSize);
    VectorStream s(bufferSize, Bytes({0xAA, 0xBB}));
    std::uint32_t value = 0x11223344;
    s.ReadUInt32(value);
    // In memory the old value is 44 33 22 11. The two bytes that exist replace the first two, AA
    // BB 22 11, which reads as 0x1122BBAA.
    EXPECT_EQ(value, 0x1122BBAAu);
    EXPECT_TRUE(s.IsEof());
    // A read at the end delivers nothing and leaves the position alone.
    char buffer[4];
    EXPECT_EQ(s.Read(buffer, 4), 0u);
    EXPECT_EQ(s.Tell(), 2u);
    EXPECT_TRUE(s.IsEof());
    s.Seek(0);
    EXPECT_FALSE(s.IsEof());
  }
}

TEST(CBinaryStream, FirstErrorSticksUntilCleared) {
  VectorStream s(16);
  s.SetReadOnly();
  s.SetError(STG_E_NOT_FOUND);
  // On a read-only stream this write would set STG_E_CANT_WRITE by itself, but the earlier error
  // must survive it.
  s.WriteUInt32(1);
  EXPECT_EQ(s.GetError(), STG_E_NOT_FOUND);
  s.ClearError();
  EXPECT_EQ(s.Write("", 0), 0u);
  EXPECT_EQ(s.GetError(), STG_OK) << "a write of nothing is no error";
  s.WriteUInt16(1);
  EXPECT_EQ(s.GetError(), STG_E_CANT_WRITE);
  s.SetError(STG_E_GENERAL);
  EXPECT_EQ(s.GetError(), STG_E_CANT_WRITE);
  s.ResetError();
  EXPECT_EQ(s.GetError(), STG_OK);
  EXPECT_TRUE(s.bytes.empty());
}

TEST(CBinaryStream, SeekKeepsTheBufferOnlyWithinItsData) {
  std::vector<std::uint8_t> data(100);
  for (int i = 0; i < 100; ++i) data[i] = static_cast<std::uint8_t>(i);
  VectorStream s(16, data);
  char c;
  // One character makes the buffer load 16 bytes, positions 0 to 15. The data equals its own
  // index, so a character read also proves the position.
  s.ReadChar(c);
  EXPECT_EQ(s.deviceReads, 1);
  EXPECT_EQ(s.Seek(16), 16u);  // the end of the buffered data: kept
  // Going back to 0 without another device read shows that the seek to 16 left the buffer in
  // place.
  s.Seek(0);
  s.ReadChar(c);
  EXPECT_EQ(s.deviceReads, 1);
  EXPECT_EQ(s.Seek(17), 17u);  // one further: dropped
  s.ReadChar(c);
  EXPECT_EQ(c, 17);
  EXPECT_EQ(s.deviceReads, 2);
  EXPECT_EQ(s.Seek(STREAM_SEEK_END_POS), 100u);
}

TEST(CBinaryStream, ReadOfBufferSizeRefillsAndLargerBypasses) {
  std::vector<std::uint8_t> data(100, 7);
  VectorStream s(16, data);
  std::uint8_t out[32];
  EXPECT_EQ(s.Read(out, 16), 16u);
  EXPECT_EQ(s.lastReadCount, 16u) << "refilled through the buffer";
  // One byte more than the buffer holds. Had it gone through the buffer, the device would have
  // been asked for 16 bytes and not 17.
  EXPECT_EQ(s.Read(out, 17), 17u);
  EXPECT_EQ(s.lastReadCount, 17u) << "straight into the caller's memory";
  EXPECT_EQ(s.Tell(), 33u);
  char c;
  const int reads = s.deviceReads;
  s.ReadChar(c);
  EXPECT_EQ(s.deviceReads, reads + 1) << "the buffer was left empty";
}

TEST(CBinaryStream, BufferedWritesReachTheDeviceOnFlushAndReadBack) {
  VectorStream s(8);
  s.Write("abcdef", 6);
  EXPECT_TRUE(s.bytes.empty());
  s.Write("ghij", 4);  // overflows: the first six go down, four start a new buffer
  EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), "abcdef");
  // The four bytes still held must go down before these ten, or the order on the device would
  // break. The position is then 6 + 4 + 10 = 20.
  s.Write("0123456789", 10);  // larger than the buffer: written through
  EXPECT_EQ(s.Tell(), 20u);
  s.Flush();
  EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), "abcdefghij0123456789");

  s.Seek(4);
  s.Write("XY", 2);
  // No flush comes between the write and this seek, yet the read below must see XY in place of ef:
  // changed buffer data may not be lost when the position moves.
  s.Seek(0);
  char out[21] = {};
  EXPECT_EQ(s.Read(out, 20), 20u);
  EXPECT_STREQ(out, "abcdXYghij0123456789");
}

TEST(CBinaryStream, SetBufferSizeZeroWritesBackAndKeepsThePosition) {
  VectorStream s(32);
  s.Write("hello", 5);
  s.SetBufferSize(0);
  EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), "hello");
  EXPECT_EQ(s.Tell(), 5u);
  // With no buffer left, the byte is on the device at once, without a flush.
  s.Write("!", 1);
  EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), "hello!");
}

TEST(CBinaryStream, PutBackNeedsRoomAndFeedsTheNextByteRead) {
  VectorStream fresh(16);
  // Put-back needs a byte already consumed in the buffer to step over. Nothing has been read here,
  // so it fails.
  fresh.PutBack('x');
  EXPECT_EQ(fresh.GetError(), STG_E_GENERAL);

  VectorStream s(16, Bytes({'a', 'b', 'c'}));
  char c = 0;
  s.ReadChar(c).ReadChar(c);
  // Replaces the consumed b in the buffer and moves the position from 2 back to 1; the c after it
  // is untouched.
  s.PutBack('Z');
  EXPECT_EQ(s.Tell(), 1u);
  s.ReadChar(c);
  EXPECT_EQ(c, 'Z');
  s.ReadChar(c);
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(s.GetError(), STG_OK);
  EXPECT_EQ(s.bytes, Bytes({'a', 'b', 'c'})) << "a put-back byte never reaches the device";
}

TEST(CBinaryStream, CountedStrings) {
  VectorStream s(16);
  s.WriteCountedString("abc");
  // The count is stored in 16 bits, so 65539 becomes 3, and only that many characters follow it.
  // Count and data stay in step, which keeps whatever comes next readable.
  std::string longText(65536 + 3, 'q');
  s.WriteCountedString(CString(longText.c_str()));
  s.Flush();
  EXPECT_EQ(Bytes({3, 0, 'a', 'b', 'c', 3, 0, 'q', 'q', 'q'}), s.bytes);

  // Length 10, but only four bytes follow.
  VectorStream shortStream(16, Bytes({10, 0, 'w', 'x', 'y', 'z'}));
  // The old content shows that a short read replaces the text with the characters that did arrive,
  // adding nothing to it.
  CString text = "old";
  shortStream.ReadCountedString(text);
  EXPECT_EQ(text, "wxyz");
  EXPECT_TRUE(shortStream.IsEof());

  VectorStream empty(16, Bytes({0, 0}));
  empty.ReadCountedString(text);
  EXPECT_TRUE(text.IsEmpty());
}

TEST(CBinaryStream, CopyToMovesEverythingFromThePosition) {
  // More bytes than a 16-bit count can express, so the copy cannot pass as one such transfer.
  // Starting at 5 leaves 70000 - 5 = 69995.
  std::vector<std::uint8_t> data(70000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  VectorStream source(256, data);
  source.Seek(5);
  CMemoryStream destination;
  EXPECT_EQ(source.CopyTo(destination), 69995u);
  destination.Seek(0);
  std::vector<std::uint8_t> copy(69995);
  EXPECT_EQ(destination.Read(copy.data(), 69995), 69995u);
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), data.begin() + 5));
}

TEST(CBinaryStream, ScrambleMask) {
  // The two equal bytes cancel to 0 under XOR, yet the table expects a mask that is not 0 for
  // them.
  const std::uint8_t xorZero[] = {0x12, 0x12};
  struct Case {
    const void* key;
    std::uint16_t length;
    std::int32_t version;
    std::uint8_t mask;
  } cases[] = {
      {"", 0, 0, 0},
      {xorZero, 2, 3450, 67},
      {"A", 1, 0, 0x41},
      {"AB", 2, 3450, 0x41 ^ 0x42},
      // Newer versions rotate after each byte: ((0x41 rol 1) ^ 0x42) rol 1.
      {"AB", 2, 3451, 0x81},
  };
  // The key AB shows the change between versions. At 3450 the bytes are just combined, 0x41 ^ 0x42
  // = 0x03. At 3451 0x41 rotates to 0x82, XOR 0x42 gives 0xC0, and the last rotation gives 0x81.
  for (const Case& c : cases) EXPECT_EQ(DeriveScrambleMask(c.key, c.length, c.version), c.mask) << c.version;
}

TEST(CBinaryStream, ScrambledDataRoundTripAndDifferOnTheDevice) {
  for (std::uint16_t bufferSize : {0, 8}) {
    SCOPED_TRACE(bufferSize);
    VectorStream s(bufferSize);
    s.SetScrambleKey("key");
    ASSERT_NE(s.GetScrambleMask(), 0);
    // 300 bytes run through all 256 values and outgrow the 8-byte buffer.
    std::vector<std::uint8_t> plain(300);
    for (int i = 0; i < 300; ++i) plain[i] = static_cast<std::uint8_t>(i);
    s.Write(plain.data(), 300);
    s.Flush();
    ASSERT_EQ(s.bytes.size(), 300u);
    const std::uint8_t mask = s.GetScrambleMask();
    const std::uint8_t y = static_cast<std::uint8_t>(plain[1] ^ mask);
    // Each byte is XORed with the mask and then has its halves swapped; reading must undo this in
    // the reverse order. With a mask of 0x20, for example, 0x01 becomes 0x21 and is stored as
    // 0x12.
    EXPECT_EQ(s.bytes[1], static_cast<std::uint8_t>((y << 4) | (y >> 4)));
    s.Seek(0);
    std::vector<std::uint8_t> back(300);
    EXPECT_EQ(s.Read(back.data(), 300), 300u);
    // Also shows that Write leaves the caller's memory alone: had it scrambled plain in place, the
    // two would differ.
    EXPECT_EQ(back, plain);
  }
}

TEST(CBinaryStream, SetStreamSizeCutsAndClearsAGeneralError) {
  VectorStream s(16, Bytes({1, 2, 3, 4, 5}));
  EXPECT_TRUE(s.SetStreamSize(3));
  EXPECT_EQ(s.bytes, Bytes({1, 2, 3}));
  EXPECT_EQ(s.GetBufferSize(), 16);
  s.SetError(STG_E_GENERAL);
  // A general error does not stop the resize, whereas STG_E_NOT_FOUND below does. ClearError comes
  // in between so that the new error is the one that sticks.
  EXPECT_TRUE(s.SetStreamSize(2));
  s.ClearError();
  s.SetError(STG_E_NOT_FOUND);
  EXPECT_FALSE(s.SetStreamSize(1));
}

TEST(CBinaryStream, OverLockBytesReadsWritesAndFindsTheEnd) {
  auto* memory = new CMemoryStream();
  auto* lockBytes = new CLockBytes(memory, true);
  {
    CBinaryStream s(lockBytes);
    // The single reference is the stream's own. The test takes none, so it must not delete or
    // release the lock bytes itself.
    EXPECT_EQ(lockBytes->RefCount(), 1u);
    s.WriteUInt32(0xDEADBEEF).WriteString("tail");
    // The end counts the 4 + 4 bytes just written although nobody called Flush; WriteString adds
    // neither a count nor a terminator.
    EXPECT_EQ(s.Seek(STREAM_SEEK_END_POS), 8u);
    s.Seek(0);
    std::uint32_t v = 0;
    s.ReadUInt32(v);
    EXPECT_EQ(v, 0xDEADBEEFu);
    EXPECT_EQ(s.GetError(), STG_OK);
  }
  // The stream's release was the last reference: the lock bytes and the
  // memory stream they own are gone, which a leak checker would report.
}

TEST(CBinaryStream, StartsWithTheErrorOfTheStreamBeneathItsLockBytes) {
  CMemoryStream memory;
  memory.SetError(STG_E_NOT_FOUND);
  // Passing false leaves ownership with the test, since memory lives on the stack. It is declared
  // before the stream and so outlives the stream's release of the lock bytes.
  CLockBytes* lockBytes = new CLockBytes(&memory, false);
  CBinaryStream s(lockBytes);
  EXPECT_EQ(s.GetError(), STG_E_NOT_FOUND);
}

TEST(CBinaryStream, PendingDataIsNoEndOfDataAndClearsOnArrival) {
  CMemoryStream memory;
  memory.Write("0123456789", 10);
  auto* growing = new CGrowingLockBytes(&memory, false);
  growing->SetAvailable(4);
  CBinaryStream s(growing);
  char out[8] = {};
  // The buffer asks for more than has arrived, but the caller gets all of
  // what it asked for: nothing is pending for it.
  EXPECT_EQ(s.Read(out, 2), 2u);
  EXPECT_EQ(s.GetError(), STG_OK);
  // Positions 2 and 3 are all that has arrived, so two of six bytes come back. The shortfall now
  // touches the caller and is reported as pending, not as end of data.
  EXPECT_EQ(s.Read(out, 6), 2u);
  EXPECT_EQ(s.GetError(), STG_E_PENDING);
  EXPECT_FALSE(s.IsEof());

  growing->SetAvailable(10);
  // The pending error sticks like any other, so it has to be cleared before reading on from
  // position 4.
  s.ClearError();
  EXPECT_EQ(s.Read(out, 6), 6u);
  EXPECT_EQ(std::string(out, 6), "456789");
  EXPECT_EQ(s.GetError(), STG_OK);
}
