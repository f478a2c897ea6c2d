#pragma once

namespace mervane {

// The re-send guards of the send pages: set by a fully successful send of that kind, cleared
// when the message or its recipients change. One object shared by the rooms that touch them.
struct SendGuards {
    bool mms = false;          // m_bSubmittedMMS
    bool sms = false;          // m_bSubmittedSMS
    bool personalSms = false;  // m_bSubmittedPersonalSMS
    bool personalMms = false;  // m_bSubmittedPersonalMMS
};

}  // namespace mervane
