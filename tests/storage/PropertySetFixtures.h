// Test helpers for property sets: a storage of named byte vectors, and a
// builder of raw property-set bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "storage/CBinaryStream.h"
#include "storage/CStreamContainer.h"

using Bytes = std::vector<std::uint8_t>;

// An unbuffered stream whose device is a byte vector owned elsewhere.
class SharedVectorStream : public CBinaryStream {
public:
  // The stream keeps a reference, not a copy, so the vector must outlive it; a test can look at
  // the bytes as soon as they are written.
  explicit SharedVectorStream(Bytes& bytes) : m_bytes(bytes) {}

protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override {
    // The position can lie past the end after SetDeviceSize shrinks the vector. The check gives 0
    // then, where the unsigned subtraction would wrap to a huge count.
    const std::size_t left = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(count, left));
    if (n > 0) std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
  }
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override {
    // A write in the middle overwrites in place and the vector grows just by what sticks out: 4
    // bytes at position 8 of a 10-byte vector make it 12.
    if (m_position + count > m_bytes.size()) m_bytes.resize(m_position + count);
    std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
    return count;
  }
  std::uint32_t SeekDevice(std::uint32_t position) override {
    // Seeking stops at the end and does not grow the vector: position 50 in 10 bytes gives 10.
    m_position = position == STREAM_SEEK_END_POS ? static_cast<std::uint32_t>(m_bytes.size())
                                                 : std::min<std::uint32_t>(position, m_bytes.size());
    return m_position;
  }
  void FlushDevice() override {}
  void SetDeviceSize(std::uint32_t size) override { m_bytes.resize(size); }

private:
  Bytes& m_bytes;
  std::uint32_t m_position = 0;
};

class FakeStreamContainer : public CStreamContainer {
public:
  bool IsStream(const CString& name) override { return streams.count(name.Str()) != 0; }
  CBinaryStream* OpenStream(const CString& name, StorageMode mode) override {
    // Recorded before the refusal, so tests can also count attempts that got null.
    opens.emplace_back(name.Str(), mode);
    if (refuseOpen) return nullptr;
    // The map's operator[] creates a missing entry, so opening an unknown name gives an empty
    // stream whatever the mode. References to map values survive later insertions, so several
    // streams can be open at once, as long as the container lives.
    return new SharedVectorStream(streams[name.Str()]);
  }

  std::map<std::string, Bytes> streams;
  std::vector<std::pair<std::string, StorageMode>> opens;
  bool refuseOpen = false;
};

inline void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutBytes(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
inline std::uint32_t Get32(const Bytes& in, std::size_t at) {
  // The top byte is widened first because shifting a promoted int of 0x80 or more by 24 would
  // overflow it. The caller must make sure that at + 3 is inside the vector.
  return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (std::uint32_t{in[at + 3]} << 24);
}
inline std::uint16_t Get16(const Bytes& in, std::size_t at) { return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8)); }

// A typed value: the type code, then the bytes given.
inline Bytes Typed(std::uint32_t type, const Bytes& data) {
  Bytes out;
  Put32(out, type);
  PutBytes(out, data);
  return out;
}

// A whole set of one section with the given properties, laid out as the
// published format has it: values padded to multiples of 4.
inline Bytes BuildSet(const std::uint8_t* formatId, const std::vector<std::pair<std::uint32_t, Bytes>>& properties) {
  Bytes out;
  Put16(out, 0xFFFE);
  Put16(out, 0);
  Put16(out, 4);
  Put16(out, 2);
  out.insert(out.end(), 16, 0);
  Put32(out, 1);
  out.insert(out.end(), formatId, formatId + 16);
  // The section starts right after this field: 8 bytes of 16-bit fields, 16 zeros, 4 for the
  // count, 16 for the id and 4 here make 48.
  Put32(out, 48);
  Bytes values;
  Bytes table;
  // Offsets count from the section start, so the first value follows the size and count fields (8
  // bytes) and 8 table bytes per property: two properties give 24.
  const std::uint32_t first = 8 + 8 * static_cast<std::uint32_t>(properties.size());
  for (const auto& [id, value] : properties) {
    Put32(table, id);
    // Taken before the value is appended, so it is the value's own start. With two properties of 6
    // and 8 bytes the offsets are 24 and 32, as the first is padded to 8.
    Put32(table, first + static_cast<std::uint32_t>(values.size()));
    PutBytes(values, value);
    while (values.size() % 4 != 0) values.push_back(0);
  }
  // The size includes the padding after the last value.
  Put32(out, first + static_cast<std::uint32_t>(values.size()));
  Put32(out, static_cast<std::uint32_t>(properties.size()));
  PutBytes(out, table);
  PutBytes(out, values);
  return out;
}
