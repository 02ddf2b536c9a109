// 16-byte class identifier kept in a shared, counted body, and a list of them.
#pragma once

#include "platform/base/CString.h"
#include "storage/CBlockList.h"

#include <cstdint>

// Declares an identifier that is cheap to copy because copies share one body, and a list that
// shares those bodies too. Reading members work on the shared body directly; changing members
// first make sure the identifier has one of its own.
class CBinaryStream;

struct CClassIdBody;

class CClassId {
public:
  CClassId();
  explicit CClassId(const std::uint8_t bytes[16]);
  CClassId(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3, std::uint8_t b0, std::uint8_t b1,
           std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6, std::uint8_t b7);
  CClassId(const CClassId& other);
  CClassId& operator=(const CClassId& other);
  ~CClassId();

  bool operator==(const CClassId& other) const;
  bool operator!=(const CClassId& other) const { return !(*this == other); }
  // A strict order that agrees with operator==, fit for sorted containers, but not the order of
  // the hyphenated text.
  bool operator<(const CClassId& other) const;
  CClassId& operator+=(std::uint32_t amount);

  void SetBytes(const std::uint8_t bytes[16]);
  const std::uint8_t* GetBytes() const;
  std::uint32_t Data1() const;
  std::uint16_t Data2() const;
  std::uint16_t Data3() const;
  const std::uint8_t* Data4() const;
  bool IsEmpty() const;

  bool ParseIdText(const CString& text);
  CString GetCInitializerText() const;
  CString GetHyphenatedText() const;

  void Read(CBinaryStream& stream);
  void Write(CBinaryStream& stream) const;

  // How many identifiers and list entries share this identifier's body.
  std::uint32_t ShareCount() const;
  // True only for the same body; equal identifiers built separately give false here and true with
  // operator==.
  bool SharesBodyWith(const CClassId& other) const { return m_body == other.m_body; }

private:
  friend class CClassIdList;
  explicit CClassId(CClassIdBody* shared);
  void MakeOwnBody();

  // Never null: a default identifier points to the common empty body.
  CClassIdBody* m_body;
};

// Private inheritance keeps the untyped base calls away from callers, who could otherwise upset
// the use counts.
class CClassIdList : private CBlockList {
public:
  CClassIdList();
  CClassIdList(const CClassIdList&) = delete;
  CClassIdList& operator=(const CClassIdList&) = delete;
  ~CClassIdList() override;

  void Append(const CClassId& id);
  CClassId GetObject(std::uint32_t index) const;
  bool Contains(const CClassId& id) const;
  std::uint32_t Count() const { return CBlockList::Count(); }
};
