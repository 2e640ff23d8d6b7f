// Messages the update dialog receives from its downloads and its extraction thread.
#pragma once

#include "platform/WinCompat.h"

constexpr UINT WM_VERSION_CHECKED = WM_USER + 4096;  // wParam 0 fetched, 1 failed
constexpr UINT WM_DOWNLOAD_PROGRESS = WM_USER + 4097; // wParam percent
constexpr UINT WM_DOWNLOAD_DONE = WM_USER + 4098;     // wParam download result
constexpr UINT WM_EXTRACT_PROGRESS = WM_USER + 4099;  // wParam index of the entry just handled
constexpr UINT WM_EXTRACT_DONE = WM_USER + 4100;      // wParam extraction result

// Control ids of the update dialog.
constexpr int IDC_UPDATE_PROGRESS = 1000;
constexpr int IDC_UPDATE_BUTTON = 1001;
constexpr int IDC_STATUS_LABEL = 1002;
constexpr int IDC_STATUS_TEXT = 1003;
constexpr UINT IDM_ABOUTBOX = 0x0010;

// String ids of the updater's table.
constexpr UINT IDS_ABOUTBOX = 101;
constexpr UINT IDS_CHECKING = 102;
constexpr UINT IDS_NEW_VERSION = 103;
constexpr UINT IDS_UP_TO_DATE = 104;
constexpr UINT IDS_CONNECT_FAILED = 105;
constexpr UINT IDS_DOWNLOAD_OK = 106;
constexpr UINT IDS_DOWNLOAD_FAILED = 107;
constexpr UINT IDS_EXTRACTED = 108;
constexpr UINT IDS_NO_DATA = 109;
constexpr UINT IDS_INTERNAL_ERROR = 110;
constexpr UINT IDS_PROGRAM_RUNNING = 111;
constexpr UINT IDS_DOWNLOAD_COMPLETE = 112;
constexpr UINT IDS_INSTALL = 113;
constexpr UINT IDS_FOLDER_READ_ONLY = 120;
constexpr UINT IDS_NO_PUBLISHER_KEY = 121;
constexpr UINT IDS_NOT_TRUSTED = 122;
constexpr UINT IDS_VERSION_FILE_DAMAGED = 123;
constexpr UINT IDS_PACKAGE_DAMAGED = 124;
constexpr UINT IDS_NOTHING_INSTALLED = 125;
constexpr UINT IDS_NOT_CLOSED = 126;
constexpr UINT IDS_CANNOT_WRITE = 127;
constexpr UINT IDS_PACKAGE_MANAGED = 128;
constexpr UINT IDS_VERSION_NOT_RECORDED = 129;
