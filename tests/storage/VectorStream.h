// A binary stream over a byte vector that records its device calls, so that
// tests can see what the buffer hands down.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "storage/CBinaryStream.h"

// Serves as the device under CBinaryStream's buffer, with a plain vector as storage and one
// position shared by reads, writes and seeks. The counters and the last requested read size show
// which calls got past the buffer. The destructor flushes here because, once the base destructor
// runs, virtual calls no longer reach these overrides.
class VectorStream : public CBinaryStream {
public:
  explicit VectorStream(std::uint16_t bufferSize, std::vector<std::uint8_t> data = {}) : bytes(std::move(data)) {
    SetBufferSize(bufferSize);
  }
  ~VectorStream() override { Flush(); }

  void SetReadOnly() { SetWritable(false); }

  std::vector<std::uint8_t> bytes;
  std::uint32_t position = 0;
  int deviceReads = 0;
  int deviceWrites = 0;
  std::uint32_t lastReadCount = 0;

protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override {
    ++deviceReads;
    lastReadCount = count;
    // A position at or past the end reads nothing instead of wrapping below zero.
    const std::uint32_t left = position < bytes.size() ? static_cast<std::uint32_t>(bytes.size()) - position : 0;
    const std::uint32_t n = std::min(count, left);
    if (n > 0) std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return n;
  }
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override {
    ++deviceWrites;
    // Writing past the end fills the gap with zeros: 4 bytes at 16 in a 10-byte vector make 20.
    if (position + count > bytes.size()) bytes.resize(position + count);
    if (count > 0) std::memcpy(bytes.data() + position, buffer, count);
    position += count;
    return count;
  }
  std::uint32_t SeekDevice(std::uint32_t p) override {
    position = p == STREAM_SEEK_END_POS ? static_cast<std::uint32_t>(bytes.size()) : p;
    return position;
  }
  void FlushDevice() override {}
  void SetDeviceSize(std::uint32_t size) override { bytes.resize(size); }
};
