// Root of the objects that the document's archive stream stores: map
// objects and text blocks.
#pragma once

class CArchiveStream;

class CArchivable {
 public:
  CArchivable() = default;
  virtual ~CArchivable() = default;
  virtual void Serialize(CArchiveStream& ar) = 0;
};
