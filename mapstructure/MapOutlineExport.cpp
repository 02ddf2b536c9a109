// Export to Outline: a map's topic tree as a plain-text, HTML or RTF
// outline. Each outline is built whole in memory, its line feeds written
// as CR LF, and published through the safe-save path, so a failing disk
// leaves the old file and nothing is opened.
#include <memory>
#include <utility>
#include <vector>

#include "core/CBatchPointerSet.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/NumericHelpers.h"
#include "core/PathsAndLinks.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/CTopicTree.h"
#include "mapstructure/IMapCommandHost.h"
#include "mapstructure/OutlineExportOptions.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CRtfWriter.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "resources/resource.h"

namespace {

constexpr int kOutlineCentralTheme = 1;
// Twips of left indent per level of the RTF outline.
constexpr int kOutlineRtfIndent = 367;

// Shared by the options dialog and the node writers, which read it directly instead of taking the
// options as a parameter. The accepted options must therefore be stored here before writing
// starts.
COutlineExportOptions g_outlineOptions;
BYTE g_outlineType = kOutlineText;

// One tree of a page (null for a page's own entry, which the HTML outline
// marks with its anchor).
struct COutlineTreeEntry {
  // Counted from 1. An entry whose tree is null stands for the page itself, so loops over the
  // entries must test the tree before using it.
  int page = 0;
  std::unique_ptr<CTopicTree> tree;
};

CMapObject* OutlineTopicOf(const CTopicTreeNode* node) {
  // The cast is unchecked, so every node handed to these helpers must carry a CMapObject or null
  // as its payload.
  return node != nullptr ? static_cast<CMapObject*>(node->GetPayload()) : nullptr;
}

CTextBlock* OutlineTextBlockOf(CMapObject* topic) {
  // Null when the topic's block 0 is missing or is not a CTextBlock; the writers then fall back to
  // the plain text.
  return topic != nullptr ? dynamic_cast<CTextBlock*>(topic->GetTextBlock(0)) : nullptr;
}

const CDrawing* OutlineDrawingOf(CMapObject* topic) {
  const CPageContext* context = topic != nullptr ? topic->GetPageContext() : nullptr;
  return context != nullptr ? context->GetDrawing() : nullptr;
}

CString OutlineMarker(UINT id) { return ">>" + LoadText(id); }

// The document's title without what follows its last ".".
CString OutlineDocumentName(CPlexarDoc* document) {
  CString title = document != nullptr ? document->GetTitle() : CString();
  // Only the last dot counts: "plan.v2.map" becomes "plan.v2", and a title without a dot is
  // returned whole.
  const int dot = title.ReverseFind('.');
  return dot >= 0 ? title.Left(dot) : title;
}

// The Title property, or the document's name without its extension.
CString OutlineTitle(CPlexarDoc* document) {
  const CString property = document != nullptr ? document->m_Drawing.GetTitle() : CString();
  return property.IsEmpty() ? OutlineDocumentName(document) : property;
}

// Without leading spaces, tabs, line feeds and carriage returns, and
// without trailing line feeds.
CString OutlineTrimmedText(const CString& text) {
  // Only line feeds are cut at the end, so " \tPlan \n\n" becomes "Plan " with its trailing space
  // kept. Text made up of blanks alone gives an empty string, because last stops at first.
  int first = 0;
  while (first < text.GetLength() &&
         (text[first] == ' ' || text[first] == '\t' || text[first] == '\n' || text[first] == '\r'))
    ++first;
  int last = text.GetLength();
  while (last > first && text[last - 1] == '\n') --last;
  return text.Mid(first, last - first);
}

// The topic's text in RTF, its bytes read in the code page of its first
// run's font: text in the document's page keeps its bytes, any other is
// written as characters (\uN) that readers take whatever their page.
void AppendOutlineRtfText(std::string& out, CMapObject* topic, const CString& text) {
  // The system code page is the fallback when the topic has no text run, no drawing can be
  // reached, or the font's charset maps to no code page.
  UINT codePage = GetACP();
  if (CTextBlock* block = OutlineTextBlockOf(topic); block != nullptr && block->m_Character.GetSize() > 0) {
    const CDrawing* drawing = OutlineDrawingOf(topic);
    if (drawing != nullptr && block->m_Character[0] != nullptr) {
      const BYTE charset = drawing->GetFont(block->m_Character[0]->Font.GetValue()).m_Charset;
      const UINT runPage = CharsetToCodePage(charset);
      if (runPage != 0) codePage = runPage;
    }
  }
  // A control word that a digit or a blank after it would run into.
  bool openWord = false;
  int start = 0;
  // Appends the text from start up to end, which never includes a line feed. An empty piece
  // returns at once and leaves openWord set, so the flag still applies to the next text after
  // several line feeds in a row.
  const auto piece = [&](int end) {
    if (end <= start) return;
    const std::string_view bytes(text.c_str() + start, static_cast<std::size_t>(end - start));
    std::string escaped;
    // Text already in the system code page is escaped byte by byte without conversion; other text
    // goes through UTF-16 first.
    if (codePage == GetACP()) {
      for (char c : bytes) escaped += RtfEscapeByte(static_cast<BYTE>(c)).Str();
    } else {
      CRtfWriter::AppendEscapedText(escaped, CodePageToUtf16(bytes, codePage), GetACP());
    }
    // A digit would be read as part of the number in \sb0, and a blank would be swallowed as the
    // delimiter. "Q1\n2024" therefore becomes "Q1\par\sb0 2024", with a space that ends the
    // control word and does not show.
    if (openWord && !escaped.empty() && (escaped[0] == ' ' || (escaped[0] >= '0' && escaped[0] <= '9'))) out += ' ';
    out += escaped;
    openWord = false;
  };
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] != '\n') continue;
    piece(i);
    out += "\\par\\sb0";
    openWord = true;
    start = i + 1;
  }
  // Writes what follows the last line feed, or the whole text when it has none.
  piece(text.GetLength());
}

std::string OutlineRtfEscaped(const CString& text) { return RtfEscapeText(text).Str(); }

// Line feeds as CR LF, as a file written in text mode has them.
std::string OutlineWithCrLf(const std::string& text) {
  std::string out;
  // The extra sixteenth is only a guess at the number of line feeds; the string grows further if
  // there are more.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void ReportOutlineNotWritten() { ShowPrompt(LoadText(IDS_LINKED_FILE_NOT_OPENED), CString(), MB_ICONEXCLAMATION); }

// The whole file or nothing.
int WriteOutlineFile(const CString& path, const std::string& content) {
  // The conversion to CR LF happens here once for all three formats, so the writers put out a
  // plain "\n".
  const std::string bytes = OutlineWithCrLf(content);
  CSafeSaveFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &error)) {
    ReportOutlineNotWritten();
    return 0;
  }
  try {
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Commit comes last, after the complete content was written. An exception from either call
    // reports the failure and returns 0, so the caller does not open the result.
    file.Commit();
  } catch (CException& e) {
    e.Delete();
    ReportOutlineNotWritten();
    return 0;
  }
  return 1;
}

// Runs the options dialog for type; false when it was cancelled.
bool AskOutlineOptions(BYTE type) {
  // The type is remembered even if the dialog is then cancelled, and ExportOutline proposes it the
  // next time. The options are stored only on acceptance, because the dialog works on a copy.
  g_outlineType = type;
  IMapCommandHost* host = GetMapCommandHost();
  COutlineExportOptions options = g_outlineOptions;
  if (host == nullptr || !host->RunOutlineExportDialog(type, options)) return false;
  g_outlineOptions = options;
  return true;
}

// A writer's body: builds the outline, then writes it; running out of
// memory on the way writes nothing.
template <class Build>
int WriteOutline(const CString& path, Build build) {
  std::string content;
  try {
    // Building finishes before any file is opened, so a failure here leaves the target path
    // untouched.
    build(content);
  } catch (const std::bad_alloc&) {
    ShowPrompt(LoadText(IDS_OUT_OF_MEMORY), CString(), MB_ICONEXCLAMATION);
    return 0;
  } catch (CMemoryException& e) {
    e.Delete();
    ShowPrompt(LoadText(IDS_OUT_OF_MEMORY), CString(), MB_ICONEXCLAMATION);
    return 0;
  }
  return WriteOutlineFile(path, content);
}

}  // namespace

COutlineExportOptions& OutlineExportOptions() { return g_outlineOptions; }
BYTE& RememberedOutlineType() { return g_outlineType; }
void ResetOutlineExportSettingsForTesting() {
  g_outlineOptions = COutlineExportOptions();
  g_outlineType = kOutlineText;
}

// ---- Trees ----

CTopicTree* CMapOperations::BuildTopicTree(CMapObject* topic) {
  // The caller owns the returned tree and must delete it. Null means either a null topic or memory
  // running out; a tree only partly built is freed by the unique_ptr. The tree starts at
  // topic->GetRoot(), which need not be the topic passed in.
  if (topic == nullptr) return nullptr;
  try {
    auto tree = std::make_unique<CTopicTree>(topic->GetRoot());
    AddTopicChildren(tree->GetRoot());
    return tree.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (CMemoryException& e) {
    e.Delete();
    return nullptr;
  }
}

void CMapOperations::AddTopicChildren(CTopicTreeNode* node) {
  if (node == nullptr || OutlineTopicOf(node) == nullptr) return;
  // The walk keeps its own stack, so no depth of map exhausts the
  // thread's; a parent ring from a damaged file is entered once.
  std::vector<CTopicTreeNode*> pending{node};
  // An open-addressed set: a tree of a whole map takes thousands of
  // topics, which a node-based set would allocate one by one.
  CBatchPointerSet<const CMapObject> seen;
  // The root is entered first, so a child list that leads back to it cannot attach it again below
  // itself.
  seen.Insert(OutlineTopicOf(node));
  while (!pending.empty()) {
    CTopicTreeNode* current = pending.back();
    pending.pop_back();
    CMapObjectArray& children = OutlineTopicOf(current)->ArrangeChildren(true);
    for (int i = 0; i < children.GetSize(); ++i) {
      CMapObject* child = children[i];
      // Null children are skipped, and a topic reachable from two parents is attached only under
      // the one processed first.
      if (child == nullptr || !seen.Insert(child)) continue;
      current->AddChild(child);
      // Fetches the node that AddChild has just appended at the end. The stack keeps plain node
      // pointers, so nodes must stay in place while others are added. Children are processed last
      // first, but each list was already attached in order, so the finished tree keeps the map's
      // order.
      pending.push_back(current->GetChild(current->GetSize() - 1));
    }
  }
}

CString CMapOperations::MakeOutlineNumber(const CString& parent, int index) {
  CString number;
  // The first level has no parent number: an empty parent and index 3 give "3", while parent "2"
  // and index 1 give "2.1".
  if (parent.IsEmpty()) {
    number.Format("%d", index);
  } else {
    number.Format("%s.%d", parent.c_str(), index);
  }
  return number;
}

void CMapOperations::CollectOutlineFormats(CTopicTreeNode* node, CFontMap& fonts, CDWordArray& colours) {
  // Goes through the topics in the order in which they are written, adding to both lists.
  // WriteRtfOutline calls it for every tree before it writes the font and colour tables, so that
  // the tables cover all topics.
  std::vector<CTopicTreeNode*> pending{node};
  while (!pending.empty()) {
    CTopicTreeNode* current = pending.back();
    pending.pop_back();
    if (current == nullptr) continue;
    if (CTextBlock* block = OutlineTextBlockOf(OutlineTopicOf(current))) {
      if (m_pDocument != nullptr) block->CollectRunFonts(fonts, m_pDocument->m_Drawing.GetFontTable());
      block->CollectRunColors(colours);
    }
    for (int i = current->GetSize() - 1; i >= 0; --i) pending.push_back(current->GetChild(i));
  }
}

namespace {

// The trees an outline writes: topic's, or each central theme's of every
// page in page order, each page preceded by an entry of its own. The page
// context's current page is put back afterwards.
std::vector<COutlineTreeEntry> CollectOutlineTrees(CPlexarDoc* document, CPageContext* context, CMapObject* topic) {
  std::vector<COutlineTreeEntry> trees;
  auto build = [](CMapObject* root) {
    std::unique_ptr<CTopicTree> tree(CMapOperations::BuildTopicTree(root));
    // BuildTopicTree reports lack of memory as null; throwing turns that into the message and the
    // abort in WriteOutline instead of an outline with a tree left out.
    if (tree == nullptr) throw std::bad_alloc();
    return tree;
  };
  if (topic != nullptr) {
    // A single topic gives exactly one entry and no page entry, and the page context is not
    // touched.
    trees.push_back({1, build(topic)});
    return trees;
  }
  // Without a document or a page context there are no trees, so a whole-map export then holds no
  // topics. The writers pass m_pPageContext, which BeginOperation sets and EndOperation clears.
  if (document == nullptr || context == nullptr) return trees;
  struct PageRestore {
    CPageContext* context;
    CMapPage* page;
    // Being a destructor, this also puts the page back when build throws partway through the
    // pages.
    ~PageRestore() { context->SetCurrentPage(page); }
  } restore{context, context->GetCurrentPage()};
  CDrawing& drawing = document->m_Drawing;
  for (int i = 0; i < drawing.GetPageCount(); ++i) {
    CMapPage* page = drawing.GetPage(i);
    if (page == nullptr) continue;
    document->PreparePage(page, context);
    context->SetCurrentPage(page);
    // Missing pages are skipped without renumbering the rest: if the second of three is null, the
    // entries carry pages 1 and 3.
    trees.push_back({i + 1, nullptr});
    CMapObject* root = page->GetRootGroup();
    for (int m = 0; root != nullptr && m < root->GetMemberCount(); ++m) {
      CMapObject* member = root->GetMember(m);
      if (member != nullptr && member->GetElementType() == kOutlineCentralTheme) trees.push_back({i + 1, build(member)});
    }
  }
  return trees;
}

// Raises the page context's export flag for a scope: page links then name
// the anchors of the HTML outline.
class COutlineExportFlag {
 public:
  // The mode has to stay raised while the nodes are written, since that is when the link addresses
  // are asked for.
  explicit COutlineExportFlag(CPageContext* context) : m_pContext(context) {
    if (m_pContext != nullptr) m_pContext->SetOutputMode(1);
  }
  ~COutlineExportFlag() {
    // Sets the mode to 0 and not to its earlier value, so two of these must not be nested on one
    // context.
    if (m_pContext != nullptr) m_pContext->SetOutputMode(0);
  }
  // A copy would lower the flag at its own end, while the original is still in use.
  COutlineExportFlag(const COutlineExportFlag&) = delete;
  COutlineExportFlag& operator=(const COutlineExportFlag&) = delete;

 private:
  CPageContext* m_pContext;
};

// Visits the topics of node's tree in pre-order, each with its depth and
// number ("2.1"), with a stack of its own: trees read from files can be
// deep.
template <class Visit>
void WalkNumberedOutline(CTopicTreeNode* node, int depth, const CString& number, Visit visit) {
  struct Item {
    CTopicTreeNode* node;
    int depth;
    CString number;
  };
  // The starting node is visited with the number passed in, and the writers pass an empty one, so
  // a central theme shows no number and its branches become "1", "2" and so on.
  std::vector<Item> pending{{node, depth, number}};
  while (!pending.empty()) {
    Item item = std::move(pending.back());
    pending.pop_back();
    CMapObject* topic = OutlineTopicOf(item.node);
    // A node without a topic is left out together with everything below it.
    if (topic == nullptr) continue;
    visit(topic, item.depth, item.number);
    // Pushed from last to first so that child 1 is visited first. The number comes from the
    // position i, not from the visiting order, so the reversal does not affect it.
    for (int i = item.node->GetSize() - 1; i >= 0; --i)
      pending.push_back(
          {item.node->GetChild(i), item.depth + 1, CMapOperations::MakeOutlineNumber(item.number, i + 1)});
  }
}

}  // namespace

// ---- Text ----

void CMapOperations::WriteTextOutlineNode(std::string& out, CTopicTreeNode* node, int depth, const CString& number) {
  const COutlineExportOptions& options = g_outlineOptions;
  const CString noteMarker = OutlineMarker(IDS_OUTLINE_NOTE_MARKER) + " ";
  const CString linkMarker = OutlineMarker(IDS_OUTLINE_LINK_MARKER) + " ";
  WalkNumberedOutline(node, depth, number, [&](CMapObject* topic, int itemDepth, const CString& itemNumber) {
    // The indent character is repeated once per level: a topic two levels below the theme gets
    // two, the theme itself none. Note and link lines are not indented.
    if (options.m_UseIndents) out.append(static_cast<std::size_t>(itemDepth), static_cast<char>(options.m_IndentChar));
    if (options.m_UseNumeration && !itemNumber.IsEmpty()) out += itemNumber.Str() + " ";
    out += OutlineTrimmedText(topic->GetText()).Str();
    out += '\n';
    if (options.m_IncludeNotes && !topic->PeekExtras().m_Description.IsEmpty())
      out += (noteMarker + topic->PeekExtras().m_Description).Str() + "\n";
    const CHyperlink* link = topic->GetHyperlink();
    if (options.m_IncludeHyperlinks && link != nullptr && !link->m_Target.IsEmpty())
      out += (linkMarker + link->m_Target).Str() + "\n";
  });
}

int CMapOperations::WriteTextOutline(const CString& path, CMapObject* topic) {
  if (!AskOutlineOptions(kOutlineText)) return 0;
  return WriteOutline(path, [&](std::string& out) {
    const std::vector<COutlineTreeEntry> trees = CollectOutlineTrees(m_pDocument, m_pPageContext, topic);
    bool first = true;
    for (const COutlineTreeEntry& entry : trees) {
      // Page entries matter only to the HTML outline. The marker line goes between trees, so the
      // first tree has none before it.
      if (entry.tree == nullptr) continue;
      if (!first) out += (OutlineMarker(IDS_NEW_MAP_MARKER) + "\n").Str();
      first = false;
      WriteTextOutlineNode(out, entry.tree->GetRoot(), 0, CString());
    }
  });
}

// ---- HTML ----

void CMapOperations::WriteHtmlOutlineNode(std::string& out, CTopicTreeNode* node) {
  const COutlineExportOptions& options = g_outlineOptions;
  // Kept in one variable so that the opening and closing tags of a list agree.
  const char* list = options.m_UseNumeration ? "OL" : "UL";
  // Entered nodes are written up to their children; a node is closed once
  // its last child has been.
  struct Item {
    CTopicTreeNode* node;
    bool closing;
  };
  // For a theme A with branches B and C the stack yields A, B, B closing, C, C closing, A closing.
  // With bullets that gives the text of A, then UL, two LI items and the closing UL tag.
  std::vector<Item> pending{{node, false}};
  while (!pending.empty()) {
    const Item item = pending.back();
    pending.pop_back();
    CTopicTreeNode* current = item.node;
    if (item.closing) {
      if (current != nullptr && current->GetSize() > 0) out += std::string("</") + list + ">\n";
      // The starting node is not a list item of its own, so it gets neither the opening nor the
      // closing LI tag.
      if (current != node) out += "</LI>\n";
      continue;
    }
    CMapObject* topic = OutlineTopicOf(current);
    if (current != node) out += "<LI>";
    // Pushed before the children, which lie above it on the stack and so are all written and
    // closed before this entry comes up again.
    pending.push_back({current, true});
    if (topic == nullptr) continue;
    CTextBlock* block = OutlineTextBlockOf(topic);
    if (options.m_IncludeFormatting) {
      std::string background;
      const CDrawing* drawing = OutlineDrawingOf(topic);
      if (block != nullptr && block->TextBkgnd.GetValue() != 0 && drawing != nullptr) {
        // The stored background is one higher than the palette index, with 0 for no background: a
        // stored 5 reads palette entry 4.
        const COLORREF colour = drawing->GetPaletteColor(static_cast<BYTE>(block->TextBkgnd.GetValue() - 1));
        background = " BGCOLOR=\"#" + ColorToHex(colour).Str() + "\"";
      }
      out += "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0" + background + "><TR><TD ALIGN=LEFT>\n";
    }
    const CString address = options.m_IncludeHyperlinks ? topic->GetHyperlinkAddress() : CString();
    // An empty address, whether the topic has no link or links are switched off, leaves out both
    // the opening and the closing anchor tag.
    if (!address.IsEmpty()) out += "<A HREF=\"" + HtmlEscape(address).Str() + "\">\n";
    if (options.m_IncludeFormatting && block != nullptr) {
      CString html;
      block->AppendHtml(html);
      // AppendHtml supplies markup, so its result must not be escaped again; the plain text in the
      // other branch has to be.
      out += html.Str();
    } else {
      out += HtmlEscape(topic->GetText()).Str();
    }
    if (!address.IsEmpty()) out += "</A>";
    if (options.m_IncludeFormatting) out += "</TD></TR></TABLE>";
    if (options.m_IncludeNotes && !topic->PeekExtras().m_Description.IsEmpty())
      out += "\n" + HtmlEscape(topic->PeekExtras().m_Description).Str();
    if (current->GetSize() > 0) {
      out += std::string("\n<") + list + ">\n";
      for (int i = current->GetSize() - 1; i >= 0; --i) pending.push_back({current->GetChild(i), false});
    }
  }
}

int CMapOperations::WriteHtmlOutline(const CString& path, CMapObject* topic) {
  if (!AskOutlineOptions(kOutlineHtml)) return 0;
  return WriteOutline(path, [&](std::string& out) {
    const std::string title = HtmlEscape(OutlineTitle(m_pDocument)).Str();
    out += "<HTML>\n<HEAD>\n";
    out += "<TITLE>" + title + "</TITLE>\n";
    // Inserted without escaping, so the resource text has to be valid HTML as it stands.
    out += LoadText(IDS_HTML_GENERATOR).Str() + "\n";
    out += "</HEAD>\n<BODY>\n<A NAME=\"TOP\"></A><H1>\n<CENTER>\n" + title + "\n</CENTER>\n</H1>\n<P><BR>\n";
    if (topic != nullptr) {
      const std::vector<COutlineTreeEntry> trees = CollectOutlineTrees(m_pDocument, m_pPageContext, topic);
      // The tree needs no null test here: for a given topic the single entry always holds one,
      // since a failed build throws.
      for (const COutlineTreeEntry& entry : trees) WriteHtmlOutlineNode(out, entry.tree->GetRoot());
    } else {
      // Raised only for the whole map, because only that form writes the page anchors below.
      COutlineExportFlag flag(m_pPageContext);
      const std::vector<COutlineTreeEntry> trees = CollectOutlineTrees(m_pDocument, m_pPageContext, nullptr);
      out += "<OL TYPE=I>\n";
      for (const COutlineTreeEntry& entry : trees) {
        if (entry.tree == nullptr) {
          CString anchor;
          // The number is the page position counted from 1 and is written even for a page without
          // central themes, so a link to an empty page still has a target.
          anchor.Format("<A NAME=\"Map-%d\"></A>\n", entry.page);
          out += anchor.Str();
          continue;
        }
        WriteHtmlOutlineNode(out, entry.tree->GetRoot());
      }
      out += "</OL>\n";
    }
    out += "<HR>\n<A HREF=\"#TOP\"><CENTER>" + HtmlEscape(LoadText(IDS_OUTLINE_BACK_TO_TOP)).Str() +
           "</CENTER></A>\n</BODY>\n</HTML>";
  });
}

// ---- RTF ----

void CMapOperations::WriteRtfOutlineNode(std::string& out, CTopicTreeNode* node, int depth, const CString& number,
                                         const CDWordArray* colours) {
  const COutlineExportOptions& options = g_outlineOptions;
  const std::string noteMarker = OutlineRtfEscaped(OutlineMarker(IDS_OUTLINE_NOTE_MARKER));
  const std::string linkMarker = OutlineRtfEscaped(OutlineMarker(IDS_OUTLINE_LINK_MARKER));
  WalkNumberedOutline(node, depth, number, [&](CMapObject* topic, int itemDepth, const CString& itemNumber) {
    // The indent is the depth times 367 twips: a topic two levels below the theme gets \li734. The
    // multiplication is done in long long so that a very deep tree does not overflow an int.
    out += "\n\\li" + std::to_string(static_cast<long long>(itemDepth) * kOutlineRtfIndent) + "\\sb200";
    if (options.m_UseNumeration && !itemNumber.IsEmpty()) out += "{\\fs24 " + itemNumber.Str() + " }";
    CTextBlock* block = OutlineTextBlockOf(topic);
    if (options.m_IncludeFormatting && block != nullptr) {
      CString rtf;
      // The colours are the array from which WriteRtfOutline wrote the colour table. It is null
      // only when formatting is off, and this branch is then not taken.
      block->AppendRtf(rtf, 0, colours);
      out += rtf.Str();
    } else {
      out += "{\\fs32 \\b ";
      // The braces keep size and bold from reaching the next paragraph. RTF sizes are in half
      // points, so \fs32 is 16 points.
      AppendOutlineRtfText(out, topic, topic->GetText());
      out += "\\b0}\\par\\sb0";
    }
    if (options.m_IncludeNotes && !topic->PeekExtras().m_Description.IsEmpty())
      out += "\n{\\fs20 " + noteMarker + " " + OutlineRtfEscaped(topic->PeekExtras().m_Description) + "}\\par";
    const CHyperlink* link = topic->GetHyperlink();
    if (options.m_IncludeHyperlinks && link != nullptr && !link->m_Target.IsEmpty())
      out += "\n{\\fs20 " + linkMarker + " " + OutlineRtfEscaped(link->m_Target) + "}\\par";
  });
}

int CMapOperations::WriteRtfOutline(const CString& path, CMapObject* topic) {
  if (!AskOutlineOptions(kOutlineRtf)) return 0;
  return WriteOutline(path, [&](std::string& out) {
    const CString title = OutlineTitle(m_pDocument);
    out += "{\\rtf1 \\ansi";
    // Collected before the tables are written, since an RTF reader expects the fonts and colours
    // ahead of the text that uses them.
    const std::vector<COutlineTreeEntry> trees = CollectOutlineTrees(m_pDocument, m_pPageContext, topic);
    CFontMap fonts;
    CDWordArray colours;
    const bool formatting = g_outlineOptions.m_IncludeFormatting != 0;
    if (formatting) {
      for (const COutlineTreeEntry& entry : trees)
        if (entry.tree != nullptr) CollectOutlineFormats(entry.tree->GetRoot(), fonts, colours);
      out += "\n{\\fonttbl";
      for (int i = 0; i < fonts.GetCount(); ++i) {
        const CFontMapEntry* font = fonts.GetAt(i);
        if (font == nullptr) continue;
        const CString face(font->m_Font.m_FaceName, font->m_Font.GetFaceNameLength());
        // The font is declared under its id in the map and not under the loop index, so a skipped
        // null entry does not shift the numbers of those after it.
        out += "{\\f" + std::to_string(font->m_Id) + "\\fnil\\fcharset" + std::to_string(font->m_Font.m_Charset) + " " +
               OutlineRtfEscaped(face) + ";}";
      }
      out += "}";
      out += "\n{\\colortbl ";
      // Written in array order, because RTF text refers to a colour by its position in the table.
      for (int i = 0; i < colours.GetSize(); ++i) {
        const COLORREF colour = colours[i];
        out += "\\red" + std::to_string(GetRValue(colour)) + "\\green" + std::to_string(GetGValue(colour)) + "\\blue" +
               std::to_string(GetBValue(colour)) + "; ";
      }
      out += "}";
    }
    out += "\n\\viewkind4\\uc1";
    out += "\n{\\info {\\title " + OutlineRtfEscaped(title) + "}";
    if (m_pDocument != nullptr) {
      const CDrawing& drawing = m_pDocument->m_Drawing;
      const std::pair<const char*, CString> properties[] = {
          {"author", drawing.GetAuthor()}, {"company", drawing.GetCompany()}, {"subject", drawing.GetSubject()}};
      for (const auto& [name, value] : properties)
        if (!value.IsEmpty()) out += std::string("{\\") + name + " " + OutlineRtfEscaped(value) + "}";
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString created;
    // The second closing brace ends the info group opened above, so this block must stay the last
    // thing written into it.
    created.Format("{\\creatim\\yr%d\\mo%d\\dy%d\\hr%d\\min%d\\sec%d}}", now.wYear, now.wMonth, now.wDay, now.wHour,
                   now.wMinute, now.wSecond);
    out += created.Str();
    out += "\n\\pard\\qc\\b\\fs40 " + OutlineRtfEscaped(title) + "\\b0";
    for (const COutlineTreeEntry& entry : trees) {
      if (entry.tree == nullptr) continue;
      // Ends the paragraph before it and returns to left alignment; without it the topics would
      // stay centred like the title.
      out += "\n\\par\\ql";
      WriteRtfOutlineNode(out, entry.tree->GetRoot(), 0, CString(), formatting ? &colours : nullptr);
    }
    // Closes the group opened by {\rtf1 at the start.
    out += "}";
  });
}

// ---- The command ----

int CMapOperations::ExportOutline(CMapObject* topic) {
  IMapCommandHost* host = GetMapCommandHost();
  if (host == nullptr) return 0;
  const CString name = OutlineDocumentName(m_pDocument);
  const CString filter = LoadText(IDS_FILTER_TXT) + "|*.txt|" + LoadText(IDS_FILTER_HTML_OUTLINE) + "|*.html|" +
                         LoadText(IDS_FILTER_RTF_OUTLINE) + "|*.rtf||";
  // Indexed by the outline type and listed in the same order as the filters above. The filter
  // position passed to the host counts from 1, hence type + 1.
  static const char* const kExtensions[] = {"txt", "html", "rtf"};
  // Falls back to text if the remembered value is out of range, which would otherwise index past
  // the extensions.
  const BYTE type = g_outlineType <= kOutlineRtf ? g_outlineType : static_cast<BYTE>(kOutlineText);
  CString path;
  for (;;) {
    if (!host->AskOutlineExportPath(name, kExtensions[type], filter, type + 1, path)) return 0;
    // A read-only choice shows the message and asks again; the loop ends with a writable path or
    // with the user cancelling.
    if (!CSafeSaveFile::IsReadOnly(path)) break;
    ShowPrompt(LoadText(IDS_THE_FILE) + " " + path + " " + LoadText(IDS_IS_READ_ONLY), LoadText(IDS_OUTLINE_WRITE_TABLE),
               MB_ICONEXCLAMATION);
  }
  // The extension after the name's last dot; a dot in a folder name is none.
  CString extension;
  const int dot = path.ReverseFind('.');
  // For "C:\v1.2\plan" the last dot lies before the last backslash, so there is no extension. When
  // neither a dot nor a separator is found, all the searches give -1 and the test fails as well.
  if (dot > path.ReverseFind('/') && dot > path.ReverseFind('\\')) extension = path.Mid(dot + 1);
  extension.MakeUpper();
  int written = 0;
  // The extension typed by the user decides the format, not the chosen filter. Anything other than
  // HTML, HTM or RTF, including no extension, is written as text.
  if (extension == "HTML" || extension == "HTM") {
    written = WriteHtmlOutline(path, topic);
  } else if (extension == "RTF") {
    written = WriteRtfOutline(path, topic);
  } else {
    written = WriteTextOutline(path, topic);
  }
  // Cancelled options and failed writes both return 0, so only an outline that was written in full
  // is opened.
  if (written == 1) host->OpenExportedOutline(path);
  return written;
}
