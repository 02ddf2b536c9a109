// The map template's server: creation refused during a drag over a map
// view, and the server's registry rows.
#include "app/shell/CPlexarTemplateServer.h"

#include "app/shell/CPlexarApp.h"
#include "platform/base/AppInfo.h"
#include "platform/shell/Registry.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/ole/OleTypes.h"

IMPLEMENT_DYNAMIC(CPlexarTemplateServer, COleTemplateServer)

// Our own, made for this program.
const CLSID kPlexarClassId(0x6c1f3e52, 0x9a4d, 0x4b8e, 0xa1, 0x37, 0x5e, 0x02, 0xd4, 0x8b, 0x7c, 0x19);

namespace {

// Creates the key with missing parents, or opens an existing one, and sets one text value in it; a
// null valueName means the key's default value. A key that cannot be opened is skipped silently,
// so the caller still goes on to its next row.
void SetText(const CString& path, const char* valueName, const CString& text) {
  HKEY key = nullptr;
  if (RegCreateKey(HKEY_CLASSES_ROOT, path, &key) != ERROR_SUCCESS) return;
  RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<const char*>(text)),
                static_cast<DWORD>(text.GetLength()));
  RegCloseKey(key);
}

// Serves both as the name of the class's key under CLSID and as the value stored under the type
// id, so the two spellings always agree.
CString ClassIdText(const CLSID& id) { return "{" + id.GetHyphenatedText() + "}"; }

}  // namespace

CCmdTarget* CPlexarTemplateServer::OnCreateObject() {
  auto* app = dynamic_cast<CPlexarApp*>(AfxGetApp());
  // A map dropped into a map view must not become an embedded map of its own.
  if (app != nullptr) {
    // GetMapDragState belongs to the application, hence the cast above; with another application
    // object, or none, this test is skipped and creation goes on.
    const CMapDragState* drag = app->GetMapDragState();
    if (drag != nullptr && drag->hoverView != nullptr) return nullptr;
  }
  if (m_pDocTemplate == nullptr) return nullptr;
  // Opening a document can change the flag that says whether the user controls the program. This
  // one is made for another program, so the flag is put back afterwards, even when no document
  // came.
  const BOOL userControl = AfxOleGetUserCtrl();
  CDocument* document = m_pDocTemplate->OpenDocumentFile(nullptr, FALSE);
  AfxOleSetUserCtrl(userControl);
  if (document != nullptr) document->SetModifiedFlag(TRUE);
  return document;
}

// The arguments are ignored. Only the file type id is required: a missing type name falls back to
// the id, and a missing short name to the type name.
void CPlexarTemplateServer::UpdateRegistry(OLE_APPTYPE, LPCTSTR*, LPCTSTR*) {
  if (m_pDocTemplate == nullptr) return;
  CString typeId;
  if (!m_pDocTemplate->GetDocString(typeId, CDocTemplate::regFileTypeId) || typeId.IsEmpty()) return;
  CString typeName;
  if (!m_pDocTemplate->GetDocString(typeName, CDocTemplate::regFileTypeName) || typeName.IsEmpty()) typeName = typeId;
  CString shortName;
  if (!m_pDocTemplate->GetDocString(shortName, CDocTemplate::fileNewName) || shortName.IsEmpty()) shortName = typeName;
  CString filterName;
  CString filterExtension;
  m_pDocTemplate->GetDocString(filterName, CDocTemplate::filterName);
  m_pDocTemplate->GetDocString(filterExtension, CDocTemplate::filterExt);

  // The icon number is the template's one-based place in the application's list: the second
  // template gives 2 and a DefaultIcon text ending in ",2". It stays 0 when the template is not
  // listed.
  int icon = 0;
  if (CWinApp* app = AfxGetApp()) {
    int index = 0;
    for (POSITION position = app->GetFirstDocTemplatePosition(); position != nullptr;) {
      ++index;
      if (app->GetNextDocTemplate(position) == m_pDocTemplate) {
        icon = index;
        break;
      }
    }
  }

  const CString module = AfxGetModuleFileName();
  const CString classKey = "CLSID\\" + ClassIdText(m_clsid);
  CString iconText;
  iconText.Format("\"%s\",%d", static_cast<const char*>(module), icon);
  // The type id leads to the class and the class back to the type id through ProgID, so both keys
  // must be written from the same id.
  SetText(typeId, nullptr, typeName);
  SetText(typeId + "\\CLSID", nullptr, ClassIdText(m_clsid));
  // The presence of this key marks the type as insertable; its value stays empty.
  SetText(typeId + "\\Insertable", nullptr, CString());
  SetText(classKey, nullptr, typeName);
  SetText(classKey + "\\ProgID", nullptr, typeId);
  SetText(classKey + "\\AuxUserType\\2", nullptr, shortName);
  SetText(classKey + "\\DefaultIcon", nullptr, iconText);
  // The quotes keep a program path with spaces in one piece when it is run as a command.
  SetText(classKey + "\\LocalServer32", nullptr, "\"" + module + "\"");
  if (!filterExtension.IsEmpty()) {
    SetText(classKey + "\\DefaultExtension", nullptr, filterExtension + ", " + filterName);
  }
}

void CPlexarTemplateServer::UnregisterServer() {
  if (m_pDocTemplate == nullptr) return;
  CString typeId;
  // Reads the same template string as UpdateRegistry, so both name the same key; an empty id is
  // passed over because it names no key of the program's own.
  if (m_pDocTemplate->GetDocString(typeId, CDocTemplate::regFileTypeId) && !typeId.IsEmpty())
    RegDeleteKey(HKEY_CLASSES_ROOT, typeId);
  RegDeleteKey(HKEY_CLASSES_ROOT, "CLSID\\" + ClassIdText(m_clsid));
}
