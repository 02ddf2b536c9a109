// CDataValue: a data format with its data, held as an object, a storage or a
// stream, converted between these forms on request.
#include "storage/CDataValue.h"

#include <algorithm>
#include <memory>

#include "storage/CCachingStream.h"

namespace {

// Holds a value as an object, a storage or a stream and builds a missing storage or stream from a
// form it has. The setters take a transfer mode that decides between copying, taking over and
// sharing, and record in m_flags whether the value holds the result as its own. The getters build
// the wanted form on first use, keep it, and consult those flags when asked to hand it over.
// Temporary storages and streams come from the registered services, so those must be set before
// any conversion or copy that needs them.
CDataStorageServices* g_services = nullptr;

constexpr std::uint32_t kCopyChunk = 8192;

// Copies size bytes from the source's position; false at the first short
// read or write.
bool CopyBytes(CBinaryStream& from, CBinaryStream& to, std::uint32_t size) {
  auto chunk = std::make_unique<std::uint8_t[]>(kCopyChunk);
  while (size > 0) {
    const std::uint32_t n = std::min(size, kCopyChunk);
    // A size of 20000 goes as 8192, 8192 and 3616 bytes; a failure leaves the target with what was
    // already written.
    if (from.Read(chunk.get(), n) != n || to.Write(chunk.get(), n) != n) return false;
    size -= n;
  }
  return true;
}

}  // namespace

void SetDataStorageServices(CDataStorageServices* services) { g_services = services; }
CDataStorageServices* GetDataStorageServices() { return g_services; }

CDataValue::CDataValue(const CDataValue& other) : CDataFormat(other) { CopyPayload(other); }

CDataValue& CDataValue::operator=(const CDataValue& other) {
  if (this == &other) return *this;
  Clear();
  CDataFormat::operator=(other);
  CopyPayload(other);
  return *this;
}

CDataValue::~CDataValue() { Clear(); }

void CDataValue::CopyPayload(const CDataValue& other) {
  if (other.m_object != nullptr) SetObject(other.m_object, DATA_COPY);
  if (other.m_storage) SetStorage(other.m_storage.Get(), DATA_COPY);
  if (other.m_stream) {
    CDataExchangeStream* stream = other.m_stream.Get();
    // SetStream copies from the source's current position, so the other value's stream is moved to
    // its data start for the copy and then put back where it was.
    const std::uint32_t position = stream->Tell();
    stream->Seek(other.m_streamStart);
    SetStream(stream, other.m_size, DATA_COPY);
    stream->Seek(position);
  }
}

bool CDataValue::HasKind(std::uint32_t mask) const {
  std::uint32_t kinds = 0;
  if (m_stream) kinds |= DATA_KIND_STREAM;
  if (m_storage) kinds |= DATA_KIND_STORAGE;
  return (kinds & mask) != 0;
}

bool CDataValue::SetMemory(const void*, std::uint32_t, DataTransfer) { return false; }

bool CDataValue::GetMemory(const void*& data, std::uint32_t& size) const {
  data = nullptr;
  size = 0;
  return false;
}

void CDataValue::SetObject(CDataPayload* object, DataTransfer mode) {
  // Setting the object already held must stop here, or an owned one would be deleted and then
  // used.
  if (object == m_object) return;
  if ((m_flags & FLAG_OBJECT_OWNED) != 0) delete m_object;
  m_object = nullptr;
  m_flags &= ~FLAG_OBJECT_OWNED;
  if (object == nullptr) return;
  switch (mode) {
    case DATA_COPY:
      // The object's own create function makes an empty object of its type, which CopyContent then
      // fills; if it yields null the value is left without an object.
      m_object = object->GetCreateFunction()();
      if (m_object == nullptr) return;
      m_object->CopyContent(*object);
      m_flags |= FLAG_OBJECT_OWNED;
      break;
    case DATA_HAND_OVER:
      m_object = object;
      m_flags |= FLAG_OBJECT_OWNED;
      break;
    case DATA_SHARE:
      // A shared object is neither copied nor deleted here, so its owner must keep it alive while
      // this value refers to it.
      m_object = object;
      break;
  }
}

void CDataValue::ReleaseStorage() {
  m_storage.ReleaseRef();
  m_flags &= ~FLAG_STORAGE_HELD;
}

void CDataValue::ReleaseStream() {
  m_stream.ReleaseRef();
  m_flags &= ~FLAG_STREAM_HELD;
  m_size = 0;
  m_streamStart = 0;
}

void CDataValue::SetStorage(CDataStorage* storage, DataTransfer mode) {
  // The previous storage stays alive until the end, in case it is the one
  // given; a fresh storage given for copying is never referenced, so the
  // caller still owns it afterwards.
  const CRef<CDataStorage> previous = m_storage;
  ReleaseStorage();
  if (storage == nullptr) return;
  if (mode == DATA_COPY) {
    CDataStorage* copy = g_services != nullptr ? g_services->CreateTemporaryStorage() : nullptr;
    if (copy == nullptr) return;
    m_storage = CRef<CDataStorage>(copy);
    storage->CopyTo(*copy);
  } else {
    m_storage = CRef<CDataStorage>(storage);
  }
  // The flag marks a storage this value may pass on. A shared one is referenced too, but
  // GetStorage copies it when asked to hand it over.
  if (mode != DATA_SHARE) m_flags |= FLAG_STORAGE_HELD;
}

void CDataValue::SetStream(CDataExchangeStream* stream, std::uint32_t size, DataTransfer mode) {
  // This reference keeps the old stream alive through the release below, since the caller may be
  // passing that same stream, as KeepOnlyStream does.
  const CRef<CDataExchangeStream> previous = m_stream;
  ReleaseStream();
  if (stream == nullptr) return;
  // The data begin at the stream's current position, not at its start, so callers must seek before
  // calling. A copy is rewound and begins at 0.
  m_streamStart = stream->Tell();
  m_size = size;
  if (mode == DATA_COPY) {
    CDataExchangeStream* copy = g_services != nullptr ? g_services->CreateTemporaryStream() : nullptr;
    if (copy == nullptr) {
      m_size = 0;
      m_streamStart = 0;
      return;
    }
    m_stream = CRef<CDataExchangeStream>(copy);
    CopyBytes(*stream, *copy, size);
    copy->Seek(0);
    m_streamStart = 0;
  } else {
    m_stream = CRef<CDataExchangeStream>(stream);
  }
  if (mode != DATA_SHARE) m_flags |= FLAG_STREAM_HELD;
}

void CDataValue::SetStream(CDataExchangeStream* stream, DataTransfer mode) {
  if (stream == nullptr) {
    SetStream(stream, 0, mode);
    return;
  }
  const std::uint32_t position = stream->Tell();
  // The length is measured by seeking to the end and back: position 100 in a 500-byte stream gives
  // 400 bytes, and a position at the end gives 0.
  const std::uint32_t end = stream->Seek(STREAM_SEEK_END_POS);
  stream->Seek(position);
  SetStream(stream, end > position ? end - position : 0, mode);
}

void CDataValue::KeepOnlyStream() {
  SetObject(nullptr, DATA_SHARE);
  ReleaseStorage();
  if (!m_stream) return;
  CRef<CDataExchangeStream> stream = m_stream;
  // The mode is worked out now because SetStream clears the held flag before it stores the stream
  // again.
  const DataTransfer mode = (m_flags & FLAG_STREAM_HELD) != 0 ? DATA_HAND_OVER : DATA_SHARE;
  const std::uint32_t start = m_streamStart;
  // The current position marks the end of the data, so it must be read before the seek to the
  // start: a start of 16 and a position of 80 leave 64 bytes.
  const std::uint32_t end = stream->Tell();
  stream->Seek(start);
  SetStream(stream.Get(), end > start ? end - start : 0, mode);
}

std::uint32_t CDataValue::GetSize() {
  if (m_stream) return m_size;
  CRef<CDataExchangeStream> stream;
  std::uint32_t size = 0;
  // Without a stream, asking for the size builds one from the object or storage; it stays in
  // m_stream, so later calls return m_size directly.
  return GetStream(stream, size, DATA_SHARE) != 0 ? size : 0;
}

bool CDataValue::IsText() const { return false; }

void CDataValue::Clear() {
  SetObject(nullptr, DATA_SHARE);
  ReleaseStorage();
  ReleaseStream();
}

void CDataValue::WriteTo(CBinaryStream& stream) const { stream.SetError(STG_E_OUT_OF_MEMORY); }

bool CDataValue::MakeStream() {
  if (m_object == nullptr && !m_storage) return false;
  CDataExchangeStream* made = g_services != nullptr ? g_services->CreateTemporaryStream() : nullptr;
  if (made == nullptr) return false;
  CRef<CDataExchangeStream> stream(made);
  // The object is preferred over the storage when both are present.
  if (m_object != nullptr) {
    m_object->WriteTo(*made);
  } else {
    CDataStorage* over = g_services->OpenStorage(made, false);
    if (over == nullptr) return false;
    // Declared after the stream reference, so the storage is released before the stream it was
    // opened on without owning.
    CRef<CDataStorage> target(over);
    m_storage->CopyTo(*over);
    over->Commit();
    if (over->GetError() != STG_OK) made->SetError(over->GetError());
  }
  made->Flush();
  if (made->GetError() != STG_OK) return false;
  // A storage writes its stream out of order, so the length is the end of
  // the stream rather than the last position written.
  const std::uint32_t length = made->Seek(STREAM_SEEK_END_POS);
  // SetStream takes the current position as the data start, hence the rewind before handing over.
  made->Seek(0);
  SetStream(made, length, DATA_HAND_OVER);
  return true;
}

int CDataValue::GetStream(CRef<CDataExchangeStream>& stream, std::uint32_t& size, DataTransfer mode) {
  size = 0;
  if (!m_stream && !MakeStream()) return 0;
  const bool held = (m_flags & FLAG_STREAM_HELD) != 0;
  int result = 1;
  // A stream that is only shared cannot be handed over, so that request falls through to the copy
  // below, as DATA_COPY does.
  if (mode == DATA_SHARE || (mode == DATA_HAND_OVER && held)) {
    stream = m_stream;
    size = m_size;
  } else {
    // A stream supplied by the caller is filled from its current position; a temporary one is made
    // only when the reference is empty.
    if (!stream) {
      CDataExchangeStream* made = g_services != nullptr ? g_services->CreateTemporaryStream() : nullptr;
      if (made != nullptr) stream = CRef<CDataExchangeStream>(made);
    }
    m_stream->Seek(m_streamStart);
    if (stream && CopyBytes(*m_stream.Get(), *stream.Get(), m_size)) {
      size = m_size;
    } else {
      result = 0;
    }
  }
  // Handing over ends this value's hold on the stream, whether the caller received the stream
  // itself or a copy.
  if (mode == DATA_HAND_OVER) ReleaseStream();
  return result;
}

void CDataValue::MakeStorage() {
  if (g_services == nullptr) return;
  if (m_object != nullptr) {
    auto* cache = new CCachingStream();
    m_object->WriteTo(*cache);
    // OpenStorage reads from the current position, so the cache is rewound after the object has
    // written itself.
    cache->Seek(0);
    CDataStorage* storage = cache->GetError() == STG_OK ? g_services->OpenStorage(cache, true) : nullptr;
    if (storage == nullptr) {
      // A failed open leaves the cache with this method, as does a write error that skips the
      // open; on success the storage owns it.
      delete cache;
      return;
    }
    SetStorage(storage, DATA_HAND_OVER);
  } else if (m_stream) {
    m_stream->Seek(m_streamStart);
    CDataStorage* storage = g_services->OpenStorage(m_stream.Get(), false);
    if (storage == nullptr) return;
    CRef<CDataStorage> over(storage);
    // The opened storage only sits on top of m_stream, so its elements are copied into a temporary
    // storage that does not depend on the stream. The local reference releases the opened one
    // afterwards.
    SetStorage(storage, DATA_COPY);
  }
}

int CDataValue::GetStorage(CRef<CDataStorage>& storage, DataTransfer mode) {
  if (!m_storage) MakeStorage();
  if (!m_storage) return 0;
  const bool held = (m_flags & FLAG_STORAGE_HELD) != 0;
  // The same rule as in GetStream: sharing, or handing over a held storage, passes the reference,
  // and other requests copy into the caller's storage or a new temporary one.
  if (mode == DATA_SHARE || (mode == DATA_HAND_OVER && held)) {
    storage = m_storage;
  } else {
    if (!storage && g_services != nullptr) {
      CDataStorage* made = g_services->CreateTemporaryStorage();
      if (made != nullptr) storage = CRef<CDataStorage>(made);
    }
    if (storage) m_storage->CopyTo(*storage.Get());
  }
  if (mode == DATA_HAND_OVER) ReleaseStorage();
  return 1;
}
