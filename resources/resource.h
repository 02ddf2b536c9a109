// Ids of the program's resources, shared by the resource script and the code.
#pragma once

// Strings
#define IDS_LAYER_LOCKED 33048
#define IDS_ZOOM_LAST 33191
#define IDS_PAGE 33192
#define IDS_ZOOM_WIDTH 33193
#define IDS_ZOOM_MAP 33293
#define IDS_TRANSFORMING_VECTORS 33289
#define IDS_OUT_OF_MEMORY 33197
#define IDS_DOCUMENT_PROPERTIES 32988
// The map view's status-bar read-out.
#define IDS_STATUS_WIDTH 33149
#define IDS_STATUS_HEIGHT 33150
#define IDS_STATUS_ANGLE 33151
#define IDS_STATUS_X 33152
#define IDS_STATUS_Y 33153
#define IDS_STATUS_MOUSE 33154
#define IDS_ERROR_VALUE 33254
#define IDS_ARRANGE_MAP 33304
#define IDS_ADD_TEXT_NOTE 33309
#define IDS_EDIT_TEXT_NOTE 33310

// Undo step names whose texts are our own. Kinds 124 and 126 to 128 are
// recorded by no operation, so their names stay general.
#define IDS_UNDO_REVERSE_ENDS 33262
#define IDS_UNDO_KIND_124 33272
#define IDS_UNDO_DELETE_CONTROL 33274
#define IDS_UNDO_DELETE_VARIABLE 33275
#define IDS_UNDO_DELETE_ACTION 33276
#define IDS_UNDO_KIND_126 33278
#define IDS_UNDO_KIND_127 33279
#define IDS_UNDO_KIND_128 33280

// Strings with ids of our own choosing, from 37000 up, clear of every id the
// program's texts name.
#define IDS_LAYER 37000
#define IDS_CANT_UNDO 37001
#define IDS_CANT_REDO 37002

#define IDS_UNDO_UNGROUP 37010
#define IDS_UNDO_GROUP 37011
#define IDS_UNDO_ADD_PAGE 37012
#define IDS_UNDO_DELETE_PAGE 37013
#define IDS_UNDO_ROTATE_OBJECT 37014
#define IDS_UNDO_MODIFY_TEXT_BLOCK 37015
#define IDS_UNDO_SIZE_OBJECT 37016
#define IDS_UNDO_EDIT_FIGURES 37017
#define IDS_UNDO_MODIFY_CONNECT 37018
#define IDS_UNDO_ADD_CONNECT 37019
#define IDS_UNDO_ADD_CONTROL 37020
#define IDS_UNDO_ADD_VARIABLE 37021
#define IDS_UNDO_ADD_ACTION 37022
#define IDS_UNDO_ACTION 37023
#define IDS_UNDO_SET_PIN 37024
#define IDS_UNDO_FLIP_HORIZONTAL 37025
#define IDS_UNDO_FLIP_VERTICAL 37026
#define IDS_UNDO_MOVE_OBJECT 37027
#define IDS_UNDO_DELETE_OBJECT 37028
#define IDS_UNDO_ADD_OBJECT 37029
#define IDS_UNDO_PROTECTION_PROPERTIES 37030
#define IDS_UNDO_BEHAVIOUR_PROPERTIES 37031
#define IDS_UNDO_DOUBLE_CLICK_ACTION 37032
#define IDS_UNDO_LINE_STYLE 37033
#define IDS_UNDO_LINE_PROPERTIES 37034
#define IDS_UNDO_FILL_STYLE 37035
#define IDS_UNDO_FILL_PROPERTIES 37036
#define IDS_UNDO_MODIFY_TEXT_PROPERTIES 37037
#define IDS_UNDO_SET_TEXT 37038
#define IDS_UNDO_SET_FORMULA_OR_NAME 37039
#define IDS_UNDO_MODIFY_CONTROL 37040
#define IDS_UNDO_SET_LAYER 37041
#define IDS_UNDO_REMOVE_HYPERLINK 37042
#define IDS_UNDO_EDIT_HYPERLINK 37043
#define IDS_UNDO_EDIT_INFORMATION 37044
#define IDS_UNDO_FORMAT_MAP 37045
#define IDS_UNDO_DETACH_FROM_BRANCH 37046
#define IDS_UNDO_ATTACH_TO_BRANCH 37047
#define IDS_UNDO_TURN_INTO_CENTRAL_THEME 33419
#define IDS_UNDO_INSERT_AUTO_NUMERATION 35234
#define IDS_UNDO_REMOVE_AUTO_NUMERATION 35235
#define IDS_UNDO_BRANCH_ORDERING 37051
#define IDS_UNDO_REORDER_PAGES 37052

// Hyperlink tips and the image-map area line of the HTML export.
#define IDS_LINK_TO_PAGE 37070
#define IDS_IMAGE_MAP_AREA 37071

// Bitmaps
#define IDB_HANDLE_STRIP 37100
#define IDB_LINK_ICON 478
#define IDB_NOTE_ICON 409
#define IDB_CHECK_BOXES 30996

// Why a native document could not be read, for the file opener's message:
// a file too new for this program, and one that is damaged or not a map.
#define IDS_DOCUMENT_TOO_NEW 33465
#define IDS_DOCUMENT_DAMAGED 37160

// The document's open and save: the texts of a refused save and of the
// progress window of an open, then our own warning for a file read past
// damage.
#define IDS_THE_FILE 33137
#define IDS_SAVE_AS 33173
#define IDS_IS_ALREADY_OPEN 33174
#define IDS_OPEN_DOCUMENT 33177
#define IDS_IS_READ_ONLY 33178
#define IDS_READ_WITH_DAMAGE 37190

// The name of the default map style.
#define IDS_MAP_STYLE_DEFAULT 34801

// Step names carried by the step-name undo action (129).
#define IDS_UNDO_ADD_BRANCH 33305
#define IDS_UNDO_CHANGE_IMAGE 33306
#define IDS_UNDO_ADD_SYMBOL 33307
#define IDS_UNDO_REMOVE_SYMBOL 33308
#define IDS_REMOVE_TEXT_NOTE 33311
#define IDS_UNDO_DETACH_BRANCH 33312
#define IDS_UNDO_REMOVE_SYMBOLS 33313
#define IDS_UNDO_SORT_BRANCHES 34820
#define IDS_UNDO_CHANGE_BRANCH_FORM 35162
#define IDS_UNDO_MOVE_BRANCHES_UP 35203
#define IDS_UNDO_MOVE_BRANCHES_DOWN 35204
#define IDS_UNDO_OUTDENT_BRANCHES 35205
#define IDS_UNDO_INDENT_BRANCHES 35206
#define IDS_UNDO_INSERT_RELATIONSHIP 35207
#define IDS_UNDO_MOVE_BRANCHES 35213
#define IDS_UNDO_ORDER_BRANCHES 35237
#define IDS_UNDO_SEND_TO_FRONT 33116
#define IDS_UNDO_SEND_TO_BACK 33117
#define IDS_UNDO_SEND_TO_STEP_FRONT 33118
#define IDS_UNDO_SEND_TO_STEP_BACK 33119

// A page too large to print, and the refusals and questions of
// Save Copy As, Send and Save to FTP Server.
#define IDS_PRINT_TOO_MANY_SHEETS 37290
#define IDS_ACCESS_TO 37291
#define IDS_WAS_DENIED 37292
#define IDS_SAVE_CHANGES_TO 37293
#define IDS_SEND_CAPTION 37294
#define IDS_SAVE_TO_FTP_CAPTION 37295
#define IDS_ALREADY_EXISTS_REPLACE 37296
// Undo and Redo (37230-37239)
#define IDS_UNDO_PARTLY_FAILED 37230
#define IDS_REDO_PARTLY_FAILED 37231

// Map styles: the names of the 23 built-in styles, one a line.
#define IDS_MAP_STYLE_NAMES 1422
// The central theme: the text of a wrapped object and the control row that
// moves a theme's text.
#define IDS_MAIN_IDEA 1246
#define IDS_REPOSITION_TEXT 33328

// The built-in shape libraries (masters).
#define IDS_CANT_LOAD_LIBRARY 33201

// The application's settings: the folders and files derived when none is
// stored, the application title that names the profile key, and the warning
// when the settings cannot be written.
#define IDS_SAMPLES_FOLDER 33257
#define IDS_LIBRARIES_FOLDER 33258
#define IDS_HELP_FOLDER 33259
#define IDS_BLANK_DRAWING 33260
#define IDS_HELP_FILE 33263
#define IDS_CENTRAL_THEMES_FOLDER 33319
#define IDS_SETTINGS_NOT_SAVED 37470
#define AFX_IDS_APP_TITLE 57344

// The main window's tool-bar pictures and the choice strips of its
// drop-down buttons: 16-pixel cells on the mask colour RGB 192, 192, 192.
#define IDB_TOOLBAR_MAIN 431
#define IDB_TOOLBAR_DRAWING 432
#define IDB_TOOLBAR_ZOOM 433
#define IDB_TOOLBAR_LINE_FILL 435
#define IDB_TOOLBAR_TEXT 198
#define IDB_TOOLBAR_ADDITIONAL 439
#define IDB_TOOLBAR_LIBRARY 216
#define IDB_TOOLBAR_PAGE 442
#define IDB_TOOLBAR_MAP 487
#define IDB_TOOLBAR_BRANCH 632
#define IDB_TOOLBAR_TIMER 107
#define IDB_DROPDOWN_ARRANGE 412
#define IDB_DROPDOWN_ORDER 413
#define IDB_DROPDOWN_SELECT 118
#define IDB_DROPDOWN_SHAPES 132
#define IDB_DROPDOWN_CONNECTOR 122
#define IDB_DROPDOWN_TEXT 140

// The main frame's resources (title string, menu without a document and
// the program-wide keys) and the map window's menu and keys.
#define IDR_MAINFRAME 110
#define IDR_MAPTYPE 111

// Workspaces: the Save Workspace command, the questions before a save, the
// file dialogs' filters, what a reopening says of a file it cannot find or
// restore, and the question before a file outside the trusted folders is
// opened.
#define ID_FILE_SAVE_WORKSPACE 33030
#define IDS_SAVE_CHANGES_OF 33120
#define IDS_IS_MODIFIED 33138
#define IDS_OPEN_WORKSPACE 33139
#define IDS_SAVE_AS_WORKSPACE 33145
#define IDS_FIND_IT_YOURSELF 33239
#define IDS_OPEN_OUTSIDE_FOLDERS 37520

// Opening and creating documents: the File Open and picture filters, the
// messages of the openers and the captions of their boxes.
#define IDS_NOT_A_PLEXAR_FILE 33123
#define IDS_FILTER_DOCUMENTS 33125
#define IDS_FILTER_TEMPLATES 33126
#define IDS_FILTER_WORKSPACES 33127
#define IDS_FILTER_ALL_FILES 33128
#define IDS_FILTER_ALL_SUPPORTED 33129
#define IDS_FILTER_BMP 33130
#define IDS_FILTER_JPG 33131
#define IDS_FILTER_WMF 33132
#define IDS_FILTER_EMF 33133
#define IDS_FILTER_TXT 33135
#define IDS_FILTER_LIBRARIES 33136
#define IDS_CANNOT_OPEN_FILE 33140
#define IDS_OPEN_CAPTION 33142
#define IDS_NOT_A_TEMPLATE 33143
#define IDS_OPEN_TEMPLATE 33144
#define IDS_FILTER_GIF 33161
#define IDS_FILTER_ALL_PLEXAR 33172
#define IDS_SAVE_AS_TEMPLATE 33179
#define IDS_FILTER_PNG 33216
#define IDS_FILTER_PCT 33221
#define IDS_SET_TEMPLATE_PATH 33250
#define IDS_RELOAD_MODIFIED 33256
#define IDS_FILTER_TIF 33318
#define IDS_FILTER_PPT 33369
#define IDS_CANT_IMPORT_FILE 33704
#define IDS_SPEAKERS_NOTES 33376
#define IDS_FILTER_TGA 33377
#define IDS_FILTER_XML 34743
// Commands of the application: Browse Templates and Import Graphic File.
#define ID_BROWSE_TEMPLATES 33167
#define ID_IMPORT_GRAPHIC_FILE 33064
// The map child frame and its page-tab bar: the status-line texts of the
// tabs and the Rulers command's prompt; the page context menu and the ruler
// cursors.
#define IDS_READY 33141
#define IDS_GO_TO 33253
#define ID_VIEW_RULERS 32921
#define IDR_PAGE_TAB_MENU 267
#define IDC_RULER_PLAIN 253
#define IDC_RULER_HORZ_GUIDE 260
#define IDC_RULER_VERT_GUIDE 261
// The middle-button auto-scroll window: its three arrow images, and its
// cursors by direction of movement and at rest (horizontal only, vertical
// only, both).
#define IDB_AUTOSCROLL 387
#define IDC_AUTOSCROLL_RIGHT 388
#define IDC_AUTOSCROLL_LEFT 389
#define IDC_AUTOSCROLL_UP 390
#define IDC_AUTOSCROLL_DOWN 391
#define IDC_AUTOSCROLL_UP_LEFT 392
#define IDC_AUTOSCROLL_DOWN_LEFT 393
#define IDC_AUTOSCROLL_DOWN_RIGHT 394
#define IDC_AUTOSCROLL_UP_RIGHT 395
#define IDC_AUTOSCROLL_REST_HORZ 396
#define IDC_AUTOSCROLL_REST_VERT 397
#define IDC_AUTOSCROLL_REST_BOTH 398
// Printing the map: the question about objects outside the printed sheets,
// the dialog shown while a job prints with its fields, the print preview's
// tool bar, and the texts of the print-to-file question and of the dialog.
#define IDS_PRINT_OUTSIDE_AREA 33268
#define IDD_PRINTING 30722
#define IDD_PREVIEW_TOOLBAR 30723
#define IDC_PRINTING_DOCUMENT 38620
#define IDC_PRINTING_PRINTER 38621
#define IDC_PRINTING_PORT 38622
#define IDC_PRINTING_PAGE 38623
#define IDS_PRINT_TO_FILE 38624
#define IDS_PRINT_FILE_FILTER 38625
#define IDS_PRINT_FILE_DEFAULT 38626
#define IDS_PRINTING_PAGE 38627
#define IDS_PRINTING_ON_PORT 38628
#define IDS_PRINTING_TO_FILE 38629
// The text-note window: its place could not be written to the registry.
#define IDS_TEXT_NOTE_PLACE_NOT_SAVED 37600
// The font-name combo: its glyph strip (printer or device font, TrueType,
// not installed) and the sample window's text for a missing font.
#define IDB_FONT_GLYPHS 141
#define IDS_FONT_NOT_INSTALLED 1086

// The Toolbars dialog: one check box per tool bar of the main frame.
#define IDD_CUSTOMIZE_TOOLBARS 432
#define IDC_TOOLBARS_LABEL 1321
#define IDC_TOOLBAR_MAIN 1323
#define IDC_TOOLBAR_DRAWING_TOOLS 1324
#define IDC_TOOLBAR_ADDITIONAL_TOOLS 1325
#define IDC_TOOLBAR_ZOOM 1326
#define IDC_TOOLBAR_LINE_AND_FILL 1327
#define IDC_TOOLBAR_TEXT 1329
#define IDC_TOOLBAR_LIBRARY 1330
#define IDC_TOOLBAR_PAGE 1331
#define IDC_TOOLBAR_MAP_MANAGEMENT 1332
#define IDC_TOOLBAR_BRANCH_MANAGEMENT 35229
#define IDC_TOOLBAR_TIMER 35230
// The picture file dialog's child template with its preview pane and check
// box, the pane's text for a file it cannot show, and the folder dialog's
// button and caption.
#define IDD_FILE_PREVIEW 306
#define IDC_FILE_PREVIEW_PLACE 1119
#define IDC_FILE_PREVIEW 1111
#define IDC_SHOW_PREVIEW 1211
#define IDS_PREVIEW_NOT_AVAILABLE 1111
#define IDS_FOLDER_SELECT 3021
#define IDS_CHOOSE_FOLDER 3022
// The application's commands that need no open map: new maps from the
// assistants, Open from FTP, the imports, Find/Replace, Preferences, Quick
// Symbols, help and the program's web pages.
#define ID_FILE_NEW_BRAINSTORMING 33283
#define ID_FILE_NEW_ASSISTANT 1258
#define ID_SOLUTION_ASSISTANT 34828
#define ID_FILE_OPEN_FROM_FTP 35166
#define ID_IMPORT_INDENTED_OUTLINE 1253
#define ID_IMPORT_NUMBERED_OUTLINE 35236
#define ID_IMPORT_PRESENTATION 33367
#define ID_IMPORT_XML 33405
// The XML import's status window and result dialog.
#define IDD_XML_STATUS 429
#define IDD_XML_RESULT 430
#define IDC_XML_WARNINGS 380
#define IDC_XML_TIME 1291
#define IDC_XML_STATUS_LINE 1292
#define IDC_XML_STATUS_CAPTION 1293
#define IDC_XML_ELAPSED_LABEL 1294
#define IDC_XML_TOTAL_LINES 1297
#define IDC_XML_STATE 1298
#define IDC_XML_DOCUMENT 1301
#define IDC_XML_PAGES 1303
#define IDC_XML_SHAPES 1304
#define IDC_XML_LINES 1305
#define IDC_XML_TEMPLATE 1307
#define IDC_XML_WARNING_COUNT 1308
#define IDC_XML_INVALID 1309
#define IDC_XML_DOCUMENT_LABEL 1311
#define IDC_XML_PAGES_LABEL 1312
#define IDC_XML_SHAPES_LABEL 1313
#define IDC_XML_LINES_LABEL 1314
#define IDC_XML_WARNINGS_LABEL 1316
#define IDC_XML_TEMPLATE_LABEL 1318
#define IDC_XML_INVALID_LABEL 1319
#define IDC_XML_STATISTIC_GROUP 1320
// The XML reader's messages.
#define IDS_XML_PARSE_TERMINATED 33407
#define IDS_XML_ERROR_TEXT 33410
#define IDS_XML_MEMORY_ERROR 33413
#define IDS_XML_OCCUR_ERROR 33415
#define IDS_XML_CRITICAL_ERROR 33416
#define IDS_XML_INTERNAL_ERROR 33417
#define IDS_XML_UNRECOGNIZED_TAG 33418
#define IDS_XML_POST_BUILD 33422
#define IDS_XML_FEW_SECONDS 33423
#define IDS_XML_PARSING_FILE 33424
#define IDS_XML_PREPARING 33425
#define IDS_XML_RESULT_READY 33429
#define IDS_XML_RESULT_ERROR 33430
#define IDS_XML_CURRENT_LINE 33432
#define IDS_XML_MISPLACED_TAG 33433
#define IDS_XML_WARNING 33434
#define IDS_XML_WARNING_EMPTY 33435
#define IDS_XML_NEWER_VERSION 33439
#define IDS_XML_TEMPLATE_NOT_FOUND 33440
#define IDS_XML_START_LOG 33441
#define IDS_XML_INVALID_ID 33446
#define IDS_XML_UNKNOWN_SERVICE 33455
#define IDS_XML_INVALID_COLOUR 33453
#define IDS_XML_NO_LAYER_INDEX 33456
#define IDS_XML_INVALID_LAYER 33457
#define IDS_XML_LAYER_VISIBLE 33458
#define IDS_XML_LAYER_LOCKED 33460
#define IDS_XML_LOAD_DLL 33463
#define IDS_XML_BREAK_LINE 33464
#define IDS_XML_INVALID_UNITS 33471
#define IDS_XML_CANNOT_OPEN 37860
#define IDS_XML_NO_ROOT 37861
#define IDS_XML_SHADOW_ATTRIBUTES 37862
#define IDS_XML_CANT_CREATE_DOCUMENT 37863
#define IDS_XML_TEMPLATE_QUESTION 37864
#define IDS_XML_NO_TOOL 37865
#define IDS_XML_UNKNOWN_SHAPE_TYPE 37866
#define IDS_XML_OBJECT_NOT_FOUND 37867
#define IDS_XML_OBJECT_NOT_SPECIFIED 37868
#define IDS_XML_LAYER_OUT_OF_RANGE 37869
#define IDS_XML_ID_DEFINED_TWICE 37870
#define IDS_XML_NO_CONNECTOR_GEOMETRY 37871
#define IDS_XML_CANT_BUILD_START 37872
#define IDS_XML_CANT_BUILD_LINE 37873
#define IDS_XML_CANT_BUILD_ARC 37874
#define IDS_XML_CANT_BUILD_ELLIPSE 37875
#define IDS_XML_CANT_BUILD_SPLINE 37876
#define IDS_XML_FONT_NUMBER_RANGE 37877
#define ID_EXPORT_XML 33406
#define ID_EDIT_FIND_REPLACE 33400
#define ID_EDIT_PREFERENCES 33160
#define ID_TOOLS_QUICK_SYMBOLS 34799
#define ID_HELP_WHATS_NEW 33281
#define ID_HELP_WEB_SITE 33208
#define IDS_WEB_SITE_ADDRESS 33240
#define ID_HELP_CHECK_FOR_UPDATE 33722
#define ID_HELP_TECHNICAL_SUPPORT 33210
#define ID_HELP_CONTEXT_PAGE 33703
// The help context of the program's own help page.
#define IDH_PROGRAM_CONTEXT 34746
#define IDS_PREFERENCES_CAPTION 32987
#define IDS_WHATS_NEW_TOPIC 33282
#define IDS_BROWSER_SETUP 33341
#define IDS_CHOOSE_BROWSER 33342
#define IDS_WARNING 33004
#define IDS_CHECK_DEFAULT_BROWSER 33108
#define IDS_HYPERLINK 33110
#define IDS_PRODUCT_PAGE_ADDRESS 33242
#define IDS_UPDATE_PAGE_ADDRESS 33723
#define IDS_NEW_MAP_MARKER 33386
#define IDS_HELP_NOT_OPENED 37540
#define IDS_IMPORT_FAILED 37543
#define IDS_FILE_READ_SHORT 37544
#define IDS_PROBLEM_IN_EXPORT 37545
#define IDD_PROGRESS 256
#define IDC_PROGRESS_BAR 1197
#define IDC_PROGRESS_TEXT 1198
#define IDD_ABOUTBOX 100
#define IDC_ABOUT_ANIMATION 101
#define IDC_ABOUT_VERSION 102
#define IDC_ABOUT_LABEL 103
#define IDC_ABOUT_PRODUCT_LINK 105
#define IDC_ABOUT_SITE_LINK 106
#define IDB_SPLASH 101
#define IDB_ABOUT_ROLL 102
#define IDB_ABOUT_BACKGROUND 230
#define IDC_LINK_HAND 254
#define IDS_MAKER_SITE_ADDRESS 33284

// The main frame: its tool bars' titles, the library bar's title, the text-
// note window's title, the zoom combo's named sizes, the branch-levels
// menu's one item and the prompt of Close while print preview shows.
#define IDS_TOOLBAR_BRANCH 105
#define IDS_TOOLBAR_TIMER 106
#define IDS_TEXT_NOTE_WINDOW 1244
#define IDS_LIBRARY_BAR_TITLE 33190
#define IDS_TOOLBAR_MAP 34000
#define IDS_TOOLBAR_MAIN 34727
#define IDS_TOOLBAR_DRAWING 34728
#define IDS_TOOLBAR_ZOOM 34729
#define IDS_TOOLBAR_LINE_FILL 34730
#define IDS_TOOLBAR_ADDITIONAL 34731
#define IDS_TOOLBAR_TEXT 34733
#define IDS_TOOLBAR_LIBRARY 34734
#define IDS_TOOLBAR_PAGE 34735
#define IDS_VIEW_ALL_BRANCHES 34930
#define IDS_CLOSE_PREVIEW_PROMPT 61445
#define IDS_IDLE_PROMPT 57345
#define IDS_INDICATOR_MOUSE 33045
#define IDS_INDICATOR_CAPS_TEXT 59137
#define IDS_INDICATOR_NUM_TEXT 59138
#define IDS_INDICATOR_OVR_TEXT 59140

// The start dialog: its template, the background picture that carries the
// labels, the check box that turns it off, the six picture buttons and
// their pictures (normal, pressed, focused).
#define IDD_START 152
#define IDB_START_BACKGROUND 154
#define IDC_START_BACKGROUND 1120
#define IDC_START_DONT_SHOW 1119
#define IDC_START_BLANK 1116
#define IDC_START_TEMPLATES 1117
#define IDC_START_OPEN_FILE 1118
#define IDC_START_ASSISTANT 1218
#define IDC_START_BRAINSTORM 1219
#define IDC_START_OPEN_LAST 3101
#define IDB_START_BLANK 163
#define IDB_START_BLANK_PRESSED 164
#define IDB_START_BLANK_FOCUSED 155
#define IDB_START_BRAINSTORM 1222
#define IDB_START_BRAINSTORM_PRESSED 1220
#define IDB_START_BRAINSTORM_FOCUSED 1221
#define IDB_START_ASSISTANT 1217
#define IDB_START_ASSISTANT_PRESSED 1215
#define IDB_START_ASSISTANT_FOCUSED 1216
#define IDB_START_TEMPLATES 166
#define IDB_START_TEMPLATES_PRESSED 156
#define IDB_START_TEMPLATES_FOCUSED 165
#define IDB_START_OPEN_FILE 168
#define IDB_START_OPEN_FILE_PRESSED 167
#define IDB_START_OPEN_FILE_FOCUSED 157
#define IDB_START_OPEN_LAST 3100
#define IDB_START_OPEN_LAST_PRESSED 3098
#define IDB_START_OPEN_LAST_FOCUSED 3099

// The countdown timer's alarm sound (tools/art/alarm.py).
#define IDR_ALARM_WAVE 301

// The file types' icons, by the index the shell registration names them by
// (tools/art/filetypes.py).
#define IDI_DOCUMENT_FILE 1
#define IDI_LIBRARY_FILE 2
#define IDI_WORKSPACE_FILE 5
#define IDI_TEMPLATE_FILE 6
#define IDI_XML_FILE 7

// Start-up and the shell registration: OLE could not start, and the file
// classes and descriptions of the registered file types.
#define IDS_OLE_INIT_FAILED 33046
#define IDS_CLASS_DOCUMENT 117
#define IDS_CLASS_LIBRARY 119
#define IDS_CLASS_WORKSPACE 121
#define IDS_CLASS_TEMPLATE 123
#define IDS_DESCRIPTION_LIBRARY 124
#define IDS_DESCRIPTION_DOCUMENT 126
#define IDS_DESCRIPTION_WORKSPACE 127
#define IDS_DESCRIPTION_TEMPLATE 129
#define IDS_CLASS_XML 34744
#define IDS_DESCRIPTION_XML 34745

// Start-up and the window commands of the application.
#define ID_WINDOW_CLOSE_CHILD 33062
#define ID_WINDOW_NEXT_CHILD 33063
#define IDS_CONFIRM_LAUNCH 37980
// The map type's menus inside another program: in-place container, and
// embedded whole and in place.
#define IDR_MAPTYPE_SRVR_IP 235
#define IDR_MAPTYPE_SRVR_EMB 236
#define IDR_MAPTYPE_CNTR_IP 242

// Deleting objects and pages from the map view.
#define IDS_DELETE_OBJECT_CAPTION 38440
#define IDS_DELETE_ONLY_MEMBER 38441
#define IDS_DELETE_LOCKED 38442
#define IDS_DELETE_CENTRAL_THEMES 38443
#define IDS_PAGE_LINKS_CLEARED 33265
// Ungrouping: the question before central themes are dissolved and its
// caption.
#define IDS_UNGROUP_CENTRAL_THEMES 39380
#define IDS_UNGROUP_CAPTION 39381
// Format Text: the caption of the text format sheet.
#define IDS_TEXT_PROPERTIES 1200
// The map view's hyperlinks, shape actions and right-button menu: the
// hyperlink messages, the menu (220) with the branch forms of main (511)
// and sub-branches (512), and the texts of the items the menu adds.
#define IDS_HYPERLINK_MISSING 33107
#define IDS_HYPERLINK_REMOVED 33109
#define IDS_PAGE_NOT_OPENED 33111
#define IDS_LINKED_FILE_NOT_OPENED 33115
#define ID_SEARCH_INTERNET 32847
#define IDR_MAP_CONTEXT_MENU 220
#define IDR_MAIN_BRANCH_FORMS 511
#define IDR_SUB_BRANCH_FORMS 512
#define IDS_ADD_BRANCH_COMMAND 1237
#define IDS_CHANGE_THEME_IMAGE_COMMAND 1241
#define IDS_EDIT_TEXT_NOTE_COMMAND 1243
#define IDS_DELETE_TEXT_NOTE 1248
#define IDS_DETACH_COMMAND 1261
#define IDS_REMOVE_SYMBOLS_COMMAND 1262
#define IDS_SEND_TO_NEW_PAGE_COMMAND 1263
#define IDS_REFRESH_LEGEND 34802
#define IDS_CHANGE_BRANCH_FORM 35176
#define IDS_DETACH_FROM_BRANCH 35177
// The main frame's own commands: the library commands, the bars' and
// windows' commands, the Toolbars menu (432), the map-style menu, Paste
// Item's icon canvas and messages, and the countdown's commands and alarm
// text; the in-place frame's label and layer texts.
#define ID_LIBRARY_OPEN 32852
#define ID_LIBRARY_NEW 32969
#define ID_LIBRARY_SAVE 32930
#define ID_LIBRARY_SAVE_AS 33028
#define ID_LIBRARY_CLOSE 32890
#define ID_LIBRARY_CLOSE_ALL 33196
#define ID_LIBRARY_PROPERTIES 32981
#define ID_LIBRARY_VIEW_AS_ICON 32893
#define ID_LIBRARY_VIEW_AS_TEXT 32894
#define ID_LIBRARY_ITEM_PROPERTIES 32929
#define ID_LIBRARY_CHANGE_ICON 32892
#define ID_LIBRARY_REMOVE_ITEM 33022
#define ID_LIBRARY_COPY_ITEM 32977
#define ID_COPY_LIBRARY_ITEM 32978
#define ID_LIBRARY_CUT_ITEM 33198
#define ID_LIBRARY_PASTE_ITEM 33170
#define ID_VIEW_LIBRARIES 33195
#define ID_LIBRARY_BAR_OPEN 32888
#define ID_VIEW_TOOLBAR_FIRST 33800
#define ID_VIEW_TOOLBAR_LAST 33811
#define ID_VIEW_CUSTOMIZE_TOOLBARS 33702
#define ID_VIEW_TEXT_NOTE_WINDOW 1244
#define ID_VIEW_SYMBOLS_BAR 1259
#define ID_VIEW_STATUS_BAR_TOGGLE 1260
#define ID_WINDOW_CLOSE_ALL_DOCUMENTS 33205
#define ID_WINDOW_CLOSE_ACTIVE 33370
#define IDR_TOOLBARS_MENU 432
#define ID_CHANGE_MAP_STYLE 34806
#define ID_MAP_STYLE_FIRST 34830
#define ID_FORMAT_MAP 33294
#define IDS_CUSTOMIZE_MAP_STYLES 35175
#define IDB_LIBRARY_ITEM_CANVAS 257
#define IDS_CANT_PUT_OLE_OBJECT 33203
#define IDS_UNTITLED_LIBRARY 33223
#define ID_TIMER_ON_OFF 3109
#define ID_TIMER_PRESET_5 35218
#define ID_TIMER_PRESET_10 35219
#define ID_TIMER_PRESET_20 35220
#define ID_TIMER_PRESET_30 35221
#define IDS_TIME_IS_UP 1254

// The Choose Color dialog of the palette grid.
#define IDD_CHOOSE_COLOR 130

// The owner-drawn pickers of the tool bars' drop-downs: line width (113),
// line style (114), line end (116) and hatch pattern (120) menus, their
// commands, and the texts drawn in place of their "N" and "M" items.
#define IDR_LINE_WIDTH_MENU 113
#define IDR_LINE_STYLE_MENU 114
#define IDR_LINE_END_MENU 116
#define IDR_PATTERN_MENU 120
#define ID_LINE_STYLE_NONE 32931
#define ID_LINE_STYLE_1 32939
#define ID_LINE_STYLE_2 32940
#define ID_LINE_STYLE_3 32941
#define ID_LINE_STYLE_4 32942
#define ID_LINE_STYLE_5 32943
#define ID_LINE_STYLE_MORE 32944
#define ID_LINE_WIDTH_NONE 32938
#define ID_LINE_WIDTH_MORE 32937
#define ID_LINE_END_NONE 32945
#define ID_LINE_END_1 32946
#define ID_LINE_END_MORE 32955
#define ID_LINE_END_10 33031
#define ID_PATTERN_NONE 32956
#define ID_PATTERN_MORE 32964
#define IDS_FILL_PATTERN_NONE 1214
#define IDS_NO_LINE 32908
#define IDS_MORE_LINE_WIDTH 32910
#define IDS_MORE_LINE_STYLE 32912
#define IDS_NO_ARROWS 32914
#define IDS_MORE_ARROWS 32916
#define IDS_NO_PATTERN 620
#define IDS_MORE_PATTERN 621
// The in-place frame's self-drawn tool bars: their button strips, the
// drop-down choices, the drop-down arrow and the grippers, and the texts
// of their label slots and layer items. The Connector choices and the
// Text bar's buttons have strips of their own, apart from the main
// window's strips of the same buttons.
#define IDB_INPLACE_STANDARD 125
#define IDB_INPLACE_FORMAT 133
#define IDB_TOOLBAR_ARROW 137
#define IDB_INPLACE_EDIT_TEXT 199
#define IDB_ALIGN_CHOICES 210
#define IDB_DISTRIBUTE_CHOICES 212
#define IDB_GRIPPER_ROLLED 226
#define IDB_GRIPPER 228
#define IDB_MAKE_SAME_CHOICES 243
#define IDB_INPLACE_CONNECTOR 38780
#define IDB_INPLACE_TEXT 38781
#define IDS_LINE_LABEL 33187
#define IDS_FILL_LABEL 33188
#define IDS_TEXT_LABEL 33189
#define IDS_LAYER_ITEM 33194

// The Branch Levels submenu's items below "All".
#define IDS_NO_LEVELS 1361
#define IDS_LEVEL_N 1362

// The map view's pointer shapes (tools/art/mapcursors.py); the plain arrow
// and the link hand are IDC_RULER_PLAIN and IDC_LINK_HAND.
#define IDC_MAP_CONNECTOR 103
#define IDC_MAP_DIRECT_CONNECTOR 105
#define IDC_MAP_GLUE_LINE 107
#define IDC_MAP_RUBBER_BAND 130
#define IDC_MAP_CONTINUE_VERTEX 131
#define IDC_MAP_PIN 138
#define IDC_MAP_GLUE_CONNECTOR 142
#define IDC_MAP_ADD_CONNECTION_POINT 143
#define IDC_MAP_MOVE_FREE 144
#define IDC_MAP_SIZE_NESW 146
#define IDC_MAP_SIZE_NWSE 147
#define IDC_MAP_SIZE_NS 148
#define IDC_MAP_SIZE_WE 149
#define IDC_MAP_RECTANGLE 190
#define IDC_MAP_LINE 191
#define IDC_MAP_SECTOR 192
#define IDC_MAP_ARC 193
#define IDC_MAP_SPLINE 194
#define IDC_MAP_ELLIPSE 195
#define IDC_MAP_TEXT_BOX 214
#define IDC_MAP_TEXT_FRAME 215
#define IDC_MAP_INSERT_VERTEX 246
#define IDC_MAP_INSERT_VERTEX_CTRL 255
#define IDC_MAP_COPY 264
#define IDC_MAP_IBEAM 268
#define IDC_MAP_RELATIONSHIP 269
#define IDC_MAP_RELATIONSHIP_TARGET 270
#define IDC_MAP_ZOOM_IN 314
#define IDC_MAP_ZOOM_OUT 315
#define IDC_MAP_ROTATE 335
#define IDC_MAP_MOVE_POINT 374
#define IDC_MAP_MOVE 379
#define IDC_MAP_HAND_OPEN 1195
#define IDC_MAP_HAND_CLOSED 1196

// The in-place text editor's right-button menu (109).
#define IDR_RICHEDIT_MENU 109

// The map view's text format commands: what the font-size box refuses.
#define IDS_FONT_SIZE_NOT_VALID 39240
#define IDS_FONT_SIZE_NOT_POSITIVE 39241
// Drawing with the mouse (39300-39339).
#define IDS_RELATIONSHIP_MASTER_MISSING 39300
// The topic commands: a branch shape the Branches library lacks.
#define IDS_BRANCH_MASTER_MISSING 39340
// Arranging, formatting, sorting and numbering the map: the progress text
// of Format Map, and the Sort Branches dialog with its four method buttons,
// the check box for the main branches only and its help context.
#define IDS_FORMAT_MAP_PROGRESS 33303
#define IDD_SORT_BRANCHES 298
#define IDC_SORT_BY_NUMBER 34821
#define IDC_SORT_BY_PRIORITY 34822
#define IDC_SORT_A_TO_Z 34823
#define IDC_SORT_Z_TO_A 34824
#define IDC_SORT_MAIN_ONLY 34827
#define IDH_SORT_BRANCHES 43
// The page dialogs of the map view and their controls.
#define IDD_REORDER_PAGES 103
#define IDD_GOTO_PAGE 106
#define IDD_DELETE_PAGE 131
#define IDD_PAGE_PROPERTIES 166
#define IDC_DELETE_PAGE_LIST 1115
#define IDC_DELETE_PAGE_UPDATE_NAMES 1116
#define IDC_REORDER_PAGE_LIST 1119
#define IDC_REORDER_UPDATE_NAMES 1117
#define IDC_REORDER_MOVE_UP 1118
#define IDC_REORDER_MOVE_DOWN 5
#define IDC_PAGE_NAME 1034
#define IDC_GOTO_PAGE_LIST 1073
// The Snap dialog and its boxes.
#define IDD_SNAP 196
#define IDC_SNAP_ON 1081
#define IDC_SNAP_RULER 1073
#define IDC_SNAP_GRID 1074
#define IDC_SNAP_GEOMETRY 1075
#define IDC_SNAP_GUIDES 1076
#define IDC_SNAP_HANDLES 1077
#define IDC_SNAP_VERTICES 1078
#define IDC_SNAP_CONNECTIONS 1079
// The HyperLink dialog: its kind buttons, target edit, page lists, Go To,
// its help context, the browser's default search address, the file filter
// for programs and what it says of a missing target or browser.
#define IDD_HYPERLINK 146
#define IDH_HYPERLINK 19
#define IDC_LINK_NONE 1067
#define IDC_LINK_DOCUMENT 1080
#define IDC_LINK_PROGRAM 1081
#define IDC_LINK_INTERNET 1082
#define IDC_LINK_PAGE 1094
#define IDC_LINK_TARGET 1083
#define IDC_LINK_BROWSE 3
#define IDC_LINK_PAGE_LIST 1095
#define IDC_LINK_USE_DOCUMENT_PAGE 3097
#define IDC_LINK_DOCUMENT_PAGES 3098
#define IDC_LINK_AUTOPARSE 1113
#define IDC_LINK_GO_TO 1114
#define IDC_LINK_GROUP 1000
#define IDS_LINK_TARGET_MISSING 1102
#define IDS_LINK_BROWSER_FAILED 1104
#define IDS_FILTER_EXECUTABLES 1113
#define IDS_DEFAULT_SEARCH_ADDRESS 3090
#define IDS_LINK_PROGRAM_QUOTED 37395
// The Preferences sheet: its Default, File Paths, Internet and
// Miscellaneous pages with their controls, help contexts and messages.
#define IDD_PREF_DEFAULT 113
#define IDD_PREF_FILE_PATHS 111
#define IDD_PREF_INTERNET 148
#define IDD_PREF_MISCELLANEOUS 150
#define IDH_PREF_DEFAULT 2
#define IDH_PREF_FILE_PATHS 3
#define IDH_PREF_INTERNET 4
#define IDH_PREF_MISCELLANEOUS 5
#define IDC_PREF_UNITS 1064
#define IDC_PREF_X_LABEL 1021
#define IDC_PREF_WIDTH 1019
#define IDC_PREF_HEIGHT 1020
#define IDC_PREF_SNAP 1032
#define IDC_PREF_STANDARD_SIZES 1013
#define IDC_PREF_METRIC_SIZES 1017
#define IDC_PREF_STANDARD 1014
#define IDC_PREF_METRIC 1015
#define IDC_PREF_CUSTOM 1016
#define IDC_PREF_TEMPLATE_GROUP 1123
#define IDC_PREF_DEFAULTS_GROUP 1124
#define IDC_PREF_UNITS_LABEL 1125
#define IDC_PREF_SNAP_LABEL 1126
#define IDC_PREF_SIZE_LABEL 1127
#define IDC_PREF_SHOW_START 1122
#define IDC_PREF_TEMPLATE_FILE 381
#define IDC_PREF_USE_TEMPLATE 1067
#define IDC_PREF_USE_DEFAULTS 1068
#define IDC_PREF_TEMPLATE_BROWSE 1121
#define IDC_PREF_DOCUMENTS 1010
#define IDC_PREF_HELP 1021
#define IDC_PREF_LIBRARIES 1012
#define IDC_PREF_TEMPLATES 1022
#define IDC_PREF_DOCUMENTS_BROWSE 1131
#define IDC_PREF_HELP_BROWSE 1134
#define IDC_PREF_LIBRARIES_BROWSE 1133
#define IDC_PREF_TEMPLATES_BROWSE 1132
#define IDC_PREF_BROWSER 1100
#define IDC_PREF_SEARCHER 3091
#define IDC_PREF_BROWSER_BROWSE 1099
#define IDC_PREF_SYMBOL_TIPS 3030
#define IDC_PREF_NOTE_TIPS 3031
#define IDC_PREF_DISTANCE 3032
#define IDC_PREF_NICK_NAME 3033
#define IDS_PREF_SNAP_NOT_VALID 1093
#define IDS_PREF_LENGTH_NOT_VALID 1095
#define IDS_FILTER_PROGRAMS 1120
// The Document Properties sheet: its General, Page, Settings and Printing
// pages with their controls, help contexts and messages.
#define IDD_DOC_GENERAL 112
#define IDD_DOC_PAGE 110
#define IDD_DOC_SETTINGS 114
#define IDD_DOC_PRINTING 115
#define IDH_DOC_GENERAL 11
#define IDC_DOC_TITLE 1041
#define IDC_DOC_SUBJECT 1042
#define IDC_DOC_AUTHOR 1024
#define IDC_DOC_COMPANY 1025
#define IDC_DOC_DESCRIPTION 1026
#define IDC_DOC_PORTRAIT 1018
#define IDC_DOC_LANDSCAPE 1022
#define IDC_DOC_STANDARD 1031
#define IDC_DOC_METRIC 1015
#define IDC_DOC_CUSTOM 1016
#define IDC_DOC_STANDARD_SIZES 1013
#define IDC_DOC_METRIC_SIZES 1017
#define IDC_DOC_WIDTH 1019
#define IDC_DOC_X_LABEL 1021
#define IDC_DOC_HEIGHT 1020
#define IDC_DOC_UNITS 1064
#define IDC_DOC_BACKGROUND 1231
#define IDC_DOC_UNDO_DEPTH 1031
#define IDC_DOC_SNAP 1032
#define IDC_DOC_SHADOW_RIGHT 1023
#define IDC_DOC_SHADOW_DOWN 1024
#define IDC_DOC_PLACEMENT_1 3002
#define IDC_DOC_PLACEMENT_2 3000
#define IDC_DOC_PLACEMENT_PICTURE_1 3024
#define IDC_DOC_PLACEMENT_PICTURE_2 3025
#define IDC_DOC_PRINT_PORTRAIT 3010
#define IDC_DOC_PRINT_LANDSCAPE 3011
#define IDC_DOC_JUSTIFY_START 3004
#define IDC_DOC_JUSTIFY_CENTRE 3006
#define IDC_DOC_JUSTIFY_END 3008
#define IDC_DOC_ACTUAL_SIZE 3042
#define IDC_DOC_FIT_TO 2278
#define IDC_DOC_ZOOM 3043
#define IDC_DOC_FIT_PAGES 2279
#define IDC_DOC_MARGIN 3106
#define IDC_DOC_CUTTING_MARKS 3109
#define IDC_DOC_PAGE_SETUP 3012
#define IDS_DOC_UNDO_DEPTH_RANGE 1090
#define IDS_DOC_MARGIN_NOT_VALID 3111
// The Color Palette dialog: its buttons, the file filter, and what it says
// of files it cannot read or write.
#define IDD_COLOR_PALETTE 107
#define IDC_PALETTE_LOAD 3
#define IDC_PALETTE_SAVE 4
#define IDS_PALETTE_NOT_OPENED 1103
#define IDS_PALETTE_NOT_WRITTEN 1110
#define IDS_PALETTE_FILTER 1121
#define IDS_PALETTE_INCOMPLETE 1122
// The map view's page and picture commands: the outline view's missing
// theme, the failed picture, Insert Picture's caption, and the metafile
// writer's folder and replace questions.
#define IDS_NO_THEME_FOR_OUTLINE 39460
#define IDS_PICTURE_CORRUPTED 39461
#define IDS_INSERT_PICTURE 39462
#define IDS_REPLACE_METAFILE 39463

// The map view's library commands: an embedded object refused, and the
// answer of Replace Library Object under its caption.
#define IDS_OLE_NOT_IN_LIBRARY 39690
#define IDS_CHANGE_LIBRARY_ITEM 39691
#define IDS_LIBRARY_ITEM_CHANGED 39692
#define IDS_LIBRARY_ITEM_NOT_CHANGED 39693

// Paste Special and Insert Object: the name of the native entries, the
// plain-text entry and the failure of making an object.
#define IDS_PLEXAR_OBJECT_FORMAT 115
#define IDS_UNFORMATTED_TEXT 61591
#define IDS_FAILED_TO_CREATE_OBJECT 33047

// Generated maps: the progress text of map generation, and the solution
// map's master missing from the Branches library.
#define IDS_GENERATE_MAP 33302
#define IDS_SOLUTION_MASTER_MISSING 39630
// Outlines, text notes and legends (39650-39669 for texts of our own).
#define IDS_NO_CENTRAL_IMAGE 33353
#define IDS_OUTLINE_NOTE_MARKER 33300
#define IDS_OUTLINE_LINK_MARKER 33301
#define IDS_INSERT_LEGEND 34800
#define IDS_OUTLINE_MASTER_MISSING 39650
#define IDS_LEGEND_MASTER_MISSING 39651
// Central themes: the missing text box of Change Central Theme Image.
#define IDS_THEME_TEXTBOX_MISSING 39610

// Send to new page: the branch shape its copies need is not in the Branches
// library.
#define IDS_SEND_TO_PAGE_MASTER_MISSING 39670

// Shape library files: saving, the question before a changed library is
// closed, the save dialog's caption, and the library pictures (the default
// item picture, the caption icon and the text mode's item mark).
#define IDS_SAVE_LIBRARY_AS 33181
#define IDS_CANT_SAVE_LIBRARY 37700
#define IDS_LIBRARY_WORD 37701
#define IDS_LIBRARY_CHANGED 37702
#define IDB_LIBRARY_ITEM_DEFAULT 211
#define IDI_LIBRARY_CAPTION 224
#define IDI_LIBRARY_ITEM 252

// The Quick Symbols dialog.
#define IDD_QUICK_SYMBOLS 200
#define IDC_QUICK_SYMBOL_GRID 1322
#define IDC_QUICK_SYMBOL_TEXT 381
#define IDC_QUICK_SYMBOL_DEFAULT 1013
#define IDC_QUICK_SYMBOL_APPLY 3106
#define IDC_QUICK_SYMBOL_RESTORE 3107
#define IDC_QUICK_SYMBOL_RESTORE_ALL 3108

// The export option dialogs: Picture, EPS and PDF Properties and Export to
// Outline.
#define IDD_PICTURE_PROPERTIES 147
#define IDD_EPS_PROPERTIES 174
#define IDD_PDF_PROPERTIES 194
#define IDD_EXPORT_OUTLINE 386
#define IDC_PICTURE_ORIGINAL_SIZE 1067
#define IDC_PICTURE_FIT_SIZE 1068
#define IDC_PICTURE_BILEVEL 1069
#define IDC_PICTURE_16_COLOR 1084
#define IDC_PICTURE_256_COLOR 1085
#define IDC_PICTURE_24_BIT 1086
#define IDC_PICTURE_WIDTH 1091
#define IDC_PICTURE_HEIGHT 1092
#define IDC_PICTURE_SELECTED 1104
#define IDC_PICTURE_ALL 1105
#define IDC_PICTURE_WHOLE_PAGE 1106
#define IDC_PICTURE_USE_ZOOM 1107
#define IDC_PICTURE_FORMAT_GROUP 1109
#define IDC_PICTURE_QUALITY 1110
#define IDC_PICTURE_QUALITY_LABEL 1112
#define IDC_PICTURE_PREVIEW 1113
#define IDC_PICTURE_SHOW_PREVIEW 1114
#define IDC_VECTOR_SELECTED 1132
#define IDC_VECTOR_ALL 1133
#define IDC_VECTOR_WHOLE_PAGE 1134
#define IDC_PDF_PAGE_LIST 1135
#define IDC_PDF_PAGES_LABEL 1136
#define IDC_EPS_AI_PATTERNS 1225
#define IDC_EPS_EMBED_FONTS 1227
#define IDC_PDF_EMBED_FONTS 1229
#define IDC_OUTLINE_USE_INDENTS 3034
#define IDC_OUTLINE_TABULATION 3035
#define IDC_OUTLINE_SPACE 3036
#define IDC_OUTLINE_HYPERLINKS 3037
#define IDC_OUTLINE_NOTES 3038
#define IDC_OUTLINE_NUMERATION 3039
#define IDC_OUTLINE_FORMATTING 3040
#define IDS_QUALITY 1112
#define IDS_SELECT_ONE_PAGE 1213
// The Text Properties sheet: its Font, Paragraph and Text Block pages, their
// controls and labels, what the Font page says of a bad size, and the help
// context of each page.
#define IDD_TEXT_FONT_PAGE 132
#define IDD_TEXT_PARAGRAPH_PAGE 134
#define IDD_TEXT_BLOCK_PAGE 143
#define IDC_TEXT_FACE 1023
#define IDC_TEXT_SIZE 1024
#define IDC_TEXT_COLOR 1029
#define IDC_TEXT_BOLD 1020
#define IDC_TEXT_ITALIC 1021
#define IDC_TEXT_UNDERLINE 1022
#define IDC_TEXT_STRIKEOUT 1028
#define IDC_TEXT_FACE_LABEL 1136
#define IDC_TEXT_SIZE_LABEL 1138
#define IDC_TEXT_COLOR_LABEL 1139
#define IDC_PARA_LEFT 1030
#define IDC_PARA_CENTER 1031
#define IDC_PARA_RIGHT 1069
#define IDC_PARA_FIRST_INDENT 383
#define IDC_PARA_LEFT_INDENT 1035
#define IDC_PARA_RIGHT_INDENT 382
#define IDC_PARA_ALIGN_GROUP 1140
#define IDC_PARA_FIRST_LABEL 1141
#define IDC_PARA_LEFT_LABEL 1142
#define IDC_PARA_RIGHT_LABEL 1143
#define IDC_BLOCK_TOP 1053
#define IDC_BLOCK_MIDDLE 1054
#define IDC_BLOCK_BOTTOM 1055
#define IDC_BLOCK_LEFT_MARGIN 1061
#define IDC_BLOCK_RIGHT_MARGIN 1060
#define IDC_BLOCK_TOP_MARGIN 1059
#define IDC_BLOCK_BOTTOM_MARGIN 384
#define IDC_BLOCK_BACK_COLOR 1062
#define IDC_BLOCK_TRANSPARENT 1063
#define IDC_BLOCK_VALIGN_GROUP 1144
#define IDC_BLOCK_LEFT_LABEL 1145
#define IDC_BLOCK_RIGHT_LABEL 1146
#define IDC_BLOCK_TOP_LABEL 1147
#define IDC_BLOCK_BOTTOM_LABEL 1148
#define IDC_BLOCK_BACKGROUND_GROUP 1149
#define IDS_TEXT_SIZE_NOT_POSITIVE 1134
#define IDS_TEXT_SIZE_NOT_VALID 1137
#define IDH_TEXT_FONT 35
#define IDH_TEXT_PARAGRAPH 36
#define IDH_TEXT_BLOCK 37

// The Format Map dialog: themes, the level, the line, fill and text formats
// and the branch shape of the level, the apply scope; the labels that carry
// the change marks; the Save Theme dialog; the lists' texts.
#define IDD_FORMAT_MAP 302
#define IDC_FMAP_THEME 1279
#define IDC_FMAP_SAVE_AS 615
#define IDC_FMAP_DELETE 616
#define IDC_FMAP_LEVEL 1240
#define IDC_FMAP_LINE_STYLE 1072
#define IDC_FMAP_LINE_WIDTH 1073
#define IDC_FMAP_LINE_COLOR 1019
#define IDC_FMAP_FILL_FORE 1023
#define IDC_FMAP_FILL_BACK 1131
#define IDC_FMAP_FILL_PATTERN 1117
#define IDC_FMAP_FONT 1032
#define IDC_FMAP_SIZE 1033
#define IDC_FMAP_ALIGNMENT 1034
#define IDC_FMAP_TEXT_FORE 1043
#define IDC_FMAP_TEXT_BACK 1044
#define IDC_FMAP_TRANSPARENT 1415
#define IDC_FMAP_BOLD 1411
#define IDC_FMAP_ITALIC 1412
#define IDC_FMAP_UNDERLINE 1413
#define IDC_FMAP_STRIKEOUT 1414
#define IDC_FMAP_SHAPE 1241
#define IDC_FMAP_SHAPE_LABEL 1421
#define IDC_FMAP_SELECTION_ONLY 618
#define IDC_FMAP_ALL_PAGES 617
#define IDC_FMAP_APPLY 3
#define IDC_FMAP_LINE_STYLE_LABEL 1400
#define IDC_FMAP_LINE_WIDTH_LABEL 1401
#define IDC_FMAP_LINE_COLOR_LABEL 1402
#define IDC_FMAP_FILL_FORE_LABEL 1403
#define IDC_FMAP_FILL_BACK_LABEL 1404
#define IDC_FMAP_FILL_PATTERN_LABEL 1405
#define IDC_FMAP_FONT_LABEL 1406
#define IDC_FMAP_SIZE_LABEL 1407
#define IDC_FMAP_ALIGNMENT_LABEL 1408
#define IDC_FMAP_TEXT_FORE_LABEL 1409
#define IDC_FMAP_TEXT_BACK_LABEL 1410
#define IDD_SAVE_THEME 619
#define IDC_SAVE_THEME_NAME 605
#define IDS_FMAP_MAIN_LEVEL 1265
#define IDS_FMAP_SUB_LEVEL 1266
#define IDS_FMAP_ALIGNMENTS 1270
#define IDS_FMAP_MAIN_SHAPES 1271
#define IDS_FMAP_SUB_SHAPES 1272
#define IDS_FMAP_MAIN_SHAPES_MORE 1358
#define IDS_FMAP_SUB_SHAPES_MORE 1360
#define IDS_FMAP_CUSTOM 35173

// The HTML export: its two dialogs, the navigation buttons and its texts.
#define IDD_HTML_PROPERTIES 169
#define IDD_SAVE_HTML 170
#define IDC_HTML_GIF 1067
#define IDC_HTML_JPEG 1068
#define IDC_HTML_PNG 2277
#define IDC_HTML_QUALITY 1128
#define IDC_HTML_QUALITY_GROUP 1129
#define IDC_HTML_QUALITY_NUMBER 1130
#define IDC_HTML_SELECTED 1132
#define IDC_HTML_ALL 1133
#define IDC_HTML_WHOLE_PAGE 1134
#define IDC_HTML_PAGES 1135
#define IDC_HTML_OBJECT_LINKS 1137
#define IDC_HTML_USE_ZOOM 1138
#define IDC_HTML_ORIGINAL_SIZE 1069
#define IDC_HTML_FIT_SIZE 1070
#define IDC_HTML_WIDTH 1139
#define IDC_HTML_HEIGHT 1140
#define IDC_HTML_BACKGROUND 1141
#define IDC_HTML_PAGE_LINKS 1143
#define IDC_HTML_LINKED_DOCUMENTS 3120
#define IDC_HTML_CREATE_FOLDER 3121
#define IDC_SAVE_HTML_FILES 381
#define IDC_SAVE_HTML_PREVIEW 1149
#define IDC_SAVE_HTML_OK 1150
#define IDC_SAVE_HTML_UPLOAD 35167
#define IDB_HTML_BACK 258
#define IDB_HTML_NEXT 259
#define ID_FILE_EXPORT_HTML 1257
#define IDS_CONVERTING 33065
#define IDS_HTML_FILTER 33134
#define IDS_HTML_GENERATOR 33219
#define IDS_HTML_EXPORT_FAILED 37810
#define IDS_HTML_LINKED_DOCUMENTS 37811

// Maps from task lists: the options dialog, the command and its texts.
#define IDD_OUTLOOK_IMPORT 199
#define IDC_TASKS_BEGIN_DATE 1067
#define IDC_TASKS_PRIORITY 1068
#define IDC_TASKS_ALL 1069
#define IDC_TASKS_DUE_DATE 1070
#define IDC_TASKS_PRIORITY_LIST 1181
#define IDC_TASKS_BEGIN_PICKER 3102
#define IDC_TASKS_DUE_PICKER 3103
#define IDC_TASKS_INCLUDE_COMPLETED 3114
#define ID_CREATE_MAP_FROM_TASKS 34750
#define IDS_TASK_PRIORITY_LOW 34751
#define IDS_TASK_PRIORITY_NORMAL 34753
#define IDS_TASK_PRIORITY_HIGH 34754
#define IDS_TASKS_CENTRAL_THEME 34796
#define IDS_TASKS_CANT_INITIALIZE 37360
#define IDS_TASKS_NOT_FOUND 37361
#define IDS_TASKS_NONE_MATCHED 37362
#define IDS_TASK_SUMMARY_SUBJECT 37363
#define IDS_TASK_SUMMARY_BEGIN 37364
#define IDS_TASK_SUMMARY_DUE 37365
#define IDS_TASK_SUMMARY_PRIORITY 37366
#define IDS_TASK_SUMMARY_STATUS 37367
#define IDS_TASK_SUMMARY_COMPLETE 37368
#define IDS_TASK_SUMMARY_ESTIMATED 37369
#define IDS_TASK_SUMMARY_ACTUAL 37370
#define IDS_TASK_HOURS 37371
#define IDS_TASK_MINUTES 37372
#define IDS_TASK_NOT_STARTED 37373
#define IDS_TASK_IN_PROGRESS 37374
#define IDS_TASK_COMPLETE 37375
#define IDS_TASK_WAITING 37376
#define IDS_TASK_DEFERRED 37377
#define IDS_TASK_NOTES 37378
#define IDS_TASKS_INCOMPLETE 37379
#define IDS_TASKS_FILTER 37380
#define IDS_TASKS_FILE_DAMAGED 37381
// Save As and the Export commands of the document: the drawing exports,
// the picture presets, the file types of Save As and their messages.
#define ID_FILE_EXPORT_PICTURE 33059
#define ID_FILE_EXPORT_POWERPOINT 33366
#define ID_FILE_EXPORT_PDF 33399
#define ID_EXPORT_PRESET_BMP 33354
#define ID_EXPORT_PRESET_JPEG 33355
#define ID_EXPORT_PRESET_GIF 33356
#define ID_EXPORT_PRESET_PNG 33357
#define ID_EXPORT_PRESET_EMF 33358
#define ID_EXPORT_PRESET_TIFF 33360
#define ID_EXPORT_PRESET_TGA 33361
#define ID_EXPORT_PRESET_NINTH 33362
#define IDS_SAVE_AS_ACCESS_TO 33175
#define IDS_SAVE_AS_WAS_DENIED 33176
#define IDS_EXPORT_TO_GIF 33217
#define IDS_FILTER_EPS 33227
#define IDS_FILTER_RTF_OUTLINE 33329
#define IDS_FILTER_HTML_OUTLINE 33392
#define IDS_FILTER_PDF 33394
#define IDS_FORMAT_NOT_AVAILABLE 37790
// The outline grid (tools/art/outlinegrid.py): the expand buttons of a
// collapsed and an expanded row, and the drop cursors of a row drag (as a
// sub-topic, after the row).
#define IDC_OUTLINE_DROP_CHILD 634
#define IDC_OUTLINE_DROP_SIBLING 635
#define IDB_OUTLINE_EXPAND 22000

// Line Properties: the five lists, the colour swatch and the labels marked
// when their value changes.
#define IDD_LINE_PROPERTIES 179
#define IDC_LINE_STYLE 1072
#define IDC_LINE_WIDTH 1073
#define IDC_LINE_COLOR 1016
#define IDC_LINE_BEGIN 1074
#define IDC_LINE_END 1075
#define IDC_LINE_SIZE 1076
#define IDC_LINE_STYLE_LABEL 1501
#define IDC_LINE_WIDTH_LABEL 1502
#define IDC_LINE_COLOR_LABEL 1503
#define IDC_LINE_BEGIN_LABEL 1504
#define IDC_LINE_END_LABEL 1505
#define IDC_LINE_SIZE_LABEL 1506
// Fill & Shadow: two swatches and a pattern list per group.
#define IDD_FILL_SHADOW 201
#define IDC_FILL_FORE 1018
#define IDC_FILL_BACK 1083
#define IDC_FILL_PATTERN 1073
#define IDC_SHADOW_FORE 1017
#define IDC_SHADOW_BACK 1082
#define IDC_SHADOW_PATTERN 1084
#define IDC_FILL_FORE_LABEL 1511
#define IDC_FILL_BACK_LABEL 1512
#define IDC_FILL_PATTERN_LABEL 1513
#define IDC_SHADOW_FORE_LABEL 1514
#define IDC_SHADOW_BACK_LABEL 1515
#define IDC_SHADOW_PATTERN_LABEL 1516
// Grid Properties: fixed spacings or densities per direction, and the
// message of a spacing out of range.
#define IDD_GRID_PROPERTIES 156
#define IDC_GRID_FIXED 1077
#define IDC_GRID_NON_FIXED 1080
#define IDC_GRID_VERTICAL_DENSITY 1021
#define IDC_GRID_HORIZONTAL_DENSITY 1022
#define IDC_GRID_HORIZONTAL_SPACING 1028
#define IDC_GRID_VERTICAL_SPACING 1027
#define IDS_GRID_SPACING_INVALID 1092
// The FTP transfer's progress dialog.
#define IDD_FTP_PROGRESS 704
#define IDC_FTP_TITLE 1010
#define IDC_FTP_STATUS 1011
#define IDC_FTP_PROGRESS 1012
#define IDC_FTP_ELAPSED 1013
#define IDC_FTP_REMAINING 1014
#define IDC_FTP_SPEED 1015
#define IDS_FTP_DOWNLOADING 5034
#define IDS_FTP_UPLOADING 5035
#define IDS_FTP_PROGRESS 5040
#define IDS_FTP_WAIT 5041
// The FTP transfer's messages and status texts.
#define IDS_FTP_AGENT 5001
#define IDS_FTP_NO_SESSION 5002
#define IDS_FTP_NO_CONNECTION 5003
#define IDS_FTP_DOWNLOAD_FAILED 5005
#define IDS_FTP_UPLOAD_FAILED 5006
#define IDS_FTP_FILE_ERROR 5007
#define IDS_FTP_NO_MEMORY 5008
#define IDS_FTP_CANNOT_REPLACE 5009
#define IDS_FTP_CANNOT_DELETE 5010
#define IDS_FTP_REMOTE_FOLDER_FAILED 5012
#define IDS_FTP_CREATE_REMOTE_FOLDER 5013
#define IDS_FTP_STATUS_RESOLVING 5015
#define IDS_FTP_STATUS_RESOLVED 5016
#define IDS_FTP_STATUS_CONNECTING 5017
#define IDS_FTP_STATUS_CONNECTED 5018
#define IDS_FTP_STATUS_SENDING 5019
#define IDS_FTP_STATUS_RECEIVING 5022
#define IDS_FTP_STATUS_CLOSING 5025
#define IDS_FTP_STATUS_CLOSED 5026
#define IDS_FTP_STATUS_HANDLE_CREATED 5027
#define IDS_FTP_STATUS_HANDLE_CLOSING 5028
#define IDS_FTP_STATUS_COMPLETE 5029
#define IDS_FTP_DELETE_PARTIAL 5037
#define IDS_FTP_OVERWRITE 5038
#define IDS_FTP_LOCAL_FOLDER_FAILED 5042
#define IDS_FTP_CREATE_LOCAL_FOLDER 5043
// The FTP client dialog.
#define IDD_FTP_CLIENT 701
#define IDC_FTP_SERVER 1002
#define IDC_FTP_LOGIN 1003
#define IDC_FTP_PASSWORD 1004
#define IDC_FTP_PATH 1005
#define IDC_FTP_BOOKMARKS 1009
#define IDS_FTP_BAD_FILE_NAME 5004
#define IDS_FTP_OPEN_TITLE 5030
#define IDS_FTP_SAVE_TITLE 5031
#define IDS_FTP_DOWNLOAD 5032
#define IDS_FTP_UPLOAD 5033
// FTP bookmarks: the Bookmarks menu, the Add and Edit Bookmarks dialogs, the
// button's picture, and the keyring's messages (ours, from 37990).
#define IDD_FTP_ADD_BOOKMARK 702
#define IDD_FTP_EDIT_BOOKMARKS 703
#define IDB_FTP_BOOKMARKS 705
#define IDR_FTP_BOOKMARKS 1101
#define IDC_FTP_BOOKMARK_NAME 1001
#define IDC_FTP_BOOKMARK_DELETE 1007
#define IDC_FTP_BOOKMARK_LIST 1008
#define ID_FTP_ADD_BOOKMARK 1201
#define ID_FTP_EDIT_BOOKMARKS 1202
#define ID_FTP_BOOKMARK_FIRST 1203
#define ID_FTP_BOOKMARK_LAST 1302
#define IDS_FTP_TOO_MANY_BOOKMARKS 5014
#define IDS_FTP_PASSWORDS_NOT_KEPT 37990
#define IDS_FTP_BOOKMARK_NAME_TAKEN 37991
#define IDS_FTP_BOOKMARK_NAME_BACKSLASH 37992
#define IDS_FTP_BOOKMARK_SECRET_LABEL 37993
#define IDS_FTP_UNVERIFIED_CERTIFICATE 37994

// The new-map assistant.
#define IDS_ASSISTANT_CAPTION 1240
#define IDD_ASSISTANT_THEME 423
#define IDD_ASSISTANT_TOPICS 307
#define IDD_ASSISTANT_FORM 424
#define IDC_ASSIST_THEME_TEXT 380
#define IDC_ASSIST_STEP1_PICTURE 35225
#define IDC_ASSIST_STEP2_PICTURE 35226
#define IDC_ASSIST_STEP3_PICTURE 35227
#define IDC_ASSIST_TOPIC_EDIT 1013
#define IDC_ASSIST_ADD_TOPIC 1017
#define IDC_ASSIST_REMOVE_TOPIC 1018
#define IDC_ASSIST_TOPIC_LIST 1232
#define IDC_ASSIST_FORM_COMBO 1359
#define IDC_ASSIST_FORM_PREVIEW 1169
#define IDC_ASSIST_TOPICAL_SET 1279
#define IDC_ASSIST_IMAGE_GRID 1230
#define IDC_ASSIST_ADD_SET 1018
#define IDB_ASSIST_STEP1 288
#define IDB_ASSIST_STEP2 289
#define IDB_ASSIST_STEP3 414
#define IDC_ASSIST_REMOVE_SET 1019
#define IDC_ASSIST_PICTURE_FILE 1017
#define IDC_ASSIST_PREVIEW 1231

// The presentation export's messages.
#define IDS_PPT_EXPORT_FAILED 37950
#define IDS_PPT_PICTURES_LEFT_OUT 37951

// Find and Replace: its dialog, controls and messages.
#define IDD_FIND_REPLACE 427
#define IDC_FIND_TEXT 1343
#define IDC_FIND_REPLACE_TEXT 1344
#define IDC_FIND_PATH 1345
#define IDC_FIND_WHOLE_WORD 1346
#define IDC_FIND_MATCH_CASE 1347
#define IDC_FIND_LINKED 1348
#define IDC_FIND_ALL_PAGES 1349
#define IDC_FIND_IN_FOLDER 1350
#define IDC_FIND_SUBFOLDERS 1351
#define IDC_FIND_BACKWARDS 1352
#define IDC_FIND_TEXT_NOTES 1353
#define IDC_FIND_NEXT 1354
#define IDC_FIND_REPLACE 1355
#define IDC_FIND_REPLACE_ALL 1356
#define IDC_FIND_BROWSE 1357
#define IDS_FIND_NO_MATCHES 37960
#define IDS_FIND_REPLACED_COUNT 37961
#define IDS_FIND_REPLACE_STOPPED 37962
// The outline window: its template, context menu, column titles and title.
#define IDR_OUTLINETYPE 513
#define IDR_OUTLINE_CONTEXT 514
#define IDS_OUTLINE_COLUMN_NOTE 35209
#define IDS_OUTLINE_COLUMN_LINK 35210
#define IDS_OUTLINE_COLUMN_SYMBOLS 35211
#define IDS_OUTLINE_COLUMN_TOPICS 35212
#define IDS_OUTLINE_TITLE 35228
// The branch wizard, the solution-finding assistant and the brainstorming
// dialog.
#define IDD_BRANCH_WIZARD 291
#define IDC_BRWIZ_LEVEL_COMBO 1234
#define IDC_BRWIZ_LEVEL_UP 1020
#define IDC_BRWIZ_LEVEL_DOWN 1019
#define IDC_BRWIZ_NEW_TOPIC 380
#define IDC_BRWIZ_ADD_TOPIC 1017
#define IDC_BRWIZ_REMOVE_TOPIC 1018
#define IDC_BRWIZ_TOPIC_LIST 1236
#define IDB_BRANCH_WIZARD_ICONS 410
#define IDD_SOLUTION_GOAL 600
#define IDD_SOLUTION_FACTORS 601
#define IDD_SOLUTION_BARRIERS 602
#define IDD_SOLUTION_SOLUTIONS 603
#define IDC_SOLUTION_ADD 606
#define IDC_SOLUTION_REMOVE 607
#define IDC_SOLUTION_CATEGORY 608
#define IDC_SOLUTION_FACTOR_EDIT 609
#define IDC_SOLUTION_FACTOR_LIST 610
#define IDC_SOLUTION_BARRIER_EDIT 611
#define IDC_SOLUTION_BARRIER_LIST 612
#define IDC_SOLUTION_SOLUTION_EDIT 613
#define IDC_SOLUTION_SOLUTION_LIST 614
#define IDS_SOLUTION_CATEGORIES 37400
#define IDS_SITUATIONAL_ANALYSIS 37401
#define IDS_SOLUTION_CAPTION 37402
#define IDD_BRAINSTORM 295
#define IDC_BRAIN_TREE 1236
#define IDC_BRAIN_OPEN 1020
#define IDC_BRAIN_SAVE 1021
#define IDC_BRAIN_ADD_TOPIC 1017
#define IDC_BRAIN_ADD_SUBTOPIC 1019
#define IDC_BRAIN_REMOVE_TOPIC 1018
#define IDC_BRAIN_MOVE_LEFT 1045
#define IDC_BRAIN_MOVE_RIGHT 1113
#define IDC_BRAIN_MOVE_UP 1240
#define IDC_BRAIN_MOVE_DOWN 1242
#define IDC_BRAIN_TIMER 1238
#define IDC_BRAIN_HOURS 380
#define IDC_BRAIN_MINUTES 381
#define IDC_BRAIN_SECONDS 382
#define IDC_BRAIN_COLON1 1237
#define IDC_BRAIN_COLON2 1239
#define IDB_BRAINSTORM_ICONS 411
#define IDS_BRAINSTORMING 37403
#define IDS_BRAIN_NOT_SAVED 37405
#define IDS_BRAIN_STOP_TIMER 37406
#define IDS_BRAIN_START_TIMER 37407
#define IDS_BRAIN_NO_THEME 37408
#define IDS_BRAIN_SAVE_FAILED 37409
#define IDS_FILTER_ALL_FILES_TXT 37410
// Export to outline: the HTML outline's link back to its top and the
// caption of the read-only warning.
#define IDS_OUTLINE_BACK_TO_TOP 37970
#define IDS_OUTLINE_WRITE_TABLE 37971
// The XML import's links, resources, pictures and embedded objects.
#define IDS_XML_UNKNOWN_LINK_TYPE 33454
#define IDS_XML_INVALID_RESOURCE_TYPE 33467
#define IDS_XML_NO_RESOURCE_ID 33469
#define IDS_XML_BAD_OLE_DATA 33699
#define IDS_XML_BAD_BITMAP_DATA 33700
#define IDS_XML_OLD_VERSION 37878
#define IDS_XML_LINK_OUT_OF_RANGE 37879
#define IDS_XML_MISPLACED_HYPERLINK 37880

// symbols bar and central theme: the Central Theme image chooser (290).
#define IDD_CENTRAL_THEME 290
#define IDC_CENTRAL_THEME_PICTURE_FILE 1017
#define IDC_CENTRAL_THEME_ADD_SET 1018
#define IDC_CENTRAL_THEME_REMOVE_SET 1019
#define IDC_CENTRAL_THEME_GRID 1230
#define IDC_CENTRAL_THEME_PREVIEW 1231
#define IDC_CENTRAL_THEME_SET 1279

// ---- library bar ----
#define IDR_LIBRARY_MENU 217
#define IDR_LIBRARY_ITEM_MENU 218
#define IDD_LIBRARY_ITEM_PROPERTIES 135
#define IDD_LIBRARY_PROPERTIES 206
#define IDC_LIBRARY_ITEM_NAME 1037
#define IDC_LIBRARY_ITEM_PROMPT 382
#define IDC_LIBRARY_TITLE 1041
#define IDC_LIBRARY_SUBJECT 1042
#define IDC_LIBRARY_AUTHOR 1024
#define IDC_LIBRARY_COMPANY 1025
#define IDC_LIBRARY_DESCRIPTION 1026
#define ID_GET_OBJECT_FROM_LIBRARY 32886
#define ID_LIBRARY_EDIT_ITEM 32891
#define ID_FLOAT_LIBRARY_BAR 32895
#define ID_EDIT_OBJECT_DOCUMENT 32917
#define IDS_SAVE_LIBRARY 33184
#define IDS_REMOVE_ITEM_QUESTION 33202
#define IDS_CHANGE_ICON 33244
#define IDS_UNABLE_TO_CHANGE_ICON 33245

// ---- assistant pictures: the new-map assistant's branch-form previews ----
// (one per form of its step 3 combo, in combo order) and Document
// Properties' paper placement pictures.
#define IDB_BRANCH_FORM_CURVED 500
#define IDB_BRANCH_FORM_CURVED_NARROW 501
#define IDB_BRANCH_FORM_CURVED_WIDE 502
#define IDB_BRANCH_FORM_STRAIGHT 503
#define IDB_BRANCH_FORM_STRAIGHT_NARROW 504
#define IDB_BRANCH_FORM_STRAIGHT_WIDE 505
#define IDB_BRANCH_FORM_ARROW 506
#define IDB_BRANCH_FORM_CLOUDY 507
#define IDB_BRANCH_FORM_RECTANGULAR 508
#define IDB_BRANCH_FORM_ROUND 509
#define IDB_BRANCH_FORM_STAR 510
#define IDR_PLACEMENT_PICTURE_1 3013
#define IDR_PLACEMENT_PICTURE_2 3014
