// CCompoundHeader: the 512-byte header of a compound file as the engine keeps it in memory.
#pragma once

#include <cstdint>

class CBinaryStream;
class CPageCache;

class CCompoundHeader {
public:
  static constexpr int kTableSlots = 109;
  static constexpr std::uint32_t kNewVersion = 0x0003003B;
  static constexpr std::uint32_t kDefaultThreshold = 4096;
  static const std::uint8_t kSignature[8];

  CCompoundHeader() { Clear(); }

  // Every field zero, as before a file is read or laid out.
  void Clear();
  // The fields of a new file.
  void Initialise();
  // Reads the 512 bytes from offset 0; true when the stream reports no error.
  bool Load(CBinaryStream& stream);
  // Signature and major version 3; nothing else is judged here.
  bool Check() const;
  // Writes the header through the cache's stream when a field changed.
  bool Store(CPageCache& cache);

  bool IsDirty() const { return m_dirty; }

  std::int32_t GetTableSlot(int index) const;
  void SetTableSlot(int index, std::int32_t page);

  const std::uint8_t* GetClassId() const { return m_classId; }
  void SetClassId(const std::uint8_t classId[16]);
  std::uint32_t GetVersion() const { return m_version; }
  std::uint16_t GetByteOrder() const { return m_byteOrder; }
  std::uint16_t GetPageShift() const { return m_pageShift; }
  std::uint16_t GetSmallPageShift() const { return m_smallShift; }
  std::uint32_t GetThreshold() const { return m_threshold; }

  std::int32_t GetTablePageCount() const { return m_tablePages; }
  void SetTablePageCount(std::int32_t count) { Change(m_tablePages, count); }
  std::int32_t GetDirectoryStart() const { return m_directoryStart; }
  void SetDirectoryStart(std::int32_t page) { Change(m_directoryStart, page); }
  std::int32_t GetSmallTableStart() const { return m_smallTableStart; }
  void SetSmallTableStart(std::int32_t page) { Change(m_smallTableStart, page); }
  std::int32_t GetSmallTablePageCount() const { return m_smallTablePages; }
  void SetSmallTablePageCount(std::int32_t count) { Change(m_smallTablePages, count); }
  std::int32_t GetExtensionStart() const { return m_extensionStart; }
  void SetExtensionStart(std::int32_t page) { Change(m_extensionStart, page); }
  std::int32_t GetExtensionPageCount() const { return m_extensionPages; }
  void SetExtensionPageCount(std::int32_t count) { Change(m_extensionPages, count); }

private:
  void Change(std::int32_t& field, std::int32_t value) {
    if (field != value) {
      field = value;
      m_dirty = true;
    }
  }

  std::uint8_t m_signature[8];
  std::uint8_t m_classId[16];
  std::uint32_t m_version;
  std::uint16_t m_byteOrder;
  std::uint16_t m_pageShift;
  std::uint16_t m_smallShift;
  std::int32_t m_tablePages;
  std::int32_t m_directoryStart;
  std::uint32_t m_reserved;
  std::uint32_t m_threshold;
  std::int32_t m_smallTableStart;
  std::int32_t m_smallTablePages;
  std::int32_t m_extensionStart;
  std::int32_t m_extensionPages;
  std::int32_t m_slots[kTableSlots];
  bool m_dirty;
};
