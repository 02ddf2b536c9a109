// Command, string, prompt and pane ids the framework's classes answer to,
// with the values Windows programs have always used for them.
#pragma once

#include "platform/base/WinTypes.h"

// File commands
constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_CLOSE = 0xE102;
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_FILE_SAVE_AS = 0xE104;
constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT ID_FILE_MRU_FIRST = 0xE110;
constexpr UINT ID_FILE_MRU_FILE1 = ID_FILE_MRU_FIRST;
constexpr UINT ID_FILE_MRU_LAST = 0xE11F;

// Window and application commands
constexpr UINT ID_WINDOW_NEW = 0xE130;
constexpr UINT ID_WINDOW_ARRANGE = 0xE131;
constexpr UINT ID_WINDOW_CASCADE = 0xE132;
constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
constexpr UINT ID_HELP = 0xE146;
constexpr UINT ID_NEXT_PANE = 0xE150;
constexpr UINT ID_PREV_PANE = 0xE151;

// Print preview bar commands
constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300;
constexpr UINT AFX_ID_PREVIEW_NUMPAGE = 0xE301;
constexpr UINT AFX_ID_PREVIEW_NEXT = 0xE302;
constexpr UINT AFX_ID_PREVIEW_PREV = 0xE303;
constexpr UINT AFX_ID_PREVIEW_PRINT = 0xE304;
constexpr UINT AFX_ID_PREVIEW_ZOOMIN = 0xE305;
constexpr UINT AFX_ID_PREVIEW_ZOOMOUT = 0xE306;

// The MDI window list's items in the Window menu
constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;
constexpr int kMdiWindowListMax = 9;

// Child windows of a frame
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
constexpr UINT AFX_IDW_MDICLIENT = 0xE900 + 0xFF;

// Strings and prompts. Their texts are the program's string table's. Where
// the program's texts name a framework id, that id is kept; the others are
// ids of the program's own (38100 up).
constexpr UINT AFX_IDS_OPENFILE = 0xF000;
constexpr UINT AFX_IDS_SAVEFILE = 0xF001;
constexpr UINT AFX_IDS_UNTITLED = 38100;
constexpr UINT AFX_IDS_SAVEFILECOPY = 38101;
constexpr UINT AFX_IDS_ALLFILTER = 38102;

constexpr UINT AFX_IDP_INVALID_FILENAME = 0xF100;
constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 0xF101;
constexpr UINT AFX_IDP_FAILED_TO_SAVE_DOC = 0xF102;
constexpr UINT AFX_IDP_FAILED_TO_START_PRINT = 0xF106;
constexpr UINT AFX_IDP_COMMAND_FAILURE = 0xF109;
// The shell's unregistration removed everything, or not all of it.
constexpr UINT AFX_IDP_UNREG_DONE = 0xF10B;
constexpr UINT AFX_IDP_UNREG_FAILURE = 0xF10C;
constexpr UINT AFX_IDP_ASK_TO_SAVE = 38103;
constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 38104;
constexpr UINT AFX_IDP_FAILED_MEMORY_ALLOC = 38105;
constexpr UINT AFX_IDP_FAILED_INVALID_FORMAT = 38106;

// The frame's LoadFrame default style, with the title showing the document.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000;

// The framework's private window messages
constexpr UINT WM_SETMESSAGESTRING = 0x0362;
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
constexpr UINT WM_INITIALUPDATE = 0x0364;
// Where the printing view waits while the preview shows in its place.
constexpr UINT AFX_IDW_PANE_SAVE = 0xEA21;
