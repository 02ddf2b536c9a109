// Reference-counted base of the storage library's objects, and the handle that holds one.
#include "storage/CRefCounted.h"

std::uint32_t CRefCounted::AddRef() {
  if (m_refCount >= FRESH) m_refCount -= FRESH;
  return ++m_refCount;
}

void CRefCounted::DropReference() {
  if (--m_refCount == 0) PrepareDeletion();
}

void CRefCounted::PrepareDeletion() {
  m_refCount = PARKED;
  delete this;
}

CObjectRef::CObjectRef(CRefCounted* object) : m_object(object) {
  if (m_object) m_object->AddRef();
}

CObjectRef::CObjectRef(const CObjectRef& other) : m_object(other.m_object) {
  if (m_object) m_object->AddPlainRef();
}

CObjectRef& CObjectRef::operator=(const CObjectRef& other) {
  // The new reference is taken first, so assigning a handle to itself is safe.
  if (other.m_object) other.m_object->AddPlainRef();
  if (m_object) m_object->DropReference();
  m_object = other.m_object;
  return *this;
}

void CObjectRef::ReleaseRef() {
  // Forgetting the pointer keeps a later release (or the destructor) from
  // dropping the same reference twice.
  CRefCounted* object = m_object;
  m_object = nullptr;
  if (object) object->DropReference();
}
