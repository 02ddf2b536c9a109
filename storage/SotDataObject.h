// SotDataObject and SotDataMemberObject: objects of the object model that
// offer data in formats, and the one that keeps the data it offers.
#pragma once

#include <cstdint>

#include "storage/CBlockList.h"
#include "storage/CDataFormatList.h"
#include "storage/SotObject.h"

class CDataValue;

class SotDataObject : public SotObject {
public:
  SotDataObject() = default;

  static CClassFactory* MakeFactory();
  CClassFactory* GetFactoryRecord() const override;
  void* Cast(const CClassFactory* factory) override;

  // The formats offered; a plain data object offers the library's list.
  virtual CDataFormatList& GetFormatList();
  // Fills the value with the data its format asks for.
  virtual bool GetData(CDataValue& value);
  // Puts the data the value's format asks for into the stream or storage
  // the value already holds.
  virtual bool TransferData(CDataValue& value);
  // Completes the value's format from the offered format that answers it.
  virtual bool FindType(CDataValue& value);
  virtual bool IsDataMember() const { return false; }
};

class SotDataMemberObject : public SotDataObject {
public:
  SotDataMemberObject();
  // Delegates what it does not hold itself to the source, and offers the
  // source's formats to begin with.
  explicit SotDataMemberObject(SotDataObject* source);
  ~SotDataMemberObject() override;

  static CClassFactory* MakeFactory();
  CClassFactory* GetFactoryRecord() const override;
  void* Cast(const CClassFactory* factory) override;

  CDataFormatList& GetFormatList() override { return m_types; }
  bool GetData(CDataValue& value) override;
  bool TransferData(CDataValue& value) override;
  bool IsDataMember() const override { return true; }

  // Takes the value over, in place of every held value of its format;
  // returns the offered format entry for it.
  CDataFormat* SetData(CDataValue* value);
  std::uint32_t GetDataCount() const { return m_data.Count(); }
  CDataValue* GetDataAt(std::uint32_t index) const { return static_cast<CDataValue*>(m_data.GetObject(index)); }

private:
  CDataValue* FindData(const CDataFormat& request) const;

  CBlockList m_data{1024, 16, 16};
  CDataFormatList m_types;
  CRef<SotDataObject> m_source;
};
