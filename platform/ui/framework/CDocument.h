// A document: its data, title and path, the views that show it, and the
// new, open, save and close cycle through the framework's files.
#pragma once

#include <vector>

#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Position.h"
#include "platform/ui/CCmdTarget.h"

class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  CDocument() = default;
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCTSTR title);
  const CString& GetPathName() const { return m_strPathName; }
  // Also gives the document the file's name as title and, with addToMru,
  // puts the path first in the application's recent-file list.
  virtual void SetPathName(LPCTSTR pathName, BOOL addToMru = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

  // Views register here when they are attached to the document.
  virtual void AddView(CView* view);
  virtual void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const;
  CView* GetNextView(POSITION& position) const;
  // Calls OnUpdate of every view but sender.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
  // A document with no view left closes itself when it deletes itself.
  virtual void OnChangedViewList();

  virtual void DeleteContents() {}
  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCTSTR pathName);
  virtual BOOL OnSaveDocument(LPCTSTR pathName);
  // Destroys the frames showing the document and deletes it when it
  // deletes itself.
  virtual void OnCloseDocument();
  virtual void ReportSaveLoadException(LPCTSTR pathName, CException* e, BOOL saving, UINT defaultPrompt);

  // Files for reading are plain files; files for writing go through the
  // safe-save path, so the old file stays whole until ReleaseFile commits.
  // Null with *error filled when the file cannot be opened.
  virtual CFile* GetFile(LPCTSTR fileName, UINT openFlags, CFileException* error);
  // Commits (or, with abort, discards) and deletes the file. Committing can
  // throw CFileException; the file is deleted either way.
  virtual void ReleaseFile(CFile* file, BOOL abort);

  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  // Numbers the frames that show the document ("title:1", "title:2" when
  // there are several) and refreshes their titles; SetTitle calls it.
  virtual void UpdateFrameCounts();
  // Asks "Save changes to ...?" for a modified document: FALSE when the
  // user cancels or the save fails.
  virtual BOOL SaveModified();
  virtual void PreCloseFrame(CFrameWnd*) {}
  // Saves to pathName, or asks for a name first when it is null; replace
  // makes the document take the new name.
  virtual BOOL DoSave(LPCTSTR pathName, BOOL replace = TRUE);
  virtual BOOL DoFileSave();

  void Serialize(CArchive& ar) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  void OnFileClose();
  void OnFileSave();
  void OnFileSaveAs();
  // File > Send: mails the document's file, or a copy saved into a
  // temporary folder when it is modified or has no file yet.
  void OnFileSendMail();

  BOOL m_bAutoDelete = TRUE;
  BOOL m_bEmbedded = FALSE;
  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  BOOL m_bModified = FALSE;

 protected:
  std::vector<CView*> m_viewList;

  DECLARE_MESSAGE_MAP()
};
