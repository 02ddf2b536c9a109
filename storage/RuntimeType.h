// Run-time type markers of the storage library's factory, object and storage classes.
#pragma once

// A marker is unique to its class: the address of a per-class static object.
using RuntimeMarker = const void*;

#define STORAGE_DECLARE_RUNTIME_TYPE()                        \
  static RuntimeMarker RuntimeType();                         \
  static bool IsOfType(RuntimeMarker marker);                 \
  virtual RuntimeMarker GetRuntimeType() const;               \
  virtual bool IsKindOfType(RuntimeMarker marker) const

// The same for a class whose base already declares a runtime type.
#define STORAGE_DECLARE_DERIVED_RUNTIME_TYPE()                \
  static RuntimeMarker RuntimeType();                         \
  static bool IsOfType(RuntimeMarker marker);                 \
  RuntimeMarker GetRuntimeType() const override;              \
  bool IsKindOfType(RuntimeMarker marker) const override

// Base is the class whose marker test this class's test also accepts; pass
// no base for a class whose test accepts only its own marker.
#define STORAGE_IMPLEMENT_RUNTIME_TYPE_COMMON(Class)                              \
  RuntimeMarker Class::RuntimeType() {                                            \
    static const char marker = 0;                                                 \
    return &marker;                                                               \
  }                                                                               \
  RuntimeMarker Class::GetRuntimeType() const { return RuntimeType(); }           \
  bool Class::IsKindOfType(RuntimeMarker marker) const { return IsOfType(marker); }

#define STORAGE_IMPLEMENT_RUNTIME_TYPE(Class)    \
  STORAGE_IMPLEMENT_RUNTIME_TYPE_COMMON(Class)   \
  bool Class::IsOfType(RuntimeMarker marker) { return marker == RuntimeType(); }

#define STORAGE_IMPLEMENT_RUNTIME_TYPE_BASE(Class, Base) \
  STORAGE_IMPLEMENT_RUNTIME_TYPE_COMMON(Class)           \
  bool Class::IsOfType(RuntimeMarker marker) { return marker == RuntimeType() || Base::IsOfType(marker); }
