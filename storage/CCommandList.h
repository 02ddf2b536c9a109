// List of name and value texts, with a text form of blank-separated name=value pairs.
#pragma once

#include "platform/base/CString.h"
#include "storage/CBlockList.h"

#include <cstdint>

class CBinaryStream;

class CCommandList : private CBlockList {
public:
  // Reading refuses counts above this, since the stream form carries no data
  // per pair and a forged count would otherwise allocate without limit.
  static constexpr std::uint32_t MAX_READ_COUNT = 0xFFFF;

  CCommandList();
  CCommandList(const CCommandList& other);
  CCommandList& operator=(const CCommandList& other);
  ~CCommandList() override;

  using CBlockList::Count;

  void Append(const CString& name, const CString& value);
  void Clear();
  const CString& GetName(std::uint32_t index) const;
  const CString& GetValue(std::uint32_t index) const;

  // Pairs as name=value separated by one blank; a value holding a blank or a
  // double quote is written in double quotes.
  CString GetText() const;
  // Replaces the pairs with those of the text; values may be in double quotes.
  void SetText(const CString& text);

  void Read(CBinaryStream& stream);
  void Write(CBinaryStream& stream) const;
};
