// Document templates: which document, frame and view classes make up one
// document type, its strings (title, filter, extension), and how its
// documents are created and opened.
#pragma once

#include <vector>

#include "platform/base/Position.h"
#include "platform/ui/CCmdTarget.h"

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  // The fields of the template's '\n'-separated string resource.
  enum DocStringIndex {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName,
  };
  enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative,
                    yesAlreadyOpen };

  CDocTemplate(UINT resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
               const CRuntimeClass* viewClass);
  ~CDocTemplate() override;

  UINT GetResourceId() const { return m_nIDResource; }
  // FALSE and an empty string when the field is missing.
  virtual BOOL GetDocString(CString& text, DocStringIndex index) const;

  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& position) const = 0;
  virtual void AddDocument(CDocument* document);
  virtual void RemoveDocument(CDocument* document);

  // How well the path fits: already open (the document in *match), the
  // template's extension, or any file.
  virtual Confidence MatchDocType(LPCTSTR pathName, CDocument*& match);

  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
  // A null path makes a new untitled document. Null on failure, after the
  // failure was reported.
  virtual CDocument* OpenDocumentFile(LPCTSTR pathName, BOOL makeVisible = TRUE) = 0;
  virtual void SetDefaultTitle(CDocument* document) = 0;
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL endSession);

  // A menu and accelerators shared by the template's frames (MDI frames
  // switch to them while one of its documents is active).
  HMENU m_hMenuShared = nullptr;
  HACCEL m_hAccelTable = nullptr;

  // The resources of a document edited inside another program's window
  // (container), and of one embedded in another program, whole or in
  // place, with the frame class used in place. Nothing embeds documents
  // here: they are kept for what reads them, and a null frame class is
  // allowed while the program has none.
  void SetContainerInfo(UINT containerResourceId) { m_nIDContainerResource = containerResourceId; }
  void SetServerInfo(UINT embeddedResourceId, UINT inPlaceResourceId, const CRuntimeClass* inPlaceFrameClass) {
    m_nIDServerResource = embeddedResourceId;
    m_nIDInPlaceServerResource = inPlaceResourceId;
    m_pInPlaceFrameClass = inPlaceFrameClass;
  }
  UINT GetContainerResourceId() const { return m_nIDContainerResource; }
  UINT GetServerResourceId() const { return m_nIDServerResource; }
  UINT GetInPlaceServerResourceId() const { return m_nIDInPlaceServerResource; }
  const CRuntimeClass* GetInPlaceFrameClass() const { return m_pInPlaceFrameClass; }

 protected:
  UINT m_nIDResource;
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
  UINT m_nIDContainerResource = 0;
  UINT m_nIDServerResource = 0;
  UINT m_nIDInPlaceServerResource = 0;
  const CRuntimeClass* m_pInPlaceFrameClass = nullptr;
};

// One document at a time: opening another reuses the document and frame.
class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)

 public:
  using CDocTemplate::CDocTemplate;
  ~CSingleDocTemplate() override;

  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& position) const override;
  void AddDocument(CDocument* document) override;
  void RemoveDocument(CDocument* document) override;
  CDocument* OpenDocumentFile(LPCTSTR pathName, BOOL makeVisible = TRUE) override;
  void SetDefaultTitle(CDocument* document) override;

 protected:
  CDocument* m_pOnlyDoc = nullptr;
};

// Any number of documents, each in its own MDI child frame.
class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)

 public:
  CMultiDocTemplate(UINT resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
                    const CRuntimeClass* viewClass);
  ~CMultiDocTemplate() override;

  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& position) const override;
  void AddDocument(CDocument* document) override;
  void RemoveDocument(CDocument* document) override;
  CDocument* OpenDocumentFile(LPCTSTR pathName, BOOL makeVisible = TRUE) override;
  // "Untitled" names come from the document name and a running number.
  void SetDefaultTitle(CDocument* document) override;

  UINT m_nUntitledCount = 0;

 protected:
  std::vector<CDocument*> m_docList;
};
