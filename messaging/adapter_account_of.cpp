#include "messaging/adapter_account_of.h"

namespace mervane {

AdapterAccount AdapterAccountOf(const StartSettings& settings, const std::string& bareName,
                                const std::string& password, const std::string& extraField) {
    // Both kinds ask the Imobile platform's SMS service, with its ids from the settings.
    AdapterAccount account{bareName, password, extraField, settings.scorpIdSms, settings.sprdIdSms};
    if (!extraField.empty()) {
        const std::size_t comma = extraField.find(',');
        account.corpId = extraField.substr(0, comma);
        if (comma != std::string::npos) account.prdId = extraField.substr(comma + 1);
    }
    return account;
}

}  // namespace mervane
