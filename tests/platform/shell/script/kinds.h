// Ids of the small script that the compiled-resources test builds with tessivo-rc.
#pragma once

#define IDS_HELLO 1
#define IDB_SWATCH 300
#define IDB_STRIP 120
#define IDC_CORNER 400
#define IDC_SECOND 401
#define IDI_BADGE 500
#define IDR_MAIN 128
#define IDR_CONTEXT 129
#define IDD_FIND 200
#define IDD_EMPTY 201
#define IDC_FIND_WHAT 1000
#define ID_FILE_OPEN 0xE101
#define ID_EDIT_FIND 0xE12C
