// CObject and its run-time class records: type tests, creation by class
// name and the schema numbers that serialization reads.
#pragma once

#include "platform/base/WinTypes.h"

class CObject;
class CArchive;

// Marks a schema as one that the class reads in several versions; the
// archive passes the stored schema to Serialize instead of failing.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

// One per class declared with the DECLARE_/IMPLEMENT_ macros below. The
// records are constant data; the IMPLEMENT_ macros also enter them into a
// process-wide table keyed by class name.
//
// A class is in that table only if the object file holding its IMPLEMENT_
// macro is linked. From a static library the linker takes an object file
// only when something in it is referenced, so a class that is reached only
// through its name must be referenced elsewhere (for example through
// RUNTIME_CLASS) to be found by FromName.
struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF for classes that are not serializable
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  // A new object of this class (the caller owns it), or nullptr when the
  // class was not declared creatable.
  CObject* CreateObject() const;
  // TRUE when this class is base or derives from it.
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;

  // The registered class of that exact (case-sensitive) name, or nullptr.
  static const CRuntimeClass* FromName(const char* className);
  // A new object of the named class, or nullptr when the name is unknown
  // or the class is not creatable.
  static CObject* CreateObject(const char* className);
};

class CObject {
 public:
  virtual ~CObject();

  virtual const CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
  BOOL IsSerializable() const;

  // Does nothing; serializable classes override it.
  virtual void Serialize(CArchive& ar);

  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;
  // Objects of the hierarchy have identity (windows, documents, archives);
  // a class that needs copies, as exceptions do, writes its own copy
  // constructor that default-constructs this base.
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

// Enters a class record into the name table; the IMPLEMENT_ macros create
// one of these per class at static initialisation.
struct RuntimeClassRegistration {
  explicit RuntimeClassRegistration(const CRuntimeClass* runtimeClass);
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                         \
 public:                                                    \
  static const CRuntimeClass class##class_name;             \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define TESSIVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, creator)                 \
  const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                       (schema), (creator), RUNTIME_CLASS(base_class_name)}; \
  static const RuntimeClassRegistration tessivoRegistration_##class_name(RUNTIME_CLASS(class_name));      \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  TESSIVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFFu, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                       \
  CObject* class_name::CreateObject() { return new class_name; }             \
  TESSIVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFFu, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                  \
  CObject* class_name::CreateObject() { return new class_name; }             \
  TESSIVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, (schema), class_name::CreateObject)
