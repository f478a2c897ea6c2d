/*
 * Answers lookups in one fixed table of provider servers. Both lookups scan it in order, and the
 * first row whose section and key match exactly, case included, wins.
 */
#include "common/provider_servers.h"

namespace mervane {

namespace {
// There is one row per server, so a section with several servers repeats. fixedPort and
// defaultPort may differ, as 80 and 8000 do for "CEmayMMS".
constexpr ProviderServerKey kServers[] = {
    {"CEmayMMS", "Server", 80, 8000},
    {"CImobileMMS", "Server", 6003, 6003},
    {"CImobileSMS", "Server", 6003, 6003},
    {"CMdMMS", "Server", 8060, 8060},
    {"CBaixinhttpSMS", "Server", 80, 8001},
    {"CBojinkejiSMS", "Server", 8080, 8080},
    {"CHelisizhonghttpSMS", "Server", 8180, 8180},
    {"CHezhongsizhuanghttpSMS", "Server1", 9009, 9009},
    {"CHezhongsizhuanghttpSMS", "Server2", 10016, 10016},
    {"CHezhongsizhuanghttpSMS", "Server3", 10888, 10888},
    {"CQijitongxunhttpSMS", "Server", 8288, 8288},
    {"CTengmediahttpSMS", "Server", 8080, 8080},
    {"CZhongshanghttpSMS", "BalanceServer", 8080, 8080},
    {"CZhongshanghttpSMS", "SendServer", 8081, 8081},
    {"CYilixiongfengSMS", "Server", 8080, 8080},
    {"CCellhttp", "SmsServer", 9801, 9801},
    {"CCellhttp", "MmsServer", 9901, 9901},
    {"CGdhttpSMS", "SmsServer9000", 9000, 9000},
    {"CGdhttpSMS", "SmsServer9002", 9002, 9002},
    {"CGdhttpSMS", "MmsServer", 9070, 9070},
    {"CHongshuhttp", "SmsBalanceServer", 8888, 8888},
    {"CHongshuhttp", "SmsServer", 8080, 8080},
    {"CHongshuhttp", "MmsBalanceServer", 8888, 8888},
    {"CHongshuhttp", "MmsServer", 8080, 8080},
    {"ESAPI_Proxy", "Server", 8899, 8899},
};
}  // namespace

std::span<const ProviderServerKey> ProviderServerKeys() { return kServers; }

// Every row's fixedPort is nonzero, so 0 can only mean the pair is absent.
int FixedPort(std::string_view section, std::string_view key) {
    for (const ProviderServerKey& server : kServers)
        if (section == server.section && key == server.key) return server.fixedPort;
    return 0;
}

std::string DefaultServerAddress(std::string_view section, std::string_view key) {
    for (const ProviderServerKey& server : kServers)
        if (section == server.section && key == server.key)
            return "http://127.0.0.1:" + std::to_string(server.defaultPort);
    return {};
}

}  // namespace mervane
