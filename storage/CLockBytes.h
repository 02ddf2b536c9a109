// CLockBytes: a counted, positional byte store over a binary stream, and its
// growing variant whose data arrive over time.
#pragma once

#include <cstdint>

#include "storage/CRefCounted.h"
#include "storage/StorageErrors.h"

class CBinaryStream;

// What Stat reports; the stream's length is the first word.
struct CLockBytesStat {
  std::uint32_t size = 0;
};

// The code every positional operation answers when there is no stream.
constexpr StorageError LOCKBYTES_NO_STREAM = 0xFFFFFFFFu;

class CLockBytes : public virtual CRefCounted {
public:
  // The lock bytes own the stream when ownsStream is set and delete it with
  // themselves.
  explicit CLockBytes(CBinaryStream* stream = nullptr, bool ownsStream = false);
  ~CLockBytes() override;

  CLockBytes(const CLockBytes&) = delete;
  CLockBytes& operator=(const CLockBytes&) = delete;

  // The class's identity: the address of a function of its own.
  static const void* RuntimeType();
  virtual const void* GetRuntimeType() const { return RuntimeType(); }
  virtual bool IsA(const void* type) const { return type == RuntimeType(); }

  virtual CBinaryStream* GetStream() const { return m_stream; }
  virtual void SetFlag(std::uint32_t flag) { m_flag = flag; }
  virtual std::uint32_t GetFlag() const { return m_flag; }

  // Each returns the stream's error code after the operation (0 = none).
  // countDone, when given, receives the bytes moved.
  virtual StorageError ReadAt(std::uint32_t position, void* buffer, std::uint32_t count, std::uint32_t* countDone);
  virtual StorageError WriteAt(std::uint32_t position, const void* buffer, std::uint32_t count,
                               std::uint32_t* countDone);
  virtual StorageError Flush();
  virtual StorageError SetSize(std::uint32_t size);
  // Region locks are not offered by lock bytes; both always answer -1.
  virtual StorageError LockRegion(std::uint32_t position, std::uint32_t length, std::uint32_t kind);
  virtual StorageError UnlockRegion(std::uint32_t position, std::uint32_t length, std::uint32_t kind);
  // Stores the stream's length in the record; the stream's position is kept.
  virtual StorageError Stat(CLockBytesStat* info, std::uint32_t kind);

protected:
  CBinaryStream* m_stream;
  bool m_ownsStream;
  std::uint32_t m_flag = 0;
};

// Lock bytes whose data are still arriving: until complete, reads and writes
// see only the bytes below the available count, and a read cut short by it
// answers STG_E_PENDING.
class CGrowingLockBytes : public CLockBytes {
public:
  explicit CGrowingLockBytes(CBinaryStream* stream = nullptr, bool ownsStream = false)
      : CLockBytes(stream, ownsStream) {}

  StorageError ReadAt(std::uint32_t position, void* buffer, std::uint32_t count, std::uint32_t* countDone) override;
  StorageError WriteAt(std::uint32_t position, const void* buffer, std::uint32_t count,
                       std::uint32_t* countDone) override;

  // Writes at the available count and, when that succeeds, makes the bytes
  // written available.
  StorageError Append(const void* buffer, std::uint32_t count, std::uint32_t* countDone);
  // Stores the count unless it is 0xFFFFFFFF; returns the available count.
  std::uint32_t SetAvailable(std::uint32_t available);
  std::uint32_t GetAvailable() const { return m_available; }
  void SetComplete(bool complete) { m_complete = complete; }
  bool IsComplete() const { return m_complete; }

private:
  std::uint32_t CutCount(std::uint32_t position, std::uint32_t count) const;

  std::uint32_t m_available = 0;
  bool m_complete = false;
};
