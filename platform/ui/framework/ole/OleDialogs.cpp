// Paste Special and Insert Object: scripted in tests, toolkit dialogs
// otherwise.
#include "platform/ui/framework/ole/OleDialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/PromptSupport.h"
#include "platform/ui/framework/ole/COleClientItem.h"

// Runs two modal choosers and keeps what the user picked in members, so the caller reads the
// result after IDOK. Each DoModal first looks for a scripted answer and, if there is one, puts the
// choices into the fields of a hidden window. Without a script it cancels when prompts are
// unattended, and otherwise builds a Qt dialog. For pasting, entries have to be added before
// DoModal, which matches them against the clipboard data it attaches; that data stays attached for
// CreateItem. For inserting, the flags carry the choice both into the dialog and back out.
IMPLEMENT_DYNAMIC(COlePasteSpecialDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(COleInsertDialog, CCommonDialog)

namespace {

// The first line of a string-table entry.
CString FirstLine(UINT id) {
  // Find gives -1 when there is no line break, and the whole text is then the name. "Text\nInserts
  // text" yields "Text".
  CString text;
  text.LoadString(id);
  const int end = text.Find('\n');
  return end >= 0 ? text.Left(end) : text;
}

// Null when the handle has no window record; the Qt dialog then opens without a parent.
QWidget* OwnerWidget(HWND owner) {
  ui::WndRecord* record = ui::Find(owner);
  return record != nullptr ? record->widget : nullptr;
}

// Any number but 0 counts as set, so "1" is true while "0", an empty field and plain text are
// false.
bool FieldIsSet(HWND window, int id) {
  BOOL translated = FALSE;
  return ::GetDlgItemInt(window, id, &translated, FALSE) != 0 && translated;
}

}  // namespace

// ---- Paste Special ----

COlePasteSpecialDialog::COlePasteSpecialDialog(DWORD flags, CWnd* parent) : CCommonDialog(parent), m_flags(flags) {}

// The unnamed parameter is the header's enableIcon, which has no effect here. Kind::Own makes
// GetSelectionType answer pasteOther unless a link is chosen.
void COlePasteSpecialDialog::AddFormat(UINT format, DWORD tymed, UINT nameId, BOOL, BOOL link) {
  m_entries.push_back({format, tymed, FirstLine(nameId), link, Kind::Own});
}

// These go behind whatever is already in m_entries. A format the program added earlier therefore
// keeps its own name and kind, because OfferedEntries takes the first entry of a format. Both
// embedding formats carry the name "Object" but are distinct formats, so the list can show that
// name twice.
void COlePasteSpecialDialog::AddStandardFormats(BOOL enableLink) {
  m_entries.push_back({RegisterClipboardFormat("Embedded Object"), TYMED_ISTORAGE, "Object", FALSE, Kind::Embed});
  m_entries.push_back({RegisterClipboardFormat("Embed Source"), TYMED_ISTORAGE, "Object", FALSE, Kind::Embed});
  if (enableLink)
    m_entries.push_back({RegisterClipboardFormat("Link Source"), TYMED_ISTREAM, "Link", TRUE, Kind::Embed});
  m_entries.push_back({CF_METAFILEPICT, TYMED_MFPICT, "Picture (Metafile)", FALSE, Kind::Picture});
  m_entries.push_back({CF_ENHMETAFILE, TYMED_ENHMF, "Picture (Enhanced Metafile)", FALSE, Kind::Picture});
  m_entries.push_back({CF_DIB, TYMED_HGLOBAL, "Device Independent Bitmap", FALSE, Kind::Picture});
  m_entries.push_back({CF_BITMAP, TYMED_GDI, "Bitmap", FALSE, Kind::Picture});
}

// The pointers lead into m_entries and hold only until the next entry is added, since push_back
// may move the elements.
std::vector<const COlePasteSpecialDialog::Entry*> COlePasteSpecialDialog::OfferedEntries() {
  std::vector<const Entry*> offered;
  for (const Entry& entry : m_entries) {
    bool listed = false;
    for (const Entry* each : offered) listed = listed || each->format == entry.format;
    // A format of 0 is what a failed registration returns, and m_selectedFormat uses 0 for
    // "nothing chosen", so such an entry must never be offered.
    if (!listed && entry.format != 0 && m_data.IsDataAvailable(static_cast<CLIPFORMAT>(entry.format)))
      offered.push_back(&entry);
  }
  return offered;
}

INT_PTR COlePasteSpecialDialog::DoModal() {
  // Clearing the last result first means that every early return leaves no format selected. The
  // data of an earlier run is released before the clipboard is attached again.
  m_selectedFormat = 0;
  m_pasteLink = false;
  m_data.Release();
  if (!m_data.AttachClipboard()) return IDCANCEL;
  const std::vector<const Entry*> offered = OfferedEntries();
  if (offered.empty()) return IDCANCEL;
  int choice = -1;
  bool link = (m_flags & PSF_SELECTPASTELINK) != 0;
  UiTestDriver::Answer answer;
  if (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::ModalDialog, &answer)) {
    if (!CreateEx(0, nullptr, "Paste Special", WS_POPUP | WS_CAPTION, 0, 0, 100, 100, Owner(), nullptr))
      return IDCANCEL;
    CString names;
    for (const Entry* entry : offered) names += entry->name + "\n";
    AddScriptField(kPasteSpecialEntriesField, names);
    AddScriptField(kPasteSpecialChoiceField, "1");
    AddScriptField(kPasteSpecialLinkField, link ? "1" : "0");
    // A script without an answer function counts as a cancel.
    const INT_PTR answered = answer ? answer(m_hWnd, "Paste Special") : IDCANCEL;
    BOOL translated = FALSE;
    // The fields must be read before DestroyWindow, which takes them away with the window.
    const UINT index = ::GetDlgItemInt(m_hWnd, kPasteSpecialChoiceField, &translated, FALSE);
    link = FieldIsSet(m_hWnd, kPasteSpecialLinkField);
    DestroyWindow();
    // The script counts from 1 and the vector from 0: "2" picks offered[1]. With three entries,
    // "0", "4" or text that is no number leaves choice at -1, which ends as IDCANCEL.
    if (answered == IDOK && translated && index >= 1 && index <= offered.size()) choice = static_cast<int>(index) - 1;
  } else if (!ui::PromptsUnattended()) {
    choice = RunToolkitDialog(offered, &link);
  }
  if (choice < 0) return IDCANCEL;
  const Entry* chosen = offered[static_cast<size_t>(choice)];
  m_selectedFormat = chosen->format;
  m_selectedKind = chosen->kind;
  // The wish for a link, from flag or script, counts only if the chosen entry can be linked;
  // otherwise it becomes a normal paste.
  m_pasteLink = link && chosen->link;
  return IDOK;
}

int COlePasteSpecialDialog::RunToolkitDialog(const std::vector<const Entry*>& offered, bool* link) {
  QDialog dialog(OwnerWidget(Owner()));
  dialog.setWindowTitle(QStringLiteral("Paste Special"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* paste = new QRadioButton(QStringLiteral("&Paste"), &dialog);
  auto* pasteLink = new QRadioButton(QStringLiteral("Paste &Link"), &dialog);
  (*link ? pasteLink : paste)->setChecked(true);
  auto* list = new QListWidget(&dialog);
  // Items are added in the order of offered and never sorted, so a list row is also an index into
  // offered.
  for (const Entry* entry : offered) list->addItem(ui::ToQt(entry->name));
  list->setCurrentRow(0);
  // On a row that cannot be linked, Paste is checked as well as Paste Link disabled, as a disabled
  // button could otherwise stay checked. Going back to a linkable row enables the button but does
  // not check it again.
  auto enableLink = [&] {
    const int row = list->currentRow();
    const bool linkable = row >= 0 && offered[static_cast<size_t>(row)]->link;
    pasteLink->setEnabled(linkable);
    if (!linkable) paste->setChecked(true);
  };
  QObject::connect(list, &QListWidget::currentRowChanged, &dialog, enableLink);
  // Row 0 was made current before the signal was connected, so its state has to be set by hand
  // once.
  enableLink();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  layout->addWidget(new QLabel(QStringLiteral("As:"), &dialog));
  layout->addWidget(paste);
  layout->addWidget(pasteLink);
  layout->addWidget(list);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return -1;
  *link = pasteLink->isChecked();
  return list->currentRow();
}

COlePasteSpecialDialog::Selection COlePasteSpecialDialog::GetSelectionType() const {
  // The link choice outranks the kind: an entry of the program's own pasted as a link answers
  // pasteLink, not pasteOther.
  if (m_pasteLink) return pasteLink;
  switch (m_selectedKind) {
    case Kind::Embed:
      return pasteNormal;
    case Kind::Picture:
      return pasteStatic;
    case Kind::Own:
      break;
  }
  return pasteOther;
}

BOOL COlePasteSpecialDialog::CreateItem(COleClientItem* item) {
  // Format 0 means that no run of DoModal has ended in a choice.
  if (item == nullptr || m_selectedFormat == 0) return FALSE;
  switch (GetSelectionType()) {
    case pasteNormal:
      return item->CreateFromData(&m_data);
    case pasteStatic:
      return item->CreateStaticFromData(&m_data);
    case pasteLink:
    case pasteOther:
      break;
  }
  return FALSE;
}

// ---- Insert Object ----

COleInsertDialog::COleInsertDialog(DWORD flags, CWnd* parent) : CCommonDialog(parent), m_flags(flags) {}

COleInsertDialog::Selection COleInsertDialog::GetSelectionType() const {
  // The link flag matters only together with the file flag: 0x18 gives linkToFile, 0x08
  // insertFromFile, and 0x10 alone createNewItem.
  if ((m_flags & IOF_SELECTCREATEFROMFILE) == 0) return createNewItem;
  return (m_flags & IOF_CHECKLINK) != 0 ? linkToFile : insertFromFile;
}

INT_PTR COleInsertDialog::DoModal() {
  UiTestDriver::Answer answer;
  if (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::ModalDialog, &answer)) {
    if (!CreateEx(0, nullptr, "Insert Object", WS_POPUP | WS_CAPTION, 0, 0, 100, 100, Owner(), nullptr))
      return IDCANCEL;
    AddScriptField(kInsertObjectFromFileField, (m_flags & IOF_SELECTCREATEFROMFILE) != 0 ? "1" : "0");
    AddScriptField(kInsertObjectFileField, m_pathName);
    AddScriptField(kInsertObjectLinkField, (m_flags & IOF_CHECKLINK) != 0 ? "1" : "0");
    AddScriptField(kInsertObjectTypeField, m_typeName);
    const INT_PTR answered = answer ? answer(m_hWnd, "Insert Object") : IDCANCEL;
    const bool fromFile = FieldIsSet(m_hWnd, kInsertObjectFromFileField);
    const bool link = FieldIsSet(m_hWnd, kInsertObjectLinkField);
    // Path and type are copied out while the window still exists, but reach the members only after
    // IDOK, so a cancel leaves the earlier values as they were.
    const CString path = AfxGetWindowText(::GetDlgItem(m_hWnd, kInsertObjectFileField));
    const CString type = AfxGetWindowText(::GetDlgItem(m_hWnd, kInsertObjectTypeField));
    DestroyWindow();
    if (answered != IDOK) return IDCANCEL;
    // The three choice bits are cleared before the new ones are set, so that new and from-file
    // never stand together; other flags survive. Starting from 0x18 with the from-file field set
    // to "0", the result is 0x04, and the link bit is dropped too.
    m_flags &= ~(IOF_SELECTCREATENEW | IOF_SELECTCREATEFROMFILE | IOF_CHECKLINK);
    m_flags |= fromFile ? IOF_SELECTCREATEFROMFILE : IOF_SELECTCREATENEW;
    if (fromFile && link) m_flags |= IOF_CHECKLINK;
    m_pathName = path;
    m_typeName = type;
    return IDOK;
  }
  if (ui::PromptsUnattended()) return IDCANCEL;
  return RunToolkitDialog() ? IDOK : IDCANCEL;
}

bool COleInsertDialog::RunToolkitDialog() {
  QDialog dialog(OwnerWidget(Owner()));
  dialog.setWindowTitle(QStringLiteral("Insert Object"));
  auto* layout = new QVBoxLayout(&dialog);
  // Both radio buttons share the dialog as parent, which makes Qt treat them as exclusive:
  // checking one unchecks the other.
  auto* createNew = new QRadioButton(QStringLiteral("Create &New"), &dialog);
  auto* fromFile = new QRadioButton(QStringLiteral("Create from &File"), &dialog);
  (((m_flags & IOF_SELECTCREATEFROMFILE) != 0) ? fromFile : createNew)->setChecked(true);
  // No server registers an object type here: the list stays empty.
  auto* types = new QListWidget(&dialog);
  auto* path = new QLineEdit(ui::ToQt(m_pathName), &dialog);
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), &dialog);
  auto* link = new QCheckBox(QStringLiteral("&Link"), &dialog);
  link->setChecked((m_flags & IOF_CHECKLINK) != 0);
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    const QString chosen = QFileDialog::getOpenFileName(&dialog, QStringLiteral("Browse"), path->text());
    // An empty name means the file dialog was cancelled; the path already typed is kept.
    if (!chosen.isEmpty()) path->setText(chosen);
  });
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(path);
  fileRow->addWidget(browse);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(createNew);
  layout->addWidget(types);
  layout->addWidget(fromFile);
  layout->addLayout(fileRow);
  layout->addWidget(link);
  layout->addWidget(buttons);
  // Returning before any member is written keeps flags, path and type unchanged on cancel.
  if (dialog.exec() != QDialog::Accepted) return false;
  m_flags &= ~(IOF_SELECTCREATENEW | IOF_SELECTCREATEFROMFILE | IOF_CHECKLINK);
  m_flags |= fromFile->isChecked() ? IOF_SELECTCREATEFROMFILE : IOF_SELECTCREATENEW;
  if (fromFile->isChecked() && link->isChecked()) m_flags |= IOF_CHECKLINK;
  m_pathName = ui::FromQt(path->text());
  // Without a current item, as with an empty list, m_typeName keeps its earlier value.
  if (QListWidgetItem* item = types->currentItem()) m_typeName = ui::FromQt(item->text());
  return true;
}

BOOL COleInsertDialog::CreateItem(COleClientItem* item) {
  (void)item;
  return FALSE;
}
