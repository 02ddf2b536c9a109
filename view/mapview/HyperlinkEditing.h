// Editing and following a map object's hyperlink, as the map view and the
// outline both offer it: the hyperlink dialog filled from the document and
// the link, the new link with its undo records on the object (a topic's
// text figure, with a copy on the topic's symbol group), and the links that
// open files, programs and Internet addresses. Nothing stored in a document
// starts a program before the user has seen the command and agreed.
#pragma once

#include <memory>

#include "platform/base/CArray.h"
#include "platform/base/CString.h"

class CHyperlink;
class CHyperlinkDialog;
class CMapObject;
class CPlexarDoc;
class CWnd;

// One edit of an object's hyperlink through the dialog. The caller opens
// and closes the undo step around Apply.
class CHyperlinkEdit {
 public:
  // object: the object picked; a branch topic's link goes on its text
  // figure and the topic is remembered for its symbol group and its
  // double-click action.
  CHyperlinkEdit(CPlexarDoc* document, CMapObject* object);
  ~CHyperlinkEdit();
  CHyperlinkEdit(const CHyperlinkEdit&) = delete;
  CHyperlinkEdit& operator=(const CHyperlinkEdit&) = delete;

  // The object that carries the link.
  CMapObject* GetTarget() const { return m_pTarget; }
  // Hands the dialog the index of the page that holds the object as its
  // current page (before the link's own page, which wins).
  void SetCurrentPage(int pageIndex) { m_CurrentPage = pageIndex; }
  // Makes, fills and runs the dialog. False when it could not be made (the
  // out-of-memory message is shown) or was closed with anything but OK.
  bool RunDialog(CWnd* parent);
  // The dialog's link; null, with the out-of-memory message shown, when it
  // cannot be made. Nothing is changed yet.
  std::unique_ptr<CHyperlink> MakeLink();
  // Gives the target the link (undo 122), the same link to a topic's
  // symbol group, and the double-click actions that follow the kind
  // (undo 68), inside the caller's open undo step.
  void Apply(std::unique_ptr<CHyperlink> link);
  // Whether the dialog was closed with Go To: the link is followed next.
  bool FollowsAfterwards() const;

 private:
  CPlexarDoc* m_pDocument;
  CMapObject* m_pTarget;
  CMapObject* m_pTopic = nullptr;
  int m_CurrentPage = -1;
  CStringArray m_PageNames;
  std::unique_ptr<CHyperlinkDialog> m_pDialog;
};

// Records the double-click action change a link of kind gives object
// (undo 68): kind -1 takes "follow the link" back to the object's default,
// any other kind makes a double click follow the link.
void RecordLinkFollowing(CPlexarDoc* document, CMapObject* object, int kind);

// The folder a relative link target resolves against: the document's own,
// or the last document folder for a document that was never saved.
CString LinkBaseFolder(CPlexarDoc* document);

// Follows a link of kind 1 (a file: one of ours by its type, else a linked
// document), 2 (a program or file with parameters, through the launcher's
// confirmation, never a shell; a refusal is reported, with no second try)
// or 3 (an Internet address of the web, ftp or mail schemes, as one
// argument of the browser). Failures are reported; other kinds do nothing.
// Relative targets resolve against folder.
void FollowFileOrAddressLink(const CString& folder, const CHyperlink& link);
