// Byte-exact fixtures for the archive readers and writers: each call
// appends one field in the stored little-endian layout, so that a test
// spells out a record field by field with a comment per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/base/CMemFile.h"
#include "platform/base/WinTypes.h"

namespace bytes {

// How strings are counted: the native stream's int32 byte count, or the
// framework archive's CString form (a BYTE below 0xFF, else 0xFF and a WORD
// below 0xFFFE, else 0xFF, 0xFFFF and a DWORD).
enum class StringForm { Native, Framework };

class ByteBuilder {
 public:
  explicit ByteBuilder(StringForm form = StringForm::Native) : m_form(form) {}

  ByteBuilder &Int8(int value) {
    m_bytes.push_back(static_cast<BYTE>(value & 0xFF));
    return *this;
  }
  ByteBuilder &Int16(int value) { return Little(static_cast<std::uint16_t>(value), 2); }
  ByteBuilder &Int32(std::int64_t value) { return Little(static_cast<std::uint32_t>(value), 4); }
  ByteBuilder &Double(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Little(bits, 8);
  }
  // Bytes as they stand: no count, no terminator.
  ByteBuilder &Raw(std::string_view text) {
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
  }
  ByteBuilder &Raw(std::initializer_list<int> values) {
    for (int value : values) Int8(value);
    return *this;
  }
  ByteBuilder &Zeros(std::size_t count) {
    m_bytes.insert(m_bytes.end(), count, 0);
    return *this;
  }
  ByteBuilder &Append(const ByteBuilder &other) {
    m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
    return *this;
  }

  // A string in the builder's form.
  ByteBuilder &String(std::string_view text) {
    return m_form == StringForm::Native ? NativeString(text) : CStringForm(text);
  }
  ByteBuilder &NativeString(std::string_view text) {
    Int32(static_cast<std::int64_t>(text.size()));
    return Raw(text);
  }
  ByteBuilder &CStringForm(std::string_view text) {
    const std::size_t length = text.size();
    if (length < 0xFF) {
      Int8(static_cast<int>(length));
    } else if (length < 0xFFFE) {
      Int8(0xFF).Int16(static_cast<int>(length));
    } else {
      Int8(0xFF).Int16(0xFFFF).Int32(static_cast<std::int64_t>(length));
    }
    return Raw(text);
  }

  // Cell records: the value part, the flag byte, then the formula in the
  // builder's string form when the flag byte has 0x01.
  ByteBuilder &DoubleCell(double value, int flags = 0x04, std::string_view formula = {}) {
    Double(value);
    return CellBase(flags, formula);
  }
  ByteBuilder &IntCell(int value, int flags = 0x04, std::string_view formula = {}) {
    Int32(value);
    return CellBase(flags, formula);
  }
  // Byte and boolean cells alike.
  ByteBuilder &ByteCell(int value, int flags = 0x04, std::string_view formula = {}) {
    Int8(value);
    return CellBase(flags, formula);
  }
  ByteBuilder &StringCell(std::string_view value, int flags = 0x04, std::string_view formula = {}) {
    String(value);
    return CellBase(flags, formula);
  }
  // The base part alone, as glue and action cells store it.
  ByteBuilder &CellBase(int flags, std::string_view formula = {}) {
    Int8(flags);
    if ((flags & 0x01) != 0) String(formula);
    return *this;
  }

  // A chunk: int32 payload length, four tag letters, the payload.
  ByteBuilder &Chunk(std::string_view tag, const ByteBuilder &payload) {
    Int32(static_cast<std::int64_t>(payload.size()));
    Raw(tag.substr(0, 4));
    return Append(payload);
  }

  std::size_t size() const { return m_bytes.size(); }
  const std::vector<BYTE> &bytes() const { return m_bytes; }
  operator const std::vector<BYTE> &() const { return m_bytes; }  // NOLINT: reads as the bytes it built

 private:
  template <class T>
  ByteBuilder &Little(T value, int width) {
    for (int i = 0; i < width; ++i) m_bytes.push_back(static_cast<BYTE>((value >> (8 * i)) & 0xFF));
    return *this;
  }

  StringForm m_form;
  std::vector<BYTE> m_bytes;
};

// A memory file holding the bytes, positioned at the start.
inline void FillFile(CMemFile &file, const std::vector<BYTE> &data) {
  if (!data.empty()) file.Write(data.data(), static_cast<UINT>(data.size()));
  file.SeekToBegin();
}

// Everything the file holds, whatever its position.
inline std::vector<BYTE> FileBytes(CFile &file) {
  const DWORD position = file.GetPosition();
  std::vector<BYTE> data(file.GetLength());
  file.SeekToBegin();
  if (!data.empty()) data.resize(file.Read(data.data(), static_cast<UINT>(data.size())));
  file.Seek(static_cast<LONG>(position), CFile::begin);
  return data;
}

}  // namespace bytes
