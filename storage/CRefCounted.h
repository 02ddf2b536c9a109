// Reference-counted base of the storage library's objects, and the handle that holds one.
#pragma once

#include <cstdint>

// The count starts fresh (never referenced); the first AddRef turns it into a
// real count of 1, so releasing a fresh object never deletes it. While the
// object is being destroyed the count is parked at PARKED, far from zero, so
// references taken and dropped by destructors cannot start a second deletion.
class CRefCounted {
public:
  static constexpr std::uint32_t FRESH = 0x80000000u;
  static constexpr std::uint32_t PARKED = 0x40000000u;

  CRefCounted() = default;
  CRefCounted(const CRefCounted&) : m_refCount(FRESH) {}
  CRefCounted& operator=(const CRefCounted&) { return *this; }
  virtual ~CRefCounted() = default;

  std::uint32_t AddRef();
  std::uint32_t AddPlainRef() { return ++m_refCount; }
  void DropReference();
  virtual void PrepareDeletion();

  std::uint32_t RefCount() const { return m_refCount; }

  // Undoes the held reference of a creator without deleting: the object is
  // fresh again, so the caller's first reference takes it over.
  void MarkFresh() { m_refCount = FRESH; }

private:
  std::uint32_t m_refCount = FRESH;
};

class CObjectRef {
public:
  CObjectRef() = default;
  explicit CObjectRef(CRefCounted* object);
  CObjectRef(const CObjectRef& other);
  CObjectRef& operator=(const CObjectRef& other);
  ~CObjectRef() { ReleaseRef(); }

  void ReleaseRef();
  CRefCounted* Get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

protected:
  CRefCounted* m_object = nullptr;
};

// A counted record whose destruction calls a function with a stored argument.
class CRefCountedCallback : public CRefCounted {
public:
  using Callback = void (*)(std::uint32_t argument);
  CRefCountedCallback(Callback callback, std::uint32_t argument) : m_callback(callback), m_argument(argument) {}
  ~CRefCountedCallback() override {
    if (m_callback) m_callback(m_argument);
  }

private:
  Callback m_callback;
  std::uint32_t m_argument;
};
