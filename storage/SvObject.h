// Object-layer objects with external references and internal or external locks, and SvFactory_Impl.
#pragma once

#include "storage/SotObject.h"

#include <cstdint>

class SvObject : public virtual SotObject, public virtual CRefCounted {
public:
  SvObject();
  ~SvObject() override;

  static CClassFactory* MakeFactory();

  CClassFactory* GetFactoryRecord() const override;
  void* Cast(const CClassFactory* factory) override;
  void CheckMemberReferences(bool verbose) override;
  void CheckInvariant(bool verbose) override;
  void* GetInterface(std::uint32_t key) override;
  std::uint16_t Lock(bool lock, bool internal, bool closeOnLastUnlock) override;

  std::uint32_t AddExternalRef();
  std::uint32_t ReleaseExternalRef();
  std::uint16_t GetExternalRefCount() const { return m_externalRefs; }

private:
  std::uint16_t m_externalRefs = 0;
};

// Lives outside the live-object registry and holds one reference on itself,
// so its users can never release it to zero.
class SvFactory_Impl : public SvObject {
public:
  explicit SvFactory_Impl(std::uint32_t value = 0);
  ~SvFactory_Impl() override;

  static CClassFactory* MakeFactory();

  CClassFactory* GetFactoryRecord() const override;
  void* Cast(const CClassFactory* factory) override;
  void CheckMemberReferences(bool verbose) override;
  void CheckInvariant(bool verbose) override;
  void* GetInterface(std::uint32_t key) override;

  std::uint32_t GetValue() const { return m_value; }

private:
  std::uint32_t m_value;
};
