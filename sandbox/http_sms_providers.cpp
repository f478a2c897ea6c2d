/*
 * Holds the table of servers for the eight HTTP SMS providers, registers their routes, and defines
 * the helpers their handlers share. Each handler authenticates through Authenticate and builds its
 * reply with TextAnswer.
 */
#include "sandbox/http_sms_providers.h"

#include "common/digest.h"
#include "common/gbk.h"
#include "common/provider_servers.h"

namespace mervane::sandbox {

const std::vector<ProviderServer>& HttpSmsServers() {
    // The table is built once, on the first call, and the language makes that initialisation
    // thread-safe. Its order follows ProviderServerKeys, not the list below.
    static const std::vector<ProviderServer> servers = [] {
        const std::string_view httpSms[] = {
            "CBaixinhttpSMS",     "CBojinkejiSMS",     "CHelisizhonghttpSMS",
            "CHezhongsizhuanghttpSMS", "CQijitongxunhttpSMS", "CTengmediahttpSMS",
            "CZhongshanghttpSMS", "CYilixiongfengSMS",
        };
        std::vector<ProviderServer> out;
        for (const ProviderServerKey& key : ProviderServerKeys())
            for (std::string_view provider : httpSms)
                if (provider == key.section) out.push_back({key.section, key.key, key.fixedPort, key.defaultPort});
        return out;
    }();
    return servers;
}

std::vector<std::string> HttpSmsProviders() {
    std::vector<std::string> names;
    for (const auto& s : HttpSmsServers()) {
        // Only consecutive repeats are dropped, so there is one name per run of a provider's
        // adjacent servers.
        if (names.empty() || names.back() != s.provider) names.push_back(s.provider);
    }
    return names;
}

void AddHttpSmsProviders(SandboxServer& sandbox) {
    AddBaixin(sandbox);
    AddBojinkeji(sandbox);
    AddHelisizhong(sandbox);
    AddHezhongsizhuang(sandbox);
    AddQijitongxun(sandbox);
    AddTengmedia(sandbox);
    AddZhongshang(sandbox);
    AddYilixiongfeng(sandbox);
}

namespace detail {

std::optional<Account> Authenticate(const SandboxServer& sandbox, const std::string& provider,
                                    const std::string& name, const std::string& sentPassword,
                                    const std::string& serviceId, bool md5Password) {
    auto account = sandbox.FindAccount(provider, name);
    if (!account) return std::nullopt;
    // With md5Password the stored password is hashed and compared as lower-case hex. Otherwise the
    // comparison is an exact string match.
    std::string expected = md5Password ? ToLowerHex(Md5Hex(account->password)) : account->password;
    if (sentPassword != expected) return std::nullopt;
    // An account with an empty service id accepts whatever id is sent, including none.
    if (!account->serviceId.empty() && account->serviceId != serviceId) return std::nullopt;
    return account;
}

std::string Utf8(const std::string& gbk) { return gbk::ToUtf8(gbk); }

Answer TextAnswer(std::string body, const char* contentType) {
    Answer answer;
    answer.body = std::move(body);
    answer.contentType = contentType;
    return answer;
}

}  // namespace detail

}  // namespace mervane::sandbox
