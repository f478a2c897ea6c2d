#pragma once

#include <string>

namespace mervane {

// One delivery report as the report query fills it.
struct ReportRecord {
    std::string userCode;    // the account the message was sent from
    std::string content1;    // the provider's sequence number of the message
    std::string sourceId;    // the mobile number
    std::string submitTime;  // YYYY-MM-DD HH:MM:SS
    std::string doneTime;    // YYYY-MM-DD HH:MM:SS
    std::string content2;    // the delivery state
};

}  // namespace mervane
