// Test fakes for data-exchange values: target devices, counted streams and
// storages, the storage services and payload objects.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "storage/CDataFormat.h"
#include "storage/CDataValue.h"

// Fakes the collaborators of the data-exchange classes in memory, so that ownership and conversion
// can be tested. The target, stream, storage and payload fakes each count their living instances
// in a static member, which tests compare to find leaks and double deletes. A FakeServices object
// installs itself while it lives and supplies temporary streams and storages. FakePayload and
// FakeStorage write the same "STG:" image, so a payload written to a stream can be opened again as
// a storage.
class FakeTarget : public CDataTargetDevice {
public:
  explicit FakeTarget(int id) : id(id) { ++live; }
  // Clones come through here and must be counted as well, or the count would drop too far when
  // they die.
  FakeTarget(const FakeTarget& other) : CDataTargetDevice(other), id(other.id) { ++live; }
  ~FakeTarget() override { --live; }
  CDataTargetDevice* Clone() const override { return new FakeTarget(*this); }
  // The cast is unchecked, so only other FakeTarget objects may be compared.
  bool IsEqual(const CDataTargetDevice& other) const override {
    return id == static_cast<const FakeTarget&>(other).id;
  }
  int id;
  static inline int live = 0;
};

// A counted stream over its own bytes.
class FakeStream : public CDataExchangeStream {
public:
  explicit FakeStream(std::string initial = {}) : bytes(std::move(initial)) { ++live; }
  ~FakeStream() override { --live; }
  std::string bytes;
  // Imitates a full device: with a limit of 2, a write of five bytes at position 0 stores two and
  // returns 2, and the next write returns 0.
  std::size_t limit = std::string::npos;  // writes beyond this fail
  static inline int live = 0;

protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override {
    // The position can lie beyond the end when a test replaces bytes with a shorter text; the read
    // then returns 0.
    const std::size_t n = m_pos < bytes.size() ? std::min<std::size_t>(count, bytes.size() - m_pos) : 0;
    std::memcpy(buffer, bytes.data() + m_pos, n);
    m_pos += n;
    return static_cast<std::uint32_t>(n);
  }
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override {
    const std::size_t n = m_pos < limit ? std::min<std::size_t>(count, limit - m_pos) : 0;
    // Only grows the text, so writing in the middle keeps the bytes after it.
    if (m_pos + n > bytes.size()) bytes.resize(m_pos + n);
    std::memcpy(bytes.data() + m_pos, buffer, n);
    m_pos += n;
    return static_cast<std::uint32_t>(n);
  }
  std::uint32_t SeekDevice(std::uint32_t position) override {
    // Positions past the end are cut to it, so seeking never lengthens the stream: position 50 in
    // a five-byte stream becomes 5.
    m_pos = position == STREAM_SEEK_END_POS ? bytes.size() : std::min<std::size_t>(position, bytes.size());
    return static_cast<std::uint32_t>(m_pos);
  }

private:
  std::size_t m_pos = 0;
};

// A storage whose whole content is one text, kept in a stream as "STG:" and the text.
class FakeStorage : public CDataStorage {
public:
  FakeStorage() { ++live; }
  ~FakeStorage() override {
    // Without ownership the backing stream belongs to whoever opened the storage.
    if (owned) delete backing;
    --live;
  }
  // Copies the text in memory only; the target's stream changes when the target is committed.
  bool CopyTo(CDataStorage& target) override {
    static_cast<FakeStorage&>(target).content = content;
    return true;
  }
  bool Commit() override {
    if (backing == nullptr) return true;
    const std::string image = "STG:" + content;
    backing->Seek(0);
    backing->Write(image.data(), static_cast<std::uint32_t>(image.size()));
    // Like a compound file, which writes its header last.
    backing->Seek(0);
    return true;
  }
  StorageError GetError() const override { return STG_OK; }

  std::string content;
  CBinaryStream* backing = nullptr;
  bool owned = false;
  static inline int live = 0;
};

class FakeServices : public CDataStorageServices {
public:
  FakeServices() { SetDataStorageServices(this); }
  // Clears the registration and does not restore an earlier one, so two of these must not overlap
  // in time.
  ~FakeServices() override { SetDataStorageServices(nullptr); }
  CDataStorage* CreateTemporaryStorage() override { return new FakeStorage; }
  CDataExchangeStream* CreateTemporaryStream() override { return new FakeStream; }
  // Reads from the current position to the end. An empty stream opens as an empty storage, while
  // text without the prefix is refused with null, in which case the stream stays the caller's.
  CDataStorage* OpenStorage(CBinaryStream* stream, bool takeOwnership) override {
    std::string image;
    char c;
    while (stream->Read(&c, 1) == 1) image += c;
    if (!image.empty() && image.rfind("STG:", 0) != 0) return nullptr;
    auto* storage = new FakeStorage;
    storage->content = image.empty() ? "" : image.substr(4);
    storage->backing = stream;
    storage->owned = takeOwnership;
    return storage;
  }
};

// An object that writes itself as a storage image.
class FakePayload : public CDataPayload {
public:
  explicit FakePayload(std::string text = {}) : text(std::move(text)) { ++live; }
  ~FakePayload() override { --live; }
  // Makes an empty payload, which CopyContent can then fill.
  CreateFunction GetCreateFunction() const override { return [] { return static_cast<CDataPayload*>(new FakePayload); }; }
  void CopyContent(const CDataPayload& other) override { text = static_cast<const FakePayload&>(other).text; }
  void WriteTo(CBinaryStream& stream) override {
    const std::string image = "STG:" + text;
    stream.Write(image.data(), static_cast<std::uint32_t>(image.size()));
  }
  std::string text;
  static inline int live = 0;
};

// The next size bytes of the stream as text.
inline std::string Content(CDataExchangeStream& stream, std::uint32_t size) {
  std::string out(size, '\0');
  // Trimmed to the bytes really read, so a stream that ends early gives a shorter text.
  out.resize(stream.Read(out.data(), size));
  return out;
}
