#pragma once

#include <string>

namespace mervane {

// The account fields of one provider call (GBK): the name and password, the channel's extra
// field (the adapters' fourth account field) and, for the Imobile platform, its corporation
// and product ids.
struct AdapterAccount {
    std::string name;
    std::string password;
    std::string serviceId;
    std::string corpId;
    std::string prdId;
};

// Puts the account into the adapter's members, whatever the adapter calls them; an adapter
// serving both kinds gets the account for both.
template <class T>
void LoadAdapterAccount(T& adapter, const AdapterAccount& account) {
    if constexpr (requires { adapter.m_strSmsAccount; }) {
        adapter.m_strSmsAccount = adapter.m_strMmsAccount = account.name;
        adapter.m_strSmsPassword = adapter.m_strMmsPassword = account.password;
    } else {
        adapter.m_strAccount = account.name;
        adapter.m_strPassword = account.password;
    }
    if constexpr (requires { adapter.m_strServiceId; }) adapter.m_strServiceId = account.serviceId;
    if constexpr (requires { adapter.m_strCorpID; }) {
        adapter.m_strCorpID = account.corpId;
        adapter.m_strPrdID = account.prdId;
    }
}

}  // namespace mervane
