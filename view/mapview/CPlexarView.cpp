// The map view's window: construction and destruction, the back buffer,
// resizing, focus, typing into a topic and the keys it takes before
// translation.
#include "view/mapview/CPlexarView.h"

#include <cstdlib>
#include <cstring>

#include "app/controls/CTextNoteBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/ResourceException.h"
#include "platform/base/RichEditTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/shell/ResourceTypes.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "view/interaction/CRichEditEx.h"

// Routes the map view's messages and commands to their handlers and keeps up the window state
// those handlers share: the page context, the memory bitmap, the text editor and the tip window.
// The constructor allocates the objects, OnCreate gives them windows and GDI resources, OnDestroy
// takes the child windows down and the destructor frees the rest. OnSize carries a new client size
// to the page context, the scrolling, the open editor, the zoom and the bitmap, in that order.
// Keys reach PreTranslateMessage before OnChar, and m_pEditedShape tells both whether text is
// being edited.
IMPLEMENT_DYNCREATE(CPlexarView, CView)

BEGIN_MESSAGE_MAP(CPlexarView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_COMMAND_RANGE(CPlexarView::ID_SELECT_LEFT_TOPIC, CPlexarView::ID_SELECT_LOWER_TOPIC, OnSelectNeighbourTopic)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_MBUTTONDOWN()
ON_COMMAND(ID_SET_ACTIVE_PAGE, OnSetActivePage)
ON_COMMAND(ID_VIEW_PREVIOUS_PAGE, OnViewPreviousPage)
ON_COMMAND(ID_VIEW_NEXT_PAGE, OnViewNextPage)
ON_UPDATE_COMMAND_UI(ID_VIEW_PREVIOUS_PAGE, OnUpdateViewPageSwitch)
ON_UPDATE_COMMAND_UI(ID_VIEW_NEXT_PAGE, OnUpdateViewPageSwitch)
// Zoom
ON_COMMAND(32799, OnViewZoomIn)
ON_UPDATE_COMMAND_UI(32799, OnUpdateViewZoomIn)
ON_COMMAND(32813, OnViewZoomOut)
ON_UPDATE_COMMAND_UI(32813, OnUpdateViewZoomOut)
ON_COMMAND(32815, OnViewZoomBox)
ON_UPDATE_COMMAND_UI(32815, OnUpdateViewZoomBox)
ON_COMMAND(32802, OnViewLastZoom)
ON_UPDATE_COMMAND_UI(32802, OnUpdateViewLastZoom)
ON_COMMAND(32803, OnViewActualSize)
ON_UPDATE_COMMAND_UI(32803, OnUpdateViewZoom100)
ON_COMMAND(32804, OnViewPageWidth)
ON_UPDATE_COMMAND_UI(32804, OnUpdateViewPageWidth)
ON_COMMAND(32805, OnViewWholePage)
ON_UPDATE_COMMAND_UI(32805, OnUpdateViewWholePage)
ON_COMMAND(33292, OnViewWholeMap)
ON_UPDATE_COMMAND_UI(33292, OnUpdateViewWholeMap)
ON_COMMAND(32809, OnViewZoom100)
ON_UPDATE_COMMAND_UI(32809, OnUpdateViewZoom100)
ON_COMMAND(33226, OnViewZoom125)
ON_UPDATE_COMMAND_UI(33226, OnUpdateViewZoom125)
ON_COMMAND(32808, OnViewZoom150)
ON_UPDATE_COMMAND_UI(32808, OnUpdateViewZoom150)
ON_COMMAND(32807, OnViewZoom200)
ON_UPDATE_COMMAND_UI(32807, OnUpdateViewZoom200)
ON_COMMAND(32806, OnViewZoom400)
ON_UPDATE_COMMAND_UI(32806, OnUpdateViewZoom400)
ON_COMMAND(32811, OnViewZoom50)
ON_UPDATE_COMMAND_UI(32811, OnUpdateViewZoom50)
ON_COMMAND(32810, OnViewZoom75)
ON_UPDATE_COMMAND_UI(32810, OnUpdateViewZoom75)
ON_COMMAND(32812, OnViewZoomCustom)
ON_CONTROL(CBN_DROPDOWN, 1171, OnZoomComboDropDown)
ON_CONTROL(CBN_CLOSEUP, 1171, OnZoomComboCloseUp)
ON_CONTROL(CBN_KILLFOCUS, 1171, OnZoomComboKillFocus)
ON_WM_TIMER()
ON_COMMAND(57648, OnWindowNew)
// Pages
ON_COMMAND(CPlexarView::ID_PAGE_ADD, OnPageAdd)
ON_UPDATE_COMMAND_UI(CPlexarView::ID_PAGE_ADD, OnUpdatePageAdd)
ON_COMMAND(CPlexarView::ID_PAGE_DELETE, OnPageDelete)
ON_UPDATE_COMMAND_UI(CPlexarView::ID_PAGE_DELETE, OnUpdatePageDelete)
ON_UPDATE_COMMAND_UI(CPlexarView::ID_PAGE_DELETE_CURRENT, OnUpdatePageDelete)
ON_COMMAND(CPlexarView::ID_PAGE_REORDER, OnPageReorder)
ON_UPDATE_COMMAND_UI(CPlexarView::ID_PAGE_REORDER, OnUpdatePageReorder)
ON_COMMAND(CPlexarView::ID_PAGE_PROPERTIES, OnPageProperties)
ON_UPDATE_COMMAND_UI(CPlexarView::ID_PAGE_PROPERTIES, OnUpdatePageProperties)
ON_COMMAND(CPlexarView::ID_PAGE_GO_TO, OnPageGoTo)
ON_UPDATE_COMMAND_UI(CPlexarView::ID_PAGE_GO_TO, OnUpdatePageGoTo)
// Line, fill, snap, palette, document properties
ON_COMMAND(32850, OnFormatLine)
ON_COMMAND(32944, OnLineMoreStyles)
ON_COMMAND(32937, OnLineMoreWidth)
ON_COMMAND(32955, OnLineMoreArrows)
ON_COMMAND(33155, OnFormatFillShadow)
ON_COMMAND(32964, OnFillMorePattern)
ON_COMMAND(32976, OnFillMoreStyles)
ON_COMMAND(32853, OnSnapGlue)
ON_COMMAND(32919, OnColorPalette)
ON_UPDATE_COMMAND_UI(32919, OnUpdateColorPalette)
ON_COMMAND(32965, OnDocumentProperties)
// Format Text
ON_COMMAND(32926, OnFormatText)
// Hyperlinks and Internet search
ON_COMMAND(32924, OnInsertHyperlink)
ON_UPDATE_COMMAND_UI(32924, OnUpdateInsertHyperlink)
ON_COMMAND(32927, OnOpenHyperlink)
ON_UPDATE_COMMAND_UI(32927, OnUpdateOpenHyperlink)
ON_COMMAND(33029, OnRemoveHyperlink)
ON_UPDATE_COMMAND_UI(33029, OnUpdateRemoveHyperlink)
ON_COMMAND(32847, OnSearchInternet)
ON_UPDATE_COMMAND_UI(32847, OnUpdateSearchInternet)
// Shape actions
// Context menu and small commands
ON_WM_CONTEXTMENU()
ON_COMMAND(32984, OnEndInPlaceActivation)
ON_COMMAND(32985, OnCopySelectionAsOle)
ON_UPDATE_COMMAND_UI(32985, OnUpdateCopyObject)
ON_COMMAND(1243, OnEditTextNote)
ON_COMMAND(35194, OnOutline)
ON_COMMAND(34806, OnChangeMapStyle)
ON_COMMAND_RANGE(34830, 34929, OnMapStyle)
ON_UPDATE_COMMAND_UI_RANGE(34830, 34929, OnUpdateMapStyle)
ON_COMMAND_RANGE(34930, 35130, OnBranchLevel)
ON_UPDATE_COMMAND_UI_RANGE(34930, 35130, OnUpdateBranchLevel)
ON_COMMAND(33384, OnFindText)
ON_UPDATE_COMMAND_UI(33384, OnUpdateAlwaysEnabled)
ON_COMMAND(1175, OnPaletteButton)
ON_COMMAND(1249, OnPaletteButton)
ON_COMMAND(1423, OnPaletteButton)
ON_COMMAND(1424, OnPaletteButton)
ON_COMMAND(1425, OnPaletteButton)
ON_COMMAND(1426, OnPaletteButton)
ON_COMMAND(1427, OnPaletteButton)
ON_COMMAND(1428, OnPaletteButton)
ON_COMMAND(32786, OnPaletteButton)
ON_COMMAND(32854, OnPaletteButton)
ON_COMMAND(32896, OnPaletteButton)
ON_COMMAND(32899, OnPaletteButton)
ON_COMMAND(32900, OnPaletteButton)
ON_COMMAND(32901, OnPaletteButton)
ON_COMMAND(32902, OnPaletteButton)
ON_UPDATE_COMMAND_UI(1175, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(1249, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(32786, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(32854, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(32896, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI_RANGE(32899, 32902, OnUpdateAlwaysEnabled)
ON_NOTIFY(NM_RETURN, 33802, OnBarReturn)
ON_NOTIFY(NM_RETURN, 33806, OnBarReturn)
ON_NOTIFY(NM_RETURN, 59392, OnBarReturn)
ON_NOTIFY(NM_RETURN, 59394, OnBarReturn)
ON_NOTIFY(NM_RETURN, 1172, OnEditorReturn)
// Printing and print preview
ON_COMMAND(57607, OnFilePrint)
ON_COMMAND(57608, OnFilePrintDirect)
ON_COMMAND(57609, OnFilePrintPreview)
// Mouse input (view/interaction/MouseInput.cpp)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_CAPTURECHANGED()
ON_WM_RBUTTONDOWN()
// Hit testing and cursors (view/interaction/HitCursors.cpp)
// Undo and Redo (view/commands/UndoCommands.cpp)
ON_COMMAND(57643, OnEditUndo)
ON_COMMAND(57644, OnEditRedo)
ON_UPDATE_COMMAND_UI(57643, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(57644, OnUpdateEditRedo)
// Tool commands (view/commands/ToolCommands.cpp)
ON_COMMAND_RANGE(32774, 32774, OnToolCommand)
ON_UPDATE_COMMAND_UI(32774, OnUpdateToolCommand)
ON_COMMAND_RANGE(32778, 32778, OnToolCommand)
ON_UPDATE_COMMAND_UI(32778, OnUpdateToolCommand)
ON_COMMAND_RANGE(32787, 32787, OnToolCommand)
ON_UPDATE_COMMAND_UI(32787, OnUpdateToolCommand)
ON_COMMAND_RANGE(32777, 32777, OnToolCommand)
ON_UPDATE_COMMAND_UI(32777, OnUpdateToolCommand)
ON_COMMAND_RANGE(32788, 32788, OnToolCommand)
ON_UPDATE_COMMAND_UI(32788, OnUpdateToolCommand)
ON_COMMAND_RANGE(32790, 32790, OnToolCommand)
ON_UPDATE_COMMAND_UI(32790, OnUpdateToolCommand)
ON_COMMAND_RANGE(32789, 32789, OnToolCommand)
ON_UPDATE_COMMAND_UI(32789, OnUpdateToolCommand)
ON_COMMAND_RANGE(32791, 32791, OnToolCommand)
ON_UPDATE_COMMAND_UI(32791, OnUpdateToolCommand)
ON_COMMAND_RANGE(32823, 32823, OnToolCommand)
ON_UPDATE_COMMAND_UI(32823, OnUpdateToolCommand)
ON_COMMAND_RANGE(32824, 32824, OnToolCommand)
ON_UPDATE_COMMAND_UI(32824, OnUpdateToolCommand)
ON_COMMAND_RANGE(33158, 33158, OnToolCommand)
ON_UPDATE_COMMAND_UI(33158, OnUpdateToolCommand)
ON_COMMAND_RANGE(33027, 33027, OnToolCommand)
ON_UPDATE_COMMAND_UI(33027, OnUpdateToolCommand)
ON_COMMAND_RANGE(33214, 33214, OnToolCommand)
ON_UPDATE_COMMAND_UI(33214, OnUpdateToolCommand)
ON_COMMAND_RANGE(633, 633, OnToolCommand)
ON_UPDATE_COMMAND_UI(633, OnUpdateToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(1423, 1426, OnUpdateUncheckedTool)
// Timers and activation (view/commands/DragServices.cpp)
// Dropping onto topics and page utilities (view/commands/TopicDrops.cpp)
// Clipboard (view/interaction/Clipboard.cpp)
ON_COMMAND(57634, OnEditCopy)
ON_UPDATE_COMMAND_UI(57634, OnUpdateEditCopy)
ON_COMMAND(57635, OnEditCut)
ON_UPDATE_COMMAND_UI(57635, OnUpdateEditCut)
ON_COMMAND(57637, OnEditPaste)
ON_UPDATE_COMMAND_UI(57637, OnUpdateEditPaste)
ON_COMMAND(32772, OnEditPasteInPlace)
ON_UPDATE_COMMAND_UI(32772, OnUpdateEditPaste)
ON_COMMAND(33166, OnPasteAtPointer)
ON_UPDATE_COMMAND_UI(33166, OnUpdateEditPaste)
ON_COMMAND(32820, OnEditDuplicate)
ON_UPDATE_COMMAND_UI(32820, OnUpdateEditDuplicate)
// In-place editing (view/interaction/TextEditing.cpp)
ON_CONTROL(EN_CHANGE, 1172, OnEditorChange)
ON_NOTIFY(EN_SELCHANGE, 1172, OnEditorSelChange)
ON_NOTIFY(EN_PROTECTED, 1172, OnEditorProtected)
ON_NOTIFY(EN_REQUESTRESIZE, 1172, OnEditorRequestResize)
// Text format commands (view/interaction/TextFormatCommands.cpp)
ON_COMMAND(1189, OnEditTextTool)
ON_UPDATE_COMMAND_UI(1189, OnUpdateEditTextTool)
ON_COMMAND(1190, OnTextBoxTool)
ON_UPDATE_COMMAND_UI(1190, OnUpdateTextBoxTool)
ON_COMMAND(32851, OnEditText)
ON_UPDATE_COMMAND_UI(32851, OnUpdateEditText)
ON_COMMAND_RANGE(1176, 1178, OnCharStyle)
ON_UPDATE_COMMAND_UI_RANGE(1176, 1178, OnUpdateCharStyle)
ON_COMMAND(1199, OnSelectTextColor)
ON_COMMAND(1250, OnSelectTextBackground)
ON_COMMAND(32992, OnMoreTextColors)
ON_COMMAND(32993, OnMoreTextBackgroundColors)
ON_COMMAND(1251, OnTransparentTextBackground)
ON_UPDATE_COMMAND_UI(1199, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(1250, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(32992, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(32993, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(1251, OnUpdateAlwaysEnabled)
ON_CONTROL(CBN_SELENDOK, 1187, OnFontComboSelEndOk)
ON_CONTROL(CBN_KILLFOCUS, 1187, OnFontNameKillFocus)
ON_CONTROL(CBN_SELENDOK, 1188, OnFontComboSelEndOk)
ON_CONTROL(CBN_KILLFOCUS, 1188, OnFontSizeKillFocus)
ON_COMMAND(1173, OnIncreaseFontSize)
ON_COMMAND(1174, OnDecreaseFontSize)
ON_UPDATE_COMMAND_UI(1173, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(1174, OnUpdateAlwaysEnabled)
ON_COMMAND_RANGE(1179, 1181, OnParaAlignCommand)
ON_UPDATE_COMMAND_UI_RANGE(1179, 1181, OnUpdateParaAlignCommand)
ON_COMMAND_RANGE(1183, 1185, OnVerticalAlignCommand)
ON_UPDATE_COMMAND_UI_RANGE(1183, 1185, OnUpdateVerticalAlignCommand)
// Creation and handle drags (view/interaction/CreationDrags.cpp, HandleDrags.cpp)
// Topic commands and connecting (view/commands/TopicCommands.cpp, ConnectCommands.cpp)
ON_COMMAND(1237, OnAddBranch)
ON_COMMAND(35195, OnAddBranch)
ON_COMMAND(35196, OnAddSubtopic)
ON_COMMAND(33422, OnEnterAddTopic)
ON_COMMAND(35197, OnRemoveTopic)
ON_COMMAND(35198, OnOutdentTopics)
ON_COMMAND(35199, OnIndentTopics)
ON_COMMAND(35200, OnMoveTopicUp)
ON_COMMAND(35201, OnMoveTopicDown)
ON_UPDATE_COMMAND_UI(1237, OnUpdateAddTopic)
ON_UPDATE_COMMAND_UI(35195, OnUpdateAddTopic)
ON_UPDATE_COMMAND_UI(35196, OnUpdateAddTopic)
ON_UPDATE_COMMAND_UI(33422, OnUpdateAddTopic)
ON_UPDATE_COMMAND_UI(35197, OnUpdateRemoveTopic)
ON_UPDATE_COMMAND_UI(35198, OnUpdateOutdentTopics)
ON_UPDATE_COMMAND_UI(35199, OnUpdateIndentTopics)
ON_UPDATE_COMMAND_UI(35200, OnUpdateMoveTopicUp)
ON_UPDATE_COMMAND_UI(35201, OnUpdateMoveTopicDown)
ON_COMMAND(32841, OnSmartConnect)
ON_COMMAND(33215, OnDirectConnect)
ON_UPDATE_COMMAND_UI(32841, OnUpdateConnect)
ON_UPDATE_COMMAND_UI(33215, OnUpdateConnect)
// Object arrangement and stacking (view/commands/ObjectArrangement.cpp)
ON_COMMAND(32779, OnGroup)
ON_UPDATE_COMMAND_UI(32779, OnUpdateGroup)
ON_COMMAND(1170, OnGroupItems)
ON_COMMAND(32780, OnUngroup)
ON_UPDATE_COMMAND_UI(32780, OnUpdateUngroup)
ON_COMMAND(32795, OnUngroupItems)
ON_COMMAND(32775, OnEditDelete)
ON_UPDATE_COMMAND_UI(32775, OnUpdateEditDelete)
ON_COMMAND(32773, OnEditBackspace)
ON_UPDATE_COMMAND_UI(32773, OnUpdateEditDelete)
ON_COMMAND(33206, OnEditorDelete)
ON_COMMAND(33207, OnEditorBackspace)
ON_COMMAND(57642, OnEditSelectAll)
ON_UPDATE_COMMAND_UI(57642, OnUpdateEditSelectAll)
ON_COMMAND(32781, OnShowGridLines)
ON_COMMAND(32783, OnSendToBack)
ON_UPDATE_COMMAND_UI(32783, OnUpdateStacking)
ON_COMMAND(32782, OnBringToFront)
ON_UPDATE_COMMAND_UI(32782, OnUpdateStacking)
ON_COMMAND(33034, OnSendToStepBack)
ON_UPDATE_COMMAND_UI(33034, OnUpdateStacking)
ON_COMMAND(33035, OnBringToStepFront)
ON_UPDATE_COMMAND_UI(33035, OnUpdateStacking)
ON_COMMAND(32792, OnFlipHorizontal)
ON_UPDATE_COMMAND_UI(32792, OnUpdateFlipHorizontal)
ON_COMMAND(32793, OnFlipVertical)
ON_UPDATE_COMMAND_UI(32793, OnUpdateFlipVertical)
ON_COMMAND(35250, OnReverseEnds)
ON_UPDATE_COMMAND_UI(35250, OnUpdateReverseEnds)
ON_COMMAND(32785, OnRotateLeft)
ON_UPDATE_COMMAND_UI(32785, OnUpdateRotate)
ON_COMMAND(32784, OnRotateRight)
ON_UPDATE_COMMAND_UI(32784, OnUpdateRotate)
ON_COMMAND(32822, OnCentrePage)
ON_UPDATE_COMMAND_UI(32822, OnUpdateCentrePage)
ON_COMMAND(32821, OnGridProperties)
ON_COMMAND(32843, OnSnapOnOff)
ON_UPDATE_COMMAND_UI(32843, OnUpdateSnapOnOff)
ON_COMMAND(33159, OnGlueOnOff)
ON_UPDATE_COMMAND_UI(33159, OnUpdateGlueOnOff)
// Map arrangement, styles, sorting, numbering (view/commands/MapArrangement.cpp, MapStyles.cpp)
ON_COMMAND_RANGE(33387, 33391, OnArrangeMap)
ON_COMMAND_RANGE(33295, 33299, OnArrangeMap)
ON_UPDATE_COMMAND_UI_RANGE(33387, 33391, OnUpdateArrangeMap)
ON_UPDATE_COMMAND_UI_RANGE(33295, 33299, OnUpdateArrangeButton)
ON_UPDATE_COMMAND_UI(1427, OnUpdateArrangeButton)
ON_COMMAND_RANGE(35244, 35249, OnBranchOrdering)
ON_COMMAND_RANGE(35238, 35243, OnBranchOrdering)
ON_UPDATE_COMMAND_UI_RANGE(35244, 35249, OnUpdateBranchOrdering)
ON_UPDATE_COMMAND_UI_RANGE(35238, 35243, OnUpdateOrderingButton)
ON_UPDATE_COMMAND_UI(1428, OnUpdateOrderingButton)
ON_COMMAND(33294, OnFormatMap)
ON_COMMAND_RANGE(35147, 35161, OnBranchForm)
ON_COMMAND(34819, OnSortBranches)
ON_COMMAND(35233, OnAutoNumeration)
ON_UPDATE_COMMAND_UI(35233, OnUpdateAutoNumeration)
// Pages, page navigation and pictures (view/commands/PageNavigation.cpp, Pictures.cpp)
ON_COMMAND(CPlexarView::ID_PAGE_DELETE_CURRENT, OnDeleteCurrentPage)
ON_COMMAND(33169, OnSelectNextObject)
ON_COMMAND(33204, OnSelectPrevObject)
ON_COMMAND(34736, OnFirstPage)
ON_COMMAND(34737, OnPrevPage)
ON_COMMAND(34738, OnNextPage)
ON_COMMAND(34739, OnLastPage)
ON_UPDATE_COMMAND_UI(34736, OnUpdateFirstPage)
ON_UPDATE_COMMAND_UI(34737, OnUpdateFirstPage)
ON_UPDATE_COMMAND_UI(34738, OnUpdateLastPage)
ON_UPDATE_COMMAND_UI(34739, OnUpdateLastPage)
ON_COMMAND(1205, OnNextPage)
ON_COMMAND(1206, OnPrevPage)
ON_CONTROL(CBN_DROPDOWN, 34740, OnPageComboDropDown)
ON_CONTROL(CBN_CLOSEUP, 34740, OnPageComboCloseUp)
ON_COMMAND(1201, OnScrollHome)
ON_COMMAND(1202, OnScrollEnd)
ON_COMMAND(1203, OnScrollPageUp)
ON_COMMAND(1204, OnScrollPageDown)
ON_COMMAND(33230, OnCentreHorizontally)
ON_COMMAND(33229, OnCentreVertically)
ON_UPDATE_COMMAND_UI(33230, OnUpdateCentreAlong)
ON_UPDATE_COMMAND_UI(33229, OnUpdateCentreAlong)
ON_UPDATE_COMMAND_UI(35194, OnUpdateOutline)
ON_COMMAND(33060, OnInsertPicture)
ON_COMMAND(32794, OnInsertRasterPicture)
ON_UPDATE_COMMAND_UI(33060, OnUpdateInsertPicture)
ON_UPDATE_COMMAND_UI(32794, OnUpdateInsertPicture)
ON_COMMAND(33043, OnInsertMetafile)
ON_COMMAND(33044, OnConvertToMetafile)
// Paste Special and Insert Object (view/interaction/PasteSpecial.cpp)
ON_COMMAND(57639, OnEditPasteSpecial)
ON_UPDATE_COMMAND_UI(57639, OnUpdateEditPasteSpecial)
ON_COMMAND(32925, OnInsertObject)
// Hover tips and export preview (view/interaction/HoverTips.cpp, PreviewNotify.cpp)
ON_REGISTERED_MESSAGE(s_nPreviewNotifyMessage, OnPreviewNotify)
// Escape (view/interaction/Escape.cpp)
ON_COMMAND(33237, OnEscape)
// Dropping onto the view (view/interaction/DropTarget.cpp)
// Dragging the selection out (view/interaction/DragOut.cpp)
// Central themes (view/commands/CentralThemes.cpp)
ON_COMMAND(33419, OnTurnIntoCentralTheme)
ON_UPDATE_COMMAND_UI(33419, OnUpdateTurnIntoCentralTheme)
ON_COMMAND(1241, OnChangeCentralThemeImage)
ON_UPDATE_COMMAND_UI(1241, OnUpdateChangeCentralThemeImage)
// Generated maps (view/commands/MapGeneration.cpp)
ON_COMMAND(1239, OnBranchWizard)
// Outlines, text notes and legends (view/commands/Outlines.cpp, TextNotes.cpp, Legends.cpp)
ON_COMMAND(ID_EXPORT_OUTLINE, OnExportOutline)
ON_UPDATE_COMMAND_UI(ID_EXPORT_OUTLINE, OnUpdateExportOutline)
ON_COMMAND(ID_TEXT_NOTE_WINDOW, OnTextNoteWindow)
ON_UPDATE_COMMAND_UI(ID_TEXT_NOTE_WINDOW, OnUpdateTextNoteWindow)
ON_UPDATE_COMMAND_UI(ID_EDIT_TEXT_NOTE, OnUpdateEditTextNote)
ON_COMMAND(ID_DELETE_TEXT_NOTE, OnDeleteTextNote)
ON_UPDATE_COMMAND_UI(ID_DELETE_TEXT_NOTE, OnUpdateDeleteTextNote)
ON_COMMAND(ID_INSERT_LEGEND, OnInsertLegend)
ON_UPDATE_COMMAND_UI(ID_INSERT_LEGEND, OnUpdateInsertLegend)
ON_COMMAND(ID_REFRESH_LEGEND, OnRefreshLegend)
// Symbols and branch commands (view/commands/Symbols.cpp, BranchCommands.cpp)
ON_COMMAND(1261, OnDetachBranch)
ON_UPDATE_COMMAND_UI(1261, OnUpdateDetachBranch)
ON_COMMAND(1262, OnRemoveSymbols)
ON_UPDATE_COMMAND_UI(1262, OnUpdateRemoveSymbols)
ON_COMMAND(1263, OnSendToNewPage)
ON_UPDATE_COMMAND_UI(1263, OnUpdateSendToNewPage)
ON_COMMAND(34798, OnDetachObjectFromBranch)
ON_UPDATE_COMMAND_UI(34798, OnUpdateDetachObjectFromBranch)
// Presets and library objects (view/commands/Presets.cpp, LibraryObjects.cpp)
ON_COMMAND_RANGE(32931, 32936, OnPresetCommand)
ON_COMMAND_RANGE(32938, 32943, OnPresetCommand)
ON_COMMAND_RANGE(32945, 32954, OnPresetCommand)
ON_COMMAND_RANGE(32956, 32963, OnPresetCommand)
ON_COMMAND_RANGE(32966, 32966, OnPresetCommand)
ON_COMMAND(32967, OnMoreLineColors)
ON_COMMAND(32968, OnSelectLineColor)
ON_COMMAND_RANGE(32970, 32970, OnPresetCommand)
ON_COMMAND_RANGE(32971, 32971, OnPresetCommand)
ON_COMMAND(32972, OnMoreFillColors)
ON_COMMAND(32973, OnSelectFillColor)
ON_COMMAND(32974, OnNoShadow)
ON_COMMAND(32975, OnSelectShadowColor)
ON_COMMAND_RANGE(32982, 32982, OnPresetCommand)
ON_COMMAND_RANGE(33031, 33033, OnPresetCommand)
ON_COMMAND_RANGE(33157, 33157, OnPresetCommand)
ON_COMMAND(32923, OnPageBreaks)
ON_UPDATE_COMMAND_UI(32923, OnUpdatePageBreaks)
ON_COMMAND_RANGE(33049, 33058, OnShapeActionCommand)
ON_UPDATE_COMMAND_UI_RANGE(33049, 33058, OnUpdateShapeActionCommand)
ON_COMMAND(32886, OnGetObjectFromLibrary)
ON_UPDATE_COMMAND_UI(32886, OnUpdateGetObjectFromLibrary)
ON_COMMAND(32887, OnPutIntoLibrary)
ON_UPDATE_COMMAND_UI(32887, OnUpdatePutIntoLibrary)
ON_COMMAND(33168, OnReplaceLibraryObject)
ON_UPDATE_COMMAND_UI(33168, OnUpdateReplaceLibraryObject)
ON_COMMAND(32978, OnCopyLibraryItem)
ON_UPDATE_COMMAND_UI(32978, OnUpdateCopyLibraryItem)
END_MESSAGE_MAP()

namespace {

constexpr char kViewClassName[] = "PlexarView";
// The message map spells this id out as 1172 for the editor's EN_ and NM_RETURN notifications, so
// a change here must be made there too.
constexpr UINT kEditorId = 1172;
constexpr int kMapModeText = 1;
// The zoom modes a resize fits again.
constexpr int kZoomPageWidth = 7;
constexpr int kZoomWholePage = 8;
constexpr int kZoomWholeMap = 9;
// The Return accelerator and the text tool bar's commands.
constexpr UINT kEnterAddTopic = 33422;
// This id and the next must stay inside the message map's OnCharStyle range of 1176 to 1178;
// PreTranslateMessage sends them as WM_COMMAND.
constexpr UINT kTextBold = 1176;
constexpr UINT kTextUnderline = 1178;
constexpr UINT kAlignLeft = 1179;
constexpr UINT kAlignCenter = 1180;
constexpr UINT kAlignRight = 1181;

// One value for the whole process, not one per view: a SetTextEditFlag call made for one view
// changes what the others read.
int g_textEditFlag = 0;

// The flag is set only after the lookup or the registration has succeeded. When RegisterClass
// fails, the resource exception leaves it false, so the next view constructed tries again.
void RegisterViewClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASS existing{};
  if (!::GetClassInfo(nullptr, kViewClassName, &existing)) {
    WNDCLASS windowClass{};
    // CS_DBLCLKS is needed for the system to send the WM_LBUTTONDBLCLK that the message map
    // handles. The two redraw styles invalidate the whole client area when its width or height
    // changes, rather than just the newly exposed strip.
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = &::DefWindowProc;
    // No class cursor: the pointer handling sets the cursor itself.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = kViewClassName;
    if (!::RegisterClass(&windowClass)) AfxThrowResourceException();
  }
  registered = true;
}

// GetKeyState sets the high bit while the key is down; the low bit is the toggle state and must
// not count. The answer belongs to the message being handled, not to the keyboard at this instant,
// so a key released since then still reads as held.
bool IsKeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// Walks from the frame's own runtime class up through its bases and compares names, so a class
// derived from CInPlaceFrame matches as well. Renaming that class would turn the answer to false
// without a compile error. A null frame gives false.
bool IsInPlaceFrame(const CWnd* frame) {
  for (const CRuntimeClass* c = frame != nullptr ? frame->GetRuntimeClass() : nullptr; c != nullptr;
       c = c->m_pBaseClass) {
    if (std::strcmp(c->m_lpszClassName, "CInPlaceFrame") == 0) return true;
  }
  return false;
}

// A CWnd object can exist before its window is made and after it is destroyed, so a non-null
// pointer is not enough; the handle must also still name a window.
bool IsLiveWindow(const CWnd* window) { return window != nullptr && ::IsWindow(window->GetSafeHwnd()); }

}  // namespace

CPlexarView::CPlexarView() {
  // Registered before anything is allocated, so that a failure leaves
  // nothing behind.
  RegisterViewClass();
  m_pPageContext = new CPageContext;
  m_pPolyPoints = new CDoublePoint[100]();
  m_rcTargetFrame.SetRectEmpty();
  m_rcPrevTargetFrame.SetRectEmpty();
  m_pTextEditor = new CRichEditEx;
}

// Pages are rebound first, while the document is reachable and this view's context still exists;
// the context itself is deleted near the end. Deleting it before the rebinding would leave page
// roots pointing at freed memory.
CPlexarView::~CPlexarView() {
  RebindPagesBeforeClose();
  // GDI does not delete a bitmap that is selected into a device context, so the original one goes
  // back in before m_dcBack and m_bmpBack are destroyed.
  if (m_hOldBackBitmap != nullptr) m_dcBack.SelectObject(m_hOldBackBitmap);
  m_hOldBackBitmap = nullptr;
  delete m_pTextEditor;
  m_pTextEditor = nullptr;
  m_pEditedShape = nullptr;
  delete[] m_pPolyPoints;
  m_pPolyPoints = nullptr;
  // A window closed in the middle of a text-block move or a drop still
  // holds the picture that drag rendered.
  delete m_pDragPicture;
  m_pDragPicture = nullptr;
  FreeSelectionEntries();
  FreeConnectorSnapshots();
  FreeDropObjects();
  FreePageViewStates();
  m_nudgeObjects.RemoveAll();
  m_tempObjects.RemoveAll();
  m_pointMoves.RemoveAll();
  m_dragPointsA.RemoveAll();
  m_dragPointsB.RemoveAll();
  delete m_pPageContext;
  m_pPageContext = nullptr;
  CTextNoteBar* bar = GetShownTextNoteBar();
  // The bar can be showing a note of another view, so it is cleared only when this view owns the
  // note. The cast gives the address of the ITextNoteView part of this object, which can differ
  // from the address of the object itself.
  if (bar != nullptr && bar->GetOwnerView() == static_cast<ITextNoteView*>(this)) bar->ClearNote();
}

// Chooses a page context that outlives this view and hands it to the pages: the first one found in
// another map view, or else the document's own. With views A, B and C open and A closing, B's
// context is taken if B comes before C in the document's list.
void CPlexarView::RebindPagesBeforeClose() {
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) return;
  CPageContext* survivor = nullptr;
  POSITION position = document->GetFirstViewPosition();
  while (position != nullptr && survivor == nullptr) {
    CView* view = document->GetNextView(position);
    // This view can still be in the document's list while its destructor runs, and its context is
    // the one about to be deleted.
    if (view == this) continue;
    if (IDocMapView* map = CPlexarDoc::AsMapView(view)) survivor = map->GetPageContext();
  }
  if (survivor == nullptr) survivor = document->GetOwnPageContext();
  // Pages no other view shows still hold this view's context from their
  // first layout or from a page switch; none may keep it.
  CDrawing* drawing = document->GetDrawing();
  for (int i = 0; i < drawing->GetPageCount(); ++i) {
    if (CMapObject* root = drawing->GetPage(i)->GetRootGroup()) root->SetPageContext(survivor);
  }
  document->RebindViewContexts(this);
}

// The cast is unchecked and relies on the view being attached to a CPlexarDoc. A view with no
// document gets null, which RebindPagesBeforeClose and OnSize test for.
CPlexarDoc* CPlexarView::GetDocument() const { return static_cast<CPlexarDoc*>(m_pDocument); }

double CPlexarView::GetPageWidth() { return m_pPageContext->GetPageWidth(); }
double CPlexarView::GetPageHeight() { return m_pPageContext->GetPageHeight(); }

CPoint CPlexarView::GetClientCenter() {
  CRect client;
  GetClientRect(&client);
  return CPoint((client.left + client.right) / 2, (client.top + client.bottom) / 2);
}

int CPlexarView::GetTextEditFlag() { return g_textEditFlag; }
void CPlexarView::SetTextEditFlag(int value) { g_textEditFlag = value; }

// RegisterWindowMessage returns the same number for the same string in each program of the
// session, so the text is the contract with the sender and must match it. The static keeps the
// number after the first call.
UINT CPlexarView::GetImageExportPreviewMessage() {
  static const UINT message = ::RegisterWindowMessage("ImageExport Preview Notify");
  return message;
}

UINT CPlexarView::GetPopupToolbarMessage() {
  static const UINT message = ::RegisterWindowMessage("Popup toolbar");
  return message;
}

// This is the name under which OLE puts an object descriptor on the clipboard. Registering a name
// that already exists returns the existing number, so the format matches other programs' data.
UINT CPlexarView::GetObjectDescriptorFormat() {
  static const UINT format = ::RegisterClipboardFormat("Object Descriptor");
  return format;
}

BOOL CPlexarView::Create(LPCTSTR, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                         CCreateContext* context) {
  // Set before the base call because window creation already sends messages, and RefitsOnSize,
  // reached from OnSize, reads this pointer.
  m_pParentWnd = parent;
  return CView::Create(kViewClassName, windowName, style | WS_CHILD, rect, parent, id, context);
}

// Sees input before it is dispatched, and so before the focused editor acts on it. TRUE means the
// message is used up here; whatever is not caught goes on to the base class. The tip is hidden
// first, even for keys handled further down, then the menu keys are tested, then the editing keys.
BOOL CPlexarView::PreTranslateMessage(MSG* msg) {
  const UINT message = msg->message;
  const bool keyDown = message == WM_KEYDOWN;
  if (keyDown || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) m_tipWnd.Hide();

  // Windows reports F10 as WM_SYSKEYDOWN by default, so testing WM_KEYDOWN alone would miss
  // Shift+F10.
  const bool f10 = (keyDown || message == WM_SYSKEYDOWN) && msg->wParam == VK_F10;
  if ((f10 && IsKeyHeld(VK_SHIFT)) || message == WM_CONTEXTMENU) {
    CRect client;
    GetClientRect(&client);
    // The keyboard gives no pointer position, so the menu is placed 5 pixels inside the client's
    // top left corner. The point is converted because WM_CONTEXTMENU positions are in screen
    // coordinates: with the client corner at (300, 200) on the screen it becomes (305, 205).
    CPoint point(client.left + 5, client.top + 5);
    ClientToScreen(&point);
    OnContextMenu(this, point);
    return TRUE;
  }

  // During an edit the focus is on the rich edit, which has its own meanings for several of these
  // Ctrl keys. Catching them here turns them into the view's commands instead. Plain Return is not
  // caught and goes on to the base class.
  if (keyDown && m_pEditedShape != nullptr) {
    const bool control = IsKeyHeld(VK_CONTROL);
    if (msg->wParam == VK_RETURN && (control || IsKeyHeld(VK_SHIFT))) {
      SendMessage(WM_COMMAND, kEnterAddTopic, 0);
      return TRUE;
    }
    if (control) {
      UINT command = 0;
      // The virtual key codes of letters equal the capital letters, so these cases hold whatever
      // the state of Caps Lock. A letter not listed leaves command at 0 and goes on to the base
      // class.
      switch (msg->wParam) {
        case 'B': command = kTextBold; break;
        case 'E': command = kAlignCenter; break;
        case 'L': command = kAlignLeft; break;
        case 'R': command = kAlignRight; break;
        case 'U': command = kTextUnderline; break;
        case 'F':
          // Kept from the accelerators, where Ctrl+F would leave the edit
          // for Find.
          FocusFontNameCombo();
          return TRUE;
        default: break;
      }
      if (command != 0) {
        SendMessage(WM_COMMAND, command, 0);
        return TRUE;
      }
    }
  }
  return CView::PreTranslateMessage(msg);
}

// The in-place flag is set before SetUpPage and the base call, because OnSize branches on it. It
// is worked out here because the constructor runs before the view has a parent frame.
void CPlexarView::OnInitialUpdate() {
  m_bInPlaceFrame = IsInPlaceFrame(GetParentFrame()) ? 1 : 0;
  SetUpPage(0);
  CView::OnInitialUpdate();
}

// Builds the memory bitmap, the hidden editor and the tip window, and registers the view for
// drops. A failure in the base class or in the drop registration returns -1, which makes window
// creation fail; an editor window that cannot be made does not.
int CPlexarView::OnCreate(LPCREATESTRUCT createStruct) {
  if (CView::OnCreate(createStruct) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  m_dcBack.CreateCompatibleDC(nullptr);
  // A view can be created with an empty client area, and a bitmap needs a real width and height to
  // serve as a buffer, so a client of 0 by 300 gets one of 10 by 300.
  const int width = client.Width() == 0 ? 10 : std::abs(client.Width());
  const int height = client.Height() == 0 ? 10 : std::abs(client.Height());
  // The bitmap is made compatible with the window's own device context, not with m_dcBack: a new
  // memory context holds a 1 by 1 monochrome bitmap, and a bitmap compatible with it would be
  // monochrome too.
  CDC* screen = GetDC();
  m_bmpBack.CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(screen);
  m_hOldBackBitmap = m_dcBack.SelectObject(static_cast<HGDIOBJ>(m_bmpBack.GetSafeHandle()));

  const CRect none(0, 0, 0, 0);
  // Without WS_VISIBLE and with an empty rectangle the editor starts out of sight. ES_NOHIDESEL
  // keeps the selection drawn while the focus is elsewhere, such as on a combo box. A rich edit
  // does not send these notifications by default, so the event mask is what lets the message map's
  // EN_ handlers run.
  if (m_pTextEditor->Create(WS_CHILD | ES_MULTILINE | ES_NOHIDESEL | ES_WANTRETURN, none, this, kEditorId))
    m_pTextEditor->SetEventMask(ENM_CHANGE | ENM_SELCHANGE | ENM_REQUESTRESIZE | ENM_PROTECTED);
  m_tipWnd.Create(this);
  return m_dropTarget.Register(this) ? 0 : -1;
}

// Says whether a resize should fit the zoom again. An empty size, as when the window is minimised,
// a nonzero m_bNoRefitOnSize and a missing parent each prevent it. Both of the parent's scroll
// bars must be live windows too, so a parent that has not made them yet causes no refit.
BOOL CPlexarView::RefitsOnSize(int cx, int cy) {
  if (cx <= 0 || cy <= 0 || m_bNoRefitOnSize != 0 || m_pParentWnd == nullptr) return FALSE;
  return IsLiveWindow(m_pParentWnd->GetScrollBarCtrl(SB_HORZ)) && IsLiveWindow(m_pParentWnd->GetScrollBarCtrl(SB_VERT))
             ? TRUE
             : FALSE;
}

// The old bitmap must be deselected before DeleteObject, or GDI does not delete it. The new bitmap
// holds nothing of the earlier picture, so it has to be drawn again before it is shown.
void CPlexarView::RecreateBackBuffer(int width, int height) {
  if (m_hOldBackBitmap != nullptr) m_dcBack.SelectObject(m_hOldBackBitmap);
  m_bmpBack.DeleteObject();
  CDC* screen = GetDC();
  m_bmpBack.CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(screen);
  // With the old bitmap out, SelectObject returns the context's original one again, so
  // m_hOldBackBitmap stays right over any number of resizes.
  m_hOldBackBitmap = m_dcBack.SelectObject(static_cast<HGDIOBJ>(m_bmpBack.GetSafeHandle()));
}

// The page context gets the new client rectangle and the drawing before its origin is read and the
// scrolling is rebuilt. Refitting the zoom waits until the base class has handled the new size,
// and the bitmap is replaced last.
void CPlexarView::OnSize(UINT type, int cx, int cy) {
  CRect client;
  GetClientRect(&client);
  m_pPageContext->m_ClientRect = client;
  CPlexarDoc* document = GetDocument();
  if (document != nullptr) m_pPageContext->SetDrawing(document->GetDrawing());

  if (m_bInPlaceFrame != 0) {
    // The in-place frame shows the page from its corner, and its container
    // owns the scrolling.
    m_pPageContext->SetPageOrigin(0.0, 0.0);
  } else {
    const CSize extent = ComputeScrollExtent(TRUE);
    ResetScrollExtent(kMapModeText, extent.cx, extent.cy);
    const CDoublePoint origin = m_pPageContext->GetWindowOrigin();
    // Zero for the length of this one ScrollTo, which puts the view back at its present origin; it
    // is 1 again straight after, whatever it was before.
    m_bGrowScrollRange = 0;
    // The window origin and the scroll position have opposite signs: an origin of (-120.7, 40.2)
    // scrolls to (120, -40), as the casts cut off the fraction.
    ScrollTo(static_cast<int>(-origin.x), static_cast<int>(-origin.y), nullptr);
    m_bGrowScrollRange = 1;
  }
  // The editor is a child window with a position of its own, so it is placed again once the scroll
  // position has been set.
  if (m_pEditedShape != nullptr) PlaceTextEditor();
  CView::OnSize(type, cx, cy);

  // Only the three fitted modes are redone; in another mode the resize leaves the zoom as it is.
  if (RefitsOnSize(cx, cy)) {
    switch (m_nZoomMode) {
      case kZoomWholePage: OnViewWholePage(); break;
      case kZoomPageWidth: OnViewPageWidth(); break;
      case kZoomWholeMap: OnViewWholeMap(); break;
      default: break;
    }
  }
  // Each side is at least 10 pixels: a client of 640 by 0 gives a bitmap of 640 by 10, so a
  // collapsed window still has a buffer.
  RecreateBackBuffer(client.Width() > 10 ? client.Width() : 10, client.Height() > 10 ? client.Height() : 10);
}

// TRUE tells the system that the background is done, so the class brush is not painted first,
// which would flicker. Painting must then cover the whole client area itself.
BOOL CPlexarView::OnEraseBkgnd(CDC*) { return TRUE; }

// While a shape's text is edited, keyboard input belongs to the rich edit, so focus that comes to
// the view is passed on to it.
void CPlexarView::OnSetFocus(CWnd* oldWnd) {
  CView::OnSetFocus(oldWnd);
  UpdateZoomCombo();
  if (m_pEditedShape != nullptr && IsLiveWindow(m_pTextEditor)) m_pTextEditor->SetFocus();
}

// The child windows go while the view's own window still exists; the editor object stays until the
// destructor deletes it. The live test covers an editor whose creation failed in OnCreate.
void CPlexarView::OnDestroy() {
  if (IsLiveWindow(m_pTextEditor)) m_pTextEditor->DestroyWindow();
  if (IsLiveWindow(&m_tipWnd)) m_tipWnd.DestroyWindow();
  CView::OnDestroy();
}

// Typing with an object selected opens a text edit. This needs drag mode 0, a selection and no
// edit in progress; Backspace (8), Return (13), Escape (27) and Space (32) are left to the base
// class. The current message is forwarded with its own parameters; if it is not a WM_CHAR, lParam
// is put together again, with the repeat count in the low word and the flags in the high word.
void CPlexarView::OnChar(UINT key, UINT repeat, UINT flags) {
  const bool startsEditing = m_pPageContext->GetDragMode() == 0 && m_selection.GetSize() > 0 &&
                             m_pEditedShape == nullptr && key != 8 && key != 13 && key != 27 && key != 32;
  if (!startsEditing) {
    CView::OnChar(key, repeat, flags);
    return;
  }
  // When no edit starts, the character is dropped rather than passed to the base class.
  if (!BeginTextEdit(nullptr, nullptr, 1, 1)) return;
  // The typed character becomes the first of the new text.
  if (const MSG* current = GetCurrentMessage(); current != nullptr && current->message == WM_CHAR)
    m_pTextEditor->SendMessage(current->message, current->wParam, current->lParam);
  else
    m_pTextEditor->SendMessage(WM_CHAR, key, MAKELPARAM(repeat, flags));
}

// Stands outside the unnamed namespace, so other source files can call it; VK_MENU is the Alt key,
// left or right.
bool IsAltKeyDown() { return IsKeyHeld(VK_MENU); }
