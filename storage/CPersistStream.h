// Stream for graphs of persistent objects: each object written once, later occurrences as back references.
#pragma once

#include "storage/CBinaryStream.h"
#include "storage/CPersistObject.h"

#include <cstdint>
#include <map>
#include <vector>

class CRefObjectList;

constexpr std::uint16_t STREAMKIND_PERSIST = 6;

class CPersistStream : public CBinaryStream {
public:
  // A top-level stream whose first new object receives startIndex.
  CPersistStream(CPersistClassManager* manager, CBinaryStream* underlying, std::uint32_t startIndex);
  // A nested stream whose indexes continue after the parent's last one;
  // lookups it cannot answer go to the parent.
  CPersistStream(CPersistClassManager* manager, CBinaryStream* underlying, CPersistStream* parent);

  std::uint16_t GetStreamKind() const override { return STREAMKIND_PERSIST; }
  void ResetError() override;

  void SetStream(CBinaryStream* underlying);
  CBinaryStream* GetStream() const { return m_stream; }

  void WriteObject(CPersistObject* object);
  // The object read (fresh when newly made, so the caller's first reference
  // takes it over), or null for a null record or an error.
  CPersistObject* ReadObject(bool registerObject = true);

  std::uint32_t GetIndex(const CPersistObject* object) const;
  CPersistObject* GetObject(std::uint32_t index) const;
  std::uint32_t AddObject(CPersistObject* object);
  void RemoveObject(CPersistObject* object);

  void WriteObjectTable(CBinaryStream& target);
  void ReadObjectTable(CBinaryStream& source, CRefObjectList& objects);

  std::uint32_t WriteLenPlaceholder();
  void FillLen(std::uint32_t position);
  std::uint32_t ReadLen(std::uint32_t* positionAfter);

  void WriteCompressed(std::uint32_t value);
  std::uint32_t ReadCompressed();

  // Objects whose loads read further objects nest this deep at most, so a
  // forged stream cannot exhaust the stack.
  static constexpr std::uint32_t MAX_NESTING = 1024;

  static constexpr std::uint8_t RECORD_NULL = 0xB0;
  static constexpr std::uint8_t RECORD_BACK_REFERENCE = 0x30;
  static constexpr std::uint8_t RECORD_NEW_OBJECT = 0x70;

protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override;
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override;
  std::uint32_t SeekDevice(std::uint32_t position) override;
  void FlushDevice() override {}
  void SetDeviceSize(std::uint32_t size) override;

private:
  void TakeUnderlyingError();
  void WriteNewObjectRecord(CPersistObject* object, std::uint32_t index);
  std::uint32_t LastIndex() const;

  CPersistClassManager* m_manager;
  CBinaryStream* m_stream;
  std::map<const CPersistObject*, std::uint32_t> m_objectToIndex;
  // Slots handing out start index plus slot; a freed slot is reused when
  // the search from the last slot used reaches it.
  std::vector<CPersistObject*> m_slots;
  std::uint32_t m_lastSlot = 0;
  std::uint32_t m_startIndex;
  CPersistStream* m_parent = nullptr;
  std::uint32_t m_nesting = 0;
};
