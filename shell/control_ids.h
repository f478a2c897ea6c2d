#pragma once

// Control ids of the main window's dialog template. The ids are those the navigation movie,
// the pop-up menus and the stored layouts know; the names say what each control is.
namespace mervane::ctl {

// Hidden template push buttons (their captions name the pages) and the group box.
inline constexpr int kCancel = 2;
inline constexpr int kFirstPageButton = 1000;
inline constexpr int kLastPageButton = 1010;
inline constexpr int kGroupBox = 1011;

inline constexpr int kMovie = 1029;

// Page 1: system settings.
inline constexpr int kSmsAccount = 1117;
inline constexpr int kSmsPassword = 1118;
inline constexpr int kMmsAccount = 1119;
inline constexpr int kMmsPassword = 1120;
inline constexpr int kMaxMmsSize = 1121;
inline constexpr int kSmsExtension = 1124;
inline constexpr int kMmsExtension = 1125;
inline constexpr int kClientNumber = 1126;
// The backup accounts, beyond the template's ids.
inline constexpr int kBackupSmsAccount = 1150;
inline constexpr int kBackupSmsPassword = 1151;
inline constexpr int kBackupSmsExtension = 1152;
inline constexpr int kBackupMmsAccount = 1153;
inline constexpr int kBackupMmsPassword = 1154;
inline constexpr int kBackupMmsExtension = 1155;
inline constexpr int kUnsubscribeEnabled = 1156;
inline constexpr int kUnsubscribeWords = 1157;

// Page 2: MMS.
inline constexpr int kMmsSchedulePicker = 1013;
inline constexpr int kMmsTextEditor = 1015;
inline constexpr int kMmsSubject = 1016;
inline constexpr int kMmsNumberEdit = 1017;
inline constexpr int kMmsFrameTextView = 1018;
inline constexpr int kMmsAddressTree = 1019;
inline constexpr int kMmsRecipientList = 1020;
inline constexpr int kMmsSendNow = 1026;
inline constexpr int kMmsSendLater = 1027;
inline constexpr int kPlayTimeEdit = 1034;
inline constexpr int kPlayTimeSpin = 1039;
inline constexpr int kPlayTimeThisFrame = 1041;
inline constexpr int kPlayTimeAllFrames = 1042;

// Page 3: SMS.
inline constexpr int kSmsSchedulePicker = 1014;
inline constexpr int kSmsTextEditor = 1021;
inline constexpr int kSmsNumberEdit = 1022;
inline constexpr int kSmsAddressTree = 1023;
inline constexpr int kSmsRecipientList = 1024;
inline constexpr int kSmsSendNow = 1028;
inline constexpr int kSmsSendLater = 1030;
inline constexpr int kSmsTemplateEditor = 1038;
inline constexpr int kSmsInteractiveEditor = 1040;
inline constexpr int kPhoneColumn = 1043;
inline constexpr int kStartRow = 1044;
inline constexpr int kEndRow = 1045;
inline constexpr int kPersonalSheet = 1046;
inline constexpr int kCompiledText = 1047;
inline constexpr int kSmsTypeCombo = 1079;
inline constexpr int kCompiledList = 1080;
inline constexpr int kFlashSms = 1088;
inline constexpr int kPersonalFile = 1091;
inline constexpr int kReplyActivityPicker = 1093;
inline constexpr int kReplyActivityText = 1094;
inline constexpr int kPersonalFrame = 1113;
inline constexpr int kReplyActivityName = 1122;
inline constexpr int kReplyActivityNote = 1123;

// Page 4: status list.
inline constexpr int kSendRecordList = 1066;
inline constexpr int kSendRecordDelete = 1067;
inline constexpr int kSendRecordFilter = 1068;
inline constexpr int kShowMmsRecords = 1074;
inline constexpr int kShowSmsRecords = 1075;

// Page 5: received messages.
inline constexpr int kRecvList = 1071;
inline constexpr int kRecvDelete = 1072;
inline constexpr int kRecvFilter = 1073;
inline constexpr int kRecvRefresh = 1078;
inline constexpr int kPermitRecvSms = 1052;

// Page 7: phrase library.
inline constexpr int kPhraseTree = 1031;
inline constexpr int kPhraseList = 1032;
inline constexpr int kPhraseEdit = 1025;

// Page 8: material library.
inline constexpr int kMaterialTree = 1036;
inline constexpr int kMaterialEdit = 1037;

// Page 9: address book.
inline constexpr int kGroupTree = 1033;
inline constexpr int kContactList = 1035;

// Page 11: contact form.
inline constexpr int kContactFormFirst = 1087;
inline constexpr int kContactFormMessage = 1104;

// Hidden settings mirrors.
inline constexpr int kSaveOldSms = 1105;
inline constexpr int kSendMmsGroup = 1107;
inline constexpr int kReportSms = 1111;

// Companion windows, mirrored like controls (dialog resource numbers).
inline constexpr int kBrowseMsgWindow = 139;
inline constexpr int kPromptMsgWindow = 144;

}  // namespace mervane::ctl
