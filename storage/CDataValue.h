// CDataValue: a data format with its data, held as an object, a storage or a
// stream, converted between these forms on request.
#pragma once

#include <cstdint>

#include "storage/CDataFormat.h"
#include "storage/CDataStorageServices.h"
#include "storage/SotObject.h"

// An object that can carry data by writing itself into a stream.
class CDataPayload {
public:
  using CreateFunction = CDataPayload* (*)();
  virtual ~CDataPayload() = default;
  // Makes a new, empty object of the same class.
  virtual CreateFunction GetCreateFunction() const = 0;
  virtual void CopyContent(const CDataPayload& other) = 0;
  virtual void WriteTo(CBinaryStream& stream) = 0;
};

// How a payload passes between a value and its caller.
enum DataTransfer : std::uint32_t {
  DATA_HAND_OVER = 0,  // the receiver takes it; what the giver does not own is copied
  DATA_COPY = 1,       // the receiver gets a copy
  DATA_SHARE = 2,      // a counted reference, nothing owned
};

// Payload kinds for HasKind.
enum : std::uint32_t { DATA_KIND_MEMORY = 1, DATA_KIND_STREAM = 4, DATA_KIND_STORAGE = 8 };

class CDataValue : public CDataFormat {
public:
  static constexpr std::uint32_t FLAG_MEMORY_OWNED = 0x1;
  static constexpr std::uint32_t FLAG_OBJECT_OWNED = 0x2;
  static constexpr std::uint32_t FLAG_STORAGE_HELD = 0x4;
  static constexpr std::uint32_t FLAG_STREAM_HELD = 0x8;

  CDataValue(std::uint32_t format, std::uint16_t media) : CDataFormat(format, media) {}
  explicit CDataValue(const CDataFormat& format) : CDataFormat(format) {}
  CDataValue(const CDataValue& other);
  CDataValue& operator=(const CDataValue& other);
  ~CDataValue() override;

  bool HasKind(std::uint32_t mask) const;
  bool HasData() const { return m_object != nullptr || m_storage || m_stream; }

  // Memory data never travel through a value: nothing is stored, and no
  // memory is ever available.
  bool SetMemory(const void* data, std::uint32_t size, DataTransfer mode);
  bool GetMemory(const void*& data, std::uint32_t& size) const;

  void SetObject(CDataPayload* object, DataTransfer mode);
  CDataPayload* GetObject() const { return m_object; }
  void SetStorage(CDataStorage* storage, DataTransfer mode);
  // The stream's payload starts at its current position.
  void SetStream(CDataExchangeStream* stream, std::uint32_t size, DataTransfer mode);
  void SetStream(CDataExchangeStream* stream, DataTransfer mode);
  // Drops every other payload; the stream's payload then ends at the
  // stream's current position.
  void KeepOnlyStream();

  std::uint32_t GetSize();
  bool IsText() const;
  int GetStorage(CRef<CDataStorage>& storage, DataTransfer mode);
  int GetStream(CRef<CDataExchangeStream>& stream, std::uint32_t& size, DataTransfer mode);
  void Clear();
  // Writes the size and the memory bytes; sets the stream's error to out of
  // memory when there are none.
  void WriteTo(CBinaryStream& stream) const;

  std::uint32_t GetFlags() const { return m_flags; }
  std::uint32_t GetStreamStart() const { return m_streamStart; }

private:
  void CopyPayload(const CDataValue& other);
  void ReleaseStorage();
  void ReleaseStream();
  bool MakeStream();
  void MakeStorage();

  std::uint32_t m_size = 0;
  CDataPayload* m_object = nullptr;
  CRef<CDataStorage> m_storage;
  std::uint32_t m_streamStart = 0;
  CRef<CDataExchangeStream> m_stream;
  std::uint32_t m_flags = 0;
};
