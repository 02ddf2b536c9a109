// CZlibCodec: round trips around the buffer sizes, plain zlib shared with
// Python, gzip headers, input limits, CRCs and hostile input.
#include "storage/CZlibCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/CMemoryStream.h"
#include "storage/Crc32.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Compressible but not trivial: a repeating ramp with a running twist.
Bytes Sample(std::size_t size) {
  // The generator starts from a fixed number, so equal sizes give equal bytes. Tests rely on this
  // when they call Sample again to get the expected data.
  Bytes data(size);
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
    // platform.
    x = x * 1103515245u + 12345u;
    // The ramp runs from 0 to 96 and starts over. Three bits taken from the middle of x change
    // only its lowest three bits, which keeps long exact repeats rare while the data still
    // shrinks.
    data[i] = static_cast<std::uint8_t>((i % 97) ^ ((x >> 16) & 0x07));
  }
  return data;
}

Bytes Contents(CMemoryStream& s) {
  const auto* block = static_cast<const std::uint8_t*>(s.GetBlock());
  return Bytes(block, block + s.GetEndOfData());
}

Bytes CompressBuffer(const Bytes& data, std::uint32_t bufferSize = 32768, std::uint32_t flags = 6) {
  CZlibCodec codec(bufferSize, bufferSize, 8);
  CMemoryStream out;
  codec.BeginCompression(flags);
  // The result counts the plain bytes taken in, not the packed bytes written, so it can be
  // compared with the input size.
  EXPECT_EQ(codec.Compress(out, data.data(), static_cast<std::uint32_t>(data.size())),
            static_cast<std::int32_t>(data.size()));
  // The deflate data is complete only after this call, so the contents must not be read earlier.
  // The call takes no stream but finishes the one given to Compress, which must therefore still be
  // alive.
  EXPECT_EQ(codec.EndCompression(), static_cast<std::int32_t>(data.size()));
  return Contents(out);
}

// A stored deflate block holding "hello": final bit, type 0, LEN, NLEN, data.
const Bytes kRawHello = {0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o'};

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(CZlibCodec, RoundTripsAroundTheBufferSizes) {
  // With 64-byte buffers the sizes fall just below, on and just above one and two buffers, where
  // refill and flush mistakes show. 0 tests an empty run, and 4096 and 100000 need many refills.
  constexpr std::uint32_t kBuffer = 64;
  for (std::size_t size : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 129u, 4096u, 100000u}) {
    SCOPED_TRACE(size);
    const Bytes data = Sample(size);

    // Buffer in, buffer out.
    const Bytes packed = CompressBuffer(data, kBuffer);
    CMemoryStream source(const_cast<std::uint8_t*>(packed.data()), static_cast<std::uint32_t>(packed.size()),
                         STG_READ);
    CZlibCodec codec(kBuffer, kBuffer, 8);
    // The same call starts a run in either direction; whether the run deflates or inflates is
    // settled by the first Compress or Decompress.
    codec.BeginCompression(6);
    // The spare byte keeps data() from being null when the size is 0; it is cut off again before
    // the comparison.
    Bytes back(size + 1);
    EXPECT_EQ(codec.Decompress(source, back.data(), static_cast<std::uint32_t>(size)),
              static_cast<std::int32_t>(size));
    EXPECT_EQ(codec.EndCompression(), static_cast<std::int32_t>(size));
    back.resize(size);
    EXPECT_EQ(back, data);

    // Stream in, stream out.
    CMemoryStream plain(data.empty() ? nullptr : const_cast<std::uint8_t*>(data.data()),
                        static_cast<std::uint32_t>(data.size()), STG_READ);
    CMemoryStream packedStream;
    codec.BeginCompression(6);
    EXPECT_EQ(codec.Compress(plain, packedStream), static_cast<std::int32_t>(size));
    EXPECT_EQ(codec.EndCompression(), static_cast<std::int32_t>(size));
    EXPECT_EQ(Contents(packedStream), packed) << "stream and buffer forms deflate alike";

    // Compressing left the position at the end of the packed bytes, so the stream has to be
    // rewound before it is read.
    packedStream.Seek(0);
    CMemoryStream unpacked;
    // This is the third run of the same codec object; each has its own begin and end, and its byte
    // count starts again from 0.
    codec.BeginCompression(6);
    EXPECT_EQ(codec.Decompress(packedStream, unpacked), static_cast<std::int32_t>(size));
    EXPECT_TRUE(codec.IsEndOfData());
    // A finished run answers 0 and not -1, so a caller's read loop can tell the end of the data
    // from a failure.
    EXPECT_EQ(codec.Decompress(packedStream, unpacked), 0) << "nothing after the end of the data";
    EXPECT_EQ(codec.EndCompression(), static_cast<std::int32_t>(size));
    EXPECT_EQ(Contents(unpacked), data);
  }
}

TEST(CZlibCodec, HundredThousandBytesInOneRunEachWay) {
  const Bytes data = Sample(100000);
  const Bytes packed = CompressBuffer(data);
  ASSERT_LT(packed.size(), data.size());

  CMemoryStream source(const_cast<std::uint8_t*>(packed.data()), static_cast<std::uint32_t>(packed.size()),
                       STG_READ);
  CZlibCodec codec;
  codec.BeginCompression(6);
  Bytes back(100000);
  EXPECT_EQ(codec.Decompress(source, back.data(), 100000), 100000);
  // The first call has already delivered everything, so asking for 16 more bytes must give 0 and
  // leave the total at 100000.
  Bytes more(16);
  EXPECT_EQ(codec.Decompress(source, more.data(), 16), 0);
  EXPECT_EQ(codec.EndCompression(), 100000);
  EXPECT_EQ(back, data);
}

TEST(CZlibCodec, SmallBufferTakesTheDataInChunks) {
  const Bytes data = Sample(1000);
  const Bytes packed = CompressBuffer(data);
  CMemoryStream source(const_cast<std::uint8_t*>(packed.data()), static_cast<std::uint32_t>(packed.size()),
                       STG_READ);
  CZlibCodec codec;
  codec.BeginCompression(6);
  Bytes back;
  std::uint8_t chunk[300];
  // Kept outside the loop because its last value matters: chunks of 300, 300, 300 and 100 are
  // followed by 0, whereas a failure would also end the loop, but with -1.
  std::int32_t got;
  while ((got = codec.Decompress(source, chunk, sizeof chunk)) > 0) back.insert(back.end(), chunk, chunk + got);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(codec.EndCompression(), 1000);
  EXPECT_EQ(back, data);
}

// Gives each test a new folder for the files it exchanges with Python, and skips the test where
// Python is not installed.
class PythonZlib : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 not installed";
    // mkdtemp overwrites the six X characters with the name it chose, so this must be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/zlibcodecXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    // TearDown also runs when SetUp skipped the test or failed, and m_dir is then empty because no
    // folder was made.
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
  }

  // Runs a Python expression over the bytes of in.bin (bound to d) and
  // returns the bytes it evaluates to.
  Bytes Python(const Bytes& in, const std::string& expression) {
    const std::string inPath = m_dir + "/in.bin", outPath = m_dir + "/out.bin";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(inPath, std::ios::binary).write(reinterpret_cast<const char*>(in.data()), in.size());
    // The shell gets the program inside double quotes, so the expression must not contain a double
    // quote itself.
    const std::string command = "/usr/bin/python3 -c \"import sys,zlib; d=open(sys.argv[1],'rb').read(); "
                                "open(sys.argv[2],'wb').write(" +
                                expression + ")\" " + inPath + " " + outPath;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream result(outPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>());
  }

  std::string m_dir;
};

TEST_F(PythonZlib, OursInflatePythonsAndPythonInflatesOurs) {
  // The sizes are a single byte, exactly one default buffer of 32768, and two buffers plus 4465
  // bytes.
  for (std::size_t size : {1u, 32768u, 70001u}) {
    SCOPED_TRACE(size);
    const Bytes data = Sample(size);
    for (const char* expression : {"zlib.compress(d, 9)", "zlib.compress(d, 1)"}) {
      const Bytes packed = Python(data, expression);
      CMemoryStream source(const_cast<std::uint8_t*>(packed.data()), static_cast<std::uint32_t>(packed.size()),
                           STG_READ);
      CMemoryStream out;
      CZlibCodec codec;
      // The level given here need not match the one used for packing: data made at levels 9 and 1
      // is inflated by a run begun with 6.
      codec.BeginCompression(6);
      EXPECT_EQ(codec.Decompress(source, out), static_cast<std::int32_t>(size));
      EXPECT_EQ(codec.EndCompression(), static_cast<std::int32_t>(size));
      EXPECT_EQ(Contents(out), data);
    }
    EXPECT_EQ(Python(CompressBuffer(data), "zlib.decompress(d)"), data);
    // The low byte of 0x0109 is the level, 9, and the 1 in the byte above it selects the strategy.
    EXPECT_EQ(Python(CompressBuffer(data, 32768, 0x0109), "zlib.decompress(d)"), data)
        << "level 9 with the filtered strategy";
  }
}

TEST(CZlibCodec, GzipHeaderWithEveryOptionalFieldIsSkipped) {
  // The flag byte 0x1E is 2 + 4 + 8 + 16, one bit for each optional field. The gzip format fixes
  // the order of the fields as extra, name, comment, header CRC, whatever the order of their bits.
  Bytes gzip = {0x1F, 0x8B, 0x08,
                0x1E,                     // FHCRC | FEXTRA | FNAME | FCOMMENT
                0, 0, 0, 0, 0x00, 0x03,   // mtime, extra flags, OS
                0x03, 0x00, 'x', 'y', 'z',  // FEXTRA: length 3, then its bytes
                'a', '.', 't', 'x', 't', 0,  // FNAME
                'h', 'i', 0,                 // FCOMMENT
                0xAB, 0xCD};                 // FHCRC, not checked
  // Gzip wraps raw deflate data without a zlib header, so the stored block can follow the gzip
  // header directly.
  gzip.insert(gzip.end(), kRawHello.begin(), kRawHello.end());
  const Bytes trailer = {0x86, 0xA6, 0x10, 0x36, 5, 0, 0, 0};  // CRC-32 and size, left unread
  gzip.insert(gzip.end(), trailer.begin(), trailer.end());

  CMemoryStream source(gzip.data(), static_cast<std::uint32_t>(gzip.size()), STG_READ);
  // Read as big-endian, the extra field's length bytes 03 00 would mean 768 instead of 3, and the
  // skip would run past the end of the data.
  source.SetByteOrder(STREAM_BIG_ENDIAN);  // the header's lengths are little-endian regardless
  CZlibCodec codec;
  codec.BeginGzipDecompression(6);
  Bytes back(16);
  // The buffer has room for 16 bytes, but the block is marked as the last one and ends the output
  // after 5.
  EXPECT_EQ(codec.Decompress(source, back.data(), 16), 5);
  back.resize(5);
  EXPECT_EQ(Text(back), "hello");
  EXPECT_EQ(codec.EndCompression(), 5);
}

TEST(CZlibCodec, GzipHeaderMismatchFailsTheRun) {
  struct Case {
    const char* what;
    Bytes header;
  };
  const Case cases[] = {
      {"method byte 9", {0x1F, 0x8B, 0x09, 0x00, 0, 0, 0, 0, 0, 3}},
      {"reserved flag bits", {0x1F, 0x8B, 0x08, 0x20, 0, 0, 0, 0, 0, 3}},
      {"wrong magic", {0x1F, 0x8C, 0x08, 0x00, 0, 0, 0, 0, 0, 3}},
      {"header cut short", {0x1F, 0x8B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes gzip = c.header;
    // After the two-byte header the deflate block follows at once, so its first byte, 01, lands
    // where the method byte 08 is expected.
    gzip.insert(gzip.end(), kRawHello.begin(), kRawHello.end());
    CMemoryStream source(gzip.data(), static_cast<std::uint32_t>(gzip.size()), STG_READ);
    CZlibCodec codec;
    // No source is passed here, so the header is read by the first Decompress, and that is where a
    // mismatch shows.
    codec.BeginGzipDecompression(6);
    std::uint8_t back[16];
    EXPECT_EQ(codec.Decompress(source, back, sizeof back), -1);
    EXPECT_FALSE(codec.IsOk());
    // The failure stays with the run: ending it reports -1 as well, so a caller that checks only
    // the end still learns of it.
    EXPECT_EQ(codec.EndCompression(), -1);
  }
}

TEST(CZlibCodec, InputLimitBoundsTheBytesRead) {
  const Bytes packed = CompressBuffer(Sample(5000));
  CMemoryStream source(const_cast<std::uint8_t*>(packed.data()), static_cast<std::uint32_t>(packed.size()),
                       STG_READ);
  CZlibCodec codec;
  codec.BeginCompression(6);
  // Ten bytes cover the two-byte zlib header and eight bytes of deflate data, too little for the
  // whole output.
  codec.SetInputLimit(10);
  Bytes back(5000);
  const std::int32_t got = codec.Decompress(source, back.data(), 5000);
  // Running into the limit gives a short count, which may be 0, and not -1, so the run can go on
  // later.
  EXPECT_GE(got, 0);
  EXPECT_LT(got, 5000);
  // The codec's buffer would take 32768 bytes, so stopping at exactly 10 shows that the read
  // itself is cut to the limit.
  EXPECT_EQ(source.Tell(), 10u);
  EXPECT_FALSE(codec.IsEndOfData());

  // Lifting the limit lets the rest through.
  codec.SetInputLimit(0xFFFFFFFFu);
  // The same run goes on where it stopped, so the output pointer and the room left must both be
  // moved on by got.
  EXPECT_EQ(codec.Decompress(source, back.data() + got, 5000 - got), 5000 - got);
  EXPECT_EQ(back, Sample(5000));
  EXPECT_EQ(codec.EndCompression(), 5000);
}

TEST(CZlibCodec, PendingInputCountsLimitAndUnconsumedBytes) {
  Bytes packed = CompressBuffer(Sample(100));
  packed.insert(packed.end(), {'t', 'a', 'i', 'l'});
  CMemoryStream source(packed.data(), static_cast<std::uint32_t>(packed.size()), STG_READ);
  CZlibCodec codec;
  codec.BeginCompression(6);
  // The limit exceeds the source, tail included, by 6, so 6 remain once every byte has been read.
  codec.SetInputLimit(static_cast<std::uint32_t>(packed.size()) + 6);
  Bytes back(100);
  EXPECT_EQ(codec.Decompress(source, back.data(), 100), 100);
  EXPECT_TRUE(codec.IsEndOfData());
  EXPECT_EQ(codec.GetPendingInput(), 4u + 6u) << "the tail read but not inflated, and the limit left";
  // The codec has read ahead over the tail, so the position of the source does not tell where the
  // compressed data ended.
  EXPECT_EQ(source.Tell(), packed.size());
}

TEST(CZlibCodec, CrcCoversTheCompressedBytes) {
  const Bytes data = Sample(3000);
  // Buffers much smaller than the data force the running CRC to carry on from one buffer to the
  // next.
  CZlibCodec codec(256, 256, 8);
  CMemoryStream out;
  codec.BeginCompression(6 | ZCODEC_KEEP_CRC);
  codec.SetCrc(0);
  ASSERT_EQ(codec.Compress(out, data.data(), 3000), 3000);
  ASSERT_EQ(codec.EndCompression(), 3000);
  const Bytes packed = Contents(out);
  // Taken after EndCompression, so the CRC includes the last bytes that the end of the run wrote.
  EXPECT_EQ(codec.GetCrc(), Crc32Update(0, packed.data(), static_cast<std::uint32_t>(packed.size())));

  CMemoryStream source(const_cast<std::uint8_t*>(packed.data()), static_cast<std::uint32_t>(packed.size()),
                       STG_READ);
  CZlibCodec reader(64, 64, 8);
  reader.BeginCompression(6 | ZCODEC_KEEP_CRC);
  reader.SetCrc(0);
  Bytes back(3000);
  ASSERT_EQ(reader.Decompress(source, back.data(), 3000), 3000);
  // The comparison goes only up to Tell, because the reader may have all 3000 bytes before it has
  // read the whole source.
  EXPECT_EQ(reader.GetCrc(), Crc32Update(0, packed.data(), source.Tell()));
}

TEST(CZlibCodec, UpdateCrcKnownValuesAndBigEndianWords) {
  // 0xCBF43926 is the standard check value of CRC-32 for the digits 1 to 9.
  EXPECT_EQ(CZlibCodec::UpdateCrc(0, "123456789", 9), 0xCBF43926u);
  const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
  // The word form feeds the highest byte first, 12 34 56 78, whatever the byte order of the
  // machine.
  EXPECT_EQ(CZlibCodec::UpdateCrc(7, 0x12345678u), CZlibCodec::UpdateCrc(7, bytes, 4));
  // Null data leaves the CRC as it was, even with a length of 4.
  EXPECT_EQ(CZlibCodec::UpdateCrc(7, nullptr, 4), 7u);
}

TEST(CZlibCodec, TruncatedOrCorruptDataFailsCleanly) {
  const Bytes packed = CompressBuffer(Sample(20000));
  Bytes cut(packed.begin(), packed.begin() + packed.size() / 2);
  Bytes corrupt = packed;
  corrupt[0] = 0x79;  // not a deflate window
  Bytes flipped = packed;
  // Starting at 2 spares the two header bytes, so the failure has to come from the deflate data or
  // its checksum and not from the header check.
  for (std::size_t i = 2; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
  // The preset-dictionary flag (FDICT) with a dictionary identifier.
  const Bytes wantsDictionary = {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00};

  // The dictionary case has a valid header, because 0x78BB is 30907, or 31 * 997, and zlib
  // requires a multiple of 31. It therefore fails for want of the dictionary. The half-length case
  // fails because output to a stream needs the data to reach its proper end.
  for (const Bytes* input : std::initializer_list<const Bytes*>{&cut, &corrupt, &flipped, &wantsDictionary}) {
    CMemoryStream source(const_cast<std::uint8_t*>(input->data()), static_cast<std::uint32_t>(input->size()),
                         STG_READ);
    CMemoryStream out;
    CZlibCodec codec(512, 512, 8);
    codec.BeginCompression(6);
    EXPECT_EQ(codec.Decompress(source, out), -1);
    EXPECT_EQ(codec.EndCompression(), -1);
  }

  // Into a buffer, missing data is a short count rather than a failure.
  CMemoryStream source(cut.data(), static_cast<std::uint32_t>(cut.size()), STG_READ);
  CZlibCodec codec;
  codec.BeginCompression(6);
  Bytes back(20000);
  const std::int32_t got = codec.Decompress(source, back.data(), 20000);
  EXPECT_GT(got, 0);
  EXPECT_LT(got, 20000);
  EXPECT_TRUE(codec.IsOk());
  EXPECT_FALSE(codec.IsEndOfData());
  // What was delivered before the input ran out must still be the correct beginning of the data.
  EXPECT_TRUE(std::equal(back.begin(), back.begin() + got, Sample(20000).begin()));
}

TEST(CZlibCodec, DecompressionBombStopsAtTheOutputLimit) {
  const Bytes zeros(8 << 20, 0);
  const Bytes bomb = CompressBuffer(zeros, 32768, 9);
  // Deflate shrinks zeros by about 1000 to 1, so 8388608 bytes come down to roughly 8 KiB.
  ASSERT_LT(bomb.size(), 16384u);

  CMemoryStream source(const_cast<std::uint8_t*>(bomb.data()), static_cast<std::uint32_t>(bomb.size()),
                       STG_READ);
  CMemoryStream out;
  CZlibCodec codec(4096, 4096, 8);
  codec.BeginCompression(6);
  // The limit is 1048576 bytes, one eighth of what the data would unpack to.
  codec.SetOutputLimit(1 << 20);
  EXPECT_EQ(codec.Decompress(source, out), -1);
  EXPECT_FALSE(codec.IsOk());
  // The output may pass the limit by at most one 4096-byte buffer, which is the margin a check
  // made once per buffer needs.
  EXPECT_LE(Contents(out).size(), (1u << 20) + 4096u);
  EXPECT_EQ(codec.EndCompression(), -1);
}

TEST(CZlibCodec, DecompressAvailableWaitsForInputTheSourceLacks) {
  const Bytes packed = CompressBuffer(Sample(500));
  CMemoryStream source(const_cast<std::uint8_t*>(packed.data()), static_cast<std::uint32_t>(packed.size()),
                       STG_READ);
  CZlibCodec codec;
  codec.BeginCompression(6);
  Bytes back(500);
  EXPECT_EQ(codec.DecompressAvailable(source, back.data(), 500), 0) << "a 32768-byte read cannot be met";
  EXPECT_EQ(source.GetError(), STG_E_PENDING);
  EXPECT_EQ(source.Tell(), 0u) << "the position is kept";

  // The pending error belongs to the source and would otherwise still be set when it is checked
  // after the second attempt.
  source.ClearError();
  // With the limit at the packed size the codec asks for no more than the source holds, so the
  // read can be met. The run was not begun again: a pending read does not end it.
  codec.SetInputLimit(static_cast<std::uint32_t>(packed.size()));
  EXPECT_EQ(codec.DecompressAvailable(source, back.data(), 500), 500);
  EXPECT_EQ(source.GetError(), STG_OK);
  EXPECT_EQ(back, Sample(500));
}

TEST(CZlibCodec, MisuseAndBadSettingsFailTheRun) {
  CMemoryStream out;
  const std::uint8_t data[4] = {1, 2, 3, 4};

  CZlibCodec badLevel;
  // zlib levels go up to 9. BeginCompression returns nothing here, so the bad level shows in the
  // first Compress.
  badLevel.BeginCompression(10);
  EXPECT_EQ(badLevel.Compress(out, data, 4), -1);
  EXPECT_EQ(badLevel.EndCompression(), -1);

  // The third argument is zlib's memory level, which must be 1 to 9, so 0 makes the run fail.
  CZlibCodec badMemory(64, 64, 0);
  badMemory.BeginCompression(6);
  EXPECT_EQ(badMemory.Compress(out, data, 4), -1);

  CZlibCodec mixed;
  mixed.BeginCompression(6);
  ASSERT_EQ(mixed.Compress(out, data, 4), 4);
  std::uint8_t back[4];
  EXPECT_EQ(mixed.Decompress(out, back, 4), -1) << "a compressing run cannot inflate";
  EXPECT_EQ(mixed.EndCompression(), -1);

  // A fresh run after a failure starts clean, and an abandoned run is released.
  mixed.BeginCompression(6);
  EXPECT_EQ(mixed.Compress(out, data, 4), 4);
  mixed.BeginCompression(6);
  // The total is 0 and not 4, so the bytes of the abandoned run are not counted in the new one.
  EXPECT_EQ(mixed.EndCompression(), 0);
}
