// Class factories: the run-time description of an object-model class, and its kinds.
#pragma once

#include "platform/base/CString.h"
#include "storage/CClassId.h"
#include "storage/RuntimeType.h"

#include <cstdint>

class SotObject;

// Makes a new, fresh instance; stores its SotObject part in out when given.
using CreateInstanceFunction = void* (*)(SotObject** out);

class CClassFactory {
public:
  // Appends itself to the library's factory list, where it stays until teardown.
  CClassFactory(const CClassId& id, const char* name, CreateInstanceFunction create);
  CClassFactory(const CClassFactory&) = delete;
  CClassFactory& operator=(const CClassFactory&) = delete;
  virtual ~CClassFactory();

  STORAGE_DECLARE_RUNTIME_TYPE();

  virtual void* CreateInstance(SotObject** out);
  void AddSuperClass(CClassFactory* factory);
  bool IsDerivedFrom(const CClassFactory* factory) const;
  void* CastAndAddRef(SotObject* object);
  void* CastAndAddRefWithAggregation(SotObject* object);

  // The factory with that class identifier; null for the empty identifier.
  static CClassFactory* Find(const CClassId& id);

  const CClassId& GetClassId() const { return m_classId; }
  const CString& GetClassName() const { return m_name; }
  std::uint16_t GetSuperClassCount() const { return m_superCount; }
  CClassFactory* GetSuperClass(std::uint16_t index) const { return index < m_superCount ? m_supers[index] : nullptr; }

protected:
  CreateInstanceFunction m_create;

private:
  CClassId m_classId;
  std::uint16_t m_superCount = 0;
  CClassFactory** m_supers = nullptr;
  CString m_name;
};

// A factory that may own one object and be registered with the object layer.
class CObjectFactory : public CClassFactory {
public:
  CObjectFactory(const CClassId& id, const char* name, CreateInstanceFunction create);
  ~CObjectFactory() override;

  STORAGE_DECLARE_DERIVED_RUNTIME_TYPE();

  void Register() {
    if (m_registered == 0) m_registered = 1;
  }
  void Revoke() {
    if (m_registered != 0) m_registered = 0;
  }
  bool IsRegistered() const { return m_registered != 0; }

protected:
  SotObject* m_ownedObject = nullptr;

private:
  std::uint32_t m_registered = 0;
};

// A factory that answers for further class identifiers besides its own.
class CClassIdListFactory : public CObjectFactory {
public:
  CClassIdListFactory(const CClassId& id, const char* name, CreateInstanceFunction create);

  STORAGE_DECLARE_DERIVED_RUNTIME_TYPE();

  CClassIdList& GetClassIdList() { return m_classIds; }

private:
  CClassIdList m_classIds;
};

// A factory that creates its instance once and hands out that one ever after.
class CSingleInstanceFactory : public CObjectFactory {
public:
  CSingleInstanceFactory(const CClassId& id, const char* name, CreateInstanceFunction create);

  STORAGE_DECLARE_DERIVED_RUNTIME_TYPE();

  void* CreateInstance(SotObject** out) override;

private:
  SotObject* m_instance = nullptr;
};
