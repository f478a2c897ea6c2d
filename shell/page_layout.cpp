/*
 * Holds the main window's fixed layout as constant tables and answers lookups on them. kControls
 * gives each control its id, kind, page, rectangle, a boolean and its room; kPageCommands gives
 * each page its command name; kRadioPairs and kCaptions give radio partners and fixed captions.
 * The page number links the tables: it indexes kPageCommands, and PageOwner maps it to a room.
 * Every lookup scans a table linearly, and nothing here changes at run time.
 */
#include "shell/page_layout.h"

#include <array>
#include <cstring>

#include "shell/control_ids.h"

namespace mervane {

namespace {

using K = ControlKind;

// Each entry is id, kind, page, rectangle, a boolean and room. Page -1 marks entries on no page:
// the hidden settings mirrors and the companion windows, whose ids are dialog resource numbers and
// whose rectangles are empty. On page 3 the three SMS editors share one corner and differ in
// height, and kCompiledText and kCompiledList share one rectangle. The status and received lists
// share one rectangle on pages 4 and 5. Entries given as bare numbers have no named constant,
// though 1087 is the value of ctl::kContactFormFirst.
constexpr ControlSpec kControls[] = {
    // Page 1: system settings.
    {ctl::kSmsAccount, K::Edit, 1, {100, 190, 280, 24}, true, RoomId::System},
    {ctl::kSmsPassword, K::Password, 1, {100, 230, 280, 24}, true, RoomId::System},
    {ctl::kMmsAccount, K::Edit, 1, {490, 190, 280, 24}, true, RoomId::System},
    {ctl::kMmsPassword, K::Password, 1, {490, 230, 280, 24}, true, RoomId::System},
    {ctl::kSmsExtension, K::Edit, 1, {100, 350, 64, 24}, true, RoomId::System},
    {ctl::kMmsExtension, K::Edit, 1, {490, 350, 64, 24}, true, RoomId::System},
    {ctl::kClientNumber, K::Edit, 1, {100, 388, 64, 24}, true, RoomId::System},
    {ctl::kMaxMmsSize, K::Edit, 1, {490, 388, 32, 24}, true, RoomId::System},
    {ctl::kBackupSmsAccount, K::Edit, 1, {100, 508, 280, 24}, true, RoomId::System},
    {ctl::kBackupSmsPassword, K::Password, 1, {100, 540, 110, 24}, true, RoomId::System},
    {ctl::kBackupSmsExtension, K::Edit, 1, {316, 540, 64, 24}, true, RoomId::System},
    {ctl::kBackupMmsAccount, K::Edit, 1, {490, 508, 280, 24}, true, RoomId::System},
    {ctl::kBackupMmsPassword, K::Password, 1, {490, 540, 110, 24}, true, RoomId::System},
    {ctl::kBackupMmsExtension, K::Edit, 1, {710, 540, 64, 24}, true, RoomId::System},
    {ctl::kUnsubscribeEnabled, K::Check, 1, {230, 272, 150, 24}, true, RoomId::System},
    {ctl::kUnsubscribeWords, K::Edit, 1, {668, 272, 108, 24}, true, RoomId::System},
    // Page 2: MMS.
    {ctl::kMmsTextEditor, K::MultiEdit, 2, {315, 250, 302, 188}, true, RoomId::Mms},
    {ctl::kMmsSubject, K::Edit, 2, {380, 170, 240, 22}, true, RoomId::Mms},
    {ctl::kMmsNumberEdit, K::Edit, 2, {60, 436, 116, 20}, true, RoomId::Recipients},
    {ctl::kMmsFrameTextView, K::MultiEdit, 2, {633, 160, 144, 228}, true, RoomId::Mms},
    {ctl::kMmsAddressTree, K::Tree, 2, {12, 172, 164, 256}, true, RoomId::Recipients},
    {ctl::kMmsRecipientList, K::List, 2, {188, 172, 118, 284}, true, RoomId::Recipients},
    {ctl::kMmsSendNow, K::Radio, 2, {378, 196, 45, 22}, true, RoomId::Send},
    {ctl::kMmsSendLater, K::Radio, 2, {424, 196, 45, 22}, true, RoomId::Send},
    {ctl::kMmsSchedulePicker, K::DateTime, 2, {470, 196, 150, 22}, true, RoomId::Send},
    {ctl::kPlayTimeEdit, K::Edit, 2, {440, 226, 40, 22}, true, RoomId::Mms},
    {ctl::kPlayTimeSpin, K::UpDown, 2, {480, 226, 20, 22}, true, RoomId::Mms},
    {ctl::kPlayTimeThisFrame, K::Radio, 2, {502, 226, 45, 22}, true, RoomId::Mms},
    {ctl::kPlayTimeAllFrames, K::Radio, 2, {548, 226, 57, 22}, true, RoomId::Mms},
    // Page 3: SMS. The editors of the personalised types are shown by the SMS type.
    {ctl::kSmsTextEditor, K::MultiEdit, 3, {410, 132, 374, 375}, true, RoomId::SmsCompose},
    {ctl::kSmsTemplateEditor, K::MultiEdit, 3, {410, 132, 374, 168}, false, RoomId::SmsCompose},
    {ctl::kSmsInteractiveEditor, K::MultiEdit, 3, {410, 132, 374, 118}, false, RoomId::SmsCompose},
    {ctl::kSmsNumberEdit, K::Edit, 3, {62, 510, 135, 20}, true, RoomId::Recipients},
    {ctl::kPhoneColumn, K::Edit, 3, {455, 307, 22, 18}, false, RoomId::SmsCompose},
    {ctl::kStartRow, K::Edit, 3, {516, 307, 42, 18}, false, RoomId::SmsCompose},
    {ctl::kEndRow, K::Edit, 3, {598, 307, 42, 18}, false, RoomId::SmsCompose},
    {ctl::kPersonalSheet, K::Edit, 3, {680, 307, 54, 18}, false, RoomId::SmsCompose},
    {ctl::kPersonalFrame, K::Edit, 3, {762, 307, 22, 18}, false, RoomId::SmsCompose},
    {ctl::kCompiledText, K::MultiEdit, 3, {410, 352, 374, 132}, false, RoomId::SmsCompose},
    {ctl::kCompiledList, K::List, 3, {410, 352, 374, 132}, false, RoomId::SmsCompose},
    {ctl::kPersonalFile, K::Static, 3, {414, 486, 368, 20}, false, RoomId::SmsCompose},
    {1081, K::Static, 3, {462, 273, 136, 18}, false, RoomId::SmsCompose},
    {1082, K::Static, 3, {462, 292, 136, 18}, false, RoomId::SmsCompose},
    {1083, K::Static, 3, {462, 312, 136, 18}, false, RoomId::SmsCompose},
    {1084, K::Static, 3, {462, 331, 136, 18}, false, RoomId::SmsCompose},
    {1085, K::Static, 3, {649, 273, 136, 18}, false, RoomId::SmsCompose},
    {1086, K::Static, 3, {649, 292, 136, 18}, false, RoomId::SmsCompose},
    {1089, K::Static, 3, {649, 312, 136, 18}, false, RoomId::SmsCompose},
    {1090, K::Static, 3, {649, 331, 136, 18}, false, RoomId::SmsCompose},
    {ctl::kReplyActivityNote, K::Static, 3, {412, 490, 374, 20}, false, RoomId::Reports},
    {ctl::kReplyActivityText, K::MultiEdit, 3, {412, 376, 374, 112}, false, RoomId::Reports},
    {ctl::kReplyActivityName, K::Edit, 3, {450, 252, 148, 20}, false, RoomId::Reports},
    {ctl::kReplyActivityPicker, K::DateTime, 3, {660, 252, 124, 20}, false, RoomId::Reports},
    {ctl::kSmsAddressTree, K::Tree, 3, {14, 132, 182, 366}, true, RoomId::Recipients},
    {ctl::kSmsRecipientList, K::List, 3, {208, 132, 174, 394}, true, RoomId::Recipients},
    {ctl::kSmsSendNow, K::Radio, 3, {476, 518, 45, 22}, true, RoomId::SmsCompose},
    {ctl::kSmsSendLater, K::Radio, 3, {522, 518, 45, 22}, true, RoomId::SmsCompose},
    {ctl::kSmsSchedulePicker, K::DateTime, 3, {568, 518, 150, 22}, true, RoomId::SmsCompose},
    {ctl::kFlashSms, K::Check, 3, {720, 518, 70, 22}, true, RoomId::SmsCompose},
    {ctl::kSmsTypeCombo, K::Combo, 3, {390, 545, 76, 20}, true, RoomId::SmsCompose},
    // Page 4: status list.
    {ctl::kSendRecordList, K::List, 4, {15, 110, 770, 418}, true, RoomId::Records},
    {ctl::kSendRecordDelete, K::Button, 4, {700, 535, 80, 20}, true, RoomId::Records},
    {ctl::kSendRecordFilter, K::Combo, 4, {580, 535, 100, 20}, true, RoomId::Records},
    {ctl::kShowSmsRecords, K::Check, 4, {490, 535, 70, 20}, true, RoomId::Records},
    {ctl::kShowMmsRecords, K::Check, 4, {410, 535, 70, 20}, true, RoomId::Records},
    // Page 5: received messages.
    {ctl::kRecvList, K::List, 5, {15, 110, 770, 418}, true, RoomId::Records},
    {ctl::kRecvDelete, K::Button, 5, {700, 535, 80, 20}, true, RoomId::Records},
    {ctl::kRecvFilter, K::Combo, 5, {580, 535, 100, 20}, false, RoomId::Records},
    {ctl::kRecvRefresh, K::Button, 5, {480, 535, 80, 20}, false, RoomId::Receive},
    {ctl::kPermitRecvSms, K::Check, 5, {15, 535, 80, 20}, true, RoomId::Receive},
    // Page 7: phrase library.
    {ctl::kPhraseTree, K::Tree, 7, {14, 128, 184, 380}, true, RoomId::Phrases},
    {ctl::kPhraseList, K::List, 7, {208, 128, 574, 380}, true, RoomId::Phrases},
    {ctl::kPhraseEdit, K::MultiEdit, 7, {208, 516, 400, 52}, true, RoomId::Phrases},
    // Page 8: material library.
    {ctl::kMaterialTree, K::Tree, 8, {14, 128, 136, 378}, true, RoomId::Material},
    {ctl::kMaterialEdit, K::MultiEdit, 8, {160, 516, 452, 52}, true, RoomId::Material},
    // Page 9: address book.
    {ctl::kGroupTree, K::Tree, 9, {14, 128, 136, 400}, true, RoomId::AddressBook},
    {ctl::kContactList, K::List, 9, {161, 128, 624, 400}, true, RoomId::AddressBook},
    // Page 11: contact form.
    {1087, K::Edit, 11, {500, 146, 280, 24}, true, RoomId::None},
    {1095, K::Edit, 11, {500, 174, 280, 24}, true, RoomId::None},
    {1096, K::Edit, 11, {500, 202, 280, 24}, true, RoomId::None},
    {1097, K::Edit, 11, {500, 230, 280, 24}, true, RoomId::None},
    {1099, K::Edit, 11, {500, 258, 280, 24}, true, RoomId::None},
    {1098, K::Edit, 11, {500, 286, 280, 24}, true, RoomId::None},
    {1100, K::Edit, 11, {500, 317, 280, 24}, true, RoomId::None},
    {1101, K::Edit, 11, {500, 344, 280, 24}, true, RoomId::None},
    {1102, K::Edit, 11, {500, 374, 280, 24}, true, RoomId::None},
    {1103, K::Edit, 11, {500, 404, 280, 24}, true, RoomId::None},
    {ctl::kContactFormMessage, K::MultiEdit, 11, {500, 430, 280, 100}, true, RoomId::None},
    // Hidden mirrors of settings that no page shows.
    {ctl::kSaveOldSms, K::Check, -1, {}, false, RoomId::None},
    {ctl::kSendMmsGroup, K::Combo, -1, {}, false, RoomId::None},
    {ctl::kReportSms, K::Check, -1, {}, false, RoomId::None},
    // Companion windows.
    {ctl::kBrowseMsgWindow, K::Window, -1, {}, false, RoomId::Receive},
    {ctl::kPromptMsgWindow, K::Window, -1, {}, false, RoomId::Receive},
};

// This is indexed by the page numbers that kControls uses. Page 1 is "IDF_SYSTEMPARA", page 3
// "IDF_SENDSMS", page 9 "IDF_CLIENTNAME" and page 11 "IDF_CONTACTUS".
constexpr std::array<const char*, kPageCount> kPageCommands = {
    "IDF_HOME",       "IDF_SYSTEMPARA", "IDF_SENDMMS",    "IDF_SENDSMS",
    "IDF_STATUSINFO", "IDF_RECVINFO",   "IDF_SENDINFO",   "IDF_SMSSTORAGE",
    "IDF_MMSSTORAGE", "IDF_CLIENTNAME", "IDF_AUTOANSWER", "IDF_CONTACTUS",
};

// Each pair names two radio buttons that RadioPartner maps onto each other.
constexpr std::pair<int, int> kRadioPairs[] = {
    {ctl::kMmsSendNow, ctl::kMmsSendLater},
    {ctl::kSmsSendNow, ctl::kSmsSendLater},
    {ctl::kPlayTimeThisFrame, ctl::kPlayTimeAllFrames},
};

// Fixed captions by control id, in table order. The MMS and SMS send-mode radios share the same
// two captions, and ids not listed here get no entry.
constexpr std::pair<int, const char*> kCaptions[] = {
    {ctl::kMmsSendNow, "立即"},          {ctl::kMmsSendLater, "定时"},
    {ctl::kSmsSendNow, "立即"},          {ctl::kSmsSendLater, "定时"},
    {ctl::kPlayTimeThisFrame, "本帧"},   {ctl::kPlayTimeAllFrames, "所有帧"},
    {ctl::kFlashSms, "闪信方式"},        {ctl::kSendRecordDelete, "删除"},
    {ctl::kShowMmsRecords, "显示彩信"},  {ctl::kShowSmsRecords, "显示短信"},
    {ctl::kRecvDelete, "删除"},          {ctl::kPermitRecvSms, "接收短信"},
    {ctl::kPersonalFile, "未指定文件"},  {ctl::kSaveOldSms, "保留SIM卡已读短信"},
    {ctl::kReportSms, "短信回执"},        {ctl::kUnsubscribeEnabled, "退订回复自动拉黑"},
};

}  // namespace

// Either member of a pair gives the other: RadioPartner(ctl::kSmsSendLater) returns
// ctl::kSmsSendNow, so 1030 gives 1028. An id in no pair gives 0.
int RadioPartner(int id) {
    for (const auto& [a, b] : kRadioPairs) {
        if (id == a) return b;
        if (id == b) return a;
    }
    return 0;
}

// The span views a static table, so it stays valid for the life of the program.
std::span<const std::pair<int, const char*>> ControlCaptions() { return kCaptions; }

// Callers walking this span see the controls in table order, over a static array that never
// changes.
std::span<const ControlSpec> MainWindowControls() { return kControls; }

const ControlSpec* FindControlSpec(int id) {
    // A linear scan returns the first entry with the id, and an unknown id gives nullptr.
    for (const ControlSpec& c : kControls)
        if (c.id == id) return &c;
    return nullptr;
}

// The status and received pages share RoomId::Records, as their lists and buttons in kControls do.
// Any page number without a case, in range or not, gives RoomId::None. A control's own room can
// differ from its page's owner: the recipient trees and lists on the MMS and SMS pages belong to
// RoomId::Recipients.
RoomId PageOwner(int page) {
    switch (page) {
        case kPageSystem: return RoomId::System;
        case kPageMms: return RoomId::Mms;
        case kPageSms: return RoomId::SmsCompose;
        case kPageStatus:
        case kPageRecv: return RoomId::Records;
        case kPagePhrases: return RoomId::Phrases;
        case kPageMaterial: return RoomId::Material;
        case kPageContacts: return RoomId::AddressBook;
        default: return RoomId::None;
    }
}

const char* PageCommand(int page) {
    // A page out of range, such as -1 or kPageCount, gives nullptr rather than a read past the
    // table.
    return page >= 0 && page < kPageCount ? kPageCommands[page] : nullptr;
}

int PageOfCommand(const char* command) {
    // strcmp makes this an exact, case-sensitive match, so command must not be null. "IDF_SENDSMS"
    // gives 3, and an unknown name gives -1.
    for (int p = 0; p < kPageCount; ++p)
        if (std::strcmp(kPageCommands[p], command) == 0) return p;
    return -1;
}

}  // namespace mervane
